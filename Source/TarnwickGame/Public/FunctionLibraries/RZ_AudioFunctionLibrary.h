#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

class UAudioComponent;

// Sound helpers for scripts.
class URZ_AudioFunctionLibrary : public UObject
{
    DECLARE_CLASS(URZ_AudioFunctionLibrary, UObject)

public:
    URZ_AudioFunctionLibrary() = default;

    // Fires the component's trigger parameter of that name; nothing without a live component or
    // with the empty name.
    static void SetTriggerParameter(UAudioComponent* AudioComponent, FName ParameterName);
};
