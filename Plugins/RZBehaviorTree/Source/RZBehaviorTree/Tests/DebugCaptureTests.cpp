#include "BehaviorTree/BtDefinition.h"
#include "BehaviorTree/BtInstance.h"
#include "BtTestNodes.h"
#include "CoreMinimal.h"
#include "RZBehaviorTreeTrace.h"

#include <gtest/gtest.h>

using BtTest::ScriptedTask;
using BtTest::StartTree;

TEST(BtDebugCapture, ASnapshotShowsTheTreeAfterEveryTick)
{
    BtTest::FRunningTree Tree = StartTree(UBtNodeDefinition::MakeCollection(EBtNodeKind::Sequence, TEXT("S"))
                                              ->AddChild(UBtNodeDefinition::MakeCollection(EBtNodeKind::Wait, TEXT("W"))
                                                             ->With(TEXT("Duration"), UBtDurationProvider::Constant(FBtDuration{2.0}))));
    EXPECT_EQ(Tree.Instance->GetDebugSnapshot().Revision, 0);
    Tree.Instance->SetDebugCaptureEnabled(true);
    const FBtDebugSnapshot First = Tree.Instance->GetDebugSnapshot();
    EXPECT_EQ(First.Revision, 1);
    EXPECT_TRUE(First.bCapturedValues);
    ASSERT_EQ(First.Nodes.Num(), 2);
    EXPECT_EQ(First.Nodes[1].Path, TEXT("S/0:W"));
    EXPECT_EQ(First.Nodes[1].Parent, 0);

    Tree.Instance->Tick(0.5);
    const FBtDebugSnapshot Second = Tree.Instance->GetDebugSnapshot();
    EXPECT_EQ(Second.Revision, 2);
    EXPECT_EQ(Second.TickNumber, 1);
    EXPECT_EQ(Second.State, EBtInstanceState::Running);
    EXPECT_EQ(Second.Nodes[1].Phase, EBtPhase::Running);
    EXPECT_EQ(Second.Instance, Tree.Instance->GetActivationToken(0).Instance);
    EXPECT_EQ(Second.DefinitionVersion, Tree.Definition->GetVersion());
    // The duration read and the timer of the wait's entry.
    ASSERT_EQ(Second.Nodes[1].Values.Num(), 2);
    EXPECT_EQ(Second.Nodes[1].Values[0].Name, TEXT("Read BtDurationProvider"));
    EXPECT_EQ(Second.Nodes[1].Values[0].Value, TEXT("EBtTraceKind::Enter: 2.000000"));
    EXPECT_EQ(Second.Nodes[1].Values[1].Name, TEXT("Entry interval"));
    EXPECT_DOUBLE_EQ(Second.Nodes[1].Values[1].Deadline, 2.5);
    EXPECT_DOUBLE_EQ(Second.Nodes[1].Values[1].Duration, 2.0);
    EXPECT_FALSE(Second.Nodes[1].Observations.IsEmpty());
    EXPECT_EQ(Second.Events.Num(), Tree.Instance->GetTraceEvents().Num());

    Tree.Instance->SetDebugCaptureEnabled(false);
    EXPECT_EQ(Tree.Instance->GetDebugSnapshot().Revision, 0);
    Tree.Instance->SetDebugCaptureEnabled(true);
    EXPECT_EQ(Tree.Instance->GetDebugSnapshot().Revision, 3);
}

TEST(BtDebugCapture, RecordsStopAtTheirLimitsAndCountWhatTheyDrop)
{
    // 600 occurrences: 512 records.
    UBtNodeDefinition* Root = UBtNodeDefinition::MakeCollection(EBtNodeKind::ParallelAll, TEXT("P"));
    UBtNodeDefinition* Leaf = ScriptedTask();
    for (int32 Index = 0; Index < 599; ++Index) Root->AddChild(Leaf);
    BtTest::FRunningTree Large = StartTree(Root);
    Large.Instance->SetDebugCaptureEnabled(true);
    FBtDebugSnapshot Snapshot = Large.Instance->GetDebugSnapshot();
    EXPECT_EQ(Snapshot.Nodes.Num(), 512);
    EXPECT_EQ(Snapshot.DroppedNodes, 88);
    // Far more than 256 trace events in one tick.
    Large.Instance->Tick(0.1);
    Snapshot = Large.Instance->GetDebugSnapshot();
    EXPECT_EQ(Snapshot.Events.Num(), 256);
    EXPECT_GT(Snapshot.DroppedEvents, 0);
    EXPECT_EQ(Snapshot.DroppedEvents, Large.Instance->GetDroppedTraceEvents());

    // 17 distinct value names on one node: the 17th is dropped; an existing name is updated in place.
    BtTest::FRunningTree Tree = StartTree(ScriptedTask(TEXT("Root")));
    Tree.Instance->SetDebugCaptureEnabled(true);
    Tree.Node(0)->OnEnter = [](UBtTestScriptedTask& Node) {
        for (int32 Index = 0; Index < 17; ++Index) Node.RecordDebugValue(FName(*FString::Printf(TEXT("V%d"), Index)), TEXT("a"));
        Node.RecordDebugValue(TEXT("v0"), TEXT("b"));
    };
    Tree.Instance->Tick(0.1);
    Snapshot = Tree.Instance->GetDebugSnapshot();
    ASSERT_EQ(Snapshot.Nodes[0].Values.Num(), 16);
    EXPECT_EQ(Snapshot.Nodes[0].Values[0].Value, TEXT("b"));
    EXPECT_EQ(Snapshot.Nodes[0].Values[0].SampleTick, 1);
    EXPECT_GE(Snapshot.DroppedValues, 1);
    // Outside the node's own callback the record is ignored.
    Tree.Node(0)->RecordDebugValue(TEXT("Late"), TEXT("x"));
    Tree.Instance->Tick(0.1);
    EXPECT_FALSE(Tree.Instance->GetDebugSnapshot().Nodes[0].Values.ContainsByPredicate(
        [](const FBtDebugValue& Value) { return Value.Name == TEXT("Late"); }));
}

