/*
 * Runs a server and its clients in one process and checks ability prediction and replication
 * between them. A shared fixture configures the test ability's class default object, spawns an
 * actor owned by client 0 and waits until that client knows the granted ability. The prediction
 * tests activate on the client, check its state before ticking, then tick the session until the
 * server's answer shows. The replication tests open their own two-client sessions and compare what
 * each client receives.
 */
#include "AbilityTestTypes.h"

#include "Engine/NetTestSession.h"
#include "GameFramework/PlayerController.h"

namespace
{
struct FPredictionFixture
{
    // Declared before the actor pointers, which point into this session's worlds and must not be
    // used after it is gone.
    FNetTestSession Session;
    AAbilityNetTestActor* Server = nullptr;
    // Stays null when the session is not ready or no copy arrives, so tests assert on it before
    // going further.
    AAbilityNetTestActor* Client = nullptr;
    FGameplayAbilitySpecHandle Handle;

    FPredictionFixture()
    {
        // The default object is shared by the whole process, so these settings reach server and
        // client alike. They are made before GiveAbility, which takes this same object as the
        // ability.
        UAbilityTestAbility* Definition = GetMutableDefault<UAbilityTestAbility>();
        Definition->ActivationOwnedTags = FGameplayTagContainer(AbilityTestTags::Active());
        Definition->ActivationBlockedTags = FGameplayTagContainer(AbilityTestTags::Block());
        Definition->EffectOnActivate = const_cast<UGameplayEffect*>(GetDefault<UGameplayEffect>(UAbilityTestBuffEffect::StaticClass()));
        if (!Session.IsReady()) return;
        FActorSpawnParameters Params;
        Params.Owner = Session.ServerControllerOf(0);
        Server = Session.Server()->SpawnActor<AAbilityNetTestActor>(AAbilityNetTestActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator, Params);
        Handle = Server->AbilitySystem->GiveAbility(FGameplayAbilitySpec(Definition));
        // An actor copy alone is not enough: its owner and the granted ability must have arrived
        // too, or the client could not find the handle to activate.
        Session.TickUntil([&] {
            Client = Session.FindClientCopy(0, Server);
            return Client && Client->GetOwner() && Client->AbilitySystem && Client->AbilitySystem->FindAbilitySpecFromHandle(Handle);
        });
    }
    ~FPredictionFixture()
    {
        // Default objects outlive the fixture, so the settings are cleared here to keep them out
        // of later tests. This also runs when a failed ASSERT leaves the test early.
        UAbilityTestAbility* Definition = GetMutableDefault<UAbilityTestAbility>();
        Definition->ActivationOwnedTags.Reset();
        Definition->ActivationBlockedTags.Reset();
        Definition->EffectOnActivate = nullptr;
    }
    // Needs a non-null Client; gives null when the handle is unknown there or no instance of this
    // type exists.
    UAbilityTestAbility* ClientInstance() const
    {
        const FGameplayAbilitySpec* Spec = Client->AbilitySystem->FindAbilitySpecFromHandle(Handle);
        return Spec ? Cast<UAbilityTestAbility>(Spec->GetPrimaryInstance()) : nullptr;
    }
    static FGameplayAttribute Health() { return FGameplayAttribute(UAbilityTestVitalsSet::StaticClass()->FindPropertyByName(FName(TEXT("Health")))); }
};
}

TEST(AbilityPrediction, ARejectedActivationLeavesTheClientWithNothingOfIt)
{
    FPredictionFixture Fixture;
    ASSERT_NE(Fixture.Client, nullptr);
    UAbilitySystemComponent* Client = Fixture.Client->AbilitySystem;
    // Only the server knows the blocking tag: the client predicts, the server refuses.
    Fixture.Server->AbilitySystem->AddLooseGameplayTag(AbilityTestTags::Block());
    ASSERT_TRUE(Client->TryActivateAbility(Fixture.Handle));
    UAbilityTestAbility* Instance = Fixture.ClientInstance();
    ASSERT_NE(Instance, nullptr);
    // Nothing has ticked since the activation, so these checks see the prediction alone: the buff
    // lifts Health from 100 to 110 before the server has answered.
    EXPECT_TRUE(Instance->IsActive());
    EXPECT_TRUE(Client->HasMatchingGameplayTag(AbilityTestTags::Buff()));
    EXPECT_TRUE(Client->HasMatchingGameplayTag(AbilityTestTags::Active()));
    EXPECT_FLOAT_EQ(Client->GetNumericAttribute(FPredictionFixture::Health()), 110.f);

    ASSERT_TRUE(Fixture.Session.TickUntil([&] { return !Instance->IsActive(); }, 120));
    // The rejection must end the ability through its cancel path, and exactly once.
    EXPECT_EQ(Instance->Cancels, 1);
    EXPECT_EQ(Client->GetActiveGameplayEffects().Num(), 0);
    EXPECT_FALSE(Client->HasMatchingGameplayTag(AbilityTestTags::Buff()));
    EXPECT_FALSE(Client->HasMatchingGameplayTag(AbilityTestTags::Active()));
    EXPECT_FLOAT_EQ(Client->GetNumericAttribute(FPredictionFixture::Health()), 100.f);
    EXPECT_EQ(Fixture.Server->AbilitySystem->GetActiveGameplayEffects().Num(), 0);
}

