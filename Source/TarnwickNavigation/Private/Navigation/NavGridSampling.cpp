/*
 * Turns the overlapping octree tiles of a grid tile into navigation data: surface samples on their
 * open faces, tile costs, links between path tiles and air tiles, island ids, and the islands that
 * lead out of the grid tile. The functions keep no state of their own; results travel in the maps
 * the caller passes, above all the path tile map. Order matters in two places. Island ids must be
 * assigned before the outside connections are read from them. Whatever the per-island maps should
 * carry, costs and air tile contacts included, must be on the path tiles before the flood fill
 * copies them.
 */
#include "Navigation/PurroNavGridSurface.h"

#include "DeveloperSettings/TarnwickNavigationDeveloperSettings.h"
#include "Engine/HitResult.h"
#include "Engine/WorldCollisionSnapshot.h"
#include "Navigation/PurroTrace.h"

#include <bit>
#include <cfloat>

// Collects the overlapping tiles of the finest level, then looks at the six face neighbours of
// each one. Only faces that open onto a tile outside that set are examined, so the inside of a
// solid block costs no traces. Without profiles nothing is written to Out; Context.Data must be
// set whenever profiles are.
void AnalyzeNeighboringTilesConnectivity(const FNavAnalysisContext& Context, FTileDataMap& Out, const TSet<FTarnwickOctreeGrid>& FinestLevel,
                                         const FVector& GridLocation)
{
    if (!Context.Profiles)
    {
        return;
    }
    const FNavGenerationData& Data = *Context.Data;
    const int32 TileSize = Data.TileSize;
    TSet<FTarnwickTile> Solid;
    for (const FTarnwickOctreeGrid& Node : FinestLevel)
    {
        if (Node.bOverlaps)
        {
            Solid.Add(Node.OctreeTile.Tile);
        }
    }
    namespace S = TarnwickTileSteps;
    const FTarnwickTile Faces[6] = {S::Forward, S::Backward, S::Left, S::Right, S::Up, S::Down};
    const FTraceProfile& Overlap = Context.Profiles->OctreeOverlapProfile;
    const FTraceShapeArgs HalfTile = PurroTrace::MakeAgentShape(Overlap, static_cast<float>(TileSize) * 0.5f, -1.0f);
    TArray<FOverlapResult> Overlaps;
    for (const FTarnwickTile& Tile : Solid)
    {
        for (const FTarnwickTile& Face : Faces)
        {
            const FTarnwickTile N = Tile + Face;
            if (Solid.Contains(N))
            {
                continue;
            }
            if (!UTileFunctionLibrary::IsTileInsideGridTile(N, GridLocation, Data.GridSize, TileSize))
            {
                // The octree of this grid tile made no tests there: test the neighbour itself.
                const FVector Centre = UTileFunctionLibrary::GetWorldByTile(N, TileSize, true);
                Overlaps.Reset();
                if (PurroTrace::DoOverlappingTest(Context.Collision, Overlaps, Centre, Overlap, HalfTile))
                {
                    // The sample is filed under the solid tile, with the blocked neighbour as its
                    // position. The continue below then skips the surface traces, which run only
                    // for neighbours not found blocked here.
                    AddImpactPoint(Out.FindOrAdd(Tile), N, Tile, N, FVector::ZeroVector, FVector::ZeroVector,
                                   EImpactPointType::IsOverlappingOutsideGrid, ETileSurfaceType::Unknown, Centre,
                                   EImpactPointComplexityType::NoData);
                    continue;
                }
            }
            PurroNavGrid::CategorizeImpactPoints(Context, Out, N, Tile, Context.Profiles->NeighborTraceProfile);
        }
    }
}

// Returns the most frequent surface type. Counting finishes before the comparison, and the
// comparison is strict, so on a tie the type listed first wins: for A, B, B, A both count 2 and A
// is returned. An empty list gives Walkable.
ETileSurfaceType GetDominantSurfaceType(const FTarnwickPathTileData& Data)
{
    if (Data.SurfaceTypes.IsEmpty())
    {
        return ETileSurfaceType::Walkable;
    }
    // One counter for each value a uint8 can hold, so the cast type is always a valid index.
    int32 Counts[256] = {};
    for (const ETileSurfaceType Type : Data.SurfaceTypes)
    {
        ++Counts[static_cast<uint8>(Type)];
    }
    ETileSurfaceType Best = Data.SurfaceTypes[0];
    for (const ETileSurfaceType Type : Data.SurfaceTypes)
    {
        if (Counts[static_cast<uint8>(Type)] > Counts[static_cast<uint8>(Best)])
        {
            Best = Type;
        }
    }
    return Best;
}

