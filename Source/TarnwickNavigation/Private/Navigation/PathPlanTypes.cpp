/*
 * Names the outcomes of a path request and gives access to a plan on two levels: the grid tile
 * parts it crosses and the ordered points of its tile path. SetFromResult fills the tile path, the
 * getters read it and Reset empties it. A lookup that finds nothing answers with an empty
 * optional, an empty weak pointer or the missing location, so callers test for these before they
 * use the answer.
 */
#include "Navigation/PathPlanTypes.h"

#include "Navigation/PurroGridTilePart.h"
#include "GameFramework/Actor.h"

const TCHAR* LexToString(EPathPlanRequestResult Result)
{
    switch (Result)
    {
    case EPathPlanRequestResult::Success_PathFound: return TEXT("Success_PathFound");
    case EPathPlanRequestResult::Success_AlreadyAtGoal: return TEXT("Success_AlreadyAtGoal");
    case EPathPlanRequestResult::Failed_InvalidGridTilePart: return TEXT("Failed_InvalidGridTilePart");
    case EPathPlanRequestResult::Failed_Invalid: return TEXT("Failed_Invalid");
    case EPathPlanRequestResult::Failed_NoValidPath: return TEXT("Failed_NoValidPath");
    case EPathPlanRequestResult::Failed_NoPathTiles: return TEXT("Failed_NoPathTiles");
    case EPathPlanRequestResult::Failed_StuckOnTileWithoutConnections: return TEXT("Failed_StuckOnTileWithoutConnections");
    }
    // Reached only by a value without a case. With no default in the switch, a compiler can warn
    // when a new result is not handled.
    return TEXT("Unknown");
}

FVector GetNavMissingLocation()
{
    return FVector(NavMissingLocationValue, NavMissingLocationValue, NavMissingLocationValue);
}

TWeakPtr<PurroGridTilePart> FRZ_GridTilePartPath::GetPartAtIndex(int32 Index) const
{
    return GridTileParts.IsValidIndex(Index) ? TWeakPtr<PurroGridTilePart>(GridTileParts[Index]) : TWeakPtr<PurroGridTilePart>();
}

TArray<FTarnwickTile> FRZ_TilePath::GetTileOrder() const
{
    TArray<FTarnwickTile> Tiles;
    Tiles.Reserve(Points.Num());
    for (const FTilePathPoint& P : Points)
    {
        Tiles.Add(P.Tile);
    }
    return Tiles;
}

FVector FRZ_TilePath::GetTileLocation(const FTarnwickTile& Tile) const
{
    for (const FTilePathPoint& P : Points)
    {
        // The first match wins, so a tile that occurs twice on the path yields its earlier
        // location.
        if (P.Tile == Tile)
        {
            return P.Location;
        }
    }
    return GetNavMissingLocation();
}

TArray<FVector> FRZ_TilePath::GetPathPoints() const
{
    TArray<FVector> Out;
    Out.Reserve(Points.Num());
    for (const FTilePathPoint& Point : Points) Out.Add(Point.Location);
    return Out;
}

FVector FRZ_TilePath::GetLastTileLocation() const
{
    return Points.IsEmpty() ? GetNavMissingLocation() : Points.Last().Location;
}

TOptional<FTarnwickTile> FRZ_TilePath::GetTileAtIndex(int32 Index) const
{
    return Points.IsValidIndex(Index) ? TOptional<FTarnwickTile>(Points[Index].Tile) : TOptional<FTarnwickTile>();
}

TOptional<FTarnwickTile> FRZ_TilePath::GetLastPathPoint() const
{
    // On an empty path the index is -1, which GetTileAtIndex turns into an empty optional.
    return GetTileAtIndex(Points.Num() - 1);
}

void FRZ_TilePath::SetFromResult(const FRZ_TilePathResult& Result)
{
    // TileSize is not part of the copy and keeps its present value.
    Points = Result.TilePath.Points;
    TargetTile = Result.TargetTile;
    bIsCompletePath = Result.IsCompletePath;
}

void FRZ_TilePath::Reset()
{
    Points.Reset();
    TargetTile = FTarnwickTile{};
    TileSize = 0;
    bIsCompletePath = false;
}

bool FPathPlan::IsValid() const
{
    return !GridTilePartPath.GridTileParts.IsEmpty() && !TilePath.IsEmpty();
}

void FPathPlan::Reset()
{
    GridTilePartPath.GridTileParts.Reset();
    GridTilePartPath.StartTile = FTarnwickTile{};
    GridTilePartPath.TargetTile = FTarnwickTile{};
    TilePath.Reset();
    // A cleared plan counts as still waiting for its tile path.
    bTilePathPending = true;
}

void FTarnwickMoveRequest::SetGoalActor(AActor* Actor)
{
    GoalActor = Actor;
}
