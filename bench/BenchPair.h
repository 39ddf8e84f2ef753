// An engine case and its reference measured side by side in one benchmark: each iteration runs both,
// in alternating order (so the allocator's state favours neither), and the counters give the time of
// each per item and their ratio (engine / reference). Register with ->UseManualTime().
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

namespace TW::Bench
{
// Times the part of a case between Start() and Stop(); setup outside them is not counted.
class FStopwatch
{
public:
    void Start() { Begin = std::chrono::steady_clock::now(); }
    void Stop() { Seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - Begin).count(); }
    double GetSeconds() const { return Seconds; }

private:
    std::chrono::steady_clock::time_point Begin;
    double Seconds = 0.0;
};

// EngineFn and ReferenceFn take an FStopwatch& and do ItemsPerIteration items of work between its
// Start() and Stop().
template <typename EngineFnT, typename ReferenceFnT>
void RunPaired(benchmark::State& State, int64_t ItemsPerIteration, EngineFnT&& EngineFn, ReferenceFnT&& ReferenceFn)
{
    FStopwatch Engine;
    FStopwatch Reference;
    bool bEngineFirst = (State.thread_index() % 2) == 0;
    for (auto _ : State)
    {
        const double Before = Engine.GetSeconds() + Reference.GetSeconds();
        if (bEngineFirst)
        {
            EngineFn(Engine);
            ReferenceFn(Reference);
        }
        else
        {
            ReferenceFn(Reference);
            EngineFn(Engine);
        }
        bEngineFirst = !bEngineFirst;
        State.SetIterationTime(Engine.GetSeconds() + Reference.GetSeconds() - Before);
    }
    const double Items = static_cast<double>(State.iterations()) * static_cast<double>(ItemsPerIteration);
    if (Items <= 0.0) return;
    State.counters["engine_ns"] = benchmark::Counter(Engine.GetSeconds() * 1e9 / Items, benchmark::Counter::kAvgThreads);
    State.counters["ref_ns"] = benchmark::Counter(Reference.GetSeconds() * 1e9 / Items, benchmark::Counter::kAvgThreads);
    State.counters["ratio"] = benchmark::Counter(
        Reference.GetSeconds() > 0.0 ? Engine.GetSeconds() / Reference.GetSeconds() : 0.0, benchmark::Counter::kAvgThreads);
}
}
