// Which of the tick's operations a node class overrides, noted when its class is made: the table of
// built-in and test classes (an override inherited from a base class counts), and the walk with a class
// that keeps the base answers (same trace, no call) beside one whose override comes from its base.
#include "BehaviorTree/BtControls.h"
#include "BehaviorTree/BtDefinition.h"
#include "BehaviorTree/BtInstance.h"
#include "BtTestNodes.h"
#include "CoreMinimal.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

// Overrides nothing itself: every override it has comes from UBtTestScriptedTask.
class UBtTestInheritingTask : public UBtTestScriptedTask
{
    DECLARE_CLASS(UBtTestInheritingTask, UBtTestScriptedTask)

public:
    UBtTestInheritingTask() = default;
};
IMPLEMENT_CLASS(UBtTestInheritingTask);

// A parallel that also answers its own status: its children's evaluation is the parallel's.
class UBtTestStatusParallel : public UBtControl_ParallelAll
{
    DECLARE_CLASS(UBtTestStatusParallel, UBtControl_ParallelAll)

public:
    UBtTestStatusParallel() = default;
    EBtResult CheckStatus_Implementation() const override { return EBtResult::Running; }
};
IMPLEMENT_CLASS(UBtTestStatusParallel);

// A tick that succeeds, and a class below it whose own tick fails: a call of the base's answer for the
// derived class shows as a success.
class UBtTestSucceedingTask : public UBtTask
{
    DECLARE_CLASS(UBtTestSucceedingTask, UBtTask)

public:
    UBtTestSucceedingTask() = default;
    EBtResult Tick_Implementation(double DeltaTime) override { return EBtResult::Success; }
    bool CanContinue_Implementation() const override { return true; }
};
IMPLEMENT_CLASS(UBtTestSucceedingTask);

class UBtTestFailingTask : public UBtTestSucceedingTask
{
    DECLARE_CLASS(UBtTestFailingTask, UBtTestSucceedingTask)

public:
    UBtTestFailingTask() = default;
    EBtResult Tick_Implementation(double DeltaTime) override
    {
        ++Ticks;
        return EBtResult::Failure;
    }
    bool CanContinue_Implementation() const override { return bCanContinue; }
    int32 Ticks = 0;
    bool bCanContinue = true;
};
IMPLEMENT_CLASS(UBtTestFailingTask);

// A parallel whose status ends it once asked to.
class UBtTestEndingParallel : public UBtTestStatusParallel
{
    DECLARE_CLASS(UBtTestEndingParallel, UBtTestStatusParallel)

public:
    UBtTestEndingParallel() = default;
    EBtResult CheckStatus_Implementation() const override { return bEnd ? EBtResult::Success : EBtResult::Running; }
    bool bEnd = false;
};
IMPLEMENT_CLASS(UBtTestEndingParallel);

