// The spatial loading subsystem's update with 1 to 8 streaming sources over 10^3 to 10^5 elements
// at a fixed density (ten elements per cell of the built-in grid, the world growing with the count).
// Moved: one source steps one cell per update, so the cells at its leading and trailing edges change.
// Still: an update where nothing moved. Both should cost the same for every element count: an
// update looks only at the cells that changed, never at every registered element.
//
// The reference, in the same iterations and in alternating order: the plain implementation, every
// element's cell tested against every source (active when the cell's centre is within the grid's
// range of a source, as the subsystem decides), a loaded flag per element. "ratio" is engine / reference.
#include "BenchReference.h"
#include "Components/SceneComponent.h"
#include "Engine/URL.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "RZ_SpatialLoadingSubsystem.h"
#include "RZ_SpatialStreamingTypes.h"
#include "RZ_SpatialStreamingSourceComponent.h"
#include "RZ_StreamingData.h"
#include "SpatialBenchTypes.h"
#include "UObject/GarbageCollection.h"
#include "UObject/ReflectionBuilder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr double CellSize = 4000.0; // the built-in grid
constexpr double MaxRange = 12000.0; // the built-in grid's
constexpr int32 ElementsPerCell = 10;

struct FStreamingScene
{
    UWorld* World = nullptr;
    URZ_SpatialLoadingSubsystem* Subsystem = nullptr;
    std::vector<ARZBenchStreamingSource*> Sources;
    std::vector<FVector> ElementLocations;

    FStreamingScene(int32 NumElements, int32 NumSources)
    {
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("StreamingBench")));
        World->InitWorld();
        World->InitializeActorsForPlay(FURL());
        World->BeginPlay();
        Subsystem = UWorld::GetSubsystem<URZ_SpatialLoadingSubsystem>(World);

        const double Side = std::ceil(std::sqrt(double(NumElements) / ElementsPerCell)) * CellSize;
        std::mt19937 Random(1234);
        std::uniform_real_distribution<double> Coordinate(-Side / 2, Side / 2);
        for (int32 Index = 0; Index < NumElements; ++Index)
        {
            const FVector Location(Coordinate(Random), Coordinate(Random), 0.0);
            ElementLocations.push_back(Location);
            URZ_SpatialLoadingSubsystem* Owner = Subsystem;
            Subsystem->RegisterElement(FName(TEXT("Default")), FTransform(Location),
                                       [Owner]() -> URZ_StreamingData* { return NewObject<URZBenchStreamingElement>(Owner); });
        }
        for (int32 Index = 0; Index < NumSources; ++Index)
        {
            // Spread along a line, a few cells apart so their ranges overlap partly.
            const FVector Location((Index - NumSources / 2) * 3 * CellSize, 0.0, 0.0);
            Sources.push_back(World->SpawnActor<ARZBenchStreamingSource>(ARZBenchStreamingSource::StaticClass(), FTransform(Location)));
        }
    }

    ~FStreamingScene()
    {
        World->DestroyWorld(false);
        CollectGarbage();
    }
};

// The plain update: every element against every source; answers the elements loaded.
struct FPlainLoading
{
    std::vector<uint8> Loaded;

    std::vector<FVector> SourceLocations;

    int64 Update(const FStreamingScene& Scene)
    {
        SourceLocations.clear();
        for (const ARZBenchStreamingSource* Source : Scene.Sources) SourceLocations.push_back(Source->GetActorLocation());
        Loaded.resize(Scene.ElementLocations.size(), 0);
        int64 Count = 0;
        for (size_t Index = 0; Index < Scene.ElementLocations.size(); ++Index)
        {
            const FVector& Location = Scene.ElementLocations[Index];
            const FVector Cell(RZ_SpatialStreaming::CellIndex(Location.X, CellSize) * CellSize, RZ_SpatialStreaming::CellIndex(Location.Y, CellSize) * CellSize,
                               0.0);
            bool bActive = false;
            for (const FVector& Source : SourceLocations) bActive = bActive || FVector::Dist2D(Cell, Source) < MaxRange;
            Loaded[Index] = bActive ? 1 : 0;
            Count += Loaded[Index];
        }
        return Count;
    }
};

void BM_UpdateWithOneSourceMoving(benchmark::State& State)
{
    FStreamingScene Scene(static_cast<int32>(State.range(0)), static_cast<int32>(State.range(1)));
    FPlainLoading Plain;
    int32 Step = 0;
    int64 PlainLoaded = 0;
    TW::Bench::RunAgainstReference(
        State, [&] { Scene.World->Tick(LEVELTICK_All, 2.0f); }, [&] { PlainLoaded += Plain.Update(Scene); },
        [&]
        {
            // One source steps a cell east or back west; the next timer tick refreshes it and updates.
            ARZBenchStreamingSource* Moving = Scene.Sources[Step % Scene.Sources.size()];
            const double Direction = (Step / Scene.Sources.size()) % 2 == 0 ? 1.0 : -1.0;
            Moving->SetActorLocation(Moving->GetActorLocation() + FVector(Direction * CellSize, 0.0, 0.0));
            ++Step;
        });
    State.counters["elements"] = static_cast<double>(State.range(0));
    State.counters["loaded"] = static_cast<double>(PlainLoaded) / static_cast<double>(State.iterations());
}

void BM_UpdateWithNothingMoved(benchmark::State& State)
{
    FStreamingScene Scene(static_cast<int32>(State.range(0)), static_cast<int32>(State.range(1)));
    FPlainLoading Plain;
    int64 PlainLoaded = 0;
    TW::Bench::RunAgainstReference(State, [&] { Scene.Subsystem->UpdateElements(); }, [&] { PlainLoaded += Plain.Update(Scene); });
    State.counters["elements"] = static_cast<double>(State.range(0));
    State.counters["loaded"] = static_cast<double>(PlainLoaded) / static_cast<double>(State.iterations());
}

void Arguments(benchmark::internal::Benchmark* Bench)
{
    for (int64 Elements : {1000, 10000, 100000})
    {
        for (int64 Sources : {1, 2, 4, 8})
        {
            Bench->Args({Elements, Sources});
        }
    }
}
}

// A fixed count of updates: the reference's scans of 10^5 elements would otherwise run for minutes
// while the subsystem's updates fill the measuring time.
BENCHMARK(BM_UpdateWithOneSourceMoving)->Apply(Arguments)->Iterations(400)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_UpdateWithNothingMoved)->Apply(Arguments)->Iterations(400)->Unit(benchmark::kMicrosecond)->UseManualTime();

BENCHMARK_MAIN();
