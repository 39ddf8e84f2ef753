// The spatial loading subsystem's update with 1 to 8 streaming sources over 10^3 to 10^5 elements
// at a fixed density (ten elements per cell of the built-in grid, the world growing with the count).
// Moved: one source steps one cell per update, so the cells at its leading and trailing edges change.
// Still: an update where nothing moved. Both should cost the same for every element count: an
// update looks only at the cells that changed, never at every registered element.
#include "Components/SceneComponent.h"
#include "Engine/URL.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "RZ_SpatialLoadingSubsystem.h"
#include "RZ_SpatialStreamingSourceComponent.h"
#include "RZ_StreamingData.h"
#include "UObject/GarbageCollection.h"
#include "UObject/ReflectionBuilder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

class URZBenchStreamingElement : public URZ_StreamingData
{
    DECLARE_CLASS(URZBenchStreamingElement, URZ_StreamingData)

public:
    void Load(URZ_SpatialLoadingSubsystem*) override { bLoaded = true; }
    void Unload(URZ_SpatialLoadingSubsystem*) override { bLoaded = false; }
    bool IsLoaded() const override { return bLoaded; }
    void Release(URZ_SpatialLoadingSubsystem*) override {}

    bool bLoaded = false;
};
IMPLEMENT_CLASS(URZBenchStreamingElement);

class ARZBenchStreamingSource : public AActor
{
    DECLARE_CLASS(ARZBenchStreamingSource, AActor)

public:
    ARZBenchStreamingSource()
    {
        RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
        Source = CreateDefaultSubobject<URZ_SpatialStreamingSourceComponent>(TEXT("Source"));
    }
    TObjectPtr<URZ_SpatialStreamingSourceComponent> Source;
};
IMPLEMENT_CLASS(ARZBenchStreamingSource).Property("Source", &ThisClass::Source, CPF_None);

namespace
{
constexpr double CellSize = 4000.0; // the built-in grid
constexpr int32 ElementsPerCell = 10;

struct FStreamingScene
{
    UWorld* World = nullptr;
    URZ_SpatialLoadingSubsystem* Subsystem = nullptr;
    std::vector<ARZBenchStreamingSource*> Sources;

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

void BM_UpdateWithOneSourceMoving(benchmark::State& State)
{
    FStreamingScene Scene(static_cast<int32>(State.range(0)), static_cast<int32>(State.range(1)));
    int32 Step = 0;
    for (auto _ : State)
    {
        // One source steps a cell east or back west; the timer's tick refreshes it and updates.
        ARZBenchStreamingSource* Moving = Scene.Sources[Step % Scene.Sources.size()];
        const double Direction = (Step / Scene.Sources.size()) % 2 == 0 ? 1.0 : -1.0;
        Moving->SetActorLocation(Moving->GetActorLocation() + FVector(Direction * CellSize, 0.0, 0.0));
        Scene.World->Tick(LEVELTICK_All, 2.0f);
        ++Step;
    }
    State.counters["elements"] = static_cast<double>(State.range(0));
}

void BM_UpdateWithNothingMoved(benchmark::State& State)
{
    FStreamingScene Scene(static_cast<int32>(State.range(0)), static_cast<int32>(State.range(1)));
    for (auto _ : State)
    {
        Scene.Subsystem->UpdateElements();
    }
    State.counters["elements"] = static_cast<double>(State.range(0));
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

BENCHMARK(BM_UpdateWithOneSourceMoving)->Apply(Arguments)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateWithNothingMoved)->Apply(Arguments)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
