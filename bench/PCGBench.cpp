// Generation of 10^4 to 10^6 points (grids of 100 x 100 to 1000 x 1000) through a graph of five nodes:
// grid, density noise, density filter, offset and attribute, run by the world's scheduler in one
// frame; against the plain reference, the same five passes over std::vectors of the same points
// (each pass into its own array, as the graph's nodes do, the arrays kept from pass to pass). Time per point ("ns_per_point") should
// not grow with the points; "ratio" is engine / reference.
#include "Async/TaskGraphInterfaces.h"
#include "BenchReference.h"
#include "Elements/PCGBasicElements.h"
#include "Engine/World.h"
#include "HAL/IConsoleManager.h"
#include "Math/RandomStream.h"
#include "PCGComponent.h"
#include "PCGGraph.h"
#include "PCGSubsystem.h"
#include "PCGVolume.h"
#include "UObject/GarbageCollection.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
const TCHAR* GraphJson = TEXT(R"({
    "Nodes": [
        {"Name": "Grid", "Class": "UPCGCreatePointsGridSettings", "Settings": {"CellSize": 100}},
        {"Name": "Noise", "Class": "UPCGDensityNoiseSettings"},
        {"Name": "Filter", "Class": "UPCGDensityFilterSettings", "Settings": {"LowerBound": 0.0, "UpperBound": 1.0}},
        {"Name": "Offset", "Class": "UPCGTransformPointsSettings", "Settings": {"OffsetMax": {"X": 50, "Y": 50, "Z": 0}}},
        {"Name": "Tag", "Class": "UPCGAddAttributeSettings", "Settings": {"AttributeName": "Kind", "Value": 1}}
    ],
    "Edges": [{"From": "Grid", "To": "Noise"}, {"From": "Noise", "To": "Filter"}, {"From": "Filter", "To": "Offset"}, {"From": "Offset", "To": "Tag"}]
})");

// The same five passes over plain arrays, each into its own vector; the vectors are kept from pass to
// pass (as the engine keeps its point arrays), so both write into memory a previous pass touched.
struct FPlainPipeline
{
    std::vector<FPCGPoint> Grid, Noised, Filtered, Offset, Tagged;
    std::vector<float> Kind;

    // Answers the points that come out.
    size_t Run(double HalfExtent, int32 Seed)
    {
        constexpr double Cell = 100.0;
        const int64 Min = static_cast<int64>(std::ceil(-HalfExtent / Cell));
        const int64 Max = static_cast<int64>(std::ceil(HalfExtent / Cell)) - 1;
        Grid.clear();
        Grid.reserve(static_cast<size_t>((Max - Min + 1) * (Max - Min + 1)));
        for (int64 X = Min; X <= Max; ++X)
        {
            for (int64 Y = Min; Y <= Max; ++Y)
            {
                FPCGPoint& Point = Grid.emplace_back();
                const FVector Location(static_cast<double>(X) * Cell, static_cast<double>(Y) * Cell, -100.0);
                Point.Transform.SetLocation(Location);
                Point.Seed = PCGHelpers::ComputeSeedFromPosition(Location);
            }
        }
        Noised = Grid;
        for (FPCGPoint& Point : Noised) Point.Density = FRandomStream(PCGHelpers::ComputeSeed(Seed, Point.Seed)).FRand();
        Filtered.clear();
        Filtered.reserve(Noised.size());
        for (const FPCGPoint& Point : Noised)
        {
            if (Point.Density >= 0.0f && Point.Density <= 1.0f) Filtered.push_back(Point);
        }
        Offset = Filtered;
        for (FPCGPoint& Point : Offset)
        {
            const FRandomStream Stream(PCGHelpers::ComputeSeed(Seed, Point.Seed));
            const double X = 50.0 * Stream.FRand();
            const double Y = 50.0 * Stream.FRand();
            Point.Transform.SetLocation(Point.Transform.GetLocation() + FVector(X, Y, 0.0));
        }
        Tagged = Offset;
        Kind.clear();
        Kind.reserve(Tagged.size());
        for (FPCGPoint& Point : Tagged)
        {
            Point.MetadataEntry = static_cast<int64>(Kind.size());
            Kind.push_back(1.0f);
        }
        benchmark::DoNotOptimize(Kind.data());
        return Tagged.size();
    }
};

// Arg: points per side of the grid.
void BM_PCGGenerateFiveNodes(benchmark::State& State)
{
    IConsoleManager::Get().FindConsoleVariable(TEXT("pcg.FrameTime"))->Set(TEXT("1000000"), ECVF_SetByConsole);
    UWorld* World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("PCGBench")));
    World->InitWorld();
    World->InitializeActorsForPlay(FURL(TEXT("PCGBench")));
    World->BeginPlay();
    FString Error;
    UPCGGraph* Graph = UPCGGraph::LoadFromJson(GraphJson, World, FName(TEXT("BenchGraph")), Error);
    const double HalfExtent = static_cast<double>(State.range(0)) * 50.0;
    APCGVolume* Volume = World->SpawnActorDeferred<APCGVolume>(APCGVolume::StaticClass(), FTransform());
    Volume->BoxExtent = FVector(HalfExtent, HalfExtent, 100.0);
    Volume->GetPCGComponent()->Graph = Graph;
    Volume->GetPCGComponent()->GenerationTrigger = EPCGComponentGenerationTrigger::GenerateOnDemand;
    Volume->FinishSpawning(FTransform());
    UPCGComponent* Component = Volume->GetPCGComponent();
    int64 Points = 0;
    size_t PlainPoints = 0;
    FPlainPipeline Plain;
    TW::Bench::RunAgainstReference(
        State,
        [&]
        {
            Component->Generate(true);
            while (Component->IsGenerating()) World->Tick(LEVELTICK_All, 1.0f / 30.0f);
            const UPCGPointData* Output = Cast<UPCGPointData>(Component->GetGeneratedGraphOutput().TaggedData[0].Data);
            Points = Output->GetNumPoints();
        },
        [&] { PlainPoints = Plain.Run(HalfExtent, 42); },
        [] { CollectGarbage(); });
    State.SetItemsProcessed(State.iterations() * Points);
    State.counters["points"] = static_cast<double>(Points);
    State.counters["ref_points"] = static_cast<double>(PlainPoints);
    State.counters["ns_per_point"] = Points > 0 ? State.counters["engine_us"] * 1e3 / static_cast<double>(Points) : 0.0;
    World->DestroyWorld(false);
    CollectGarbage();
}
BENCHMARK(BM_PCGGenerateFiveNodes)->ArgName("side")->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond)->UseManualTime();
// Enough passes at the large sizes that the first (into memory nothing touched yet) does not dominate.
BENCHMARK(BM_PCGGenerateFiveNodes)->ArgName("side")->Arg(632)->Arg(1000)->Iterations(6)->Unit(benchmark::kMillisecond)->UseManualTime();
}

BENCHMARK_MAIN();
