// Grid navigation path queries against Recast/Detour on the same generated terrain: a heightfield of
// 96 x 96 tiles with random walls. This project's side builds one tile part per connected region of a
// grid tile, with walk links between neighbouring open cells, and plans with the part search, the tile
// search and the funnel (its sweep is a line-of-sight walk over the cells); Detour builds a navmesh of
// the open cells' triangles and answers findPath plus findStraightPath. Both answer the same random
// start/goal pairs; the counters give time per query, the share of pairs found and the path length
// ratio (grid / Detour, over the pairs both found). A second run blocks every funnel sweep, to show
// the planner's own share of the time apart from the collision queries. Both count the funnel's sweeps
// per query and the clear ones (each clear sweep removes one point), and how much each side searched:
// the path tiles of the grid's part chain against the nodes Detour's findPath visited.
#include "BenchPair.h"
#include "RecastHeightfield.h"

#include "Navigation/NavGridPathPlanner.h"
#include "Navigation/PurroGridTilePart.h"
#include "Navigation/PurroWorldGridTaskWorker.h"

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/DetourNode.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr int32 Side = 96;
constexpr int32 Tile = 100;
constexpr int32 Grid = 16;
constexpr int32 Pairs = 10000;

struct FTerrain
{
    std::vector<uint8_t> Open;
    std::vector<float> Height;
    bool IsOpen(int32 X, int32 Y) const { return X >= 0 && Y >= 0 && X < Side && Y < Side && Open[Y * Side + X]; }
    float Z(int32 X, int32 Y) const { return Height[Y * Side + X]; }
    FVector Point(int32 X, int32 Y) const { return FVector(X * Tile + 50.0, Y * Tile + 50.0, Z(X, Y)); }
};

// Heights stay between 1 and 99, inside the one layer of tiles (Z 0) the parts are built on, so every
// point lies in its own cell's tile.
FTerrain MakeTerrain()
{
    FTerrain T;
    T.Open.assign(Side * Side, 1);
    T.Height.resize(Side * Side);
    for (int32 Y = 0; Y < Side; ++Y)
    {
        for (int32 X = 0; X < Side; ++X)
        {
            T.Height[Y * Side + X] = static_cast<float>(50.0 + std::round(29.0 * std::sin(X * 0.13) + 20.0 * std::cos(Y * 0.17)));
        }
    }
    std::mt19937 Rng(7);
    std::uniform_int_distribution<int32> Pos(0, Side - 1);
    std::uniform_int_distribution<int32> Len(4, 20);
    for (int32 W = 0; W < 70; ++W)
    {
        const int32 X = Pos(Rng);
        const int32 Y = Pos(Rng);
        const int32 L = Len(Rng);
        const bool bAlongX = (W % 2) == 0;
        for (int32 I = 0; I < L; ++I)
        {
            const int32 CX = bAlongX ? X + I : X;
            const int32 CY = bAlongX ? Y : Y + I;
            if (CX < Side && CY < Side)
            {
                T.Open[CY * Side + CX] = 0;
            }
        }
    }
    return T;
}

bool StepAllowed(const FTerrain& T, int32 X, int32 Y, int32 DX, int32 DY)
{
    if (!T.IsOpen(X + DX, Y + DY))
    {
        return false;
    }
    // Diagonals only past two open sides.
    return DX == 0 || DY == 0 || (T.IsOpen(X + DX, Y) && T.IsOpen(X, Y + DY));
}

// ---- This project's grids.
struct FGridWorld
{
    FWorldGridData Data;
    NavGridPathPlanner::FSnapshots Snapshots;
    FNavGenerationData Nav;
    std::vector<TSharedPtr<PurroGridTilePart>> Parts;
};

