#pragma once

#include "AI/AITask.h"
#include "AI/PathFollowingComponent.h"
#include "CoreMinimal.h"
#include "Navigation/PathPlanTypes.h"
#include "UObject/DynamicDelegates.h"
#include "UObject/ObjectPtr.h"

class AAIController;
class ACharacter;
class UNavGenerationDataAsset;
class URZ_WorldGridController;

DECLARE_DYNAMIC_MULTICAST_DELEGATE(FRZ_RequestPathTaskFailed_Signature);
// Result: the path-following result code (Success 0 when the plan holds parts and tiles, else
// Invalid 5).
DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(RequestPathTaskFinished_Signature, uint8, Result, AAIController*, AIController);

// A latent AI task that plans a grid path for a character toward a location: the plan is computed at
// once when the task is activated, on the game thread, and reported through the events; the task then
// ends. It plans only, and moves nothing.
class URZ_RequestPathTask : public UAITask
{
    DECLARE_CLASS(URZ_RequestPathTask, UAITask)

public:
    URZ_RequestPathTask() = default;

    // A task of the character's AI controller (the controller owns it, at the high AI priority); none
    // for a missing or dying character, one without a controller, or one a player controls.
    static URZ_RequestPathTask* RequestPath(ACharacter* InCharacterBase, const FVector& InGoalLocation,
                                            UNavGenerationDataAsset* InNavGenerationDataAsset, URZ_WorldGridController* InNavController);

    // Plans from the character's location to GoalLocation, stores the plan, raises an event and ends
    // the task. Without generation data or a grid controller (looked up for the character when not
    // given) it raises OnRequestFailed instead and answers false.
    bool FindPathAsync();

    FRZ_RequestPathTaskFailed_Signature OnRequestFailed;
    RequestPathTaskFinished_Signature OnRequestFinished;

    TObjectPtr<AAIController> AIController;
    TObjectPtr<ACharacter> CharacterBase;
    TObjectPtr<UNavGenerationDataAsset> NavGenerationDataAsset;
    TObjectPtr<URZ_WorldGridController> NavController;
    FVector GoalLocation = FVector::ZeroVector;
    FPathPlan PathPlan;
    // The part search's answer of the last query (Success_AlreadyAtGoal plans no tiles).
    EPathPlanRequestResult GridResult = EPathPlanRequestResult::Failed_Invalid;

protected:
    void Activate() override;
};
