// The tick's walk over its flattened per-occurrence table and the trace recorder's plain records: a table
// of trees whose every decision over eight ticks is pinned (a fingerprint of the trace events, the
// occurrence records and the nodes' call counts, taken from the runner before it walked a flat table),
// the events as GetTraceEvents makes them from the records, and nodes that outlive their instance.
#include "BehaviorTree/BtDefinition.h"
#include "BehaviorTree/BtInstance.h"
#include "BtTestNodes.h"
#include "CoreMinimal.h"
#include "UObject/GarbageCollection.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using BtTest::ScriptedTask;
using BtTest::StartTree;

namespace
{
UBtNodeDefinition* Collection(EBtNodeKind Kind, const TCHAR* Label = TEXT("C"))
{
    return UBtNodeDefinition::MakeCollection(Kind, FName(Label));
}

UBtNodeDefinition* Timed(EBtNodeKind Kind, double Seconds)
{
    // The value is a constant provider, so the duration stays the same for the whole run.
    return Collection(Kind)->With(TEXT("Duration"), UBtDurationProvider::Constant(FBtDuration{Seconds}));
}

UBtNodeDefinition* Counted(EBtNodeKind Kind, int32 Count)
{
    return Collection(Kind)->With(TEXT("Count"), UBtIntProvider::Constant(Count));
}

UBtNodeDefinition* Weighted(double Weight)
{
    return ScriptedTask(TEXT("W"))->With(TEXT("Weight"), UBtFloatProvider::Constant(Weight));
}

UBtNodeDefinition* Claim(const TCHAR* Label)
{
    // Each claim names the same resource, so two of them in one tree compete for it. The task is
    // the claim's only child and takes the occurrence right after it.
    return Collection(EBtNodeKind::Resource, Label)->With(TEXT("Resource"), UBtNameProvider::Constant(TEXT("Bench")))->AddChild(ScriptedTask());
}

// 64-bit FNV-1a over the text of one run.
uint64 Fingerprint(const std::string& Text)
{
    // The starting value is also the result for an empty text.
    uint64 Hash = 14695981039346656037ull;
    for (const char Byte : Text)
    {
        // The cast keeps a byte of 0x80 or more from being sign-extended where char is signed,
        // which would flip the upper bits of the hash. FNV-1a mixes the byte in before it
        // multiplies.
        Hash ^= static_cast<uint8>(Byte);
        // Unsigned overflow wraps modulo 2^64, which the hash relies on.
        Hash *= 1099511628211ull;
    }
    return Hash;
}

// Everything a tick decided, as text: its result, every trace event but the instance's random GUID,
// every occurrence record and the call counts of the test nodes.
void Describe(const UBtInstance& Instance, EBtResult Result, std::string& Out)
{
    // The pinned fingerprints cover this text byte for byte, so a change to a separator, a field
    // or the order here changes every expected value, even when the trees behave the same.
    Out += "R" + std::to_string(static_cast<int>(Result)) + " S" + std::to_string(static_cast<int>(Instance.GetState())) + "|";
    for (const FBtTraceEvent& Event : Instance.GetTraceEvents())
    {
        Out += std::to_string(static_cast<int>(Event.Kind)) + "," + std::to_string(Event.Token.Occurrence) + "," +
               std::to_string(Event.Token.Activation) + "," + std::to_string(static_cast<int>(Event.Result)) + "," +
               std::to_string(static_cast<int>(Event.Reason)) + "," + std::to_string(Event.TickNumber) + "," +
               std::to_string(Event.GameTime) + "," + TCHAR_TO_UTF8(*Event.Detail) + ";";
    }
    // The number of dropped events is part of the text, so a change in how many the trace loses
    // shows up as well.
    Out += "D" + std::to_string(Instance.GetDroppedTraceEvents()) + "|";
    // Goes over all occurrences, active or not, so a node that should have stayed untouched is
    // pinned too.
    for (int32 Occurrence = 0; Occurrence < Instance.GetNodeCount(); ++Occurrence)
    {
        const FBtOccurrenceTickState* Live = Instance.GetOccurrenceTickState(Occurrence);
        const FBtOccurrenceState* Record = Instance.GetOccurrenceState(Occurrence);
        Out += std::to_string(static_cast<int>(Live->Phase)) + std::to_string(static_cast<int>(Live->Result)) +
               std::to_string(static_cast<int>(Record->ExitReason)) + std::to_string(Live->Activation);
        // The cast gives null for controls and other node classes, which have no call counters;
        // they add only their phase, result, exit reason and activation.
        if (const UBtTestScriptedTask* Node = Cast<UBtTestScriptedTask>(Instance.GetNode(Occurrence)))
        {
            Out += "n" + std::to_string(Node->Enters) + std::to_string(Node->Ticks) + std::to_string(Node->Cancels) +
                   std::to_string(Node->Exits) + std::to_string(Node->Events);
        }
        Out += " ";
    }
    // The error text and a line break end the entry, so a run of eight ticks gives eight entries,
    // unless an error text itself has line breaks.
    Out += TCHAR_TO_UTF8(*Instance.GetLastError());
    Out += "\n";
}

// One row of the table: a tree, the steering of its nodes and the fingerprint of its run. Build is
// a function, so the root declaration is made only when the row is run.
struct FTreeCase
{
    const char* Name;
    std::function<UBtNodeDefinition*()> Build;
    // Changes the test nodes' answers before tick Tick (1-based); may be empty.
    std::function<void(BtTest::FRunningTree&, int32 Tick)> Before;
    // Hash of the text of all eight ticks together, so a mismatch alone does not tell which tick
    // differs.
    uint64 Expected;
    // Declarations compiled beside the root; their occurrences come after those of the root's
    // tree.
    TArray<UBtNodeDefinition*> Globals = {};
};

// The test node of an occurrence; a stand-in (and a failure) when the occurrence holds none.
UBtTestScriptedTask* TaskAt(const BtTest::FRunningTree& Tree, int32 Occurrence)
{
    if (UBtTestScriptedTask* Task = Tree.Node(Occurrence)) return Task;
    // A non-fatal failure, so the caller goes on and writes to whatever is returned; that is why a
    // real object has to come back and not null.
    ADD_FAILURE() << "occurrence " << Occurrence << " is no test task";
    // Made once and rooted, so the static pointer stays valid through garbage collection. Answers
    // set on it reach no tree.
    static UBtTestScriptedTask* StandIn = [] {
        UBtTestScriptedTask* Made = NewObject<UBtTestScriptedTask>();
        Made->AddToRoot();
        return Made;
    }();
    return StandIn;
}
}

