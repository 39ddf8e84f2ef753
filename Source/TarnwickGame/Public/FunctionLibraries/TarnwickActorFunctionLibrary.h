#pragma once

#include "CoreMinimal.h"
#include "Math/Box.h"
#include "UObject/Object.h"

class AActor;

// Null-safe actor helpers for scripts. A missing actor, or one marked as garbage, gives the neutral
// answer (nothing done, false, an invalid box).
class UTarnwickActorFunctionLibrary : public UObject
{
    DECLARE_CLASS(UTarnwickActorFunctionLibrary, UObject)

public:
    UTarnwickActorFunctionLibrary() = default;

    // Collision off (unless the actor is already being destroyed), hidden in game, and destroyed by the
    // engine Delay seconds from now. A Delay of 0 or less clears the life span: hidden, no collision,
    // not destroyed.
    static void DelayedDestroyActor(AActor* Actor, float Delay);
    // A life span of more than 0.0001 s remains.
    static bool IsBeingDelayedDestroyed(const AActor* Actor);
    // The world bounds of the actor's first capsule component; invalid without one.
    static FBox GetCapsuleBoundingBox(const AActor* InActor);
    // The union of the world bounds of the actor's visible mesh components that have a mesh.
    static FBox GetVisibleBoundingBox(const AActor* InActor);
};
