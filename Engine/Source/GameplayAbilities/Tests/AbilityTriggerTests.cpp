/*
 * Checks that abilities start by themselves when a gameplay event arrives or when their owner
 * gains a tag, and that the right event data reaches them. GrantTriggered writes the trigger to
 * the class default object, grants the ability from it and returns the instance, whose counters
 * and recorded data the tests read. The default object is shared by the tests, so TearDown has to
 * undo what they wrote to it.
 */
#include "AbilityTestTypes.h"

#include "UObject/ReflectionBuilder.h"

// Records the event data it is activated with.
class UAbilityTestTriggeredAbility : public UAbilityTestAbility
{
    DECLARE_CLASS(UAbilityTestTriggeredAbility, UAbilityTestAbility)

public:
    UAbilityTestTriggeredAbility() = default;
    void ActivateAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo, FGameplayAbilityActivationInfo ActivationInfo,
                         const FGameplayEventData* TriggerEventData) override
    {
        // Activation without event data passes null, which is recorded as an empty tag and a
        // magnitude of -1. Both are stored before the base class runs, because that call may
        // already end the ability.
        LastEventTag = TriggerEventData ? TriggerEventData->EventTag : FGameplayTag();
        LastEventMagnitude = TriggerEventData ? TriggerEventData->EventMagnitude : -1.0f;
        Super::ActivateAbility(Handle, ActorInfo, ActivationInfo, TriggerEventData);
    }
    FGameplayTag LastEventTag;
    float LastEventMagnitude = -1.0f;
};
IMPLEMENT_CLASS(UAbilityTestTriggeredAbility);

namespace
{
struct FTriggerCase
{
    const char* Name;
    EGameplayAbilityTriggerSource Source;
};

class FAbilityTriggerTest : public FAbilityWorldTest
{
protected:
    void TearDown() override
    {
        // These settings would otherwise outlive the test's world and carry over to the next test
        // that grants this class.
        GetMutableDefault<UAbilityTestTriggeredAbility>()->AbilityTriggers.Reset();
        GetMutableDefault<UAbilityTestTriggeredAbility>()->bEndOnActivate = false;
        FAbilityWorldTest::TearDown();
    }
    // Grants the triggered ability with one trigger; its instance.
    UAbilityTestTriggeredAbility* GrantTriggered(UAbilitySystemComponent* Component, FGameplayTag Tag, EGameplayAbilityTriggerSource Source)
    {
        UAbilityTestTriggeredAbility* Definition = GetMutableDefault<UAbilityTestTriggeredAbility>();
        // The assignment replaces earlier triggers, so the grant has exactly one. It must come
        // before GiveAbility, which works from this definition.
        Definition->AbilityTriggers = {FAbilityTriggerData{Tag, Source}};
        const FGameplayAbilitySpecHandle Handle = Component->GiveAbility(FGameplayAbilitySpec(Definition));
        const FGameplayAbilitySpec* Spec = Component->FindAbilitySpecFromHandle(Handle);
        // Null when the grant left no spec or the spec has no instance of this class; the tests
        // assert on it before going on.
        return Spec ? Cast<UAbilityTestTriggeredAbility>(Spec->GetPrimaryInstance()) : nullptr;
    }
};
}

