/*
 * Grants a configured bundle of abilities, effects and attribute sets to an ability system
 * component, and can take it back. The three grant methods work alone or together through
 * K2_GiveToAbilitySystem. Each checks authority itself, logs and skips invalid entries, and
 * records what it granted if the caller passes a handles struct. TakeFromAbilitySystem undoes a
 * grant from that struct, so a grant made without one leaves the caller no record to undo it with.
 */
#include "GAS/TarnwickAbilitySet.h"

#include "GAS/TarnwickAbilitySystemComponent.h"
#include "GAS/TarnwickGameplayAbility.h"
#include "GameFramework/Actor.h"
#include "GameplayEffect.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

IMPLEMENT_STRUCT(FTarnwickAbilitySet_GameplayAbility)
    .Property("Ability", &ThisStruct::Ability, CPF_Edit)
    .Property("AbilityLevel", &ThisStruct::AbilityLevel, CPF_Edit)
    .Property("InputTag", &ThisStruct::InputTag, CPF_Edit);
IMPLEMENT_STRUCT(FTarnwickAbilitySet_GameplayEffect)
    .Property("GameplayEffect", &ThisStruct::GameplayEffect, CPF_Edit)
    .Property("EffectLevel", &ThisStruct::EffectLevel, CPF_Edit);
IMPLEMENT_STRUCT(FTarnwickAbilitySet_AttributeSet).Property("AttributeSet", &ThisStruct::AttributeSet, CPF_Edit);
IMPLEMENT_STRUCT(FTarnwickAbilitySet_GrantedHandles)
    .Property("AbilitySpecHandles", &ThisStruct::AbilitySpecHandles)
    .Property("GameplayEffectHandles", &ThisStruct::GameplayEffectHandles)
    .Property("GrantedAttributeSets", &ThisStruct::GrantedAttributeSets);

IMPLEMENT_CLASS(UTarnwickAbilitySet)
    .Property("GrantedGameplayAbilities", &ThisClass::GrantedGameplayAbilities, CPF_Edit)
    .Property("GrantedGameplayEffects", &ThisClass::GrantedGameplayEffects, CPF_Edit)
    .Property("GrantedAttributes", &ThisClass::GrantedAttributes, CPF_Edit)
    .Property("NewCachedGrantedGameplayAbilities", &ThisClass::NewCachedGrantedGameplayAbilities, CPF_BlueprintReadOnly);

IMPLEMENT_CLASS(URZ_GrantedAbilitySetFunctionLibrary);

namespace
{
// Shared gate for granting and taking back. With a null component or without authority the callers
// return silently and leave the handles as they were.
bool CanGrantTo(const UTarnwickAbilitySystemComponent* ASC)
{
    return IsValid(ASC) && ASC->IsOwnerActorAuthoritative();
}
}

void UTarnwickAbilitySet::PostLoad()
{
    Super::PostLoad();
    // From here on GrantAbilities works on the cached list, because it replaces whatever was
    // loaded into GrantedGameplayAbilities.
    GrantedGameplayAbilities = NewCachedGrantedGameplayAbilities;
}

void UTarnwickAbilitySet::K2_GiveToAbilitySystem(UTarnwickAbilitySystemComponent* ASC, FTarnwickAbilitySet_GrantedHandles& OutGrantedHandles, UObject* SourceObject) const
{
    GrantAbilities(ASC, &OutGrantedHandles, SourceObject);
    GrantEffects(ASC, &OutGrantedHandles);
    GrantAttributeSets(ASC, &OutGrantedHandles);
}

void UTarnwickAbilitySet::GrantAbilities(UTarnwickAbilitySystemComponent* ASC, FTarnwickAbilitySet_GrantedHandles* OutGrantedHandles, UObject* SourceObject) const
{
    if (!CanGrantTo(ASC)) return;
    for (int32 Index = 0; Index < GrantedGameplayAbilities.Num(); ++Index)
    {
        const FTarnwickAbilitySet_GameplayAbility& Entry = GrantedGameplayAbilities[Index];
        UClass* AbilityClass = Entry.Ability.Get();
        if (!AbilityClass || !AbilityClass->IsChildOf(UTarnwickGameplayAbility::StaticClass()))
        {
            UE_LOG(LogTarnwickAbilitySystem, Error, TEXT("GrantedGameplayAbilities[%d] on ability set [%s] is not valid."), Index, *GetName());
            continue;
        }
        // The class default object serves as the definition. The const_cast is there to hand it to
        // the spec, and the activation policy below is read from it as well.
        UTarnwickGameplayAbility* Definition = const_cast<UTarnwickGameplayAbility*>(GetDefault<UTarnwickGameplayAbility>(AbilityClass));
        FGameplayAbilitySpec Spec(Definition, Entry.AbilityLevel, INDEX_NONE, SourceObject);
        // This is the link to input: SpecMatchesInputTag on the component compares a pressed tag
        // exactly with these dynamic tags.
        Spec.DynamicAbilityTags.AddTag(Entry.InputTag);
        // An OnGive ability runs at once and the engine drops it when it ends. If it could not
        // activate, the handle comes back invalid, which is why validity is tested before
        // recording.
        const FGameplayAbilitySpecHandle Handle = Definition->ActivationPolicy == ETarnwickAbilityActivationPolicy::OnGive
                                                      ? ASC->GiveAbilityAndActivateOnce(Spec)
                                                      : ASC->GiveAbility(Spec);
        if (OutGrantedHandles && Handle.IsValid()) OutGrantedHandles->AbilitySpecHandles.Add(Handle);
    }
}

