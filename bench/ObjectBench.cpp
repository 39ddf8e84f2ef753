// Object creation and garbage collection, each beside what a user would write without the object
// system: plain `new` of an object of the same size, and a plain graph of the same shape walked or
// deleted by hand. Each case runs the engine and the reference in alternating order (so the
// allocator's state favours neither); the case's time is the engine's, and the counters give both
// times per iteration and their ratio (engine / reference).

#include "UObject/GarbageCollection.h"
#include "UObject/Object.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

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
// The same members as UBenchNode, padded to its size: what a plain `new` of such an object costs.
struct FPlainNodeFields
{
    virtual ~FPlainNodeFields() = default;
    struct FPlainNode* Next = nullptr;
    std::vector<struct FPlainNode*> Children;
    int32 Value = 0;
    FString Label;
    uint32 Mark = 0;
};
struct FPlainNode : FPlainNodeFields
{
    uint8 Padding[sizeof(UBenchNode) > sizeof(FPlainNodeFields) ? sizeof(UBenchNode) - sizeof(FPlainNodeFields) : 1] = {};
};

double SecondsSince(std::chrono::steady_clock::time_point Start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

// Runs Engine and Reference once per iteration, in alternating order; each returns the seconds of
// the part it measures.
template <typename EngineT, typename ReferenceT>
void RunSideBySide(benchmark::State& State, EngineT&& Engine, ReferenceT&& Reference)
{
    double EngineSeconds = 0.0;
    double ReferenceSeconds = 0.0;
    int64 Iteration = 0;
    for (auto _ : State)
    {
        double E = 0.0;
        double R = 0.0;
        if (Iteration++ % 2 == 0)
        {
            E = Engine();
            R = Reference();
        }
        else
        {
            R = Reference();
            E = Engine();
        }
        State.SetIterationTime(E);
        EngineSeconds += E;
        ReferenceSeconds += R;
    }
    const double N = static_cast<double>(Iteration);
    State.counters["engine_ms"] = EngineSeconds / N * 1e3;
    State.counters["reference_ms"] = ReferenceSeconds / N * 1e3;
    State.counters["ratio"] = ReferenceSeconds > 0.0 ? EngineSeconds / ReferenceSeconds : 0.0;
}

// Chains of 100 nodes hanging off a rooted head, and a tree of fan-out 8 below it: half the
// objects in each. The same shape for objects and plain nodes.
template <typename NodeT, typename MakeT, typename AddChildT>
NodeT* BuildGraphOf(int64 NumObjects, MakeT&& MakeNode, AddChildT&& AddChild)
{
    NodeT* Root = MakeNode();
    const int64 Half = NumObjects / 2;
    for (int64 Made = 0; Made < Half;)
    {
        NodeT* Head = MakeNode();
        AddChild(Root, Head);
        ++Made;
        NodeT* Cur = Head;
        for (int32 I = 1; I < 100 && Made < Half; ++I, ++Made)
        {
            NodeT* N = MakeNode();
            Cur->Next = N;
            Cur = N;
        }
    }
    NodeT* TreeRoot = MakeNode();
    Root->Next = TreeRoot;
    std::vector<NodeT*> Frontier{TreeRoot};
    int64 Made = 1;
    for (size_t F = 0; Made < NumObjects - Half; ++F)
    {
        NodeT* Parent = Frontier[F];
        for (int32 C = 0; C < 8 && Made < NumObjects - Half; ++C, ++Made)
        {
            NodeT* Child = MakeNode();
            AddChild(Parent, Child);
            Frontier.push_back(Child);
        }
    }
    return Root;
}

UBenchNode* BuildObjectGraph(int64 NumObjects)
{
    UBenchNode* Root = BuildGraphOf<UBenchNode>(
        NumObjects, [] { return NewObject<UBenchNode>(); }, [](UBenchNode* Parent, UBenchNode* Child) { Parent->Children.Add(Child); });
    Root->AddToRoot();
    return Root;
}

struct FPlainGraph
{
    std::vector<std::unique_ptr<FPlainNode>> Nodes;
    FPlainNode* Root = nullptr;
};

FPlainGraph BuildPlainGraph(int64 NumObjects)
{
    FPlainGraph Graph;
    Graph.Nodes.reserve(static_cast<size_t>(NumObjects));
    Graph.Root = BuildGraphOf<FPlainNode>(
        NumObjects,
        [&Graph]
        {
            Graph.Nodes.push_back(std::make_unique<FPlainNode>());
            return Graph.Nodes.back().get();
        },
        [](FPlainNode* Parent, FPlainNode* Child) { Parent->Children.push_back(Child); });
    return Graph;
}

// What a hand-written mark pass over the plain graph costs.
int64 MarkPlainGraph(FPlainNode* Root, uint32 Epoch)
{
    int64 Marked = 0;
    std::vector<FPlainNode*> Stack{Root};
    Root->Mark = Epoch;
    while (!Stack.empty())
    {
        FPlainNode* Node = Stack.back();
        Stack.pop_back();
        ++Marked;
        auto Visit = [&](FPlainNode* N)
        {
            if (N && N->Mark != Epoch)
            {
                N->Mark = Epoch;
                Stack.push_back(N);
            }
        };
        Visit(Node->Next);
        for (FPlainNode* Child : Node->Children) Visit(Child);
    }
    return Marked;
}

// A collection of what lives now, beside a hand-written mark of the plain graph.
void CollectBesideMarkingPlain(benchmark::State& State, FPlainGraph& Plain)
{
    uint32 Epoch = 0;
    RunSideBySide(
        State,
        []
        {
            const auto Start = std::chrono::steady_clock::now();
            CollectGarbage();
            return SecondsSince(Start);
        },
        [&]
        {
            const auto Start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(MarkPlainGraph(Plain.Root, ++Epoch));
            return SecondsSince(Start);
        });
}

void ReleaseGraph(UBenchNode* Root)
{
    Root->RemoveFromRoot();
    CollectGarbage();
}
}

