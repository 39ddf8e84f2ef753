// Name table speed: looking up names that exist (the common case: every FName made from a literal
// or a loaded text), and making names the table has not seen. The reference is what a user would
// write instead: a std::unordered_map from text to index under a std::shared_mutex (shared for
// finding, exclusive for adding), run side by side with the table in one benchmark ("ratio" is
// the name table's time over the map's).
#include "BenchPair.h"

#include "CoreMinimal.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cctype>
#include <strings.h>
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

struct FTextHash
{
    using is_transparent = void;
    size_t operator()(std::string_view Text) const { return std::hash<std::string_view>()(Text); }
};

// Hash and equality that ignore ASCII letter case, as a user keeping case-blind names would write them.
struct FCaselessTextHash
{
    using is_transparent = void;
    size_t operator()(std::string_view Text) const
    {
        size_t Hash = 14695981039346656037ull;
        for (const char C : Text) Hash = (Hash ^ static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(C)))) * 1099511628211ull;
        return Hash;
    }
};
struct FCaselessTextEqual
{
    using is_transparent = void;
    bool operator()(std::string_view A, std::string_view B) const
    {
        return A.size() == B.size() && strncasecmp(A.data(), B.data(), A.size()) == 0;
    }
};

// Text to index under a reader-writer lock, looked up by string_view without a copy.
template <typename HashT = FTextHash, typename EqualT = std::equal_to<>>
class TLockedNameMap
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
    std::shared_mutex Mutex;
    std::unordered_map<std::string, uint32, HashT, EqualT> Map;
};
using FLockedNameMap = TLockedNameMap<>;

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

// Finds each text of Texts (already in both) NamesPerStep at a time in the name table and in Reference.
template <typename MapT>
void RunFindPaired(benchmark::State& State, const std::vector<std::string>& Texts, MapT& Reference)
{
    size_t EngineNext = 0;
    size_t ReferenceNext = 0;
    const size_t Mask = Texts.size() - 1;
    RunPaired(
        State, NamesPerStep,
        [&](FStopwatch& Watch) {
            Watch.Start();
            for (int32 K = 0; K < NamesPerStep; ++K)
            {
                FName Name(Texts[EngineNext++ & Mask].c_str());
                benchmark::DoNotOptimize(Name);
            }
            Watch.Stop();
        },
        [&](FStopwatch& Watch) {
            Watch.Start();
            for (int32 K = 0; K < NamesPerStep; ++K) benchmark::DoNotOptimize(Reference.FindOrAdd(Texts[ReferenceNext++ & Mask].c_str()));
            Watch.Stop();
        });
}

// The same names in another letter case: found through the case-insensitive comparison entry. The
// reference is a map whose hash and equality ignore case, holding the names as first written.
void BM_FindExistingNameOtherCase(benchmark::State& State)
{
    TLockedNameMap<FCaselessTextHash, FCaselessTextEqual> Reference;
    for (const std::string& T : KnownTexts()) Reference.FindOrAdd(T);
    std::vector<std::string> Upper = KnownTexts();
    for (std::string& T : Upper)
        for (char& C : T) C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
    for (const std::string& T : Upper) FName(T.c_str());
    RunFindPaired(State, Upper, Reference);
}
BENCHMARK(BM_FindExistingNameOtherCase)->UseManualTime();

// Names ending in "_<number>": the table keeps one base text and the number apart; the reference keeps
// each whole text.
void BM_FindExistingNameWithNumber(benchmark::State& State)
{
    std::vector<std::string> Numbered;
    for (int I = 0; I < 4096; ++I) Numbered.push_back("Bench.Numbered_" + std::to_string(I));
    for (const std::string& T : Numbered) FName(T.c_str());
    FLockedNameMap Reference;
    for (const std::string& T : Numbered) Reference.FindOrAdd(T);
    RunFindPaired(State, Numbered, Reference);
}
BENCHMARK(BM_FindExistingNameWithNumber)->UseManualTime();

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

// A name's text, against copying the text out of a plain table of strings by index.
void BM_NameToString(benchmark::State& State)
{
    const FName Name("Bench.Existing.Name_17");
    const std::vector<std::string> Table{"None", "Bench.Existing.Name_17"};
    volatile size_t Index = 1;
    RunPaired(
        State, NamesPerStep,
        [&](FStopwatch& Watch) {
            Watch.Start();
            for (int32 K = 0; K < NamesPerStep; ++K)
            {
                FString Text = Name.ToString();
                benchmark::DoNotOptimize(Text);
            }
            Watch.Stop();
        },
        [&](FStopwatch& Watch) {
            Watch.Start();
            for (int32 K = 0; K < NamesPerStep; ++K)
            {
                std::string Text = Table[Index];
                benchmark::DoNotOptimize(Text);
            }
            Watch.Stop();
        });
}
BENCHMARK(BM_NameToString)->UseManualTime();

// Lexical order ignoring case, against strcasecmp on the two texts kept as strings.
void BM_NameCompareLexical(benchmark::State& State)
{
    const FName A("Bench.Existing.Name100");
    const FName B("Bench.Existing.Name101");
    const std::string TextA = "Bench.Existing.Name100";
    const std::string TextB = "Bench.Existing.Name101";
    RunPaired(
        State, NamesPerStep,
        [&](FStopwatch& Watch) {
            Watch.Start();
            for (int32 K = 0; K < NamesPerStep; ++K) benchmark::DoNotOptimize(A.Compare(B));
            Watch.Stop();
        },
        [&](FStopwatch& Watch) {
            Watch.Start();
            for (int32 K = 0; K < NamesPerStep; ++K)
            {
                benchmark::DoNotOptimize(TextA.data());
                benchmark::DoNotOptimize(strcasecmp(TextA.c_str(), TextB.c_str()));
            }
            Watch.Stop();
        });
}
BENCHMARK(BM_NameCompareLexical)->UseManualTime();
}

BENCHMARK_MAIN();
