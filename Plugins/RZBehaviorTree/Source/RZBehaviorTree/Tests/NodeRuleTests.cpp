// Rules of the runtime node base and its context no other test names: a node answers only for its own
// occurrence, a detached node reaches nothing, and the default context factory needs a live owner.

#include "BehaviorTree/BtContext.h"
#include "BehaviorTree/BtDefinition.h"
#include "BehaviorTree/BtInstance.h"
#include "BtTestNodes.h"
#include "CoreMinimal.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

using BtTest::ScriptedTask;
using BtTest::StartTree;

// Two running siblings: a node cannot complete or acknowledge through the token of the other one,
// though the token is live; its own token still works afterwards.
TEST(BtNodeRules, ANodeAnswersOnlyForItsOwnOccurrence)
{
    BtTest::FRunningTree Tree = StartTree(
        UBtNodeDefinition::MakeCollection(EBtNodeKind::ParallelAll, TEXT("Both"))->AddChild(ScriptedTask(TEXT("A")))->AddChild(ScriptedTask(TEXT("B"))));
    // Pre-order: 0 Both, 1 A, 2 B.
    UBtTestScriptedTask* A = Tree.Node(1);
    UBtTestScriptedTask* B = Tree.Node(2);
    ASSERT_NE(A, nullptr);
    ASSERT_NE(B, nullptr);
    ASSERT_EQ(Tree.Instance->Tick(0.1), EBtResult::Running);
    ASSERT_EQ(Tree.Instance->GetPhase(2), EBtPhase::Running);

    const FBtActivationToken OfB = B->GetActivationToken();
    ASSERT_EQ(OfB.Occurrence, 2);
    EXPECT_FALSE(A->Complete(OfB, EBtResult::Success));
    EXPECT_EQ(Tree.Instance->Tick(0.1), EBtResult::Running);
    EXPECT_EQ(Tree.Instance->GetPhase(2), EBtPhase::Running) << "completed through its sibling";

    B->bCancelDone = false;
    A->bCancelDone = false;
    Tree.Instance->Stop(EBtExitReason::Cancelled);
    ASSERT_EQ(Tree.Instance->GetPhase(2), EBtPhase::Stopping);
    EXPECT_FALSE(A->AcknowledgeCancellation(B->GetActivationToken()));
    EXPECT_EQ(Tree.Instance->GetPhase(2), EBtPhase::Stopping) << "acknowledged through its sibling";
    EXPECT_TRUE(B->AcknowledgeCancellation(B->GetActivationToken()));
}

// A node that was never attached has no declaration, no inputs, no token and sends nothing.
TEST(BtNodeRules, ADetachedNodeReachesNothing)
{
    UBtTestScriptedTask* Loose = NewObject<UBtTestScriptedTask>();
    EXPECT_EQ(Loose->GetOccurrenceId(), -1);
    EXPECT_EQ(Loose->GetDeclaration(), nullptr);
    EXPECT_FALSE(Loose->SendEvent({BtTest::TestTag(TEXT("Test.Rules.Loose")), {}}));
    const FBtActivationToken Empty = Loose->GetActivationToken();
    EXPECT_FALSE(Empty.Instance.IsValid());
    EXPECT_EQ(Empty.Occurrence, -1);
    EXPECT_EQ(Empty.Activation, 0);
    EXPECT_FALSE(Loose->Complete(Empty, EBtResult::Success));
}

// The default factory refuses a missing or dying owner with its text; a live owner gets a new
// context in the transient package that names it.
TEST(BtNodeRules, TheDefaultContextFactoryNeedsALiveOwner)
{
    const UBtContextFactory* Factory = NewObject<UBtContextFactory>();
    for (const bool bDying : {false, true})
    {
        UObject* Owner = nullptr;
        if (bDying)
        {
            Owner = NewObject<UBtContext>();
            Owner->MarkAsGarbage();
        }
        FString Error;
        EXPECT_EQ(Factory->CreateContext(Owner, Error), nullptr) << "dying " << bDying;
        EXPECT_EQ(Error, TEXT("Context requires a valid owner.")) << "dying " << bDying;
    }

    UObject* Owner = NewObject<UBtContext>();
    FString Error;
    UBtContext* Made = Factory->CreateContext(Owner, Error);
    ASSERT_NE(Made, nullptr);
    EXPECT_TRUE(Error.IsEmpty());
    EXPECT_EQ(Made->Owner, Owner);
    EXPECT_EQ(Made->GetOuter(), GetTransientPackage());
}
