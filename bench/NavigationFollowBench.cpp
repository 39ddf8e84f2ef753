// Following paths, per agent per frame: 1,000 agents walk straight-line paths over one terrain (64 x 64
// tiles of 100 units, gently rolling). This project's side is the grid path follower (its progress
// check and its steering hook, a native stand-in for the script that returns the direction to the
// tile walked to) plus the normalised movement input the navigation component applies; Detour's side
// is a dtPathCorridor per agent over a navmesh of the same cells, moved with movePosition and asked for
// its next corner with findCorners. Every agent moves 10 units a frame toward what its side answered.
// The counters give the time per agent per frame of each side, their ratio (grid / Detour) and the
// heap allocations per agent-frame of the grid side.
#include "BenchAllocations.h"
#include "BenchPair.h"
#include "RecastHeightfield.h"

#include "GameFramework/Character.h"
#include "Navigation/PathPlanTypes.h"
#include "Navigation/PurroGridTilePart.h"
#include "Navigation/TarnwickPathFollower.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/DetourPathCorridor.h>
#include <recastnavigation/Recast.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

// Steers at the tile walked to, as a follower's script does.
class UBenchSteeringFollower : public UTarnwickPathFollower
{
    DECLARE_CLASS(UBenchSteeringFollower, UTarnwickPathFollower)

public:
    FVector ReceiveOnFollowPathSegment_Implementation(float DeltaTime, const FPathSegmentData& Segment) override
    {
        const FVector To = Segment.Target_NextSegmentLocation - Segment.AgentData.CurrentLocation;
        return FVector(To.X, To.Y, 0.0);
    }
};
IMPLEMENT_CLASS(UBenchSteeringFollower);

