/*
 * Drives a request that grants an ability, activates it and turns the way it ends into a result
 * for a behaviour tree node. Small ability classes supply the endings: held until told, finished
 * during activation, or deaf to cancellation. Tests start the request on the shared node and
 * ability system, move time by ticking the world, then compare the request's own result with the
 * callbacks queued on the tree. The two differ on purpose: an outcome known before Start or Cancel
 * returns is read from the request, and a later one is queued as a report.
 */
#include "AISystem/Actions/BtAbilityRequest.h"
#include "BtAbilityTestWorld.h"
#include "GameplayAbility.h"
#include "UObject/GarbageCollection.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <limits>

// An ability that runs until it is ended or cancelled.
class UTwHoldAbility : public UGameplayAbility
{
    DECLARE_CLASS(UTwHoldAbility, UGameplayAbility)

public:
    UTwHoldAbility() = default;
    // The last argument says the ability was not cancelled, so this counts as a normal end.
    void End() { EndAbility(GetCurrentAbilitySpecHandle(), GetCurrentActorInfo(), GetCurrentActivationInfo(), true, false); }
};

// An ability that ends inside its own activation.
class UTwQuickAbility : public UGameplayAbility
{
    DECLARE_CLASS(UTwQuickAbility, UGameplayAbility)

public:
    UTwQuickAbility() = default;
    void ActivateAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo, FGameplayAbilityActivationInfo ActivationInfo,
                         const FGameplayEventData* TriggerEventData) override
    {
        Super::ActivateAbility(Handle, ActorInfo, ActivationInfo, TriggerEventData);
        // Ending here means the ability is already over when the request's Start gets control back
        // from the activation.
        EndAbility(Handle, ActorInfo, ActivationInfo, true, false);
    }
};

// An ability that ignores cancellation; the test ends it.
class UTwStubbornAbility : public UTwHoldAbility
{
    DECLARE_CLASS(UTwStubbornAbility, UTwHoldAbility)

public:
    UTwStubbornAbility() = default;
    // The empty override leaves the ability active after a cancel, so a test can look at the time
    // between the cancel and the real end.
    void CancelAbility(FGameplayAbilitySpecHandle, const FGameplayAbilityActorInfo*, FGameplayAbilityActivationInfo, bool) override {}
};

class UTwNonInstancedAbility : public UGameplayAbility
{
    DECLARE_CLASS(UTwNonInstancedAbility, UGameplayAbility)

public:
    UTwNonInstancedAbility() { InstancingPolicy = EGameplayAbilityInstancingPolicy::NonInstanced; }
};

class UTwLocalOnlyAbility : public UGameplayAbility
{
    DECLARE_CLASS(UTwLocalOnlyAbility, UGameplayAbility)

public:
    UTwLocalOnlyAbility() { NetExecutionPolicy = EGameplayAbilityNetExecutionPolicy::LocalOnly; }
};

IMPLEMENT_CLASS(UTwHoldAbility);
IMPLEMENT_CLASS(UTwQuickAbility);
IMPLEMENT_CLASS(UTwStubbornAbility);
IMPLEMENT_CLASS(UTwNonInstancedAbility);
IMPLEMENT_CLASS(UTwLocalOnlyAbility);

namespace
{
class FBtAbilityRequestTest : public FBtAbilityWorldTest
{
protected:
    void SetUp() override
    {
        SetUpWorld(TEXT("AbilityRequestTestMap"));
        // Nothing else holds the request: it stays while the test looks at it, collections included.
        Request = NewObject<UBtAbilityRequest>();
        Request->AddToRoot();
    }
    void TearDown() override
    {
        // Unrooted before the base class collects garbage, otherwise the request would outlive its
        // test.
        if (Request) Request->RemoveFromRoot();
        FBtAbilityWorldTest::TearDown();
    }
    bool Start(TSubclassOf<UGameplayAbility> AbilityClass, double Timeout = 10.0)
    {
        return Request->Start(Node, ASC, AbilityClass, FGameplayEventData(), Timeout);
    }
    // Moves world time on, which is what lets a request's timeout run out.
    void Frame(float Seconds) { World->Tick(LEVELTICK_All, Seconds); }
    // What the request has reported to the node so far: (result, acknowledgement) of each report.
    TArray<FBtQueuedCallback> Reports() const { return Tree.Instance->Callbacks; }
    UTwHoldAbility* Running() const { return Cast<UTwHoldAbility>(Request->GetAbility()); }

