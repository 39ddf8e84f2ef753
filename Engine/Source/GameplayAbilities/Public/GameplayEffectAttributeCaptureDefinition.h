#pragma once

#include "AttributeSet.h"
#include "CoreMinimal.h"
#include "UObject/ReflectionBuilder.h"

struct FGameplayEffectSpec;

// Whose attribute a capture reads.
enum class EGameplayEffectAttributeCaptureSource : uint8
{
    Source,
    Target,
};
DECLARE_ENUM(EGameplayEffectAttributeCaptureSource)

// An attribute read for a magnitude: whose, and whether read once at application. Magnitudes are
// computed when an application is made, so every capture reads the value of that moment.
struct FGameplayEffectAttributeCaptureDefinition
{
    DECLARE_STRUCT(FGameplayEffectAttributeCaptureDefinition)

    FGameplayEffectAttributeCaptureDefinition() = default;
    FGameplayEffectAttributeCaptureDefinition(const FGameplayAttribute& InAttribute, EGameplayEffectAttributeCaptureSource InSource, bool bInSnapshot)
        : AttributeToCapture(InAttribute), AttributeSource(InSource), bSnapshot(bInSnapshot)
    {
    }

    // The attribute's current value on the application's source (the context's instigator
    // component) or target; false (and 0) when that component is gone or lacks the attribute.
    bool AttemptCapture(const FGameplayEffectSpec& Spec, float& OutValue) const;

    FGameplayAttribute AttributeToCapture;
    EGameplayEffectAttributeCaptureSource AttributeSource = EGameplayEffectAttributeCaptureSource::Source;
    bool bSnapshot = false;
};
