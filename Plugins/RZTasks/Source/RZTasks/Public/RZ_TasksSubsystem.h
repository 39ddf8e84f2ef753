#pragma once

#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "LoadingProcessInterface.h"
#include "RZ_TaskHandle.h"
#include "Subsystems/WorldSubsystem.h"
#include "UObject/DynamicDelegates.h"
#include "UObject/ObjectPtr.h"

class URZ_Task;
class URZ_TasksCollection;

// The caller's completion callback: receives the handle of the list that completed.
DECLARE_DELEGATE_OneParam(FRZ_OnTasksFinished, FRZ_TaskHandle);
DECLARE_MULTICAST_DELEGATE_OneParam(FRZ_OnTasksFinishedMulticast, FRZ_TaskHandle);
// Broadcast to scripts once per completed list.
DECLARE_DYNAMIC_MULTICAST_DELEGATE(FRZ_OnTasksFinishedDynamic);

// The runner's bookkeeping for one running list.
struct FRZ_TasksRecord
{
    DECLARE_STRUCT(FRZ_TasksRecord)

    // The live tasks, in template order.
    TArray<TObjectPtr<URZ_Task>> Tasks;
    // The task most recently started; -1 before the first start.
    int32 CurrentTaskIndex = INDEX_NONE;
    FRZ_TaskHandle OwningHandle;
    // Listeners: the runner's removal listener first, the caller's completion second.
    FRZ_OnTasksFinishedMulticast OnTasksFinished;
    // Platform seconds when the first task was taken.
    double StartTime = 0.0;
    FName CollectionName;

    // The tasks not started yet.
    int32 GetRemainingTaskCount() const { return Tasks.Num() - CurrentTaskIndex - 1; }
    // The task most recently started, when it is still alive.
    URZ_Task* GetCurrentTask() const;

    // Starts the next live task, or completes the list when none is left. The task may finish inside
    // its start, which starts the next one from within this call; the record may be moved or removed
    // by what the task and the completion listeners do, so nothing of it is touched after those calls.
    void StartNextTask();
};

// Runs ordered lists of tasks, one task after another: a task runs until it calls FinishTask, and only
// then does the next one start. When a list's last task has finished, the caller's completion runs,
// the list is forgotten and OnAllTasksFinished fires. While any list runs, the loading screen stays up
// unless its current task says otherwise.
class URZ_TasksSubsystem : public UWorldSubsystem, public ILoadingProcessInterface
{
    DECLARE_CLASS(URZ_TasksSubsystem, UWorldSubsystem)

public:
    URZ_TasksSubsystem() = default;

    void Initialize(FSubsystemCollectionBase& Collection) override;

    // Runs the collection's tasks under the collection's name. A null or garbage collection runs
    // nothing, calls no completion and returns the invalid handle.
    FRZ_TaskHandle RunTasks(URZ_TasksCollection* Collection, const FRZ_OnTasksFinished& OnTasksFinished);
    // Runs copies of the templates in order under CollectionName. Null, garbage and not-in-use
    // templates are skipped; a list with nothing left completes before this returns.
    FRZ_TaskHandle RunTasks(FName CollectionName, const TArray<URZ_Task*>& TaskTemplates, const FRZ_OnTasksFinished& OnTasksFinished);
    // Runs one task as a list of its own, named after the task. A null or garbage task returns the
    // invalid handle.
    FRZ_TaskHandle RunTask(URZ_Task* Task, const FRZ_OnTasksFinished& OnTasksFinished);

    // The listener of every live task's finish: starts the next task of that handle's list.
    void OnTaskFinished(URZ_Task* FinishedTask, FRZ_TaskHandle OwningHandle);

    // True when the list has no task left to start, and for a handle that is not registered.
    bool AreTasksCompleted(FRZ_TaskHandle TaskHandle) const;
    // The tasks of the list not started yet; 0 for a handle that is not registered.
    int32 GetRemainingTaskCount(FRZ_TaskHandle TaskHandle) const;
    // Appends the name of every list's current task (the array is not emptied first).
    void GetRunningTaskNames(TArray<FName>& OutTaskNames) const;
    FRZ_OnTasksFinishedDynamic& GetOnAllTasksFinished() { return OnAllTasksFinished; }
    bool HasRunningTasks() const { return RegisteredTasks.Num() > 0; }

    // ILoadingProcessInterface.
    bool ShouldShowLoadingScreen(FString& OutReason) const override;

    // Lists from their start until they complete.
    TMap<FRZ_TaskHandle, FRZ_TasksRecord> RegisteredTasks;
    FRZ_OnTasksFinishedDynamic OnAllTasksFinished;

    // The next handle value every runner of the process issues.
    static int32 NextHandleValue;

private:
    // The runner's own completion listener of each record.
    void OnRecordFinished(FRZ_TaskHandle Handle);
};
