#pragma once

#include "AttributeSet.h"
#include "CoreMinimal.h"
#include "Engine/DataAsset.h"
#include "GameplayAbilityTypes.h"
#include "GameplayEffectTypes.h"
#include "Templates/SubclassOf.h"

class UGameplayAbility;
class UGameplayEffect;
class UTarnwickAbilitySystemComponent;

// An ability to grant, its level and the input tag that drives it.
struct FTarnwickAbilitySet_GameplayAbility
{
    DECLARE_STRUCT(FTarnwickAbilitySet_GameplayAbility)

    TSubclassOf<UGameplayAbility> Ability;
    int32 AbilityLevel = 1;
    FGameplayTag InputTag;
};

// An effect applied to the owner and its level.
struct FTarnwickAbilitySet_GameplayEffect
{
    DECLARE_STRUCT(FTarnwickAbilitySet_GameplayEffect)

    TSubclassOf<UGameplayEffect> GameplayEffect;
    float EffectLevel = 1.0f;
};

// An attribute set to add.
struct FTarnwickAbilitySet_AttributeSet
{
    DECLARE_STRUCT(FTarnwickAbilitySet_AttributeSet)

    TSubclassOf<UAttributeSet> AttributeSet;
};

// What one grant made, to take it back.
struct FTarnwickAbilitySet_GrantedHandles
{
    DECLARE_STRUCT(FTarnwickAbilitySet_GrantedHandles)

    TArray<FGameplayAbilitySpecHandle> AbilitySpecHandles;
    TArray<FActiveGameplayEffectHandle> GameplayEffectHandles;
    TArray<TObjectPtr<UAttributeSet>> GrantedAttributeSets;
};

// Abilities, effects and attribute sets granted together, on the authority only.
class UTarnwickAbilitySet : public UPrimaryDataAsset
{
    DECLARE_CLASS(UTarnwickAbilitySet, UPrimaryDataAsset)

public:
    UTarnwickAbilitySet() = default;

    bool IsNameStableForNetworking() const override { return true; }
    bool IsSupportedForNetworking() const override { return true; }
    void PostLoad() override;

    // Grants the whole set with the source object and fills the handles.
    void K2_GiveToAbilitySystem(UTarnwickAbilitySystemComponent* ASC, FTarnwickAbilitySet_GrantedHandles& OutGrantedHandles, UObject* SourceObject) const;
    // The three steps; each records into OutGrantedHandles when one is given.
    void GrantAbilities(UTarnwickAbilitySystemComponent* ASC, FTarnwickAbilitySet_GrantedHandles* OutGrantedHandles, UObject* SourceObject = nullptr) const;
    void GrantEffects(UTarnwickAbilitySystemComponent* ASC, FTarnwickAbilitySet_GrantedHandles* OutGrantedHandles) const;
    // With bSkipPresentClasses a set whose class the component holds already is not made again.
    void GrantAttributeSets(UTarnwickAbilitySystemComponent* ASC, FTarnwickAbilitySet_GrantedHandles* OutGrantedHandles, bool bSkipPresentClasses = false) const;

    TArray<FTarnwickAbilitySet_GameplayAbility> GrantedGameplayAbilities;
    TArray<FTarnwickAbilitySet_GameplayEffect> GrantedGameplayEffects;
    TArray<FTarnwickAbilitySet_AttributeSet> GrantedAttributes;
    // Replaces GrantedGameplayAbilities when the asset is loaded.
    TArray<FTarnwickAbilitySet_GameplayAbility> NewCachedGrantedGameplayAbilities;
};

class URZ_GrantedAbilitySetFunctionLibrary : public UObject
{
    DECLARE_CLASS(URZ_GrantedAbilitySetFunctionLibrary, UObject)

public:
    // Takes a grant back on the authority and empties the record.
    static void TakeFromAbilitySystem(FTarnwickAbilitySet_GrantedHandles& GrantedHandles, UTarnwickAbilitySystemComponent* ASC);
};
