// The performance timers started and stopped from 1 to 8 threads at once (each thread its own
// timer, as each call site has its own), against what a caller would write instead: a clock read
// and a duration pushed to a plain vector under one std::mutex. Two engine cases: a call site's
// timer reference (no lock after its first start) and the timers by name (the timers' lock each
// call). Side by side per thread, ratio printed.
#include "BenchPair.h"

#include "CoreMinimal.h"
#include "Performance/TarnwickPerformanceDebugMenu.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

namespace
{
using TW::Bench::FStopwatch;
using TW::Bench::RunPaired;
using FTimers = UTarnwickPerformanceDebugMenu;

constexpr int64_t PairsPerIteration = 256;
constexpr size_t RingSize = 30;

// The reference: a start time per thread and every thread's last durations in one vector, all under
// one mutex.
struct FMutexTimers
{
    std::mutex Lock;
    std::vector<double> StartTimes = std::vector<double>(64, 0.0);
    std::vector<double> Durations;
    size_t Next = 0;

    static double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }
    void Start(int Thread)
    {
        const std::lock_guard<std::mutex> Guard(Lock);
        StartTimes[static_cast<size_t>(Thread)] = Now();
    }
    double Stop(int Thread)
    {
        const std::lock_guard<std::mutex> Guard(Lock);
        const double Ms = (Now() - StartTimes[static_cast<size_t>(Thread)]) * 1000.0;
        if (Durations.size() < RingSize * 64) Durations.push_back(Ms);
        else Durations[Next++ % Durations.size()] = Ms;
        return Ms;
    }
};

FMutexTimers& Reference()
{
    static FMutexTimers Timers;
    return Timers;
}

FName ThreadTimerName(int Thread)
{
    return FName(*FString::Printf(TEXT("BenchTimer%d"), Thread));
}

// The reference's side of each pair: as many starts and stops of the thread's slot under one mutex.
void TimeReferencePairs(FStopwatch& Watch, int Thread, double& Sink)
{
    Watch.Start();
    for (int64_t I = 0; I < PairsPerIteration; ++I)
    {
        Reference().Start(Thread);
        Sink += Reference().Stop(Thread);
    }
    Watch.Stop();
}

void BM_TimerReferences(benchmark::State& State)
{
    const int Thread = State.thread_index();
    FTimers::FTimerRef Ref(ThreadTimerName(Thread), FName(TEXT("Bench")));
    double Sink = 0.0;
    RunPaired(
        State, PairsPerIteration,
        [&](FStopwatch& Watch) {
            Watch.Start();
            for (int64_t I = 0; I < PairsPerIteration; ++I)
            {
                FTimers::StartTimer(Ref);
                Sink += FTimers::StopTimer(Ref);
            }
            Watch.Stop();
        },
        [&](FStopwatch& Watch) { TimeReferencePairs(Watch, Thread, Sink); });
    benchmark::DoNotOptimize(Sink);
}
BENCHMARK(BM_TimerReferences)->ThreadRange(1, 8)->UseManualTime();

void BM_TimersByName(benchmark::State& State)
{
    const int Thread = State.thread_index();
    const FName Name = ThreadTimerName(Thread);
    const FName Category(TEXT("Bench"));
    double Sink = 0.0;
    RunPaired(
        State, PairsPerIteration,
        [&](FStopwatch& Watch) {
            Watch.Start();
            for (int64_t I = 0; I < PairsPerIteration; ++I)
            {
                FTimers::TryStartTimer(Name, Category);
                Sink += FTimers::TryStopTimer(Name, Category);
            }
            Watch.Stop();
        },
        [&](FStopwatch& Watch) { TimeReferencePairs(Watch, Thread, Sink); });
    benchmark::DoNotOptimize(Sink);
}
BENCHMARK(BM_TimersByName)->ThreadRange(1, 8)->UseManualTime();
}

BENCHMARK_MAIN();
