/*
 * Lets one task list wait for another: the nested collection is handed to the same world's runner
 * as a separate list, and its completion callback ends this task. When the runner or the
 * collection is missing, the task logs an error and finishes at once, so the outer list still
 * moves on.
 */
#include "DefaultTasks/RZ_RunTaskCollection_Task.h"

#include "Engine/World.h"
#include "RZTasksLog.h"
#include "RZ_TasksCollection.h"
#include "RZ_TasksSubsystem.h"
#include "UObject/ReflectionBuilder.h"

void URZ_RunTaskCollection_Task::OnStartTask()
{
    URZ_TasksSubsystem* TasksSubsystem = UWorld::GetSubsystem<URZ_TasksSubsystem>(GetWorld());
    if (!IsValid(TasksSubsystem))
    {
        UE_LOG(LogRZTasks, Error, TEXT("URZ_RunTaskCollection_Task::OnStartTask: TasksSubsystem is not valid. Skipping task."));
        FinishTask();
        return;
    }
    if (!IsValid(TaskCollection.Get()))
    {
        UE_LOG(LogRZTasks, Error, TEXT("URZ_RunTaskCollection_Task::OnStartTask: TaskCollection is not valid. Skipping task."));
        FinishTask();
        return;
    }
    UE_LOG(LogRZTasks, Log, TEXT("URZ_RunTaskCollection_Task::OnStartTask: Running Task Collection '%s'."), *TaskCollection->GetName());
    // An empty or fully skipped collection completes inside this call, so FinishTask may have run
    // before RunTasks returns.
    TasksSubsystem->RunTasks(TaskCollection.Get(),
                             FRZ_OnTasksFinished::CreateUObject(this, &URZ_RunTaskCollection_Task::OnCollectionFinished));
}

void URZ_RunTaskCollection_Task::OnCollectionFinished(FRZ_TaskHandle CompletedHandle)
{
    FinishTask();
}

IMPLEMENT_CLASS(URZ_RunTaskCollection_Task)
    .Property("TaskCollection", &ThisClass::TaskCollection, CPF_Edit);