namespace
{
using namespace BtNodeOperation;

TEST(BtNodeOverrides, EachNativeClassIsNotedWithTheOperationsItOrABaseOverrides)
{
    struct FCase
    {
        const UClass* Class;
        uint8 Expected;
    };
    const FCase Cases[] = {
        {UBtRuntimeNode::StaticClass(), 0},
        {UBtTask::StaticClass(), 0},
        {UBtTestTask::StaticClass(), 0},
        {UBtTestScriptedTask::StaticClass(), CanEnter | CanContinue | Enter | Tick},
        {UBtTestInheritingTask::StaticClass(), CanEnter | CanContinue | Enter | Tick},
        {UBtControl_ParallelAll::StaticClass(), EvaluateChildren},
        {UBtControl_Sequence::StaticClass(), Enter | EvaluateChildren},
        {UBtTestStatusParallel::StaticClass(), CheckStatus | EvaluateChildren},
        // The control base and classes the walk cannot know keep every call.
        {UBtControl::StaticClass(), 0},
        {nullptr, All},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(UBtRuntimeNode::GetOverriddenOperations(Case.Class), Case.Expected) << (Case.Class ? *Case.Class->GetName() : TEXT("null"));
    }
}

TEST(BtNodeOverrides, AKeptOperationIsAnsweredAndTracedAsTheBaseWouldAndAnInheritedOneIsCalled)
{
    // Child 0 keeps every base answer; child 1 refuses to continue through the override of its base.
    UBtNodeDefinition* Root = UBtNodeDefinition::MakeCollection(EBtNodeKind::ParallelAll, TEXT("P"));
    Root->AddChild(UBtNodeDefinition::MakeNode(UBtTestTask::StaticClass(), TEXT("Kept")));
    Root->AddChild(UBtNodeDefinition::MakeNode(UBtTestInheritingTask::StaticClass(), TEXT("Inherited")));
    BtTest::FRunningTree Tree = BtTest::StartTree(Root);
    ASSERT_EQ(Tree.Instance->Tick(0.1), EBtResult::Running);
    UBtTestInheritingTask* Inherited = Tree.Node<UBtTestInheritingTask>(2);
    ASSERT_NE(Inherited, nullptr);
    EXPECT_EQ(Inherited->Enters, 1);
    Inherited->bCanContinue = false;

    ASSERT_EQ(Tree.Instance->Tick(0.1), EBtResult::Failure);
    EXPECT_EQ(Inherited->LastExitReason, EBtExitReason::ContinuationFailed);
    // The kept child's continuation and tick are traced with the base answers, in the walk's order.
    TArray<FBtTraceEvent> Kept;
    for (const FBtTraceEvent& Event : Tree.Instance->GetTraceEvents())
    {
        if (Event.Token.Occurrence == 1) Kept.Add(Event);
    }
    ASSERT_GE(Kept.Num(), 1);
    EXPECT_EQ(Kept[0].Kind, EBtTraceKind::CanContinue);
    EXPECT_EQ(Kept[0].Result, EBtResult::Success);
    for (const FBtTraceEvent& Event : Kept)
    {
        EXPECT_EQ(Event.TickNumber, Tree.Instance->GetTickNumber());
        EXPECT_DOUBLE_EQ(Event.GameTime, 0.2);
    }
    EXPECT_EQ(Tree.Instance->GetPhase(1), EBtPhase::Complete);
}
}

