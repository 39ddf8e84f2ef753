/*
 * Registers the test classes with the reflection system and fills in their defaults: attribute
 * sets, two actors that carry them, abilities that count their calls, two effects and the native
 * tags. The effects look up their attribute by property name in the vitals class, so the names
 * used there must match the registered ones. An activated ability runs through commit, effect and
 * end in that order, and its counters are read by the tests afterwards.
 */
#include "AbilityTestTypes.h"

#include "NativeGameplayTags.h"
#include "UObject/ReflectionBuilder.h"

// The order of these entries is the order in which the attributes are listed, and the strings are
// what FindPropertyByName searches for, so renaming or moving one affects the tests.
IMPLEMENT_CLASS(UAbilityTestVitalsSet)
    .Property("Health", &ThisClass::Health, CPF_SaveGame)
        .Replicated()
    .Property("Mana", &ThisClass::Mana, CPF_None)
    .Property("Stamina", &ThisClass::Stamina, CPF_SaveGame)
    .Property("Level", &ThisClass::Level, CPF_SaveGame)
    .Property("Label", &ThisClass::Label, CPF_None);

IMPLEMENT_CLASS(UAbilityTestArmouredSet).Property("Armour", &ThisClass::Armour, CPF_SaveGame);

IMPLEMENT_CLASS(UAbilityTestSpeedSet).Property("Speed", &ThisClass::Speed, CPF_None);

AAbilityTestActor::AAbilityTestActor()
{
    AbilitySystem = CreateDefaultSubobject<UAbilitySystemComponent>(TEXT("AbilitySystemComponent"));
    Vitals = CreateDefaultSubobject<UAbilityTestVitalsSet>(TEXT("Vitals"));
}

IMPLEMENT_CLASS(AAbilityTestActor)
    .Property("AbilitySystem", &ThisClass::AbilitySystem)
    .Property("Vitals", &ThisClass::Vitals);

namespace
{
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_Test_Buff, "Test.Effect.Buff");
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_Test_Block, "Test.Block");
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_Test_Active, "Test.Ability.Active");
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_Test_Parent, "Test.Parent");
// The dotted name places this tag below Test.Parent, so whoever has it also matches the parent,
// but not the other way round.
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_Test_Child, "Test.Parent.Child");
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_Test_Magnitude, "Test.Magnitude");
}

FGameplayTag AbilityTestTags::Buff() { return TAG_Test_Buff; }
FGameplayTag AbilityTestTags::Block() { return TAG_Test_Block; }
FGameplayTag AbilityTestTags::Active() { return TAG_Test_Active; }
FGameplayTag AbilityTestTags::Parent() { return TAG_Test_Parent; }
FGameplayTag AbilityTestTags::Child() { return TAG_Test_Child; }
FGameplayTag AbilityTestTags::Magnitude() { return TAG_Test_Magnitude; }

IMPLEMENT_CLASS(UAbilityTestAbility)
    .Property("EffectOnActivate", &ThisClass::EffectOnActivate)
    .Property("bEndOnActivate", &ThisClass::bEndOnActivate)
    .Property("bCommitOnActivate", &ThisClass::bCommitOnActivate);
IMPLEMENT_CLASS(UAbilityTestOtherAbility);
IMPLEMENT_CLASS(UAbilityTestBuffEffect);
IMPLEMENT_CLASS(UAbilityTestManaCost);

void UAbilityTestAbility::ActivateAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo,
                                          FGameplayAbilityActivationInfo ActivationInfo, const FGameplayEventData* TriggerEventData)
{
    // Counted before the commit, so an activation that cannot pay its cost still counts. It then
    // ends as cancelled and never reaches the effect below.
    ++Activations;
    if (bCommitOnActivate && !CommitAbility(Handle, ActorInfo, ActivationInfo))
    {
        EndAbility(Handle, ActorInfo, ActivationInfo, true, true);
        return;
    }
    if (EffectOnActivate) ApplyGameplayEffectToOwner(Handle, ActorInfo, ActivationInfo, EffectOnActivate.Get(), 1.0f);
    // Ending comes last because the effect is applied under this activation; the false makes it a
    // normal end, which leaves Cancels alone.
    if (bEndOnActivate) EndAbility(Handle, ActorInfo, ActivationInfo, true, false);
}

void UAbilityTestAbility::EndAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo,
                                     FGameplayAbilityActivationInfo ActivationInfo, bool bReplicateEndAbility, bool bWasCancelled)
{
    // Has to be asked before the base class ends the ability, after which the answer would be no.
    // It also keeps a repeated call from being counted twice.
    if (IsEndAbilityValid(Handle, ActorInfo))
    {
        ++Ends;
        if (bWasCancelled) ++Cancels;
    }
    Super::EndAbility(Handle, ActorInfo, ActivationInfo, bReplicateEndAbility, bWasCancelled);
}

UAbilityTestBuffEffect::UAbilityTestBuffEffect()
{
    DurationPolicy = EGameplayEffectDurationType::Infinite;
    FGameplayModifierInfo Info;
    Info.Attribute = FGameplayAttribute(UAbilityTestVitalsSet::StaticClass()->FindPropertyByName(FName(TEXT("Health"))));
    // ModifierOp is left at its default, which has to be the additive one for this to raise Health
    // from 100 to 110.
    Info.ModifierMagnitude = FScalableFloat(10.0f);
    Modifiers.Add(Info);
    FInheritedTagContainer Granted;
    Granted.AddTag(AbilityTestTags::Buff());
    UTargetTagsGameplayEffectComponent* Tags = CreateDefaultSubobject<UTargetTagsGameplayEffectComponent>(TEXT("Tags"));
    Tags->SetAndApplyTargetTagChanges(Granted);
    GEComponents.Add(Tags);
}

UAbilityTestManaCost::UAbilityTestManaCost()
{
    FGameplayModifierInfo Info;
    Info.Attribute = FGameplayAttribute(UAbilityTestVitalsSet::StaticClass()->FindPropertyByName(FName(TEXT("Mana"))));
    // The constructor sets no duration policy and so relies on the default being instant: Mana
    // goes from 50 to 30 and there is nothing to remove later.
    Info.ModifierMagnitude = FScalableFloat(-20.0f);
    Modifiers.Add(Info);
}

AAbilityNetTestActor::AAbilityNetTestActor()
{
    bReplicates = true;
    AbilitySystem = CreateDefaultSubobject<UAbilitySystemComponent>(TEXT("AbilitySystemComponent"));
    Vitals = CreateDefaultSubobject<UAbilityTestVitalsSet>(TEXT("Vitals"));
}

IMPLEMENT_CLASS(AAbilityNetTestActor)
    .Property("AbilitySystem", &ThisClass::AbilitySystem)
    .Property("Vitals", &ThisClass::Vitals);