std::unique_ptr<FGridWorld> BuildGridWorld(const FTerrain& T)
{
    auto World = std::make_unique<FGridWorld>();
    std::vector<int32> PartOf(Side * Side, -1);
    std::vector<FTarnwickTile> Stack;
    std::vector<PurroGridTilePart> Built;
    Built.reserve(Side * Side / 4);
    for (int32 Y = 0; Y < Side; ++Y)
    {
        for (int32 X = 0; X < Side; ++X)
        {
            if (!T.IsOpen(X, Y) || PartOf[Y * Side + X] >= 0)
            {
                continue;
            }
            const FTarnwickTile GridTile(X / Grid, Y / Grid, 0);
            const int32 Id = static_cast<int32>(Built.size());
            Built.emplace_back(GridTile, Tile, Id);
            FPathTileMap Tiles;
            int64 SX = 0;
            int64 SY = 0;
            Stack.assign(1, FTarnwickTile(X, Y, 0));
            PartOf[Y * Side + X] = Id;
            while (!Stack.empty())
            {
                const FTarnwickTile C = Stack.back();
                Stack.pop_back();
                SX += C.X;
                SY += C.Y;
                FTarnwickPathTileData D;
                D.Tile = C;
                D.TileSize = Tile;
                D.ImpactPointLocations.Add(T.Point(C.X, C.Y));
                D.SurfaceTypes.Add(ETileSurfaceType::Walkable);
                for (int32 DY = -1; DY <= 1; ++DY)
                {
                    for (int32 DX = -1; DX <= 1; ++DX)
                    {
                        if ((DX == 0 && DY == 0) || !StepAllowed(T, C.X, C.Y, DX, DY))
                        {
                            continue;
                        }
                        const int32 NX = C.X + DX;
                        const int32 NY = C.Y + DY;
                        FTarnwickWalkLink Link;
                        Link.From = T.Point(C.X, C.Y);
                        Link.To = T.Point(NX, NY);
                        Link.Distance = static_cast<float>(FVector::Dist(Link.From, Link.To));
                        Link.Cost = 0.0f;
                        D.WalkLinks.FindOrAdd(FTarnwickTile(NX, NY, 0)).Add(Link);
                        if (NX / Grid == GridTile.X && NY / Grid == GridTile.Y && PartOf[NY * Side + NX] < 0)
                        {
                            PartOf[NY * Side + NX] = Id;
                            Stack.push_back(FTarnwickTile(NX, NY, 0));
                        }
                    }
                }
                Tiles.Add(C, MoveTemp(D));
            }
            const int32 Count = Tiles.Num();
            Built.back().SetPathTiles(MoveTemp(Tiles));
            Built.back().AverageTile = FTarnwickTile(static_cast<int32>(SX / Count), static_cast<int32>(SY / Count), 0);
        }
    }
    for (const PurroGridTilePart& B : Built)
    {
        World->Parts.push_back(PurroGridTilePart::Publish(B));
    }
    // Links between parts of neighbouring grid tiles, then islands by flood fill over the links.
    std::vector<std::vector<int32>> Links(World->Parts.size());
    for (int32 Y = 0; Y < Side; ++Y)
    {
        for (int32 X = 0; X < Side; ++X)
        {
            for (int32 DY = -1; DY <= 1; ++DY)
            {
                for (int32 DX = -1; DX <= 1; ++DX)
                {
                    if (!T.IsOpen(X, Y) || !StepAllowed(T, X, Y, DX, DY))
                    {
                        continue;
                    }
                    const int32 A = PartOf[Y * Side + X];
                    const int32 B = PartOf[(Y + DY) * Side + X + DX];
                    if (A != B && std::find(Links[A].begin(), Links[A].end(), B) == Links[A].end())
                    {
                        Links[A].push_back(B);
                        World->Parts[A]->AddWorkerNeighborTiles(World->Parts[B], {});
                    }
                }
            }
        }
    }
    std::vector<int32> Island(World->Parts.size(), -1);
    for (size_t P = 0; P < World->Parts.size(); ++P)
    {
        World->Parts[P]->MergeWorkerThreadIntoMainThread();
        if (Island[P] >= 0)
        {
            continue;
        }
        std::vector<int32> Open{static_cast<int32>(P)};
        Island[P] = static_cast<int32>(P);
        while (!Open.empty())
        {
            const int32 C = Open.back();
            Open.pop_back();
            for (const int32 N : Links[C])
            {
                if (Island[N] < 0)
                {
                    Island[N] = static_cast<int32>(P);
                    Open.push_back(N);
                }
            }
        }
    }
    for (size_t P = 0; P < World->Parts.size(); ++P)
    {
        const TSharedPtr<PurroGridTilePart>& Part = World->Parts[P];
        World->Data.IslandIdByTilePart.Add(Part.get(), FWorldIslandMember{Part, Island[P]});
        World->Data.IslandParts.FindOrAdd(Island[P]).Add(Part.get(), Part);
        World->Data.ChangedIslands.Add(Island[P]);
        World->Data.TilePartsByGridTile.FindOrAdd(Part->GridTile).Add(Part);
    }
    PurroWorldGridTaskWorker::MakeShareablePointers(World->Data);
    World->Snapshots = {World->Data.SharedIslandIdByTilePart, World->Data.SharedTilePartsByIsland, World->Data.SharedTilePartsByGridTile};
    return World;
}

