/*
 * Checks how the control nodes of the behaviour tree schedule, cancel and finish their children.
 * Small builders make a definition, StartTree turns it into a running instance, and scripted tasks
 * under the control node are told what to answer while they count their enters, ticks, cancels and
 * exits. Nodes are addressed by occurrence, a parent before its children, so Node(0) is the root
 * and a nested task comes right after its wrapper. Time moves only by the seconds given to Tick,
 * which makes deadlines exact. Where results and counters cannot tell the cause, the trace text is
 * compared.
 */
#include "BehaviorTree/BtDefinition.h"
#include "BehaviorTree/BtInstance.h"
#include "BtTestNodes.h"
#include "CoreMinimal.h"

#include <gtest/gtest.h>

using BtTest::ScriptedTask;
using BtTest::StartTree;

namespace
{
UBtNodeDefinition* Collection(EBtNodeKind Kind, const TCHAR* Label)
{
    return UBtNodeDefinition::MakeCollection(Kind, FName(Label));
}

// The label is fixed to "C", so this suits trees whose checks do not depend on a path. With hands
// back the definition, which lets callers go on chaining AddChild.
UBtNodeDefinition* Timed(EBtNodeKind Kind, double Seconds)
{
    return Collection(Kind, TEXT("C"))->With(TEXT("Duration"), UBtDurationProvider::Constant(FBtDuration{Seconds}));
}

UBtNodeDefinition* Counted(EBtNodeKind Kind, int32 Count)
{
    return Collection(Kind, TEXT("C"))->With(TEXT("Count"), UBtIntProvider::Constant(Count));
}

// Looks through the events the instance still holds, from whichever tick, and needs the whole
// detail to be equal; a changed wording or path in the trace makes it return false.
bool HasTrace(const UBtInstance* Instance, EBtTraceKind Kind, const FString& Detail)
{
    return Instance->GetTraceEvents().ContainsByPredicate(
        [&](const FBtTraceEvent& Event) { return Event.Kind == Kind && Event.Detail == Detail; });
}
}

TEST(BtControls, ASequenceRunsItsChildrenInOrderAndAnEmptyOneSucceeds)
{
    BtTest::FRunningTree Tree = StartTree(Collection(EBtNodeKind::Sequence, TEXT("S"))->AddChild(ScriptedTask(TEXT("A")))->AddChild(ScriptedTask(TEXT("B"))));
    // Scripted answers are set on the running node after StartTree and before the tick that uses
    // them. A finishes at its entry, so the same first tick goes on to enter B.
    Tree.Node(1)->EnterResult = EBtResult::Success;
    EXPECT_EQ(Tree.Instance->Tick(0.1), EBtResult::Running);
    EXPECT_EQ(Tree.Node(1)->Exits, 1);
    EXPECT_EQ(Tree.Node(2)->Enters, 1);
    // B has been entered already, so its end has to come from the tick answer, not the enter
    // answer.
    Tree.Node(2)->TickResult = EBtResult::Success;
    EXPECT_EQ(Tree.Instance->Tick(0.1), EBtResult::Success);

    // With no child to run, a sequence has nothing that failed and a selector has nothing that
    // succeeded, hence the opposite results.
    EXPECT_EQ(StartTree(Collection(EBtNodeKind::Sequence, TEXT("S"))).Instance->Tick(0.1), EBtResult::Success);
    EXPECT_EQ(StartTree(Collection(EBtNodeKind::Selector, TEXT("S"))).Instance->Tick(0.1), EBtResult::Failure);
}