void UTarnwickAbilitySet::GrantEffects(UTarnwickAbilitySystemComponent* ASC, FTarnwickAbilitySet_GrantedHandles* OutGrantedHandles) const
{
    if (!CanGrantTo(ASC)) return;
    for (int32 Index = 0; Index < GrantedGameplayEffects.Num(); ++Index)
    {
        const FTarnwickAbilitySet_GameplayEffect& Entry = GrantedGameplayEffects[Index];
        UClass* EffectClass = Entry.GameplayEffect.Get();
        if (!EffectClass || !EffectClass->IsChildOf(UGameplayEffect::StaticClass()))
        {
            UE_LOG(LogTarnwickAbilitySystem, Error, TEXT("GrantedGameplayEffects[%d] on ability set [%s] is not valid"), Index, *GetName());
            continue;
        }
        const FActiveGameplayEffectHandle Handle =
            ASC->ApplyGameplayEffectToSelf(GetDefault<UGameplayEffect>(EffectClass), Entry.EffectLevel, ASC->MakeEffectContext());
        // An instant effect leaves no active effect behind, so its handle is not valid and taking
        // the set back does not reverse it.
        if (OutGrantedHandles && Handle.IsValid()) OutGrantedHandles->GameplayEffectHandles.Add(Handle);
    }
}

// With bSkipPresentClasses an attribute set whose exact class is already spawned is kept together
// with its current values, which makes repeated grants possible. A spawned subclass does not count
// as present. Skipped sets are not added to the handles, so taking back leaves them in place.
void UTarnwickAbilitySet::GrantAttributeSets(UTarnwickAbilitySystemComponent* ASC, FTarnwickAbilitySet_GrantedHandles* OutGrantedHandles, bool bSkipPresentClasses) const
{
    if (!CanGrantTo(ASC)) return;
    for (int32 Index = 0; Index < GrantedAttributes.Num(); ++Index)
    {
        UClass* SetClass = GrantedAttributes[Index].AttributeSet.Get();
        if (!SetClass || !SetClass->IsChildOf(UAttributeSet::StaticClass()))
        {
            UE_LOG(LogTarnwickAbilitySystem, Error, TEXT("GrantedAttributes[%d] on ability set [%s] is not valid"), Index, *GetName());
            continue;
        }
        if (bSkipPresentClasses && ASC->GetSpawnedAttributes().ContainsByPredicate([SetClass](const TObjectPtr<UAttributeSet>& Set) {
                return IsValid(Set.Get()) && Set->GetClass() == SetClass;
            }))
        {
            continue;
        }
        UAttributeSet* NewSet = NewObject<UAttributeSet>(ASC->GetOwner(), SetClass);
        ASC->AddSpawnedAttribute(NewSet);
        if (OutGrantedHandles && IsValid(NewSet)) OutGrantedHandles->GrantedAttributeSets.Add(NewSet);
    }
}

// Removes what the handles name and then empties them, so a second call with the same struct finds
// nothing to do.
void URZ_GrantedAbilitySetFunctionLibrary::TakeFromAbilitySystem(FTarnwickAbilitySet_GrantedHandles& GrantedHandles, UTarnwickAbilitySystemComponent* ASC)
{
    if (!CanGrantTo(ASC)) return;
    for (const FGameplayAbilitySpecHandle& Handle : GrantedHandles.AbilitySpecHandles)
    {
        if (Handle.IsValid()) ASC->ClearAbility(Handle);
    }
    for (const FActiveGameplayEffectHandle& Handle : GrantedHandles.GameplayEffectHandles)
    {
        // The -1 asks for the whole effect to go, whatever its stack count.
        if (Handle.IsValid()) ASC->RemoveActiveGameplayEffect(Handle, -1);
    }
    for (const TObjectPtr<UAttributeSet>& Set : GrantedHandles.GrantedAttributeSets) ASC->RemoveSpawnedAttribute(Set.Get());
    GrantedHandles.AbilitySpecHandles.Reset();
    GrantedHandles.GameplayEffectHandles.Reset();
    GrantedHandles.GrantedAttributeSets.Reset();
}
