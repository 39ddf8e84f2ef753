/*
 * Exercises a lease that owns the abilities activated through it on behalf of a tree node, and
 * cancels those and no others. The fixture starts a lease on the shared node and ability system;
 * tests grant abilities, activate them through the lease or around it, and compare ownership.
 * Cancelling the lease either finishes at once or waits until the last owned ability ends, when
 * one acknowledgement reaches the tree. The ability classes add the harder cases: refusing
 * cancellation, starting from a gameplay event, and activating another ability during their own
 * activation.
 */
#include "AISystem/Actions/BtCombatAbilityLease.h"
#include "BtAbilityTestWorld.h"
#include "GameplayAbility.h"
#include "UObject/GarbageCollection.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

// An ability that runs until the test ends it; cancellation ends it unless it is stubborn.
class UTwLeaseSwingAbility : public UGameplayAbility
{
    DECLARE_CLASS(UTwLeaseSwingAbility, UGameplayAbility)

public:
    UTwLeaseSwingAbility() = default;
    void CancelAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo, FGameplayAbilityActivationInfo ActivationInfo,
                       bool bReplicate) override
    {
        if (!bStubborn) Super::CancelAbility(Handle, ActorInfo, ActivationInfo, bReplicate);
    }
    void End() { EndAbility(GetCurrentAbilitySpecHandle(), GetCurrentActorInfo(), GetCurrentActivationInfo(), true, false); }
    // Set on a single instance through InstanceOf, so one grant can resist cancellation while
    // another of the same class ends normally.
    bool bStubborn = false;
};

// A swing that a gameplay event starts (its trigger is set by the test that uses it).
class UTwLeaseTriggeredAbility : public UTwLeaseSwingAbility
{
    DECLARE_CLASS(UTwLeaseTriggeredAbility, UTwLeaseSwingAbility)

public:
    UTwLeaseTriggeredAbility() = default;
};

class UTwLeaseNonInstancedAbility : public UGameplayAbility
{
    DECLARE_CLASS(UTwLeaseNonInstancedAbility, UGameplayAbility)

public:
    UTwLeaseNonInstancedAbility() { InstancingPolicy = EGameplayAbilityInstancingPolicy::NonInstanced; }
};

// A swing that, while it activates, activates the grant named by ChainedHandle (a combo).
class UTwLeaseComboAbility : public UTwLeaseSwingAbility
{
    DECLARE_CLASS(UTwLeaseComboAbility, UTwLeaseSwingAbility)

public:
    UTwLeaseComboAbility() = default;
    void ActivateAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo, FGameplayAbilityActivationInfo ActivationInfo,
                         const FGameplayEventData* TriggerEventData) override
    {
        Super::ActivateAbility(Handle, ActorInfo, ActivationInfo, TriggerEventData);
        // Runs before the outer activation returns, so the chained ability starts while the lease
        // is still inside its own call.
        if (UAbilitySystemComponent* Owner = GetAbilitySystemComponentFromActorInfo()) Owner->TryActivateAbility(ChainedHandle);
    }
    // Static because the ability system creates the instances, which leaves a test no chance to
    // pass the handle in beforehand. Tests set it through a guard that puts the old value back.
    static inline FGameplayAbilitySpecHandle ChainedHandle;
};

IMPLEMENT_CLASS(UTwLeaseSwingAbility);
IMPLEMENT_CLASS(UTwLeaseComboAbility);
IMPLEMENT_CLASS(UTwLeaseTriggeredAbility);
IMPLEMENT_CLASS(UTwLeaseNonInstancedAbility);