int32 CountLinkedHorizontalDirections(const FTarnwickPathTileData& Data)
{
    // Bit per horizontal direction: the sign of the X and Y offsets decide it, Z is ignored.
    uint32 Seen = 0;
    for (const auto& Link : Data.WalkLinks)
    {
        const int32 DX = FMath::Clamp(Link.Key.X - Data.Tile.X, -1, 1);
        const int32 DY = FMath::Clamp(Link.Key.Y - Data.Tile.Y, -1, 1);
        if (DX == 0 && DY == 0)
        {
            continue;
        }
        // The nine sign pairs map to bits 0 to 8, and bit 4 (no horizontal offset) was skipped
        // above, so the result lies between 0 and 8. From tile (5,5), links to (6,5) and (8,5)
        // both clamp to (1,0) and share bit 7, while (4,4) sets bit 0: two directions.
        Seen |= 1u << ((DX + 1) * 3 + (DY + 1));
    }
    return std::popcount(Seen);
}

// Adds the surface's base cost, the border and climbable surcharges where they apply, and a cost
// looked up by the number of linked directions. With base 10, a border surcharge of 5 and no entry
// for the direction count, the result is 10 + 5 + 30 = 45.
float GetPathTileCost(const FTarnwickPathTileData& Data, const FNavCostConfig& CostConfig)
{
    const float* Base = CostConfig.SurfaceBaseCosts.Find(static_cast<int32>(GetDominantSurfaceType(Data)));
    float Cost = Base ? *Base : CostConfig.DefaultSurfaceCost;
    if (Data.IsBorderTile)
    {
        Cost += CostConfig.BorderTileCost;
    }
    if (Data.IsClimbable)
    {
        Cost += CostConfig.ClimbableTileCost;
    }
    const float* Direction = CostConfig.DirectionCosts.Find(CountLinkedHorizontalDirections(Data));
    return Cost + (Direction ? *Direction : 30.0f);
}

void ComputePathTileCosts(FPathTileMap& PathTiles, const FNavCostConfig& CostConfig)
{
    // Every path tile gets its cost, linked or not: a dead end left at 0 would be the cheapest tile to
    // enter and draw the search into it.
    for (auto& Entry : PathTiles)
    {
        const float Cost = GetPathTileCost(Entry.Value, CostConfig);
        Entry.Value.CostToEnter = Cost;
        Entry.Value.NeighborCost = Cost;
    }
    // A second pass, because a link takes the cost of the tile it leads to, which may come later
    // in the map. Links to tiles outside this map keep the cost they had.
    for (auto& Entry : PathTiles)
    {
        for (auto& Link : Entry.Value.WalkLinks)
        {
            if (const FTarnwickPathTileData* Neighbor = PathTiles.Find(Link.Key))
            {
                for (FTarnwickWalkLink& W : Link.Value)
                {
                    W.Cost = Neighbor->CostToEnter;
                }
            }
        }
    }
}

void ConnectPathTilesToAirTiles(FPathTileMap& PathTiles, FAirTileMap& AirTiles, int32 TileSize)
{
    TArray<FTarnwickOctreeTile> Keys;
    Keys.Reserve(AirTiles.Num());
    for (const auto& Entry : AirTiles)
    {
        Keys.Add(Entry.Key);
    }
    for (auto& Entry : PathTiles)
    {
        const FTarnwickOctreeTile Cube{Entry.Key, TileSize, 1};
        const FVector CP = Cube.GetCentre();
        for (const FTarnwickOctreeTile& A : Keys)
        {
            if (A == Cube)
            {
                continue;
            }
            const FVector CA = A.GetCentre();
            // The height test drops air cubes centred below the path tile. With a tile size of 100
            // and a path tile centred at Z 50, an air cube centred at Z 100 can qualify, one at Z
            // -100 cannot.
            if (NavGrid::AreCubesOverlapping(CP, static_cast<float>(TileSize), CA, static_cast<float>(A.GetEdge())) && CA.Z >= CP.Z)
            {
                Entry.Value.TouchingAirTiles.Add(A);
                // The key was taken from this same map and no entry is removed meanwhile, so the
                // checked lookup finds it. Both sides are recorded together to keep the relation
                // symmetric.
                AirTiles.FindChecked(A).TouchingPathTiles.Add(Entry.Key);
            }
        }
    }
}

