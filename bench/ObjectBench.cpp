// Object creation and garbage collection over 10^5 and 10^6 live objects.

#include "UObject/Object.h"

#include <benchmark/benchmark.h>

class UBenchNode : public UObject
{
    DECLARE_CLASS(UBenchNode, UObject)

public:
    TObjectPtr<UBenchNode> Next;
    TArray<TObjectPtr<UBenchNode>> Children;
    int32 Value = 0;
    FString Label;
};

IMPLEMENT_CLASS(UBenchNode)
    .Property("Next", &ThisClass::Next)
    .Property("Children", &ThisClass::Children)
    .Property("Value", &ThisClass::Value, CPF_SaveGame)
    .Property("Label", &ThisClass::Label);

namespace
{
// Chains of 100 nodes hanging off a rooted head, and a tree of fan-out 8 below a rooted node:
// half the objects in each.
UBenchNode* BuildGraph(int64 NumObjects)
{
    UBenchNode* Root = NewObject<UBenchNode>();
    Root->AddToRoot();
    const int64 Half = NumObjects / 2;
    for (int64 Made = 0; Made < Half;)
    {
        UBenchNode* Head = NewObject<UBenchNode>();
        Root->Children.Add(Head);
        ++Made;
        UBenchNode* Cur = Head;
        for (int32 I = 1; I < 100 && Made < Half; ++I, ++Made)
        {
            UBenchNode* N = NewObject<UBenchNode>();
            Cur->Next = N;
            Cur = N;
        }
    }
    UBenchNode* TreeRoot = NewObject<UBenchNode>();
    Root->Next = TreeRoot;
    TArray<UBenchNode*> Frontier{TreeRoot};
    int64 Made = 1;
    for (int32 F = 0; Made < NumObjects - Half; ++F)
    {
        UBenchNode* Parent = Frontier[F];
        for (int32 C = 0; C < 8 && Made < NumObjects - Half; ++C, ++Made)
        {
            UBenchNode* Child = NewObject<UBenchNode>();
            Parent->Children.Add(Child);
            Frontier.Add(Child);
        }
    }
    return Root;
}

void ReleaseGraph(UBenchNode* Root)
{
    Root->RemoveFromRoot();
    CollectGarbage();
}
}

static void BM_NewObject(benchmark::State& State)
{
    const int64 Count = State.range(0);
    for (auto _ : State)
    {
        for (int64 I = 0; I < Count; ++I) benchmark::DoNotOptimize(NewObject<UBenchNode>());
        State.PauseTiming();
        CollectGarbage();
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * Count);
}
BENCHMARK(BM_NewObject)->Arg(100000)->Unit(benchmark::kMillisecond);

// One collection with every object reachable (the marking cost).
static void BM_CollectGarbage_AllLive(benchmark::State& State)
{
    UBenchNode* Root = BuildGraph(State.range(0));
    CollectGarbage();
    for (auto _ : State) CollectGarbage();
    State.SetItemsProcessed(State.iterations() * State.range(0));
    State.counters["LiveObjects"] = static_cast<double>(GUObjectArray.GetObjectArrayNumMinusAvailable());
    ReleaseGraph(Root);
}
BENCHMARK(BM_CollectGarbage_AllLive)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

// One collection that destroys every object of the graph.
static void BM_CollectGarbage_AllUnreachable(benchmark::State& State)
{
    for (auto _ : State)
    {
        State.PauseTiming();
        UBenchNode* Root = BuildGraph(State.range(0));
        Root->RemoveFromRoot();
        State.ResumeTiming();
        CollectGarbage();
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_CollectGarbage_AllUnreachable)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