namespace
{
// Every concrete native class has native calls of its own, each answering what the class's virtual
// operation answers for an object of it (the class's own answer, not a base's); a class the walk cannot
// know has none.
TEST(BtNodeOverrides, EachNativeClassesCallsAnswerAsItsOwnOperationsDo)
{
    EXPECT_EQ(UBtRuntimeNode::GetNativeCallsIndex(nullptr), 0);
    const UClass* const Tasks[] = {UBtTask::StaticClass(), UBtTestTask::StaticClass(), UBtTestScriptedTask::StaticClass(),
                                   UBtTestInheritingTask::StaticClass(), UBtTestSucceedingTask::StaticClass(), UBtTestFailingTask::StaticClass()};
    const UClass* const Controls[] = {UBtControl_ParallelAll::StaticClass(), UBtControl_Sequence::StaticClass(), UBtTestStatusParallel::StaticClass(),
                                      UBtTestEndingParallel::StaticClass()};
    TArray<uint16> Seen;
    for (const UClass* Class : Tasks)
    {
        const uint16 Index = UBtRuntimeNode::GetNativeCallsIndex(Class);
        ASSERT_NE(Index, 0) << *Class->GetName();
        EXPECT_FALSE(Seen.Contains(Index)) << *Class->GetName() << " has calls of its own";
        Seen.Add(Index);
        const FBtNativeCalls& Calls = UBtRuntimeNode::GetNativeCalls(Index);
        UBtRuntimeNode* Node = NewObject<UBtRuntimeNode>(GetTransientPackage(), const_cast<UClass*>(Class));
        ASSERT_NE(Node, nullptr);
        EXPECT_EQ(Calls.Tick(*Node, 0.1), Node->Tick_Implementation(0.1)) << *Class->GetName();
        EXPECT_EQ(Calls.CanEnter(*Node), Node->CanEnter_Implementation()) << *Class->GetName();
        EXPECT_EQ(Calls.CanContinue(*Node), Node->CanContinue_Implementation()) << *Class->GetName();
        EXPECT_EQ(Calls.CheckStatus, nullptr) << *Class->GetName() << " is no control";
    }
    UBtTestFailingTask* Failing = NewObject<UBtTestFailingTask>(GetTransientPackage());
    const FBtNativeCalls& FailingCalls = UBtRuntimeNode::GetNativeCalls(UBtRuntimeNode::GetNativeCallsIndex(UBtTestFailingTask::StaticClass()));
    EXPECT_EQ(FailingCalls.Tick(*Failing, 0.1), EBtResult::Failure);
    EXPECT_EQ(Failing->Ticks, 1);
    Failing->bCanContinue = false;
    EXPECT_FALSE(FailingCalls.CanContinue(*Failing));
    for (const UClass* Class : Controls)
    {
        const uint16 Index = UBtRuntimeNode::GetNativeCallsIndex(Class);
        ASSERT_NE(Index, 0) << *Class->GetName();
        EXPECT_FALSE(Seen.Contains(Index)) << *Class->GetName() << " has calls of its own";
        Seen.Add(Index);
        const FBtNativeCalls& Calls = UBtRuntimeNode::GetNativeCalls(Index);
        ASSERT_NE(Calls.CheckStatus, nullptr) << *Class->GetName();
        ASSERT_NE(Calls.EvaluateChildren, nullptr) << *Class->GetName();
    }
    UBtTestEndingParallel* Ending = NewObject<UBtTestEndingParallel>(GetTransientPackage());
    const FBtNativeCalls& EndingCalls = UBtRuntimeNode::GetNativeCalls(UBtRuntimeNode::GetNativeCallsIndex(UBtTestEndingParallel::StaticClass()));
    EXPECT_EQ(EndingCalls.CheckStatus(*Ending), EBtResult::Running);
    Ending->bEnd = true;
    EXPECT_EQ(EndingCalls.CheckStatus(*Ending), EBtResult::Success);
}

// The walk calls a native node's own answers through its class's calls: the derived class's tick and
// continuation decide (its base's would succeed and continue), and a control's own status ends it.
TEST(BtNodeOverrides, TheWalkAsksANativeNodesOwnAnswersAndTracesThem)
{
    {
        UBtNodeDefinition* Root = UBtNodeDefinition::MakeCollection(EBtNodeKind::ParallelAll, TEXT("P"));
        Root->AddChild(UBtNodeDefinition::MakeNode(UBtTestFailingTask::StaticClass(), TEXT("Failing")));
        Root->AddChild(UBtNodeDefinition::MakeNode(UBtTestTask::StaticClass(), TEXT("Running")));
        BtTest::FRunningTree Tree = BtTest::StartTree(Root);
        ASSERT_EQ(Tree.Instance->Tick(0.1), EBtResult::Running) << "entered";
        UBtTestFailingTask* Failing = Tree.Node<UBtTestFailingTask>(1);
        ASSERT_NE(Failing, nullptr);
        EXPECT_EQ(Tree.Instance->Tick(0.1), EBtResult::Failure) << "the derived class's tick fails the parallel";
        EXPECT_EQ(Failing->Ticks, 1);
        bool bTracedTick = false;
        for (const FBtTraceEvent& Event : Tree.Instance->GetTraceEvents())
        {
            if (Event.Token.Occurrence == 1 && Event.Kind == EBtTraceKind::Tick) bTracedTick = Event.Result == EBtResult::Failure;
        }
        EXPECT_TRUE(bTracedTick);
    }
    {
        UBtNodeDefinition* Root = UBtNodeDefinition::MakeCollection(EBtNodeKind::ParallelAll, TEXT("P"));
        Root->AddChild(UBtNodeDefinition::MakeNode(UBtTestFailingTask::StaticClass(), TEXT("Stopping")));
        Root->AddChild(UBtNodeDefinition::MakeNode(UBtTestTask::StaticClass(), TEXT("Running")));
        BtTest::FRunningTree Tree = BtTest::StartTree(Root);
        ASSERT_EQ(Tree.Instance->Tick(0.1), EBtResult::Running);
        Tree.Node<UBtTestFailingTask>(1)->bCanContinue = false;
        EXPECT_EQ(Tree.Instance->Tick(0.1), EBtResult::Failure) << "the derived class's continuation stops the parallel";
        EXPECT_EQ(Tree.Node<UBtTestFailingTask>(1)->Ticks, 0);
    }
    {
        UBtNodeDefinition* Root = UBtNodeDefinition::MakeNode(UBtTestEndingParallel::StaticClass(), TEXT("P"));
        Root->AddChild(UBtNodeDefinition::MakeNode(UBtTestTask::StaticClass(), TEXT("Running")));
        BtTest::FRunningTree Tree = BtTest::StartTree(Root);
        ASSERT_EQ(Tree.Instance->Tick(0.1), EBtResult::Running);
        ASSERT_EQ(Tree.Instance->Tick(0.1), EBtResult::Running);
        Tree.Node<UBtTestEndingParallel>(0)->bEnd = true;
        EXPECT_EQ(Tree.Instance->Tick(0.1), EBtResult::Success) << "the control's own status ends it";
    }
}
}