TEST(BtControls, ASelectorPreemptsALowerChildUnlessItIsProtected)
{
    for (const bool bProtected : {false, true})
    {
        SCOPED_TRACE(bProtected ? "protected" : "plain");
        UBtNodeDefinition* Low = ScriptedTask(TEXT("Low"));
        // The protection takes up no occurrence of its own: the low task is Node(2) in both
        // rounds.
        if (bProtected) Low = Low->Uninterruptible(TEXT("Busy"));
        BtTest::FRunningTree Tree = StartTree(Collection(EBtNodeKind::Selector, TEXT("Sel"))->AddChild(ScriptedTask(TEXT("High")))->AddChild(Low));
        UBtTestScriptedTask* High = Tree.Node(1);
        UBtTestScriptedTask* LowNode = Tree.Node(2);
        // High refuses entry in the first tick, which lets the selector fall through to Low.
        High->bCanEnter = false;
        EXPECT_EQ(Tree.Instance->Tick(0.1), EBtResult::Running);
        EXPECT_EQ(LowNode->Enters, 1);

        // Low is still running here, so this tick shows whether the selector looks again at a
        // child of higher priority.
        High->bCanEnter = true;
        EXPECT_EQ(Tree.Instance->Tick(0.1), EBtResult::Running);
        if (bProtected)
        {
            EXPECT_EQ(High->Enters, 0);
            EXPECT_EQ(LowNode->Cancels, 0);
            // High's zero enters could also mean that it was never considered; the trace event
            // shows it was considered and held back.
            EXPECT_TRUE(HasTrace(Tree.Instance, EBtTraceKind::BlockedByProtection, TEXT("child 0 protected by child 1")));
        }
        else
        {
            // Low acknowledges its cancellation at once, so the cancel and High's entry fit in one
            // tick.
            EXPECT_EQ(LowNode->Cancels, 1);
            EXPECT_EQ(LowNode->LastCancelReason, EBtExitReason::Cancelled);
            EXPECT_EQ(High->Enters, 1);
        }
    }
}

TEST(BtControls, AWeightedChoiceNeverPicksAChildOfWeightZero)
{
    // One seed could pick the third child by luck; twenty seeds make a choice that ignores the
    // weights very unlikely to pass.
    for (int32 Seed = 1; Seed <= 20; ++Seed)
    {
        UBtNodeDefinition* Root = Collection(EBtNodeKind::WeightedRandom, TEXT("R"));
        // AddChild changes Root itself, so its return value can be dropped. The children become
        // nodes 1, 2 and 3, and the last one alone has a weight above zero.
        for (double Weight : {0.0, 0.0, 3.0}) Root->AddChild(ScriptedTask(TEXT("T"))->With(TEXT("Weight"), UBtFloatProvider::Constant(Weight)));
        BtTest::FRunningTree Tree = StartTree(Root, {}, Seed);
        EXPECT_EQ(Tree.Instance->Tick(0.1), EBtResult::Running);
        EXPECT_EQ(Tree.Node(1)->Enters + Tree.Node(2)->Enters, 0) << Seed;
        EXPECT_EQ(Tree.Node(3)->Enters, 1) << Seed;
    }
}

TEST(BtControls, WaitAndTimeoutEndAtTheirDeadlines)
{
    EXPECT_EQ(StartTree(Timed(EBtNodeKind::Wait, 0.0)).Instance->Tick(0.5), EBtResult::Success);

    // The wait is entered at 0.5 s, since time advances before the nodes run, so its deadline is
    // 2.5 s. The ticks at 0.5, 1.0, 1.5 and 2.0 s are running and the fifth, at exactly 2.5 s,
    // succeeds.
    BtTest::FRunningTree Wait = StartTree(Timed(EBtNodeKind::Wait, 2.0));
    EXPECT_EQ(Wait.Instance->Tick(0.5), EBtResult::Running);
    for (int32 Tick = 1; Tick < 4; ++Tick) EXPECT_EQ(Wait.Instance->Tick(0.5), EBtResult::Running) << Tick;
    EXPECT_EQ(Wait.Instance->Tick(0.5), EBtResult::Success);

    // Entered at 0.5 s with a limit of 1 s: the tick at 1.0 s is still running, and the one at 1.5
    // s fails and cancels the child.
    BtTest::FRunningTree Timeout = StartTree(Timed(EBtNodeKind::Timeout, 1.0)->AddChild(ScriptedTask()));
    EXPECT_EQ(Timeout.Instance->Tick(0.5), EBtResult::Running);
    EXPECT_EQ(Timeout.Instance->Tick(0.5), EBtResult::Running);
    EXPECT_EQ(Timeout.Instance->Tick(0.5), EBtResult::Failure);
    EXPECT_EQ(Timeout.Node(1)->Cancels, 1);

    BtTest::FRunningTree Quick = StartTree(Timed(EBtNodeKind::Timeout, 1.0)->AddChild(ScriptedTask()));
    Quick.Node(1)->EnterResult = EBtResult::Success;
    EXPECT_EQ(Quick.Instance->Tick(0.5), EBtResult::Success);

    // A negative duration is a failure, unlike zero, which succeeds at once.
    EXPECT_EQ(StartTree(Timed(EBtNodeKind::Wait, -1.0)).Instance->Tick(0.5), EBtResult::Failure);
}

