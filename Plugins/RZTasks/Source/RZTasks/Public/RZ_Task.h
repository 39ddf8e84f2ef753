#pragma once

#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "UObject/Object.h"

class URZ_Task;

// Tells the task runner that a task has ended.
DECLARE_DELEGATE_OneParam(FRZ_OnTaskFinishedInternal, URZ_Task*);

// One step of a sequential, asynchronous procedure such as creating a world. The runner makes a live
// copy of a template task, calls OnTaskCreated, and later OnStartTask once; the task does its work at
// once or over many frames and then calls FinishTask exactly once.
class URZ_Task : public UObject
{
    DECLARE_CLASS(URZ_Task, UObject)

public:
    URZ_Task() = default;
    ~URZ_Task() override;

    // Whether the loading screen stays up while this task is the current one of its list.
    virtual bool ShouldShowLoadingScreen() const { return true; }
    // Once, right after the live task was made from its template and before any task of its list starts.
    virtual void OnTaskCreated() {}
    // When the task's turn comes; every concrete kind overrides it and eventually calls FinishTask.
    virtual void OnStartTask() {}

    // Ends the task: logs its duration and tells the runner, which may start the next task inside this call.
    void FinishTask();

    // OptionalTaskName when set, otherwise the class name.
    FName GetTaskName() const;
    // True when the task's world exists, is not garbage and is no client (standalone or a server).
    bool HasServerWorld() const;
    // The world of the outer (the task runner).
    UWorld* GetWorld() const override;

    // Editable: the display name; None uses the class name.
    FName OptionalTaskName;
    // Editable: a template that is not in use is skipped by the runner.
    bool IsInUse = true;
    // Bound by the runner to its finish listener.
    FRZ_OnTaskFinishedInternal OnTaskFinishedDelegate;
    // Platform seconds when the runner started the task.
    double StartTime = 0.0;
};