// How many sweeps the funnel asked for and how many of them were clear.
struct FSweepCounts
{
    int64 Sweeps = 0;
    int64 Clear = 0;
};

// Line of sight over the cells: blocked when the segment crosses a closed cell. The walk visits every
// cell the segment passes through, in order; where it passes exactly through a cell corner, both cells
// beside the corner must be open too, as for a diagonal step.
NavGridPathPlanner::FFunnelSweep MakeCellSweep(const FTerrain& T, FSweepCounts& Counts)
{
    return [&T, &Counts](const FVector& A, const FVector& B) {
        ++Counts.Sweeps;
        int32 X = static_cast<int32>(std::floor(A.X / Tile));
        int32 Y = static_cast<int32>(std::floor(A.Y / Tile));
        const int32 EndX = static_cast<int32>(std::floor(B.X / Tile));
        const int32 EndY = static_cast<int32>(std::floor(B.Y / Tile));
        if (!T.IsOpen(X, Y))
        {
            return true;
        }
        const double DX = B.X - A.X;
        const double DY = B.Y - A.Y;
        const int32 StepX = DX > 0.0 ? 1 : -1;
        const int32 StepY = DY > 0.0 ? 1 : -1;
        // The segment's parameter at its next vertical and horizontal cell edge, and between edges.
        const double Inf = std::numeric_limits<double>::infinity();
        double NextX = DX != 0.0 ? ((X + (StepX > 0 ? 1 : 0)) * static_cast<double>(Tile) - A.X) / DX : Inf;
        double NextY = DY != 0.0 ? ((Y + (StepY > 0 ? 1 : 0)) * static_cast<double>(Tile) - A.Y) / DY : Inf;
        const double DeltaX = DX != 0.0 ? Tile / std::abs(DX) : Inf;
        const double DeltaY = DY != 0.0 ? Tile / std::abs(DY) : Inf;
        // Each step moves one cell along X, Y or both, so the walk takes at most this many steps.
        for (int32 Left = std::abs(EndX - X) + std::abs(EndY - Y); Left > 0 && (X != EndX || Y != EndY); --Left)
        {
            if (NextX < NextY)
            {
                X += StepX;
                NextX += DeltaX;
            }
            else if (NextY < NextX)
            {
                Y += StepY;
                NextY += DeltaY;
            }
            else
            {
                if (!T.IsOpen(X + StepX, Y) || !T.IsOpen(X, Y + StepY))
                {
                    return true;
                }
                X += StepX;
                Y += StepY;
                NextX += DeltaX;
                NextY += DeltaY;
            }
            if (!T.IsOpen(X, Y))
            {
                return true;
            }
        }
        ++Counts.Clear;
        return false;
    };
}

double PathLength(const TArray<FTilePathPoint>& Points)
{
    double L = 0.0;
    for (int32 I = 1; I < Points.Num(); ++I)
    {
        L += FVector::Dist(Points[I - 1].Location, Points[I].Location);
    }
    return L;
}

// ---- Detour.
using TW::Bench::FDetourWorld;

std::unique_ptr<FDetourWorld> BuildDetourWorld(const FTerrain& T)
{
    // Recast is Y-up: our (X, Y, Z) is its (X, Z, Y). One flat quad per open cell.
    std::vector<float> Verts;
    std::vector<int> Tris;
    for (int32 Y = 0; Y < Side; ++Y)
    {
        for (int32 X = 0; X < Side; ++X)
        {
            if (!T.IsOpen(X, Y))
            {
                continue;
            }
            const int Base = static_cast<int>(Verts.size() / 3);
            const float H = T.Z(X, Y);
            for (const auto& [CX, CY] : {std::pair{X, Y}, std::pair{X + 1, Y}, std::pair{X + 1, Y + 1}, std::pair{X, Y + 1}})
            {
                Verts.insert(Verts.end(), {static_cast<float>(CX * Tile), H, static_cast<float>(CY * Tile)});
            }
            Tris.insert(Tris.end(), {Base, Base + 2, Base + 1, Base, Base + 3, Base + 2});
        }
    }
    return TW::Bench::BuildDetourWorld(Verts, Tris);
}

struct FPairs
{
    std::vector<std::pair<FVector, FVector>> Points;
};

