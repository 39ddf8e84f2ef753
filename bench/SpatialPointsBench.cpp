// Tag queries over 10^5 spatial points spread over a square of 200 km side (a tenth of a percent of
// them wider than a grid cell, so they sit in the spill list every query scans), a third of them
// tagged with each of two children of the required tag and the rest with an unrelated tag. Each
// iteration runs 64 queries with boxes of the given side at random places: the subsystem's
// QuerySpatialPointWithTags against a plain filtered scan of an array of the same points (overlap in
// X and Y, then the hierarchical tag test), both copying the matches out. The subsystem's cost
// should follow the points near the box, the scan's the total. engine_ns / ref_ns are per query;
// "ratio" is engine / reference.
#include "BenchPair.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "NativeGameplayTags.h"
#include "RZ_SpatialPointsWorldSubsystem.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_Bench_Spawn, "SpatialBench.Spawn");
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_Bench_Spawn_Camp, "SpatialBench.Spawn.Camp");
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_Bench_Spawn_Den, "SpatialBench.Spawn.Den");
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_Bench_Loot, "SpatialBench.Loot");

constexpr int32 PointCount = 100000;
constexpr double HalfSide = 100000.0;
constexpr int32 QueriesPerIteration = 64;

struct FPlainPoint
{
    FBox Bounds;
    FGameplayTagContainer Tags;
};

struct FSpatialBenchWorld
{
    FEngineLoop Loop;
    URZ_SpatialPointsWorldSubsystem* Points = nullptr;
    std::vector<FPlainPoint> Plain;

    FSpatialBenchWorld()
    {
        if (!Loop.Init(FEngineLoop::FInitParams())) return;
        Points = URZ_SpatialPointsWorldSubsystem::Get(Loop.GetWorld());
        if (!Points) return;
        std::mt19937 Random(1234);
        std::uniform_real_distribution<double> Place(-HalfSide, HalfSide);
        std::uniform_real_distribution<double> Narrow(50.0, 400.0);
        std::uniform_real_distribution<double> Wide(600.0, 2000.0);
        const FGameplayTag Kinds[] = {TAG_Bench_Spawn_Camp, TAG_Bench_Spawn_Den, TAG_Bench_Loot};
        Plain.reserve(PointCount);
        for (int32 Index = 0; Index < PointCount; ++Index)
        {
            const FVector Centre(Place(Random), Place(Random), 0.0);
            const double Side = Index % 1000 == 0 ? Wide(Random) : Narrow(Random);
            const FBox Bounds(Centre - FVector(Side * 0.5), Centre + FVector(Side * 0.5));
            FGameplayTagContainer Tags;
            Tags.AddTag(Kinds[Index % 3]);
            Points->AddSpatialPoint(Bounds, Tags);
            Plain.push_back({Bounds, Tags});
        }
    }
    ~FSpatialBenchWorld() { Loop.Exit(); }
};

FSpatialBenchWorld& BenchWorld()
{
    static FSpatialBenchWorld World;
    return World;
}

void PlainQuery(const std::vector<FPlainPoint>& Plain, const FBox& Query, const FGameplayTagContainer& Required, TArray<FRZ_SpatialPoint>& Out)
{
    Out.Reset();
    for (const FPlainPoint& Point : Plain)
    {
        const bool bOverlaps = Point.Bounds.Min.X <= Query.Max.X && Point.Bounds.Max.X >= Query.Min.X && Point.Bounds.Min.Y <= Query.Max.Y &&
                               Point.Bounds.Max.Y >= Query.Min.Y;
        if (bOverlaps && Point.Tags.HasAll(Required)) Out.Add(FRZ_SpatialPoint{Point.Bounds, Point.Tags});
    }
}

void BM_SpatialPointTagQuery(benchmark::State& State)
{
    FSpatialBenchWorld& Bench = BenchWorld();
    if (!Bench.Points)
    {
        State.SkipWithError("no spatial points subsystem");
        return;
    }
    const double Side = static_cast<double>(State.range(0));
    std::mt19937 Random(99);
    std::uniform_real_distribution<double> Place(-HalfSide, HalfSide);
    std::vector<FBox> Queries;
    for (int32 Index = 0; Index < QueriesPerIteration; ++Index)
    {
        const FVector Centre(Place(Random), Place(Random), 0.0);
        Queries.emplace_back(Centre - FVector(Side * 0.5), Centre + FVector(Side * 0.5));
    }
    FGameplayTagContainer Required;
    Required.AddTag(TAG_Bench_Spawn);

    // Both answer the same points before anything is timed.
    TArray<FRZ_SpatialPoint> Found;
    TArray<FRZ_SpatialPoint> Expected;
    int64 Matches = 0;
    for (const FBox& Query : Queries)
    {
        Bench.Points->QuerySpatialPointWithTags(Query, Required, Found);
        PlainQuery(Bench.Plain, Query, Required, Expected);
        if (Found.Num() != Expected.Num())
        {
            State.SkipWithError("the subsystem and the scan disagree");
            return;
        }
        Matches += Found.Num();
    }

    TW::Bench::RunPaired(
        State, QueriesPerIteration,
        [&](TW::Bench::FStopwatch& Watch) {
            Watch.Start();
            for (const FBox& Query : Queries)
            {
                Bench.Points->QuerySpatialPointWithTags(Query, Required, Found);
                benchmark::DoNotOptimize(Found.GetData());
            }
            Watch.Stop();
        },
        [&](TW::Bench::FStopwatch& Watch) {
            Watch.Start();
            for (const FBox& Query : Queries)
            {
                PlainQuery(Bench.Plain, Query, Required, Expected);
                benchmark::DoNotOptimize(Expected.GetData());
            }
            Watch.Stop();
        });
    State.counters["matches_per_query"] = static_cast<double>(Matches) / QueriesPerIteration;
}
BENCHMARK(BM_SpatialPointTagQuery)->Arg(2000)->Arg(10000)->Arg(40000)->UseManualTime()->Unit(benchmark::kMicrosecond);
}

BENCHMARK_MAIN();
