#pragma once

#include "AttributeSet.h"
#include "CoreMinimal.h"
#include "GameplayEffect.h"
#include "Internationalization/Text.h"

// The base of the game's effect definitions.
class UTarnwickGameplayEffect : public UGameplayEffect
{
    DECLARE_CLASS(UTarnwickGameplayEffect, UGameplayEffect)

public:
    UTarnwickGameplayEffect() = default;

    // Appends the component to the definition's list, without checks.
    void AddGEComponent(UGameplayEffectComponent* GameplayEffectComponent) { GEComponents.Add(GameplayEffectComponent); }
    const TArray<FGameplayEffectExecutionDefinition>& GetExecutions() const { return Executions; }
    // The display name a script subclass gives an application (its OnTryGetSpecDisplayName); false
    // when it gives none.
    bool TryGetSpecDisplayName(const FGameplayEffectSpec& Spec, FText& OutText) const;
    virtual bool OnTryGetSpecDisplayName_Implementation(const FGameplayEffectSpec& Spec, FText& Text) const { return false; }
};

// A target-tags component whose changes can be set and applied in one call.
class UTarnwickTargetTagsGameplayEffectComponent : public UTargetTagsGameplayEffectComponent
{
    DECLARE_CLASS(UTarnwickTargetTagsGameplayEffectComponent, UTargetTagsGameplayEffectComponent)

public:
    UTarnwickTargetTagsGameplayEffectComponent() = default;
    void UpdateAndApplyTargetTags(const FInheritedTagContainer& TagContainerMods) { SetAndApplyTargetTagChanges(TagContainerMods); }
};

// The base of the game's attribute sets.
class UTarnwickAttributeSet : public UAttributeSet
{
    DECLARE_CLASS(UTarnwickAttributeSet, UAttributeSet)

public:
    UTarnwickAttributeSet() = default;
};

// Among the qualified positive modifiers of each attribute, only the largest of each effect
// definition counts; the owning component hears when the attribute's modifiers change.
class URZ_BestPerEffectDefModifierAttributeSet : public UTarnwickAttributeSet
{
    DECLARE_CLASS(URZ_BestPerEffectDefModifierAttributeSet, UTarnwickAttributeSet)

public:
    URZ_BestPerEffectDefModifierAttributeSet() = default;
    void OnAttributeAggregatorCreated(const FGameplayAttribute& Attribute, FAggregator* NewAggregator) const override;
};

// Only the single largest positive modifier of each attribute counts.
class URZ_OnlyBestModifierAttributeSet : public UTarnwickAttributeSet
{
    DECLARE_CLASS(URZ_OnlyBestModifierAttributeSet, UTarnwickAttributeSet)

public:
    URZ_OnlyBestModifierAttributeSet() = default;
    void OnAttributeAggregatorCreated(const FGameplayAttribute& Attribute, FAggregator* NewAggregator) const override;
};

// What makes a definition unfit as a timed attribute effect.
enum class ERZ_TimedAttributeEffectIssue : uint8
{
    None = 0,
    MissingScriptParent = 1,
    InvalidDuration = 2,
    Stacking = 3,
    PeriodicOrExecutionEffect = 4,
    InvalidAttribute = 5,
    BlueprintMechanicsOverride = 6,
};
DECLARE_ENUM(ERZ_TimedAttributeEffectIssue)

class URZ_TimedAttributeEffectContract : public UObject
{
    DECLARE_CLASS(URZ_TimedAttributeEffectContract, UObject)

public:
    static ERZ_TimedAttributeEffectIssue Validate(const UGameplayEffect* Effect);
};