TEST_F(FAbilityTriggerTest, GameplayEventsActivateTheirAbilitiesWithTheEventsData)
{
    UAbilitySystemComponent* Component = SpawnHolder(TEXT("Holder"))->AbilitySystem;
    // Set before the grant so that the instance starts out with it. The ability then ends within
    // each activation and is free to be triggered again by the next event.
    GetMutableDefault<UAbilityTestTriggeredAbility>()->bEndOnActivate = true;
    UAbilityTestTriggeredAbility* Instance = GrantTriggered(Component, AbilityTestTags::Parent(), EGameplayAbilityTriggerSource::GameplayEvent);
    ASSERT_NE(Instance, nullptr);

    FGameplayEventData Payload;
    Payload.EventMagnitude = 4.f;
    // The trigger's tag and the tags below it; not other tags, nor the owned tag itself.
    EXPECT_EQ(Component->HandleGameplayEvent(AbilityTestTags::Child(), &Payload), 1);
    // The recorded tag is that of the event, not the Parent tag the trigger was set up with.
    EXPECT_EQ(Instance->LastEventTag, AbilityTestTags::Child());
    EXPECT_FLOAT_EQ(Instance->LastEventMagnitude, 4.f);
    // The payload is optional, and the result is the number of abilities triggered.
    EXPECT_EQ(Component->HandleGameplayEvent(AbilityTestTags::Parent(), nullptr), 1);
    EXPECT_EQ(Component->HandleGameplayEvent(AbilityTestTags::Buff(), &Payload), 0);
    Component->AddLooseGameplayTag(AbilityTestTags::Parent());
    // The events for Child and Parent make 2; the Buff event and the newly owned Parent tag added
    // none.
    EXPECT_EQ(Instance->Activations, 2);

    // A blocked ability is not triggered.
    Component->BlockAbilitiesWithTags(FGameplayTagContainer(AbilityTestTags::Block()));
    // The tag goes on the instance, which had none when it was granted. The same Parent event that
    // returned 1 above now returns 0.
    Instance->AbilityTags = FGameplayTagContainer(AbilityTestTags::Block());
    EXPECT_EQ(Component->HandleGameplayEvent(AbilityTestTags::Parent(), nullptr), 0);
}

TEST_F(FAbilityTriggerTest, OwnedTagsActivateTheirAbilitiesAndPresentOnesCancelWhenTheTagGoes)
{
    const FTriggerCase Cases[] = {
        {"owned tag added", EGameplayAbilityTriggerSource::OwnedTagAdded},
        {"owned tag present", EGameplayAbilityTriggerSource::OwnedTagPresent},
    };
    for (const FTriggerCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        AAbilityTestActor* Actor = SpawnHolder(TEXT("Holder"));
        UAbilitySystemComponent* Component = Actor->AbilitySystem;
        UAbilityTestTriggeredAbility* Instance = GrantTriggered(Component, AbilityTestTags::Parent(), Case.Source);
        ASSERT_NE(Instance, nullptr);
        // An effect granting a tag below the trigger's tag: the parent appears with it.
        UGameplayEffect* Grant = MakeEffect(EGameplayEffectDurationType::Infinite);
        Grant->FindOrAddComponent<UTargetTagsGameplayEffectComponent>(FName(TEXT("Tags"))).InheritableGrantedTagsContainer.AddTag(AbilityTestTags::Child());
        const FActiveGameplayEffectHandle Handle = Apply(Component, Grant);
        EXPECT_EQ(Instance->Activations, 1);
        EXPECT_TRUE(Instance->IsActive());
        // The effect grants Child, but the data carries Parent, the tag the trigger watches.
        EXPECT_EQ(Instance->LastEventTag, AbilityTestTags::Parent());
        // A second source of the tag changes nothing: it did not appear.
        Component->AddLooseGameplayTag(AbilityTestTags::Child());
        EXPECT_EQ(Instance->Activations, 1);
        // The loose tag has to go before the effect does. If it stayed, Child and with it Parent
        // would still be owned, and the ability triggered by a present tag would not be cancelled.
        Component->RemoveLooseGameplayTag(AbilityTestTags::Child());
        Component->RemoveActiveGameplayEffect(Handle);
        const bool bPresent = Case.Source == EGameplayAbilityTriggerSource::OwnedTagPresent;
        // With "added" the ability outlives the tag, so it is still active with 0 cancels; with
        // "present" it is inactive with 1.
        EXPECT_EQ(Instance->IsActive(), !bPresent);
        EXPECT_EQ(Instance->Cancels, bPresent ? 1 : 0);
        // The next pass spawns another actor named Holder, so this one is removed first.
        Actor->Destroy();
    }
}
