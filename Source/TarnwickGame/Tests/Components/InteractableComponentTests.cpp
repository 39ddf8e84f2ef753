/*
 * Checks when a component reports that its owner can be interacted with, which depends on its own
 * flag and on the owner's abilities. The fixture registers a test trigger tag, puts it into the
 * shared tag settings and spawns an owner with the component. The test adds the ability system
 * later, so it sees the answer both without and with one.
 */
#include "Components/SceneComponent.h"
#include "Components/TarnwickAbilityTriggers.h"
#include "Components/TarnwickInteractableComponent.h"
#include "GAS/TarnwickAbilitySystemComponent.h"
#include "GAS/TarnwickGameplayAbility.h"
#include "GameplayTagsManager.h"
#include "DeveloperSettings/TarnwickTags.h"
#include "UObject/ReflectionBuilder.h"
#include "WorldGenerationTestFixture.h"

#include <gtest/gtest.h>

// An ability whose default object the tests give triggers.
class UInteractableTestAbility : public UTarnwickGameplayAbility
{
    DECLARE_CLASS(UInteractableTestAbility, UTarnwickGameplayAbility)
};
IMPLEMENT_CLASS(UInteractableTestAbility);

namespace
{
class FInteractable : public FWorldGenerationFixture
{
protected:
    void SetUp() override
    {
        FWorldGenerationFixture::SetUp();
        Tags = const_cast<UTarnwickTags*>(UTarnwickTags::Get());
        // The tag settings and the ability's default object are shared by the process, so their
        // old values are kept for TearDown.
        SavedInteractable = Tags->TagAbilities.Interactable;
        // A tag must be registered before RequestGameplayTag can find it.
        UGameplayTagsManager::Get().AddNativeGameplayTag(FName(TEXT("Test.Interactable.Trigger")));
        Tags->TagAbilities.Interactable = FGameplayTag::RequestGameplayTag(TEXT("Test.Interactable.Trigger"));
        Ability = UInteractableTestAbility::StaticClass()->GetDefaultObject<UInteractableTestAbility>();
        SavedTriggers = Ability->AbilityTriggers;
        Owner = World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        Interactable = NewObject<UTarnwickInteractableComponent>(Owner, TEXT("Interactable"));
        Interactable->RegisterComponent();
    }
    void TearDown() override
    {
        Ability->AbilityTriggers = SavedTriggers;
        Tags->TagAbilities.Interactable = SavedInteractable;
        FWorldGenerationFixture::TearDown();
    }
    // Left out of SetUp because the test first needs an owner without an ability system.
    UTarnwickAbilitySystemComponent* AddAbilitySystem()
    {
        UTarnwickAbilitySystemComponent* Abilities = NewObject<UTarnwickAbilitySystemComponent>(Owner, TEXT("Abilities"));
        Abilities->RegisterComponent();
        return Abilities;
    }

    UTarnwickTags* Tags = nullptr;
    FGameplayTag SavedInteractable;
    UInteractableTestAbility* Ability = nullptr;
    TArray<FAbilityTriggerData> SavedTriggers;
    AActor* Owner = nullptr;
    UTarnwickInteractableComponent* Interactable = nullptr;
};
}

TEST_F(FInteractable, TheFlagAndTheInteractableTriggerOfTheOwnersAbilitiesDecide)
{
    EXPECT_TRUE(Interactable->GetCanBeInteractedWith()); // no ability system: the flag alone
    Interactable->SetCanBeInteractedWith(false);
    EXPECT_FALSE(Interactable->GetCanBeInteractedWith());
    Interactable->SetCanBeInteractedWith(true);

    UTarnwickAbilitySystemComponent* Abilities = AddAbilitySystem();
    EXPECT_FALSE(Interactable->GetCanBeInteractedWith()); // no ability answers the trigger
    FAbilityTriggerData Trigger;
    Trigger.TriggerTag = Tags->TagAbilities.Interactable;
    // The triggers are set before GiveAbility, since an ability system records an ability's
    // triggers when the ability is given.
    Ability->AbilityTriggers = {Trigger};
    Abilities->GiveAbility(FGameplayAbilitySpec(Ability, 1));
    EXPECT_TRUE(Interactable->GetCanBeInteractedWith());
    EXPECT_TRUE(TarnwickAbilityTriggers::HasAbilityThatRespondsToTrigger(Abilities, Trigger.TriggerTag));
    // An empty tag matches no ability, and a null ability system gives false as well.
    EXPECT_FALSE(TarnwickAbilityTriggers::HasAbilityThatRespondsToTrigger(Abilities, FGameplayTag()));
    EXPECT_FALSE(TarnwickAbilityTriggers::HasAbilityThatRespondsToTrigger(nullptr, Trigger.TriggerTag));
    Interactable->SetCanBeInteractedWith(false);
    // The ability still answers the trigger, but the cleared flag wins: with an ability system
    // present, both conditions must hold.
    EXPECT_FALSE(Interactable->GetCanBeInteractedWith());
}
