// Name table speed: looking up names that exist (the common case: every FName made from a literal
// or a loaded text), and making names the table has not seen.
#include "CoreMinimal.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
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
    size_t I = static_cast<size_t>(State.thread_index()) * 97;
    for (auto _ : State)
    {
        FName Name(Texts[I & 4095].c_str());
        benchmark::DoNotOptimize(Name);
        ++I;
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_FindExistingName)->ThreadRange(1, 8)->UseRealTime();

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
    char Buffer[64];
    for (auto _ : State)
    {
        std::snprintf(Buffer, sizeof(Buffer), "Bench.New.%llu.Entry", static_cast<unsigned long long>(NewNameCounter.fetch_add(1)));
        FName Name(Buffer);
        benchmark::DoNotOptimize(Name);
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_MakeNewName)->ThreadRange(1, 8)->UseRealTime();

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