TEST(BtTickWalk, EveryDecisionOfATableOfTreesIsUnchanged)
{
    const FGameplayTag Poke = BtTest::TestTag(TEXT("Test.Walk.Poke"));
    // Occurrences number a tree depth first from the root at 0. In the force case the sequence is
    // 0, ForceSuccess 1 with its task 2, and ForceFailure 3 with its task 4. Answers set by a
    // Before hook stay on the node until they are changed again, so "Tick == 3" means from tick 3
    // on.
    const FTreeCase Cases[] = {
        {"sequence", [] { return Collection(EBtNodeKind::Sequence)->AddChild(ScriptedTask(TEXT("A")))->AddChild(ScriptedTask(TEXT("B")))->AddChild(ScriptedTask(TEXT("C"))); },
         [](BtTest::FRunningTree& Tree, int32 Tick) {
             // Set before the first tick and again before each later one, which changes nothing; A
             // finishes inside Enter and never needs a Tick of its own.
             TaskAt(Tree, 1)->EnterResult = EBtResult::Success;
             if (Tick == 3) TaskAt(Tree, 2)->TickResult = EBtResult::Success;
             TaskAt(Tree, 3)->EnterResult = EBtResult::Failure;
         },
         15497780300690664907ull},
        {"selector preempts", [] { return Collection(EBtNodeKind::Selector)->AddChild(ScriptedTask(TEXT("High")))->AddChild(ScriptedTask(TEXT("Low"))); },
         [](BtTest::FRunningTree& Tree, int32 Tick) { TaskAt(Tree, 1)->bCanEnter = Tick >= 3; }, 4795050069775151683ull},
        {"selector protected", [] { return Collection(EBtNodeKind::Selector)->AddChild(ScriptedTask(TEXT("High")))->AddChild(ScriptedTask(TEXT("Low"))->Uninterruptible(TEXT("Busy"))); },
         [](BtTest::FRunningTree& Tree, int32 Tick) { TaskAt(Tree, 1)->bCanEnter = Tick >= 3; }, 7907631684131324826ull},
        {"parallel, one fails", [] { return Collection(EBtNodeKind::ParallelAll)->AddChild(ScriptedTask())->AddChild(ScriptedTask())->AddChild(ScriptedTask()); },
         [](BtTest::FRunningTree& Tree, int32 Tick) {
             if (Tick == 3) TaskAt(Tree, 2)->TickResult = EBtResult::Failure;
         },
         4655805468015531347ull},
        {"continuation fails, late acknowledgement", [] { return Collection(EBtNodeKind::Sequence)->AddChild(ScriptedTask(TEXT("Slow")))->AddChild(ScriptedTask()); },
         [](BtTest::FRunningTree& Tree, int32 Tick) {
             // Cancel now answers false, so the task reports its cancellation as unfinished until
             // it is acknowledged two ticks after the continuation fails.
             TaskAt(Tree, 1)->bCancelDone = false;
             if (Tick == 2) TaskAt(Tree, 1)->bCanContinue = false;
             // The token is fetched at this moment, so it names the activation the node has now.
             if (Tick == 4) TaskAt(Tree, 1)->AcknowledgeCancellation(TaskAt(Tree, 1)->GetActivationToken());
         },
         13978084515409240752ull},
        {"completion and event between ticks", [] { return Collection(EBtNodeKind::Sequence)->AddChild(ScriptedTask())->AddChild(ScriptedTask()); },
         [Poke](BtTest::FRunningTree& Tree, int32 Tick) {
             // Completes the task from outside, after tick 2 has returned and before tick 3
             // begins.
             if (Tick == 3) TaskAt(Tree, 1)->Complete(TaskAt(Tree, 1)->GetActivationToken(), EBtResult::Success);
             if (Tick == 5) Tree.Instance->SendEvent({Poke, {}});
         },
         9256991753602713813ull},
        {"guarded", [] { return Collection(EBtNodeKind::Sequence)->AddChild(ScriptedTask()->Guard(UBtTestGuard::StaticClass()))->AddChild(ScriptedTask()); }, {}, 2585021278328751541ull},
        {"random", [] { return Collection(EBtNodeKind::Random)->AddChild(ScriptedTask())->AddChild(ScriptedTask())->AddChild(ScriptedTask()); },
         [](BtTest::FRunningTree& Tree, int32 Tick) {
             // The root is occurrence 0, so its three children are 1 to 3. All get the same
             // answer, so the run does not depend on which child was given a special one.
             for (int32 Child = 1; Child <= 3; ++Child) TaskAt(Tree, Child)->TickResult = EBtResult::Success;
         },
         15660467009304095138ull},
        {"weighted random", [] { return Collection(EBtNodeKind::WeightedRandom)->AddChild(Weighted(0.0))->AddChild(Weighted(1.0))->AddChild(Weighted(3.0)); },
         [](BtTest::FRunningTree& Tree, int32 Tick) {
             // The weights 0, 1 and 3 belong to occurrences 1, 2 and 3, in the order of the
             // children.
             for (int32 Child = 1; Child <= 3; ++Child) TaskAt(Tree, Child)->EnterResult = EBtResult::Success;
         },
         14053211097307818929ull},
        {"wait", [] { return Collection(EBtNodeKind::Sequence)->AddChild(Timed(EBtNodeKind::Wait, 0.5))->AddChild(ScriptedTask()); }, {}, 366315034681578392ull},
        {"timeout", [] { return Timed(EBtNodeKind::Timeout, 0.6)->AddChild(ScriptedTask()); }, {}, 83012611430698370ull},
        {"every", [] { return Timed(EBtNodeKind::Every, 0.5)->AddChild(ScriptedTask()); },
         [](BtTest::FRunningTree& Tree, int32 Tick) { TaskAt(Tree, 1)->EnterResult = EBtResult::Success; }, 16677223506757570415ull},
        {"cooldown", [] { return Timed(EBtNodeKind::Cooldown, 0.5)->AddChild(ScriptedTask()); },
         [](BtTest::FRunningTree& Tree, int32 Tick) { TaskAt(Tree, 1)->EnterResult = EBtResult::Success; }, 16391053842680391591ull},
        {"repeat", [] { return Counted(EBtNodeKind::Repeat, 3)->AddChild(ScriptedTask()); },
         [](BtTest::FRunningTree& Tree, int32 Tick) { TaskAt(Tree, 1)->EnterResult = EBtResult::Success; }, 8547053202665507933ull},
        {"retry", [] { return Counted(EBtNodeKind::Retry, 2)->AddChild(ScriptedTask()); },
         [](BtTest::FRunningTree& Tree, int32 Tick) { TaskAt(Tree, 1)->EnterResult = EBtResult::Failure; }, 15049444567309936796ull},
        {"force success and failure", [] { return Collection(EBtNodeKind::Sequence)->AddChild(Collection(EBtNodeKind::ForceSuccess)->AddChild(ScriptedTask()))->AddChild(Collection(EBtNodeKind::ForceFailure)->AddChild(ScriptedTask())); },
         [](BtTest::FRunningTree& Tree, int32 Tick) {
             // Each task ends with the opposite of what its wrapper is named for, so a wrapper
             // that merely passed the child's result on would change the fingerprint.
             TaskAt(Tree, 2)->EnterResult = EBtResult::Failure;
             if (Tick >= 2) TaskAt(Tree, 4)->TickResult = EBtResult::Success;
         },
         18174853882240137245ull},
        {"services and companions", [] { return Collection(EBtNodeKind::Services)->AddChild(ScriptedTask(TEXT("Service")))->AddChild(Collection(EBtNodeKind::MainWithCompanions)->AddChild(ScriptedTask(TEXT("Main")))->AddChild(ScriptedTask(TEXT("Companion")))); },
         [](BtTest::FRunningTree& Tree, int32 Tick) {
             // Occurrence 3 is the main task: the service is 1, the MainWithCompanions node 2 and
             // the companion 4. The other two keep answering Running.
             if (Tick == 4) TaskAt(Tree, 3)->TickResult = EBtResult::Success;
         },
         5811980824537586611ull},
        {"recover", [] { return Collection(EBtNodeKind::Recover)->AddChild(ScriptedTask(TEXT("Try")))->AddChild(ScriptedTask(TEXT("Fix"))); },
         [](BtTest::FRunningTree& Tree, int32 Tick) {
             if (Tick == 2) TaskAt(Tree, 1)->TickResult = EBtResult::Failure;
         },
         4085817509655831233ull},
        {"resource conflict", [] { return Collection(EBtNodeKind::ParallelAll)->AddChild(Claim(TEXT("First")))->AddChild(Claim(TEXT("Second"))); }, {}, 16790184260776888150ull},
        {"subtree class", [] { return Collection(EBtNodeKind::Sequence)->AddClass(UBtTestSubtree::StaticClass())->AddChild(ScriptedTask()); }, {}, 4728009676800928069ull},
        {"global task", [] { return Collection(EBtNodeKind::Sequence)->AddChild(ScriptedTask()); },
         [](BtTest::FRunningTree& Tree, int32 Tick) {
             // Occurrence 2 is the global task, numbered after the sequence at 0 and its child at
             // 1.
             if (Tick == 5) TaskAt(Tree, 2)->TickResult = EBtResult::Failure;
         },
         5970718396869259883ull, {ScriptedTask(TEXT("Global"))}},
    };
    for (const FTreeCase& Case : Cases)
    {
        // All rows share one test, so this is what names the tree in a failure message.
        SCOPED_TRACE(Case.Name);
        // The fixed seed makes the random rows repeatable; another seed may pick other children
        // and so needs other fingerprints.
        BtTest::FRunningTree Tree = StartTree(Case.Build(), Case.Globals, 7);
        ASSERT_NE(Tree.Instance, nullptr);
        std::string Text;
        for (int32 Tick = 1; Tick <= 8; ++Tick)
        {
            // Rows without steering hold an empty function, and calling one would throw.
            if (Case.Before) Case.Before(Tree, Tick);
            // A step of 0.25 is exact in binary, so eight of them add up to 2.0 without rounding.
            // The durations of 0.5 are exactly two steps, while the timeout of 0.6 falls between
            // the second step and the third.
            const EBtResult Result = Tree.Instance->Tick(0.25);
            // Taken after each tick and not once at the end, because the trace starts over with
            // every tick.
            Describe(*Tree.Instance, Result, Text);
        }
        // Prints the whole text on a mismatch, since two hashes say nothing about which decision
        // changed.
        EXPECT_EQ(Fingerprint(Text), Case.Expected) << Text;
    }
}

