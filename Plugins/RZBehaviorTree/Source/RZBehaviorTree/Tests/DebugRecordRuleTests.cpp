// Rules of the debug records no other test names: a decision is kept once per kind and detail, the
// observations are the latest ones, recorded texts are cut, timers must be finite, and the stopping
// fields of a node show how long it has waited for its acknowledgement.

#include "BehaviorTree/BtDefinition.h"
#include "BehaviorTree/BtInstance.h"
#include "BtTestNodes.h"
#include "CoreMinimal.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using BtTest::ScriptedTask;
using BtTest::StartTree;

// Twenty ticks of one running task: each kind of decision is kept once, with its latest tick, and
// the observations are the sixteen most recent events, the oldest ones dropped and counted.
TEST(BtDebugRecordRules, DecisionsAreKeptOncePerKindAndObservationsAreTheLatest)
{
    BtTest::FRunningTree Tree = StartTree(ScriptedTask(TEXT("Busy")));
    Tree.Instance->SetDebugCaptureEnabled(true);
    for (int32 Tick = 0; Tick < 20; ++Tick) ASSERT_EQ(Tree.Instance->Tick(0.1), EBtResult::Running);
    const FBtDebugSnapshot Snapshot = Tree.Instance->GetDebugSnapshot();
    ASSERT_EQ(Snapshot.TickNumber, 20);
    const FBtDebugNode& Node = Snapshot.Nodes[0];

    int32 Continues = 0;
    for (const FBtTraceEvent& Decision : Node.Decisions)
    {
        if (Decision.Kind != EBtTraceKind::CanContinue) continue;
        ++Continues;
        EXPECT_EQ(Decision.TickNumber, 20);
    }
    EXPECT_EQ(Continues, 1);

    ASSERT_EQ(Node.Observations.Num(), 16);
    EXPECT_EQ(Node.Observations.Last().TickNumber, 20);
    EXPECT_GT(Node.Observations[0].TickNumber, 10);
    EXPECT_GT(Snapshot.DroppedValues, 0);
}

// Names are cut to 128 characters and values to 512; a timer with a deadline or duration that is not
// finite is not recorded.
TEST(BtDebugRecordRules, RecordedTextsAreCutAndTimersMustBeFinite)
{
    BtTest::FRunningTree Tree = StartTree(ScriptedTask(TEXT("Root")));
    Tree.Instance->SetDebugCaptureEnabled(true);
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    const double Infinity = std::numeric_limits<double>::infinity();
    Tree.Node(0)->OnEnter = [&](UBtTestScriptedTask& Node) {
        Node.RecordDebugValue(FName(*FString::ChrN(200, TEXT('n'))), FString::ChrN(600, TEXT('v')));
        Node.RecordDebugTimer(TEXT("NaNDeadline"), NaN, 1.0);
        Node.RecordDebugTimer(TEXT("EndlessDuration"), 1.0, Infinity);
        Node.RecordDebugTimer(TEXT("Fine"), 2.0, 1.0);
    };
    Tree.Instance->Tick(0.1);
    const TArray<FBtDebugValue> Values = Tree.Instance->GetDebugSnapshot().Nodes[0].Values;
    ASSERT_EQ(Values.Num(), 2);
    EXPECT_EQ(Values[0].Name, FString::ChrN(128, TEXT('n')));
    EXPECT_EQ(Values[0].Value, FString::ChrN(512, TEXT('v')));
    EXPECT_EQ(Values[0].Deadline, -1.0);
    EXPECT_EQ(Values[1].Name, TEXT("Fine"));
    EXPECT_EQ(Values[1].Value, TEXT(""));
    EXPECT_EQ(Values[1].Deadline, 2.0);
}

// A node stopped from outside that has not acknowledged is awaiting its acknowledgement, and its
// cancellation age is the game time since it began stopping; both clear when it acknowledges.
TEST(BtDebugRecordRules, AStoppingNodeShowsHowLongItHasWaited)
{
    BtTest::FRunningTree Tree = StartTree(UBtNodeDefinition::MakeCollection(EBtNodeKind::Sequence, TEXT("S"))->AddChild(ScriptedTask(TEXT("Slow"))));
    UBtTestScriptedTask* Slow = Tree.Node(1);
    Slow->bCancelDone = false;
    Tree.Instance->SetDebugCaptureEnabled(true);
    ASSERT_EQ(Tree.Instance->Tick(0.1), EBtResult::Running);
    EXPECT_FALSE(Tree.Instance->GetDebugSnapshot().Nodes[1].bAwaitingAcknowledgement);
    EXPECT_EQ(Tree.Instance->GetDebugSnapshot().Nodes[1].CancellationAge, 0.0);

    Tree.Instance->Stop(EBtExitReason::Cancelled);
    ASSERT_EQ(Tree.Instance->GetPhase(1), EBtPhase::Stopping);
    Tree.Instance->Tick(0.25);
    Tree.Instance->Tick(0.25);
    FBtDebugNode Node = Tree.Instance->GetDebugSnapshot().Nodes[1];
    EXPECT_TRUE(Node.bAwaitingAcknowledgement);
    EXPECT_NEAR(Node.CancellationAge, 0.5, 1e-9);

    ASSERT_TRUE(Slow->AcknowledgeCancellation(Slow->GetActivationToken()));
    Tree.Instance->Tick(0.25);
    Node = Tree.Instance->GetDebugSnapshot().Nodes[1];
    EXPECT_NE(Node.Phase, EBtPhase::Stopping);
    EXPECT_FALSE(Node.bAwaitingAcknowledgement);
    EXPECT_EQ(Node.CancellationAge, 0.0);
}

// A new initialization counts dropped values from zero again; the snapshot revision goes on.
TEST(BtDebugRecordRules, ANewInitializationCountsDropsAfreshButKeepsTheRevision)
{
    BtTest::FRunningTree Tree = StartTree(ScriptedTask(TEXT("Busy")));
    Tree.Instance->SetDebugCaptureEnabled(true);
    for (int32 Tick = 0; Tick < 20; ++Tick) Tree.Instance->Tick(0.1);
    const FBtDebugSnapshot Before = Tree.Instance->GetDebugSnapshot();
    ASSERT_GT(Before.DroppedValues, 0);

    Tree.Instance->Stop(EBtExitReason::Cancelled);
    Tree.Instance->Reset();
    ASSERT_TRUE(Tree.Instance->Initialize(Tree.Definition, Tree.Context)) << *Tree.Instance->GetLastError();
    ASSERT_TRUE(Tree.Instance->Start());
    const FBtDebugSnapshot After = Tree.Instance->GetDebugSnapshot();
    EXPECT_GT(After.Revision, Before.Revision);
    EXPECT_EQ(After.DroppedValues, 0);
}
