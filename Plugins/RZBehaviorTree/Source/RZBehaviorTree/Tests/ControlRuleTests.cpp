// The rules of the control operations and of the composites, each by name: the faults a control
// earns by misusing its operations, the random stream's numbers, and the composites whose only
// other check is the pinned walk of whole runs.

#include "BehaviorTree/BtControls.h"
#include "BehaviorTree/BtDefinition.h"
#include "BehaviorTree/BtInstance.h"
#include "BtTestNodes.h"
#include "CoreMinimal.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <functional>

using BtTest::ScriptedTask;
using BtTest::StartTree;

// A control whose Enter and EvaluateChildren run what the test hands it; it otherwise passes child 0 through.
class UBtTestHookedControl : public UBtControl
{
    DECLARE_CLASS(UBtTestHookedControl, UBtControl)

public:
    UBtTestHookedControl() = default;
    EBtResult Enter_Implementation() override
    {
        if (OnEnter) OnEnter(*this);
        return EBtResult::Running;
    }
    EBtResult EvaluateChildren_Implementation(bool bAllowWork) override
    {
        if (OnEvaluate) return OnEvaluate(*this, bAllowWork);
        return GetChildCount() > 0 ? EvaluateChild(0, bAllowWork) : EBtResult::Running;
    }
    std::function<void(UBtTestHookedControl&)> OnEnter;
    std::function<EBtResult(UBtTestHookedControl&, bool)> OnEvaluate;
};
IMPLEMENT_CLASS(UBtTestHookedControl);

namespace
{
UBtNodeDefinition* RuleCollection(EBtNodeKind Kind, const TCHAR* Label = TEXT("C"))
{
    return UBtNodeDefinition::MakeCollection(Kind, FName(Label));
}

UBtNodeDefinition* Hooked(int32 Children)
{
    UBtNodeDefinition* Root = UBtNodeDefinition::MakeNode(UBtTestHookedControl::StaticClass(), FName(TEXT("Hook")));
    for (int32 Child = 0; Child < Children; ++Child) Root->AddChild(ScriptedTask(TEXT("Child")));
    return Root;
}

int32 CountTraces(const UBtInstance* Instance, EBtTraceKind Kind)
{
    int32 Count = 0;
    for (const FBtTraceEvent& Event : Instance->GetTraceEvents()) Count += Event.Kind == Kind ? 1 : 0;
    return Count;
}

const TCHAR* const MisuseText = TEXT("Control operation outside its callback, during a pure read, or in the wrong phase.");
}

