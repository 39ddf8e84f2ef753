/*
 * Lets scripts build the capture definition that a gameplay effect calculation uses to read an
 * attribute from the source or the target.
 */
#include "FunctionLibraries/RZ_ModMagnitudeCalculationLibrary.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_ModMagnitudeCalculationLibrary)
    .Function("CaptureGameplayAttribute", &ThisClass::CaptureGameplayAttribute, FUNC_BlueprintCallable | FUNC_BlueprintPure,
              {"GameplayAttribute", "InSource", "bIsSnapshot"});

// With bIsSnapshot true the value is fixed when the effect spec is created; otherwise it is read
// when the effect is applied.
FGameplayEffectAttributeCaptureDefinition URZ_ModMagnitudeCalculationLibrary::CaptureGameplayAttribute(const FGameplayAttribute& GameplayAttribute,
                                                                                                       EGameplayEffectAttributeCaptureSource InSource,
                                                                                                       bool bIsSnapshot)
{
    return FGameplayEffectAttributeCaptureDefinition(GameplayAttribute, InSource, bIsSnapshot);
}
