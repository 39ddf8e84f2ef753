/*
 * Runs a server and one or two clients in one process and checks what of an ability system
 * component crosses the network, in both directions. The server spawns an actor owned by client 0,
 * changes its effects or tags, and the test ticks the session until the clients' copies show the
 * expected state. Client 0 stands for the owner and client 1, where there is one, for a bystander.
 * Target data goes the other way, from the owning client to the server. Since replication takes an
 * unknown number of frames, a client's state is first read inside a TickUntil condition.
 */
#include "TarnwickAbilityTestTypes.h"

#include "Engine/NetTestSession.h"
#include "GAS/TarnwickTargetDataTypes.h"
#include "GameFramework/PlayerController.h"
#include "UObject/ReflectionBuilder.h"

// A replicated actor with the game's ability system component and vitals.
class ATwTestNetAbilityActor : public AActor
{
    DECLARE_CLASS(ATwTestNetAbilityActor, AActor)

public:
    // Both subobjects are made in the constructor, so a client's copy has its own component and
    // vitals as soon as it is constructed, and replicated state has somewhere to go.
    ATwTestNetAbilityActor()
    {
        bReplicates = true;
        AbilitySystem = CreateDefaultSubobject<UTarnwickAbilitySystemComponent>(TEXT("AbilitySystemComponent"));
        Vitals = CreateDefaultSubobject<UTwTestVitalsSet>(TEXT("Vitals"));
    }
    TObjectPtr<UTarnwickAbilitySystemComponent> AbilitySystem;
    TObjectPtr<UTwTestVitalsSet> Vitals;
};
// Makes the two object references known to reflection under these names.
IMPLEMENT_CLASS(ATwTestNetAbilityActor)
    .Property("AbilitySystem", &ThisClass::AbilitySystem)
    .Property("Vitals", &ThisClass::Vitals);

namespace
{
using EMode = UAbilitySystemComponent::EGameplayEffectReplicationMode;

// One row of the mode table, with the number of active effects each client should end up holding.
struct FReplicationModeCase
{
    const char* Name;
    EMode Mode;
    // Expected on client 0, which owns the actor.
    int32 OwnerEffects;
    // Expected on client 1, which does not.
    int32 OtherEffects;
};

// An actor of the server whose owner is the first client's controller.
ATwTestNetAbilityActor* SpawnOwnedByFirstClient(FNetTestSession& Session)
{
    // The owner is part of the spawn parameters, so the actor already belongs to client 0's
    // connection when it first replicates. The result can be null, which the callers check.
    FActorSpawnParameters Params;
    Params.Owner = Session.ServerControllerOf(0);
    return Session.Server()->SpawnActor<ATwTestNetAbilityActor>(ATwTestNetAbilityActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator, Params);
}
}

// The owner is client 0; client 1 only sees the actor. In every mode both see the effect's tag and
// lose it with the effect; the mode decides who receives the effect itself.
TEST(TwEffectReplicationMode, TheModeDecidesWhoReceivesTheEffects)
{
    const FReplicationModeCase Cases[] = {
        {"full", EMode::Full, 1, 1},
        {"mixed", EMode::Mixed, 1, 0},
        {"minimal", EMode::Minimal, 0, 0},
    };
    for (const FReplicationModeCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // Each mode gets a session of its own, so no effect or tag of the previous case can
        // satisfy the wait below.
        FNetTestSession Session({.NumClients = 2});
        ASSERT_TRUE(Session.IsReady());
        ATwTestNetAbilityActor* Server = SpawnOwnedByFirstClient(Session);
        ASSERT_NE(Server, nullptr);
        UTarnwickAbilitySystemComponent* OnServer = Server->AbilitySystem;
        // Mixed is the mode the component starts in. It is checked before the case overrides it,
        // and the inhibition test further down relies on it.
        EXPECT_EQ(OnServer->GetReplicationMode(), EMode::Mixed);
        // The mode is set before the effect is applied, so the effect is never sent under the
        // starting mode.
        OnServer->SetGEReplicationMode(Case.Mode);
        const FActiveGameplayEffectHandle Handle =
            OnServer->ApplyGameplayEffectToSelf(GetDefault<UGameplayEffect>(UTwTestTagEffect::StaticClass()), 1.f, OnServer->MakeEffectContext());
        ASSERT_TRUE(Handle.IsValid());

        ATwTestNetAbilityActor* Owner = nullptr;
        ATwTestNetAbilityActor* Other = nullptr;
        // The copies are looked up again on each try because they are null until the actor has
        // arrived; the null checks come first and guard the reads after them. The tag must reach
        // both clients even where the expected effect count is 0.
        ASSERT_TRUE(Session.TickUntil([&] {
            Owner = Session.FindClientCopy(0, Server);
            Other = Session.FindClientCopy(1, Server);
            return Owner && Other && Owner->AbilitySystem->HasMatchingGameplayTag(TwAbilityTest::Watched()) &&
                   Other->AbilitySystem->HasMatchingGameplayTag(TwAbilityTest::Watched()) &&
                   Owner->AbilitySystem->GetActiveGameplayEffects().Num() == Case.OwnerEffects &&
                   Other->AbilitySystem->GetActiveGameplayEffects().Num() == Case.OtherEffects;
        }));
        // A few more frames change nothing: the lists that must not arrive do not.
        for (int32 Frame = 0; Frame < 10; ++Frame) Session.Tick();
        EXPECT_EQ(Owner->AbilitySystem->GetActiveGameplayEffects().Num(), Case.OwnerEffects);
        EXPECT_EQ(Other->AbilitySystem->GetActiveGameplayEffects().Num(), Case.OtherEffects);
        // An exact count, not just presence: an owner that holds the effect and is also told of
        // its tag must not count that tag twice.
        EXPECT_EQ(Owner->AbilitySystem->GetTagCount(TwAbilityTest::Watched()), 1);
        EXPECT_EQ(Other->AbilitySystem->GetTagCount(TwAbilityTest::Watched()), 1);
        // The mode itself has to reach the owning client, although it was set on the server alone.
        EXPECT_EQ(Owner->AbilitySystem->GetReplicationMode(), Case.Mode);

        // The server removes it: every copy and every tag goes, also on clients where the game's
        // component refuses removals asked for by the game.
        ASSERT_TRUE(OnServer->RemoveActiveGameplayEffect(Handle));
        EXPECT_TRUE(Session.TickUntil([&] {
            return Owner->AbilitySystem->GetActiveGameplayEffects().Num() == 0 && Other->AbilitySystem->GetActiveGameplayEffects().Num() == 0 &&
                   !Owner->AbilitySystem->HasMatchingGameplayTag(TwAbilityTest::Watched()) &&
                   !Other->AbilitySystem->HasMatchingGameplayTag(TwAbilityTest::Watched());
        }));
    }
}

