/*
 * Finds a path for a character and reports it through delegates. RequestPath builds the task and
 * stores its inputs, and the search itself starts in Activate. The plan is kept in PathPlan and
 * the request result in GridResult, both set before OnRequestFinished is broadcast. Despite its
 * name, FindPathAsync broadcasts and ends the task before it returns.
 */
#include "Navigation/RZ_RequestPathTask.h"

#include "AIController.h"
#include "GameFramework/Character.h"
#include "Components/SceneComponent.h"
#include "Navigation/NavGenerationData.h"
#include "Navigation/RZ_WorldGridController.h"
#include "Navigation/TarnwickNavigationFunctionLibrary.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

IMPLEMENT_CLASS(URZ_RequestPathTask)
    .Property("OnRequestFailed", &ThisClass::OnRequestFailed, CPF_BlueprintAssignable)
    .Property("OnRequestFinished", &ThisClass::OnRequestFinished, CPF_BlueprintAssignable)
    .Property("AIController", &ThisClass::AIController)
    .Property("CharacterBase", &ThisClass::CharacterBase)
    .Property("NavGenerationDataAsset", &ThisClass::NavGenerationDataAsset)
    .Property("NavController", &ThisClass::NavController)
    .Property("GoalLocation", &ThisClass::GoalLocation)
    .Function("RequestPath", &ThisClass::RequestPath, FUNC_BlueprintCallable | FUNC_Static,
                    {"InCharacterBase", "InGoalLocation", "InNavGenerationDataAsset", "InNavController"});

// Returns null unless the character is valid and has an AI controller. The nav data and the grid
// may be null here, because FindPathAsync looks them up.
URZ_RequestPathTask* URZ_RequestPathTask::RequestPath(ACharacter* InCharacterBase, const FVector& InGoalLocation,
                                                      UNavGenerationDataAsset* InNavGenerationDataAsset, URZ_WorldGridController* InNavController)
{
    if (!IsValid(InCharacterBase)) return nullptr;
    AAIController* Controller = Cast<AAIController>(InCharacterBase->GetController());
    if (!IsValid(Controller)) return nullptr;
    URZ_RequestPathTask* Task = NewObject<URZ_RequestPathTask>(GetTransientPackage());
    Task->InitAITask(*Controller, *Controller, EAITaskPriority::High);
    if (!IsValid(Task)) return nullptr;
    Task->AIController = Controller;
    Task->CharacterBase = InCharacterBase;
    Task->GoalLocation = InGoalLocation;
    Task->NavGenerationDataAsset = InNavGenerationDataAsset;
    Task->NavController = InNavController;
    return Task;
}

void URZ_RequestPathTask::Activate()
{
    Super::Activate();
    FindPathAsync();
}

bool URZ_RequestPathTask::FindPathAsync()
{
    GridResult = EPathPlanRequestResult::Failed_Invalid;
    // The order matters: the grid is looked up from the nav data, so the data must be settled
    // first. Values supplied by the caller are kept if they are valid.
    if (!IsValid(NavGenerationDataAsset)) NavGenerationDataAsset = UTarnwickNavigationFunctionLibrary::GetNavGridAgent(CharacterBase);
    if (IsValid(NavGenerationDataAsset) && !IsValid(NavController))
    {
        NavController = UTarnwickNavigationFunctionLibrary::GetGridForAgent(NavGenerationDataAsset, CharacterBase);
    }
    if (!IsValid(NavGenerationDataAsset) || !IsValid(NavController))
    {
        // Reached only when the nav data or the grid cannot be found. OnRequestFinished is not
        // broadcast in this case.
        OnRequestFailed.Broadcast();
        EndTask();
        return false;
    }
    {
        const USceneComponent* Root = CharacterBase ? CharacterBase->GetRootComponent() : nullptr;
        // A character without a root component starts its search from the world origin.
        const FVector Start = Root ? Root->GetComponentLocation() : FVector::ZeroVector;
        FPathPlan Found = UTarnwickNavigationFunctionLibrary::TryFindPath(this, Start, GoalLocation, NavGenerationDataAsset, NavController, &GridResult);
        PathPlan.GridTilePartPath = Found.GridTilePartPath;
        PathPlan.TilePath = Found.TilePath;
        PathPlan.bTilePathPending = Found.bTilePathPending;
    }
    // A search that yields no valid plan is still reported through OnRequestFinished, with Invalid
    // as its code, so listeners must check the code. True means that a search was made, not that a
    // path was found.
    const uint8 Result = PathPlan.IsValid() ? EPathFollowingResult::Success : EPathFollowingResult::Invalid;
    OnRequestFinished.Broadcast(Result, AIController.Get());
    EndTask();
    return true;
}
