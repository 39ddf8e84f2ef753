#pragma once

// The base of the generation preview's tasks: each stands in for one world-creation task and performs
// the same stage without the gameplay side effects, reports its progress, can be stopped and can
// give back what it made.

#include "CoreMinimal.h"
#include "Internationalization/Text.h"
#include "RZ_Task.h"
#include "UObject/WeakObjectPtr.h"

class URZ_ManualPCGSource;

// What a preview task has done: finished items, items still busy, items it holds until a cleanup.
struct FRZ_WorldDebugPreviewProgress
{
    int32 Completed = 0;
    int32 InProgress = 0;
    int32 Retained = 0;
};

class URZ_WorldDebugPreviewTask : public URZ_Task
{
    DECLARE_CLASS(URZ_WorldDebugPreviewTask, URZ_Task)

public:
    URZ_WorldDebugPreviewTask() = default;

    void OnStartTask() override { bStarted = true; }

    // Takes over the display name of the world-creation task it stands for.
    virtual void ConfigureFromTask(const URZ_Task* SourceTask);
    virtual void TickTask() {}
    virtual FText GetStatusText() const { return FText::GetEmpty(); }
    virtual FRZ_WorldDebugPreviewProgress GetProgress() const { return {}; }
    virtual bool IsIdle() const { return true; }
    virtual void ResetStop() {}
    virtual bool Settle() { return true; }
    virtual void Release() {}
    virtual void ReleaseRetained() { Release(); }
    virtual bool CleanupStep() { return true; }
    virtual void Stop() { Settle(); }

    // Finishes the task the first time only.
    void FinishOnce();
    // Records why the task failed, then finishes it.
    void Fail(const FText& Reason);

    bool bStarted = false;
    bool bFinished = false;
    TWeakObjectPtr<URZ_ManualPCGSource> GenerationSource;
    FText ErrorText;
};
