// Controls whose children are still stopping: a non-concurrent control waits for a sibling to stop
// before it enters another child, a ParallelAll fails as soon as a child is stopping with Failure,
// and a global control that ends with Failure faults the instance even before its children have
// acknowledged their cancellation.

#include "BehaviorTree/BtControls.h"
#include "BehaviorTree/BtDefinition.h"
#include "BehaviorTree/BtInstance.h"
#include "BtTestNodes.h"
#include "CoreMinimal.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

using BtTest::ScriptedTask;
using BtTest::StartTree;

// Runs child 0; once asked to switch, cancels it and asks for child 1, as a script control might.
class UBtTestSwitchingControl : public UBtControl
{
    DECLARE_CLASS(UBtTestSwitchingControl, UBtControl)

public:
    UBtTestSwitchingControl() = default;
    EBtResult EvaluateChildren_Implementation(bool bAllowWork) override
    {
        if (!bSwitch) return EvaluateChild(0, bAllowWork);
        if (IsChildActive(0)) TryCancelChild(0);
        return EvaluateChild(1, bAllowWork);
    }
    bool bSwitch = false;
};
IMPLEMENT_CLASS(UBtTestSwitchingControl);

namespace
{
UBtNodeDefinition* StoppingCollection(EBtNodeKind Kind, const TCHAR* Label)
{
    return UBtNodeDefinition::MakeCollection(Kind, FName(Label));
}

bool HasStoppingTrace(const UBtInstance* Instance, EBtTraceKind Kind, const FString& Detail)
{
    return Instance->GetTraceEvents().ContainsByPredicate([&](const FBtTraceEvent& Event) { return Event.Kind == Kind && Event.Detail == Detail; });
}
}

// The first child needs an acknowledgement to stop: the control's request for the second child waits,
// traced with the stopping sibling's path, and the second child is entered once the first has stopped.
TEST(BtControlsStopping, ANonConcurrentControlWaitsForItsSiblingToStop)
{
    BtTest::FRunningTree Tree = StartTree(
        UBtNodeDefinition::MakeNode(UBtTestSwitchingControl::StaticClass(), FName(TEXT("Switch")))->AddChild(ScriptedTask(TEXT("First")))->AddChild(ScriptedTask(TEXT("Second"))));
    UBtTestSwitchingControl* Control = Tree.Node<UBtTestSwitchingControl>(0);
    ASSERT_NE(Control, nullptr);
    UBtTestScriptedTask* First = Tree.Node(1);
    UBtTestScriptedTask* Second = Tree.Node(2);
    First->bCancelDone = false;
    ASSERT_EQ(Tree.Instance->Tick(0.1), EBtResult::Running);
    ASSERT_EQ(First->Enters, 1);

    Control->bSwitch = true;
    EXPECT_EQ(Tree.Instance->Tick(0.1), EBtResult::Running);
    EXPECT_EQ(First->Cancels, 1);
    EXPECT_EQ(Tree.Instance->GetPhase(1), EBtPhase::Stopping);
    EXPECT_EQ(Second->Enters, 0) << "entered while its sibling still owns work";
    const FString Waiting = TEXT("Waiting for sibling ownership: ") + Tree.Definition->GetOccurrencePath(1);
    EXPECT_TRUE(HasStoppingTrace(Tree.Instance, EBtTraceKind::ControlEvaluate, Waiting));
    EXPECT_EQ(Tree.Instance->Tick(0.1), EBtResult::Running);
    EXPECT_EQ(Second->Enters, 0);

    ASSERT_TRUE(First->AcknowledgeCancellation(First->GetActivationToken()));
    EXPECT_EQ(Tree.Instance->Tick(0.1), EBtResult::Running);
    EXPECT_EQ(Tree.Instance->GetPhase(1), EBtPhase::Complete);
    EXPECT_EQ(Second->Enters, 1);
}