// Each operation called where it is not allowed returns its failure value and, inside a tick,
// faults the instance against the control with the fault's own text.
TEST(BtControlRules, AControlOperationInTheWrongCallbackFaultsTheInstance)
{
    struct FCase
    {
        const char* Name;
        bool bInEnter;
        std::function<bool(UBtTestHookedControl&)> Call; // true when the failure value came back
        const TCHAR* Message;
    };
    const FCase Cases[] = {
        {"DrawRandom in Enter", true, [](UBtTestHookedControl& Control) { return Control.DrawRandom() == 0.0; }, MisuseText},
        {"EvaluateChild in Enter", true, [](UBtTestHookedControl& Control) { return Control.EvaluateChild(0, true) == EBtResult::Failure; }, MisuseText},
        {"ResetChild in Enter", true, [](UBtTestHookedControl& Control) { return !Control.ResetChild(0); }, MisuseText},
        {"TryCancelChild in Enter", true, [](UBtTestHookedControl& Control) { return !Control.TryCancelChild(0); }, MisuseText},
        {"ClaimResource in EvaluateChildren", false, [](UBtTestHookedControl& Control) { return !Control.ClaimResource(TEXT("Bench")); },
         TEXT("A resource claim is only allowed once, during Enter.")},
        {"a second claim in Enter", true,
         [](UBtTestHookedControl& Control) { return Control.ClaimResource(TEXT("Bench")) && !Control.ClaimResource(TEXT("Anvil")); },
         TEXT("A resource claim is only allowed once, during Enter.")},
        {"GetChildPhase(5) of two children", false, [](UBtTestHookedControl& Control) { return Control.GetChildPhase(5) == EBtPhase::Inactive; },
         TEXT("Control child index is outside this occurrence's children.")},
        {"EvaluateChild(-1)", false, [](UBtTestHookedControl& Control) { return Control.EvaluateChild(-1, true) == EBtResult::Failure; },
         TEXT("Control child index is outside this occurrence's children.")},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        BtTest::FRunningTree Tree = StartTree(Hooked(2));
        UBtTestHookedControl* Control = Tree.Node<UBtTestHookedControl>(0);
        ASSERT_NE(Control, nullptr);
        bool bFailureValue = false;
        if (Case.bInEnter)
        {
            Control->OnEnter = [&](UBtTestHookedControl& Self) { bFailureValue = Case.Call(Self); };
        }
        else
        {
            Control->OnEvaluate = [&](UBtTestHookedControl& Self, bool) {
                bFailureValue = Case.Call(Self);
                return EBtResult::Running;
            };
        }
        Tree.Instance->Tick(0.1);
        EXPECT_TRUE(bFailureValue);
        EXPECT_EQ(Tree.Instance->GetState(), EBtInstanceState::Faulted);
        EXPECT_EQ(Tree.Instance->GetLastError(), Tree.Definition->GetOccurrencePath(0) + TEXT(": ") + Case.Message);
    }
}

TEST(BtControlRules, ResettingAChildThatOwnsWorkFaults)
{
    BtTest::FRunningTree Tree = StartTree(Hooked(1));
    UBtTestHookedControl* Control = Tree.Node<UBtTestHookedControl>(0);
    ASSERT_NE(Control, nullptr);
    ASSERT_EQ(Tree.Instance->Tick(0.1), EBtResult::Running);
    ASSERT_EQ(Tree.Instance->GetPhase(1), EBtPhase::Running);
    bool bReset = true;
    Control->OnEvaluate = [&](UBtTestHookedControl& Self, bool) {
        bReset = Self.ResetChild(0);
        return EBtResult::Running;
    };
    Tree.Instance->Tick(0.1);
    EXPECT_FALSE(bReset);
    EXPECT_EQ(Tree.Instance->GetState(), EBtInstanceState::Faulted);
    EXPECT_EQ(Tree.Instance->GetLastError(), Tree.Definition->GetOccurrencePath(0) + TEXT(": Cannot reset a child while it owns work."));
}

// The stream is seed <- seed * 196314165 + 907633515 (32-bit), handed out as the float made of
// 0x3F800000 | seed >> 9, less one: seed 1 gives these three numbers, and a control draws the same.
TEST(BtControlRules, TheRandomStreamGivesTheNumbersOfItsRecurrence)
{
    const double Expected[] = {0.25703275203704834, 0.31963860988616943, 0.06753051280975342};
    BtTest::FRunningTree Direct = StartTree(ScriptedTask(), {}, 1);
    for (const double Value : Expected) EXPECT_DOUBLE_EQ(Direct.Instance->DrawRandomUnit(), Value);

    BtTest::FRunningTree Tree = StartTree(Hooked(1), {}, 1);
    UBtTestHookedControl* Control = Tree.Node<UBtTestHookedControl>(0);
    ASSERT_NE(Control, nullptr);
    TArray<double> Drawn;
    Control->OnEvaluate = [&](UBtTestHookedControl& Self, bool bAllowWork) {
        Drawn.Add(Self.DrawRandom());
        return Self.EvaluateChild(0, bAllowWork);
    };
    for (int32 Tick = 0; Tick < 3; ++Tick) EXPECT_EQ(Tree.Instance->Tick(0.1), EBtResult::Running);
    ASSERT_EQ(Drawn.Num(), 3);
    for (int32 Index = 0; Index < 3; ++Index) EXPECT_DOUBLE_EQ(Drawn[Index], Expected[Index]) << Index;
}

