#include "BehaviorTree/BehaviorTreeComponent.h"

#include "BehaviorTree/BehaviorTree.h"
#include "BrainComponent.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UBrainComponent);
IMPLEMENT_CLASS(UBehaviorTree);
IMPLEMENT_CLASS(UBehaviorTreeComponent);

void UBehaviorTreeComponent::StartTree(UBehaviorTree& Asset, EBTExecutionMode::Type ExecuteMode)
{
    if (CurrentTree.Get() == &Asset)
    {
        return;
    }
    StopTree(EBTStopMode::Safe);
    CurrentTree = &Asset;
    ExecutionMode = ExecuteMode;
    ++TreeStartCount;
}

void UBehaviorTreeComponent::StopTree(EBTStopMode::Type /*StopMode*/)
{
    CurrentTree.Reset();
}
