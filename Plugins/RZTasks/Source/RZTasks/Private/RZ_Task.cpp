/*
 * Gives tasks their shared behaviour: naming, finding their world and reporting their end. The
 * runner binds the finish delegate and stamps the start time before a task starts; finishing logs
 * the time elapsed since then and calls back into the runner.
 */
#include "RZ_Task.h"

#include "Engine/EngineBaseTypes.h"
#include "Engine/World.h"
#include "HAL/PlatformTime.h"
#include "RZTasksLog.h"
#include "UObject/Class.h"
#include "UObject/ReflectionBuilder.h"

URZ_Task::~URZ_Task()
{
    OnTaskFinishedDelegate.Unbind();
}

void URZ_Task::FinishTask()
{
    const double Now = FPlatformTime::Seconds();
    UE_LOG(LogRZTasks, Log, TEXT("Finishing Task: %s (Duration: %.3f seconds)"), *GetTaskName().ToString(), Now - StartTime);
    // Called last, because the runner may start the next task or complete the whole list before
    // this returns.
    OnTaskFinishedDelegate.ExecuteIfBound(this);
}

FName URZ_Task::GetTaskName() const
{
    if (!OptionalTaskName.IsNone())
    {
        return OptionalTaskName;
    }
    return GetClass()->GetFName();
}

bool URZ_Task::HasServerWorld() const
{
    const UWorld* World = GetWorld();
    return IsValid(World) && World->GetNetMode() != NM_Client;
}

UWorld* URZ_Task::GetWorld() const
{
    // A class default object has no runner as its outer, so it answers null without asking.
    if (HasAnyFlags(RF_ClassDefaultObject))
    {
        return nullptr;
    }
    const UObject* Outer = GetOuter();
    return Outer ? Outer->GetWorld() : nullptr;
}

IMPLEMENT_CLASS(URZ_Task)
    .Abstract()
    .Property("OptionalTaskName", &ThisClass::OptionalTaskName, CPF_Edit)
    .Property("IsInUse", &ThisClass::IsInUse, CPF_Edit)
    .Property("StartTime", &ThisClass::StartTime, CPF_Transient)
    .Function("GetTaskName", &ThisClass::GetTaskName, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("FinishTask", &ThisClass::FinishTask, FUNC_BlueprintCallable)
    .Function("HasServerWorld", &ThisClass::HasServerWorld, FUNC_BlueprintCallable | FUNC_BlueprintPure);
