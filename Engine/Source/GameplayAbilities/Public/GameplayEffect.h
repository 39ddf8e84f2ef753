#pragma once

#include "AttributeSet.h"
#include "CoreMinimal.h"
#include "GameplayEffectAttributeCaptureDefinition.h"
#include "GameplayEffectExecutionCalculation.h"
#include "GameplayEffectTypes.h"
#include "GameplayModMagnitudeCalculation.h"
#include "Templates/SubclassOf.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"

class UAbilitySystemComponent;
class UGameplayEffect;
struct FActiveGameplayEffect;
struct FGameplayEffectSpec;

// How long an applied effect lasts.
enum class EGameplayEffectDurationType : uint8
{
    // Changes base values once and is gone.
    Instant,
    // Stays until removed.
    Infinite,
    // Stays for its duration.
    HasDuration,
};
DECLARE_ENUM(EGameplayEffectDurationType)

// How a magnitude is computed.
enum class EGameplayEffectMagnitudeCalculation : uint8
{
    ScalableFloat = 0,
    AttributeBased = 1,
    CustomCalculationClass = 2,
    SetByCaller = 3,
};
DECLARE_ENUM(EGameplayEffectMagnitudeCalculation)


// Whether more applications of one definition stack into one active effect.
enum class EGameplayEffectStackingType : uint8
{
    None,
    // One stack per instigating component.
    AggregateBySource,
    // One stack on the target whoever applies it.
    AggregateByTarget,
};
DECLARE_ENUM(EGameplayEffectStackingType)


// Coefficient * (Attribute + PreMultiplyAdditiveValue) + PostMultiplyAdditiveValue.
struct FAttributeBasedFloat
{
    DECLARE_STRUCT(FAttributeBasedFloat)

    FScalableFloat Coefficient = 1.0f;
    FScalableFloat PreMultiplyAdditiveValue = 0.0f;
    FScalableFloat PostMultiplyAdditiveValue = 0.0f;
    FGameplayEffectAttributeCaptureDefinition BackingAttribute;
    FGameplayTagContainer SourceTagFilter;
    FGameplayTagContainer TargetTagFilter;
};

// A magnitude the applier sets on the application, by name or by tag.
struct FSetByCallerFloat
{
    DECLARE_STRUCT(FSetByCallerFloat)

    FName DataName;
    FGameplayTag DataTag;
};

// A custom calculation: Coefficient * (the class's base magnitude + PreMultiplyAdditiveValue) +
// PostMultiplyAdditiveValue (a base magnitude of 0 without a class).
struct FCustomCalculationBasedFloat
{
    DECLARE_STRUCT(FCustomCalculationBasedFloat)

    TSubclassOf<UGameplayModMagnitudeCalculation> CalculationClassMagnitude;
    FScalableFloat Coefficient = 1.0f;
    FScalableFloat PreMultiplyAdditiveValue = 0.0f;
    FScalableFloat PostMultiplyAdditiveValue = 0.0f;
};

// The magnitude of a modifier or a duration.
struct FGameplayEffectModifierMagnitude
{
    DECLARE_STRUCT(FGameplayEffectModifierMagnitude)

    FGameplayEffectModifierMagnitude() = default;
    FGameplayEffectModifierMagnitude(const FScalableFloat& Value) : ScalableFloatMagnitude(Value) {}
    FGameplayEffectModifierMagnitude(const FSetByCallerFloat& Value)
        : MagnitudeCalculationType(EGameplayEffectMagnitudeCalculation::SetByCaller), SetByCallerMagnitude(Value)
    {
    }
    FGameplayEffectModifierMagnitude(const FAttributeBasedFloat& Value)
        : MagnitudeCalculationType(EGameplayEffectMagnitudeCalculation::AttributeBased), AttributeBasedMagnitude(Value)
    {
    }

    // The magnitude for an application; false when it cannot be computed (a set-by-caller value the application lacks).
    bool AttemptCalculateMagnitude(const FGameplayEffectSpec& Spec, float& OutMagnitude, bool bWarnIfSetByCallerFail = true,
                                   float DefaultSetbyCaller = 0.0f) const;
    // The constant magnitude at a level, for scalable floats; false for the other kinds.
    bool GetStaticMagnitudeIfPossible(float Level, float& OutMagnitude) const;

