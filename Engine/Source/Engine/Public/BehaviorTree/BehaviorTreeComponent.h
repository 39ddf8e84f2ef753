#pragma once

#include "BrainComponent.h"
#include "UObject/ObjectPtr.h"

class UBehaviorTree;

namespace EBTExecutionMode
{
enum Type : uint8
{
    SingleRun,
    Looped,
};
}

namespace EBTStopMode
{
enum Type : uint8
{
    Safe,
    Forced,
};
}

// The engine's brain that runs one behaviour tree asset. The stand-in keeps which tree runs and in
// which mode, and counts the starts that actually (re)started a tree.
class UBehaviorTreeComponent : public UBrainComponent
{
    DECLARE_CLASS(UBehaviorTreeComponent, UBrainComponent)

public:
    UBehaviorTreeComponent() = default;

    // A tree that already runs keeps running; otherwise the current tree stops and Asset starts.
    void StartTree(UBehaviorTree& Asset, EBTExecutionMode::Type ExecuteMode = EBTExecutionMode::Looped);
    void StopTree(EBTStopMode::Type StopMode = EBTStopMode::Safe);

    void StopLogic(const FString& Reason) override { StopTree(EBTStopMode::Safe); }
    bool IsRunning() const override { return CurrentTree.IsValid(); }

    UBehaviorTree* GetCurrentTree() const { return CurrentTree.Get(); }
    EBTExecutionMode::Type GetExecutionMode() const { return ExecutionMode; }
    int32 GetTreeStartCount() const { return TreeStartCount; }

private:
    TWeakObjectPtr<UBehaviorTree> CurrentTree;
    EBTExecutionMode::Type ExecutionMode = EBTExecutionMode::Looped;
    int32 TreeStartCount = 0;
};