// Creating objects against a plain `new` of an object of the same size.
static void BM_NewObject(benchmark::State& State)
{
    const int64 Count = State.range(0);
    CollectGarbage();
    RunSideBySide(
        State,
        [Count]
        {
            const auto Start = std::chrono::steady_clock::now();
            for (int64 I = 0; I < Count; ++I) benchmark::DoNotOptimize(NewObject<UBenchNode>());
            const double Seconds = SecondsSince(Start);
            CollectGarbage();
            return Seconds;
        },
        [Count]
        {
            std::vector<std::unique_ptr<FPlainNode>> Nodes;
            Nodes.reserve(static_cast<size_t>(Count));
            const auto Start = std::chrono::steady_clock::now();
            for (int64 I = 0; I < Count; ++I) Nodes.push_back(std::make_unique<FPlainNode>());
            return SecondsSince(Start);
        });
    State.SetItemsProcessed(State.iterations() * Count);
}
BENCHMARK(BM_NewObject)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime();

// One collection with every object reachable (the marking cost), against marking the plain graph.
static void BM_CollectGarbage_AllLive(benchmark::State& State)
{
    UBenchNode* Root = BuildObjectGraph(State.range(0));
    FPlainGraph Plain = BuildPlainGraph(State.range(0));
    CollectGarbage();
    CollectBesideMarkingPlain(State, Plain);
    State.SetItemsProcessed(State.iterations() * State.range(0));
    State.counters["LiveObjects"] = static_cast<double>(GUObjectArray.GetObjectArrayNumMinusAvailable());
    ReleaseGraph(Root);
}
BENCHMARK(BM_CollectGarbage_AllLive)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(6)->UseManualTime();

// One collection that destroys every object of the graph at once, against deleting the plain graph.
static void BM_CollectGarbage_AllUnreachable(benchmark::State& State)
{
    const int64 Count = State.range(0);
    RunSideBySide(
        State,
        [Count]
        {
            BuildObjectGraph(Count)->RemoveFromRoot();
            const auto Start = std::chrono::steady_clock::now();
            CollectGarbage();
            return SecondsSince(Start);
        },
        [Count]
        {
            FPlainGraph Plain = BuildPlainGraph(Count);
            const auto Start = std::chrono::steady_clock::now();
            Plain.Nodes.clear();
            return SecondsSince(Start);
        });
    State.SetItemsProcessed(State.iterations() * Count);
}
BENCHMARK(BM_CollectGarbage_AllUnreachable)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(4)->UseManualTime();

// The pause of a collection that leaves the destruction to later purge steps, against the pause of
// the same collection purging at once. PurgeSteps: the steps of "gc.IncrementalGCTimePerFrame"
// (one a frame) that then finish the purge.
static void BM_CollectGarbage_IncrementalPause(benchmark::State& State)
{
    const int64 Count = State.range(0);
    double Steps = 0.0;
    RunSideBySide(
        State,
        [Count, &Steps]
        {
            BuildObjectGraph(Count)->RemoveFromRoot();
            const auto Start = std::chrono::steady_clock::now();
            CollectGarbage(GARBAGE_COLLECTION_KEEPFLAGS, false);
            const double Seconds = SecondsSince(Start);
            while (IsIncrementalPurgePending())
            {
                IncrementalPurgeGarbage(true);
                Steps += 1.0;
            }
            return Seconds;
        },
        [Count]
        {
            BuildObjectGraph(Count)->RemoveFromRoot();
            const auto Start = std::chrono::steady_clock::now();
            CollectGarbage(GARBAGE_COLLECTION_KEEPFLAGS, true);
            return SecondsSince(Start);
        });
    State.counters["PurgeSteps"] = Steps / static_cast<double>(State.iterations());
    State.SetItemsProcessed(State.iterations() * Count);
}
BENCHMARK(BM_CollectGarbage_IncrementalPause)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(4)->UseManualTime();

// Collecting 1,000 live objects after the object array once held 10^6, against marking 1,000 plain
// nodes: the cost follows what lives, not the most that ever lived.
static void BM_CollectGarbage_FewLiveAfterMany(benchmark::State& State)
{
    BuildObjectGraph(1000000)->RemoveFromRoot();
    CollectGarbage();
    UBenchNode* Root = BuildObjectGraph(1000);
    FPlainGraph Plain = BuildPlainGraph(1000);
    CollectGarbage();
    CollectBesideMarkingPlain(State, Plain);
    State.counters["HighWater"] = static_cast<double>(GUObjectArray.GetObjectArrayNum());
    ReleaseGraph(Root);
}
BENCHMARK(BM_CollectGarbage_FewLiveAfterMany)->Unit(benchmark::kMillisecond)->Iterations(50)->UseManualTime();

BENCHMARK_MAIN();
