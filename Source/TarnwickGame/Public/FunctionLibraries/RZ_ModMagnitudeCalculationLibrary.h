#pragma once

#include "AttributeSet.h"
#include "CoreMinimal.h"
#include "GameplayEffectAttributeCaptureDefinition.h"
#include "UObject/Object.h"

// Attribute captures of magnitude calculations for scripts.
class URZ_ModMagnitudeCalculationLibrary : public UObject
{
    DECLARE_CLASS(URZ_ModMagnitudeCalculationLibrary, UObject)

public:
    URZ_ModMagnitudeCalculationLibrary() = default;

    // The capture of GameplayAttribute from InSource, read once at application when bIsSnapshot.
    static FGameplayEffectAttributeCaptureDefinition CaptureGameplayAttribute(const FGameplayAttribute& GameplayAttribute,
                                                                              EGameplayEffectAttributeCaptureSource InSource, bool bIsSnapshot);
};
