// The surface analysis of whole 16^3 grid tiles on voxel terrain: a flat plateau, a slope and a cave
// (the plateau under a roof on pillars). Each iteration analyses the same 15 grid tiles once as a
// plain loop on this thread and once spread over the analysis workers on a pool of 1, 3 or every
// core's worth of threads, in alternating order; "Speedup" is the loop's time over the pool's, and
// the path tile counts of both runs must agree.
//
// BM_AnalyzeGridTileVsRecast: the same 15 tiles analysed one after another on this thread, in turn
// with what a user of Recast would build for them: a heightfield of the same terrain cells (one
// Recast cell per tile cell, a tile's edge of terrain and the blocks in it, with a cell's border
// around), filtered, made compact, eroded, with its distance field and regions.
// "ratio" is the analysis's time over Recast's.
#include "BenchPair.h"
#include "RecastHeightfield.h"
#include "Navigation/PurroSurfaceAnalyzerWorker.h"

#include "Components/BoxComponent.h"
#include "Engine/World.h"
#include "Engine/WorldCollisionSnapshot.h"
#include "GameFramework/Actor.h"
#include "HAL/PlatformProcess.h"
#include "Misc/QueuedThreadPool.h"
#include "UObject/ReflectionBuilder.h"
#include "VoxelCollision.h"
#include "VoxelStamp.h"
#include "VoxelTerrain.h"

#include <benchmark/benchmark.h>

#include <recastnavigation/Recast.h>

#include <chrono>
#include <thread>
#include <vector>

class ANavigationBenchBlock : public AActor
{
    DECLARE_CLASS(ANavigationBenchBlock, AActor)

public:
    ANavigationBenchBlock()
    {
        Box = CreateDefaultSubobject<UBoxComponent>(TEXT("Box"));
        RootComponent = Box.Get();
    }
    TObjectPtr<UBoxComponent> Box;
};
IMPLEMENT_CLASS(ANavigationBenchBlock)
    .Property("Box", &ThisClass::Box, CPF_None);

namespace
{
constexpr int32 GridsPerIteration = 15;
constexpr double Plateau = 520.0;

enum class ETerrain : int32
{
    Flat = 0,
    Slope = 1,
    Cave = 2,
};

struct FBenchBox
{
    FVector Centre;
    FVector Extent;
};

struct FBenchTerrain
{
    FNavGenerationData Data;
    TSharedPtr<const FWorldCollisionSnapshot> Collision;
    TArray<FVector> GridLocations;
    TSharedPtr<const FVoxelTerrain> Terrain;
    std::vector<FBenchBox> Boxes;
};

FBenchTerrain MakeTerrain(ETerrain Kind)
{
    UWorld* World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("NavGridBench")));
    World->InitWorld();
    World->AddToRoot();

    FVoxelTerrainDesc Desc;
    Desc.Seed = 4321;
    TSharedPtr<FVoxelHeightGraphStamp> Stamp = MakeShared<FVoxelHeightGraphStamp>();
    Stamp->BlendMode = EVoxelBlendMode::Override;
    if (Kind == ETerrain::Slope)
    {
        // A cone 12 m high falling off over 30 m: slopes of about 22 degrees around it.
        Stamp->Height = 1200.0f;
        Stamp->Radius = 100.0f;
        Stamp->Falloff = 3000.0f;
    }
    else
    {
        Stamp->Height = static_cast<float>(Plateau);
        Stamp->Radius = 20000.0f;
        Stamp->Falloff = 1000.0f;
    }
    Stamp->Transform.SetLocation(FVector(0.0, 0.0, 0.0));
    Desc.Stamps.Add(Stamp);
    TSharedPtr<const FVoxelTerrain> Terrain = std::make_shared<const FVoxelTerrain>(Desc);
    AActor* Owner = World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    World->SetCollisionTerrain(Owner, MakeVoxelTerrainHeightField(Terrain));

    FBenchTerrain Out;
    Out.Terrain = Terrain;
    if (Kind == ETerrain::Cave)
    {
        const auto Block = [World, &Out](const FVector& Centre, const FVector& Extent) {
            ANavigationBenchBlock* B = World->SpawnActor<ANavigationBenchBlock>(ANavigationBenchBlock::StaticClass(), FTransform(Centre));
            B->Box->SetBoxExtent(Extent);
            Out.Boxes.push_back({Centre, Extent});
        };
        // A roof 3 m above the floor over the grid tiles, on pillars every 4 m.
        Block(FVector(0.0, 0.0, Plateau + 350.0), FVector(4000.0, 4000.0, 50.0));
        for (int32 X = -3000; X <= 3000; X += 400)
        {
            for (int32 Y = -3000; Y <= 3000; Y += 400)
            {
                Block(FVector(X, Y, Plateau + 150.0), FVector(30.0, 30.0, 150.0));
            }
        }
    }

    Out.Data.CollisionProfile = FName(TEXT("BlockAll"));
    UNavGenerationDataTraceProfiles* Profiles = NewObject<UNavGenerationDataTraceProfiles>();
    Profiles->AddToRoot();
    Profiles->Profiles.OctreeOverlapProfile.ShapeType = ETraceShape::Box;
    Profiles->Profiles.NeighborTraceProfile.ShapeType = ETraceShape::Sphere;
    Profiles->Profiles.SurfaceTraceProfile.ShapeType = ETraceShape::Sphere;
    Profiles->Profiles.CharacterCapsuleOverlapProfile.ShapeType = ETraceShape::Capsule;
    Profiles->Profiles.GridConnectionProfile.ShapeType = ETraceShape::Capsule;
    Out.Data.TraceProfiles = Profiles;
    // The world's own snapshot holds its terrains, as the navigation world's does.
    Out.Collision = World->GetCollisionSnapshot();
    // 5 x 3 grid tiles around the origin, each the one holding the ground at its centre.
    const double Edge = Out.Data.GetGridTileEdge();
    for (int32 Index = 0; Index < GridsPerIteration; ++Index)
    {
        const double X = (Index % 5 - 2) * Edge + Edge * 0.5;
        const double Y = (Index / 5 - 1) * Edge + Edge * 0.5;
        const double Ground = Terrain->GetHeight(nullptr, X, Y);
        Out.GridLocations.Add(FVector(X, Y, FMath::FloorToDouble(Ground / Edge) * Edge + Edge * 0.5));
    }
    return Out;
}