    EGameplayEffectMagnitudeCalculation MagnitudeCalculationType = EGameplayEffectMagnitudeCalculation::ScalableFloat;
    FScalableFloat ScalableFloatMagnitude;
    FAttributeBasedFloat AttributeBasedMagnitude;
    FCustomCalculationBasedFloat CustomMagnitude;
    FSetByCallerFloat SetByCallerMagnitude;
};

// One modifier of an effect definition.
struct FGameplayModifierInfo
{
    DECLARE_STRUCT(FGameplayModifierInfo)

    FGameplayAttribute Attribute;
    TEnumAsByte<EGameplayModOp::Type> ModifierOp = EGameplayModOp::Additive;
    FGameplayEffectModifierMagnitude ModifierMagnitude;
};

// A cue of an effect definition: tags that the game's cue handlers answer, with the attribute and
// level range that scale it. Kept as data (cues are played by the game's presentation).
struct FGameplayEffectCue
{
    DECLARE_STRUCT(FGameplayEffectCue)

    FGameplayAttribute MagnitudeAttribute;
    float MinLevel = 0.0f;
    float MaxLevel = 0.0f;
    FGameplayTagContainer GameplayCueTags;
};

// A part of an effect definition that adds behaviour: granted tags, requirements and the like.
class UGameplayEffectComponent : public UObject
{
    DECLARE_CLASS(UGameplayEffectComponent, UObject)

public:
    UGameplayEffectComponent() = default;

    // Whether the effect may be applied to the target (all components must agree).
    virtual bool CanGameplayEffectApply(const UAbilitySystemComponent& Target, const FGameplayEffectSpec& Spec) const { return true; }
    // After a successful application (instant ones included).
    virtual void OnGameplayEffectApplied(UAbilitySystemComponent& Target, const FGameplayEffectSpec& Spec, const FPredictionKey& Key) const {}
    // After an active effect of the definition was removed: expired (bPrematureRemoval false) or
    // taken away before its end.
    virtual void OnActiveGameplayEffectRemoved(UAbilitySystemComponent& Target, const FActiveGameplayEffect& Effect, bool bPrematureRemoval) const {}

    UGameplayEffect* GetOwner() const;
};

// Data for the interface that presents the effect (a component, found like the others); the game's
// subclasses add what they show.
class UGameplayEffectUIData : public UGameplayEffectComponent
{
    DECLARE_CLASS(UGameplayEffectUIData, UGameplayEffectComponent)

public:
    UGameplayEffectUIData() = default;
};

// Tags the target owns while the effect is active.
class UTargetTagsGameplayEffectComponent : public UGameplayEffectComponent
{
    DECLARE_CLASS(UTargetTagsGameplayEffectComponent, UGameplayEffectComponent)

public:
    UTargetTagsGameplayEffectComponent() = default;
    const FInheritedTagContainer& GetConfiguredTargetTagChanges() const { return InheritableGrantedTagsContainer; }
    void SetAndApplyTargetTagChanges(const FInheritedTagContainer& TagContainerMods);

    FInheritedTagContainer InheritableGrantedTagsContainer;
};

// Tags the effect definition itself has.
class UAssetTagsGameplayEffectComponent : public UGameplayEffectComponent
{
    DECLARE_CLASS(UAssetTagsGameplayEffectComponent, UGameplayEffectComponent)

public:
    UAssetTagsGameplayEffectComponent() = default;
    const FInheritedTagContainer& GetConfiguredAssetTagChanges() const { return InheritableAssetTags; }
    void SetAndApplyAssetTagChanges(const FInheritedTagContainer& TagContainerMods);

    FInheritedTagContainer InheritableAssetTags;
};

