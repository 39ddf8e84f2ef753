/*
 * Answers which path tile of a generated grid lies nearest to a world location, trying the
 * location's own tile, then a bounded search, then a scan over all path tiles.
 */
#include "Navigation/TarnwickNavGrid.h"

#include "Navigation/PurroGridTilePart.h"

#include <cstdlib>

bool UTarnwickNavGrid::IsConnectedPathTile(const FTarnwickTile& Tile) const
{
    if (!HasPathTiles())
    {
        return false;
    }
    const FTarnwickPathTileData* Data = SharedPathTiles->Find(Tile);
    // A tile may be in the map and still have no walk links; such a tile does not count as
    // connected.
    return Data && !Data->WalkLinks.IsEmpty();
}

TOptional<FTarnwickTile> UTarnwickNavGrid::FindClosestConnectedTile(const FVector& Location) const
{
    if (!HasPathTiles())
    {
        return {};
    }
    const FTarnwickTile Own = UTileFunctionLibrary::GetTileByWorld(Location, NavGenerationData.TileSize);
    if (IsConnectedPathTile(Own))
    {
        return Own;
    }
    TArray<FTarnwickTile> Candidates;
    Candidates.Reserve(SharedPathTiles->Num());
    for (const auto& Pair : *SharedPathTiles)
    {
        Candidates.Add(Pair.Key);
    }
    const TOptional<FTarnwickTile> Closest = FindClosestTileInList(
        Location, 2 * NavGenerationData.GridSize, NavGenerationData.TileSize, Candidates,
        [this](const FTarnwickTile& T) { return !IsConnectedPathTile(T); }, 1, false);
    if (Closest.IsSet())
    {
        return Closest;
    }
    // Squared tile distance is enough for comparing: an offset of (1, 2, 2) gives 9. On a tie the
    // earlier candidate stays.
    const FTarnwickTile* Best = nullptr;
    int64 BestDistance = 0;
    for (const FTarnwickTile& T : Candidates)
    {
        const int64 DX = T.X - Own.X;
        const int64 DY = T.Y - Own.Y;
        const int64 DZ = T.Z - Own.Z;
        const int64 Distance = DX * DX + DY * DY + DZ * DZ;
        if (!Best || Distance < BestDistance)
        {
            Best = &T;
            BestDistance = Distance;
        }
    }
    return Best ? TOptional<FTarnwickTile>(*Best) : TOptional<FTarnwickTile>();
}
