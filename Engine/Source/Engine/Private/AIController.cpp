#include "AIController.h"

#include "AI/AITask.h"
#include "AI/PathFollowingComponent.h"
#include "BehaviorTree/BehaviorTree.h"
#include "BehaviorTree/BehaviorTreeComponent.h"
#include "GameFramework/Actor.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UGameplayTaskOwnerInterface);
IMPLEMENT_CLASS(UGameplayTask);
IMPLEMENT_CLASS(UAITask);
IMPLEMENT_CLASS(UPathFollowingComponent);
IMPLEMENT_CLASS(AAIController)
    .Property("PathFollowingComponent", &ThisClass::PathFollowingComponent)
    .Property("BrainComponent", &ThisClass::BrainComponent)
    .Implements<UGameplayTaskOwnerInterface, IGameplayTaskOwnerInterface>();

IGameplayTaskOwnerInterface* UGameplayTask::GetTaskOwner() const
{
    return Cast<IGameplayTaskOwnerInterface>(TaskOwner.Get());
}

AActor* UGameplayTask::GetOwnerActor() const
{
    const IGameplayTaskOwnerInterface* Owner = GetTaskOwner();
    return Owner ? Owner->GetGameplayTaskOwner(this) : nullptr;
}

void UGameplayTask::InitTask(IGameplayTaskOwnerInterface& InTaskOwner, uint8 InPriority)
{
    TaskOwner = InTaskOwner._getUObject();
    Priority = InPriority;
}

void UAITask::InitAITask(AAIController& AIOwner, IGameplayTaskOwnerInterface& InTaskOwner, uint8 InPriority)
{
    OwnerController = &AIOwner;
    InitTask(InTaskOwner, InPriority);
}

AAIController::AAIController()
{
    PathFollowingComponent = CreateDefaultSubobject<UPathFollowingComponent>(TEXT("PathFollowingComponent"));
}

AActor* AAIController::GetGameplayTaskOwner(const UGameplayTask* /*Task*/) const
{
    return const_cast<AAIController*>(this);
}

bool AAIController::RunBehaviorTree(UBehaviorTree* BTAsset)
{
    if (!BTAsset)
    {
        return false;
    }
    UBehaviorTreeComponent* TreeComponent = Cast<UBehaviorTreeComponent>(BrainComponent.Get());
    if (!TreeComponent)
    {
        TreeComponent = NewObject<UBehaviorTreeComponent>(this, UBehaviorTreeComponent::StaticClass(), FName(TEXT("BTComponent")));
        TreeComponent->AIOwner = this;
        TreeComponent->RegisterComponent();
        BrainComponent = TreeComponent;
    }
    TreeComponent->StartTree(*BTAsset, EBTExecutionMode::Looped);
    return true;
}

void AAIController::SetFocus(AActor* NewFocus, EAIFocusPriority::Type Priority)
{
    if (FocusInformation.Priorities.Num() <= Priority) FocusInformation.Priorities.SetNum(Priority + 1);
    FocusInformation.Priorities[Priority].Actor = NewFocus;
    FocusInformation.Priorities[Priority].Position = FAISystem::InvalidLocation;
}

void AAIController::SetFocalPoint(FVector NewFocus, EAIFocusPriority::Type Priority)
{
    if (FocusInformation.Priorities.Num() <= Priority) FocusInformation.Priorities.SetNum(Priority + 1);
    FocusInformation.Priorities[Priority].Actor = nullptr;
    FocusInformation.Priorities[Priority].Position = NewFocus;
}

void AAIController::ClearFocus(EAIFocusPriority::Type Priority)
{
    if (Priority < FocusInformation.Priorities.Num())
    {
        FocusInformation.Priorities[Priority].Actor = nullptr;
        FocusInformation.Priorities[Priority].Position = FAISystem::InvalidLocation;
    }
}

AActor* AAIController::GetFocusActorForPriority(EAIFocusPriority::Type Priority) const
{
    return Priority < FocusInformation.Priorities.Num() ? FocusInformation.Priorities[Priority].Actor.Get() : nullptr;
}

FVector AAIController::GetFocalPointForPriority(EAIFocusPriority::Type Priority) const
{
    if (Priority >= FocusInformation.Priorities.Num()) return FAISystem::InvalidLocation;
    const FFocusKnowledge::FFocusItem& Item = FocusInformation.Priorities[Priority];
    if (const AActor* Focus = Item.Actor.Get()) return Focus->GetActorLocation();
    return Item.Position;
}
