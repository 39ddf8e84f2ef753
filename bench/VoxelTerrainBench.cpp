// Voxel terrain queries: batches of 10^4 and 10^6 points on the worker pool against the same
// batches on one thread, and one terrain probe of 201 x 201 samples (heights, normals and two
// metadata). The batched runs should scale linearly with the points and use every core: compare
// items per second of BM_VoxelMultiQuery with BM_VoxelQueryOneThread.
#include "HAL/PlatformMisc.h"
#include "Misc/QueuedThreadPool.h"
#include "UObject/UObjectGlobals.h"
#include "VoxelTerrain.h"

#include <benchmark/benchmark.h>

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

TArray<FVector> MakePoints(int32 Count)
{
    TArray<FVector> Points;
    Points.Reserve(Count);
    const int32 Side = static_cast<int32>(std::ceil(std::sqrt(static_cast<double>(Count))));
    for (int32 Index = 0; Index < Count; ++Index) Points.Add(FVector((Index % Side) * 200.0 - 100000.0, (Index / Side) * 200.0 - 100000.0, 0.0));
    return Points;
}

void BM_VoxelMultiQuery(benchmark::State& State)
{
    const FBenchTerrain& Bench = BenchTerrain();
    const TArray<FVector> Points = MakePoints(static_cast<int32>(State.range(0)));
    const TArray<const UVoxelMetadata*> Metadata = {Bench.Forest};
    for (auto _ : State)
    {
        TFuture<TArray<FVoxelQueryResult>> Future = Bench.Terrain->QueryAsync(nullptr, Points, Metadata, 0.0, EVoxelFutureThread::AnyThread);
        benchmark::DoNotOptimize(Future.Get().Num());
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
    State.counters["workers"] = GThreadPool->GetNumThreads();
}
BENCHMARK(BM_VoxelMultiQuery)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VoxelQueryOneThread(benchmark::State& State)
{
    const FBenchTerrain& Bench = BenchTerrain();
    const TArray<FVector> Points = MakePoints(static_cast<int32>(State.range(0)));
    const TArray<const UVoxelMetadata*> Metadata = {Bench.Forest};
    std::vector<FVoxelQueryResult> Results(static_cast<size_t>(Points.Num()));
    for (auto _ : State)
    {
        Bench.Terrain->QueryRange(nullptr, Points, Metadata, 0.0, 0, Points.Num(), Results.data());
        benchmark::DoNotOptimize(Results.data());
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_VoxelQueryOneThread)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The part of a batch that stays on the calling thread: making and freeing the result array.
void BM_VoxelResultArray(benchmark::State& State)
{
    for (auto _ : State)
    {
        TArray<FVoxelQueryResult> Results;
        Results.SetNum(static_cast<int32>(State.range(0)));
        benchmark::DoNotOptimize(Results.GetData());
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
    State.counters["bytes_per_result"] = static_cast<double>(sizeof(FVoxelQueryResult));
}
BENCHMARK(BM_VoxelResultArray)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The terrain probe's query: 201 x 201 samples with normals, the surface types and two metadata.
void BM_VoxelProbe201(benchmark::State& State)
{
    const FBenchTerrain& Bench = BenchTerrain();
    TArray<FVector> Points;
    for (int32 I = -100; I <= 100; ++I)
    {
        for (int32 J = -100; J <= 100; ++J) Points.Add(FVector(I * 1000.0, J * 1000.0, 0.0));
    }
    const TArray<const UVoxelMetadata*> Metadata = {Bench.Forest, Bench.Water};
    for (auto _ : State)
    {
        TFuture<TArray<FVoxelQueryResult>> Future = Bench.Terrain->QueryAsync(nullptr, Points, Metadata, 100.0, EVoxelFutureThread::AnyThread);
        benchmark::DoNotOptimize(Future.Get().Num());
    }
    State.SetItemsProcessed(State.iterations() * Points.Num());
}
BENCHMARK(BM_VoxelProbe201)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK_MAIN();