    UBtAbilityRequest* Request = nullptr;
};

TEST_F(FBtAbilityRequestTest, RefusalsGrantNothing)
{
    struct FCase
    {
        const char* Name;
        UClass* AbilityClass;
        double Timeout;
        bool bNullNode;
        bool bExpectStart;
    };
    // The rows differ from the control in one respect, so a refusal can be put down to that
    // property alone.
    const FCase Cases[] = {
        {"an instanced ability (control)", UTwHoldAbility::StaticClass(), 10.0, false, true},
        {"non-instanced", UTwNonInstancedAbility::StaticClass(), 10.0, false, false},
        {"local only", UTwLocalOnlyAbility::StaticClass(), 10.0, false, false},
        {"negative timeout", UTwHoldAbility::StaticClass(), -1.0, false, false},
        {"infinite timeout", UTwHoldAbility::StaticClass(), std::numeric_limits<double>::infinity(), false, false},
        {"not an ability class", ATwAbilityHolder::StaticClass(), 10.0, false, false},
        {"no class", nullptr, 10.0, false, false},
        {"no node", UTwHoldAbility::StaticClass(), 10.0, true, false},
    };
    for (const FCase& Case : Cases)
    {
        // A new request for every row, because a request that has started once refuses to start
        // again.
        UBtAbilityRequest* Fresh = NewObject<UBtAbilityRequest>();
        EXPECT_EQ(Fresh->Start(Case.bNullNode ? nullptr : Node, ASC, Case.AbilityClass, FGameplayEventData(), Case.Timeout), Case.bExpectStart) << Case.Name;
        if (!Case.bExpectStart)
        {
            EXPECT_TRUE(ASC->GetActivatableAbilities().IsEmpty()) << Case.Name;
        }
        // The control row leaves a running ability and its grant behind; both go here, so that the
        // next row's check for an empty ability list starts from nothing.
        Fresh->Cancel(false);
        ASC->ClearAllAbilities();
    }
    EXPECT_TRUE(Start(UTwHoldAbility::StaticClass()));
    EXPECT_FALSE(Start(UTwHoldAbility::StaticClass())) << "a request starts once";
}

TEST_F(FBtAbilityRequestTest, NothingStartsOnAClient)
{
    // Both are needed for a client's view of the actor: the world's net mode and a holder without
    // authority.
    World->SetNetMode(NM_Client);
    Holder->SetRole(ROLE_SimulatedProxy);
    EXPECT_FALSE(Start(UTwHoldAbility::StaticClass()));
    EXPECT_TRUE(ASC->GetActivatableAbilities().IsEmpty());
}

TEST_F(FBtAbilityRequestTest, AnAbilityEndingNormallyCompletesTheNodeWithSuccessOnce)
{
    ASSERT_TRUE(Start(UTwHoldAbility::StaticClass()));
    ASSERT_NE(Running(), nullptr);
    EXPECT_EQ(Request->GetResult(), EBtResult::Running);
    Running()->End();
    EXPECT_EQ(Request->GetResult(), EBtResult::Success);
    ASSERT_EQ(Reports().Num(), 1);
    EXPECT_EQ(Reports()[0].Result, EBtResult::Success);
    EXPECT_FALSE(Reports()[0].bAcknowledgement);
    // The report carries the token of the node's current activation, which ties it to this run of
    // the node and not to another one.
    EXPECT_EQ(Reports()[0].Token.Activation, Node->GetActivationToken().Activation);
}

TEST_F(FBtAbilityRequestTest, AnAbilityCancelledBySomeoneElseFailsTheNode)
{
    ASSERT_TRUE(Start(UTwHoldAbility::StaticClass()));
    // The cancel goes through the ability system and not through the request, so the request
    // learns of it only from the way the ability ended.
    ASC->CancelAllAbilities();
    EXPECT_EQ(Request->GetResult(), EBtResult::Failure);
    ASSERT_EQ(Reports().Num(), 1);
    EXPECT_EQ(Reports()[0].Result, EBtResult::Failure);
}

TEST_F(FBtAbilityRequestTest, AnAbilityEndingInsideItsActivationSucceedsWithoutCompletingFromStart)
{
    EXPECT_TRUE(Start(UTwQuickAbility::StaticClass()));
    EXPECT_EQ(Request->GetResult(), EBtResult::Success);
    EXPECT_TRUE(Reports().IsEmpty()) << "the node reads the outcome itself";
    // Twenty seconds is well past the default timeout of ten, so a timer left running would have
    // fired by now.
    Frame(20.0f);
    EXPECT_TRUE(Reports().IsEmpty()) << "no timer was started";
}

TEST_F(FBtAbilityRequestTest, TimeoutZeroCancelsAtOnceAndFailsWithoutCompleting)
{
    // Zero is a valid timeout, unlike the negative one refused above: Start returns true and the
    // failure is already in the result when it does.
    EXPECT_TRUE(Start(UTwHoldAbility::StaticClass(), 0.0));
    EXPECT_EQ(Request->GetResult(), EBtResult::Failure);
    EXPECT_TRUE(Reports().IsEmpty());
    EXPECT_TRUE(ASC->GetActivatableAbilities().IsEmpty()) << "the grant is cleared";
}

TEST_F(FBtAbilityRequestTest, ATimeoutFailsTheNode)
{
    ASSERT_TRUE(Start(UTwHoldAbility::StaticClass(), 1.0));
    Frame(0.5f);
    EXPECT_EQ(Request->GetResult(), EBtResult::Running);
    // 0.5 + 0.6 = 1.1 seconds, just past the limit of 1.0; the first frame stopped short of it.
    Frame(0.6f);
    EXPECT_EQ(Request->GetResult(), EBtResult::Failure);
    ASSERT_EQ(Reports().Num(), 1);
    EXPECT_EQ(Reports()[0].Result, EBtResult::Failure);
    EXPECT_TRUE(ASC->GetActivatableAbilities().IsEmpty());
}

TEST_F(FBtAbilityRequestTest, AfterATimeoutAStubbornAbilityFailsTheNodeWhenItEnds)
{
    ASSERT_TRUE(Start(UTwStubbornAbility::StaticClass(), 1.0));
    // The limit of 1.0 has passed and the cancel was ignored, so the request has timed out but
    // cannot finish while its ability is still active.
    Frame(1.5f);
    EXPECT_EQ(Request->GetResult(), EBtResult::Running) << "waits for the ability";
    EXPECT_TRUE(Reports().IsEmpty());
    // This is a normal end, which would mean success had the timeout not come first.
    Running()->End();
    EXPECT_EQ(Request->GetResult(), EBtResult::Failure) << "timed out, however it ended";
    ASSERT_EQ(Reports().Num(), 1);
    EXPECT_EQ(Reports()[0].Result, EBtResult::Failure);
}

TEST_F(FBtAbilityRequestTest, CancelWithAcknowledgementWaitsForTheAbilityAndNeverCompletes)
{
    ASSERT_TRUE(Start(UTwStubbornAbility::StaticClass()));
    // The tree cancels the node, which cancels its request and owes the acknowledgement.
    Node->bCancelDone = false;
    // Stop and the tick after it carry the cancellation to the node, so the tree is waiting for an
    // acknowledgement before the ability ends.
    Tree.Instance->Stop(EBtExitReason::Cancelled);
    Tree.Instance->Tick(0.05);
    // False tells the caller that the ability is still running and that the acknowledgement will
    // come later.
    EXPECT_FALSE(Request->Cancel(true));
    EXPECT_TRUE(Reports().IsEmpty());
    Running()->End();
    ASSERT_EQ(Reports().Num(), 1);
    // The single report is an acknowledgement and not a completion, although the ability ended
    // normally.
    EXPECT_TRUE(Reports()[0].bAcknowledgement);

}

TEST_F(FBtAbilityRequestTest, CancellingAnAbilityThatEndsAtOnceFinishesWithoutReporting)
{
    ASSERT_TRUE(Start(UTwHoldAbility::StaticClass()));
    // True means nothing is left to wait for, so no acknowledgement follows even though one was
    // asked for.
    EXPECT_TRUE(Request->Cancel(true));
    EXPECT_EQ(Request->GetResult(), EBtResult::Failure);
    EXPECT_TRUE(Reports().IsEmpty()) << "Cancel never completes the node";
    EXPECT_TRUE(ASC->GetActivatableAbilities().IsEmpty());
}

TEST_F(FBtAbilityRequestTest, ALostAbilitySystemFailsARunningRequest)
{
    ASSERT_TRUE(Start(UTwStubbornAbility::StaticClass()));
    // The ability ignores cancellation and the test does not end it, so the failure has to come
    // from the loss of the holder and its component. The request itself is rooted and survives the
    // collection.
    Holder->Destroy();
    CollectGarbage();
    EXPECT_EQ(Request->GetResult(), EBtResult::Failure);
}
}