TEST(BtControlRules, ASequenceOfChildrenThatSucceedAtEntryEndsInOneEvaluation)
{
    UBtNodeDefinition* Root = RuleCollection(EBtNodeKind::Sequence);
    for (int32 Child = 0; Child < 3; ++Child) Root->AddChild(ScriptedTask());
    BtTest::FRunningTree Tree = StartTree(Root);
    for (int32 Child = 1; Child <= 3; ++Child) Tree.Node(Child)->EnterResult = EBtResult::Success;
    EXPECT_EQ(Tree.Instance->Tick(0.1), EBtResult::Success);
    for (int32 Child = 1; Child <= 3; ++Child) EXPECT_EQ(Tree.Node(Child)->Enters, 1) << Child;
}

// The main task decides: its success ends the control and cancels the companions; a companion
// that fails fails the control; companions start only while the main task runs.
TEST(BtControlRules, MainWithCompanionsFollowsItsMainTask)
{
    auto Build = [] { return RuleCollection(EBtNodeKind::MainWithCompanions)->AddChild(ScriptedTask(TEXT("Main")))->AddChild(ScriptedTask(TEXT("Companion"))); };
    {
        SCOPED_TRACE("main succeeds");
        BtTest::FRunningTree Tree = StartTree(Build());
        EXPECT_EQ(Tree.Instance->Tick(0.1), EBtResult::Running);
        EXPECT_EQ(Tree.Node(2)->Enters, 1);
        Tree.Node(1)->TickResult = EBtResult::Success;
        EXPECT_EQ(Tree.Instance->Tick(0.1), EBtResult::Success);
        EXPECT_EQ(Tree.Node(2)->Cancels, 1);
    }
    {
        SCOPED_TRACE("companion fails");
        BtTest::FRunningTree Tree = StartTree(Build());
        EXPECT_EQ(Tree.Instance->Tick(0.1), EBtResult::Running);
        Tree.Node(2)->TickResult = EBtResult::Failure;
        EXPECT_EQ(Tree.Instance->Tick(0.1), EBtResult::Failure);
        EXPECT_EQ(Tree.Node(1)->Cancels, 1);
    }
    {
        SCOPED_TRACE("main done at entry");
        BtTest::FRunningTree Tree = StartTree(Build());
        Tree.Node(1)->EnterResult = EBtResult::Success;
        EXPECT_EQ(Tree.Instance->Tick(0.1), EBtResult::Success);
        EXPECT_EQ(Tree.Node(2)->Enters, 0);
    }
}

// Services run beside the main task and their results never matter; one that completed is not
// entered again in the same activation.
TEST(BtControlRules, ServicesNeverDecideTheResult)
{
    BtTest::FRunningTree Tree = StartTree(RuleCollection(EBtNodeKind::Services)->AddChild(ScriptedTask(TEXT("Main")))->AddChild(ScriptedTask(TEXT("Service"))));
    Tree.Node(2)->EnterResult = EBtResult::Failure;
    EXPECT_EQ(Tree.Instance->Tick(0.1), EBtResult::Running);
    EXPECT_EQ(Tree.Instance->Tick(0.1), EBtResult::Running);
    EXPECT_EQ(Tree.Node(2)->Enters, 1);
    Tree.Node(1)->TickResult = EBtResult::Success;
    EXPECT_EQ(Tree.Instance->Tick(0.1), EBtResult::Success);
}

