// Name table speed: looking up names that exist (the common case: every FName made from a literal
// or a loaded text), and making names the table has not seen. The reference is what a user would
// write instead: a std::unordered_map from text to index under a std::shared_mutex (shared for
// finding, exclusive for adding), run side by side with the table in one benchmark ("ratio" is
// the name table's time over the map's).
#include "BenchPair.h"

#include "CoreMinimal.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace
{
using TW::Bench::FStopwatch;
using TW::Bench::RunPaired;

constexpr int32 NamesPerStep = 256;

// Text to index under a reader-writer lock, looked up by string_view without a copy.
class FLockedNameMap
{
public:
    uint32 FindOrAdd(std::string_view Text)
    {
        {
            std::shared_lock Lock(Mutex);
            const auto Found = Map.find(Text);
            if (Found != Map.end()) return Found->second;
        }
        std::unique_lock Lock(Mutex);
        return Map.try_emplace(std::string(Text), static_cast<uint32>(Map.size())).first->second;
    }

private:
    struct FHash
    {
        using is_transparent = void;
        size_t operator()(std::string_view Text) const { return std::hash<std::string_view>()(Text); }
    };
    std::shared_mutex Mutex;
    std::unordered_map<std::string, uint32, FHash, std::equal_to<>> Map;
};

const std::vector<std::string>& KnownTexts()
{
    static const std::vector<std::string> Texts = [] {
        std::vector<std::string> Out;
        for (int I = 0; I < 4096; ++I) Out.push_back("Bench.Existing.Name" + std::to_string(I));
        for (const std::string& T : Out) FName(T.c_str());
        return Out;
    }();
    return Texts;
}

void BM_FindExistingName(benchmark::State& State)
{
    const std::vector<std::string>& Texts = KnownTexts();
    static FLockedNameMap Reference;
    for (const std::string& T : Texts) Reference.FindOrAdd(T);
    size_t EngineNext = static_cast<size_t>(State.thread_index()) * 97;
    size_t ReferenceNext = EngineNext;
    RunPaired(
        State, NamesPerStep,
        [&](FStopwatch& Watch) {
            Watch.Start();
            for (int32 K = 0; K < NamesPerStep; ++K)
            {
                FName Name(Texts[EngineNext++ & 4095].c_str());
                benchmark::DoNotOptimize(Name);
            }
            Watch.Stop();
        },
        [&](FStopwatch& Watch) {
            Watch.Start();
            for (int32 K = 0; K < NamesPerStep; ++K) benchmark::DoNotOptimize(Reference.FindOrAdd(Texts[ReferenceNext++ & 4095].c_str()));
            Watch.Stop();
        });
}
BENCHMARK(BM_FindExistingName)->ThreadRange(1, 8)->UseManualTime();

// The same names in another letter case: found through the case-insensitive comparison entry.
void BM_FindExistingNameOtherCase(benchmark::State& State)
{
    std::vector<std::string> Upper = KnownTexts();
    for (std::string& T : Upper)
        for (char& C : T) C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
    for (const std::string& T : Upper) FName(T.c_str());
    size_t I = 0;
    for (auto _ : State)
    {
        FName Name(Upper[I & 4095].c_str());
        benchmark::DoNotOptimize(Name);
        ++I;
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_FindExistingNameOtherCase);

void BM_FindExistingNameWithNumber(benchmark::State& State)
{
    std::vector<std::string> Numbered;
    for (int I = 0; I < 4096; ++I) Numbered.push_back("Bench.Numbered_" + std::to_string(I));
    for (const std::string& T : Numbered) FName(T.c_str());
    size_t I = 0;
    for (auto _ : State)
    {
        FName Name(Numbered[I & 4095].c_str());
        benchmark::DoNotOptimize(Name);
        ++I;
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_FindExistingNameWithNumber);

std::atomic<uint64> NewNameCounter{0};

void BM_MakeNewName(benchmark::State& State)
{
    static FLockedNameMap Reference;
    char Buffer[64];
    RunPaired(
        State, NamesPerStep,
        [&](FStopwatch& Watch) {
            Watch.Start();
            for (int32 K = 0; K < NamesPerStep; ++K)
            {
                std::snprintf(Buffer, sizeof(Buffer), "Bench.New.%llu.Entry", static_cast<unsigned long long>(NewNameCounter.fetch_add(1)));
                FName Name(Buffer);
                benchmark::DoNotOptimize(Name);
            }
            Watch.Stop();
        },
        [&](FStopwatch& Watch) {
            Watch.Start();
            for (int32 K = 0; K < NamesPerStep; ++K)
            {
                std::snprintf(Buffer, sizeof(Buffer), "Bench.New.%llu.Entry", static_cast<unsigned long long>(NewNameCounter.fetch_add(1)));
                benchmark::DoNotOptimize(Reference.FindOrAdd(Buffer));
            }
            Watch.Stop();
        });
}
BENCHMARK(BM_MakeNewName)->ThreadRange(1, 8)->UseManualTime();

void BM_NameToString(benchmark::State& State)
{
    const FName Name("Bench.Existing.Name_17");
    for (auto _ : State)
    {
        FString Text = Name.ToString();
        benchmark::DoNotOptimize(Text);
    }
}
BENCHMARK(BM_NameToString);

void BM_NameCompareLexical(benchmark::State& State)
{
    const FName A("Bench.Existing.Name100");
    const FName B("Bench.Existing.Name101");
    for (auto _ : State) benchmark::DoNotOptimize(A.Compare(B));
}
BENCHMARK(BM_NameCompareLexical);
}

BENCHMARK_MAIN();
