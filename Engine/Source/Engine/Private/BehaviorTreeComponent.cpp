/*
 * Delivers AI messages to a brain component and keeps track of which behavior tree is current.
 * Sending to an actor first resolves its brain, then uses the overload that takes the brain
 * directly and ignores null. Starting a tree records the asset and mode and counts the start; no
 * nodes are run here.
 */
#include "BehaviorTree/BehaviorTreeComponent.h"

#include "BehaviorTree/BehaviorTree.h"
#include "AIController.h"
#include "BrainComponent.h"
#include "GameFramework/Pawn.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UBrainComponent);

const FName FAIMessage::MoveFinished(TEXT("MoveFinished"));

void FAIMessage::Send(UBrainComponent* Brain, const FAIMessage& Message)
{
    if (Brain) Brain->HandleMessage(Message);
}

// Accepts a controller, a pawn or another actor. The AI controller's brain is preferred; failing
// that, a brain component on the target itself is used.
void FAIMessage::Send(AActor* Target, const FAIMessage& Message)
{
    if (!Target) return;
    AController* Controller = Cast<AController>(Target);
    if (const APawn* Pawn = Cast<APawn>(Target); !Controller && Pawn) Controller = Pawn->GetController();
    UBrainComponent* Brain = nullptr;
    if (const auto* AI = Cast<AAIController>(Controller)) Brain = AI->GetBrainComponent();
    if (!Brain) Brain = Target->FindComponentByClass<UBrainComponent>();
    Send(Brain, Message);
}
IMPLEMENT_CLASS(UBehaviorTree);
IMPLEMENT_CLASS(UBehaviorTreeComponent);

void UBehaviorTreeComponent::StartTree(UBehaviorTree& Asset, EBTExecutionMode::Type ExecuteMode)
{
    // Starting the current tree again changes nothing: it is not restarted, and the mode and
    // TreeStartCount stay as they were.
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