TEST(BtTickWalk, TraceEventsAskedForEarlyStillShowWhatWasRecordedAfter)
{
    const FGameplayTag Poke = BtTest::TestTag(TEXT("Test.Walk.Poke"));
    const FGameplayTag Nudge = BtTest::TestTag(TEXT("Test.Walk.Nudge"));
    BtTest::FRunningTree Tree = StartTree(ScriptedTask(TEXT("Only")));
    Tree.Instance->Tick(0.1);
    // This early request is the point of the test: the event sent below has to show up although
    // the list was already asked for.
    const int32 OfTheTick = Tree.Instance->GetTraceEvents().Num();
    ASSERT_GT(OfTheTick, 0);

    // Recorded between two ticks: joins the list already handed out.
    ASSERT_TRUE(Tree.Instance->SendEvent({Poke, {}}));
    const TArray<FBtTraceEvent>& Events = Tree.Instance->GetTraceEvents();
    ASSERT_EQ(Events.Num(), OfTheTick + 1);
    EXPECT_EQ(Events.Last().Kind, EBtTraceKind::EventQueued);
    EXPECT_EQ(Events.Last().Detail, TEXT("Test.Walk.Poke"));
    // An event sent from outside belongs to no node, so its token has occurrence -1 and no valid
    // instance id.
    EXPECT_EQ(Events.Last().Token.Occurrence, -1);
    EXPECT_FALSE(Events.Last().Token.Instance.IsValid());

    // The next tick's details are its own, though their strings are reused from the tick before.
    Tree.Instance->Tick(0.1);
    // Sent after the tick, so Nudge is queued but not delivered when the trace is read.
    ASSERT_TRUE(Tree.Instance->SendEvent({Nudge, {}}));
    const TArray<FBtTraceEvent> Later = Tree.Instance->GetTraceEventsCopy();
    int32 Delivered = 0;
    for (const FBtTraceEvent& Event : Later)
    {
        if (Event.Kind == EBtTraceKind::EventDelivered) ++Delivered;
        const bool bNamesPoke = Event.Detail == TEXT("Test.Walk.Poke");
        // Checks both directions: a delivery must name Poke, and nothing else may. The earlier
        // record of Poke being queued would break this, so it must have gone with the tick before.
        EXPECT_EQ(bNamesPoke, Event.Kind == EBtTraceKind::EventDelivered) << static_cast<int>(Event.Kind) << " " << TCHAR_TO_UTF8(*Event.Detail);
    }
    EXPECT_EQ(Delivered, 1);
    EXPECT_EQ(Later.Last().Detail, TEXT("Test.Walk.Nudge"));
    // The tree is a single task at occurrence 0. It has received Poke, while Nudge still waits for
    // a further tick.
    EXPECT_EQ(Tree.Node(0)->Events, 1);
    // An event queued between ticks carries the number of the tick that has just ended.
    EXPECT_EQ(Later.Last().TickNumber, Tree.Instance->GetTickNumber());
    // Unlike the queued event, the first record of the tick carries the instance's own id.
    EXPECT_EQ(Later[0].Token.Instance, Tree.Instance->GetActivationToken(0).Instance);
}

