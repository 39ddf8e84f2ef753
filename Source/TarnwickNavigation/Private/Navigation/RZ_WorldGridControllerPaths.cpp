/*
 * Hands path requests to NavGridPathPlanner together with the controller's generation data and,
 * where the search starts from a bare location, its published snapshots.
 */
#include "Navigation/NavGridPathPlanner.h"
#include "Navigation/RZ_WorldGridController.h"

EPathPlanRequestResult URZ_WorldGridController::TryFindGridTilePartPath(const TWeakPtr<FPathPlan>& Plan, const FTarnwickMoveRequest& Settings,
                                                                        const FVector& StartLocation) const
{
    // GetSnapshots returns a copy, so the search works on one published state even if a world grid
    // task finishes meanwhile.
    return NavGridPathPlanner::TryFindGridTilePartPath(Plan, Settings, StartLocation, GetSnapshots(), NavGenerationData);
}

EPathPlanRequestResult URZ_WorldGridController::TryFindTilePath(const TWeakPtr<FPathPlan>& WeakPlan, const FTarnwickMoveRequest& Settings,
                                                                const TSharedPtr<PurroGridTilePart>& StartPart,
                                                                const FTarnwickTile& StartTile) const
{
    // Locking also keeps the plan alive until the search returns, even if its owner lets go of it.
    // A plan that is already gone ends the request as invalid.
    const TSharedPtr<FPathPlan> Plan = WeakPlan.lock();
    if (!Plan)
    {
        return EPathPlanRequestResult::Failed_Invalid;
    }
    return NavGridPathPlanner::FindPathForPlan(Plan, Settings, StartTile, StartPart, NavGenerationData.TileSize, false,
                                               NavGridPathPlanner::FTileSearchConfig::FromDeveloperSettings(),
                                               NavGridPathPlanner::MakeNavigationWorldSweep(Settings.LOSCheckRadius, Settings.LOSCollisionChannel));
}

EPathPlanRequestResult URZ_WorldGridController::TryFindTilePathToClosestTile(const TWeakPtr<FPathPlan>& Plan, const FTarnwickMoveRequest& Settings,
                                                                             const FVector& StartLocation) const
{
    // Unlike TryFindTilePath, this is given no start part or tile, only a location, and so it
    // passes the snapshots along as well.
    return NavGridPathPlanner::TryFindTilePathToClosestTile(
        Plan, Settings, StartLocation, GetSnapshots(), NavGenerationData, NavGridPathPlanner::FTileSearchConfig::FromDeveloperSettings(),
        NavGridPathPlanner::MakeNavigationWorldSweep(Settings.LOSCheckRadius, Settings.LOSCollisionChannel));
}