// A client's target data names the server's objects: an interactable actor sent by the owning
// client arrives as the server's own actor.
TEST(TwTargetDataOverTheNetwork, AnInteractableTargetArrivesAsTheServersActor)
{
    FNetTestSession Session;
    ASSERT_TRUE(Session.IsReady());
    ATwTestNetAbilityActor* Server = SpawnOwnedByFirstClient(Session);
    ATwTestNetAbilityActor* ServerTarget =
        Session.Server()->SpawnActor<ATwTestNetAbilityActor>(ATwTestNetAbilityActor::StaticClass(), FVector(100, 0, 0), FRotator::ZeroRotator);
    ASSERT_TRUE(Server && ServerTarget);
    // The spec is made from the class default object, and its handle is the name under which both
    // machines refer to the ability from here on.
    const FGameplayAbilitySpecHandle Handle = Server->AbilitySystem->GiveAbility(FGameplayAbilitySpec(GetMutableDefault<UTwTestAbility>()));
    ATwTestNetAbilityActor* Client = nullptr;
    ATwTestNetAbilityActor* ClientTarget = nullptr;
    // The call below needs more than the two copies: the client must already know that it owns the
    // actor, and it must have received the granted ability.
    ASSERT_TRUE(Session.TickUntil([&] {
        Client = Session.FindClientCopy(0, Server);
        ClientTarget = Session.FindClientCopy(0, ServerTarget);
        return Client && ClientTarget && Client->GetOwner() && Client->AbilitySystem->FindAbilitySpecFromHandle(Handle);
    }));

    const FPredictionKey Key = FPredictionKey::CreateNewPredictionKey();
    FGameplayAbilityTargetDataHandle Sent;
    auto Interactable = MakeShared<FGameplayAbilityTargetData_InteractableData>();
    // This is the client's copy of the target, a different object from ServerTarget, so the
    // pointer has to be translated on the way.
    Interactable->Data.InteractableActor = ClientTarget;
    Interactable->Data.InteractableComponentTargetData.Location = FVector(7, 8, 9);
    Sent.Add(Interactable);
    // The same key serves as the ability's key and as the current one; the server files the data
    // under the handle and this key.
    Client->AbilitySystem->CallServerSetReplicatedTargetData(Handle, Key, Sent, TwAbilityTest::Watched(), Key);

    const FGameplayAbilityTargetDataHandle* Received = nullptr;
    // The assignment inside the condition keeps the pointer found by the last try, so Received is
    // not null once the wait has succeeded.
    ASSERT_TRUE(Session.TickUntil([&] { return (Received = Server->AbilitySystem->GetReplicatedTargetData(Handle, Key)) != nullptr; }, 120));
    ASSERT_EQ(Received->Num(), 1);
    // The type name is compared before the static_cast below, which does no check of its own.
    ASSERT_EQ(Received->Get(0)->GetTypeName(), FGameplayAbilityTargetData_InteractableData::StaticTypeName());
    const auto* Arrived = static_cast<const FGameplayAbilityTargetData_InteractableData*>(Received->Get(0));
    EXPECT_EQ(Arrived->Data.InteractableActor.Get(), ServerTarget);
    EXPECT_EQ(Arrived->Data.InteractableComponentTargetData.Location, FVector(7, 8, 9));
    EXPECT_TRUE(Server->AbilitySystem->IsReplicatedTargetDataFromClient(Handle, Key));
}