TEST(BtTickWalk, ANodeOfAResetInstanceAnswersAsDetached)
{
    BtTest::FRunningTree Tree = StartTree(Collection(EBtNodeKind::Sequence)->AddChild(ScriptedTask()));
    Tree.Instance->Tick(0.1);
    // The root is a sequence, so occurrence 0 is a control and not a scripted task. The pointer is
    // kept past the Reset below.
    UBtControl* Control = Cast<UBtControl>(Tree.Instance->GetNode(0));
    ASSERT_NE(Control, nullptr);
    // These two checks show that the answers after the reset really are a change: there is one
    // child, and its default answer keeps it running.
    EXPECT_EQ(Control->GetChildCount(), 1);
    EXPECT_EQ(Control->GetChildPhase(0), EBtPhase::Running);
    Tree.Instance->Stop(EBtExitReason::Shutdown);
    Tree.Instance->Reset();
    ASSERT_FALSE(Tree.Instance->IsInitialized());
    // The node object outlives its place in the instance, so from here on each call has to manage
    // without one.
    EXPECT_EQ(Control->GetInstance(), nullptr);
    EXPECT_EQ(Control->GetChildCount(), 0);
    // Index 0 was valid before the reset and now lies outside an empty list of children; the node
    // answers with a neutral value.
    EXPECT_EQ(Control->GetChildPhase(0), EBtPhase::Inactive);
    EXPECT_EQ(Control->EvaluateChild(0, true), EBtResult::Failure);
    // Without an instance there is nothing to claim the resource from, so the claim is turned
    // down.
    EXPECT_FALSE(Control->ClaimResource(TEXT("Bench")));
}
