#pragma once

#include "CoreMinimal.h"
#include "Templates/Function.h"
#include "UObject/WeakObjectPtrTemplates.h"

#include <memory>
#include <vector>

class FControlFlow;

// The continuation handed to a running step. It acts once, and only while its step is the flow's
// running step; a node of a flow that is gone does nothing.
class FControlFlowNode
{
public:
    FControlFlowNode(std::weak_ptr<FControlFlow> InFlow, int32 InStepIndex, uint32 InRunSerial)
        : Flow(std::move(InFlow)), StepIndex(InStepIndex), RunSerial(InRunSerial)
    {
    }

    // Runs the next step (the flow finishes after the last one).
    void ContinueFlow();
    // Ends the flow; the steps left do not run.
    void CancelFlow();

private:
    std::weak_ptr<FControlFlow> Flow;
    int32 StepIndex = INDEX_NONE;
    uint32 RunSerial = 0;
};

// A named sequence of steps run one after the other on the game thread.
class FControlFlow : public std::enable_shared_from_this<FControlFlow>
{
public:
    using FStepFunction = TFunction<void(std::shared_ptr<FControlFlowNode>)>;

    explicit FControlFlow(FString InName) : Name(std::move(InName)) {}

    const FString& GetName() const { return Name; }
    FControlFlow& QueueStep(FString DebugName, FStepFunction Function);
    // Runs the queued steps from the first.
    void ExecuteFlow();
    // Drops the queued steps and stops; nodes handed out before do nothing.
    void Reset();

    bool IsRunning() const { return CurrentStep != INDEX_NONE; }
    bool WasCancelled() const { return bCancelled; }
    // The debug name of the running step; false when no step runs.
    bool GetCurrentStepDebugName(FString& OutName) const;

private:
    friend class FControlFlowNode;
    void Advance(int32 FromStep, uint32 Serial, bool bCancel);
    void RunStep(int32 Index);

    struct FStep
    {
        FString DebugName;
        FStepFunction Function;
    };
    FString Name;
    std::vector<FStep> Steps;
    int32 CurrentStep = INDEX_NONE;
    // Bumped by every execution and reset, so nodes of an earlier run do nothing.
    uint32 RunSerial = 0;
    bool bCancelled = false;
};

// The flows by owner and name.
class FControlFlowStatics
{
public:
    // The flow of Owner named Name: an existing one (whose owner still lives) is reset and returned,
    // else a new one is made. The caller keeps it alive; the lists only remember it.
    static std::shared_ptr<FControlFlow> Create(const UObject* Owner, const FString& Name);
};
