/*
 * Checks reads and writes of typed providers made from inside a node's callback, and what the
 * instance's trace records of them. RunInEnter starts a one-node tree with the provider bound as
 * its input, runs the test's body during Enter on the first tick and returns the tree, so
 * LastAccess can look at that tick's trace before another tick follows. The last test drives a
 * copy task from one provider into another through an ordinary tick instead.
 */
#include "BehaviorTree/BtDefinition.h"
#include "BehaviorTree/BtInstance.h"
#include "BehaviorTree/BtSetTo.h"
#include "BtTestNodes.h"
#include "CoreMinimal.h"

#include <gtest/gtest.h>

#include <limits>

using BtTest::ScriptedTask;
using BtTest::StartTree;

namespace
{
// The detail of the last provider access recorded in this tick.
FString LastAccess(const UBtInstance* Instance)
{
    FString Detail;
    for (const FBtTraceEvent& Event : Instance->GetTraceEvents())
    {
        // A later match overwrites an earlier one, so the newest access wins; without a match the
        // result is empty.
        if (Event.Kind == EBtTraceKind::ProviderRead || Event.Kind == EBtTraceKind::ProviderWrite) Detail = Event.Detail;
    }
    return Detail;
}

// Runs Body inside the root task's Enter with the root's input "In" bound to Provider.
BtTest::FRunningTree RunInEnter(UBtProvider* Provider, std::function<void(UBtTestScriptedTask&, UBtProvider*)> Body)
{
    BtTest::FRunningTree Tree = StartTree(ScriptedTask(TEXT("Root"))->With(TEXT("In"), Provider));
    // The lambda copies Provider and Body because the returned tree, and the node holding this
    // callback, live on after this function has returned.
    Tree.Node(0)->OnEnter = [Provider, Body](UBtTestScriptedTask& Node) { Body(Node, Provider); };
    Tree.Instance->Tick(0.1);
    return Tree;
}
}

TEST(BtProviderAccess, TypedReadsApplyTheValueRulesAndRecordTheAccess)
{
    double Read = -1.0;
    BtTest::FRunningTree Tree = RunInEnter(UBtFloatProvider::Constant(2.5), [&Read](UBtTestScriptedTask& Node, UBtProvider* Provider) {
        EXPECT_TRUE(Cast<UBtFloatProvider>(Provider)->Read(Node.GetInputs(), Read));
    });
    EXPECT_EQ(Read, 2.5);
    // The detail holds the callback that made the access, the provider's class name and the value
    // read.
    EXPECT_EQ(LastAccess(Tree.Instance), TEXT("EBtTraceKind::Enter: BtFloatProvider = 2.500000"));

    // NaN fits the type but not the value rules: the read returns false and sets the 2.5 left from
    // above to 0.0, so the caller does not keep a stale value.
    Tree = RunInEnter(UBtFloatProvider::Constant(std::numeric_limits<double>::quiet_NaN()),
                      [&Read](UBtTestScriptedTask& Node, UBtProvider* Provider) {
                          EXPECT_FALSE(Cast<UBtFloatProvider>(Provider)->Read(Node.GetInputs(), Read));
                      });
    EXPECT_EQ(Read, 0.0);
    // A refused read is still recorded, with a failure text in place of the value.
    EXPECT_EQ(LastAccess(Tree.Instance), TEXT("EBtTraceKind::Enter: BtFloatProvider = Read failed"));

    // Starts at 7.0 so that the 0.0 checked below shows that the refused read of -1.0 cleared it.
    FBtDuration Duration{7.0};
    Tree = RunInEnter(UBtDurationProvider::Constant(FBtDuration{-1.0}), [&Duration](UBtTestScriptedTask& Node, UBtProvider* Provider) {
        EXPECT_FALSE(Cast<UBtDurationProvider>(Provider)->Read(Node.GetInputs(), Duration));
    });
    EXPECT_EQ(Duration.Seconds, 0.0);
    // Zero seconds is valid, unlike -1.0. A refused read also leaves 0.0, so it is the true result
    // that tells the two apart.
    Tree = RunInEnter(UBtDurationProvider::Constant(FBtDuration{0.0}), [](UBtTestScriptedTask& Node, UBtProvider* Provider) {
        FBtDuration Zero{3.0};
        EXPECT_TRUE(Cast<UBtDurationProvider>(Provider)->Read(Node.GetInputs(), Zero));
        EXPECT_EQ(Zero.Seconds, 0.0);
    });
}

