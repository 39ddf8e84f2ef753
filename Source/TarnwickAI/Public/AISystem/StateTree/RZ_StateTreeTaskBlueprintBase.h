#pragma once

#include "CoreMinimal.h"
#include "StateTree.h"

class UStateTreeComponent;

// The base of the game's script state-tree tasks: the script ticks at most once per TickInterval (every
// tick while the interval is not above zero), and events go to the running tree only when the task's
// component is still there and the event has a tag; otherwise a warning says which check failed.
class URZ_StateTreeTaskBlueprintBase : public UStateTreeTaskBlueprintBase
{
    DECLARE_CLASS(URZ_StateTreeTaskBlueprintBase, UStateTreeTaskBlueprintBase)

public:
    URZ_StateTreeTaskBlueprintBase() = default;

    EStateTreeRunStatus EnterState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) override;
    EStateTreeRunStatus Tick(FStateTreeExecutionContext& Context, float DeltaTime) override;

    void SendEvent_Safe(const FStateTreeEvent& Event);
    void SendEventWithTag_Safe(FGameplayTag EventTag);
    // Whether the task is usable; scripts implement it, native code never raises it.
    bool IsStateTreeSetupValid(FString& ErrorMsg) const;
    bool IsStateTreeSetupValid_Implementation(FString& ErrorMsg) const { return true; }

    UStateTreeComponent* GetStateTreeComponent() const { return StateTreeComponent.Get(); }

    FIntervalCountdown TickInterval{-1.0f, 0.0f};

private:
    TWeakObjectPtr<UStateTreeComponent> StateTreeComponent;
};
