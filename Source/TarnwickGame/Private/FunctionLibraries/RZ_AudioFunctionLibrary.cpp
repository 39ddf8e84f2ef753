/*
 * Fires a named trigger parameter on an audio component, for scripts.
 */
#include "FunctionLibraries/RZ_AudioFunctionLibrary.h"

#include "Components/AudioComponent.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_AudioFunctionLibrary)
    .Function("SetTriggerParameter", &URZ_AudioFunctionLibrary::SetTriggerParameter, FUNC_BlueprintCallable, {"AudioComponent", "ParameterName"});

void URZ_AudioFunctionLibrary::SetTriggerParameter(UAudioComponent* AudioComponent, FName ParameterName)
{
    // A component that is invalid or already being destroyed, or the name None, turns the call
    // into a silent no-op.
    if (!IsValid(AudioComponent) || AudioComponent->IsBeingDestroyed() || ParameterName.IsNone()) return;
    AudioComponent->SetTriggerParameter(ParameterName);
}
