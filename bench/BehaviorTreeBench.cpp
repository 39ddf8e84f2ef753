// Behaviour-tree runner speed, each case side by side with what a user would write instead ("ratio" is
// the runner's time over the reference's):
// - ticking: 1,000 instances of a 64-occurrence tree (a parallel over 63 running tasks) at 20 Hz, and one
//   4,096-occurrence tree, against a hand-written evaluator of the same tree over plain structs (a switch
//   over a flat array); per occurrence evaluated, with the heap allocations of one instance's tick;
// - compiling a 4,096-occurrence tree against a plain pre-order flattening of the same plain tree;
// - resolving a parameter through 1, 16 and 127 forwarding steps against a walk of the same chain of
//   plain indices; per step;
// - writing a 512-node snapshot packet, and reading it back, against a memcpy of the same number of bytes.
#include "BenchAllocations.h"
#include "BenchPair.h"

#include "BehaviorTree/BtContext.h"
#include "BehaviorTree/BtDefinition.h"
#include "BehaviorTree/BtInstance.h"
#include "BehaviorTree/BtSnapshot.h"
#include "CoreMinimal.h"
#include "UObject/GarbageCollection.h"
#include "UObject/ReflectionBuilder.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

// A task that keeps running; its tick does a little arithmetic so neither side can skip it.
class UBtBenchTask : public UBtTask
{
    DECLARE_CLASS(UBtBenchTask, UBtTask)

public:
    UBtBenchTask() = default;
    EBtResult Tick_Implementation(double DeltaTime) override
    {
        Work += DeltaTime;
        // The task stays running, so the parallel above it does not finish and each tick has all
        // the tasks to visit.
        return EBtResult::Running;
    }
    double Work = 0.0;
};
IMPLEMENT_CLASS(UBtBenchTask);

// Reads its "In" input once per entry.
class UBtBenchReader : public UBtTask
{
    DECLARE_CLASS(UBtBenchReader, UBtTask)

public:
    UBtBenchReader() = default;
    EBtResult Enter_Implementation() override
    {
        int32 Value = 0;
        // The provider and the inputs are fetched once, outside the loop, so the 64 reads are
        // mostly the cost of resolving the parameter. ForwardingTree must bind "In" to an integer
        // provider, because the cast result is used without a check.
        const UBtIntProvider* In = Cast<UBtIntProvider>(GetDeclaration()->GetProvider(TEXT("In")));
        const FBtProviderContext Inputs = GetInputs();
        for (int32 Read = 0; Read < Reads; ++Read) In->Read(Inputs, Value);
        // Only the last value read is added: 3 per entry with the constant that ForwardingTree
        // binds.
        Sum += Value;
        return EBtResult::Success;
    }
    // BM_ResolveForwardedParameter uses the same constant for its reference loop and for its count
    // of steps, so both sides do equally many reads.
    static constexpr int32 Reads = 64;
    int64 Sum = 0;
};
IMPLEMENT_CLASS(UBtBenchReader);