FPairs MakePairs(const FTerrain& T)
{
    FPairs P;
    std::mt19937 Rng(11);
    std::uniform_int_distribution<int32> Pos(0, Side - 1);
    while (static_cast<int32>(P.Points.size()) < Pairs)
    {
        const int32 AX = Pos(Rng), AY = Pos(Rng), BX = Pos(Rng), BY = Pos(Rng);
        if (T.IsOpen(AX, AY) && T.IsOpen(BX, BY))
        {
            P.Points.emplace_back(T.Point(AX, AY), T.Point(BX, BY));
        }
    }
    return P;
}

// How much each side searched: the path tiles of the grid's part chains (all the tile search may
// visit) and the nodes Detour's findPath visited, summed over the queries.
struct FSearchSizes
{
    int64 ChainTiles = 0;
    int64 DetourNodes = 0;
};

// One grid query: the length of the complete path, or a negative value when none was found.
double GridQuery(const FGridWorld& W, const NavGridPathPlanner::FFunnelSweep& Sweep, const FVector& A, const FVector& B, FSearchSizes& Sizes)
{
    const TSharedPtr<FPathPlan> Plan = std::make_shared<FPathPlan>();
    FTarnwickMoveRequest Request;
    Request.SetGoalLocation(B);
    const EPathPlanRequestResult Grid = NavGridPathPlanner::TryFindGridTilePartPath(Plan, Request, A, W.Snapshots, W.Nav);
    if (Grid == EPathPlanRequestResult::Success_AlreadyAtGoal)
    {
        return 0.0;
    }
    if (Grid != EPathPlanRequestResult::Success_PathFound)
    {
        return -1.0;
    }
    NavGridPathPlanner::TryFindTilePathToClosestTile(Plan, Request, A, W.Snapshots, W.Nav, NavGridPathPlanner::FTileSearchConfig{}, Sweep);
    for (const TSharedPtr<PurroGridTilePart>& Part : Plan->GridTilePartPath.GridTileParts)
    {
        Sizes.ChainTiles += Part->GetPathTiles()->Num();
    }
    return Plan->IsValid() && Plan->TilePath.bIsCompletePath ? PathLength(Plan->TilePath.Points) : -1.0;
}

double DetourQuery(const FDetourWorld& W, const FVector& A, const FVector& B, FSearchSizes& Sizes)
{
    dtQueryFilter Filter;
    const float Extents[3] = {50.0f, 200.0f, 50.0f};
    const float S[3] = {static_cast<float>(A.X), static_cast<float>(A.Z), static_cast<float>(A.Y)};
    const float E[3] = {static_cast<float>(B.X), static_cast<float>(B.Z), static_cast<float>(B.Y)};
    dtPolyRef StartRef = 0;
    dtPolyRef EndRef = 0;
    float SN[3];
    float EN[3];
    W.Query->findNearestPoly(S, Extents, &Filter, &StartRef, SN);
    W.Query->findNearestPoly(E, Extents, &Filter, &EndRef, EN);
    if (!StartRef || !EndRef)
    {
        return -1.0;
    }
    dtPolyRef Path[1024];
    int Count = 0;
    const dtStatus Status = W.Query->findPath(StartRef, EndRef, SN, EN, &Filter, Path, &Count, 1024);
    Sizes.DetourNodes += W.Query->getNodePool()->getNodeCount();
    if (dtStatusFailed(Status) || Count == 0 || Path[Count - 1] != EndRef)
    {
        return -1.0;
    }
    float Straight[256 * 3];
    int NumStraight = 0;
    W.Query->findStraightPath(SN, EN, Path, Count, Straight, nullptr, nullptr, &NumStraight, 256);
    double L = 0.0;
    for (int I = 1; I < NumStraight; ++I)
    {
        const float* P = Straight + (I - 1) * 3;
        const float* Q = Straight + I * 3;
        L += std::sqrt((P[0] - Q[0]) * (P[0] - Q[0]) + (P[1] - Q[1]) * (P[1] - Q[1]) + (P[2] - Q[2]) * (P[2] - Q[2]));
    }
    return L;
}

// Sweeps as the game's collision would answer them (the cell walk), or every sweep blocked: the funnel
// then keeps every point, so the time left is the planner's own, without the collision queries.
enum class ESweeps
{
    CellWalk,
    AllBlocked,
};