void FloodFillNavigableIslands(FPathTileMap& PathTiles, FBorderTileMap& BorderTiles, TMap<int32, TArray<FTarnwickTile>>& IslandBorderTiles,
                               TMap<int32, FPathTileMap>& IslandPathTiles)
{
    // Islands are the tiles joined by links taken both ways: a one-way link (a step down that
    // cannot be walked back) joins its two tiles whatever order the map holds them in.
    TMap<FTarnwickTile, TArray<FTarnwickTile>> Reverse;
    Reverse.Reserve(PathTiles.Num());
    for (const auto& Entry : PathTiles)
    {
        for (const auto& Link : Entry.Value.WalkLinks)
        {
            Reverse.FindOrAdd(Link.Key).Add(Entry.Key);
        }
    }
    TSet<FTarnwickTile> Visited;
    Visited.Reserve(PathTiles.Num());
    TArray<FTarnwickTile> Stack;
    Stack.Reserve(PathTiles.Num());
    int32 NextIsland = 0;
    // Marks a tile as visited when it is pushed, not when it is popped, so each tile enters the
    // stack at most once. Links to tiles missing from the map are dropped here, which the
    // FindChecked below relies on.
    const auto Push = [&Visited, &Stack, &PathTiles](const FTarnwickTile& T) {
        if (PathTiles.Contains(T) && !Visited.Contains(T))
        {
            Visited.Add(T);
            Stack.Add(T);
        }
    };
    for (auto& Entry : PathTiles)
    {
        if (Visited.Contains(Entry.Key))
        {
            continue;
        }
        Push(Entry.Key);
        while (!Stack.IsEmpty())
        {
            const FTarnwickTile T = Stack.Pop();
            FTarnwickPathTileData& Data = PathTiles.FindChecked(T);
            Data.IslandId = NextIsland;
            for (const auto& Link : Data.WalkLinks)
            {
                Push(Link.Key);
            }
            if (const TArray<FTarnwickTile>* Back = Reverse.Find(T))
            {
                for (const FTarnwickTile& B : *Back)
                {
                    Push(B);
                }
            }
        }
        // The stack has run empty, so the island is complete. Ids run from 0 without gaps, in the
        // order the map yields each island's first tile.
        ++NextIsland;
    }
    IslandBorderTiles.Reserve(NextIsland);
    IslandPathTiles.Reserve(NextIsland);
    for (const auto& Entry : PathTiles)
    {
        const int32 Island = Entry.Value.IslandId;
        // Stores a copy of the tile data, made after every id is set; later changes to PathTiles
        // do not reach it.
        IslandPathTiles.FindOrAdd(Island).Add(Entry.Key, Entry.Value);
        if (FTarnwickBorderTile* Border = BorderTiles.Find(Entry.Key))
        {
            Border->IslandId = Island;
            IslandBorderTiles.FindOrAdd(Island).Add(Entry.Key);
        }
    }
    IslandPathTiles.Shrink();
}

// Finds the surface tiles with a non-empty walk link to a tile that is not in
// NeighborSurfaceTiles, and records their island under their grid tile. Reads IslandId, so the
// flood fill must have run on PathTiles.
void DetermineOutsideGridConnections(TMap<FTarnwickTile, TArray<int32>>& OutsideGridConnections,
                                     TMap<int32, TArray<FTarnwickTile>>& IslandOutsideTiles, const FPathTileMap& PathTiles,
                                     const FTileDataMap& NeighborSurfaceTiles, const FNavGenerationData& Data)
{
    for (const auto& Entry : NeighborSurfaceTiles)
    {
        const FTarnwickPathTileData* Path = PathTiles.Find(Entry.Key);
        if (!Path)
        {
            continue;
        }
        const int32 Island = Path->IslandId;
        for (const auto& Link : Path->WalkLinks)
        {
            if (Link.Value.IsEmpty() || NeighborSurfaceTiles.Contains(Link.Key))
            {
                continue;
            }
            const FTarnwickTile Grid = UTileFunctionLibrary::GetGridTileByTile(Entry.Key, Data.GridSize, Data.TileSize);
            // Several links or tiles can report the same island, so both lists add only what they
            // do not yet hold.
            OutsideGridConnections.FindOrAdd(Grid).AddUnique(Island);
            IslandOutsideTiles.FindOrAdd(Island).AddUnique(Entry.Key);
        }
    }
}