// Builds and edits effect definitions from scripts. Each editing function works on the first
// component of its class, added under its name when there is none; a null effect warns.
class URZ_GameplayEffectLibrary : public UObject
{
    DECLARE_CLASS(URZ_GameplayEffectLibrary, UObject)

public:
    static void AddApplicationMustHaveTag(UGameplayEffect* GameplayEffect, FGameplayTag MustHaveTag);
    static void AddApplicationMustNotHaveTag(UGameplayEffect* GameplayEffect, FGameplayTag MustNotHaveTag);
    static void AddOngoingMustHaveTag(UGameplayEffect* GameplayEffect, FGameplayTag MustHaveTag);
    static void AddOngoingMustNotHaveTag(UGameplayEffect* GameplayEffect, FGameplayTag MustNotHaveTag);
    static void AddRemovalMustHaveTag(UGameplayEffect* GameplayEffect, FGameplayTag MustHaveTag);
    static void AddRemovalMustNotHaveTag(UGameplayEffect* GameplayEffect, FGameplayTag MustNotHaveTag);
    // Replaces the six containers of the target-tag-requirements component.
    static void TargetTagsRequirements(UGameplayEffect* GameplayEffect, const FGameplayTagContainer& ApplicationTagReq_MustHave,
                                       const FGameplayTagContainer& ApplicationTagReq_MustNotHave, const FGameplayTagContainer& OngoingTagReq_MustHave,
                                       const FGameplayTagContainer& OngoingTagReq_MustNotHave, const FGameplayTagContainer& RemovalTagReq_MustHave,
                                       const FGameplayTagContainer& RemovalTagReq_MustNotHave);
    static void AddBlockAbilitiesWithTag(UGameplayEffect* GameplayEffect, const FGameplayTagContainer& AbilitiesTagToBlock);
    static void AddGrantedTargetTags(UGameplayEffect* GameplayEffect, const FGameplayTagContainer& AppendToAdded, const FGameplayTagContainer& AppendToRemoved);
    static void SetGrantedTargetTags(UGameplayEffect* GameplayEffect, const FGameplayTagContainer& Added, const FGameplayTagContainer& Removed);
    static void AddTagsThisEffectHas(UGameplayEffect* GameplayEffect, const FGameplayTagContainer& AppendToAdded, const FGameplayTagContainer& AppendToRemoved);
    static void SetTagsThisEffectHas(UGameplayEffect* GameplayEffect, const FGameplayTagContainer& Added, const FGameplayTagContainer& Removed);
    // Ensures the effect has a target-tags component.
    static void GrantedTagsCallbackComponent(UGameplayEffect* GameplayEffect);
    static void AdditionalEffectsGameplayEffectComponent(UGameplayEffect* GameplayEffect, bool bOnApplicationCopyDataFromOriginalSpec,
                                                         const TArray<FConditionalGameplayEffect>& OnApplicationGameplayEffects,
                                                         const TArray<TSubclassOf<UGameplayEffect>>& OnCompleteAlways,
                                                         const TArray<TSubclassOf<UGameplayEffect>>& OnCompleteNormal,
                                                         const TArray<TSubclassOf<UGameplayEffect>>& OnCompletePrematurely);
    static FAttributeBasedFloat AttributeBasedFloat(FGameplayAttribute Attribute, EGameplayEffectAttributeCaptureSource AttributeSource, bool bSnapshot,
                                                    const FGameplayTagContainer& SourceTagFilter, const FGameplayTagContainer& TargetTagFilter,
                                                    float Coefficient, float PreMultiplyAdditiveValue, float PostMultiplyAdditiveValue);
    static FAttributeBasedFloat AttributeBasedFloat_Source(FGameplayAttribute Attribute, bool bSnapshot, float Coefficient);
    static FAttributeBasedFloat AttributeBasedFloat_Target(FGameplayAttribute Attribute, bool bSnapshot, float Coefficient);
    // A modifier whose magnitude is a custom calculation of that class with that coefficient.
    static FGameplayModifierInfo ModifyMagnitudeCustomCalculation(FGameplayAttribute Attribute, EGameplayModOp::Type ModifierOp,
                                                                  TSubclassOf<UGameplayModMagnitudeCalculation> InCalculationClass, float Coefficient);
    static FGameplayModifierInfo AttributeModifierInfo(FGameplayAttribute Attribute, EGameplayModOp::Type Operation, const FGameplayEffectModifierMagnitude& Modifier);
    static FGameplayEffectModifierMagnitude ModifierMagnitudeScalableFloat(const FScalableFloat& Value);
    static FGameplayEffectModifierMagnitude ModifierMagnitudeAttributeBasedFloat(const FAttributeBasedFloat& Value);
    static FGameplayEffectModifierMagnitude ModifierMagnitudeCustomCalculationBasedFloat(const FCustomCalculationBasedFloat& Value);
    static FGameplayEffectModifierMagnitude ModifierMagnitudeSetByCallerFloat(const FSetByCallerFloat& Value);
    static FScalableFloat ScalableFloatValue(float Value) { return FScalableFloat(Value); }
    static FSetByCallerFloat SetByCallerFloat(FGameplayTag Tag);
    static FGameplayEffectCue GameplayEffectCue(FGameplayAttribute MagnitudeAttribute, float MinLevel, float MaxLevel, const FGameplayTagContainer& GameplayCueTags);
    static bool IsValidGameplayEffectHandle(FActiveGameplayEffectHandle Handle) { return Handle.Handle != INDEX_NONE; }
};
