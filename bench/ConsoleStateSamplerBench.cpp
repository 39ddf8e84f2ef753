// The console's state summary reading every registered console variable: N extra variables (a quarter
// of them away from their defaults) beside the program's own, sampled by the state sampler call after
// call until every item was read once, beside a plain loop over the same variables (found once) that
// reads each value and compares it with the variable's default text. Both runs alternate which goes
// first; the counters give the time per variable of each and their ratio (sampler / loop), and
// max_call_us the longest single sampler call, which the per-call budget (0.5 ms building, 1 ms
// sampling) bounds.

#include "BenchPair.h"

#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "HAL/IConsoleManager.h"
#include "HAL/PlatformTime.h"
#include "RZ_ConsoleRegistry.h"
#include "RZ_ConsoleStateSampler.h"
#include "UObject/GarbageCollection.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace
{
constexpr uint32 EveryCategory = (1u << 14) - 1;

struct FBenchWorld
{
    UWorld* World = nullptr;
    APlayerController* Player = nullptr;

    FBenchWorld()
    {
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("StateSamplerBench")));
        World->InitWorld();
        World->InitializeActorsForPlay(FURL(TEXT("StateSamplerBench")));
        World->BeginPlay();
        Player = World->SpawnActor<APlayerController>(APlayerController::StaticClass());
    }
};

FBenchWorld& BenchWorld()
{
    static FBenchWorld World;
    return World;
}

void RegisterVariables(int32 Num)
{
    static int32 Registered = 0;
    for (; Registered < Num; ++Registered)
    {
        const FString Name = FString::Printf(TEXT("bench.state.var%05d"), Registered);
        IConsoleVariable* Variable = IConsoleManager::Get().RegisterConsoleVariable(*Name, 0, TEXT("A bench variable."));
        if (Registered % 4 == 0) Variable->Set(1, ECVF_SetByConsole);
    }
}

void BM_SampleEveryConsoleVariable(benchmark::State& State)
{
    const int32 Num = static_cast<int32>(State.range(0));
    RegisterVariables(Num);
    FBenchWorld& Bench = BenchWorld();
    // A new registry takes a new inventory, with the variables registered for this run.
    URZ_ConsoleRegistry::Install(URZ_ConsoleRegistry::BuildFrom({}));
    FRZ_ConsoleStateSampler Sampler;
    double Offset = 0.0;
    Sampler.Clock = [&Offset] { return FPlatformTime::Seconds() + Offset; };
    for (int32 Call = 0; Call < 100000 && (Call == 0 || Sampler.IsBuilding() || Sampler.GetNumNotYetSampled() > 0); ++Call)
    {
        Sampler.Sample(Bench.Player, EveryCategory, false);
    }
    const int32 Items = Sampler.GetItems().Num();
    std::vector<IConsoleVariable*> Variables;
    for (const FRZ_ConsoleStateItem& Item : Sampler.GetItems())
    {
        if (IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(*Item.Id, false)) Variables.push_back(Variable);
    }
    const int32 CallsPerRound = (Items + FRZ_ConsoleStateSampler::MaxVisitsPerCall - 1) / FRZ_ConsoleStateSampler::MaxVisitsPerCall;
    double LongestCall = 0.0;
    int64_t NonDefault = 0;
    TW::Bench::RunPaired(
        State, Items,
        [&](TW::Bench::FStopwatch& Watch) {
            Offset += 1.0;
            Watch.Start();
            for (int32 Call = 0; Call < CallsPerRound; ++Call)
            {
                const auto Begin = std::chrono::steady_clock::now();
                Sampler.Sample(Bench.Player, EveryCategory, false);
                LongestCall = std::max(LongestCall, std::chrono::duration<double>(std::chrono::steady_clock::now() - Begin).count());
            }
            Watch.Stop();
            benchmark::DoNotOptimize(Sampler.GetEntries().Num());
        },
        [&](TW::Bench::FStopwatch& Watch) {
            Watch.Start();
            int64_t Count = 0;
            for (IConsoleVariable* Variable : Variables)
            {
                if (!Variable->GetString().Equals(Variable->GetDefaultValue(), ESearchCase::IgnoreCase)) ++Count;
            }
            Watch.Stop();
            NonDefault = Count;
        });
    benchmark::DoNotOptimize(NonDefault);
    State.counters["variables"] = Items;
    State.counters["calls_per_round"] = CallsPerRound;
    State.counters["max_call_us"] = LongestCall * 1e6;
}
} // namespace

BENCHMARK(BM_SampleEveryConsoleVariable)->Arg(1000)->Arg(4000)->UseManualTime();

BENCHMARK_MAIN();