// Abilities with these tags are blocked on the target while the effect is active.
class UBlockAbilityTagsGameplayEffectComponent : public UGameplayEffectComponent
{
    DECLARE_CLASS(UBlockAbilityTagsGameplayEffectComponent, UGameplayEffectComponent)

public:
    UBlockAbilityTagsGameplayEffectComponent() = default;
    const FInheritedTagContainer& GetConfiguredBlockedAbilityTagChanges() const { return InheritableBlockedAbilityTagsContainer; }
    void SetAndApplyBlockedAbilityTagChanges(const FInheritedTagContainer& TagContainerMods);

    FInheritedTagContainer InheritableBlockedAbilityTagsContainer;
};

// Tags the target must (or must not) have: to be applied (an effect whose removal requirements
// already hold is not applied either), to stay uninhibited (an inhibited effect grants no tags,
// blocks nothing, modifies nothing and skips its periods until the requirements hold again), and
// to be removed (as soon as the removal requirements hold). The owner's component re-checks them
// whenever its owned tags change.
class UTargetTagRequirementsGameplayEffectComponent : public UGameplayEffectComponent
{
    DECLARE_CLASS(UTargetTagRequirementsGameplayEffectComponent, UGameplayEffectComponent)

public:
    UTargetTagRequirementsGameplayEffectComponent() = default;
    bool CanGameplayEffectApply(const UAbilitySystemComponent& Target, const FGameplayEffectSpec& Spec) const override;

    FGameplayTagRequirements ApplicationTagRequirements;
    FGameplayTagRequirements OngoingTagRequirements;
    FGameplayTagRequirements RemovalTagRequirements;
};

// An effect applied under a condition (its required source tags).
struct FConditionalGameplayEffect
{
    DECLARE_STRUCT(FConditionalGameplayEffect)

    TSubclassOf<UGameplayEffect> EffectClass;
    FGameplayTagContainer RequiredSourceTags;
};

// Effects applied, on the authority, to the same target with this one (those whose required source
// tags the instigator has) or when it ends: always, when it ran out, or when it went early. They
// take the application's level and context, and its set-by-caller values when asked. Chains of
// additional effects stop at a depth of 16.
class UAdditionalEffectsGameplayEffectComponent : public UGameplayEffectComponent
{
    DECLARE_CLASS(UAdditionalEffectsGameplayEffectComponent, UGameplayEffectComponent)

public:
    UAdditionalEffectsGameplayEffectComponent() = default;
    void OnGameplayEffectApplied(UAbilitySystemComponent& Target, const FGameplayEffectSpec& Spec, const FPredictionKey& Key) const override;
    void OnActiveGameplayEffectRemoved(UAbilitySystemComponent& Target, const FActiveGameplayEffect& Effect, bool bPrematureRemoval) const override;

    bool bOnApplicationCopyDataFromOriginalSpec = false;
    TArray<FConditionalGameplayEffect> OnApplicationGameplayEffects;
    TArray<TSubclassOf<UGameplayEffect>> OnCompleteAlways;
    TArray<TSubclassOf<UGameplayEffect>> OnCompleteNormal;
    TArray<TSubclassOf<UGameplayEffect>> OnCompletePrematurely;
};

// An effect definition: how long it lasts, what it modifies, how it stacks and the components that
// add the rest. Definitions are class default objects (or assets) shared by every application made of them.
class UGameplayEffect : public UObject
{
    DECLARE_CLASS(UGameplayEffect, UObject)

public:
    UGameplayEffect() = default;

    // The component of that class (or derived); null when there is none.
    template <typename T>
    const T* FindComponent() const
    {
        for (const TObjectPtr<UGameplayEffectComponent>& Component : GEComponents)
        {
            if (const T* Typed = Cast<T>(Component.Get())) return Typed;
        }
        return nullptr;
    }
    const UGameplayEffectComponent* FindComponent(TSubclassOf<UGameplayEffectComponent> ComponentClass) const;
    // The component of that class, added (a sub-object named Name) when there is none.
    template <typename T>
    T& FindOrAddComponent(FName Name = NAME_None)
    {
        return *static_cast<T*>(FindOrAddComponent(T::StaticClass(), Name));
    }
    UGameplayEffectComponent* FindOrAddComponent(UClass* ComponentClass, FName Name);

