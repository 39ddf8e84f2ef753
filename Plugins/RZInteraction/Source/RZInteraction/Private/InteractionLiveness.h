#pragma once

#include "Components/ActorComponent.h"
#include "GameFramework/Actor.h"

// Whether a held actor or component may still be used: valid, and not on its way out.
namespace RZInteraction
{
inline bool IsAlive(const AActor* Actor)
{
    return IsValid(Actor) && !Actor->IsActorBeingDestroyed();
}

inline bool IsAlive(const UActorComponent* Component)
{
    return IsValid(Component) && !Component->IsBeingDestroyed();
}
}
