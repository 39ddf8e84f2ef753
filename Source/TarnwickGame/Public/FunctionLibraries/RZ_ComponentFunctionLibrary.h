#pragma once

#include "CoreMinimal.h"
#include "Templates/SubclassOf.h"
#include "UObject/Object.h"

class AActor;
class UActorComponent;

// Component look-up and registration for scripts.
class URZ_ComponentFunctionLibrary : public UObject
{
    DECLARE_CLASS(URZ_ComponentFunctionLibrary, UObject)

public:
    URZ_ComponentFunctionLibrary() = default;

    // The actor's first live component of the class; otherwise null, and the miss is logged in
    // LogTarnwick (Error when bEnsureIfNotFound, else Warning). A missing actor or class is a miss.
    static UActorComponent* GetExpected(TSubclassOf<UActorComponent> Component, AActor* Actor, bool bEnsureIfNotFound);
    // Registers a live component with the engine.
    static void RegisterComponent(UActorComponent* InComponent);
};
