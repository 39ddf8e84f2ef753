/*
 * Supplies the tile records and neighbour offsets used by surface linking, and finds free space
 * for flight with an octree. BuildOctreeLevels splits a grid cube into ever smaller cubes where it
 * overlaps the collision world, IdentifyFlyingNavigableOctreeNodes gathers the cubes that stayed
 * free, and ConnectAirTiles links those that touch. The three run in that order, each taking the
 * result of the one before.
 */
#include "Navigation/PurroNavGridSurface.h"

#include "Navigation/PurroTrace.h"
#include "Engine/HitResult.h"
#include "Engine/WorldCollisionSnapshot.h"

#include <algorithm>
#include <cmath>

// One call appends one record across nine parallel arrays. Readers take the length of one array
// and index the others with it, so a new field has to be appended here as well.
void AddImpactPoint(FTarnwickTileData& Data, const FTarnwickTile& From, const FTarnwickTile& To, const FTarnwickTile& Hit,
                    const FVector& Point, const FVector& Normal, EImpactPointType Type, ETileSurfaceType Surface,
                    const FVector& TracedFrom, EImpactPointComplexityType Complexity)
{
    Data.TraceFromTiles.Add(From);
    Data.TraceToTiles.Add(To);
    Data.TraceHitTiles.Add(Hit);
    Data.ImpactPoints.Add(Point);
    Data.ImpactNormals.Add(Normal);
    Data.ImpactPointTypes.Add(Type);
    Data.SurfaceTypes.Add(Surface);
    Data.TracedFromPoints.Add(TracedFrom);
    Data.ImpactPointComplexityType.Add(Complexity);
}

