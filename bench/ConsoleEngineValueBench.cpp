// The console's engine value provider completing actor names in a world of N actors: its incremental
// scan, asked call after call until the full list is published (each call at most 1024 steps and about
// 1 ms), beside a plain full scan of the same actors that builds the same list (names unique ignoring
// case) in one go. Both runs alternate which goes first; the counters give the time per actor of each
// and their ratio (provider / plain scan), calls the number of completion calls until the list is
// whole, first_call_us the first call, max_call_us the longest single call (the console reads the
// provider's list through CompleteShared, so a call costs its scan steps, not a copy of the list
// gathered so far) and plain_us the plain scan, which holds the frame for all of its time.

#include "BenchPair.h"

#include "Debug/Console/Providers/RZ_ConsoleEngineValueProvider.h"
#include "Engine/Level.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "GameFramework/PlayerController.h"
#include "UObject/Package.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace
{
struct FBenchWorld
{
    UWorld* World = nullptr;
    APlayerController* Player = nullptr;

    explicit FBenchWorld(int32 Actors)
    {
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("EngineValueBench")));
        World->InitWorld();
        Player = World->SpawnActor<APlayerController>(APlayerController::StaticClass());
        for (int32 Index = 0; Index < Actors; ++Index) World->SpawnActor<AActor>();
    }
};

FBenchWorld& BenchWorld(int32 Actors)
{
    static FBenchWorld World(Actors);
    return World;
}

void BM_CompleteActorNames(benchmark::State& State)
{
    const int32 Actors = static_cast<int32>(State.range(0));
    FBenchWorld& Bench = BenchWorld(Actors);
    FRZ_ConsoleValueContext Query;
    Query.Player = Bench.Player;
    double LongestCall = 0.0;
    double FirstCall = 0.0;
    double PlainSeconds = 0.0;
    int32 Calls = 0;
    int32 Offered = 0;
    TW::Bench::RunPaired(
        State, Actors,
        [&](TW::Bench::FStopwatch& Watch) {
            // A new provider starts a new scan.
            URZ_ConsoleEngineValueProvider* Provider = NewObject<URZ_ConsoleEngineValueProvider>(GetTransientPackage());
            Provider->Source = ERZ_ConsoleEngineValueSource::ActorNames;
            Provider->ClassConstraint = AActor::StaticClass();
            Provider->AddToRoot();
            Calls = 0;
            Watch.Start();
            do
            {
                const auto Begin = std::chrono::steady_clock::now();
                Offered = Provider->CompleteShared(Query)->Num();
                const double Call = std::chrono::duration<double>(std::chrono::steady_clock::now() - Begin).count();
                LongestCall = std::max(LongestCall, Call);
                if (Calls == 0) FirstCall = Call;
                ++Calls;
            } while (Provider->IsPending(Query));
            Watch.Stop();
            Provider->RemoveFromRoot();
        },
        [&](TW::Bench::FStopwatch& Watch) {
            Watch.Start();
            const auto Begin = std::chrono::steady_clock::now();
            TSet<FString> Seen;
            TArray<FRZ_ConsoleOption> Options;
            // Room for every actor up front, as the provider makes it.
            int32 Elements = 0;
            for (const ULevel* Level : Bench.World->GetLevels()) Elements += Level->Actors.Num();
            Seen.Reserve(Elements);
            Options.Reserve(Elements);
            for (const ULevel* Level : Bench.World->GetLevels())
            {
                for (const AActor* Actor : Level->Actors)
                {
                    if (!Actor || Actor->IsGarbage()) continue;
                    const FString Name = Actor->GetName();
                    bool bAlready = false;
                    Seen.Add(Name.ToLower(), &bAlready);
                    if (bAlready) continue;
                    FRZ_ConsoleOption& Option = Options.AddDefaulted_GetRef();
                    Option.Value = Name;
                    Option.Label = Name;
                    Option.Detail = Actor->GetClass()->GetName();
                    Option.Identity = FName(*Name);
                }
            }
            PlainSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Begin).count();
            Watch.Stop();
            benchmark::DoNotOptimize(Options.Num());
        });
    State.counters["offered"] = Offered;
    State.counters["calls"] = Calls;
    State.counters["max_call_us"] = LongestCall * 1e6;
    State.counters["first_call_us"] = FirstCall * 1e6;
    State.counters["plain_us"] = PlainSeconds * 1e6;
}
} // namespace

BENCHMARK(BM_CompleteActorNames)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
