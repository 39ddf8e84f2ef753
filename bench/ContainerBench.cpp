// TSet and TMap against the standard library's hash containers on the same work: add N distinct keys,
// find each of them once, then remove each of them, with int keys and with FString keys.
#include "Containers/Map.h"
#include "Containers/Set.h"
#include "Containers/UnrealString.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace
{
// N distinct keys in a scrambled order (an odd multiplier is a bijection on 32 bits).
std::vector<int32> MakeIntKeys(int32 Count)
{
    std::vector<int32> Keys(static_cast<size_t>(Count));
    for (int32 I = 0; I < Count; ++I) Keys[I] = static_cast<int32>(static_cast<uint32>(I) * 2654435761u);
    std::shuffle(Keys.begin(), Keys.end(), std::mt19937(42));
    return Keys;
}

std::vector<FString> MakeStringKeys(int32 Count)
{
    std::vector<FString> Keys;
    Keys.reserve(static_cast<size_t>(Count));
    for (int32 Key : MakeIntKeys(Count)) Keys.push_back(FString::Printf("Item_%08x_Key", static_cast<uint32>(Key)));
    return Keys;
}

// The removal order differs from the insertion order, as it does in real use.
template <typename KeyT>
std::vector<KeyT> Reordered(const std::vector<KeyT>& Keys)
{
    std::vector<KeyT> Result = Keys;
    std::shuffle(Result.begin(), Result.end(), std::mt19937(7));
    return Result;
}

template <typename KeyT>
void RunTSet(benchmark::State& State, const std::vector<KeyT>& Keys)
{
    const std::vector<KeyT> RemoveOrder = Reordered(Keys);
    for (auto _ : State)
    {
        TSet<KeyT> Set;
        for (const KeyT& Key : Keys) Set.Add(Key);
        int64 Found = 0;
        for (const KeyT& Key : RemoveOrder) Found += Set.Contains(Key);
        for (const KeyT& Key : RemoveOrder) Found += Set.Remove(Key);
        benchmark::DoNotOptimize(Found);
    }
    State.SetItemsProcessed(State.iterations() * static_cast<int64>(Keys.size()));
}

template <typename KeyT>
void RunStdSet(benchmark::State& State, const std::vector<KeyT>& Keys)
{
    const std::vector<KeyT> RemoveOrder = Reordered(Keys);
    for (auto _ : State)
    {
        std::unordered_set<KeyT> Set;
        for (const KeyT& Key : Keys) Set.insert(Key);
        int64 Found = 0;
        for (const KeyT& Key : RemoveOrder) Found += Set.count(Key);
        for (const KeyT& Key : RemoveOrder) Found += static_cast<int64>(Set.erase(Key));
        benchmark::DoNotOptimize(Found);
    }
    State.SetItemsProcessed(State.iterations() * static_cast<int64>(Keys.size()));
}

template <typename KeyT>
void RunTMap(benchmark::State& State, const std::vector<KeyT>& Keys)
{
    const std::vector<KeyT> RemoveOrder = Reordered(Keys);
    for (auto _ : State)
    {
        TMap<KeyT, int32> Map;
        int32 Value = 0;
        for (const KeyT& Key : Keys) Map.Add(Key, Value++);
        int64 Sum = 0;
        for (const KeyT& Key : RemoveOrder)
        {
            if (const int32* Found = Map.Find(Key)) Sum += *Found;
        }
        for (const KeyT& Key : RemoveOrder) Sum += Map.Remove(Key);
        benchmark::DoNotOptimize(Sum);
    }
    State.SetItemsProcessed(State.iterations() * static_cast<int64>(Keys.size()));
}

template <typename KeyT>
void RunStdMap(benchmark::State& State, const std::vector<KeyT>& Keys)
{
    const std::vector<KeyT> RemoveOrder = Reordered(Keys);
    for (auto _ : State)
    {
        std::unordered_map<KeyT, int32> Map;
        int32 Value = 0;
        for (const KeyT& Key : Keys) Map.insert_or_assign(Key, Value++);
        int64 Sum = 0;
        for (const KeyT& Key : RemoveOrder)
        {
            const auto It = Map.find(Key);
            if (It != Map.end()) Sum += It->second;
        }
        for (const KeyT& Key : RemoveOrder) Sum += static_cast<int64>(Map.erase(Key));
        benchmark::DoNotOptimize(Sum);
    }
    State.SetItemsProcessed(State.iterations() * static_cast<int64>(Keys.size()));
}

void BM_TSet_Int(benchmark::State& State) { RunTSet(State, MakeIntKeys(static_cast<int32>(State.range(0)))); }
void BM_StdSet_Int(benchmark::State& State) { RunStdSet(State, MakeIntKeys(static_cast<int32>(State.range(0)))); }
void BM_TMap_Int(benchmark::State& State) { RunTMap(State, MakeIntKeys(static_cast<int32>(State.range(0)))); }
void BM_StdMap_Int(benchmark::State& State) { RunStdMap(State, MakeIntKeys(static_cast<int32>(State.range(0)))); }
void BM_TSet_String(benchmark::State& State) { RunTSet(State, MakeStringKeys(static_cast<int32>(State.range(0)))); }
void BM_StdSet_String(benchmark::State& State) { RunStdSet(State, MakeStringKeys(static_cast<int32>(State.range(0)))); }
void BM_TMap_String(benchmark::State& State) { RunTMap(State, MakeStringKeys(static_cast<int32>(State.range(0)))); }
void BM_StdMap_String(benchmark::State& State) { RunStdMap(State, MakeStringKeys(static_cast<int32>(State.range(0)))); }
}

BENCHMARK(BM_TSet_Int)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StdSet_Int)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TMap_Int)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StdMap_Int)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TSet_String)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StdSet_String)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TMap_String)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StdMap_String)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
