/*
 * Registers the audio component class and exposes SetTriggerParameter to Blueprints.
 */
#include "Components/AudioComponent.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UAudioComponent)
    .Function("SetTriggerParameter", &ThisClass::SetTriggerParameter, FUNC_BlueprintCallable, {"InName"});
