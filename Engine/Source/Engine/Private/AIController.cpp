/*
 * Steers a pawn toward goals, runs its behavior tree, remembers what it looks at, and supplies the
 * life cycle of gameplay tasks. MoveTo checks the request and the distance left, has
 * FindPathForMove build a path and passes it through RequestMove to the path following component,
 * which then answers for stopping and status. The focus methods share one array indexed by
 * priority, where a slot holds either an actor or a point. A task must be initialized with an
 * owner before it can be activated, and ending it is final.
 */
#include "AIController.h"

#include <algorithm>

#include "AI/AITask.h"
#include "AI/NavigationData.h"
#include "AI/NavigationSystem.h"
#include "AI/PathFollowingComponent.h"
#include "BehaviorTree/BehaviorTree.h"
#include "BehaviorTree/BehaviorTreeComponent.h"
#include "Components/CapsuleComponent.h"
#include "GameFramework/Actor.h"
#include "GameFramework/NavMovementComponent.h"
#include "GameFramework/Pawn.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UGameplayTaskOwnerInterface);
IMPLEMENT_CLASS(UGameplayTask);
IMPLEMENT_CLASS(UAITask);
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

// Calling this again on a task that has left Uninitialized replaces its owner and priority but
// does not rewind its state.
void UGameplayTask::InitTask(IGameplayTaskOwnerInterface& InTaskOwner, uint8 InPriority)
{
    TaskOwner = InTaskOwner._getUObject();
    Priority = InPriority;
    if (TaskState == EGameplayTaskState::Uninitialized) TaskState = EGameplayTaskState::AwaitingActivation;
}

void UGameplayTask::ReadyForActivation()
{
    // A call before InitTask, or a second call, does nothing.
    if (TaskState != EGameplayTaskState::AwaitingActivation) return;
    // The state changes before Activate runs, so a task that ends itself inside Activate stays
    // Finished.
    TaskState = EGameplayTaskState::Active;
    Activate();
}

void UGameplayTask::EndTask()
{
    if (TaskState == EGameplayTaskState::Finished) return;
    // Marked first, so an EndTask made from within OnDestroy returns at the check above.
    TaskState = EGameplayTaskState::Finished;
    OnDestroy(false);
    MarkAsGarbage();
}

void UGameplayTask::ExternalCancel()
{
    EndTask();
}

void UAITask::InitAITask(AAIController& AIOwner, IGameplayTaskOwnerInterface& InTaskOwner, uint8 InPriority)
{
    // The controller is kept apart from the task owner, which may be another object; GetWorld
    // relies on the controller.
    OwnerController = &AIOwner;
    InitTask(InTaskOwner, InPriority);
}

UWorld* UAITask::GetWorld() const
{
    const AAIController* Controller = OwnerController.Get();
    return Controller ? Controller->GetWorld() : nullptr;
}

FVector FAIMoveRequest::GetDestination() const
{
    // An actor goal is read at the moment of the call, so a moving actor gives a new answer each
    // time. A goal actor that is gone gives InvalidLocation, which MoveTo refuses.
    if (!bMoveToActor) return GoalLocation;
    const AActor* Goal = GoalActor.Get();
    return Goal ? Goal->GetActorLocation() : FAISystem::InvalidLocation;
}

// Refusals return Answer as it was constructed. OutPath is written only when path following
// accepted the request, so callers must not read it otherwise.
FPathFollowingRequestResult AAIController::MoveTo(const FAIMoveRequest& MoveRequest, FNavPathSharedPtr* OutPath)
{
    FPathFollowingRequestResult Answer;
    APawn* ControlledPawn = GetPawn();
    const UNavMovementComponent* Movement = ControlledPawn ? ControlledPawn->FindComponentByClass<UNavMovementComponent>() : nullptr;
    if (!MoveRequest.IsValid() || !Movement || !PathFollowingComponent) return Answer;
    const FVector Goal = MoveRequest.GetDestination();
    if (!FAISystem::IsValidLocation(Goal)) return Answer;
    const FVector Feet = Movement->GetActorFeetLocation();
    const auto* Capsule = Cast<UCapsuleComponent>(Movement->GetUpdatedComponent());
    // A negative acceptance radius counts as zero, and the capsule adds to the radius only when
    // the request asks for it.
    const double Radius = std::max(MoveRequest.AcceptanceRadius, 0.0f) +
                          (MoveRequest.bReachTestIncludesAgentRadius && Capsule ? Capsule->GetScaledCapsuleRadius() : 0.0);
    // Height is ignored and squares are compared to avoid a root. With an acceptance radius of 50
    // and a capsule of 34 the limit is 84, so a goal 60 by 50 away gives 6100 against 7056 and
    // counts as reached.
    if (FVector::DistSquared2D(Feet, Goal) <= Radius * Radius)
    {
        Answer.Code = EPathFollowingRequestResult::AlreadyAtGoal;
        Answer.MoveId = FAIRequestID::AnyRequest;
        return Answer;
    }
    FNavPathSharedPtr Path = FindPathForMove(MoveRequest, *ControlledPawn, Feet, Goal);
    if (!Path) return Answer;
    Answer.MoveId = RequestMove(MoveRequest, Path);
    if (Answer.MoveId.IsValid())
    {
        Answer.Code = EPathFollowingRequestResult::RequestSuccessful;
        if (OutPath) *OutPath = Path;
    }
    return Answer;
}