const FBenchTerrain& BenchTerrain(ETerrain Kind)
{
    static const FBenchTerrain Terrains[] = {MakeTerrain(ETerrain::Flat), MakeTerrain(ETerrain::Slope), MakeTerrain(ETerrain::Cave)};
    return Terrains[static_cast<int32>(Kind)];
}

TArray<TSharedPtr<PurroSurfaceAnalyzerWorker>> MakeWorkers(const FBenchTerrain& Terrain, bool bKeepPassRecords = false)
{
    TArray<TSharedPtr<PurroSurfaceAnalyzerWorker>> Workers;
    for (const FVector& Location : Terrain.GridLocations)
    {
        TSharedPtr<PurroSurfaceAnalyzerWorker> Worker = std::make_shared<PurroSurfaceAnalyzerWorker>();
        Worker->AnalyzeLocation(Location, Terrain.Data, Terrain.Collision);
        Worker->SetKeepPassRecords(bKeepPassRecords);
        Worker->MarkQueued();
        Workers.Add(MoveTemp(Worker));
    }
    return Workers;
}

int64 CountPathTiles(const TArray<TSharedPtr<PurroSurfaceAnalyzerWorker>>& Workers)
{
    int64 Count = 0;
    for (const TSharedPtr<PurroSurfaceAnalyzerWorker>& Worker : Workers)
    {
        Count += Worker->Results.SharedPathTiles->Num();
    }
    return Count;
}

double Seconds(std::chrono::steady_clock::time_point Since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Since).count();
}

void BM_AnalyzeGridTiles(benchmark::State& State)
{
    const FBenchTerrain& Terrain = BenchTerrain(static_cast<ETerrain>(State.range(0)));
    const int32 NumThreads = static_cast<int32>(State.range(1));
    TUniquePtr<FQueuedThreadPool> Pool = FQueuedThreadPool::Allocate();
    Pool->Create(static_cast<uint32>(NumThreads), 269312, TPri_BelowNormal, TEXT("NavGridBench"));
    double LoopSeconds = 0.0;
    double PoolSeconds = 0.0;
    int64 Iterations = 0;
    int64 PathTiles = 0;
    for (auto _ : State)
    {
        int64 LoopTiles = 0;
        int64 PoolTiles = 0;
        auto RunLoop = [&] {
            TArray<TSharedPtr<PurroSurfaceAnalyzerWorker>> Workers = MakeWorkers(Terrain);
            const auto Start = std::chrono::steady_clock::now();
            for (const TSharedPtr<PurroSurfaceAnalyzerWorker>& Worker : Workers)
            {
                Worker->DoThreadedWork();
            }
            LoopSeconds += Seconds(Start);
            LoopTiles = CountPathTiles(Workers);
        };
        auto RunPool = [&] {
            TArray<TSharedPtr<PurroSurfaceAnalyzerWorker>> Workers = MakeWorkers(Terrain);
            const auto Start = std::chrono::steady_clock::now();
            for (const TSharedPtr<PurroSurfaceAnalyzerWorker>& Worker : Workers)
            {
                Pool->AddQueuedWork(Worker.get());
            }
            for (const TSharedPtr<PurroSurfaceAnalyzerWorker>& Worker : Workers)
            {
                while (Worker->IsRunning())
                {
                    FPlatformProcess::YieldThread();
                }
            }
            PoolSeconds += Seconds(Start);
            PoolTiles = CountPathTiles(Workers);
        };
        if (Iterations++ % 2 == 0)
        {
            RunLoop();
            RunPool();
        }
        else
        {
            RunPool();
            RunLoop();
        }
        if (LoopTiles != PoolTiles)
        {
            State.SkipWithError("the pool and the loop found different path tiles");
            break;
        }
        PathTiles = LoopTiles;
    }
    Pool->Destroy();
    State.counters["Threads"] = NumThreads;
    State.counters["PathTiles"] = static_cast<double>(PathTiles);
    State.counters["LoopMsPerGrid"] = LoopSeconds * 1000.0 / static_cast<double>(Iterations * GridsPerIteration);
    State.counters["PoolMsPerGrid"] = PoolSeconds * 1000.0 / static_cast<double>(Iterations * GridsPerIteration);
    State.counters["Speedup"] = PoolSeconds > 0.0 ? LoopSeconds / PoolSeconds : 0.0;
}

