// Map marker costs against what a user would write instead.
//
// BM_AddAndRemoveMarkers/N: N markers added to a map manager (fresh handles, no archetype), then
// removed in an order that walks the list from both ends; the reference is a plain array of the
// same marker fields with a handle-to-index hash map and swap removal. Counters: ns per add and
// remove pair for each, and engine / reference. The manager's cost includes its fast-array
// bookkeeping and its events; its log is held at Warning, so the per-marker Log lines are not written.
#include "Logging/LogMacros.h"
#include "RZWorldMapLog.h"
#include "RZ_MapManager.h"
#include "UObject/GarbageCollection.h"

#include "BenchPair.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

namespace
{
struct FPlainMarker
{
    uint32_t Handle = 0;
    FVector Location = FVector::ZeroVector;
    FRotator Rotation = FRotator::ZeroRotator;
    FText DisplayName;
};

// The order in which the markers leave: alternately the oldest and the newest still there.
std::vector<int32_t> RemovalOrder(int32_t Count)
{
    std::vector<int32_t> Order;
    Order.reserve(static_cast<size_t>(Count));
    for (int32_t Low = 0, High = Count - 1; Low <= High; ++Low, --High)
    {
        Order.push_back(Low);
        if (High != Low) Order.push_back(High);
    }
    return Order;
}
}

static void BM_AddAndRemoveMarkers(benchmark::State& State)
{
    const int32_t Count = static_cast<int32_t>(State.range(0));
    const std::vector<int32_t> Order = RemovalOrder(Count);
    LogRZWorldMap.SetVerbosity(ELogVerbosity::Warning);

    auto Engine = [&](TW::Bench::FStopwatch& Watch) {
        URZ_MapManager* Manager = NewObject<URZ_MapManager>();
        std::vector<FRZ_MarkerHandle> Handles(static_cast<size_t>(Count));
        Watch.Start();
        for (int32_t Index = 0; Index < Count; ++Index)
        {
            FRZ_MarkerSpec Spec;
            Spec.Transform = FTransform(FVector(Index, -Index, 0.0));
            Handles[static_cast<size_t>(Index)] = Manager->AddMarker(Spec);
        }
        for (const int32_t Index : Order) Manager->RemoveMarker(Handles[static_cast<size_t>(Index)]);
        Watch.Stop();
        benchmark::DoNotOptimize(Manager->GetMarkerCount());
        Manager->MarkAsGarbage();
    };
    auto Reference = [&](TW::Bench::FStopwatch& Watch) {
        std::vector<FPlainMarker> Items;
        std::unordered_map<uint32_t, int32_t> Index;
        std::vector<uint32_t> Handles(static_cast<size_t>(Count));
        std::mt19937 Random(7);
        Watch.Start();
        for (int32_t I = 0; I < Count; ++I)
        {
            uint32_t Handle = 0;
            while (Handle == 0 || Index.count(Handle) != 0) Handle = static_cast<uint32_t>(Random());
            FPlainMarker Marker;
            Marker.Handle = Handle;
            Marker.Location = FVector(I, -I, 0.0);
            Index.emplace(Handle, static_cast<int32_t>(Items.size()));
            Items.push_back(std::move(Marker));
            Handles[static_cast<size_t>(I)] = Handle;
        }
        for (const int32_t I : Order)
        {
            const auto Found = Index.find(Handles[static_cast<size_t>(I)]);
            if (Found == Index.end()) continue;
            const int32_t Slot = Found->second;
            Index.erase(Found);
            if (Slot != static_cast<int32_t>(Items.size()) - 1)
            {
                Items[static_cast<size_t>(Slot)] = std::move(Items.back());
                Index[Items[static_cast<size_t>(Slot)].Handle] = Slot;
            }
            Items.pop_back();
        }
        Watch.Stop();
        benchmark::DoNotOptimize(Items.size());
    };
    TW::Bench::RunPaired(State, Count, Engine, Reference);
    CollectGarbage();
}
BENCHMARK(BM_AddAndRemoveMarkers)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