void RunPathQueries(benchmark::State& State, ESweeps Sweeps)
{
    const FTerrain Terrain = MakeTerrain();
    const auto GridWorld = BuildGridWorld(Terrain);
    const auto DetourWorld = BuildDetourWorld(Terrain);
    if (!DetourWorld->Query)
    {
        State.SkipWithError("Detour navmesh not built");
        return;
    }
    const FPairs P = MakePairs(Terrain);
    FSweepCounts Counts;
    FSearchSizes Sizes;
    const NavGridPathPlanner::FFunnelSweep Sweep =
        Sweeps == ESweeps::CellWalk ? MakeCellSweep(Terrain, Counts) : [&Counts](const FVector&, const FVector&) {
            ++Counts.Sweeps;
            return true;
        };
    std::vector<double> GridLengths(Pairs);
    std::vector<double> DetourLengths(Pairs);
    TW::Bench::RunPaired(
        State, Pairs,
        [&](TW::Bench::FStopwatch& Watch) {
            Watch.Start();
            for (int32 I = 0; I < Pairs; ++I)
            {
                GridLengths[I] = GridQuery(*GridWorld, Sweep, P.Points[I].first, P.Points[I].second, Sizes);
            }
            Watch.Stop();
        },
        [&](TW::Bench::FStopwatch& Watch) {
            Watch.Start();
            for (int32 I = 0; I < Pairs; ++I)
            {
                DetourLengths[I] = DetourQuery(*DetourWorld, P.Points[I].first, P.Points[I].second, Sizes);
            }
            Watch.Stop();
        });
    int32 GridFound = 0;
    int32 DetourFound = 0;
    int32 Both = 0;
    double GridSum = 0.0;
    double DetourSum = 0.0;
    for (int32 I = 0; I < Pairs; ++I)
    {
        GridFound += GridLengths[I] >= 0.0 ? 1 : 0;
        DetourFound += DetourLengths[I] >= 0.0 ? 1 : 0;
        if (GridLengths[I] >= 0.0 && DetourLengths[I] >= 0.0)
        {
            ++Both;
            GridSum += GridLengths[I];
            DetourSum += DetourLengths[I];
        }
    }
    State.counters["grid_found"] = static_cast<double>(GridFound) / Pairs;
    State.counters["detour_found"] = static_cast<double>(DetourFound) / Pairs;
    State.counters["both_found"] = static_cast<double>(Both) / Pairs;
    State.counters["length_ratio"] = DetourSum > 0.0 ? GridSum / DetourSum : 0.0;
    // Funnel sweeps per query (over every run of the grid side), and the clear ones among them.
    const double Queries = static_cast<double>(Pairs) * static_cast<double>(State.iterations());
    State.counters["chain_tiles_per_query"] = static_cast<double>(Sizes.ChainTiles) / Queries;
    State.counters["detour_nodes_per_query"] = static_cast<double>(Sizes.DetourNodes) / Queries;
    State.counters["sweeps_per_query"] = static_cast<double>(Counts.Sweeps) / Queries;
    State.counters["clear_sweeps_per_query"] = static_cast<double>(Counts.Clear) / Queries;
}

void BM_NavigationPathQueryVsDetour(benchmark::State& State)
{
    RunPathQueries(State, ESweeps::CellWalk);
}
BENCHMARK(BM_NavigationPathQueryVsDetour)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// The same queries with the funnel's sweeps all blocked: the planner's share of the query time (its
// paths are unsmoothed, so the length ratio is not the one of the game's paths).
void BM_NavigationPathQueryWithoutSweepsVsDetour(benchmark::State& State)
{
    RunPathQueries(State, ESweeps::AllBlocked);
}
BENCHMARK(BM_NavigationPathQueryWithoutSweepsVsDetour)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_NavigationBuildVsDetour(benchmark::State& State)
{
    const FTerrain Terrain = MakeTerrain();
    TW::Bench::RunPaired(
        State, 1,
        [&](TW::Bench::FStopwatch& Watch) {
            Watch.Start();
            const auto World = BuildGridWorld(Terrain);
            benchmark::DoNotOptimize(World.get());
            Watch.Stop();
        },
        [&](TW::Bench::FStopwatch& Watch) {
            Watch.Start();
            const auto World = BuildDetourWorld(Terrain);
            benchmark::DoNotOptimize(World.get());
            Watch.Stop();
        });
}
BENCHMARK(BM_NavigationBuildVsDetour)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);
}

BENCHMARK_MAIN();