// Recast is Y-up: our (X, Y, Z) is its (X, Z, Y).
void AddVertex(std::vector<float>& Verts, const FVector& V)
{
    Verts.insert(Verts.end(), {static_cast<float>(V.X), static_cast<float>(V.Z), static_cast<float>(V.Y)});
}

// The triangles of one grid tile's terrain (a quad per cell, a cell's border around) and of the
// blocks that reach into it.
void TileTriangles(const FBenchTerrain& Terrain, const FVector& GridLocation, std::vector<float>& Verts, std::vector<int>& Tris)
{
    Verts.clear();
    Tris.clear();
    const int32 Cells = Terrain.Data.GridSize + 2;
    const double Cell = Terrain.Data.TileSize;
    const double Half = Terrain.Data.GetGridTileEdge() * 0.5 + Cell;
    const FVector Min = GridLocation - FVector(Half);
    for (int32 Y = 0; Y <= Cells; ++Y)
    {
        for (int32 X = 0; X <= Cells; ++X)
        {
            const double WX = Min.X + X * Cell;
            const double WY = Min.Y + Y * Cell;
            AddVertex(Verts, FVector(WX, WY, Terrain.Terrain->GetHeight(nullptr, WX, WY)));
        }
    }
    for (int32 Y = 0; Y < Cells; ++Y)
    {
        for (int32 X = 0; X < Cells; ++X)
        {
            const int A = Y * (Cells + 1) + X;
            const int B = A + 1;
            const int C = A + Cells + 1;
            const int D = C + 1;
            Tris.insert(Tris.end(), {A, C, B, B, C, D});
        }
    }
    for (const FBenchBox& Box : Terrain.Boxes)
    {
        if (std::abs(Box.Centre.X - GridLocation.X) > Half + Box.Extent.X || std::abs(Box.Centre.Y - GridLocation.Y) > Half + Box.Extent.Y ||
            std::abs(Box.Centre.Z - GridLocation.Z) > Half + Box.Extent.Z)
        {
            continue;
        }
        const int Base = static_cast<int>(Verts.size() / 3);
        for (int32 Corner = 0; Corner < 8; ++Corner)
        {
            AddVertex(Verts, Box.Centre + FVector(Corner & 1 ? Box.Extent.X : -Box.Extent.X, Corner & 2 ? Box.Extent.Y : -Box.Extent.Y,
                                                  Corner & 4 ? Box.Extent.Z : -Box.Extent.Z));
        }
        // Two triangles a face (corner bits: 1 = +X, 2 = +Y, 4 = +Z).
        static constexpr int Faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        for (const auto& F : Faces)
        {
            Tris.insert(Tris.end(), {Base + F[0], Base + F[1], Base + F[2], Base + F[0], Base + F[2], Base + F[3]});
        }
    }
}

