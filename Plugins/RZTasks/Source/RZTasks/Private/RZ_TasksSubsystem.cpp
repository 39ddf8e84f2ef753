/*
 * Runs lists of tasks side by side, each list strictly in order. RunTasks copies the templates
 * into live tasks, stores them in a record under a fresh handle and starts the first; each finish
 * comes back through OnTaskFinished, which looks the record up by handle and starts the next task.
 * When none is left the record broadcasts to its listeners, and the runner's own listener removes
 * it and announces the end. Since tasks may finish inside their start, this whole chain can nest
 * within one RunTasks call, so the record must be registered before anything starts.
 */
#include "RZ_TasksSubsystem.h"

#include "Engine/EngineBaseTypes.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "HAL/PlatformTime.h"
#include "LoadingScreenManager.h"
#include "RZTasksLog.h"
#include "RZ_Task.h"
#include "RZ_TasksCollection.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

int32 URZ_TasksSubsystem::NextHandleValue = 0;

namespace
{
const TCHAR* const LoadingScreenReason = TEXT("Generating Voxel World");
}

// Null before the first start, when the index is -1, and also when the current task has become
// garbage.
URZ_Task* FRZ_TasksRecord::GetCurrentTask() const
{
    if (!Tasks.IsValidIndex(CurrentTaskIndex))
    {
        return nullptr;
    }
    URZ_Task* Task = Tasks[CurrentTaskIndex];
    return IsValid(Task) ? Task : nullptr;
}

void FRZ_TasksRecord::StartNextTask()
{
    // Only invalid tasks keep this loop turning; a started task leaves through the return. With 3
    // tasks and index -1 the count is 3 - (-1) - 1 = 3, and at index 2 it is 0.
    while (GetRemainingTaskCount() > 0)
    {
        // Advanced before the task starts: a task finishing inside OnStartTask re-enters here and
        // must find its own index as the current one, or it would be started again.
        ++CurrentTaskIndex;
        if (CurrentTaskIndex == 0)
        {
            StartTime = FPlatformTime::Seconds();
        }
        URZ_Task* Task = Tasks[CurrentTaskIndex];
        if (!IsValid(Task))
        {
            UE_LOG(LogRZTasks, Warning, TEXT("FRZ_TasksRecord::StartNextTask: Task %d in collection '%s' is not valid. Skipping to next task."),
                   CurrentTaskIndex + 1, *CollectionName.ToString());
            continue;
        }
        UE_LOG(LogRZTasks, Log, TEXT("FRZ_TasksRecord::StartNextTask: Starting task %d/%d in collection '%s'."), CurrentTaskIndex + 1,
               Tasks.Num(), *CollectionName.ToString());
        Task->StartTime = FPlatformTime::Seconds();
        UE_LOG(LogRZTasks, Log, TEXT("Starting Task: %s"), *Task->GetTaskName().ToString());
        // The task may finish at once, which re-enters this record; it is not touched afterwards.
        Task->OnStartTask();
        return;
    }

    // A list none of whose tasks was taken never set its start time: it took no time.
    const double Duration = StartTime > 0.0 ? FPlatformTime::Seconds() - StartTime : 0.0;
    UE_LOG(LogRZTasks, Log, TEXT("FRZ_TasksRecord::StartNextTask: All tasks in collection '%s' completed in %.2f seconds."),
           *CollectionName.ToString(), Duration);
    // The runner's removal listener drops this record during the broadcast, so the broadcast runs on
    // a copy that stays valid until it returns.
    const FRZ_OnTasksFinishedMulticast Listeners = OnTasksFinished;
    // The handle is copied as well, because the record's own field is gone once the removal
    // listener has run.
    const FRZ_TaskHandle Handle = OwningHandle;
    Listeners.Broadcast(Handle);
}

void URZ_TasksSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    const UWorld* World = GetWorld();
    if (!World)
    {
        return;
    }
    UGameInstance* GameInstance = World->GetGameInstance();
    // A dedicated server shows no loading screen, and without a game instance there is no manager
    // to register with.
    if (!IsValid(GameInstance) || World->GetNetMode() == NM_DedicatedServer)
    {
        return;
    }
    if (ULoadingScreenManager* LoadingScreenManager = GameInstance->GetSubsystem<ULoadingScreenManager>())
    {
        LoadingScreenManager->RegisterLoadingProcessor(TScriptInterface<ILoadingProcessInterface>(this));
    }
}

