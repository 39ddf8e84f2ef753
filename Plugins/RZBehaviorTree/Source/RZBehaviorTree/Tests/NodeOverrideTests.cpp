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
