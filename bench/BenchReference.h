// Side-by-side timing of an engine case and the reference a user would pick instead, in one run.
//
//     BENCHMARK(BM_Thing)->UseManualTime();
//     void BM_Thing(benchmark::State& State)
//     {
//         TW::Bench::RunAgainstReference(State, [&] { EngineWay(); }, [&] { PlainWay(); });
//     }
//
// Every iteration runs both, in alternating order (engine first, then reference first), so that the
// allocator's and the caches' state favour neither. The iteration time is the engine's; the counters
// give both means in microseconds ("engine_us", "ref_us") and "ratio" = engine / reference (over the sums).
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

namespace TW::Bench
{
template <typename FunctionType>
double SecondsOf(FunctionType& Function)
{
    const auto Start = std::chrono::steady_clock::now();
    Function();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

// Untimed runs after each pair (clean-up that neither side should be charged for).
template <typename EngineType, typename ReferenceType, typename UntimedType>
void RunAgainstReference(benchmark::State& State, EngineType&& Engine, ReferenceType&& Reference, UntimedType&& Untimed)
{
    double EngineSeconds = 0.0;
    double ReferenceSeconds = 0.0;
    int64_t Iteration = 0;
    for (auto _ : State)
    {
        double EngineTime = 0.0;
        if (Iteration++ % 2 == 0)
        {
            EngineTime = SecondsOf(Engine);
            ReferenceSeconds += SecondsOf(Reference);
        }
        else
        {
            ReferenceSeconds += SecondsOf(Reference);
            EngineTime = SecondsOf(Engine);
        }
        EngineSeconds += EngineTime;
        State.SetIterationTime(EngineTime);
        Untimed();
    }
    const double Count = Iteration > 0 ? static_cast<double>(Iteration) : 1.0;
    State.counters["engine_us"] = EngineSeconds * 1e6 / Count;
    State.counters["ref_us"] = ReferenceSeconds * 1e6 / Count;
    State.counters["ratio"] = ReferenceSeconds > 0.0 ? EngineSeconds / ReferenceSeconds : 0.0;
}

template <typename EngineType, typename ReferenceType>
void RunAgainstReference(benchmark::State& State, EngineType&& Engine, ReferenceType&& Reference)
{
    RunAgainstReference(State, Engine, Reference, [] {});
}
}
