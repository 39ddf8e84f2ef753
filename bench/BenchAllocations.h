#pragma once

// Counts the heap allocations of the whole process while an FAllocationCount lives: Support/BenchAllocations.cpp
// replaces the global operator new of the benches that link it (bench/CMakeLists.txt names them).
#include "BenchPair.h"

#include <cstdint>

namespace TW::Bench
{
class FAllocationCount
{
public:
    FAllocationCount();
    ~FAllocationCount();
    FAllocationCount(const FAllocationCount&) = delete;
    FAllocationCount& operator=(const FAllocationCount&) = delete;

    // The allocations since this count began.
    int64_t Get() const;

private:
    int64_t Start = 0;
};

// Frames of an engine case against its reference, side by side (RunPaired, one frame an item), after
// three frames of each that let both grow to the frame's size; the counter "allocs_per_frame" is the
// engine frame's heap allocations. EngineT and ReferenceT have a Frame().
template <typename EngineT, typename ReferenceT>
void RunFramesPaired(benchmark::State& State, EngineT& Engine, ReferenceT& Reference)
{
    for (int32_t I = 0; I < 3; ++I)
    {
        Engine.Frame();
        Reference.Frame();
    }
    int64_t Frames = 0;
    int64_t Allocations = 0;
    RunPaired(
        State, 1,
        [&](FStopwatch& Watch) {
            const FAllocationCount Count;
            Watch.Start();
            Engine.Frame();
            Watch.Stop();
            Allocations += Count.Get();
            ++Frames;
        },
        [&](FStopwatch& Watch) {
            Watch.Start();
            Reference.Frame();
            Watch.Stop();
        });
    State.counters["allocs_per_frame"] = benchmark::Counter(Frames ? static_cast<double>(Allocations) / static_cast<double>(Frames) : 0.0);
}
}
