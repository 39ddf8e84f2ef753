// The world debugger's spatial streaming capture over 20,000 cells of the built-in grid, one
// registered element in each and one streaming source in the middle whose demand the observed world
// recorded: every cell, every element and the source's range become observations admitted by the frame.
//
// The reference, in the same iterations and in alternating order: a plain loop over the same arrays
// (the grid's cells, its demanded cells, the registered elements) that makes the same cell and target
// observations (keys, labels, positions, counts, loaded states) and pushes them into a fresh
// std::vector reserved for them, with no admission, selection, source attribution or source ranges. "ratio" is engine / reference;
// the goal is within 2.
#include "BenchReference.h"
#include "Capture/RZ_WorldDebugCapture.h"
#include "Capture/RZ_WorldDebugServices.h"
#include "Components/SceneComponent.h"
#include "Engine/URL.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "RZ_SpatialLoadingSubsystem.h"
#include "RZ_SpatialStreamingSourceComponent.h"
#include "RZ_StreamingData.h"
#include "SpatialBenchTypes.h"
#include "UObject/GarbageCollection.h"
#include "UObject/ReflectionBuilder.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int32 CellsX = 200;
constexpr int32 CellsY = 100;
constexpr double CellSize = 4000.0; // the built-in grid's

struct FSpatialScene
{
    UWorld* World = nullptr;
    URZ_SpatialLoadingSubsystem* Streaming = nullptr;

    FSpatialScene()
    {
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("WorldDebugSpatialBench")));
        World->InitWorld();
        World->InitializeActorsForPlay(FURL());
        World->BeginPlay();
        Streaming = World->GetSubsystem<URZ_SpatialLoadingSubsystem>();
        for (int32 Y = 0; Y < CellsY; ++Y)
        {
            for (int32 X = 0; X < CellsX; ++X)
            {
                URZ_SpatialLoadingSubsystem* Owner = Streaming;
                const FVector Position((X - CellsX / 2) * CellSize, (Y - CellsY / 2) * CellSize, 0.0);
                Streaming->RegisterElement(URZ_SpatialLoadingSubsystem::DefaultGridName, FTransform(Position),
                                           [Owner]() -> URZ_StreamingData* { return NewObject<URZBenchStreamingElement>(Owner); });
            }
        }
        // The observed world records the demand the source's arrival calculates.
        URZ_WorldDebugObserver::ObserveWorld(World, 6.0);
        World->SpawnActor<ARZBenchStreamingSource>(ARZBenchStreamingSource::StaticClass(), FTransform(FVector::ZeroVector));
    }
    ~FSpatialScene()
    {
        World->DestroyWorld(false);
        CollectGarbage();
    }
};

// The plain loop: the same cell and target records, pushed as they come.
size_t PlainRecords(const URZ_SpatialLoadingSubsystem& Streaming, std::vector<FRZ_WorldDebugEntry>& Out)
{
    const FString SubsystemKey = Streaming.GetPathName();
    size_t Expected = Streaming.RegisteredElements.Num();
    for (const TPair<FName, FRZ_StreamingGrid>& Grid : Streaming.GetGrids()) Expected += Grid.Value.Cells.Num() + Grid.Value.ActiveCells.Num();
    Out.reserve(Expected);
    for (const TPair<FName, FRZ_StreamingGrid>& Grid : Streaming.GetGrids())
    {
        const FString GridName = Grid.Key.ToString();
        const double Half = Grid.Value.Settings.CellSize * 0.5;
        const auto AddCell = [&](const FRZ_CellKey& Key, const FRZ_CellInfo* Info) {
            FRZ_WorldDebugEntry Cell;
            Cell.Layer = ERZ_WorldDebugLayer::Streaming;
            Cell.Key = FString::Printf(TEXT("cell:%s:%lld,%lld,%lld"), *GridName, static_cast<long long>(Key.X), static_cast<long long>(Key.Y),
                                       static_cast<long long>(Key.Z));
            Cell.Label = FString::Printf(TEXT("%s [%lld,%lld,%lld]"), *GridName, static_cast<long long>(Key.X), static_cast<long long>(Key.Y),
                                         static_cast<long long>(Key.Z));
            Cell.Position = FVector(Key.X * Key.CellSize, Key.Y * Key.CellSize, Key.Z * Key.CellSize);
            Cell.Extent = FVector2D(Half, Half);
            Cell.bCell = true;
            Cell.Grid = GridName;
            Cell.bDemanded = Grid.Value.ActiveCells.Contains(Key);
            if (Info)
            {
                for (const int32 Handle : Info->Handles)
                {
                    const URZ_StreamingData* Data = Streaming.FindElement(Handle);
                    if (!Data) continue;
                    FRZ_WorldDebugEntry Target;
                    Target.Layer = ERZ_WorldDebugLayer::Streaming;
                    Target.Key = SubsystemKey + FString::Printf(TEXT(":native-target:%d"), Handle);
                    Target.Label = FString::Printf(TEXT("Target #%d / %s"), Handle, *Data->GetClass()->GetName());
                    Target.Parent = Cell.Key;
                    Target.Grid = GridName;
                    Target.Position = Cell.Position;
                    Target.bDemanded = Cell.bDemanded;
                    Target.bActive = Data->IsLoaded();
                    ++Cell.Spatial.NativeTargets;
                    Cell.Spatial.NativeLoaded += Target.bActive ? 1 : 0;
                    Out.push_back(MoveTemp(Target));
                }
            }
            Out.push_back(MoveTemp(Cell));
        };
        for (const TPair<FRZ_CellKey, FRZ_CellInfo>& Cell : Grid.Value.Cells) AddCell(Cell.Key, &Cell.Value);
        for (const FRZ_CellKey& Key : Grid.Value.ActiveCells)
        {
            if (!Grid.Value.Cells.Contains(Key)) AddCell(Key, nullptr);
        }
    }
    return Out.size();
}

void BM_SpatialCapture(benchmark::State& State)
{
    FSpatialScene Scene;
    FRZ_WorldDebugQuery Query;
    Query.ObservationLimit = RZWorldDebug::MaxObservationLimit;
    Query.LayerMask = RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::Streaming) | RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::SpatialSources);
    const double Half = CellsX * CellSize;
    const FBox2D Bounds(FVector2D(-Half, -Half), FVector2D(Half, Half));
    int64 Observations = 0;
    int64 PlainCount = 0;
    int64 Runs = 0;
    TW::Bench::RunAgainstReference(
        State,
        [&] {
            FRZ_WorldDebugFrame Frame;
            Frame.Query = Query;
            Frame.CapturedAt = WorldDebugNow();
            RunWorldDebugCaptureHooks(Scene.World, Bounds, Frame, 0, false);
            Observations += Frame.Entries.Num();
            ++Runs;
            benchmark::DoNotOptimize(Frame.Entries.GetData());
        },
        [&] {
            // A fresh output per run, as the frame is.
            std::vector<FRZ_WorldDebugEntry> Plain;
            PlainCount += static_cast<int64>(PlainRecords(*Scene.Streaming, Plain));
            benchmark::DoNotOptimize(Plain.data());
        });
    const double PerRun = Runs > 0 ? static_cast<double>(Runs) : 1.0;
    State.counters["observations"] = static_cast<double>(Observations) / PerRun;
    State.counters["plain_records"] = static_cast<double>(PlainCount) / PerRun;
}
}

BENCHMARK(BM_SpatialCapture)->Iterations(20)->Unit(benchmark::kMillisecond)->UseManualTime();

BENCHMARK_MAIN();