namespace
{
class FBtCombatAbilityLeaseTest : public FBtAbilityWorldTest
{
protected:
    void SetUp() override
    {
        SetUpWorld(TEXT("CombatLeaseTestMap"));
        Lease = NewObject<UBtCombatAbilityLease>();
        ASSERT_TRUE(Lease->Start(Node, ASC));
    }
    FGameplayAbilitySpecHandle Grant(UClass* AbilityClass = UTwLeaseSwingAbility::StaticClass())
    {
        // The spec takes a non-const ability, while the default object is handed out as const; the
        // cast bridges the two.
        return ASC->GiveAbility(FGameplayAbilitySpec(const_cast<UGameplayAbility*>(GetDefault<UGameplayAbility>(AbilityClass))));
    }
    UTwLeaseSwingAbility* InstanceOf(FGameplayAbilitySpecHandle Handle) const
    {
        // Gives null when the grant is gone or its ability is not one of the swing classes.
        const FGameplayAbilitySpec* Spec = ASC->FindAbilitySpecFromHandle(Handle);
        return Spec ? Cast<UTwLeaseSwingAbility>(Spec->GetPrimaryInstance()) : nullptr;
    }
    // The tree cancels the node, so that an acknowledgement is owed.
    void CancelTheNode()
    {
        // Tells the scripted task to leave its cancellation open, so the tree keeps waiting for
        // the acknowledgement.
        Node->bCancelDone = false;
        Tree.Instance->Stop(EBtExitReason::Cancelled);
        Tree.Instance->Tick(0.05);
    }
    // Counts acknowledgements apart from ordinary completions, since both arrive in the same
    // queue.
    int32 Acknowledgements() const
    {
        int32 Count = 0;
        for (const FBtQueuedCallback& Callback : Tree.Instance->Callbacks) Count += Callback.bAcknowledgement ? 1 : 0;
        return Count;
    }

