#pragma once

#include "AttributeSet.h"
#include "CoreMinimal.h"
#include "GameplayAbilityTypes.h"
#include "GameplayEffect.h"
#include "GameplayEffectTypes.h"
#include "GameplayTagContainer.h"
#include "GAS/TarnwickTargetDataTypes.h"
#include "Misc/Optional.h"
#include "UObject/Object.h"

class AActor;
class UAnimMontage;
class UAbilitySystemComponent;
class UTarnwickAbilitySystemComponent;

// Static functions scripts call around abilities: queries on active effects, gameplay-tag queries
// on any object, and attribute resets. Misuse is logged ("LogTarnwickGASLibrary", error) and answered
// with false, an empty result or an unset value; nothing keeps state.
class UTarnwickGASFunctionLibrary : public UObject
{
    DECLARE_CLASS(UTarnwickGASFunctionLibrary, UObject)

public:
    UTarnwickGASFunctionLibrary() = default;

    static bool Equal_GameplayAbilitySpecHandle(const FGameplayAbilitySpecHandle& A, const FGameplayAbilitySpecHandle& B) { return A.Handle == B.Handle; }

    // ---- Target data. Each builder gives a new handle holding one datum with a copy of Data; each
    // reader copies the Data of the first datum of its type (in order) and answers whether there was one.
    static FGameplayAbilityTargetDataHandle AbilityTargetDataFromClimbTarget(const FRZ_ClimbData& Data);
    static FGameplayAbilityTargetDataHandle AbilityTargetDataFromInteractableTarget(const FRZ_InteractableTargetData& Data);
    static FGameplayAbilityTargetDataHandle AbilityTargetDataFromInventoryItemTarget(const FRZ_InventoryItemTargetData& Data);
    static FGameplayAbilityTargetDataHandle AbilityTargetDataFromRangedFireTarget(const FRZ_RangedFireTargetData& Data);
    // Appends the handle's data to the event's (shared, not copied).
    static void AddTargetDataHandle(FGameplayEventData& EventData, const FGameplayAbilityTargetDataHandle& TargetDataHandle);
    static bool TryGetClimbTargetByHandle(const FGameplayAbilityTargetDataHandle& TargetDataHandle, FRZ_ClimbData& OutData);
    static bool TryGetInteractableDataByHandle(const FGameplayAbilityTargetDataHandle& TargetDataHandle, FRZ_InteractableTargetData& OutInteractableTarget);
    static bool TryGetRangedFireTargetByHandle(const FGameplayAbilityTargetDataHandle& TargetDataHandle, FRZ_RangedFireTargetData& OutLocationInfo);
    static bool TryGetTargetingClimbData(const FGameplayEventData& EventData, FRZ_ClimbData& OutClimbData);
    static bool TryGetTargetingInteractableData(const FGameplayEventData& EventData, FRZ_InteractableTargetData& OutInteractableTarget);
    static bool TryGetTargetingInventoryItemTarget(const FGameplayEventData& EventData, FRZ_InventoryItemTargetData& OutInventoryItemTarget);
    static bool TryGetTargetingRangedFireTarget(const FGameplayEventData& EventData, FRZ_RangedFireTargetData& OutRangedFireTarget);
    // Copies the source and target locations of the event's first location datum.
    static bool TryGetTargetingLocationInfo(const FGameplayEventData& EventData, FGameplayAbilityTargetData_LocationInfo& OutLocationInfo);

    // The length of the montage's section of that name; -1 for a null montage or a section it lacks.
    static float GetMontageSectionLength(const UAnimMontage* Montage, FName MontageSectionName);

    // ---- Effects.
    static bool DoesGameplayEffectModifyAttribute(const UGameplayEffect* GameplayEffect, const FGameplayAttribute& Attribute);
    static bool HasDuration(const UGameplayEffect* GameplayEffect);
    static bool FindGameplayEffectSpecFromGEHandle(FActiveGameplayEffectHandle ActiveGameplayEffectHandle, FGameplayEffectSpec& Spec, bool bIncludeInhibited);
    static TOptional<float> GetActiveGameplayEffectLevel(FActiveGameplayEffectHandle ActiveHandle);
    // The other active effects of the compared one's definition and level, in their order.
    static TArray<FActiveGameplayEffectHandle> GetActiveGEHandlesWithEqualClassAndLevel(const UAbilitySystemComponent* AbilitySystemComponent,
                                                                                        FActiveGameplayEffectHandle ActiveGEHandleToCompare);
    static void GetAllActiveGameplayEffectSpecs(const UAbilitySystemComponent* AbilitySystemComponent, TArray<FGameplayEffectSpec>& OutSpecCopies);
    static TOptional<FGameplayEffectSpec> GetGameplayEffectSpecFromActiveEffectSpecHandle(const UAbilitySystemComponent* AbilitySystemComponent,
                                                                                          FActiveGameplayEffectHandle ActiveGameplayEffectHandle);
    // Every attribute of every spawned set back to its class default (an override of its base value).
    static void ResetAttributesBaseToDefaultValue(UTarnwickAbilitySystemComponent* AbilitySystemComponent);

    // ---- Tags of any object (through the gameplay-tag asset interface; an object without it owns none).
    static FGameplayTagContainer GetOwnedGameplayTags(const UObject* Object);
    static bool HasMatchingGameplayTag(const UObject* Object, FGameplayTag TagToCheck);
    static bool HasExactMatchingGameplayTag(const UObject* Object, FGameplayTag TagToCheck);
    static bool HasAnyMatchingGameplayTags(const UObject* Object, const FGameplayTagContainer& TagContainer);
    static bool HasAllMatchingGameplayTags(const UObject* Object, const FGameplayTagContainer& TagContainer);
    static bool HasAnyExactMatchingGameplayTags(const UObject* Object, const FGameplayTagContainer& TagContainer);
    // Whether Tag is blocked on the actor: by the tag data of its root component when it has some
    // (a parent of a blocking tag is blocked too), else by its ability system component's blocked ability tags (a
    // blocked tag and Tag block each other when either is the other or one of its parents), else by
    // its own owned tags.
    static bool IsBlockedByTag(const AActor* Actor, FGameplayTag Tag);
    static void RequestAllGameplayTags(FGameplayTagContainer& TagContainer, bool OnlyIncludeDictionaryTags);
};

// A script-held cache of filtered tags per root tag. An entry is reused only while the source
// container still holds the same explicit tags.
struct FRZ_GameplayTags_LeafCache
{
    DECLARE_STRUCT(FRZ_GameplayTags_LeafCache)

    struct FEntry
    {
        FGameplayTag Root;
        FGameplayTagContainer From;
        FGameplayTagContainer Leaves;
    };
    TArray<FEntry> Entries;
};

class URZ_GameplayTags_LeafCacheLibrary : public UObject
{
    DECLARE_CLASS(URZ_GameplayTags_LeafCacheLibrary, UObject)

public:
    URZ_GameplayTags_LeafCacheLibrary() = default;
    // The explicit tags of From that are Root or lie under it.
    static void GetAllLeafTagsFrom(FRZ_GameplayTags_LeafCache& Cache, FGameplayTag Root, const FGameplayTagContainer& From, FGameplayTagContainer& OutLeaves);
};