// An inner ParallelAll fails while one of its children still awaits its acknowledgement: it is
// stopping with Failure, and the outer ParallelAll fails at its next evaluation instead of waiting
// for the inner one to finish stopping; its other running child is cancelled.
TEST(BtControlsStopping, AParallelAllFailsWhenAChildIsStoppingWithFailure)
{
    BtTest::FRunningTree Tree = StartTree(
        StoppingCollection(EBtNodeKind::ParallelAll, TEXT("Outer"))
            ->AddChild(StoppingCollection(EBtNodeKind::ParallelAll, TEXT("Inner"))->AddChild(ScriptedTask(TEXT("Slow")))->AddChild(ScriptedTask(TEXT("Failing"))))
            ->AddChild(ScriptedTask(TEXT("Beside"))));
    // Pre-order: 0 Outer, 1 Inner, 2 Slow, 3 Failing, 4 Beside.
    UBtTestScriptedTask* Slow = Tree.Node(2);
    UBtTestScriptedTask* Beside = Tree.Node(4);
    Slow->bCancelDone = false;
    Tree.Node(3)->EnterResult = EBtResult::Failure;
    EXPECT_EQ(Tree.Instance->Tick(0.1), EBtResult::Running);
    ASSERT_EQ(Tree.Instance->GetPhase(1), EBtPhase::Stopping);
    ASSERT_EQ(Tree.Instance->GetResult(1), EBtResult::Failure);
    EXPECT_EQ(Slow->Cancels, 1);
    EXPECT_EQ(Beside->Enters, 1);

    // The next evaluation of the outer control sees the inner one stopping with Failure.
    Tree.Instance->Tick(0.1);
    EXPECT_EQ(Tree.Instance->GetResult(0), EBtResult::Failure);
    EXPECT_NE(Tree.Instance->GetPhase(0), EBtPhase::Running);
    EXPECT_EQ(Beside->Cancels, 1);
    EXPECT_EQ(Beside->LastCancelReason, EBtExitReason::Cancelled);
    EXPECT_EQ(Tree.Instance->GetPhase(2), EBtPhase::Stopping) << "still waiting for its acknowledgement";
}

// A global ParallelAll that fails while a child still awaits its acknowledgement faults the instance
// in the same tick.
TEST(BtControlsStopping, AGlobalControlStoppingWithFailureFaultsTheInstance)
{
    UBtNodeDefinition* Global =
        StoppingCollection(EBtNodeKind::ParallelAll, TEXT("Watch"))->AddChild(ScriptedTask(TEXT("Slow")))->AddChild(ScriptedTask(TEXT("Failing")));
    BtTest::FRunningTree Tree = StartTree(ScriptedTask(TEXT("Root")), {Global});
    // The global subtree follows the main tree: 0 Root, 1 Watch, 2 Slow, 3 Failing.
    UBtTestScriptedTask* Slow = Tree.Node(2);
    ASSERT_NE(Slow, nullptr);
    Slow->bCancelDone = false;
    Tree.Node(3)->EnterResult = EBtResult::Failure;
    EXPECT_EQ(Tree.Instance->Tick(0.1), EBtResult::Failure);
    EXPECT_EQ(Tree.Instance->GetPhase(1), EBtPhase::Stopping);
    EXPECT_EQ(Tree.Instance->GetState(), EBtInstanceState::Faulted);
    EXPECT_EQ(Tree.Instance->GetLastError(), Tree.Definition->GetOccurrencePath(1) + TEXT(": Global task failed."));
}

// A selector cancels its running lower child for a higher one that may start; when the higher one
// fails at once, the decision is traced and the lower child is entered again in the same evaluation.
TEST(BtControlsStopping, AFailedPreemptionIsTracedAndTheLowerChildRunsAgain)
{
    BtTest::FRunningTree Tree =
        StartTree(StoppingCollection(EBtNodeKind::Selector, TEXT("Sel"))->AddChild(ScriptedTask(TEXT("High")))->AddChild(ScriptedTask(TEXT("Low"))));
    UBtTestScriptedTask* High = Tree.Node(1);
    UBtTestScriptedTask* Low = Tree.Node(2);
    High->bCanEnter = false;
    ASSERT_EQ(Tree.Instance->Tick(0.1), EBtResult::Running);
    ASSERT_EQ(Low->Enters, 1);

    High->bCanEnter = true;
    High->EnterResult = EBtResult::Failure;
    EXPECT_EQ(Tree.Instance->Tick(0.1), EBtResult::Running);
    EXPECT_EQ(High->Enters, 1);
    EXPECT_EQ(Low->Cancels, 1);
    EXPECT_EQ(Low->Enters, 2) << "the lower child is entered again";
    EXPECT_TRUE(HasStoppingTrace(Tree.Instance, EBtTraceKind::PreemptionFailed, TEXT("child=0:High cancelled=1:Low")));
}