TEST(BtProviderAccess, WritesNeedASlotAMutableFrameAndAValidValue)
{
    UBtTestIntSlot* Slot = NewObject<UBtTestIntSlot>();
    BtTest::FRunningTree Tree = RunInEnter(Slot, [](UBtTestScriptedTask& Node, UBtProvider* Provider) {
        EXPECT_TRUE(Cast<UBtIntSlot>(Provider)->Write(Node.GetInputs(), 5));
    });
    EXPECT_EQ(Slot->Stored, 5);
    EXPECT_EQ(LastAccess(Tree.Instance), TEXT("EBtTraceKind::Enter: BtTestIntSlot = 5"));

    UBtDurationSlot* DurationSlot = NewObject<UBtDurationSlot>();
    RunInEnter(DurationSlot, [](UBtTestScriptedTask& Node, UBtProvider* Provider) {
        EXPECT_FALSE(Cast<UBtDurationSlot>(Provider)->Write(Node.GetInputs(), FBtDuration{-1.0}));
    });
    UBtActorSlot* ActorSlot = NewObject<UBtActorSlot>();
    RunInEnter(ActorSlot, [](UBtTestScriptedTask& Node, UBtProvider* Provider) {
        EXPECT_FALSE(Cast<UBtActorSlot>(Provider)->Write(Node.GetInputs(), nullptr));
    });

    // A view kept from an earlier callback has expired.
    FBtProviderContext Kept;
    // The lambda copies the view out of Enter. After one more tick the copy no longer reads,
    // although Slot itself is alive and still holds 5.
    Tree = RunInEnter(Slot, [&Kept](UBtTestScriptedTask& Node, UBtProvider*) { Kept = Node.GetInputs(); });
    Tree.Instance->Tick(0.1);
    int32 Value = 0;
    EXPECT_FALSE(Slot->Read(Kept, Value));
    // Asking the node for its inputs again outside a callback gives no readable view either.
    EXPECT_FALSE(Slot->Read(Tree.Node(0)->GetInputs(), Value));
}

TEST(BtProviderAccess, TheTwoHundredFiftySeventhAccessOfAFrameFails)
{
    int32 Succeeded = 0;
    BtTest::FRunningTree Tree = RunInEnter(UBtIntProvider::Constant(1), [&Succeeded](UBtTestScriptedTask& Node, UBtProvider* Provider) {
        const FBtProviderContext Inputs = Node.GetInputs();
        // Indexes 0 to 255 succeed and add 1 each; index 256, the 257th read, fails and adds 0.
        // The view is taken once before the loop, so the reads share one frame.
        for (int32 Index = 0; Index < 257; ++Index)
        {
            int32 Value = 0;
            Succeeded += Cast<UBtIntProvider>(Provider)->Read(Inputs, Value);
        }
    });
    EXPECT_EQ(Succeeded, 256);
    // The accesses also fill the tick's trace list: it keeps 256 events and counts the rest.
    EXPECT_EQ(Tree.Instance->GetTraceEvents().Num(), 256);
    EXPECT_GT(Tree.Instance->GetDroppedTraceEvents(), 0);
}

TEST(BtProviderAccess, SetToCopiesIntoItsDestination)
{
    UBtTestIntSlot* Destination = NewObject<UBtTestIntSlot>();
    UBtNodeDefinition* Root = UBtNodeDefinition::MakeNode(UBtSetTo::StaticClass(), TEXT("Set"))
                                  ->With(TEXT("Source"), UBtIntProvider::Constant(9))
                                  ->With(TEXT("Destination"), Destination);
    BtTest::FRunningTree Tree = StartTree(Root);
    EXPECT_EQ(Tree.Instance->Tick(0.1), EBtResult::Success);
    EXPECT_EQ(Destination->Stored, 9);

    // A destination whose write is refused fails the task.
    UBtNodeDefinition* Refused = UBtNodeDefinition::MakeNode(UBtSetTo::StaticClass(), TEXT("Set"))
                                     ->With(TEXT("Source"), UBtIntProvider::Constant(9))
                                     ->With(TEXT("Destination"), NewObject<UBtIntSlot>());
    // The source is the same 9 that was copied above, so the failure comes from the destination, a
    // plain UBtIntSlot in place of the storing UBtTestIntSlot.
    BtTest::FRunningTree Failing = StartTree(Refused);
    EXPECT_EQ(Failing.Instance->Tick(0.1), EBtResult::Failure);
}
