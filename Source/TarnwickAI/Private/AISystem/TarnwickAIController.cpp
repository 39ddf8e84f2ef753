/*
 * Runs a behaviour tree for as long as the controller possesses a pawn. Possession starts the tree
 * and losing the pawn stops it; Blueprint can call the same two functions. The first start goes
 * through RunBehaviorTree and caches the resulting component, which later starts and stops then
 * use directly.
 */
#include "AISystem/TarnwickAIController.h"

#include "BehaviorTree/BehaviorTree.h"
#include "BehaviorTree/BehaviorTreeComponent.h"
#include "Components/ActorComponent.h"
#include "GameFramework/Pawn.h"
#include "Navigation/RZ_PathFollowingComponent.h"
#include "Navigation/TarnwickNavigationComponent.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(ATarnwickAIController)
    .Property("BehaviourTreeComponent", &ThisClass::BehaviourTreeComponent, CPF_Transient)
    .Property("BehaviourTree", &ThisClass::BehaviourTree, CPF_Transient)
    .Function("StartTreeLogic", &ATarnwickAIController::StartTreeLogic, FUNC_BlueprintCallable, {})
    .Function("StopTreeLogic", &ATarnwickAIController::StopTreeLogic, FUNC_BlueprintCallable, {});

namespace
{
bool IsLiveForController(const UObject* Object)
{
    return IsValid(Object);
}

bool IsLiveForController(const UActorComponent* Component)
{
    // A component can still pass IsValid while its destruction is under way, so this overload also
    // rules that out. Overload resolution picks it for component pointers.
    return IsValid(Component) && !Component->IsBeingDestroyed();
}
}

ATarnwickAIController::ATarnwickAIController() : AAIController(URZ_PathFollowingComponent::StaticClass())
{
    PrimaryActorTick.bCanEverTick = true;
    // Ticking is possible but off until something enables it.
    PrimaryActorTick.bStartWithTickEnabled = false;
}

void ATarnwickAIController::StartTreeLogic()
{
    if (!IsLiveForController(BehaviourTree.Get()))
    {
        return;
    }
    // On a repeated start, such as a second possession, the cached component is reused and the
    // on-screen message below is not shown again.
    if (IsLiveForController(BehaviourTreeComponent.Get()))
    {
        BehaviourTreeComponent->StartTree(*BehaviourTree, EBTExecutionMode::Looped);
        return;
    }
    RunBehaviorTree(BehaviourTree.Get());
    // The brain component is read only after RunBehaviorTree, which sets it up. If it is no
    // behaviour tree component the cache stays null, and the next start takes this path again.
    BehaviourTreeComponent = Cast<UBehaviorTreeComponent>(BrainComponent.Get());
    const APawn* Controlled = GetPawn();
    if (UTarnwickNavigationComponent* Navigation = Controlled ? Controlled->FindComponentByClass<UTarnwickNavigationComponent>() : nullptr)
    {
        Navigation->AddOnScreenNavigationStateMessage(TEXT("Started Behaviour Tree"), -1.0f, -1);
    }
}

void ATarnwickAIController::StopTreeLogic()
{
    if (IsLiveForController(BehaviourTreeComponent.Get()))
    {
        // The cached component is kept, so StartTreeLogic can restart the tree on it.
        BehaviourTreeComponent->StopTree(EBTStopMode::Safe);
    }
}

void ATarnwickAIController::OnPossess(APawn* InPawn)
{
    // The parent call comes first because StartTreeLogic reads the controlled pawn through
    // GetPawn.
    Super::OnPossess(InPawn);
    StartTreeLogic();
}

void ATarnwickAIController::OnUnPossess()
{
    Super::OnUnPossess();
    StopTreeLogic();
}