FNavPathSharedPtr AAIController::FindPathForMove(const FAIMoveRequest& MoveRequest, const APawn& ForPawn, const FVector& Start,
                                                 const FVector& Goal) const
{
    const UNavigationSystemV1* NavSys = UNavigationSystemV1::GetCurrent(GetWorld());
    const ANavigationData* NavData = NavSys ? NavSys->GetNavDataForActor(ForPawn) : nullptr;
    // Without navigation data, or when the request declines pathfinding, the path is a straight
    // line of two points that takes no account of obstacles.
    if (!MoveRequest.bUsePathfinding || !NavData) return MakeShared<FNavigationPath>(TArray<FVector>{Start, Goal});
    // The request's own filter wins over the controller's default.
    UClass* Filter = MoveRequest.NavigationFilter ? MoveRequest.NavigationFilter : DefaultNavigationFilterClass;
    FNavPathSharedPtr Path = NavData->FindPath(Start, Goal, Filter, &ForPawn);
    // A partial path stops short of the goal, so it counts as failure unless the request allows
    // it.
    if (!Path || !Path->IsValid() || (Path->IsPartial() && !MoveRequest.bAllowPartialPath)) return nullptr;
    return Path;
}

FAIRequestID AAIController::RequestMove(const FAIMoveRequest& MoveRequest, FNavPathSharedPtr Path)
{
    return PathFollowingComponent ? PathFollowingComponent->RequestMove(MoveRequest, MoveTemp(Path)) : FAIRequestID::InvalidRequest;
}

void AAIController::StopMovement()
{
    if (PathFollowingComponent) PathFollowingComponent->AbortMove(*this, FPathFollowingResultFlags::MovementStop);
}

EPathFollowingStatus::Type AAIController::GetMoveStatus() const
{
    return PathFollowingComponent ? PathFollowingComponent->GetStatus() : EPathFollowingStatus::Idle;
}

AAIController::AAIController() : AAIController(UPathFollowingComponent::StaticClass())
{
}

AAIController::AAIController(UClass* PathFollowingClass)
{
    // A null or unrelated class falls back to the base one, which keeps the static_cast below
    // valid.
    UClass* Class = PathFollowingClass && PathFollowingClass->IsChildOf(UPathFollowingComponent::StaticClass()) ? PathFollowingClass
                                                                                                                : UPathFollowingComponent::StaticClass();
    PathFollowingComponent = static_cast<UPathFollowingComponent*>(
        CreateDefaultSubobject(TEXT("PathFollowingComponent"), UPathFollowingComponent::StaticClass(), Class, true, false));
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
    // An existing tree component is reused, so starting another tree does not create a second one.
    UBehaviorTreeComponent* TreeComponent = Cast<UBehaviorTreeComponent>(BrainComponent.Get());
    if (!TreeComponent)
    {
        TreeComponent = NewObject<UBehaviorTreeComponent>(this, UBehaviorTreeComponent::StaticClass(), FName(TEXT("BTComponent")));
        // Set before registration, so code run by RegisterComponent can already find its
        // controller.
        TreeComponent->AIOwner = this;
        TreeComponent->RegisterComponent();
        BrainComponent = TreeComponent;
    }
    TreeComponent->StartTree(*BTAsset, EBTExecutionMode::Looped);
    return true;
}

void AAIController::SetFocus(AActor* NewFocus, EAIFocusPriority::Type Priority)
{
    // Slots are made on demand: priority 2 on an empty array makes three.
    if (FocusInformation.Priorities.Num() <= Priority) FocusInformation.Priorities.SetNum(Priority + 1);
    FocusInformation.Priorities[Priority].Actor = NewFocus;
    // Drops an earlier point, which GetFocalPointForPriority would otherwise return once the actor
    // is gone.
    FocusInformation.Priorities[Priority].Position = FAISystem::InvalidLocation;
}

void AAIController::SetFocalPoint(FVector NewFocus, EAIFocusPriority::Type Priority)
{
    if (FocusInformation.Priorities.Num() <= Priority) FocusInformation.Priorities.SetNum(Priority + 1);
    // An actor takes precedence over a point when read, so it has to be cleared for the point to
    // count.
    FocusInformation.Priorities[Priority].Actor = nullptr;
    FocusInformation.Priorities[Priority].Position = NewFocus;
}

void AAIController::ClearFocus(EAIFocusPriority::Type Priority)
{
    // A priority without a slot has nothing to clear, and the array does not shrink here.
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
    // The actor's current location is returned, so the focal point follows it as it moves.
    if (const AActor* Focus = Item.Actor.Get()) return Focus->GetActorLocation();
    return Item.Position;
}