TEST(BtControls, EveryLetsItsChildWorkOncePerInterval)
{
    BtTest::FRunningTree Tree = StartTree(Timed(EBtNodeKind::Every, 5.0)->AddChild(ScriptedTask()));
    // The result stays running on the skipped ticks too, so a parent sees no difference between
    // waiting and working.
    for (int32 Second = 0; Second < 11; ++Second) EXPECT_EQ(Tree.Instance->Tick(1.0), EBtResult::Running);
    // Entered at 1 s; worked again at 6 s and 11 s.
    EXPECT_EQ(Tree.Node(1)->Enters, 1);
    EXPECT_EQ(Tree.Node(1)->Ticks, 2);
    // The child is given the time since its last work, 11 - 6 = 5 s, not the 1 s of the instance's
    // tick.
    EXPECT_DOUBLE_EQ(Tree.Node(1)->LastTickTime, 5.0);
    // This is the tick at 12 s, inside the interval; the next work is due at 11 + 5 = 16 s.
    Tree.Instance->Tick(1.0);
    EXPECT_TRUE(HasTrace(Tree.Instance, EBtTraceKind::IntervalSkipped, TEXT("next work at 16")));
}

TEST(BtControls, ACooldownHoldsAfterACompletionButNotAfterACancellation)
{
    BtTest::FRunningTree Tree = StartTree(Timed(EBtNodeKind::Cooldown, 10.0)->AddChild(ScriptedTask()));
    Tree.Node(1)->EnterResult = EBtResult::Success;
    EXPECT_EQ(Tree.Instance->Tick(1.0), EBtResult::Success);
    // Second is the game time of the tick. The child completed at 1 s, so the cooldown refuses
    // from 2 s to 10 s and lets it in again at exactly 11 s. The cooldown outlives the end of the
    // root's run, as each of these ticks already returns a finished result.
    for (int32 Second = 2; Second < 11; ++Second) EXPECT_EQ(Tree.Instance->Tick(1.0), EBtResult::Failure) << Second;
    EXPECT_EQ(Tree.Node(1)->Enters, 1);
    EXPECT_EQ(Tree.Instance->Tick(1.0), EBtResult::Success);
    EXPECT_EQ(Tree.Node(1)->Enters, 2);

    // Stopped from outside, the cooldown does not start.
    BtTest::FRunningTree Cancelled = StartTree(Timed(EBtNodeKind::Cooldown, 10.0)->AddChild(ScriptedTask()));
    EXPECT_EQ(Cancelled.Instance->Tick(1.0), EBtResult::Running);
    Cancelled.Instance->Stop(EBtExitReason::Shutdown);
    ASSERT_TRUE(Cancelled.Instance->Start());
    EXPECT_EQ(Cancelled.Instance->Tick(1.0), EBtResult::Running);
    // The second entry comes at 2 s, well within ten seconds of the first, so the cancelled run
    // left no cooldown behind. The counter reaches 2 because the node object is kept over Stop and
    // Start.
    EXPECT_EQ(Cancelled.Node(1)->Enters, 2);
}

