// TSet and TMap against the standard library's hash containers on the same work, alternated in one
// benchmark each: add N distinct keys, find each of them once, then remove each of them, with int keys
// and with FString keys. TArray against
// std::vector on its hot paths (add, index, find, sort, remove by swapping in the last element), side by
// side in one benchmark each, with the ratio printed.
#include "BenchPair.h"

#include "Containers/Array.h"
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

// One pass of each: add every key, find each once, remove each. Returns what was found, so both sides
// can be checked to do the same work.
template <typename KeyT>
int64 PassTSet(const std::vector<KeyT>& Keys, const std::vector<KeyT>& RemoveOrder)
{
    TSet<KeyT> Set;
    for (const KeyT& Key : Keys) Set.Add(Key);
    int64 Found = 0;
    for (const KeyT& Key : RemoveOrder) Found += Set.Contains(Key);
    for (const KeyT& Key : RemoveOrder) Found += Set.Remove(Key);
    return Found;
}

template <typename KeyT>
int64 PassStdSet(const std::vector<KeyT>& Keys, const std::vector<KeyT>& RemoveOrder)
{
    std::unordered_set<KeyT> Set;
    for (const KeyT& Key : Keys) Set.insert(Key);
    int64 Found = 0;
    for (const KeyT& Key : RemoveOrder) Found += static_cast<int64>(Set.count(Key));
    for (const KeyT& Key : RemoveOrder) Found += static_cast<int64>(Set.erase(Key));
    return Found;
}

template <typename KeyT>
int64 PassTMap(const std::vector<KeyT>& Keys, const std::vector<KeyT>& RemoveOrder)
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
    return Sum;
}

template <typename KeyT>
int64 PassStdMap(const std::vector<KeyT>& Keys, const std::vector<KeyT>& RemoveOrder)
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
    return Sum;
}

// The engine's pass and the standard library's alternated in one benchmark ("ratio" is engine / std;
// "same" is 1 when both found the same).
template <typename KeyT, typename EnginePassT, typename StdPassT>
void RunHashPair(benchmark::State& State, const std::vector<KeyT>& Keys, EnginePassT EnginePass, StdPassT StdPass)
{
    const std::vector<KeyT> RemoveOrder = Reordered(Keys);
    int64 EngineFound = 0;
    int64 StdFound = 0;
    TW::Bench::RunPaired(
        State, static_cast<int64>(Keys.size()),
        [&](TW::Bench::FStopwatch& Watch) {
            Watch.Start();
            EngineFound = EnginePass(Keys, RemoveOrder);
            Watch.Stop();
        },
        [&](TW::Bench::FStopwatch& Watch) {
            Watch.Start();
            StdFound = StdPass(Keys, RemoveOrder);
            Watch.Stop();
        });
    State.counters["same"] = EngineFound == StdFound ? 1 : 0;
}

void BM_TSetVsUnorderedSet_Int(benchmark::State& State)
{
    RunHashPair(State, MakeIntKeys(static_cast<int32>(State.range(0))), PassTSet<int32>, PassStdSet<int32>);
}
void BM_TMapVsUnorderedMap_Int(benchmark::State& State)
{
    RunHashPair(State, MakeIntKeys(static_cast<int32>(State.range(0))), PassTMap<int32>, PassStdMap<int32>);
}
void BM_TSetVsUnorderedSet_String(benchmark::State& State)
{
    RunHashPair(State, MakeStringKeys(static_cast<int32>(State.range(0))), PassTSet<FString>, PassStdSet<FString>);
}
void BM_TMapVsUnorderedMap_String(benchmark::State& State)
{
    RunHashPair(State, MakeStringKeys(static_cast<int32>(State.range(0))), PassTMap<FString>, PassStdMap<FString>);
}

// TArray against std::vector. Each pair runs both in alternating order; "ratio" is TArray / vector.
using TW::Bench::FStopwatch;
using TW::Bench::RunPaired;

std::vector<int32> MakeValues(int32 Count)
{
    std::vector<int32> Values(static_cast<size_t>(Count));
    std::mt19937 Random(11);
    for (int32& V : Values) V = static_cast<int32>(Random() & 0x7FFFFFFF);
    return Values;
}

TArray<int32> ToTArray(const std::vector<int32>& Values)
{
    TArray<int32> Array;
    Array.Reserve(static_cast<int32>(Values.size()));
    for (int32 V : Values) Array.Add(V);
    return Array;
}

void BM_TArrayVsVector_Add(benchmark::State& State)
{
    const std::vector<int32> Values = MakeValues(static_cast<int32>(State.range(0)));
    RunPaired(
        State, State.range(0),
        [&](FStopwatch& Watch) {
            Watch.Start();
            TArray<int32> Array;
            for (int32 V : Values) Array.Add(V);
            benchmark::DoNotOptimize(Array.GetData());
            Watch.Stop();
        },
        [&](FStopwatch& Watch) {
            Watch.Start();
            std::vector<int32> Vector;
            for (int32 V : Values) Vector.push_back(V);
            benchmark::DoNotOptimize(Vector.data());
            Watch.Stop();
        });
}