namespace
{
using TW::Bench::FStopwatch;
using TW::Bench::RunPaired;

// The hand-written evaluator: the same tree as plain structs in pre-order, one switch per occurrence.
enum class EPlainKind : uint8
{
    Parallel,
    Task
};
// The children of a node are the ChildCount entries from FirstChild on, so they must lie next to
// each other in the array. Phase is 0 until the node is first evaluated and 1 afterwards.
struct FPlainNode
{
    EPlainKind Kind = EPlainKind::Task;
    int32 FirstChild = 0;
    int32 ChildCount = 0;
    uint8 Phase = 0;
    double Work = 0.0;
};

// Returns 0 for running, 1 for success and 2 for a kind the switch does not know. A parallel over
// 63 tasks returns 0, because each task reports running.
int32 EvaluatePlain(std::vector<FPlainNode>& Nodes, int32 Index, double DeltaTime)
{
    FPlainNode& Node = Nodes[Index];
    switch (Node.Kind)
    {
    case EPlainKind::Task:
        // The first visit only enters the task; work is added from the second one on. TickCase
        // therefore evaluates each plain tree once before timing.
        if (Node.Phase == 0) Node.Phase = 1;
        else Node.Work += DeltaTime;
        return 0;
    case EPlainKind::Parallel:
    {
        Node.Phase = 1;
        int32 Result = 1;
        for (int32 Child = Node.FirstChild; Child < Node.FirstChild + Node.ChildCount; ++Child)
        {
            // There is no early exit: a running child changes the result, but the children after
            // it are still evaluated, as a parallel requires.
            if (EvaluatePlain(Nodes, Child, DeltaTime) == 0) Result = 0;
        }
        return Result;
    }
    }
    return 2;
}

std::vector<FPlainNode> PlainTree(int32 Tasks)
{
    // One entry more than the tasks, for the root. The others keep their defaults, which already
    // make them tasks, so only entry 0 is filled in, with its children starting at 1.
    std::vector<FPlainNode> Nodes(static_cast<size_t>(Tasks) + 1);
    Nodes[0] = {EPlainKind::Parallel, 1, Tasks, 0, 0.0};
    return Nodes;
}

UBtDefinition* ParallelTree(int32 Tasks)
{
    UBtNodeDefinition* Root = UBtNodeDefinition::MakeCollection(EBtNodeKind::ParallelAll, TEXT("P"));
    UBtNodeDefinition* Task = UBtNodeDefinition::MakeNode(UBtBenchTask::StaticClass(), TEXT("T"));
    // One task declaration is added many times, and each place it takes in the tree is an
    // occurrence: 63 tasks and the root make 64.
    for (int32 Index = 0; Index < Tasks; ++Index) Root->AddChild(Task);
    UBtDefinition* Definition = NewObject<UBtDefinition>();
    Definition->Compile(Root);
    // Callers hold the definition by a plain pointer, so it stays in the root set until they
    // remove it.
    Definition->AddToRoot();
    return Definition;
}

// The pointer does not own the instance. StartInstances puts it in the root set, and TickCase
// takes it out.
struct FRunner
{
    UBtInstance* Instance = nullptr;
};

std::vector<FRunner> StartInstances(UBtDefinition* Definition, int32 Count)
{
    std::vector<FRunner> Runners;
    for (int32 Index = 0; Index < Count; ++Index)
    {
        UBtInstance* Instance = NewObject<UBtInstance>();
        Instance->AddToRoot();
        // The limit is far above the 4,096 occurrences of the largest tree ticked here.
        Instance->MaxWorkPerTick = 1048576;
        Instance->Initialize(Definition, NewObject<UBtContext>());
        Instance->Start();
        // The first tick is made here, untimed, so that the measured ticks run a tree that has
        // already started, like the plain trees.
        Instance->Tick(0.05);
        Runners.push_back({Instance});
    }
    return Runners;
}

void TickCase(benchmark::State& State, int32 Instances, int32 Tasks)
{
    UBtDefinition* Definition = ParallelTree(Tasks);
    std::vector<FRunner> Runners = StartInstances(Definition, Instances);
    // Each instance gets its own copy of the plain tree, so the reference also walks separate
    // memory per instance.
    std::vector<std::vector<FPlainNode>> Plain(static_cast<size_t>(Instances), PlainTree(Tasks));
    for (std::vector<FPlainNode>& Tree : Plain) EvaluatePlain(Tree, 0, 0.05);
    // The root counts as well: 1,000 instances of 63 tasks give 64,000 occurrences, and one
    // instance of 4,095 tasks gives 4,096.
    const int64_t Occurrences = static_cast<int64_t>(Instances) * (Tasks + 1);
    int64_t Allocations = 0;
    int64_t Ticks = 0;
    RunPaired(
        State, Occurrences,
        [&](FStopwatch& Watch) {
            const TW::Bench::FAllocationCount Count;
            Watch.Start();
            for (FRunner& Runner : Runners) benchmark::DoNotOptimize(Runner.Instance->Tick(0.05));
            Watch.Stop();
            Allocations += Count.Get();
            // Counts ticks of single instances, not rounds, so a round of the small trees adds
            // 1,000 and the allocations are reported per instance.
            Ticks += Instances;
        },
        [&](FStopwatch& Watch) {
            Watch.Start();
            for (std::vector<FPlainNode>& Tree : Plain) benchmark::DoNotOptimize(EvaluatePlain(Tree, 0, 0.05));
            Watch.Stop();
        });
    // Heap allocations of one instance's tick (the goal is none).
    State.counters["allocs_per_tick"] = benchmark::Counter(Ticks ? static_cast<double>(Allocations) / static_cast<double>(Ticks) : 0.0);
    // This only lets the objects be collected later; it destroys nothing itself.
    for (FRunner& Runner : Runners) Runner.Instance->RemoveFromRoot();
    Definition->RemoveFromRoot();
}

void BM_TickThousandSmallTrees(benchmark::State& State)
{
    TickCase(State, 1000, 63);
}
BENCHMARK(BM_TickThousandSmallTrees)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_TickOneLargeTree(benchmark::State& State)
{
    TickCase(State, 1, 4095);
}
BENCHMARK(BM_TickOneLargeTree)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The plain tree a user would flatten: nodes holding their children.
struct FPlainDeclaration
{
    // The pointers do not own the children, and one child may appear many times, as the shared
    // leaf does in BM_CompileLargeTree.
    std::vector<const FPlainDeclaration*> Children;
};
// Appends the node and then its subtree to Out, each entry holding the parent's index and the
// indices of its children. A root with two leaves, called with parent -1, gives {-1, {1, 2}}, {0,
// {}} and {0, {}}.
void Flatten(const FPlainDeclaration& Node, int32 Parent, std::vector<std::pair<int32, std::vector<int32>>>& Out)
{
    const int32 Index = static_cast<int32>(Out.size());
    Out.push_back({Parent, {}});
    for (const FPlainDeclaration* Child : Node.Children)
    {
        // Taken before the recursion, while the size is still the index the child is about to get.
        const int32 ChildIndex = static_cast<int32>(Out.size());
        Flatten(*Child, Index, Out);
        // Out is indexed again because the recursion may have reallocated it; a reference to the
        // entry kept from before would dangle.
        Out[Index].second.push_back(ChildIndex);
    }
}

void BM_CompileLargeTree(benchmark::State& State)
{
    // 63 branches of 64 leaves give 1 + 63 * (64 + 1) = 4,096 occurrences.
    constexpr int32 Branches = 63;
    constexpr int32 Leaves = 64;
    UBtNodeDefinition* Root = UBtNodeDefinition::MakeCollection(EBtNodeKind::Sequence, TEXT("Root"));
    UBtNodeDefinition* Leaf = UBtNodeDefinition::MakeNode(UBtBenchTask::StaticClass(), TEXT("T"));
    FPlainDeclaration PlainLeaf;
    // Sized up front because PlainRoot keeps pointers to the elements, which growing the vector
    // would invalidate.
    std::vector<FPlainDeclaration> PlainBranches(Branches);
    FPlainDeclaration PlainRoot;
    for (int32 Branch = 0; Branch < Branches; ++Branch)
    {
        UBtNodeDefinition* Node = UBtNodeDefinition::MakeCollection(EBtNodeKind::Sequence, TEXT("B"));
        for (int32 Index = 0; Index < Leaves; ++Index)
        {
            Node->AddChild(Leaf);
            PlainBranches[Branch].Children.push_back(&PlainLeaf);
        }
        Root->AddChild(Node);
        PlainRoot.Children.push_back(&PlainBranches[Branch]);
    }
    Root->AddToRoot();
    int64_t Occurrences = 0;
    RunPaired(
        State, 1 + Branches * (Leaves + 1),
        [&](FStopwatch& Watch) {
            // Each round compiles into a new definition, created before the watch starts so that
            // its creation is not timed.
            UBtDefinition* Definition = NewObject<UBtDefinition>();
            Watch.Start();
            const bool bCompiled = Definition->Compile(Root);
            Watch.Stop();
            // A failed compile shows as -1 in the "occurrences" counter, which reports the last
            // round.
            Occurrences = bCompiled ? Definition->GetOccurrenceCount() : -1;
            // The compile sealed the declarations; unseal them for the next round.
            Root->bSealed = false;
            // All branches share the one leaf declaration, so unsealing it once is enough.
            Leaf->bSealed = false;
            for (const TObjectPtr<UBtNodeDefinition>& Branch : Root->Children) Branch->bSealed = false;
        },
        [&](FStopwatch& Watch) {
            std::vector<std::pair<int32, std::vector<int32>>> Out;
            Watch.Start();
            // The output starts empty, so the reference's time includes the allocations that grow
            // it.
            Flatten(PlainRoot, -1, Out);
            Watch.Stop();
            benchmark::DoNotOptimize(Out.data());
        });
    State.counters["occurrences"] = static_cast<double>(Occurrences);
    Root->RemoveFromRoot();
    // The definitions of the rounds were not rooted, so this collection can take them along with
    // the tree before the next benchmark.
    CollectGarbage(RF_NoFlags);
}
BENCHMARK(BM_CompileLargeTree)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A task reading a parameter forwarded through Steps nested subtree calls.
UBtDefinition* ForwardingTree(int32 Steps)
{
    // Builds a chain in which each subtree calls the next and passes its own parameter on. With
    // Steps = 2 the reader's input is the second parameter, bound to the first, which the
    // outermost call binds to 3. Steps must be at least 1, because the last and the first subtree
    // are used unconditionally.
    TArray<UBtSubtreeDefinition*> Subtrees;
    TArray<UBtIntProvider*> Parameters;
    for (int32 Index = 0; Index < Steps; ++Index)
    {
        UBtSubtreeDefinition* Subtree = UBtSubtreeDefinition::Create(TEXT("S"));
        Parameters.Add(Subtree->Parameters->IntInput(TEXT("N"), nullptr));
        Subtrees.Add(Subtree);
    }
    Subtrees.Last()->SetRoot(UBtNodeDefinition::MakeNode(UBtBenchReader::StaticClass(), TEXT("R"))->With(TEXT("In"), Parameters.Last()));
    // Runs from the inside out, so each subtree already has its root when a call to it is made.
    // With one step there is nothing to forward and the loop does not run.
    for (int32 Index = Steps - 2; Index >= 0; --Index)
    {
        Subtrees[Index]->SetRoot(UBtNodeDefinition::MakeCall(Subtrees[Index + 1])->Bind(Parameters[Index + 1], Parameters[Index]));
    }
    UBtDefinition* Definition = NewObject<UBtDefinition>();
    Definition->Compile(UBtNodeDefinition::MakeCall(Subtrees[0])->Bind(Parameters[0], UBtIntProvider::Constant(3)));
    Definition->AddToRoot();
    return Definition;
}

void BM_ResolveForwardedParameter(benchmark::State& State)
{
    const int32 Steps = static_cast<int32>(State.range(0));
    UBtDefinition* Definition = ForwardingTree(Steps);
    UBtInstance* Instance = NewObject<UBtInstance>();
    Instance->AddToRoot();
    Instance->Initialize(Definition, NewObject<UBtContext>());
    Instance->Start();
    // The plain chain: each step an index to the next, as a hand-written resolver would walk it.
    std::vector<int32> Chain(static_cast<size_t>(Steps) + 1);
    // Each entry names the next and -1 ends the chain: three steps give 1, 2, 3, -1, which takes
    // three hops to walk.
    for (int32 Index = 0; Index < Steps; ++Index) Chain[Index] = Index + 1;
    Chain[Steps] = -1;
    constexpr int32 Reads = UBtBenchReader::Reads;
    // The time is divided by all steps of all reads, so 127 steps count as 127 * 64 = 8,128.
    RunPaired(
        State, static_cast<int64_t>(Steps) * Reads,
        [&](FStopwatch& Watch) {
            Watch.Start();
            // The reader succeeds on entry, so every tick enters it again and reads 64 times.
            Instance->Tick(0.05);
            Watch.Stop();
        },
        [&](FStopwatch& Watch) {
            Watch.Start();
            for (int32 Read = 0; Read < Reads; ++Read)
            {
                int32 At = 0;
                while (Chain[At] >= 0) At = Chain[At];
                // Placed inside the loop so that the compiler cannot drop the repeated walks,
                // which all end at the same index.
                benchmark::DoNotOptimize(At);
            }
            Watch.Stop();
        });
    // Shows 1 if the instance is still running after the last round; a 0 means that the times are
    // not those of the intended reads.
    State.counters["ok"] = Instance->GetState() == EBtInstanceState::Running ? 1.0 : 0.0;
    Instance->RemoveFromRoot();
    Definition->RemoveFromRoot();
}
BENCHMARK(BM_ResolveForwardedParameter)->Arg(1)->Arg(16)->Arg(127)->UseManualTime()->Unit(benchmark::kMicrosecond);

FBtDebugSnapshot LargeSnapshot()
{
    FBtDebugSnapshot Snapshot;
    Snapshot.OwnerName = "/Game/Map.Map:Gnome_1";
    for (int32 Index = 0; Index < 512; ++Index)
    {
        // The reference is valid only until the next element is added, so the node is filled
        // completely within its own iteration.
        FBtDebugNode& Node = Snapshot.Nodes.AddDefaulted_GetRef();
        Node.Index = Index;
        Node.Path = FString::Printf(TEXT("Root/%d:Walk"), Index);
        Node.Label = TEXT("Walk");
        Node.ClassPath = TEXT("/Script/Game.BtMoveTo");
        Node.Values.Add({TEXT("Entry interval"), TEXT(""), 2.0, 1.0, 7, 1, 1.0});
        FBtTraceEvent Event;
        Event.Detail = TEXT("EBtTraceKind::Tick: Root = 1.000000");
        Node.Observations.Add(Event);
    }
    return Snapshot;
}

void BM_WriteSnapshotPacket(benchmark::State& State)
{
    const FBtDebugSnapshot Snapshot = LargeSnapshot();
    TArray<uint8> Probe;
    // A first write, untimed, supplies the bytes that the reference copies, so both sides handle
    // the same amount of data.
    BtSnapshotPacket::Write(Snapshot, Probe);
    const std::vector<uint8> Source(Probe.GetData(), Probe.GetData() + Probe.Num());
    std::vector<uint8> Copy(Source.size());
    RunPaired(
        State, 512,
        [&](FStopwatch& Watch) {
            // A new array each round, so the time of the write includes growing it, while the
            // reference copies into memory it already has.
            TArray<uint8> Bytes;
            Watch.Start();
            BtSnapshotPacket::Write(Snapshot, Bytes);
            Watch.Stop();
            benchmark::DoNotOptimize(Bytes.GetData());
        },
        [&](FStopwatch& Watch) {
            Watch.Start();
            std::memcpy(Copy.data(), Source.data(), Source.size());
            Watch.Stop();
            benchmark::DoNotOptimize(Copy.data());
        });
    State.counters["bytes"] = static_cast<double>(Source.size());
}
BENCHMARK(BM_WriteSnapshotPacket)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ReadSnapshotPacket(benchmark::State& State)
{
    TArray<uint8> Packet;
    BtSnapshotPacket::Write(LargeSnapshot(), Packet);
    std::vector<uint8> Copy(static_cast<size_t>(Packet.Num()));
    bool bRead = true;
    RunPaired(
        State, 512,
        [&](FStopwatch& Watch) {
            // Declared before the watch starts and destroyed after it stops, so only the read
            // itself is timed.
            FBtDebugSnapshot Snapshot;
            Watch.Start();
            // The read stands before the && so that it still runs after an earlier failure; with
            // bRead first, later rounds would skip it and time nothing. One failed round keeps
            // bRead false to the end.
            bRead = BtSnapshotPacket::Read(Packet.GetData(), Packet.Num(), Snapshot) && bRead;
            Watch.Stop();
            benchmark::DoNotOptimize(Snapshot.Nodes.GetData());
        },
        [&](FStopwatch& Watch) {
            Watch.Start();
            std::memcpy(Copy.data(), Packet.GetData(), Copy.size());
            Watch.Stop();
            benchmark::DoNotOptimize(Copy.data());
        });
    State.counters["bytes"] = static_cast<double>(Packet.Num());
    State.counters["ok"] = bRead ? 1.0 : 0.0;
}
BENCHMARK(BM_ReadSnapshotPacket)->UseManualTime()->Unit(benchmark::kMicrosecond);
}

// No engine loop is started in this program, so the library's own main is enough.
BENCHMARK_MAIN();
