#pragma once

#include "AttributeSet.h"
#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "GameplayEffect.h"
#include "GameplayEffectTypes.h"

class UAbilitySystemComponent;
struct FAggregator;

// One modifier held by an attribute's aggregator.
struct FAggregatorMod
{
    float EvaluatedMagnitude = 0.0f;
    TEnumAsByte<EGameplayModOp::Type> Op = EGameplayModOp::Additive;
    FActiveGameplayEffectHandle ActiveHandle;
    // Whether the modifier counts in the current evaluation.
    mutable bool bQualified = true;
    // Made under a prediction key that the server has not confirmed yet.
    bool bIsPredicted = false;
    bool Qualifies() const { return bQualified; }
};

// What an evaluation of an aggregator takes into account.
struct FAggregatorEvaluateParameters
{
    // Modifiers of these effects do not count.
    TArray<FActiveGameplayEffectHandle> IgnoreHandles;
    // Whether modifiers of unconfirmed predictions count.
    bool IncludePredictiveMods = false;
};

// A rule that re-decides which qualified modifiers count, run after the modifiers were qualified by
// their own requirements. Attribute sets install one on the aggregators of their attributes.
struct FAggregatorEvaluateMetaData
{
    using FCustomQualifyFunc = void (*)(const FAggregatorEvaluateParameters& EvalParameters, const FAggregator* Aggregator);
    explicit FAggregatorEvaluateMetaData(FCustomQualifyFunc InFunc) : CustomQualifyFunc(InFunc) {}
    FCustomQualifyFunc CustomQualifyFunc = nullptr;
};

DECLARE_MULTICAST_DELEGATE_OneParam(FOnAggregatorDirty, FAggregator*);

// The base value and the modifiers of one attribute, and the value they make:
// ((Base + additives) * (1 + sum of (multipliers - 1))) / (1 + sum of (divisors - 1)); a qualified
// override replaces the result (the first one counts).
struct FAggregator
{
    FGameplayAttribute Attribute;
    float BaseValue = 0.0f;
    TArray<FAggregatorMod> Mods;
    const FAggregatorEvaluateMetaData* EvaluationMetadata = nullptr;
    FOnAggregatorDirty OnDirty;
    // The set that holds the attribute and the attribute's data in it (null for a number
    // attribute). The component keeps the set while the aggregator exists.
    UAttributeSet* OwnerSet = nullptr;
    FGameplayAttributeData* Data = nullptr;

    // Qualifies every modifier (ignored handles and, without IncludePredictiveMods, predicted ones
    // do not count), then runs the installed rule.
    void EvaluateQualificationForAllMods(const FAggregatorEvaluateParameters& Parameters) const;
    float Evaluate(const FAggregatorEvaluateParameters& Parameters) const;
    // The value computed from the modifiers as they are qualified now.
    float EvaluateWithBase(float InBaseValue) const;
};

// An effect applied to a component and still active.
struct FActiveGameplayEffect
{
    FActiveGameplayEffectHandle Handle;
    FGameplayEffectSpec Spec;
    FPredictionKey PredictionKey;
    double StartWorldTime = 0.0;
    double NextPeriodTime = 0.0;
    bool bIsInhibited = false;
    bool IsPendingRemove = false;
    // Applied by this client ahead of the server (under PredictionKey); undone when the key is resolved.
    bool bIsPredicted = false;
    // On a client: the server's handle of the effect this one mirrors (-1: none).
    int32 ServerHandle = INDEX_NONE;

    float GetDuration() const { return Spec.GetDuration(); }
    float GetPeriod() const { return Spec.GetPeriod(); }
    double GetEndTime() const { return GetDuration() > 0.0f ? StartWorldTime + GetDuration() : -1.0; }
    float GetTimeRemaining(double WorldTime) const { return GetDuration() > 0.0f ? float(GetEndTime() - WorldTime) : -1.0f; }
};

DECLARE_MULTICAST_DELEGATE_OneParam(FOnActiveGameplayEffectRemoved, const FActiveGameplayEffect&);
DECLARE_MULTICAST_DELEGATE_ThreeParams(FOnGameplayEffectAppliedDelegate, UAbilitySystemComponent*, const FGameplayEffectSpec&, FActiveGameplayEffectHandle);
DECLARE_MULTICAST_DELEGATE_OneParam(FOnGameplayAttributeValueChange, float /*NewValue*/);

// The active effects of one component and the aggregators of its attributes, in plain arrays the
// component owns. A frame's tick expires and executes effects in place: in steady state it makes no
// allocation.
struct FActiveGameplayEffectsContainer
{
    TArray<FActiveGameplayEffect> Effects;
    TArray<FAggregator> Aggregators;

    // What a frame's tick reads of each effect, by the effects' index: a dense copy of their
    // timing, made again whenever the effects change (Version).
    struct FTiming
    {
        double NextPeriodTime = 0.0;
        double EndTime = -1.0;
        float Period = 0.0f;
        bool bPendingRemove = false;
        bool bPredicted = false;
        bool bInhibited = false;
    };
    TArray<FTiming> Timings;
    int32 TimingsVersion = -1;
    void RefreshTimings(int32 Version);

    int32 Num() const { return Effects.Num(); }
    FActiveGameplayEffect* Find(FActiveGameplayEffectHandle Handle);
    const FActiveGameplayEffect* Find(FActiveGameplayEffectHandle Handle) const;
    int32 FindAggregatorIndex(const FGameplayAttribute& Attribute) const;
    FAggregator* FindAggregator(const FGameplayAttribute& Attribute);
    const FAggregator* FindAggregator(const FGameplayAttribute& Attribute) const;

    // The attribute's contribution from one active effect: the evaluated value with minus without it.
    float GetEffectContribution(const FAggregatorEvaluateParameters& Parameters, FActiveGameplayEffectHandle Handle,
                                const FGameplayAttribute& Attribute) const;
};