// Recast's heightfield, compact heightfield and regions of the tile; returns the regions found.
int32 BuildRecastRegions(const FBenchTerrain& Terrain, const FVector& GridLocation, std::vector<float>& Verts, std::vector<int>& Tris,
                         std::vector<unsigned char>& Areas)
{
    TileTriangles(Terrain, GridLocation, Verts, Tris);
    const int NumVerts = static_cast<int>(Verts.size() / 3);
    const int NumTris = static_cast<int>(Tris.size() / 3);
    const float Cell = static_cast<float>(Terrain.Data.TileSize);
    rcConfig Cfg{};
    Cfg.cs = Cell;
    Cfg.ch = Cell * 0.25f;
    Cfg.walkableSlopeAngle = 45.0f;
    // A gnome: about 1.8 m high, steps of half a cell.
    Cfg.walkableHeight = static_cast<int>(std::ceil(180.0f / Cfg.ch));
    Cfg.walkableClimb = 2;
    Cfg.walkableRadius = 0;
    Cfg.minRegionArea = 4;
    Cfg.mergeRegionArea = 16;
    const float Half = static_cast<float>(Terrain.Data.GetGridTileEdge()) * 0.5f + Cell;
    Cfg.bmin[0] = static_cast<float>(GridLocation.X) - Half;
    Cfg.bmin[1] = static_cast<float>(GridLocation.Z) - Half;
    Cfg.bmin[2] = static_cast<float>(GridLocation.Y) - Half;
    Cfg.bmax[0] = static_cast<float>(GridLocation.X) + Half;
    Cfg.bmax[1] = static_cast<float>(GridLocation.Z) + Half;
    Cfg.bmax[2] = static_cast<float>(GridLocation.Y) + Half;
    rcCalcGridSize(Cfg.bmin, Cfg.bmax, Cfg.cs, &Cfg.width, &Cfg.height);
    rcContext Ctx(false);
    Areas.assign(static_cast<size_t>(NumTris), 0);
    rcCompactHeightfield* Chf = TW::Bench::BuildWalkableCompactHeightfield(Ctx, Cfg, Verts.data(), NumVerts, Tris.data(), NumTris, Areas.data());
    rcErodeWalkableArea(&Ctx, Cfg.walkableRadius, *Chf);
    rcBuildDistanceField(&Ctx, *Chf);
    rcBuildRegions(&Ctx, *Chf, 1, Cfg.minRegionArea, Cfg.mergeRegionArea);
    const int32 Regions = Chf->maxRegions;
    rcFreeCompactHeightfield(Chf);
    return Regions;
}

void BM_AnalyzeGridTileVsRecast(benchmark::State& State)
{
    const FBenchTerrain& Terrain = BenchTerrain(static_cast<ETerrain>(State.range(0)));
    std::vector<float> Verts;
    std::vector<int> Tris;
    std::vector<unsigned char> Areas;
    int64 PathTiles = 0;
    int64 Regions = 0;
    TW::Bench::RunPaired(
        State, GridsPerIteration,
        [&](TW::Bench::FStopwatch& Watch)
        {
            TArray<TSharedPtr<PurroSurfaceAnalyzerWorker>> Workers = MakeWorkers(Terrain);
            Watch.Start();
            for (const TSharedPtr<PurroSurfaceAnalyzerWorker>& Worker : Workers) Worker->DoThreadedWork();
            Watch.Stop();
            PathTiles = CountPathTiles(Workers);
        },
        [&](TW::Bench::FStopwatch& Watch)
        {
            Watch.Start();
            Regions = 0;
            for (const FVector& Location : Terrain.GridLocations) Regions += BuildRecastRegions(Terrain, Location, Verts, Tris, Areas);
            Watch.Stop();
        });
    State.counters["PathTiles"] = static_cast<double>(PathTiles);
    State.counters["RecastRegions"] = static_cast<double>(Regions);
}

// The analysis keeping its passes' records for the debug views (engine) against the plain analysis
// every game and editor grid runs (reference): what a debug view of the passes costs while it is on.
void BM_AnalyzeKeepingPassRecords(benchmark::State& State)
{
    const FBenchTerrain& Terrain = BenchTerrain(static_cast<ETerrain>(State.range(0)));
    const auto Analyze = [&Terrain](TW::Bench::FStopwatch& Watch, bool bKeep) {
        TArray<TSharedPtr<PurroSurfaceAnalyzerWorker>> Workers = MakeWorkers(Terrain, bKeep);
        Watch.Start();
        for (const TSharedPtr<PurroSurfaceAnalyzerWorker>& Worker : Workers) Worker->DoThreadedWork();
        Watch.Stop();
    };
    TW::Bench::RunPaired(
        State, GridsPerIteration, [&](TW::Bench::FStopwatch& Watch) { Analyze(Watch, true); },
        [&](TW::Bench::FStopwatch& Watch) { Analyze(Watch, false); });
}

int64_t AllCores()
{
    return FMath::Max(1, static_cast<int32>(std::thread::hardware_concurrency()));
}
}

// Terrain (0 flat, 1 slope, 2 cave); the per-tile times are in ns.
BENCHMARK(BM_AnalyzeGridTileVsRecast)->DenseRange(0, 2)->ArgName("terrain")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// Terrain (0 flat, 1 slope, 2 cave).
BENCHMARK(BM_AnalyzeKeepingPassRecords)->DenseRange(0, 2)->ArgName("terrain")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// Terrain (0 flat, 1 slope, 2 cave) by threads.
BENCHMARK(BM_AnalyzeGridTiles)
    ->ArgsProduct({{0, 1, 2}, {1, 3, AllCores()}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

BENCHMARK_MAIN();