FRZ_TaskHandle URZ_TasksSubsystem::RunTasks(URZ_TasksCollection* Collection, const FRZ_OnTasksFinished& OnTasksFinished)
{
    if (!IsValid(Collection))
    {
        UE_LOG(LogRZTasks, Warning, TEXT("URZ_TasksSubsystem::RunTasks: TasksCollection is not valid."));
        return FRZ_TaskHandle();
    }
    TArray<URZ_Task*> Templates;
    Templates.Reserve(Collection->Tasks.Num());
    for (const TObjectPtr<URZ_Task>& Task : Collection->Tasks)
    {
        Templates.Add(Task.Get());
    }
    return RunTasks(Collection->GetFName(), Templates, OnTasksFinished);
}

FRZ_TaskHandle URZ_TasksSubsystem::RunTasks(FName CollectionName, const TArray<URZ_Task*>& TaskTemplates,
                                            const FRZ_OnTasksFinished& OnTasksFinished)
{
    // Taken even for a list that turns out empty, so its completion still carries a handle of its
    // own.
    const FRZ_TaskHandle Handle(NextHandleValue++);

    FRZ_TasksRecord Record;
    for (URZ_Task* Template : TaskTemplates)
    {
        if (!IsValid(Template))
        {
            UE_LOG(LogRZTasks, Warning, TEXT("URZ_TasksSubsystem::RunTasks: Task in TasksCollection is not valid."));
            continue;
        }
        if (!Template->IsInUse)
        {
            UE_LOG(LogRZTasks, Warning, TEXT("URZ_TasksSubsystem::RunTasks: Task '%s' is not marked as In Use."),
                   *Template->GetTaskName().ToString());
            continue;
        }
        // The template argument supplies the property values, so changes to the live task leave
        // the asset alone. With the runner as outer the task can find its world.
        URZ_Task* Task = NewObject<URZ_Task>(this, Template->GetClass(), NAME_None, RF_NoFlags, Template);
        if (!Task)
        {
            continue;
        }
        Task->OnTaskFinishedDelegate.BindUObject(this, &URZ_TasksSubsystem::OnTaskFinished, Handle);
        // The record is not registered yet, so OnTaskCreated must not call FinishTask: the runner
        // would find no list for the handle and only warn.
        Task->OnTaskCreated();
        Record.Tasks.Add(Task);
    }
    Record.CurrentTaskIndex = INDEX_NONE;
    Record.OwningHandle = Handle;
    Record.StartTime = 0.0;
    Record.CollectionName = CollectionName;
    // Multicast delegates call the last added listener first, so adding the removal listener
    // before the caller's lets the caller's completion run while the record is still registered.
    Record.OnTasksFinished.AddUObject(this, &URZ_TasksSubsystem::OnRecordFinished);
    if (OnTasksFinished.IsBound())
    {
        Record.OnTasksFinished.Add(OnTasksFinished);
    }
    RegisteredTasks.Add(Handle, std::move(Record));

    if (FRZ_TasksRecord* Registered = RegisteredTasks.Find(Handle))
    {
        Registered->StartNextTask();
    }
    return Handle;
}

FRZ_TaskHandle URZ_TasksSubsystem::RunTask(URZ_Task* Task, const FRZ_OnTasksFinished& OnTasksFinished)
{
    if (!IsValid(Task))
    {
        UE_LOG(LogRZTasks, Warning, TEXT("URZ_TasksSubsystem::RunTask: Task is not valid."));
        return FRZ_TaskHandle();
    }
    TArray<URZ_Task*> Templates;
    Templates.Add(Task);
    return RunTasks(Task->GetTaskName(), Templates, OnTasksFinished);
}

// Every call moves the list on by one, and FinishedTask is not compared with the current task, so
// a task must finish only once.
void URZ_TasksSubsystem::OnTaskFinished(URZ_Task* FinishedTask, FRZ_TaskHandle OwningHandle)
{
    FRZ_TasksRecord* Record = RegisteredTasks.Find(OwningHandle);
    if (!Record)
    {
        UE_LOG(LogRZTasks, Warning, TEXT("URZ_TasksSubsystem::OnTaskFinished: OwningHandle not found in RegisteredTasks."));
        return;
    }
    Record->StartNextTask();
}

