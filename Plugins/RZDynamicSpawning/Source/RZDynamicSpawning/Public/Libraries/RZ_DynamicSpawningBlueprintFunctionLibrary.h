#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

class AActor;

// Lets gameplay end the managed life of a proximity-spawned actor.
class URZ_DynamicSpawningBlueprintFunctionLibrary : public UObject
{
    DECLARE_CLASS(URZ_DynamicSpawningBlueprintFunctionLibrary, UObject)

public:
    URZ_DynamicSpawningBlueprintFunctionLibrary() = default;

    // Tears down the record of the actor's record component (warns when it has none).
    static void RequestActorTeardown(AActor* Actor);
};