TEST(AbilityPrediction, AConfirmedActivationEndsWithTheServersEffectInPlaceOfThePrediction)
{
    FPredictionFixture Fixture;
    ASSERT_NE(Fixture.Client, nullptr);
    UAbilitySystemComponent* Client = Fixture.Client->AbilitySystem;
    UAbilitySystemComponent* Server = Fixture.Server->AbilitySystem;
    ASSERT_TRUE(Client->TryActivateAbility(Fixture.Handle));
    ASSERT_TRUE(Fixture.Session.TickUntil([&] { return Server->GetActiveGameplayEffects().Num() == 1; }, 120));
    // The server's copy arrives and takes the predicted one's place: one effect, one count of its tag.
    ASSERT_TRUE(Fixture.Session.TickUntil(
        [&] { return Client->GetActiveGameplayEffects().Num() == 1 && Client->GetActiveGameplayEffects().Effects[0].ServerHandle != INDEX_NONE; }, 120));
    // If prediction and server copy were both kept, the tag would count 2 and the buff would add
    // its 10 twice, giving 120.
    EXPECT_EQ(Client->GetTagCount(AbilityTestTags::Buff()), 1);
    EXPECT_FLOAT_EQ(Client->GetNumericAttribute(FPredictionFixture::Health()), 110.f);
    EXPECT_EQ(Fixture.ClientInstance()->GetCurrentActivationInfo().ActivationMode, EGameplayAbilityActivationMode::Confirmed);
    EXPECT_TRUE(Server->HasMatchingGameplayTag(AbilityTestTags::Buff()));

    // Removing it on the server removes it everywhere.
    Server->RemoveActiveGameplayEffect(Server->GetActiveGameplayEffects().Effects[0].Handle);
    ASSERT_TRUE(Fixture.Session.TickUntil([&] { return Client->GetActiveGameplayEffects().Num() == 0; }, 120));
    EXPECT_FALSE(Client->HasMatchingGameplayTag(AbilityTestTags::Buff()));
    EXPECT_FLOAT_EQ(Client->GetNumericAttribute(FPredictionFixture::Health()), 100.f);
}

TEST(AbilityPrediction, OtherClientsSeeTheTagsOfEffectsOnly)
{
    FNetTestSession Session({.NumClients = 2});
    ASSERT_TRUE(Session.IsReady());
    FActorSpawnParameters Params;
    Params.Owner = Session.ServerControllerOf(0);
    AAbilityNetTestActor* Server = Session.Server()->SpawnActor<AAbilityNetTestActor>(AAbilityNetTestActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator, Params);
    Server->AbilitySystem->ApplyGameplayEffectToSelf(GetDefault<UGameplayEffect>(UAbilityTestBuffEffect::StaticClass()), 1.f, Server->AbilitySystem->MakeEffectContext());
    AAbilityNetTestActor* Owner = nullptr;
    AAbilityNetTestActor* Other = nullptr;
    ASSERT_TRUE(Session.TickUntil([&] {
        Owner = Session.FindClientCopy(0, Server);
        Other = Session.FindClientCopy(1, Server);
        return Owner && Other && Owner->AbilitySystem->GetActiveGameplayEffects().Num() == 1 &&
               Other->AbilitySystem->HasMatchingGameplayTag(AbilityTestTags::Buff());
    }));
    // Checked only after the buff tag has arrived; before that, zero effects would prove nothing.
    EXPECT_EQ(Other->AbilitySystem->GetActiveGameplayEffects().Num(), 0);
    EXPECT_TRUE(Owner->AbilitySystem->HasMatchingGameplayTag(AbilityTestTags::Buff()));
}

TEST(AbilityPrediction, AttributeValuesReachEveryClient)
{
    FNetTestSession Session({.NumClients = 2});
    ASSERT_TRUE(Session.IsReady());
    FActorSpawnParameters Params;
    Params.Owner = Session.ServerControllerOf(0);
    AAbilityNetTestActor* Server = Session.Server()->SpawnActor<AAbilityNetTestActor>(AAbilityNetTestActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator, Params);
    // Changed on the server alone, so a client can read 42 only through replication.
    Server->AbilitySystem->ApplyModToAttribute(FPredictionFixture::Health(), EGameplayModOp::Override, 42.f);
    for (int32 ClientIndex = 0; ClientIndex < 2; ++ClientIndex)
    {
        AAbilityNetTestActor* Copy = nullptr;
        // EXPECT instead of ASSERT lets the loop go on to the second client when the first fails,
        // and the index printed tells which one it was.
        EXPECT_TRUE(Session.TickUntil([&] {
            Copy = Session.FindClientCopy(ClientIndex, Server);
            return Copy && Copy->AbilitySystem->GetNumericAttribute(FPredictionFixture::Health()) == 42.f;
        })) << ClientIndex;
    }
}