TEST(BtControls, RepeatAndRetryCountTheirRuns)
{
    struct FCase
    {
        const char* Name;
        EBtNodeKind Kind;
        int32 Count;
        EBtResult ChildResult;
        // Ticks up to and including the one that returns Result; those before it must return
        // running. A finished child is entered again on the next tick, not in the same one.
        int32 Ticks;
        EBtResult Result;
        int32 Enters;
    };
    // Zero runs is a success for repeat but a failure for retry. Below zero, -2 is refused at
    // entry, while -1 means endless and is tested after the table.
    const FCase Cases[] = {
        {"repeat 3 over success", EBtNodeKind::Repeat, 3, EBtResult::Success, 3, EBtResult::Success, 3},
        {"repeat 0", EBtNodeKind::Repeat, 0, EBtResult::Success, 1, EBtResult::Success, 0},
        {"repeat -2 fails at entry", EBtNodeKind::Repeat, -2, EBtResult::Success, 1, EBtResult::Failure, 0},
        {"repeat stops at a failure", EBtNodeKind::Repeat, 5, EBtResult::Failure, 1, EBtResult::Failure, 1},
        {"retry 0 fails at entry", EBtNodeKind::Retry, 0, EBtResult::Failure, 1, EBtResult::Failure, 0},
        {"retry 2 over failure", EBtNodeKind::Retry, 2, EBtResult::Failure, 2, EBtResult::Failure, 2},
        {"retry stops at a success", EBtNodeKind::Retry, 4, EBtResult::Success, 1, EBtResult::Success, 1},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        BtTest::FRunningTree Tree = StartTree(Counted(Case.Kind, Case.Count)->AddChild(ScriptedTask()));
        Tree.Node(1)->EnterResult = Case.ChildResult;
        for (int32 Tick = 1; Tick < Case.Ticks; ++Tick) EXPECT_EQ(Tree.Instance->Tick(0.1), EBtResult::Running) << Tick;
        EXPECT_EQ(Tree.Instance->Tick(0.1), Case.Result);
        EXPECT_EQ(Tree.Node(1)->Enters, Case.Enters);
    }

    // Ten successes keep it running, then the failure in the eleventh run ends it, giving 11
    // enters.
    BtTest::FRunningTree Forever = StartTree(Counted(EBtNodeKind::Repeat, -1)->AddChild(ScriptedTask()));
    Forever.Node(1)->EnterResult = EBtResult::Success;
    for (int32 Tick = 0; Tick < 10; ++Tick) EXPECT_EQ(Forever.Instance->Tick(0.1), EBtResult::Running);
    Forever.Node(1)->EnterResult = EBtResult::Failure;
    EXPECT_EQ(Forever.Instance->Tick(0.1), EBtResult::Failure);
    EXPECT_EQ(Forever.Node(1)->Enters, 11);
}

TEST(BtControls, ForcedResultsAndRecovery)
{
    BtTest::FRunningTree Forced = StartTree(Collection(EBtNodeKind::ForceSuccess, TEXT("F"))->AddChild(ScriptedTask()));
    EXPECT_EQ(Forced.Instance->Tick(0.1), EBtResult::Running);
    // Running passes through unchanged; the forced result replaces the child's failure when it
    // ends.
    Forced.Node(1)->TickResult = EBtResult::Failure;
    EXPECT_EQ(Forced.Instance->Tick(0.1), EBtResult::Success);

    // The first child fails at entry and the second runs in the same tick, so its success is the
    // result.
    BtTest::FRunningTree Recover = StartTree(Collection(EBtNodeKind::Recover, TEXT("R"))->AddChild(ScriptedTask(TEXT("Try")))->AddChild(ScriptedTask(TEXT("Fix"))));
    Recover.Node(1)->EnterResult = EBtResult::Failure;
    Recover.Node(2)->EnterResult = EBtResult::Success;
    EXPECT_EQ(Recover.Instance->Tick(0.1), EBtResult::Success);
}

