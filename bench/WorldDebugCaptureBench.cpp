// One world-debugger capture of 16,384 and 65,536 observations over 1,024 and 10,240 cells: a
// capture hook adds the observations (spread over the three layers counted into cells) and the
// cells through the frame's admission, then the capture trims to the budget (here everything fits)
// and derives every cell's indicators.
//
// The reference, in the same iterations and in alternating order: a plain loop that makes the same
// records and pushes them into a std::vector, with no admission, budget or indicators. "ratio" is
// engine / reference. "extra_allocs_per_obs" is the capture's heap allocations beyond the
// reference's, per observation: the arrays' growth only, so it stays far below one.
#include "BenchAllocations.h"
#include "BenchReference.h"
#include "Capture/RZ_WorldDebugCapture.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr ERZ_WorldDebugLayer CountedLayers[] = {ERZ_WorldDebugLayer::PCG, ERZ_WorldDebugLayer::Locations, ERZ_WorldDebugLayer::Construction};

// What the hook adds: Observations centres and Cells cells on a square of the same size.
struct FBenchScene
{
    int32 Observations = 0;
    int32 Cells = 0;
};
FBenchScene GScene;

constexpr double WorldHalf = 400000.0;

template <typename SinkType>
void MakeRecords(const FBenchScene& Scene, SinkType&& Sink)
{
    const int32 CellsPerRow = FMath::Max(1, static_cast<int32>(FMath::Sqrt(static_cast<double>(Scene.Cells))));
    const double CellSize = 2.0 * WorldHalf / CellsPerRow;
    for (int32 Index = 0; Index < Scene.Cells; ++Index)
    {
        FRZ_WorldDebugEntry Cell;
        Cell.Key = FString::Printf(TEXT("cell:Main:%d,%d,0"), Index % CellsPerRow, Index / CellsPerRow);
        Cell.Layer = ERZ_WorldDebugLayer::Streaming;
        Cell.bCell = true;
        Cell.State = ERZ_WorldDebugState::Present;
        Cell.Position = FVector(-WorldHalf + (Index % CellsPerRow + 0.5) * CellSize, -WorldHalf + (Index / CellsPerRow + 0.5) * CellSize, 0.0);
        Cell.Extent = FVector2D(CellSize * 0.5, CellSize * 0.5);
        Sink(MoveTemp(Cell));
    }
    uint32 Random = 12345;
    const auto Next = [&Random] {
        Random = Random * 1664525u + 1013904223u;
        return (static_cast<double>(Random >> 8) / 16777216.0) * 2.0 - 1.0;
    };
    for (int32 Index = 0; Index < Scene.Observations; ++Index)
    {
        FRZ_WorldDebugEntry Entry;
        Entry.Key = FString::Printf(TEXT("/Game/Bench.Bench:Actor_%d"), Index);
        Entry.Layer = CountedLayers[Index % 3];
        Entry.State = (Index % 5) ? ERZ_WorldDebugState::Present : ERZ_WorldDebugState::Absent;
        Entry.Position = FVector(Next() * WorldHalf, Next() * WorldHalf, 0.0);
        Sink(MoveTemp(Entry));
    }
}

void CaptureBenchRecords(UWorld*, const FBox2D&, FRZ_WorldDebugFrame& Frame)
{
    MakeRecords(GScene, [&Frame](FRZ_WorldDebugEntry&& Entry) { Frame.AddEntry(MoveTemp(Entry)); });
}

FRZ_WorldDebugCaptureHook BenchHook()
{
    FRZ_WorldDebugCaptureHook Hook;
    Hook.Capture = &CaptureBenchRecords;
    return Hook;
}
const TRZ_WorldDebugRegistration<FRZ_WorldDebugCaptureHook> GBenchHook(GetWorldDebugCaptureHookRegistry(), TEXT("bench.Records"), BenchHook(), 1000);

FEngineLoop& BenchLoop()
{
    static FEngineLoop Loop;
    static const bool bStarted = Loop.Init(FEngineLoop::FInitParams());
    check(bStarted);
    return Loop;
}

void BM_Capture(benchmark::State& State)
{
    UWorld* World = BenchLoop().GetWorld();
    GScene.Observations = static_cast<int32>(State.range(0));
    GScene.Cells = static_cast<int32>(State.range(1));
    FRZ_WorldDebugQuery Query;
    Query.ObservationLimit = 65536;
    const FBox2D Bounds(FVector2D(-WorldHalf, -WorldHalf), FVector2D(WorldHalf, WorldHalf));
    int64 Kept = 0;
    int64 EngineAllocations = 0;
    int64 ReferenceAllocations = 0;
    int64 Captures = 0;
    TW::Bench::RunAgainstReference(
        State,
        [&] {
            TW::Bench::FAllocationCount Count;
            FRZ_WorldDebugFrame Frame = FRZ_WorldDebugCapture::Capture(World, Bounds, Query);
            EngineAllocations += Count.Get();
            ++Captures;
            Kept += Frame.Entries.Num();
            benchmark::DoNotOptimize(Frame.Entries.GetData());
        },
        [&] {
            TW::Bench::FAllocationCount Count;
            std::vector<FRZ_WorldDebugEntry> Records;
            MakeRecords(GScene, [&Records](FRZ_WorldDebugEntry&& Entry) { Records.push_back(MoveTemp(Entry)); });
            ReferenceAllocations += Count.Get();
            benchmark::DoNotOptimize(Records.data());
        });
    const double PerCapture = Captures > 0 ? static_cast<double>(Captures) : 1.0;
    State.counters["kept"] = static_cast<double>(Kept) / PerCapture;
    State.counters["extra_allocs_per_obs"] =
        static_cast<double>(EngineAllocations - ReferenceAllocations) / PerCapture / static_cast<double>(GScene.Observations + GScene.Cells);
}
}

BENCHMARK(BM_Capture)
    ->Args({16384, 1024})
    ->Args({16384, 10240})
    ->Args({65536, 1024})
    ->Args({65536, 10240})
    ->Iterations(12)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

BENCHMARK_MAIN();
