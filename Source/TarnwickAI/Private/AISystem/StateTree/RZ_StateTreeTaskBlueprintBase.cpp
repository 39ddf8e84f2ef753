/*
 * Base for Blueprint state tree tasks that throttles ticking and sends events back to the tree
 * they run in. EnterState caches the owner's state tree component, and the send functions rely on
 * that cache, so an event sent before entry is only logged as a warning. Tick counts TimeLeft down
 * and passes the call on to the parent class once the interval has run out.
 */
#include "AISystem/StateTree/RZ_StateTreeTaskBlueprintBase.h"

#include "Components/StateTreeComponent.h"
#include "GameFramework/Actor.h"
#include "StateTreeExecutionContext.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_StateTreeTaskBlueprintBase)
    .Abstract()
    .Property("TickInterval", &ThisClass::TickInterval, CPF_Edit)
    .Function("SendEvent_Safe", &ThisClass::SendEvent_Safe, FUNC_BlueprintCallable, {"Event"})
    .Function("SendEventWithTag_Safe", &ThisClass::SendEventWithTag_Safe, FUNC_BlueprintCallable, {"EventTag"})
    .Event("IsStateTreeSetupValid", &ThisClass::IsStateTreeSetupValid_Implementation, FUNC_BlueprintEvent | FUNC_Const, {"ErrorMsg"});

namespace
{
const TCHAR* const SendEventFunction = TEXT("URZ_StateTreeTaskBlueprintBase::SendEvent_Safe");
}

EStateTreeRunStatus URZ_StateTreeTaskBlueprintBase::EnterState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition)
{
    if (const AActor* Owner = Cast<AActor>(Context.GetOwner()))
    {
        // When the context owner is not an actor this is skipped and the cached component keeps
        // its earlier value.
        StateTreeComponent = Cast<UStateTreeComponent>(Owner->FindComponentByClass(UStateTreeComponent::StaticClass()));
    }
    return Super::EnterState(Context, Transition);
}

EStateTreeRunStatus URZ_StateTreeTaskBlueprintBase::Tick(FStateTreeExecutionContext& Context, float DeltaTime)
{
    TickInterval.TimeLeft -= DeltaTime;
    // While waiting, the last RunStatus is repeated, so a skipped tick never changes the outcome
    // of the task.
    if (TickInterval.TimeLeft > 0.0f) return RunStatus;
    // Passes on the time since the last reset, not just this frame. With Interval 0.5 and TimeLeft
    // 0.1, a frame of 0.3 leaves -0.2, so Elapsed is 0.5 + 0.2 = 0.7. An interval of zero or less
    // passes the plain frame time.
    const float Elapsed = TickInterval.Interval > 0.0f ? TickInterval.Interval - TickInterval.TimeLeft : DeltaTime;
    // Restarts from the full interval; the overshoot is not carried into the next wait, as Elapsed
    // has already reported it.
    TickInterval.TimeLeft = TickInterval.Interval;
    return Super::Tick(Context, Elapsed);
}

void URZ_StateTreeTaskBlueprintBase::SendEvent_Safe(const FStateTreeEvent& Event)
{
    UStateTreeComponent* Component = StateTreeComponent.Get();
    if (!Component)
    {
        UE_LOG(LogStateTree, Warning, TEXT("%s: sending the event in the task %s failed since the fetching of the StateTreeComponent failed"),
               SendEventFunction, *GetName());
        return;
    }
    if (!Event.Tag.IsValid())
    {
        UE_LOG(LogStateTree, Warning, TEXT("%s: sending the event in the task %s failed since the EventTag was invalid"), SendEventFunction,
               *GetName());
        return;
    }
    Component->SendStateTreeEvent(Event);
}

void URZ_StateTreeTaskBlueprintBase::SendEventWithTag_Safe(FGameplayTag EventTag)
{
    // Only the tag is filled in, so the event carries no payload; the component and tag checks are
    // left to SendEvent_Safe.
    FStateTreeEvent Event;
    Event.Tag = EventTag;
    SendEvent_Safe(Event);
}

bool URZ_StateTreeTaskBlueprintBase::IsStateTreeSetupValid(FString& ErrorMsg) const
{
    return IsStateTreeSetupValid_Implementation(ErrorMsg);
}