// A drawn child that cannot start is struck out and the draw repeated among the others; once
// every child was refused the control fails, having tried each child once.
TEST(BtControlRules, ARandomChoiceDrawsAgainPastRefusedChildren)
{
    for (int32 Seed = 1; Seed <= 12; ++Seed)
    {
        SCOPED_TRACE(Seed);
        UBtNodeDefinition* Root = RuleCollection(EBtNodeKind::Random);
        for (int32 Child = 0; Child < 3; ++Child) Root->AddChild(ScriptedTask());
        BtTest::FRunningTree Tree = StartTree(Root, {}, Seed);
        Tree.Node(1)->bCanEnter = false;
        Tree.Node(2)->bCanEnter = false;
        EXPECT_EQ(Tree.Instance->Tick(0.1), EBtResult::Running);
        EXPECT_EQ(Tree.Node(3)->Enters, 1);

        UBtNodeDefinition* Refusing = RuleCollection(EBtNodeKind::Random);
        for (int32 Child = 0; Child < 3; ++Child) Refusing->AddChild(ScriptedTask());
        BtTest::FRunningTree None = StartTree(Refusing, {}, Seed);
        for (int32 Child = 1; Child <= 3; ++Child) None.Node(Child)->bCanEnter = false;
        EXPECT_EQ(None.Instance->Tick(0.1), EBtResult::Failure);
        EXPECT_EQ(CountTraces(None.Instance, EBtTraceKind::RandomChoice), 3);
    }
}

TEST(BtControlRules, AWeightedChoiceWithEveryWeightZeroFails)
{
    UBtNodeDefinition* Root = RuleCollection(EBtNodeKind::WeightedRandom);
    for (int32 Child = 0; Child < 2; ++Child) Root->AddChild(ScriptedTask()->With(TEXT("Weight"), UBtFloatProvider::Constant(0.0)));
    BtTest::FRunningTree Tree = StartTree(Root, {}, 3);
    EXPECT_EQ(Tree.Instance->Tick(0.1), EBtResult::Failure);
    EXPECT_EQ(Tree.Node(1)->Enters + Tree.Node(2)->Enters, 0);
}

// A selector whose running child needs an acknowledgement to stop waits for it, then enters the
// preferred child.
TEST(BtControlRules, ASelectorWaitsForItsCancelledChildBeforeEnteringThePreferredOne)
{
    BtTest::FRunningTree Tree = StartTree(RuleCollection(EBtNodeKind::Selector)->AddChild(ScriptedTask(TEXT("High")))->AddChild(ScriptedTask(TEXT("Low"))));
    UBtTestScriptedTask* High = Tree.Node(1);
    UBtTestScriptedTask* Low = Tree.Node(2);
    High->bCanEnter = false;
    Low->bCancelDone = false;
    ASSERT_EQ(Tree.Instance->Tick(0.1), EBtResult::Running);
    ASSERT_EQ(Low->Enters, 1);

    High->bCanEnter = true;
    EXPECT_EQ(Tree.Instance->Tick(0.1), EBtResult::Running);
    EXPECT_EQ(Low->Cancels, 1);
    EXPECT_EQ(Tree.Instance->GetPhase(2), EBtPhase::Stopping);
    EXPECT_EQ(High->Enters, 0);
    EXPECT_EQ(Tree.Instance->Tick(0.1), EBtResult::Running);
    EXPECT_EQ(High->Enters, 0);

    ASSERT_TRUE(Low->AcknowledgeCancellation(Low->GetActivationToken()));
    EXPECT_EQ(Tree.Instance->Tick(0.1), EBtResult::Running);
    EXPECT_EQ(High->Enters, 1);
    EXPECT_EQ(Low->Enters, 1);
}