namespace TarnwickTileNeighbors
{
namespace
{
// F = +X, B = -X, R = +Y, L = -Y, U = +Z, D = -Z.
constexpr int32 SideAndVertical[18][3] = {
    {1, 0, 0}, {1, 1, 0}, {1, -1, 0}, {-1, 0, 0}, {-1, 1, 0}, {-1, -1, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, 1},
    {1, 0, 1}, {0, 1, 1}, {-1, 0, 1}, {0, -1, 1}, {0, 0, -1}, {1, 0, -1}, {0, 1, -1}, {-1, 0, -1}, {0, -1, -1},
};
// The 18 offsets above reach across faces and edges; this table adds the eight corners. The tile
// itself is in neither.
constexpr int32 All[26][3] = {
    {1, 0, 0}, {1, 1, 0}, {1, -1, 0}, {1, -1, 1}, {1, 1, 1}, {1, -1, -1}, {1, 1, -1},
    {-1, 0, 0}, {-1, 1, 0}, {-1, -1, 0}, {-1, -1, 1}, {-1, 1, 1}, {-1, -1, -1}, {-1, 1, -1},
    {0, -1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {-1, 0, 1}, {0, -1, 1},
    {0, 0, -1}, {1, 0, -1}, {0, 1, -1}, {-1, 0, -1}, {0, -1, -1},
};
}

void GetSideAndVerticalNeighbors(const FTarnwickTile& Tile, TArray<FTarnwickTile>& Out)
{
    Out.Reserve(Out.Num() + 18);
    for (const auto& O : SideAndVertical)
    {
        Out.Add(Tile + FTarnwickTile(O[0], O[1], O[2]));
    }
}

// Appends to Out without clearing it, so a caller that reuses its array has to reset it first.
void GetAllNeighbors(const FTarnwickTile& Tile, TArray<FTarnwickTile>& Out)
{
    Out.Reserve(Out.Num() + 26);
    for (const auto& O : All)
    {
        Out.Add(Tile + FTarnwickTile(O[0], O[1], O[2]));
    }
}

FTarnwickTile Midpoint(const FTarnwickTile& A, const FTarnwickTile& B)
{
    const int32 DX = std::abs(A.X - B.X);
    const int32 DY = std::abs(A.Y - B.Y);
    const int32 DZ = std::abs(A.Z - B.Z);
    if (DX + DY + DZ < 2)
    {
        return A;
    }
    return A + FTarnwickTile(static_cast<int32>(DX * 0.5), static_cast<int32>(DY * 0.5), static_cast<int32>(DZ * 0.5));
}
}

// The edges are full lengths, and touching counts as overlapping. Edges 100 and 50 give Half 75,
// so centres 75 apart on X still pass; ConnectAirTiles needs this, as free cubes side by side
// merely share a face.
bool NavGrid::AreCubesOverlapping(const FVector& CentreA, float EdgeA, const FVector& CentreB, float EdgeB)
{
    const double Half = static_cast<double>((EdgeA + EdgeB) * 0.5f);
    return std::abs(CentreA.X - CentreB.X) <= Half && std::abs(CentreA.Y - CentreB.Y) <= Half && std::abs(CentreA.Z - CentreB.Z) <= Half;
}

namespace
{
// Edge in tiles, halved per depth and cut to a whole number within 1 to 100. GridSize 20 gives 20,
// 10, 5 and then 2 for depths 0 to 3.
int32 OctreeNodeSize(int32 GridSize, int32 Depth)
{
    const float Size = std::clamp(static_cast<float>(GridSize) * std::exp2f(static_cast<float>(-Depth)), 1.0f, 100.0f);
    return static_cast<int32>(Size);
}
}

void SubdivideOctreeNode(TSet<FTarnwickOctreeGrid>& Children, int32 Depth, const FTarnwickOctreeGrid& Parent, const FNavGenerationData& Data)
{
    Children.Reserve(Children.Num() + 8);
    const int32 ParentSize = OctreeNodeSize(Data.GridSize, Depth);
    const FVector ParentCentre = UTileFunctionLibrary::GetWorldByGridTile(Parent.OctreeTile.Tile, ParentSize, Data.TileSize, true);
    const int32 ChildSize = OctreeNodeSize(Data.GridSize, Depth + 1);
    // A quarter of the parent's edge, which is the distance from its centre to a child's centre on
    // each axis. With TileSize 50, GridSize 8 and Depth 0 the parent edge is 400, the offset 100
    // and the child edge 200.
    const float Offset = static_cast<float>(Data.TileSize * Data.GridSize) * std::exp2f(static_cast<float>(-Depth)) * 0.25f;
    for (const int32 SX : {-1, 1})
    {
        for (const int32 SY : {-1, 1})
        {
            for (const int32 SZ : {-1, 1})
            {
                const FVector Centre = ParentCentre + FVector(SX * Offset, SY * Offset, SZ * Offset);
                FTarnwickOctreeGrid Child;
                Child.OctreeTile = {UTileFunctionLibrary::GetGridTileByWorld(Centre, ChildSize, Data.TileSize), Data.TileSize, ChildSize};
                Child.Depth = Depth;
                Children.Add(Child);
            }
        }
    }
}

void BuildOctreeLevels(FOctreeLevels& Levels, const FTarnwickTile& RootTile, const FNavAnalysisContext& Context)
{
    const FNavGenerationData& Data = *Context.Data;
    Levels.Empty(5);
    FTarnwickOctreeGrid Root;
    Root.OctreeTile = {RootTile, Data.TileSize, Data.GridSize};
    Root.Depth = -1;
    Levels.Add(-1, TSet<FTarnwickOctreeGrid>{Root});
    TArray<FOverlapResult> Overlaps;
    for (int32 P = 0;; ++P)
    {
        // This points into Levels, so the new level is built apart and added after the last use of
        // Parents.
        const TSet<FTarnwickOctreeGrid>* Parents = Levels.Find(P - 1);
        if (!Parents)
        {
            break;
        }
        TSet<FTarnwickOctreeGrid> Nodes;
        Nodes.Reserve(static_cast<int32>(std::pow(8.0f, static_cast<float>(P))));
        for (const FTarnwickOctreeGrid& Parent : *Parents)
        {
            // The root has had no overlap test, so it is split regardless. Later a free parent
            // stays whole.
            if (Parent.bOverlaps || P - 1 < 0)
            {
                SubdivideOctreeNode(Nodes, P, Parent, Data);
            }
        }
        if (Nodes.IsEmpty())
        {
            break;
        }
        if (Context.Profiles)
        {
            const FTraceProfile& Profile = Context.Profiles->OctreeOverlapProfile;
            for (FTarnwickOctreeGrid& Node : Nodes)
            {
                const float Edge = static_cast<float>(Node.OctreeTile.Size * Data.TileSize);
                // The cube is treated as one large tile whose size is its edge in world units.
                const FVector Centre = UTileFunctionLibrary::GetWorldByTile(Node.OctreeTile.Tile, static_cast<int32>(Edge), true);
                Overlaps.Reset();
                Node.bOverlaps = PurroTrace::DoOverlappingTest(Context.Collision, Overlaps, Centre, Profile,
                                                               PurroTrace::MakeAgentShape(Profile, Edge * 0.5f, -1.0f));
            }
        }
        Levels.Add(P, MoveTemp(Nodes));
        // Tests the edge that the next level's parents would be split from. GridSize 8 gives 4, 2
        // and then 1, so levels 0, 1 and 2 are made, with cubes of 4, 2 and 1 tiles.
        if (!(std::exp2f(static_cast<float>(-(P + 1))) * static_cast<float>(Data.GridSize) > 1.0f))
        {
            break;
        }
    }
}

void IdentifyFlyingNavigableOctreeNodes(TArray<FTarnwickOctreeTile>& FreeTiles, const FOctreeLevels& Levels)
{
    const int32 N = Levels.Num();
    FreeTiles.Reserve(FreeTiles.Num() + (N + 1) * (N + 1) * (N + 1));
    TOptional<FTarnwickOctreeTile> Root;
    for (const auto& Level : Levels)
    {
        if (Level.Key == -1)
        {
            // With a GridSize of 8, two levels mean that none of the eight children overlapped, so
            // the root cube alone stands for them and the loop stops here.
            if (N <= 2)
            {
                for (const FTarnwickOctreeGrid& Node : Level.Value)
                {
                    Root = Node.OctreeTile;
                }
                break;
            }
            continue;
        }
        for (const FTarnwickOctreeGrid& Node : Level.Value)
        {
            if (!Node.bOverlaps)
            {
                FreeTiles.Add(Node.OctreeTile);
            }
        }
    }
    // Tiles the caller passed in count too, so the root is added just to a list that came in
    // empty.
    if (FreeTiles.IsEmpty() && Root)
    {
        FreeTiles.Add(*Root);
    }
}

// Compares the cubes in both orders, so a touching pair is linked each way, centre to centre. A
// cube that touches no other still gets an entry. Connections are appended, so running this again
// on the same map would double them.
void ConnectAirTiles(FAirTileMap& AirTiles, const TArray<FTarnwickOctreeTile>& FreeTiles)
{
    for (const FTarnwickOctreeTile& A : FreeTiles)
    {
        const FVector CentreA = A.GetCentre();
        const float EdgeA = static_cast<float>(A.GetEdge());
        FTarnwickAirTileData& Entry = AirTiles.FindOrAdd(A);
        Entry.OctreeTile = A;
        for (const FTarnwickOctreeTile& B : FreeTiles)
        {
            if (B == A)
            {
                continue;
            }
            const FVector CentreB = B.GetCentre();
            if (!NavGrid::AreCubesOverlapping(CentreA, EdgeA, CentreB, static_cast<float>(B.GetEdge())))
            {
                continue;
            }
            FTarnwickAirConnection Connection;
            Connection.FromPoint = CentreA;
            Connection.ConnectingPoint = CentreB;
            Connection.ConnectionDistance = static_cast<float>(FVector::Dist(CentreA, CentreB));
            Connection.PathConnection = EPathConnectionType::Air;
            // The entry of A may have moved while B's entry was added: look it up again.
            AirTiles.FindOrAdd(A).Connections.FindOrAdd(B).Add(Connection);
        }
    }
}