    UBtCombatAbilityLease* Lease = nullptr;
};

TEST_F(FBtCombatAbilityLeaseTest, OwnsOnlyWhatItActivatesAndCancelsOnlyThat)
{
    const FGameplayAbilitySpecHandle Swing = Grant();
    const FGameplayAbilitySpecHandle Other = Grant();
    ASSERT_TRUE(Lease->Activate(Swing));
    // Activated on the component directly, outside any call of the lease, which is why the lease
    // must not claim it.
    ASSERT_TRUE(ASC->TryActivateAbility(Other)) << "something else activates the second ability";
    EXPECT_TRUE(Lease->Owns(InstanceOf(Swing)));
    EXPECT_FALSE(Lease->Owns(InstanceOf(Other)));
    EXPECT_EQ(Lease->Owned.Num(), 1);

    EXPECT_TRUE(Lease->Cancel(true)) << "the owned ability ended on its cancellation";
    EXPECT_FALSE(InstanceOf(Swing)->IsActive());
    EXPECT_TRUE(InstanceOf(Other)->IsActive()) << "not the lease's to cancel";
    // Cancel returned true, so the caller already knows the work is done and nothing is queued.
    EXPECT_EQ(Acknowledgements(), 0);
}

TEST_F(FBtCombatAbilityLeaseTest, RefusesWhatItCannotActivate)
{
    const FGameplayAbilitySpecHandle Swing = Grant();
    const FGameplayAbilitySpecHandle Plain = Grant(UTwLeaseNonInstancedAbility::StaticClass());
    // A default handle names no grant, so the lookup has nothing to find.
    EXPECT_FALSE(Lease->Activate(FGameplayAbilitySpecHandle())) << "no such grant";
    EXPECT_FALSE(Lease->Activate(Plain)) << "non-instanced";
    ASSERT_TRUE(Lease->Activate(Swing));
    EXPECT_FALSE(Lease->Activate(Swing)) << "already active";
    EXPECT_FALSE(Lease->Start(Node, ASC)) << "a lease starts once";

    // Cancelling is final: the new grant below would be accepted by a live lease, so its refusal
    // comes from the cancel alone.
    Lease->Cancel(false);
    const FGameplayAbilitySpecHandle Later = Grant();
    EXPECT_FALSE(Lease->Activate(Later)) << "a cancelled lease activates nothing";
    EXPECT_EQ(Lease->SendEvent(BtTest::TestTag(TEXT("LeaseTest.Strike")), FGameplayEventData()), 0);
}

TEST_F(FBtCombatAbilityLeaseTest, TheAcknowledgementComesWhenTheLastOwnedAbilityEnds)
{
    const FGameplayAbilitySpecHandle Quick = Grant();
    const FGameplayAbilitySpecHandle Slow = Grant();
    ASSERT_TRUE(Lease->Activate(Quick));
    ASSERT_TRUE(Lease->Activate(Slow));
    InstanceOf(Slow)->bStubborn = true;
    CancelTheNode();

    // Two abilities are owned; Quick ends on the cancel and Slow ignores it. Owned drops from 2 to
    // 1, Cancel returns false and the acknowledgement is held back.
    EXPECT_FALSE(Lease->Cancel(true));
    EXPECT_FALSE(InstanceOf(Quick)->IsActive());
    EXPECT_EQ(Lease->Owned.Num(), 1);
    EXPECT_EQ(Acknowledgements(), 0);
    // The last owned ability ends: Owned goes from 1 to 0, and the acknowledgement count from 0 to
    // 1.
    InstanceOf(Slow)->End();
    EXPECT_TRUE(Lease->Owned.IsEmpty());
    EXPECT_EQ(Acknowledgements(), 1);
}

TEST_F(FBtCombatAbilityLeaseTest, AbilitiesAnEventTriggersThroughTheLeaseAreOwned)
{
    const FGameplayTag Strike = BtTest::TestTag(TEXT("LeaseTest.Strike"));
    // The definition's triggers are read when the event arrives; they are put back when the test ends.
    TGuardValue<TArray<FAbilityTriggerData>> Triggers(GetMutableDefault<UTwLeaseTriggeredAbility>()->AbilityTriggers,
                                                      TArray<FAbilityTriggerData>{FAbilityTriggerData{Strike, EGameplayAbilityTriggerSource::GameplayEvent}});
    const FGameplayAbilitySpecHandle Triggered = Grant(UTwLeaseTriggeredAbility::StaticClass());

    // The return value is the number of abilities the event started, here the single grant with a
    // matching trigger.
    EXPECT_EQ(Lease->SendEvent(Strike, FGameplayEventData()), 1);
    EXPECT_TRUE(Lease->Owns(InstanceOf(Triggered)));
    EXPECT_TRUE(Lease->Cancel(false));
    EXPECT_FALSE(InstanceOf(Triggered)->IsActive());
}

TEST_F(FBtCombatAbilityLeaseTest, AnAbilityActivatedInsideALeasedActivationIsOwnedToo)
{
    struct FCase
    {
        const char* Name;
        bool bThroughEvent;
    };
    const FGameplayTag Combo = BtTest::TestTag(TEXT("LeaseTest.Combo"));
    TGuardValue<TArray<FAbilityTriggerData>> Triggers(GetMutableDefault<UTwLeaseComboAbility>()->AbilityTriggers,
                                                      TArray<FAbilityTriggerData>{FAbilityTriggerData{Combo, EGameplayAbilityTriggerSource::GameplayEvent}});
    // Both ways into the lease are tried, because each has to take in abilities that start while
    // its call is running.
    for (const FCase Case : {FCase{"activated", false}, FCase{"sent event", true}})
    {
        SCOPED_TRACE(Case.Name);
        UBtCombatAbilityLease* Fresh = NewObject<UBtCombatAbilityLease>();
        ASSERT_TRUE(Fresh->Start(Node, ASC));
        // Granted before the opener, since the opener needs this handle at the moment it
        // activates.
        const FGameplayAbilitySpecHandle Follow = Grant();
        TGuardValue<FGameplayAbilitySpecHandle> Chain(UTwLeaseComboAbility::ChainedHandle, Follow);
        const FGameplayAbilitySpecHandle Opener = Grant(UTwLeaseComboAbility::StaticClass());
        // The event starts two abilities but the count is 1: the follow-up was started by the
        // opener and not by the event.
        if (Case.bThroughEvent) EXPECT_EQ(Fresh->SendEvent(Combo, FGameplayEventData()), 1);
        else EXPECT_TRUE(Fresh->Activate(Opener));
        EXPECT_TRUE(Fresh->Owns(InstanceOf(Opener)));
        EXPECT_TRUE(Fresh->Owns(InstanceOf(Follow))) << "the nested activation ran while the lease was acting";

        // A plain activation after the call has returned, to show that the lease claims abilities
        // during its own calls and not from then on.
        const FGameplayAbilitySpecHandle Outside = Grant();
        ASSERT_TRUE(ASC->TryActivateAbility(Outside));
        EXPECT_FALSE(Fresh->Owns(InstanceOf(Outside))) << "acting ended with the outer call";
        EXPECT_TRUE(Fresh->Cancel(false));
        // The lease does not own this one, so its Cancel left it running; it is ended by hand
        // before the grants are cleared for the next row.
        InstanceOf(Outside)->End();
        ASC->ClearAllAbilities();
    }
}

TEST_F(FBtCombatAbilityLeaseTest, NothingStartsOnAClient)
{
    // The fixture's own lease started while the world still had authority, so a new one is made
    // after the switch to a client.
    World->SetNetMode(NM_Client);
    Holder->SetRole(ROLE_SimulatedProxy);
    UBtCombatAbilityLease* Fresh = NewObject<UBtCombatAbilityLease>();
    EXPECT_FALSE(Fresh->Start(Node, ASC));
    EXPECT_FALSE(Fresh->Start(nullptr, ASC));
}
}