void BM_TArrayVsVector_Index(benchmark::State& State)
{
    const std::vector<int32> Vector = MakeValues(static_cast<int32>(State.range(0)));
    const TArray<int32> Array = ToTArray(Vector);
    // Indices in a scrambled order, so the loop is not a plain sum the compiler can vectorise away.
    std::vector<int32> Order(Vector.size());
    for (size_t I = 0; I < Order.size(); ++I) Order[I] = static_cast<int32>(I);
    std::shuffle(Order.begin(), Order.end(), std::mt19937(3));
    RunPaired(
        State, 2 * State.range(0),
        [&](FStopwatch& Watch) {
            Watch.Start();
            int64 Sum = 0;
            for (int32 I = 0; I < Array.Num(); ++I) Sum += Array[I];
            for (int32 I : Order) Sum += Array[I];
            benchmark::DoNotOptimize(Sum);
            Watch.Stop();
        },
        [&](FStopwatch& Watch) {
            Watch.Start();
            int64 Sum = 0;
            for (size_t I = 0; I < Vector.size(); ++I) Sum += Vector[I];
            for (int32 I : Order) Sum += Vector[static_cast<size_t>(I)];
            benchmark::DoNotOptimize(Sum);
            Watch.Stop();
        });
}

void BM_TArrayVsVector_Find(benchmark::State& State)
{
    const std::vector<int32> Values = MakeValues(static_cast<int32>(State.range(0)));
    const TArray<int32> Array = ToTArray(Values);
    const std::vector<int32> Vector(Array.GetData(), Array.GetData() + Array.Num());
    // Values found at spread positions, and one that is missing (a whole scan).
    std::vector<int32> Wanted;
    for (int32 K = 1; K <= 15; ++K) Wanted.push_back(Vector[Vector.size() * static_cast<size_t>(K) / 16]);
    Wanted.push_back(-1);
    RunPaired(
        State, static_cast<int64>(Wanted.size()),
        [&](FStopwatch& Watch) {
            Watch.Start();
            int64 Sum = 0;
            for (int32 W : Wanted) Sum += Array.Find(W);
            benchmark::DoNotOptimize(Sum);
            Watch.Stop();
        },
        [&](FStopwatch& Watch) {
            Watch.Start();
            int64 Sum = 0;
            for (int32 W : Wanted)
            {
                const auto It = std::find(Vector.begin(), Vector.end(), W);
                Sum += It == Vector.end() ? -1 : static_cast<int64>(It - Vector.begin());
            }
            benchmark::DoNotOptimize(Sum);
            Watch.Stop();
        });
}

void BM_TArrayVsVector_Sort(benchmark::State& State)
{
    const std::vector<int32> Values = MakeValues(static_cast<int32>(State.range(0)));
    const TArray<int32> Unsorted = ToTArray(Values);
    RunPaired(
        State, State.range(0),
        [&](FStopwatch& Watch) {
            TArray<int32> Array = Unsorted;
            Watch.Start();
            Array.Sort();
            benchmark::DoNotOptimize(Array.GetData());
            Watch.Stop();
        },
        [&](FStopwatch& Watch) {
            std::vector<int32> Vector = Values;
            Watch.Start();
            std::sort(Vector.begin(), Vector.end());
            benchmark::DoNotOptimize(Vector.data());
            Watch.Stop();
        });
}

// Removes every element one at a time at scrambled positions, by swapping the last one into the hole.
void BM_TArrayVsVector_RemoveAtSwap(benchmark::State& State)
{
    const std::vector<int32> Values = MakeValues(static_cast<int32>(State.range(0)));
    const TArray<int32> Full = ToTArray(Values);
    std::vector<int32> Positions(Values.size());
    std::mt19937 Random(5);
    for (size_t I = 0; I < Positions.size(); ++I) Positions[I] = static_cast<int32>(Random() % (Positions.size() - I));
    RunPaired(
        State, State.range(0),
        [&](FStopwatch& Watch) {
            TArray<int32> Array = Full;
            Watch.Start();
            for (int32 P : Positions) Array.RemoveAtSwap(P);
            benchmark::DoNotOptimize(Array.GetData());
            Watch.Stop();
        },
        [&](FStopwatch& Watch) {
            std::vector<int32> Vector = Values;
            Watch.Start();
            for (int32 P : Positions)
            {
                Vector[static_cast<size_t>(P)] = Vector.back();
                Vector.pop_back();
            }
            benchmark::DoNotOptimize(Vector.data());
            Watch.Stop();
        });
}
}

BENCHMARK(BM_TArrayVsVector_Add)->Arg(1000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TArrayVsVector_Index)->Arg(1000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TArrayVsVector_Find)->Arg(1000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TArrayVsVector_Sort)->Arg(1000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TArrayVsVector_RemoveAtSwap)->Arg(1000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_TSetVsUnorderedSet_Int)->RangeMultiplier(10)->Range(1000, 1000000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TMapVsUnorderedMap_Int)->RangeMultiplier(10)->Range(1000, 1000000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TSetVsUnorderedSet_String)->RangeMultiplier(10)->Range(1000, 1000000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TMapVsUnorderedMap_String)->RangeMultiplier(10)->Range(1000, 1000000)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
