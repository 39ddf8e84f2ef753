/*
 * Describes the state tree types to reflection and answers the questions put to a tree: where it
 * starts, which tasks a state runs and which transition it takes next. These lookups are const and
 * keep no progress in the asset; the caller passes in the current state, run status and events.
 * Schemas list the context objects by name and class. Blueprint tasks forward enter, tick and exit
 * to script events and report back through a stored run status, which FinishTask sets.
 */
#include "StateTree.h"

#include "AIController.h"
#include "GameFramework/Actor.h"
#include "StateTreeExecutionContext.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

DEFINE_LOG_CATEGORY(LogStateTree);

IMPLEMENT_ENUM(EStateTreeRunStatus)
    .Value("Running", EStateTreeRunStatus::Running)
    .Value("Stopped", EStateTreeRunStatus::Stopped)
    .Value("Succeeded", EStateTreeRunStatus::Succeeded)
    .Value("Failed", EStateTreeRunStatus::Failed)
    .Value("Unset", EStateTreeRunStatus::Unset);

IMPLEMENT_ENUM(EStateTreeDataRequirement)
    .Value("Required", EStateTreeDataRequirement::Required)
    .Value("Optional", EStateTreeDataRequirement::Optional);

IMPLEMENT_STRUCT(FIntervalCountdown)
    .Property("Interval", &FIntervalCountdown::Interval)
    .Property("TimeLeft", &FIntervalCountdown::TimeLeft);

IMPLEMENT_STRUCT(FStateTreeEvent)
    .Property("Tag", &FStateTreeEvent::Tag)
    .Property("Payload", &FStateTreeEvent::Payload)
    .Property("Origin", &FStateTreeEvent::Origin);

IMPLEMENT_STRUCT(FStateTreeExternalDataDesc)
    .Property("Name", &FStateTreeExternalDataDesc::Name)
    .Property("Requirement", &FStateTreeExternalDataDesc::Requirement);

IMPLEMENT_STRUCT(FStateTreeInstanceData).Property("Tasks", &FStateTreeInstanceData::Tasks);

IMPLEMENT_STRUCT(FStateTreeReference)
    .Property("StateTree", &FStateTreeReference::StateTree);

IMPLEMENT_STRUCT(FStateTreeStateHandle).Property("Index", &FStateTreeStateHandle::Index);
IMPLEMENT_ENUM(EStateTreeTransitionTrigger)
    .Value("OnStateCompleted", EStateTreeTransitionTrigger::OnStateCompleted)
    .Value("OnStateSucceeded", EStateTreeTransitionTrigger::OnStateSucceeded)
    .Value("OnStateFailed", EStateTreeTransitionTrigger::OnStateFailed)
    .Value("OnEvent", EStateTreeTransitionTrigger::OnEvent);
IMPLEMENT_STRUCT(FStateTreeTransition)
    .Property("Trigger", &FStateTreeTransition::Trigger)
    .Property("EventTag", &FStateTreeTransition::EventTag)
    .Property("State", &FStateTreeTransition::State);
IMPLEMENT_STRUCT(FCompactStateTreeState)
    .Property("Name", &FCompactStateTreeState::Name)
    .Property("Tasks", &FCompactStateTreeState::Tasks)
    .Property("Transitions", &FCompactStateTreeState::Transitions);
IMPLEMENT_STRUCT(FStateTreeTransitionResult)
    .Property("CurrentRunStatus", &FStateTreeTransitionResult::CurrentRunStatus)
    .Property("TargetState", &FStateTreeTransitionResult::TargetState)
    .Property("SourceStateTree", &FStateTreeTransitionResult::SourceStateTree);

const FStateTreeStateHandle FStateTreeStateHandle::Invalid{};
// Index 0, so the first entry of States is the root.
const FStateTreeStateHandle FStateTreeStateHandle::Root{0};

// Null for an invalid handle and for an index past the end. The pointer leads into the States
// array, so it must not be kept across a change to that array.
const FCompactStateTreeState* UStateTree::GetStateFromHandle(FStateTreeStateHandle Handle) const
{
    return Handle.IsValid() && States.IsValidIndex(Handle.Index) ? &States[Handle.Index] : nullptr;
}