TEST(BtControls, TwoClaimsOfOneResourceConflictUntilTheFirstExits)
{
    auto Claim = [](const TCHAR* Label) {
        return Collection(EBtNodeKind::Resource, Label)->With(TEXT("Resource"), UBtNameProvider::Constant(TEXT("Bench")))->AddChild(ScriptedTask());
    };
    // Occurrences are P 0, First 1, its task 2, Second 3 and its task 4. First claims the
    // resource, Second fails on the conflict, and that failure makes the parallel node cancel task
    // 2, which frees the resource.
    BtTest::FRunningTree Tree = StartTree(Collection(EBtNodeKind::ParallelAll, TEXT("P"))->AddChild(Claim(TEXT("First")))->AddChild(Claim(TEXT("Second"))));
    EXPECT_EQ(Tree.Instance->Tick(0.1), EBtResult::Failure);
    EXPECT_TRUE(HasTrace(Tree.Instance, EBtTraceKind::ResourceConflict, TEXT("Bench owned by P/0:First")));
    EXPECT_TRUE(HasTrace(Tree.Instance, EBtTraceKind::ResourceRelease, TEXT("Bench")));
    EXPECT_EQ(Tree.Node(2)->Cancels, 1);
    // Released: the next run claims it again.
    EXPECT_EQ(Tree.Instance->Tick(0.1), EBtResult::Failure);
    EXPECT_EQ(Tree.Node(2)->Enters, 2);
}

TEST(BtControls, ALongForwardingChainIsTracedAsFarAsTheTraceKeepsWithOrWithoutDebugCapture)
{
    // Scopes nested deep enough that the path of every step is long and the whole path runs past
    // what a trace keeps (the path's first 4096 characters, and of the whole detail the first 512);
    // each read is traced the same whether the debug capture takes the whole path or not.
    struct FCase
    {
        int32 Steps;
        // The whole path is longer than the trace keeps.
        bool bCut;
    };
    for (const FCase Case : {FCase{2, false}, FCase{40, true}})
    {
        SCOPED_TRACE(Case.Steps);
        // Builds a fresh tree each time, so the two runs differ in nothing but the capture flag,
        // and returns the detail of the last provider read.
        auto TraceOf = [&](bool bCapture)
        {
            TArray<UBtSubtreeDefinition*> Subtrees;
            TArray<UBtIntProvider*> Parameters;
            for (int32 Index = 0; Index < Case.Steps; ++Index)
            {
                UBtSubtreeDefinition* Subtree = UBtSubtreeDefinition::Create(FName(*FString::Printf(TEXT("ForwardingScope%d"), Index)));
                Parameters.Add(Subtree->Parameters->IntInput(FName(*FString::Printf(TEXT("Count%d"), Index)), nullptr));
                Subtrees.Add(Subtree);
            }
            Subtrees.Last()->SetRoot(ScriptedTask(TEXT("Use"))->With(TEXT("In"), Parameters.Last()));
            // Goes from the inside out, so a subtree has its root before a call to it is made.
            // With 2 steps the loop runs once: scope 0 calls scope 1 and binds Count1 to Count0.
            // The constant 7 enters at the outermost call and is handed down.
            for (int32 Index = Case.Steps - 2; Index >= 0; --Index)
            {
                Subtrees[Index]->SetRoot(UBtNodeDefinition::MakeCall(Subtrees[Index + 1])->Bind(Parameters[Index + 1], Parameters[Index]));
            }
            BtTest::FRunningTree Tree = StartTree(UBtNodeDefinition::MakeCall(Subtrees[0])->Bind(Parameters[0], UBtIntProvider::Constant(7)));
            Tree.Instance->SetDebugCaptureEnabled(bCapture);
            int32 Value = 0;
            bool bRead = false;
            UBtIntProvider* Innermost = Parameters.Last();
            UBtTestScriptedTask* Use = nullptr;
            // The task's occurrence depends on the number of nested calls, so it is searched for;
            // Tree.Node gives null for the call nodes.
            for (int32 Occurrence = 0; Tree.Instance->GetNode(Occurrence); ++Occurrence)
            {
                if (UBtTestScriptedTask* Node = Tree.Node(Occurrence)) Use = Node;
            }
            EXPECT_NE(Use, nullptr);
            FString Detail;
            // An ASSERT macro returns void and cannot be used in a lambda that returns a string,
            // so the null case leaves by hand.
            if (!Use) return Detail;
            // The read has to happen inside the task's callback, where its inputs carry the frames
            // of the surrounding calls.
            Use->OnEnter = [&](UBtTestScriptedTask& Node) { bRead = Innermost->Read(Node.GetInputs(), Value); };
            EXPECT_EQ(Tree.Instance->Tick(0.1), EBtResult::Running);
            EXPECT_TRUE(bRead);
            EXPECT_EQ(Value, 7);
            for (const FBtTraceEvent& Event : Tree.Instance->GetTraceEvents())
            {
                if (Event.Kind == EBtTraceKind::ProviderRead) Detail = Event.Detail;
            }
            return Detail;
        };
        const FString Captured = TraceOf(true);
        const FString Plain = TraceOf(false);
        EXPECT_EQ(Plain, Captured);
        EXPECT_TRUE(Plain.StartsWith(TEXT("EBtTraceKind::Enter: ForwardingScope0/")));
        // The value stands at the end of the detail, so it survives with 2 steps and is cut away
        // with 40.
        EXPECT_EQ(Plain.EndsWith(TEXT("BtIntProvider = 7")), !Case.bCut);
        EXPECT_EQ(Plain.Len() == 512, Case.bCut) << Plain.Len();
    }
}

