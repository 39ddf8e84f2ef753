// Voxel terrain queries: batches of 10^4 and 10^6 points on a worker pool of 1, 2, 4, 8 and all
// workers (the process's pool: its CPU affinity less one) against the plain reference, the same batch
// split over as many std::threads into a reused result buffer; and the terrain probe's query (201 x 201
// samples, normals and two metadata) on the process's pool against the same split. Each line prints
// both times and their ratio (engine / reference); run it under taskset on a busy machine.
#include "BenchReference.h"
#include "HAL/PlatformMisc.h"
#include "Misc/QueuedThreadPool.h"
#include "UObject/UObjectGlobals.h"
#include "VoxelTerrain.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <thread>
#include <vector>

namespace
{
struct FBenchTerrain
{
    TSharedPtr<const FVoxelTerrain> Terrain;
    UVoxelFloatMetadata* Forest = nullptr;
    UVoxelFloatMetadata* Water = nullptr;

    FBenchTerrain()
    {
        Forest = NewObject<UVoxelFloatMetadata>(nullptr, FName(TEXT("Bench_Forest")));
        Forest->AddToRoot();
        UVoxelFloatMetadata* Meadow = NewObject<UVoxelFloatMetadata>(nullptr, FName(TEXT("Bench_Meadow")));
        Meadow->AddToRoot();
        Water = NewObject<UVoxelFloatMetadata>(nullptr, FName(TEXT("Bench_Water")));
        Water->AddToRoot();
        FVoxelTerrainDesc Desc;
        Desc.Seed = 1234;
        Desc.Biomes = {Forest, Meadow};
        Desc.WaterMetadata = Water;
        // A few dozen stamps spread over the sampled area, as a generated world has.
        for (int32 Index = 0; Index < 64; ++Index)
        {
            TSharedPtr<FVoxelHeightGraphStamp> Stamp = MakeShared<FVoxelHeightGraphStamp>();
            Stamp->BlendMode = Index % 3 == 0 ? EVoxelBlendMode::Override : EVoxelBlendMode::Additive;
            Stamp->Height = 300.0f + Index * 10.0f;
            Stamp->Radius = 2000.0f;
            Stamp->Falloff = 1500.0f;
            Stamp->Priority = Index % 4;
            Stamp->Transform.SetLocation(FVector((Index % 8) * 25000.0 - 100000.0, (Index / 8) * 25000.0 - 100000.0, 0.0));
            Desc.Stamps.Add(Stamp);
        }
        Terrain = std::make_shared<const FVoxelTerrain>(Desc);
    }
};

const FBenchTerrain& BenchTerrain()
{
    static const FBenchTerrain Instance;
    return Instance;
}

TSharedPtr<const TArray<FVector>> MakePoints(int32 Count)
{
    TArray<FVector> Points;
    Points.Reserve(Count);
    const int32 Side = static_cast<int32>(std::ceil(std::sqrt(static_cast<double>(Count))));
    for (int32 Index = 0; Index < Count; ++Index) Points.Add(FVector((Index % Side) * 200.0 - 100000.0, (Index / Side) * 200.0 - 100000.0, 0.0));
    return MakeShared<const TArray<FVector>>(MoveTemp(Points));
}

int32 AllWorkers()
{
    return GThreadPool->GetNumThreads();
}

// A pool of the given size; the process's own pool for "all".
FQueuedThreadPool* PoolOf(int32 NumThreads)
{
    if (NumThreads == AllWorkers()) return GThreadPool;
    static std::map<int32, TUniquePtr<FQueuedThreadPool>> Pools;
    TUniquePtr<FQueuedThreadPool>& Pool = Pools[NumThreads];
    if (!Pool)
    {
        Pool = FQueuedThreadPool::Allocate();
        Pool->Create(static_cast<uint32>(NumThreads), 128 * 1024, TPri_Normal, TEXT("BenchPool"));
    }
    return Pool.get();
}

// The reference: the batch cut into one slice per thread, each filled in place in a buffer made once.
void SplitOverThreads(const FVoxelTerrain& Terrain, const TArray<FVector>& Points, double GradientStep, int32 NumThreads, FVoxelQueryResults& Buffer)
{
    std::vector<std::thread> Threads;
    Threads.reserve(static_cast<size_t>(NumThreads));
    const int32 Count = Points.Num();
    for (int32 Thread = 0; Thread < NumThreads; ++Thread)
    {
        const int32 Begin = static_cast<int32>(static_cast<int64>(Count) * Thread / NumThreads);
        const int32 End = static_cast<int32>(static_cast<int64>(Count) * (Thread + 1) / NumThreads);
        Threads.emplace_back([&, Begin, End] { Terrain.QueryRange(nullptr, Points, GradientStep, Begin, End, Buffer); });
    }
    for (std::thread& Thread : Threads) Thread.join();
}

void RunPoolAgainstSplit(benchmark::State& State, const TSharedPtr<const TArray<FVector>>& Points, const TArray<const UVoxelMetadata*>& Metadata,
                         double GradientStep, int32 NumThreads)
{
    const FBenchTerrain& Bench = BenchTerrain();
    FQueuedThreadPool* Pool = PoolOf(NumThreads);
    FVoxelQueryResults Buffer(Points->Num(), Metadata);
    TW::Bench::RunAgainstReference(
        State,
        [&]
        {
            // Waiting for the batch and freeing it are part of its cost.
            TFuture<FVoxelQueryResults> Future = Bench.Terrain->QueryAsync(nullptr, Points, Metadata, GradientStep, EVoxelFutureThread::AnyThread, Pool);
            benchmark::DoNotOptimize(Future.Consume().Num());
        },
        [&]
        {
            SplitOverThreads(*Bench.Terrain, *Points, GradientStep, NumThreads, Buffer);
            benchmark::DoNotOptimize(Buffer.GetData());
        });
    State.SetItemsProcessed(State.iterations() * Points->Num());
    State.counters["threads"] = NumThreads;
}

// Args: threads (0 = all the process's workers), points.
void BM_VoxelMultiQuery(benchmark::State& State)
{
    const int32 NumThreads = State.range(0) > 0 ? static_cast<int32>(State.range(0)) : AllWorkers();
    const TSharedPtr<const TArray<FVector>> Points = MakePoints(static_cast<int32>(State.range(1)));
    RunPoolAgainstSplit(State, Points, {BenchTerrain().Forest}, 0.0, NumThreads);
}
BENCHMARK(BM_VoxelMultiQuery)
    ->ArgsProduct({{1, 2, 4, 8, 0}, {10000, 1000000}})
    ->ArgNames({"threads", "points"})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// The terrain probe's query: 201 x 201 samples with normals, the surface types and two metadata.
void BM_VoxelProbe201(benchmark::State& State)
{
    const FBenchTerrain& Bench = BenchTerrain();
    TArray<FVector> Points;
    for (int32 I = -100; I <= 100; ++I)
    {
        for (int32 J = -100; J <= 100; ++J) Points.Add(FVector(I * 1000.0, J * 1000.0, 0.0));
    }
    RunPoolAgainstSplit(State, MakeShared<const TArray<FVector>>(MoveTemp(Points)), {Bench.Forest, Bench.Water}, 100.0, AllWorkers());
}
BENCHMARK(BM_VoxelProbe201)->Unit(benchmark::kMillisecond)->UseManualTime();
}

BENCHMARK_MAIN();