void URZ_TasksSubsystem::OnRecordFinished(FRZ_TaskHandle Handle)
{
    // Removed before the broadcast, so listeners that query this handle already find the list
    // gone.
    RegisteredTasks.Remove(Handle);
    OnAllTasksFinished.Broadcast();
}

// Counts starts, not finishes: with 3 tasks the answer turns true once the third has started,
// while it is still running.
bool URZ_TasksSubsystem::AreTasksCompleted(FRZ_TaskHandle TaskHandle) const
{
    const FRZ_TasksRecord* Record = RegisteredTasks.Find(TaskHandle);
    if (!Record)
    {
        UE_LOG(LogRZTasks, Verbose, TEXT("URZ_TasksSubsystem::AreTasksCompleted: TaskHandle not found in RegisteredTasks."));
        return true;
    }
    return Record->GetRemainingTaskCount() <= 0;
}

int32 URZ_TasksSubsystem::GetRemainingTaskCount(FRZ_TaskHandle TaskHandle) const
{
    const FRZ_TasksRecord* Record = RegisteredTasks.Find(TaskHandle);
    if (!Record)
    {
        UE_LOG(LogRZTasks, Verbose, TEXT("URZ_TasksSubsystem::GetRemainingTaskCount: TaskHandle not found in RegisteredTasks."));
        return 0;
    }
    return Record->GetRemainingTaskCount();
}

void URZ_TasksSubsystem::GetRunningTaskNames(TArray<FName>& OutTaskNames) const
{
    for (const auto& Pair : RegisteredTasks)
    {
        if (const URZ_Task* Task = Pair.Value.GetCurrentTask())
        {
            OutTaskNames.Add(Task->GetTaskName());
        }
    }
}

bool URZ_TasksSubsystem::ShouldShowLoadingScreen(FString& OutReason) const
{
    if (RegisteredTasks.Num() == 0)
    {
        return false;
    }
    // From here the reason is written even if the answer ends up false; with no lists running it
    // was left untouched.
    OutReason = LoadingScreenReason;
    bool bAnyTaskWantsIt = false;
    for (const auto& Pair : RegisteredTasks)
    {
        const URZ_Task* Task = Pair.Value.GetCurrentTask();
        if (Task && Task->ShouldShowLoadingScreen())
        {
            OutReason += TEXT(", ");
            OutReason += Task->GetTaskName().ToString();
            bAnyTaskWantsIt = true;
        }
    }
    return bAnyTaskWantsIt;
}

IMPLEMENT_STRUCT(FRZ_TaskHandle)
    .Property("Value", &FRZ_TaskHandle::Value, CPF_None);

// Reflecting Tasks is what lets the garbage collector reach the live tasks through their record
// and keep them alive while the list runs.
IMPLEMENT_STRUCT(FRZ_TasksRecord)
    .Property("Tasks", &FRZ_TasksRecord::Tasks, CPF_Transient)
    .Property("CurrentTaskIndex", &FRZ_TasksRecord::CurrentTaskIndex, CPF_Transient)
    .Property("OwningHandle", &FRZ_TasksRecord::OwningHandle, CPF_Transient)
    .Property("StartTime", &FRZ_TasksRecord::StartTime, CPF_Transient)
    .Property("CollectionName", &FRZ_TasksRecord::CollectionName, CPF_Transient);

IMPLEMENT_CLASS(URZ_TasksSubsystem)
    .Implements<ULoadingProcessInterface, ILoadingProcessInterface>()
    .Property("RegisteredTasks", &ThisClass::RegisteredTasks, CPF_Transient)
    .Property("OnAllTasksFinished", &ThisClass::OnAllTasksFinished, CPF_BlueprintAssignable)
    .Function("AreTasksCompleted", &ThisClass::AreTasksCompleted, FUNC_BlueprintCallable, {"TaskHandle"})
    .Function("GetRemainingTaskCount", &ThisClass::GetRemainingTaskCount, FUNC_BlueprintCallable, {"TaskHandle"})
    // Appends: the caller's names go in and come back out.
    .Function("GetRunningTaskNames", &ThisClass::GetRunningTaskNames, FUNC_BlueprintCallable, {"OutTaskNames"})
        .Meta(TEXT("ScriptInOut"), TEXT("OutTaskNames"))
    .Function("GetOnAllTasksFinished", &ThisClass::GetOnAllTasksFinished, FUNC_BlueprintCallable);