TEST(BtControls, AParameterReadInsideCallsShowsEachForwardingStep)
{
    UBtSubtreeDefinition* Inner = UBtSubtreeDefinition::Create(TEXT("Inner"));
    UBtIntProvider* InnerN = Inner->Parameters->IntInput(TEXT("InnerN"), nullptr);
    Inner->SetRoot(ScriptedTask(TEXT("Use"))->With(TEXT("In"), InnerN));
    UBtSubtreeDefinition* Outer = UBtSubtreeDefinition::Create(TEXT("Outer"));
    UBtIntProvider* OuterN = Outer->Parameters->IntInput(TEXT("OuterN"), nullptr);
    Outer->SetRoot(UBtNodeDefinition::MakeCall(Inner)->Bind(InnerN, OuterN));
    BtTest::FRunningTree Tree = StartTree(UBtNodeDefinition::MakeCall(Outer)->Bind(OuterN, UBtIntProvider::Constant(7)));
    int32 Value = 0;
    bool bRead = false;
    // Node 0 is the call of Outer, node 1 the call of Inner in Outer's body, and node 2 the task
    // that reads.
    Tree.Node(2)->OnEnter = [&](UBtTestScriptedTask& Node) { bRead = InnerN->Read(Node.GetInputs(), Value); };
    EXPECT_EQ(Tree.Instance->Tick(0.1), EBtResult::Running);
    EXPECT_TRUE(bRead);
    EXPECT_EQ(Value, 7);
    // The chain reads from the inside out: InnerN is bound to OuterN, which is bound to the
    // constant.
    EXPECT_TRUE(HasTrace(Tree.Instance, EBtTraceKind::ProviderRead,
                         TEXT("EBtTraceKind::Enter: Outer/Body[1:2].InnerN -> Outer[0:1].OuterN -> BtIntProvider = 7")));

    // The same parameter read by a node outside any call has no frame.
    BtTest::FRunningTree Outside = StartTree(ScriptedTask(TEXT("Lone")));
    // bRead is still true from the first tree, so finding it false below proves that this callback
    // ran and its read failed.
    Outside.Node(0)->OnEnter = [&](UBtTestScriptedTask& Node) { bRead = InnerN->Read(Node.GetInputs(), Value); };
    Outside.Instance->Tick(0.1);
    EXPECT_FALSE(bRead);
    EXPECT_TRUE(HasTrace(Outside.Instance, EBtTraceKind::ProviderRead, TEXT("EBtTraceKind::Enter: Missing or expired parameter frame = Read failed")));
}