// ForceFailure turns any ending of its child into Failure and keeps Running; Recover runs its
// recovery only after the attempt failed, and the recovery's result is its own.
TEST(BtControlRules, ForcedFailureAndRecoveryFollowTheirChildren)
{
    struct FForcedCase
    {
        EBtResult Child;
        EBtResult Result;
    };
    for (const FForcedCase Case : {FForcedCase{EBtResult::Success, EBtResult::Failure}, FForcedCase{EBtResult::Failure, EBtResult::Failure},
                                   FForcedCase{EBtResult::Running, EBtResult::Running}})
    {
        SCOPED_TRACE(static_cast<int>(Case.Child));
        BtTest::FRunningTree Tree = StartTree(RuleCollection(EBtNodeKind::ForceFailure)->AddChild(ScriptedTask()));
        Tree.Node(1)->EnterResult = Case.Child;
        EXPECT_EQ(Tree.Instance->Tick(0.1), Case.Result);
    }

    struct FRecoverCase
    {
        const char* Name;
        EBtResult Attempt;
        EBtResult Recovery;
        EBtResult Result;
        int32 RecoveryEnters;
    };
    const FRecoverCase Cases[] = {
        {"after a success", EBtResult::Success, EBtResult::Failure, EBtResult::Success, 0},
        {"after a failure that recovers", EBtResult::Failure, EBtResult::Success, EBtResult::Success, 1},
        {"after a failure that does not", EBtResult::Failure, EBtResult::Failure, EBtResult::Failure, 1},
    };
    for (const FRecoverCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        BtTest::FRunningTree Tree =
            StartTree(RuleCollection(EBtNodeKind::Recover)->AddChild(ScriptedTask(TEXT("Attempt")))->AddChild(ScriptedTask(TEXT("Recovery"))));
        Tree.Node(1)->EnterResult = Case.Attempt;
        Tree.Node(2)->EnterResult = Case.Recovery;
        EXPECT_EQ(Tree.Instance->Tick(0.1), Case.Result);
        EXPECT_EQ(Tree.Node(2)->Enters, Case.RecoveryEnters);
    }
}

// An occurrence is evaluated at most once a tick and a control's status checked at most once a tick,
// however often they are asked; each new tick asks them afresh, also after the tree was stopped and
// started again.
TEST(BtControlRules, AnOccurrenceIsEvaluatedAndCheckedOnceEachTick)
{
    BtTest::FRunningTree Tree = StartTree(Hooked(1));
    UBtTestHookedControl* Control = Tree.Node<UBtTestHookedControl>(0);
    UBtTestScriptedTask* Child = Tree.Node(1);
    ASSERT_NE(Control, nullptr);
    ASSERT_NE(Child, nullptr);
    TArray<EBtResult> Answers;
    Control->OnEvaluate = [&](UBtTestHookedControl& Self, bool bAllowWork) {
        for (int32 Ask = 0; Ask < 3; ++Ask) Answers.Add(Self.EvaluateChild(0, bAllowWork));
        return EBtResult::Running;
    };
    const auto CountFor = [&](EBtTraceKind Kind, int32 Occurrence) {
        int32 Count = 0;
        for (const FBtTraceEvent& Event : Tree.Instance->GetTraceEvents()) Count += Event.Kind == Kind && Event.Token.Occurrence == Occurrence ? 1 : 0;
        return Count;
    };
    for (int32 Round = 0; Round < 2; ++Round)
    {
        for (int32 Tick = 1; Tick <= 4; ++Tick)
        {
            SCOPED_TRACE(testing::Message() << "round " << Round << ", tick " << Tick);
            const int32 EntersBefore = Child->Enters;
            const int32 TicksBefore = Child->Ticks;
            Answers.Reset();
            ASSERT_EQ(Tree.Instance->Tick(0.1), EBtResult::Running);
            EXPECT_EQ(Answers, (TArray<EBtResult>{EBtResult::Running, EBtResult::Running, EBtResult::Running}));
            EXPECT_EQ((Child->Enters - EntersBefore) + (Child->Ticks - TicksBefore), 1) << "one entry or tick of the child";
            EXPECT_EQ(CountFor(EBtTraceKind::Enter, 1) + CountFor(EBtTraceKind::Tick, 1), 1);
            EXPECT_EQ(CountFor(EBtTraceKind::ControlStatus, 0), 1) << "the control's status once";
            EXPECT_EQ(CountFor(EBtTraceKind::ControlEvaluate, 0), 1);
        }
        Tree.Instance->Stop(EBtExitReason::Cancelled);
        ASSERT_EQ(Tree.Instance->GetState(), EBtInstanceState::Stopped);
        ASSERT_TRUE(Tree.Instance->Start());
    }
}
