#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

class AActor;

// Actor helpers for scripts.
class URZ_ActorFunctionLibrary : public UObject
{
    DECLARE_CLASS(URZ_ActorFunctionLibrary, UObject)

public:
    URZ_ActorFunctionLibrary() = default;

    // The actors nearest to SourceActor first (squared distance between root locations, in float;
    // an actor without a root stands at the origin; without a source every key is 0, so the order
    // is kept). Actors at the same distance keep their order.
    static TArray<AActor*> OrderByDistance(AActor* SourceActor, TArray<AActor*> ArrayToOrder);
};
