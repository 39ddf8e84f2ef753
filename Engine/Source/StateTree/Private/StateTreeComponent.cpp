/*
 * Drives one run of a state tree from start to finish and leaves the moves between states to the
 * execution context. StartLogic builds a context and enters the first state, TickComponent
 * advances it, and FinishRun closes the run whether a task or StopLogic ended it. RunStatus gates
 * these steps. The context is released when the run finishes, whereas TaskInstances and
 * ActiveState outlast it and can still be read.
 */
#include "Components/StateTreeComponent.h"

#include "GameFramework/Actor.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

IMPLEMENT_CLASS(UStateTreeComponent)
    .Property("StateTreeRef", &ThisClass::StateTreeRef, CPF_Edit | CPF_BlueprintVisible)
    // The running copies of the tree's tasks are kept by the component.
    .Property("TaskInstances", &ThisClass::TaskInstances, CPF_Transient)
    .Function("SendStateTreeEvent", &ThisClass::SendStateTreeEvent, FUNC_BlueprintCallable, {"Event"})
    .Function("GetStateTreeRunStatus", &ThisClass::GetStateTreeRunStatus, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("SetStartLogicAutomatically", &ThisClass::SetStartLogicAutomatically, FUNC_BlueprintCallable, {"bInStartLogicAutomatically"});

UStateTreeComponent::UStateTreeComponent()
{
    PrimaryComponentTick.bCanEverTick = true;
}

void UStateTreeComponent::BeginPlay()
{
    Super::BeginPlay();
    if (bStartLogicAutomatically) StartLogic();
}

void UStateTreeComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    StopLogic(TEXT("EndPlay"));
    Super::EndPlay(EndPlayReason);
}

void UStateTreeComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
    if (RunStatus != EStateTreeRunStatus::Running || bPaused || !Context) return;
    if (!SetContextRequirements(*Context))
    {
        FinishRun(EStateTreeRunStatus::Failed);
        return;
    }
    // Moving the queue out lets events that tasks send during this tick gather in PendingEvents
    // for the next one. An event is offered for one tick; whatever is unused is cleared
    // afterwards.
    Context->SetEventsToProcess(MoveTemp(PendingEvents));
    PendingEvents.Reset();
    const EStateTreeRunStatus Result = Context->TickStateTasks(TaskInstances, ActiveState, DeltaTime);
    if (Context) Context->SetEventsToProcess({});
    if (Result != EStateTreeRunStatus::Running) FinishRun(Result);
}

bool UStateTreeComponent::PrepareContext()
{
    UStateTree* Tree = StateTreeRef.GetMutableStateTree();
    AActor* Owner = GetOwner();
    if (!Tree || !Owner) return false;
    Context = MakeUnique<FStateTreeExecutionContext>(*Owner, *Tree);
    // SetContextRequirements must come first because it installs the callback that
    // CollectExternalData calls. External data is resolved here once per start, while the context
    // data is set again on each tick.
    if (!SetContextRequirements(*Context) || !Context->CollectExternalData())
    {
        Context.reset();
        return false;
    }
    return true;
}

void UStateTreeComponent::StartLogic()
{
    if (RunStatus == EStateTreeRunStatus::Running) return;
    // A failed preparation leaves the last result in place: after a run that ended Succeeded, a
    // start without an owner still reports Succeeded and StartCount does not move.
    if (!PrepareContext()) return;
    bPaused = false;
    ++StartCount;
    // Set before the tasks enter, so an event sent from a task's EnterState is queued for the
    // first tick instead of dropped.
    RunStatus = EStateTreeRunStatus::Running;
    TaskInstances.Reset();
    // One copy per task of the tree, in its order (none for an empty entry), so states name them by index.
    for (const TObjectPtr<UStateTreeTaskBlueprintBase>& Template : StateTreeRef.GetStateTree()->Tasks)
    {
        TaskInstances.Add(Template ? DuplicateObject(Template.Get(), this) : nullptr);
    }
    const EStateTreeRunStatus Status = Context->EnterStateTasks(TaskInstances, ActiveState, StateTreeRef.GetStateTree()->MakeStartTransition());
    if (Status != EStateTreeRunStatus::Running) FinishRun(Status);
}

void UStateTreeComponent::FinishRun(EStateTreeRunStatus Status)
{
    const FStateTreeTransitionResult Transition{Status};
    if (Context) Context->ExitStateTasks(TaskInstances, ActiveState, Transition);
    RunStatus = Status;
    // Drops events still queued, including those sent by tasks as they exited, so the next run
    // does not receive them.
    PendingEvents.Reset();
    Context.reset();
}

void UStateTreeComponent::RestartLogic()
{
    StopLogic(TEXT("Restart"));
    StartLogic();
}

void UStateTreeComponent::StopLogic(const FString& Reason)
{
    bPaused = false;
    if (RunStatus != EStateTreeRunStatus::Running) return;
    // The reason is recorded when a live run is stopped; restarting an idle component keeps the
    // earlier one.
    LastStopReason = Reason;
    FinishRun(EStateTreeRunStatus::Stopped);
}

void UStateTreeComponent::Cleanup()
{
    StopLogic(TEXT("Cleanup"));
    TaskInstances.Reset();
}

void UStateTreeComponent::PauseLogic(const FString& Reason)
{
    if (RunStatus == EStateTreeRunStatus::Running) bPaused = true;
}

void UStateTreeComponent::ResumeLogic(const FString& Reason)
{
    bPaused = false;
}

bool UStateTreeComponent::IsRunning() const
{
    return RunStatus == EStateTreeRunStatus::Running;
}

void UStateTreeComponent::SendStateTreeEvent(const FStateTreeEvent& Event)
{
    // Pausing does not block this: events sent while paused pile up and arrive together on the
    // first tick after ResumeLogic.
    if (RunStatus == EStateTreeRunStatus::Running) PendingEvents.Add(Event);
}

bool UStateTreeComponent::SetContextRequirements(FStateTreeExecutionContext& InContext, bool bLogErrors)
{
    InContext.SetCollectExternalDataCallback(
        [WeakThis = TWeakObjectPtr<UStateTreeComponent>(this)](const FStateTreeExecutionContext& Ctx, const UStateTree* Tree,
                                                               const TArray<FStateTreeExternalDataDesc>& Descs, TArray<UObject*>& Views)
        { return WeakThis.IsValid() && WeakThis->CollectExternalData(Ctx, Tree, Descs, Views); });
    if (!InContext.IsValid()) return false;
    InContext.SetContextDataByName(FName(TEXT("Actor")), GetOwner());
    return InContext.AreContextDataViewsValid();
}

bool UStateTreeComponent::CollectExternalData(const FStateTreeExecutionContext& InContext, const UStateTree* Tree,
                                              const TArray<FStateTreeExternalDataDesc>& Descs, TArray<UObject*>& OutDataViews) const
{
    AActor* Owner = GetOwner();
    if (!Owner) return false;
    for (int32 Index = 0; Index < Descs.Num(); ++Index)
    {
        UClass* Class = Descs[Index].Struct;
        if (!Class) continue;
        // Views line up with Descs by index and must already be sized by the caller. A component
        // the owner lacks gives null, and an unmatched entry does not make the call fail.
        if (Class->IsChildOf(UActorComponent::StaticClass())) OutDataViews[Index] = Owner->FindComponentByClass(Class);
        else if (Owner->IsA(Class)) OutDataViews[Index] = Owner;
    }
    return true;
}