// Grants Watched and Health +10 while its target has Other.
class UTwTestOngoingEffect : public UTarnwickGameplayEffect
{
    DECLARE_CLASS(UTwTestOngoingEffect, UTarnwickGameplayEffect)

public:
    UTwTestOngoingEffect()
    {
        DurationPolicy = EGameplayEffectDurationType::Infinite;
        // The operation is left at its default, which adds: a Health of 100 becomes 110.
        FGameplayModifierInfo Info;
        Info.Attribute = FGameplayAttribute(UTwTestVitalsSet::StaticClass()->FindPropertyByName(FName(TEXT("Health"))));
        Info.ModifierMagnitude = FScalableFloat(10.f);
        Modifiers.Add(Info);
        FInheritedTagContainer Granted;
        Granted.AddTag(TwAbilityTest::Watched());
        FindOrAddComponent<UTargetTagsGameplayEffectComponent>(FName(TEXT("Tags"))).SetAndApplyTargetTagChanges(Granted);
        // Only the ongoing requirement is filled in. The effect can thus be applied without Other
        // and then sits inhibited, which is the state the next test starts from.
        FindOrAddComponent<UTargetTagRequirementsGameplayEffectComponent>(FName(TEXT("TargetTagsRequirements")))
            .OngoingTagRequirements.RequireTags.AddTag(TwAbilityTest::Other());
    }
};
IMPLEMENT_CLASS(UTwTestOngoingEffect);

// The server decides inhibition: its owner's copy follows, and the other client sees the tags of
// uninhibited effects only.
TEST(TwEffectReplicationMode, ClientsFollowTheServersInhibition)
{
    FNetTestSession Session({.NumClients = 2});
    ASSERT_TRUE(Session.IsReady());
    ATwTestNetAbilityActor* Server = SpawnOwnedByFirstClient(Session);
    ASSERT_NE(Server, nullptr);
    UTarnwickAbilitySystemComponent* OnServer = Server->AbilitySystem;
    const FActiveGameplayEffectHandle Handle =
        OnServer->ApplyGameplayEffectToSelf(GetDefault<UGameplayEffect>(UTwTestOngoingEffect::StaticClass()), 1.f, OnServer->MakeEffectContext());
    // Other is missing, so the effect is active on the server but inhibited.
    ASSERT_TRUE(OnServer->IsActiveGameplayEffectInhibited(Handle));

    ATwTestNetAbilityActor* Owner = nullptr;
    ATwTestNetAbilityActor* Other = nullptr;
    // For client 1 it is enough that the actor exists. The component is in mixed mode, so waiting
    // for an effect there would never end in success.
    ASSERT_TRUE(Session.TickUntil([&] {
        Owner = Session.FindClientCopy(0, Server);
        Other = Session.FindClientCopy(1, Server);
        return Owner && Other && Owner->AbilitySystem->GetActiveGameplayEffects().Num() == 1;
    }));
    const FGameplayAttribute Health(UTwTestVitalsSet::StaticClass()->FindPropertyByName(FName(TEXT("Health"))));
    EXPECT_TRUE(Owner->AbilitySystem->GetActiveGameplayEffects().Effects[0].bIsInhibited);
    EXPECT_FALSE(Owner->AbilitySystem->HasMatchingGameplayTag(TwAbilityTest::Watched()));

    // The requirement holds on the server (a tag only the server has): everyone follows.
    OnServer->AddLooseGameplayTag(TwAbilityTest::Other());
    // 100 + 10, read without a wait because the server reacts within the call that adds the tag.
    EXPECT_FLOAT_EQ(OnServer->GetNumericAttribute(Health), 110.f);
    // The clients never receive the loose tag Other and could not work out the requirement
    // themselves; what they show must come from the server's decision.
    EXPECT_TRUE(Session.TickUntil([&] {
        return !Owner->AbilitySystem->GetActiveGameplayEffects().Effects[0].bIsInhibited &&
               Owner->AbilitySystem->HasMatchingGameplayTag(TwAbilityTest::Watched()) && Other->AbilitySystem->HasMatchingGameplayTag(TwAbilityTest::Watched());
    }));
    OnServer->RemoveLooseGameplayTag(TwAbilityTest::Other());
    EXPECT_TRUE(Session.TickUntil([&] {
        return Owner->AbilitySystem->GetActiveGameplayEffects().Effects[0].bIsInhibited &&
               !Owner->AbilitySystem->HasMatchingGameplayTag(TwAbilityTest::Watched()) && !Other->AbilitySystem->HasMatchingGameplayTag(TwAbilityTest::Watched());
    }));
    // Inhibition switches the effect off but does not remove it, so the owner still lists it.
    EXPECT_EQ(Owner->AbilitySystem->GetActiveGameplayEffects().Num(), 1);
}
