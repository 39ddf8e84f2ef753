// The surface analysis of whole 16^3 grid tiles on voxel terrain: a flat plateau, a slope and a cave
// (the plateau under a roof on pillars). Each iteration analyses the same 15 grid tiles once as a
// plain loop on this thread and once spread over the analysis workers on a pool of 1, 3 or every
// core's worth of threads, in alternating order; "Speedup" is the loop's time over the pool's, and
// the path tile counts of both runs must agree.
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

#include <chrono>
#include <thread>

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

struct FBenchTerrain
{
    FNavGenerationData Data;
    TSharedPtr<const FWorldCollisionSnapshot> Collision;
    TArray<FVector> GridLocations;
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

    if (Kind == ETerrain::Cave)
    {
        const auto Block = [World](const FVector& Centre, const FVector& Extent) {
            ANavigationBenchBlock* B = World->SpawnActor<ANavigationBenchBlock>(ANavigationBenchBlock::StaticClass(), FTransform(Centre));
            B->Box->SetBoxExtent(Extent);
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

    FBenchTerrain Out;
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

TArray<TSharedPtr<PurroSurfaceAnalyzerWorker>> MakeWorkers(const FBenchTerrain& Terrain)
{
    TArray<TSharedPtr<PurroSurfaceAnalyzerWorker>> Workers;
    for (const FVector& Location : Terrain.GridLocations)
    {
        TSharedPtr<PurroSurfaceAnalyzerWorker> Worker = std::make_shared<PurroSurfaceAnalyzerWorker>();
        Worker->AnalyzeLocation(Location, Terrain.Data, Terrain.Collision);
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

int64_t AllCores()
{
    return FMath::Max(1, static_cast<int32>(std::thread::hardware_concurrency()));
}
}

// Terrain (0 flat, 1 slope, 2 cave) by threads.
BENCHMARK(BM_AnalyzeGridTiles)
    ->ArgsProduct({{0, 1, 2}, {1, 3, AllCores()}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

BENCHMARK_MAIN();
