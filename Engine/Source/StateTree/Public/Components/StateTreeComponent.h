#pragma once

#include "BrainComponent.h"
#include "CoreMinimal.h"
#include "StateTree.h"
#include "StateTreeExecutionContext.h"
#include "Templates/SharedPointer.h"

// The brain that runs a state tree for its owner. Starting sets the context requirements and collects
// the external data (a run that cannot have them does not start), copies the tree's tasks and enters
// the first state's; each tick sets the context again, hands the queued events to the tasks and ticks
// the active state's. The states' transitions move the run between states (see
// FStateTreeExecutionContext::TickStateTasks); a completion without one gives the run status. Paused,
// it does not tick.
class UStateTreeComponent : public UBrainComponent
{
    DECLARE_CLASS(UStateTreeComponent, UBrainComponent)

public:
    UStateTreeComponent();

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

    void StartLogic() override;
    void RestartLogic() override;
    void StopLogic(const FString& Reason) override;
    void Cleanup() override;
    void PauseLogic(const FString& Reason) override;
    void ResumeLogic(const FString& Reason) override;
    bool IsRunning() const override;
    bool IsPaused() const { return bPaused; }

    EStateTreeRunStatus GetStateTreeRunStatus() const { return RunStatus; }
    // Queued for the next tick of a running tree; dropped otherwise.
    void SendStateTreeEvent(const FStateTreeEvent& Event);
    void SetStartLogicAutomatically(bool bInStartLogicAutomatically) { bStartLogicAutomatically = bInStartLogicAutomatically; }
    bool GetStartLogicAutomatically() const { return bStartLogicAutomatically; }

    // The task copies of the current run, in the tree's order (an empty entry of the tree has none).
    const TArray<TObjectPtr<UStateTreeTaskBlueprintBase>>& GetTaskInstances() const { return TaskInstances; }
    // The state whose tasks run (or ran last).
    FStateTreeStateHandle GetActiveState() const { return ActiveState; }
    int32 GetStartCount() const { return StartCount; }
    FString GetLastStopReason() const { return LastStopReason; }

    FStateTreeReference StateTreeRef;

protected:
    // Sets the context data of a run; false keeps the tree from running. The base sets "Actor" to the
    // owner and collects external data through CollectExternalData.
    virtual bool SetContextRequirements(FStateTreeExecutionContext& Context, bool bLogErrors = false);
    // The base resolves components of the owner and the owner itself; others stay none.
    virtual bool CollectExternalData(const FStateTreeExecutionContext& Context, const UStateTree* StateTree,
                                     const TArray<FStateTreeExternalDataDesc>& Descs, TArray<UObject*>& OutDataViews) const;

    bool bStartLogicAutomatically = true;

private:
    bool PrepareContext();
    void FinishRun(EStateTreeRunStatus Status);

    TUniquePtr<FStateTreeExecutionContext> Context;
    TArray<TObjectPtr<UStateTreeTaskBlueprintBase>> TaskInstances;
    TArray<FStateTreeEvent> PendingEvents;
    EStateTreeRunStatus RunStatus = EStateTreeRunStatus::Unset;
    FStateTreeStateHandle ActiveState;
    FString LastStopReason;
    int32 StartCount = 0;
    bool bPaused = false;
};
