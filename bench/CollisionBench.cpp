// Capsule sweeps against the voxel terrain: 10^5 sweeps of the character's capsule (34 x 88), each
// 1 m sideways and 3 m down from 1.5 m above the ground, as the navigation build runs them. Each
// iteration runs the same sweeps as one plain loop on this thread and spread over a pool of 1, 4 or
// every core's worth of threads, in alternating order; "Speedup" is the loop's time over the pool's.
#include "Async/Async.h"
#include "Misc/QueuedThreadPool.h"
#include "Physics/PhysicsScene.h"
#include "VoxelCollision.h"
#include "VoxelTerrain.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
constexpr int32 NumSweeps = 100000;
constexpr int32 SweepsPerJob = 500;

struct FBenchScene
{
    FPhysicsScene Scene;
    TArray<FVector> Starts;

    FBenchScene()
    {
        FVoxelTerrainDesc Desc;
        Desc.Seed = 4321;
        TSharedPtr<const FVoxelTerrain> Terrain = std::make_shared<const FVoxelTerrain>(Desc);
        Scene.AddTerrain(MakeVoxelTerrainHeightField(Terrain), FPhysicsFilter());
        // Starts on a grid over 200 m x 200 m, 1.5 m above the ground under them.
        const int32 Side = 317;
        for (int32 Index = 0; Index < NumSweeps; ++Index)
        {
            const double X = (Index % Side) * 63.1 - 10000.0;
            const double Y = (Index / Side) * 63.7 - 10000.0;
            Starts.Add(FVector(X, Y, Terrain->GetHeight(nullptr, X, Y) + 150.0));
        }
    }

    // Sweeps [Begin, End); answers how many hit (so that nothing is optimised away).
    int32 Run(int32 Begin, int32 End) const
    {
        static const FCollisionShape Capsule = FCollisionShape::MakeCapsule(34.0f, 88.0f);
        const FPhysicsQueryFilter Filter;
        int32 NumHits = 0;
        TArray<FPhysicsHit> Hits;
        for (int32 Index = Begin; Index < End; ++Index)
        {
            Hits.Reset();
            NumHits += Scene.Sweep(Capsule, FQuat::Identity, Starts[Index], Starts[Index] + FVector(100.0, 0.0, -300.0), Filter,
                                   EPhysicsQueryMode::Single, Hits)
                           ? 1
                           : 0;
        }
        return NumHits;
    }
};

const FBenchScene& BenchScene()
{
    static const FBenchScene Instance;
    return Instance;
}

double Seconds(std::chrono::steady_clock::time_point Since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Since).count();
}

void BM_CapsuleSweepsOnTerrain(benchmark::State& State)
{
    const FBenchScene& Bench = BenchScene();
    const int32 NumThreads = static_cast<int32>(State.range(0));
    TUniquePtr<FQueuedThreadPool> Pool = FQueuedThreadPool::Allocate();
    Pool->Create(static_cast<uint32>(NumThreads), 256 * 1024, TPri_Normal, TEXT("CollisionBench"));
    double LoopSeconds = 0.0;
    double PoolSeconds = 0.0;
    int64 Iterations = 0;
    for (auto _ : State)
    {
        auto RunPool = [&]
        {
            const auto Start = std::chrono::steady_clock::now();
            TArray<TFuture<int32>> Jobs;
            for (int32 Begin = 0; Begin < NumSweeps; Begin += SweepsPerJob)
            {
                Jobs.Add(AsyncPool(*Pool, [&Bench, Begin] { return Bench.Run(Begin, FMath::Min(Begin + SweepsPerJob, NumSweeps)); }));
            }
            int32 NumHits = 0;
            for (TFuture<int32>& Job : Jobs) NumHits += Job.Get();
            benchmark::DoNotOptimize(NumHits);
            PoolSeconds += Seconds(Start);
        };
        auto RunLoop = [&]
        {
            const auto Start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(Bench.Run(0, NumSweeps));
            LoopSeconds += Seconds(Start);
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
    }
    Pool->Destroy();
    State.counters["Threads"] = NumThreads;
    State.counters["LoopMsPer1e5"] = LoopSeconds * 1000.0 / static_cast<double>(Iterations);
    State.counters["PoolMsPer1e5"] = PoolSeconds * 1000.0 / static_cast<double>(Iterations);
    State.counters["Speedup"] = PoolSeconds > 0.0 ? LoopSeconds / PoolSeconds : 0.0;
}

int32 AllCores()
{
    return FMath::Max(1, static_cast<int32>(std::thread::hardware_concurrency()));
}
}

BENCHMARK(BM_CapsuleSweepsOnTerrain)->Arg(1)->Arg(4)->Arg(AllCores())->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();

BENCHMARK_MAIN();
