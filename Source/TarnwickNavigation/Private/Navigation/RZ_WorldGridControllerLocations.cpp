/*
 * Answers location questions for movement: the nearest usable partition, the nearest connected
 * tile and the nearest walkable point. Partitions are looked up in the live Grids map but tile
 * parts in the published snapshots, so a partition can count as usable before its parts are found
 * here. FindClosestWalkableLocation chains both lookups and returns nothing when either fails.
 */
#include "Navigation/RZ_WorldGridController.h"

#include "Navigation/PurroGridTilePart.h"
#include "Navigation/TarnwickNavGrid.h"

namespace
{
bool IsUsablePartition(const UTarnwickNavGrid* Grid)
{
    // A partition that was analysed but holds no path tiles is as unusable as one that is not
    // generated yet.
    return IsValid(Grid) && Grid->IsGenerated() && Grid->HasPathTiles();
}
}

bool URZ_WorldGridController::IsGridTileUnusable(const FTarnwickTile& GridTile) const
{
    const TObjectPtr<UTarnwickNavGrid>* Grid = Grids.Find(GridTile);
    return !Grid || !IsUsablePartition(Grid->Get());
}

TOptional<FTarnwickTile> URZ_WorldGridController::FindNearestUsableGridTile(const FVector& Location) const
{
    if (Grids.IsEmpty())
    {
        return {};
    }
    const FTarnwickTile Own = UTileFunctionLibrary::GetGridTileByWorld(Location, NavGenerationData.GridSize, NavGenerationData.TileSize);
    if (!IsGridTileUnusable(Own))
    {
        return Own;
    }
    TArray<FTarnwickTile> Candidates;
    Candidates.Reserve(Grids.Num());
    for (const auto& Pair : Grids)
    {
        Candidates.Add(Pair.Key);
    }
    // The callback answers true for a partition that cannot be used, the reverse of an acceptance
    // test.
    return FindClosestTileInList(Location, 25, NavGenerationData.TileSize, Candidates,
                                 [this](const FTarnwickTile& T) { return IsGridTileUnusable(T); }, NavGenerationData.GridSize, false);
}

TOptional<FTarnwickTile> URZ_WorldGridController::FindClosestNavigableTile(const FVector& Location) const
{
    const FTarnwickTile Own = UTileFunctionLibrary::GetGridTileByWorld(Location, NavGenerationData.GridSize, NavGenerationData.TileSize);
    if (!IsGridTileUnusable(Own))
    {
        // FindChecked cannot fail here, since a grid tile without an entry counts as unusable.
        return Grids.FindChecked(Own)->FindClosestConnectedTile(Location);
    }
    const TOptional<FTarnwickTile> Nearest = FindNearestUsableGridTile(Location);
    if (!Nearest.IsSet())
    {
        return {};
    }
    const TObjectPtr<UTarnwickNavGrid>* Grid = Grids.Find(*Nearest);
    if (!Grid || !IsValid(Grid->Get()))
    {
        return {};
    }
    return (*Grid)->FindClosestConnectedTile(Location);
}

TSharedPtr<PurroGridTilePart> URZ_WorldGridController::FindGridTilePartForTile(const FTarnwickTile& Tile) const
{
    // The local copy keeps the published map alive during the walk, even if a new one is published
    // meanwhile.
    const FWorldGridSnapshots Published = GetSnapshots();
    if (!Published.TilePartsByGridTile)
    {
        return nullptr;
    }
    const FTarnwickTile GridTile = UTileFunctionLibrary::GetGridTileByTile(Tile, NavGenerationData.GridSize, NavGenerationData.TileSize);
    if (const TArray<TSharedPtr<PurroGridTilePart>>* Parts = Published.TilePartsByGridTile->Find(GridTile))
    {
        for (const TSharedPtr<PurroGridTilePart>& Part : *Parts)
        {
            if (Part && Part->GetPathTiles()->Contains(Tile))
            {
                return Part;
            }
        }
    }
    return nullptr;
}

TOptional<FVector> URZ_WorldGridController::FindClosestWalkableLocation(const FVector& Location) const
{
    const TOptional<FTarnwickTile> Tile = FindClosestNavigableTile(Location);
    return Tile.IsSet() ? FindWalkableLocationOnTile(*Tile, Location) : TOptional<FVector>();
}

TOptional<FVector> URZ_WorldGridController::FindWalkableLocationOnTile(const FTarnwickTile& Tile, const FVector& Location) const
{
    const TSharedPtr<PurroGridTilePart> Part = FindGridTilePartForTile(Tile);
    if (!Part)
    {
        return {};
    }
    // Data points into this map, so the map is held for as long as Data is read.
    const TSharedPtr<const FPathTileMap> Tiles = Part->GetPathTiles();
    const FTarnwickPathTileData* Data = Tiles->Find(Tile);
    if (!Data)
    {
        return {};
    }
    TOptional<FVector> Best;
    double BestDistance = 0.0;
    for (int32 I = 0; I < Data->ImpactPointLocations.Num(); ++I)
    {
        // The two arrays run in parallel, and a point without a surface entry is skipped like one
        // that is not walkable. With walkable points at distances 120 and 80 and another kind at
        // 40, the one at 80 wins; on a tie the earlier point stays.
        if (!Data->SurfaceTypes.IsValidIndex(I) || Data->SurfaceTypes[I] != ETileSurfaceType::Walkable)
        {
            continue;
        }
        const double Distance = FVector::Dist(Data->ImpactPointLocations[I], Location);
        if (!Best.IsSet() || Distance < BestDistance)
        {
            Best = Data->ImpactPointLocations[I];
            BestDistance = Distance;
        }
    }
    return Best;
}

void URZ_WorldGridController::RemoveTileFromNavigation(const FTarnwickTile& Tile)
{
    const TSharedPtr<PurroGridTilePart> Part = FindGridTilePartForTile(Tile);
    if (!Part) return;
    Part->RemoveTileFromSet(Tile);
    // Recorded before the request below, because that call can start the new analysis at once.
    RemovedTiles.Add(Tile);
    TryAnalyzeGrid_Internal(UTileFunctionLibrary::GetGridTileByTile(Tile, NavGenerationData.GridSize, NavGenerationData.TileSize), 0);
}
