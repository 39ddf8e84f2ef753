/*
 * Turns a navigation asset and a goal into a move request and runs the two-stage path search with
 * it. The controller first finds a chain of grid tile parts, and only if that succeeds looks for
 * tiles within it. The reachability test builds on the same search and then compares the goal with
 * the tile the chain leads to.
 */
#include "AISystem/Navigation/TarnwickNavigationFunctionLibrary.h"

#include "AISystem/Navigation/NavGenerationData.h"
#include "AISystem/Navigation/RZ_WorldGridController.h"

FTarnwickMoveRequest UTarnwickNavigationFunctionLibrary::MakeMoveRequest(const UNavGenerationDataAsset* Asset, const FVector& Goal)
{
    FTarnwickMoveRequest Request;
    // Without an asset the request stays at its defaults and does not even carry the goal.
    if (!Asset)
    {
        return Request;
    }
    Request.SetGoalLocation(Goal);
    Request.SetAcceptableRadius(Asset->DefaultAcceptableRadius);
    Request.SetOptionByte(false);
    Request.FlagA = true;
    Request.FlagB = true;
    Request.SetGridTileSearches(Asset->GridTileSearches);
    Request.SetTilePathfindingGreediness(Asset->TilePathfindingGreediness);
    Request.SetGridTilePartPathfindingGreediness(Asset->GridTilePartPathfindingGreediness);
    Request.SetHierarchicalRefinementPasses(Asset->HierarchicalRefinementPasses);
    Request.SetUseFunnelSmoothing(Asset->UseFunnelSmoothing);
    Request.SetUseHierarchicalSearch(Asset->UseHierarchicalSearch);
    Request.SetLOSCheckRadius(Asset->LOSCheckRadius);
    Request.SetLOSCollisionChannel(Asset->LOSCollisionChannel);
    return Request;
}

FPathPlan UTarnwickNavigationFunctionLibrary::TryFindPath(const UObject* WorldContext, const FVector& Start, const FVector& Goal,
                                                          const UNavGenerationDataAsset* Asset, const URZ_WorldGridController* Controller,
                                                          EPathPlanRequestResult* OutGridResult)
{
    // Held by shared pointer while the controller fills it; the caller gets a copy.
    const TSharedPtr<FPathPlan> Plan = std::make_shared<FPathPlan>();
    EPathPlanRequestResult GridResult = EPathPlanRequestResult::Failed_Invalid;
    if (IsValid(Controller))
    {
        const FTarnwickMoveRequest Settings = MakeMoveRequest(Asset, Goal);
        GridResult = Controller->TryFindGridTilePartPath(Plan, Settings, Start);
        if (GridResult == EPathPlanRequestResult::Success_PathFound)
        {
            // The result of this stage is not returned: OutGridResult speaks for the chain alone,
            // and a failed tile search shows only in the plan.
            Controller->TryFindTilePathToClosestTile(Plan, Settings, Start);
        }
    }
    if (OutGridResult)
    {
        *OutGridResult = GridResult;
    }
    return *Plan;
}

bool UTarnwickNavigationFunctionLibrary::IsLocationReachableFrom(const UObject* WorldContext, const FVector& Start, const FVector& Goal,
                                                                 const UNavGenerationDataAsset* Asset, const URZ_WorldGridController* Controller)
{
    if (!Asset)
    {
        return false;
    }
    EPathPlanRequestResult GridResult = EPathPlanRequestResult::Failed_Invalid;
    const FPathPlan Plan = TryFindPath(WorldContext, Start, Goal, Asset, Controller, &GridResult);
    // A character already standing at the goal has reached it: its plan holds the chain but no tiles.
    const bool bAtGoal = GridResult == EPathPlanRequestResult::Success_AlreadyAtGoal && !Plan.GridTilePartPath.GridTileParts.IsEmpty();
    if (!Plan.IsValid() && !bAtGoal)
    {
        return false;
    }
    const FNavGenerationData& Data = Asset->GetNavGenerationData();
    const FVector Target = UTileFunctionLibrary::GetWorldByTile(Plan.GridTilePartPath.TargetTile, Data.TileSize, true);
    // The chain may target a tile away from the goal, so the goal must lie within a full capsule
    // height of that tile. With a half height of 90 the limit is 2 * 90.05 = 180.1: a distance of
    // 150 passes, 200 does not.
    return 2.0f * Data.GetCapsuleHalfHeight(true) >= static_cast<float>(FVector::Dist(Goal, Target));
}