    // Tags the target owns while the effect is active; tags of the definition itself; blocked ability tags.
    const FGameplayTagContainer& GetGrantedTags() const;
    const FGameplayTagContainer& GetAssetTags() const;
    const FGameplayTagContainer& GetBlockedAbilityTags() const;

    EGameplayEffectDurationType DurationPolicy = EGameplayEffectDurationType::Instant;
    FGameplayEffectModifierMagnitude DurationMagnitude;
    // Seconds between executions; 0 for an effect whose modifiers apply as long as it is active.
    FScalableFloat Period = 0.0f;
    bool bExecutePeriodicEffectOnApplication = true;
    TArray<FGameplayModifierInfo> Modifiers;
    // Run (after the modifiers) each time the effect executes, on the authority.
    TArray<FGameplayEffectExecutionDefinition> Executions;
    EGameplayEffectStackingType StackingType = EGameplayEffectStackingType::None;
    int32 StackLimitCount = 0;
    TArray<FGameplayEffectCue> GameplayCues;
    TArray<TObjectPtr<UGameplayEffectComponent>> GEComponents;
};

// What one application modified: an attribute and the magnitude summed over the application's modifiers.
struct FGameplayEffectModifiedAttribute
{
    FGameplayAttribute Attribute;
    float TotalMagnitude = 0.0f;
};

// One application of a definition: its level, context, set-by-caller values and the magnitudes
// computed from them.
struct FGameplayEffectSpec
{
    DECLARE_STRUCT(FGameplayEffectSpec)

    FGameplayEffectSpec() = default;
    FGameplayEffectSpec(const UGameplayEffect* InDef, const FGameplayEffectContextHandle& InContext, float InLevel = 1.0f);

    bool IsValid() const { return Def != nullptr; }
    const UGameplayEffect* GetDef() const { return Def.Get(); }
    float GetLevel() const { return Level; }
    const FGameplayEffectContextHandle& GetContext() const { return EffectContext; }
    float GetDuration() const { return Duration; }
    float GetPeriod() const { return Period; }

    void SetSetByCallerMagnitude(const FGameplayTag& DataTag, float Magnitude);
    void SetSetByCallerMagnitude(FName DataName, float Magnitude);
    // The value set under the tag; DefaultIfNotFound (and a warning when asked) otherwise.
    float GetSetByCallerMagnitude(const FGameplayTag& DataTag, bool bWarnIfNotFound = true, float DefaultIfNotFound = 0.0f) const;
    float GetSetByCallerMagnitude(FName DataName, bool bWarnIfNotFound = true, float DefaultIfNotFound = 0.0f) const;

    // Computes the duration, the period and every modifier's magnitude (times the stack count).
    void CalculateModifierMagnitudes();
    float GetModifierMagnitude(int32 ModifierIndex, bool bFactorInStackCount = true) const;
    const FGameplayEffectModifiedAttribute* GetModifiedAttribute(const FGameplayAttribute& Attribute) const;
    // The definition's granted tags and the application's own.
    void GetAllGrantedTags(FGameplayTagContainer& Container) const;
    FString ToSimpleString() const;

    TObjectPtr<const UGameplayEffect> Def;
    FGameplayEffectContextHandle EffectContext;
    float Level = 1.0f;
    float Duration = 0.0f;
    float Period = 0.0f;
    int32 StackCount = 1;
    FGameplayTagContainer DynamicGrantedTags;
    TArray<float> ModifierMagnitudes;
    TArray<FGameplayEffectModifiedAttribute> ModifiedAttributes;
    TArray<TPair<FGameplayTag, float>> SetByCallerTagMagnitudes;
    TArray<TPair<FName, float>> SetByCallerNameMagnitudes;
    // The component the application goes to (captures of the target read it).
    TWeakObjectPtr<UAbilitySystemComponent> Target;
};

// A shared, prepared application of an effect.
struct FGameplayEffectSpecHandle
{
    FGameplayEffectSpecHandle() = default;
    explicit FGameplayEffectSpecHandle(TSharedPtr<FGameplayEffectSpec> InData) : Data(std::move(InData)) {}
    bool IsValid() const { return Data != nullptr; }
    TSharedPtr<FGameplayEffectSpec> Data;
};
