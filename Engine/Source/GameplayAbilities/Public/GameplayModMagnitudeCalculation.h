#pragma once

#include "CoreMinimal.h"
#include "GameplayEffectAttributeCaptureDefinition.h"
#include "GameplayTagContainer.h"
#include "UObject/Object.h"

struct FGameplayEffectSpec;

// A magnitude computed by code: a modifier of calculation type CustomCalculationClass names a
// subclass, whose default object computes the base magnitude of each application; the modifier
// then scales it (coefficient and additive values). Subclasses list the attributes they read in
// RelevantAttributesToCapture and read them with GetCapturedAttributeMagnitude.
class UGameplayModMagnitudeCalculation : public UObject
{
    DECLARE_CLASS(UGameplayModMagnitudeCalculation, UObject)

public:
    UGameplayModMagnitudeCalculation() = default;

    virtual float CalculateBaseMagnitude(const FGameplayEffectSpec& Spec) const { return 0.0f; }
    const TArray<FGameplayEffectAttributeCaptureDefinition>& GetAttributeCaptureDefinitions() const { return RelevantAttributesToCapture; }

protected:
    // The captured attribute's current value on the application's source or target; false when that
    // component lacks the attribute.
    bool GetCapturedAttributeMagnitude(const FGameplayEffectAttributeCaptureDefinition& Definition, const FGameplayEffectSpec& Spec,
                                       float& OutMagnitude) const;
    float GetSetByCallerMagnitudeByTag(const FGameplayEffectSpec& Spec, const FGameplayTag& Tag) const;

    TArray<FGameplayEffectAttributeCaptureDefinition> RelevantAttributesToCapture;
};
