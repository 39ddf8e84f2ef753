/*
 * Turns the islands and air tiles found for one grid tile into grid tile parts, the pieces that
 * link to neighbouring grid tiles. SetPathTiles drives it: for each island with outside links it
 * adds a part, stores the ground tiles, flood fills the air reached from them, and then files air
 * and ground border tiles under the neighbour grid tile they face. The order matters, since the
 * border air step reads the air tiles that the fill has stored. A grid tile without islands but
 * with air gets one air-only part instead.
 */
#include "Navigation/GridTilePartBuilding.h"

#include "Misc/ScopeLock.h"

#include <cmath>
#include <queue>

namespace GridTilePart
{
namespace
{
// Inclusive limit for SetOpenAreaPathTiles: a path tile with 5 directions counts as open area, one
// with 4 does not.
constexpr int32 OpenAreaDirections = 5;
constexpr ETileDirection FaceOrder[] = {ETileDirection::Forward, ETileDirection::Backward, ETileDirection::Left,
                                        ETileDirection::Right,   ETileDirection::Up,       ETileDirection::Down};
// The 26 cells around a cell, that is 3 x 3 x 3 less the middle: 6 across faces, then 12 across
// edges, then 8 across corners. GetNeighborGridTiles scales them by the tile size.
constexpr int32 NeighborOffsets[26][3] = {
    {1, 0, 0},   {-1, 0, 0},  {0, 1, 0},   {0, -1, 0},  {0, 0, 1},   {0, 0, -1},  {1, 1, 0},   {1, -1, 0},   {-1, 1, 0},
    {-1, -1, 0}, {1, 0, 1},   {1, 0, -1},  {-1, 0, 1},  {-1, 0, -1}, {0, 1, 1},   {0, 1, -1},  {0, -1, 1},   {0, -1, -1},
    {1, 1, 1},   {1, 1, -1},  {1, -1, 1},  {1, -1, -1}, {-1, 1, 1},  {-1, 1, -1}, {-1, -1, 1}, {-1, -1, -1},
};

// The tolerance is far smaller than a world unit, so the two sides have to coincide; an air tile
// that ends one unit short of the grid's face is not on the boundary.
bool OnBoundary(double AirSide, double GridSide)
{
    return std::abs(static_cast<double>(static_cast<float>(AirSide)) - GridSide) <= 1e-8;
}
}

void SetPathTiles(TArray<PurroGridTilePart>& Parts, const FIslandResults& Results, const FTarnwickTile& GridTile, int32 TileSize,
                  int32 GridSize)
{
    Parts.Reserve(Parts.Num() + Results.IslandsWithOutsideLinks.Num());
    for (const auto& Island : Results.IslandPathTiles)
    {
        // An island that can't be left gets no part at all, so its tiles appear nowhere in Parts.
        if (!Results.IslandsWithOutsideLinks.Contains(Island.Key))
        {
            continue;
        }
        // The reference points into the array and holds only until the next element is added, so
        // each part is finished before the loop emplaces another.
        PurroGridTilePart& Part = Parts.Emplace_GetRef(GridTile, TileSize, Island.Key);
        const FPathTileMap& IslandTiles = Island.Value;
        if (!IslandTiles.IsEmpty())
        {
            int32 SumX = 0, SumY = 0, SumZ = 0;
            for (const auto& Pair : IslandTiles)
            {
                SumX += Pair.Key.X;
                SumY += Pair.Key.Y;
                SumZ += Pair.Key.Z;
            }
            // Not zero here, because of the check for an empty island. The integer division drops
            // the fraction: X values 1, 2 and 5 give 8 / 3 = 2. The average therefore need not be
            // a tile of the island.
            const int32 Count = IslandTiles.Num();
            Part.AverageTile = FTarnwickTile(SumX / Count, SumY / Count, SumZ / Count);
            Part.SetPathTiles(IslandTiles);
        }
        SetOpenAreaPathTiles(Part);

        TOptional<FTarnwickOctreeTile> Seed;
        for (const auto& Pair : IslandTiles)
        {
            for (const FTarnwickOctreeTile& Air : Pair.Value.TouchingAirTiles)
            {
                const FTarnwickAirTileData* Data = Results.AllAirTiles.Find(Air);
                if (!Part.GroundAirTiles.Contains(Air) && Data)
                {
                    // Ends up as the last air tile newly stored from the island's ground tiles,
                    // and the fill starts from that one alone. It stays unset when no touching air
                    // tile has data, and the part then gets no air tiles.
                    Seed = Air;
                    FScopeLock Lock(&Part.GetLock());
                    Part.GroundAirTiles.Add(Air, *Data);
                }
            }
        }
        if (Seed.IsSet())
        {
            FloodFillAirTiles(Part, Seed.GetValue(), Results.AllAirTiles);
            SetBorderAirTiles(Part, GridSize);
        }

        FBorderTileMap Border;
        if (const TArray<FTarnwickTile>* IslandBorder = Results.IslandBorderTiles.Find(Island.Key))
        {
            for (const FTarnwickTile& Tile : *IslandBorder)
            {
                if (const FTarnwickBorderTile* Record = Results.AllBorderTiles.Find(Tile))
                {
                    Border.Add(Tile, *Record);
                }
            }
        }
        // The keys are gathered before Border is moved into the part, because the face lookups
        // below still need them and the map can't be relied on after the move.
        TSet<FTarnwickTile> BorderKeys;
        for (const auto& Pair : Border)
        {
            BorderKeys.Add(Pair.Key);
        }
        Part.SetBorderTiles(MoveTemp(Border));
        for (ETileDirection Direction : FaceOrder)
        {
            TArray<FTarnwickTile> Face = GetBorderTilesOnGridFace(Direction, GridTile, BorderKeys, TileSize, GridSize);
            if (!Face.IsEmpty())
            {
                Part.BorderTilesByNeighborGridTile.Add(GridTile.GetTileInDirection(Direction), MoveTemp(Face));
            }
        }
    }

    // The test looks at the islands, not at the parts made: a grid tile whose islands all lack
    // outside links gets no air-only part either.
    if (Results.IslandPathTiles.IsEmpty() && !Results.AllAirTiles.IsEmpty())
    {
        PurroGridTilePart& Part = Parts.Emplace_GetRef(GridTile, TileSize, PurroGridTilePart::AirOnlyIslandId);
        FloodFillAirTiles(Part, Results.AllAirTiles.begin()->Key, Results.AllAirTiles);
        SetBorderAirTiles(Part, GridSize);
    }
}

void SetOpenAreaPathTiles(PurroGridTilePart& Part)
{
    for (const auto& Pair : *Part.GetPathTiles())
    {
        if (Pair.Value.NumberOfDirections >= OpenAreaDirections)
        {
            Part.OpenAreaPathTiles.Add(Pair.Key);
        }
    }
}

// Breadth-first walk over the air connections. Tiles are marked as visited when queued, not when
// taken out, so a tile reached from several sides is queued once and loops in the connections end.
void FloodFillAirTiles(PurroGridTilePart& Part, const FTarnwickOctreeTile& Seed, const FAirTileMap& AllAirTiles)
{
    if (Part.AirTiles.Num() < 100)
    {
        Part.AirTiles.Reserve(100);
    }
    std::queue<FTarnwickOctreeTile> Queue;
    TSet<FTarnwickOctreeTile> Visited;
    Queue.push(Seed);
    Visited.Add(Seed);
    while (!Queue.empty())
    {
        // Copied, not referenced, because pop destroys the front element.
        const FTarnwickOctreeTile Air = Queue.front();
        Queue.pop();
        const FTarnwickAirTileData* Data = AllAirTiles.Find(Air);
        // A connection may name a tile that AllAirTiles doesn't hold; it is neither stored nor
        // followed further.
        if (!Data)
        {
            continue;
        }
        Part.AirTiles.Add(Air, *Data);
        for (const auto& Connection : Data->Connections)
        {
            if (!Visited.Contains(Connection.Key))
            {
                Visited.Add(Connection.Key);
                Queue.push(Connection.Key);
            }
        }
    }
}

void SetBorderAirTiles(PurroGridTilePart& Part, int32 GridSize)
{
    const double HalfGrid = static_cast<float>(GridSize * Part.TileSize) * 0.5f;
    const FVector GridCentre = UTileFunctionLibrary::GetWorldByGridTile(Part.GridTile, GridSize, Part.TileSize, true);
    for (const auto& Pair : Part.AirTiles)
    {
        const FTarnwickOctreeTile& Air = Pair.Key;
        // The octree tile's own edge serves as the tile size, so Air.Tile counts in steps of that
        // edge and not of the smallest tile.
        const int32 Edge = Air.GetEdge();
        const FVector Centre = UTileFunctionLibrary::GetWorldByTile(Air.Tile, Edge, true);
        const double Half = static_cast<float>(Edge) * 0.5f;
        // Low sides are compared with the grid's low sides and high with high; touching one of the
        // six faces is enough.
        const bool bBoundary = OnBoundary(Centre.X - Half, GridCentre.X - HalfGrid) || OnBoundary(Centre.X + Half, GridCentre.X + HalfGrid) ||
                               OnBoundary(Centre.Y - Half, GridCentre.Y - HalfGrid) || OnBoundary(Centre.Y + Half, GridCentre.Y + HalfGrid) ||
                               OnBoundary(Centre.Z - Half, GridCentre.Z - HalfGrid) || OnBoundary(Centre.Z + Half, GridCentre.Z + HalfGrid);
        if (!bBoundary)
        {
            continue;
        }
        {
            FScopeLock Lock(&Part.GetLock());
            Part.BorderAirTiles.Add(Air, FTarnwickBorderAirTile{});
        }
        for (const FTarnwickTile& Neighbor : GetNeighborGridTiles(Air, GridSize))
        {
            TArray<FTarnwickOctreeTile>& Filed = Part.BorderAirTilesByNeighborGridTile.FindOrAdd(Neighbor);
            // Matters when the part is processed again; within one run each air tile meets each
            // neighbour once.
            if (!Filed.Contains(Air))
            {
                Filed.Add(Air);
            }
        }
    }
}

TArray<FVector> GetSamplePoints(const FTarnwickOctreeTile& Air)
{
    TArray<FVector> Points;
    const FVector Centre = Air.GetCentre();
    if (Air.Size == 1)
    {
        Points.Add(Centre);
        return Points;
    }
    Points.Reserve(8);
    // Distance from the centre to the centre of a corner tile. With TileSize 50 and Size 4 it is
    // 100 - 25 = 75, so the samples lie in the eight smallest tiles at the corners.
    const double C = static_cast<float>(Air.TileSize * Air.Size) * 0.5f - static_cast<float>(Air.TileSize) * 0.5f;
    for (int32 SX : {-1, 1})
    {
        for (int32 SY : {-1, 1})
        {
            for (int32 SZ : {-1, 1})
            {
                const FVector P(Centre.X + SX * C, Centre.Y + SY * C, Centre.Z + SZ * C);
                const FVector TileCentre =
                    UTileFunctionLibrary::GetWorldByTile(UTileFunctionLibrary::GetTileByWorld(P, Air.TileSize), Air.TileSize, true);
                if (!Points.Contains(TileCentre))
                {
                    Points.Add(TileCentre);
                }
            }
        }
    }
    return Points;
}

TArray<FTarnwickTile> GetNeighborGridTiles(const FTarnwickOctreeTile& Air, int32 GridSize)
{
    TArray<FTarnwickTile> Result;
    Result.Reserve(6);
    // Steps that stay in the air tile's own grid tile are dropped by comparing with this. Diagonal
    // neighbours are kept, unlike for ground border tiles, which are filed by face only.
    const FTarnwickTile Own = UTileFunctionLibrary::GetGridTileByWorld(Air.GetCentre(), GridSize, Air.TileSize);
    const double T = Air.TileSize;
    for (const FVector& P : GetSamplePoints(Air))
    {
        for (const auto& O : NeighborOffsets)
        {
            const FTarnwickTile Q =
                UTileFunctionLibrary::GetGridTileByWorld(FVector(P.X + O[0] * T, P.Y + O[1] * T, P.Z + O[2] * T), GridSize, Air.TileSize);
            if (Q != Own && !Result.Contains(Q))
            {
                Result.Add(Q);
            }
        }
    }
    return Result;
}

// Lists the one-tile-thick layer just inside a face. Right, Forward and Up anchor on the far side,
// where the next grid tile begins, so their point is moved one unit inward before it is turned
// into a tile.
TArray<FTarnwickTile> GetGridFaceTiles(ETileDirection Direction, int32 GridSize, int32 TileSize, const FVector& WorldInsideGridTile)
{
    ETileAnchor Anchor = ETileAnchor::Center;
    FVector Offset(0, 0, 0);
    bool bX = false, bY = false, bZ = false;
    switch (Direction)
    {
    case ETileDirection::Left: Anchor = ETileAnchor::BottomBackLeft; bX = bZ = true; break;
    case ETileDirection::Right: Anchor = ETileAnchor::BottomBackRight; Offset = FVector(0, -1, 0); bX = bZ = true; break;
    case ETileDirection::Backward: Anchor = ETileAnchor::BottomBackLeft; bY = bZ = true; break;
    case ETileDirection::Forward: Anchor = ETileAnchor::BottomFrontLeft; Offset = FVector(-1, 0, 0); bY = bZ = true; break;
    case ETileDirection::Down: Anchor = ETileAnchor::BottomBackLeft; bX = bY = true; break;
    case ETileDirection::Up: Anchor = ETileAnchor::TopBackLeft; Offset = FVector(0, 0, -1); bX = bY = true; break;
    default: break;
    }
    const FVector AnchorPoint = UTileFunctionLibrary::GetWorldByTileAnchor(WorldInsideGridTile, Anchor, TileSize, GridSize);
    const FTarnwickTile Start = UTileFunctionLibrary::GetTileByWorld(
        FVector(AnchorPoint.X + Offset.X, AnchorPoint.Y + Offset.Y, AnchorPoint.Z + Offset.Z), TileSize);
    // The axis across the face stays at one tile: Up with GridSize 10 gives 10 x 10 x 1 = 100
    // tiles.
    const int32 NX = bX ? GridSize : 1, NY = bY ? GridSize : 1, NZ = bZ ? GridSize : 1;
    TArray<FTarnwickTile> Tiles;
    Tiles.Reserve(NX * NY * NZ);
    for (int32 I = 0; I < NX; ++I)
    {
        for (int32 J = 0; J < NY; ++J)
        {
            for (int32 K = 0; K < NZ; ++K)
            {
                Tiles.Add(Start + FTarnwickTile(I, J, K));
            }
        }
    }
    return Tiles;
}

// Walks the face and looks each tile up in the set, so the result follows the face's order and not
// the set's. With no match it is empty, and SetPathTiles then files nothing for that neighbour.
TArray<FTarnwickTile> GetBorderTilesOnGridFace(ETileDirection Direction, const FTarnwickTile& GridTile, const TSet<FTarnwickTile>& Tiles,
                                               int32 TileSize, int32 GridSize)
{
    TArray<FTarnwickTile> Result;
    for (const FTarnwickTile& Tile :
         GetGridFaceTiles(Direction, GridSize, TileSize, UTileFunctionLibrary::GetWorldByGridTile(GridTile, GridSize, TileSize, true)))
    {
        if (Tiles.Contains(Tile))
        {
            Result.Add(Tile);
        }
    }
    return Result;
}
}