// A tree without states still starts as Running, with an invalid target. GetStateTasks accepts
// that handle for such a tree and returns all its tasks.
FStateTreeTransitionResult UStateTree::MakeStartTransition() const
{
    FStateTreeTransitionResult Transition;
    Transition.CurrentRunStatus = EStateTreeRunStatus::Running;
    Transition.TargetState = States.IsEmpty() ? FStateTreeStateHandle::Invalid : FStateTreeStateHandle::Root;
    Transition.SourceStateTree = this;
    return Transition;
}

// Gives task indices in the order they are to be used. Once one state lists tasks, the whole tree
// is read by state, and a state with an empty list has no tasks. If no state lists any, all tasks
// belong to the root. With three tasks and no lists, Root gives 0, 1, 2 and state 1 gives nothing.
TArray<int32> UStateTree::GetStateTasks(FStateTreeStateHandle State) const
{
    const bool bByState = States.ContainsByPredicate([](const FCompactStateTreeState& Each) { return !Each.Tasks.IsEmpty(); });
    TArray<int32> Out;
    if (bByState)
    {
        if (const FCompactStateTreeState* Found = GetStateFromHandle(State))
        {
            for (const int32 Index : Found->Tasks)
            {
                // Drops indices outside Tasks and repeats, keeping the first place of each: with
                // three tasks, a list of 2, 0, 2, 9 becomes 2, 0.
                if (Tasks.IsValidIndex(Index) && !Out.Contains(Index)) Out.Add(Index);
            }
        }
        return Out;
    }
    // The second condition serves the invalid target that MakeStartTransition gives for a tree
    // without states. In a tree that has states, an invalid handle gets no tasks.
    if (State == FStateTreeStateHandle::Root || (States.IsEmpty() && !State.IsValid()))
    {
        for (int32 Index = 0; Index < Tasks.Num(); ++Index) Out.Add(Index);
    }
    return Out;
}

// The first match in the state's list wins, so order matters: with OnStateCompleted listed before
// OnStateFailed, a failure takes the former and the latter is not reached. Null means the state is
// unknown or nothing matches. The result points into the state's own array.
const FStateTreeTransition* UStateTree::FindTransition(FStateTreeStateHandle State, EStateTreeRunStatus Status, const TArray<FStateTreeEvent>& Events) const
{
    const FCompactStateTreeState* Found = GetStateFromHandle(State);
    if (!Found) return nullptr;
    for (const FStateTreeTransition& Transition : Found->Transitions)
    {
        switch (Transition.Trigger)
        {
        case EStateTreeTransitionTrigger::OnStateCompleted:
            if (Status == EStateTreeRunStatus::Succeeded || Status == EStateTreeRunStatus::Failed) return &Transition;
            break;
        case EStateTreeTransitionTrigger::OnStateSucceeded:
            if (Status == EStateTreeRunStatus::Succeeded) return &Transition;
            break;
        case EStateTreeTransitionTrigger::OnStateFailed:
            if (Status == EStateTreeRunStatus::Failed) return &Transition;
            break;
        case EStateTreeTransitionTrigger::OnEvent:
            // Events count only while the state is running; once it has succeeded or failed, the
            // completion triggers decide. Tags must be equal, so an event with a child tag does
            // not match its parent. The validity check keeps a transition with no tag set from
            // matching an event without a tag.
            if (Status == EStateTreeRunStatus::Running &&
                Events.ContainsByPredicate([&Transition](const FStateTreeEvent& Event) { return Event.Tag.IsValid() && Event.Tag == Transition.EventTag; }))
            {
                return &Transition;
            }
            break;
        }
    }
    return nullptr;
}

IMPLEMENT_CLASS(UStateTreeSchema);
IMPLEMENT_CLASS(UStateTreeComponentSchema);
IMPLEMENT_CLASS(UStateTreeAIComponentSchema);

