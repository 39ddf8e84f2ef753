/*
 * Runs a flow's steps one at a time, each waiting for its node to be used. ExecuteFlow starts step
 * 0 through RunStep; the node's ContinueFlow or CancelFlow comes back through Advance, which
 * checks that the node is still current. Nodes and the list behind Create hold flows weakly, so a
 * flow lives only as long as its users keep it.
 */
#include "ControlFlow.h"

#include "UObject/Object.h"

void FControlFlowNode::ContinueFlow()
{
    if (const std::shared_ptr<FControlFlow> Pinned = Flow.lock()) Pinned->Advance(StepIndex, RunSerial, false);
}

void FControlFlowNode::CancelFlow()
{
    if (const std::shared_ptr<FControlFlow> Pinned = Flow.lock()) Pinned->Advance(StepIndex, RunSerial, true);
}

FControlFlow& FControlFlow::QueueStep(FString DebugName, FStepFunction Function)
{
    Steps.push_back({std::move(DebugName), std::move(Function)});
    return *this;
}

void FControlFlow::ExecuteFlow()
{
    ++RunSerial;
    bCancelled = false;
    RunStep(0);
}

void FControlFlow::Reset()
{
    ++RunSerial;
    Steps.clear();
    CurrentStep = INDEX_NONE;
    bCancelled = false;
}

bool FControlFlow::GetCurrentStepDebugName(FString& OutName) const
{
    if (!IsRunning()) return false;
    OutName = Steps[CurrentStep].DebugName;
    return true;
}

void FControlFlow::Advance(int32 FromStep, uint32 Serial, bool bCancel)
{
    // The serial rejects nodes of an earlier run, the step index those of a finished step. After
    // the end or a cancel CurrentStep is INDEX_NONE, which no node's index matches.
    if (Serial != RunSerial || FromStep != CurrentStep) return;
    if (bCancel)
    {
        CurrentStep = INDEX_NONE;
        bCancelled = true;
        return;
    }
    RunStep(FromStep + 1);
}

void FControlFlow::RunStep(int32 Index)
{
    if (Index >= static_cast<int32>(Steps.size()))
    {
        CurrentStep = INDEX_NONE;
        return;
    }
    // Set before the call, since a step that continues at once reaches Advance, which compares the
    // node's index with CurrentStep.
    CurrentStep = Index;
    // The step may continue (and so run the next steps) within the call, or reset the flow: keep
    // the flow and the function alive while it runs.
    const std::shared_ptr<FControlFlow> KeepAlive = shared_from_this();
    const FStepFunction Function = Steps[Index].Function;
    Function(std::make_shared<FControlFlowNode>(weak_from_this(), Index, RunSerial));
}

namespace
{
struct FControlFlowEntry
{
    TWeakObjectPtr<const UObject> Owner;
    FString Name;
    std::weak_ptr<FControlFlow> Flow;
};
std::vector<FControlFlowEntry>& ControlFlowLists()
{
    static std::vector<FControlFlowEntry> Lists;
    return Lists;
}
}

std::shared_ptr<FControlFlow> FControlFlowStatics::Create(const UObject* Owner, const FString& Name)
{
    std::vector<FControlFlowEntry>& Lists = ControlFlowLists();
    // Dropping expired entries first is what lets the loop below use the result of lock() without
    // a null check.
    std::erase_if(Lists, [](const FControlFlowEntry& Entry) { return !Entry.Owner.IsValid() || Entry.Flow.expired(); });
    for (const FControlFlowEntry& Entry : Lists)
    {
        if (Entry.Owner.Get() != Owner || Entry.Name != Name) continue;
        std::shared_ptr<FControlFlow> Existing = Entry.Flow.lock();
        Existing->Reset();
        return Existing;
    }
    auto Made = std::make_shared<FControlFlow>(Name);
    Lists.push_back({TWeakObjectPtr<const UObject>(Owner), Name, Made});
    return Made;
}
