// The console's suggestions while a person types a value of 10^5 options one character at a time
// (then deletes it again): the console's refresh, which keeps a value list equal to the one it has
// and ranks only what still matches a longer word, beside the full refresh that copies, sorts and
// ranks the whole list at every keystroke (the same rows). Each keystroke asks the provider again,
// as a provider that filters by the typed word makes it. The counters give the time per keystroke of
// each and their ratio (console / full); rows is the last keystroke's row count.

#include "BenchPair.h"

#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "RZ_ConsoleArgumentBuilder.h"
#include "RZ_ConsoleCommandBuilder.h"
#include "RZ_ConsoleDefinitions.h"
#include "RZ_ConsoleExecution.h"
#include "RZ_ConsoleRegistry.h"
#include "RZ_ConsoleSuggestions.h"
#include "RZ_ConsoleValueProvider.h"
#include "UObject/ReflectionBuilder.h"

#include <benchmark/benchmark.h>

// Hands out one list, kept for the provider's life.
class UTwBenchSuggestionProvider : public URZ_ConsoleValueProvider
{
    DECLARE_CLASS(UTwBenchSuggestionProvider, URZ_ConsoleValueProvider)

public:
    UTwBenchSuggestionProvider() { TypeId = TEXT("TwBenchSuggestions"); }
    TSharedRef<const TArray<FRZ_ConsoleOption>> CompleteShared_Implementation(const FRZ_ConsoleValueContext& Query) const override { return Shared; }
    TSharedRef<const TArray<FRZ_ConsoleOption>> Shared = MakeShared<const TArray<FRZ_ConsoleOption>>();
};
IMPLEMENT_CLASS(UTwBenchSuggestionProvider);

class UTwBenchSuggestionCheat : public URZ_ConsoleCheat
{
    DECLARE_CLASS(UTwBenchSuggestionCheat, URZ_ConsoleCheat)

public:
    void Define(URZ_ConsoleCommandBuilder* Command) const override
    {
        Command->Name(TEXT("tw.Bench.Pick"))->Arg(TEXT("Thing"), URZ_ConsoleArgs::Custom(UTwBenchSuggestionProvider::StaticClass()))->Local()->ExecuteByName(TEXT("Run"));
    }
    void Run(URZ_ConsoleExecution* Context, const FString& Thing) {}
};
IMPLEMENT_CLASS(UTwBenchSuggestionCheat).Function("Run", &ThisClass::Run, FUNC_None, {"Context", "Thing"});

namespace
{
struct FSuggestionBench
{
    UWorld* World = nullptr;
    APlayerController* Player = nullptr;

    explicit FSuggestionBench(int32 Options)
    {
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("SuggestionsBench")));
        World->InitWorld();
        Player = World->SpawnActor<APlayerController>(APlayerController::StaticClass());
        URZ_ConsoleRegistry* Registry =
            URZ_ConsoleRegistry::Install(URZ_ConsoleRegistry::BuildFrom({UTwBenchSuggestionProvider::StaticClass(), UTwBenchSuggestionCheat::StaticClass()}));
        auto* Provider = Cast<UTwBenchSuggestionProvider>(Registry->FindProvider(UTwBenchSuggestionProvider::StaticClass()));
        static const TCHAR* const Words[] = {TEXT("oak"), TEXT("birch"), TEXT("stone"), TEXT("iron"), TEXT("reed"), TEXT("moss"), TEXT("clay")};
        TArray<FRZ_ConsoleOption> List;
        List.Reserve(Options);
        for (int32 Index = 0; Index < Options; ++Index)
        {
            FRZ_ConsoleOption& Option = List.AddDefaulted_GetRef();
            Option.Value = FString::Printf(TEXT("%s_%s_%d"), Words[Index % 7], Words[(Index / 7) % 7], Index);
            Option.Label = Option.Value;
        }
        if (Provider) Provider->Shared = MakeShared<const TArray<FRZ_ConsoleOption>>(MoveTemp(List));
    }
};

void BM_TypeAValue(benchmark::State& State)
{
    static FSuggestionBench Bench(static_cast<int32>(State.range(0)));
    // Typed on, then deleted again.
    const FString Word = TEXT("stone_iron_1");
    TArray<FString> Lines;
    for (int32 Length = 0; Length <= Word.Len(); ++Length) Lines.Add(TEXT("tw.Bench.Pick ") + Word.Left(Length));
    for (int32 Length = Word.Len() - 1; Length >= 0; --Length) Lines.Add(TEXT("tw.Bench.Pick ") + Word.Left(Length));
    FRZ_ConsoleSuggestions Console;
    FRZ_ConsoleSuggestions Full;
    Full.SetIncrementalRefresh(false);
    int32 Rows = 0;
    const auto Type = [&](FRZ_ConsoleSuggestions& Suggestions, TW::Bench::FStopwatch& Watch) {
        Watch.Start();
        for (const FString& Line : Lines)
        {
            Suggestions.ForgetValues();
            Suggestions.Update(Bench.Player, Bench.World, Line, Line.Len(), false);
        }
        Watch.Stop();
        Rows = Suggestions.GetSuggestionCount();
    };
    TW::Bench::RunPaired(
        State, Lines.Num(), [&](TW::Bench::FStopwatch& Watch) { Type(Console, Watch); }, [&](TW::Bench::FStopwatch& Watch) { Type(Full, Watch); });
    State.counters["rows"] = Rows;
}
} // namespace

BENCHMARK(BM_TypeAValue)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