// The events are bound to the _Implementation bodies, not to the Receive methods. Those methods
// raise the event by name, so binding them here would make them call themselves without end.
IMPLEMENT_CLASS(UStateTreeTaskBlueprintBase)
    .Function("FinishTask", &ThisClass::FinishTask, FUNC_BlueprintCallable, {"bSucceeded"})
    .Event("ReceiveEnterState", &ThisClass::ReceiveEnterState_Implementation, FUNC_BlueprintEvent)
    .Event("ReceiveTick", &ThisClass::ReceiveTick_Implementation, FUNC_BlueprintEvent, {"DeltaTime"})
    .Event("ReceiveExitState", &ThisClass::ReceiveExitState_Implementation, FUNC_BlueprintEvent);

IMPLEMENT_CLASS(UStateTree)
    .Property("Schema", &ThisClass::Schema)
    .Property("Tasks", &ThisClass::Tasks)
    .Property("States", &ThisClass::States)
    .Property("bReadyToRun", &ThisClass::bReadyToRun);

// Compares names only; with two entries of the same name, the earlier one is returned. Null when
// the schema does not offer the name.
const FStateTreeExternalDataDesc* UStateTreeSchema::FindContextDataDesc(FName Name) const
{
    for (const FStateTreeExternalDataDesc& Desc : ContextDataDescs)
    {
        if (Desc.Name == Name) return &Desc;
    }
    return nullptr;
}

UStateTreeComponentSchema::UStateTreeComponentSchema()
{
    ContextActorClass = AActor::StaticClass();
    ContextDataDescs.Add(FStateTreeExternalDataDesc{FName(TEXT("Actor")), AActor::StaticClass(), EStateTreeDataRequirement::Required});
}

UStateTreeAIComponentSchema::UStateTreeAIComponentSchema()
{
    // Adds to the list instead of replacing it, so entries made by a base class constructor, which
    // runs first, are kept.
    ContextDataDescs.Add(FStateTreeExternalDataDesc{FName(TEXT("AIController")), AAIController::StaticClass(), EStateTreeDataRequirement::Required});
}

// The status is reset before the event, not after, so a script may call FinishTask while entering:
// FinishTask(true) there makes this return Succeeded. The reset also clears the result of an
// earlier run when the same task object is entered again.
EStateTreeRunStatus UStateTreeTaskBlueprintBase::EnterState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition)
{
    RunStatus = EStateTreeRunStatus::Running;
    ReceiveEnterState();
    return RunStatus;
}

// The count and the delta time are stored before the event, so a script that reads them during its
// first tick sees a count of 1 and the current step. The result also reflects a FinishTask call
// made since the last tick.
EStateTreeRunStatus UStateTreeTaskBlueprintBase::Tick(FStateTreeExecutionContext& Context, float DeltaTime)
{
    ++TickCount;
    LastTickDeltaTime = DeltaTime;
    ReceiveTick(DeltaTime);
    return RunStatus;
}

void UStateTreeTaskBlueprintBase::ExitState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition)
{
    ReceiveExitState();
}

// Stores the result without ending anything itself; the caller learns of it from the return value
// of EnterState or Tick. If called more than once before that, the last call counts.
void UStateTreeTaskBlueprintBase::FinishTask(bool bSucceeded)
{
    RunStatus = bSucceeded ? EStateTreeRunStatus::Succeeded : EStateTreeRunStatus::Failed;
}

// Raises the event by its name, which has to match the one registered in the class table above.
void UStateTreeTaskBlueprintBase::ReceiveEnterState()
{
    ProcessEventWithArgs(this, TEXT("ReceiveEnterState"));
}

void UStateTreeTaskBlueprintBase::ReceiveTick(float DeltaTime)
{
    // DeltaTime fills the single parameter declared for this event, so the arguments here and the
    // names in the table must stay in step.
    ProcessEventWithArgs(this, TEXT("ReceiveTick"), DeltaTime);
}

void UStateTreeTaskBlueprintBase::ReceiveExitState()
{
    ProcessEventWithArgs(this, TEXT("ReceiveExitState"));
}