namespace
{
// Switches the behaviour tree's trace channel, and off again at the end of the scope.
struct FTraceChannelOn
{
    explicit FTraceChannelOn(bool bOn) { UE::Trace::FChannel::ToggleChannel("RZBehaviorTreeChannel", bOn); }
    ~FTraceChannelOn() { UE::Trace::FChannel::ToggleChannel("RZBehaviorTreeChannel", false); }
    FTraceChannelOn(const FTraceChannelOn&) = delete;
    FTraceChannelOn& operator=(const FTraceChannelOn&) = delete;
};

// Whether the snapshot's record of Occurrence holds an observation of the tick that ran last.
bool ObservedThisTick(const UBtInstance& Instance, int32 Occurrence)
{
    const FBtDebugSnapshot Snapshot = Instance.GetDebugSnapshot();
    if (!Snapshot.Nodes.IsValidIndex(Occurrence)) return false;
    return Snapshot.Nodes[Occurrence].Observations.ContainsByPredicate(
        [&Instance](const FBtTraceEvent& Event) { return Event.TickNumber == Instance.GetTickNumber(); });
}
}

// Capture switched off drops the debug records, by the instance's own flag at once or, for the trace
// channel, at the next tick; switched on again, the records are made anew and the next tick's decisions
// reach them, however often it is switched.
TEST(BtDebugCapture, TheRecordsAreMadeAgainEachTimeCaptureIsSwitchedBackOn)
{
    for (const bool bByChannel : {false, true})
    {
        SCOPED_TRACE(bByChannel ? "the trace channel" : "the instance's flag");
        BtTest::FRunningTree Tree = StartTree(UBtNodeDefinition::MakeCollection(EBtNodeKind::ParallelAll, TEXT("P"))
                                                  ->AddChild(ScriptedTask(TEXT("A")))
                                                  ->AddChild(ScriptedTask(TEXT("B"))));
        const auto Switch = [&](bool bOn) {
            if (bByChannel) UE::Trace::FChannel::ToggleChannel("RZBehaviorTreeChannel", bOn);
            else Tree.Instance->SetDebugCaptureEnabled(bOn);
        };
        const FTraceChannelOn ChannelOff(false);
        Tree.Instance->Tick(0.1);
        EXPECT_TRUE(Tree.Instance->GetDebugSnapshot().Nodes.IsEmpty());
        for (int32 Round = 0; Round < 3; ++Round)
        {
            SCOPED_TRACE(Round);
            Switch(true);
            Tree.Instance->Tick(0.1);
            ASSERT_EQ(Tree.Instance->GetDebugSnapshot().Nodes.Num(), 3);
            EXPECT_TRUE(ObservedThisTick(*Tree.Instance, 1));
            EXPECT_TRUE(ObservedThisTick(*Tree.Instance, 2));
            Switch(false);
            Tree.Instance->Tick(0.1);
            const FBtDebugSnapshot Off = Tree.Instance->GetDebugSnapshot();
            EXPECT_EQ(Off.Revision, 0);
            EXPECT_TRUE(Off.Nodes.IsEmpty());
            // The trace is kept the same with the records or without them.
            EXPECT_FALSE(Tree.Instance->GetTraceEvents().IsEmpty());
        }
        // Seven ticks: the first entered the tasks, the other six ticked them.
        EXPECT_EQ(Tree.Node(1)->Ticks, 6);
    }
}