namespace
{
constexpr int32 Side = 64;
constexpr int32 Tile = 100;
constexpr int32 Agents = 1000;
constexpr int32 PathTiles = 24;
constexpr int32 FramesPerIteration = 50;
constexpr double Step = 10.0;

float HeightAt(double X, double Y)
{
    return static_cast<float>(50.0 + 20.0 * std::sin(X * 0.0013) + 15.0 * std::cos(Y * 0.0017));
}

// ---- Detour over the same cells.
using TW::Bench::FDetourWorld;

std::unique_ptr<FDetourWorld> BuildDetourWorld()
{
    // Recast is Y-up: our (X, Y, Z) is its (X, Z, Y). One quad per cell.
    std::vector<float> Verts;
    std::vector<int> Tris;
    for (int32 Y = 0; Y < Side; ++Y)
    {
        for (int32 X = 0; X < Side; ++X)
        {
            const int Base = static_cast<int>(Verts.size() / 3);
            for (const auto& [CX, CY] : {std::pair{X, Y}, std::pair{X + 1, Y}, std::pair{X + 1, Y + 1}, std::pair{X, Y + 1}})
            {
                Verts.insert(Verts.end(), {static_cast<float>(CX * Tile), HeightAt(CX * Tile, CY * Tile), static_cast<float>(CY * Tile)});
            }
            Tris.insert(Tris.end(), {Base, Base + 2, Base + 1, Base, Base + 3, Base + 2});
        }
    }
    return TW::Bench::BuildDetourWorld(Verts, Tris);
}

// ---- The agents' paths: straight lines of PathTiles tiles in random directions, on the terrain.
struct FAgentPath
{
    TArray<FVector> Points;
};

std::vector<FAgentPath> MakePaths()
{
    std::mt19937 Random(48);
    std::uniform_int_distribution<int32> Cell(PathTiles, Side - PathTiles - 1);
    std::uniform_int_distribution<int32> Direction(0, 7);
    constexpr int32 DX[] = {1, 1, 0, -1, -1, -1, 0, 1};
    constexpr int32 DY[] = {0, 1, 1, 1, 0, -1, -1, -1};
    std::vector<FAgentPath> Paths(Agents);
    for (FAgentPath& Path : Paths)
    {
        const int32 X = Cell(Random);
        const int32 Y = Cell(Random);
        const int32 D = Direction(Random);
        for (int32 I = 0; I < PathTiles; ++I)
        {
            const double PX = (X + DX[D] * I) * Tile + 50.0;
            const double PY = (Y + DY[D] * I) * Tile + 50.0;
            Path.Points.Add(FVector(PX, PY, HeightAt(PX, PY)));
        }
    }
    return Paths;
}

// One published part that every plan's chain names (the follower needs a live part to walk).
TSharedPtr<FPathPlan> MakePlan(const FAgentPath& Path, const TSharedPtr<PurroGridTilePart>& Part)
{
    auto Plan = MakeShared<FPathPlan>();
    Plan->GridTilePartPath.GridTileParts.Add(Part);
    for (const FVector& Point : Path.Points)
    {
        Plan->TilePath.Append(UTileFunctionLibrary::GetTileByWorld(Point, Tile), Point);
    }
    Plan->bTilePathPending = false;
    return Plan;
}

FVector MoveToward(const FVector& From, const FVector& Direction)
{
    const FVector Flat = FVector(Direction.X, Direction.Y, 0.0).GetSafeNormal(1e-8);
    const FVector To = From + Flat * Step;
    return FVector(To.X, To.Y, HeightAt(To.X, To.Y));
}

void BM_NavigationFollowVsDetourCorridor(benchmark::State& State)
{
    const std::vector<FAgentPath> Paths = MakePaths();
    const std::unique_ptr<FDetourWorld> Detour = BuildDetourWorld();
    if (!Detour->Query)
    {
        State.SkipWithError("the navmesh was not built");
        return;
    }
    PurroGridTilePart Built(FTarnwickTile(0, 0, 0), Tile, 0);
    const TSharedPtr<PurroGridTilePart> Part = PurroGridTilePart::Publish(Built);

    // The grid side: one follower and its plan per agent.
    std::vector<UBenchSteeringFollower*> Followers(Agents);
    std::vector<TSharedPtr<FPathPlan>> Plans(Agents);
    for (int32 A = 0; A < Agents; ++A)
    {
        Followers[A] = NewObject<UBenchSteeringFollower>(GetTransientPackage());
        Followers[A]->AddToRoot();
        Followers[A]->Initialize(nullptr, 50.0f, 25.0f, false, 5.0f, 0.5f, 5, 16, Tile, 2);
        Plans[A] = MakePlan(Paths[A], Part);
    }
    std::vector<FVector> GridAt(Agents);
    std::vector<FAgentMovementData> AgentData(Agents);

    // Detour's side: a corridor per agent over its path's polygons.
    dtQueryFilter Filter;
    const float Extents[3] = {50.0f, 200.0f, 50.0f};
    std::vector<dtPathCorridor> Corridors(Agents);
    std::vector<std::vector<dtPolyRef>> Polys(Agents, std::vector<dtPolyRef>(256));
    std::vector<std::vector<float>> Starts(Agents), Ends(Agents);
    std::vector<int> PolyCounts(Agents);
    for (int32 A = 0; A < Agents; ++A)
    {
        const FVector S = Paths[A].Points[0];
        const FVector E = Paths[A].Points.Last();
        Starts[A] = {static_cast<float>(S.X), static_cast<float>(S.Z), static_cast<float>(S.Y)};
        Ends[A] = {static_cast<float>(E.X), static_cast<float>(E.Z), static_cast<float>(E.Y)};
        dtPolyRef StartRef = 0, EndRef = 0;
        float Snapped[3];
        Detour->Query->findNearestPoly(Starts[A].data(), Extents, &Filter, &StartRef, Snapped);
        Detour->Query->findNearestPoly(Ends[A].data(), Extents, &Filter, &EndRef, Snapped);
        Detour->Query->findPath(StartRef, EndRef, Starts[A].data(), Ends[A].data(), &Filter, Polys[A].data(), &PolyCounts[A], 256);
        Corridors[A].init(256);
    }
    std::vector<std::vector<float>> DetourAt(Agents, std::vector<float>(3));

    int64_t GridAllocations = 0;
    int64_t AgentFrames = 0;
    // How far the agents got from their starts, so both sides are seen to walk.
    double GridProgress = 0.0;
    double DetourProgress = 0.0;
    TW::Bench::RunPaired(
        State, static_cast<int64_t>(Agents) * FramesPerIteration,
        [&](TW::Bench::FStopwatch& Watch) {
            for (int32 A = 0; A < Agents; ++A)
            {
                GridAt[A] = Paths[A].Points[0];
                AgentData[A].CurrentLocation = GridAt[A];
                Followers[A]->SetPathPlan(Plans[A], FTarnwickMoveRequest(), AgentData[A]);
            }
            const TW::Bench::FAllocationCount Count;
            Watch.Start();
            for (int32 Frame = 0; Frame < FramesPerIteration; ++Frame)
            {
                for (int32 A = 0; A < Agents; ++A)
                {
                    AgentData[A].CurrentLocation = GridAt[A];
                    Followers[A]->UpdatePathing(AgentData[A], 1.0f / 30.0f);
                    const FVector Input = Followers[A]->GetNextMoveLocation().GetSafeNormal(1e-8f);
                    GridAt[A] = MoveToward(GridAt[A], Input);
                }
            }
            Watch.Stop();
            GridAllocations += Count.Get();
            for (int32 A = 0; A < Agents; ++A) GridProgress += FVector::Dist2D(GridAt[A], Paths[A].Points[0]);
            AgentFrames += static_cast<int64_t>(Agents) * FramesPerIteration;
        },
        [&](TW::Bench::FStopwatch& Watch) {
            for (int32 A = 0; A < Agents; ++A)
            {
                Corridors[A].reset(Polys[A][0], Starts[A].data());
                Corridors[A].setCorridor(Ends[A].data(), Polys[A].data(), PolyCounts[A]);
                DetourAt[A] = Starts[A];
            }
            float Corners[3 * 2];
            unsigned char Flags[2];
            dtPolyRef CornerPolys[2];
            Watch.Start();
            for (int32 Frame = 0; Frame < FramesPerIteration; ++Frame)
            {
                for (int32 A = 0; A < Agents; ++A)
                {
                    Corridors[A].movePosition(DetourAt[A].data(), Detour->Query, &Filter);
                    const int NumCorners = Corridors[A].findCorners(Corners, Flags, CornerPolys, 2, Detour->Query, &Filter);
                    const float* Pos = Corridors[A].getPos();
                    const FVector At(Pos[0], Pos[2], Pos[1]);
                    const FVector Direction = NumCorners > 0 ? FVector(Corners[0] - Pos[0], Corners[2] - Pos[2], 0.0) : FVector::ZeroVector;
                    const FVector Next = MoveToward(At, Direction);
                    DetourAt[A] = {static_cast<float>(Next.X), static_cast<float>(Next.Z), static_cast<float>(Next.Y)};
                }
            }
            Watch.Stop();
            for (int32 A = 0; A < Agents; ++A) DetourProgress += FVector::Dist2D(FVector(DetourAt[A][0], DetourAt[A][2], 0.0), Paths[A].Points[0]);
        });
    const double Runs = static_cast<double>(State.iterations()) * Agents;
    State.counters["grid_walked"] = Runs > 0.0 ? GridProgress / Runs : 0.0;
    State.counters["detour_walked"] = Runs > 0.0 ? DetourProgress / Runs : 0.0;
    State.counters["grid_allocs_per_agent_frame"] = AgentFrames > 0 ? static_cast<double>(GridAllocations) / static_cast<double>(AgentFrames) : 0.0;
    for (UBenchSteeringFollower* Follower : Followers) Follower->RemoveFromRoot();
}
BENCHMARK(BM_NavigationFollowVsDetourCorridor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
}

BENCHMARK_MAIN();
