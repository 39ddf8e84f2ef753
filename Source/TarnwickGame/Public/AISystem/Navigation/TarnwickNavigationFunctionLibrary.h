#pragma once

#include "CoreMinimal.h"
#include "AISystem/Navigation/PathPlanTypes.h"

class UNavGenerationDataAsset;
class UObject;
class URZ_WorldGridController;

// The one entry point of the game to grid-navigation path queries: a part-level search, then a tile
// search inside the chain when the part-level one found a path, and reachability on top of it.
//
// The world grid controller is passed in by the caller; finding it from a world-context object goes
// through the game mode's navigation component, which is not part of this library yet (without a
// controller the queries find nothing).
class UTarnwickNavigationFunctionLibrary
{
public:
    // The query settings of an asset: its search parameters and Goal; without an asset the default
    // request without a goal (the part-level query then answers 2).
    static FTarnwickMoveRequest MakeMoveRequest(const UNavGenerationDataAsset* Asset, const FVector& Goal);

    // The two-level query; the plan by value. OutGridResult (optional) receives the part-level answer.
    static FPathPlan TryFindPath(const UObject* WorldContext, const FVector& Start, const FVector& Goal, const UNavGenerationDataAsset* Asset,
                                 const URZ_WorldGridController* Controller, EPathPlanRequestResult* OutGridResult = nullptr);

    // Whether Goal can be reached from Start: a path was found (or the start already stands within the
    // acceptable radius of the goal's tile) and the goal snaps onto the grid no farther than twice the
    // capsule half height (with tolerance) from where it was asked for.
    static bool IsLocationReachableFrom(const UObject* WorldContext, const FVector& Start, const FVector& Goal,
                                        const UNavGenerationDataAsset* Asset, const URZ_WorldGridController* Controller);
};
