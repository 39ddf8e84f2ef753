#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"

// The base of components that content adds to the game state.
class UTarnwickGameStateActorComponent : public UActorComponent
{
    DECLARE_CLASS(UTarnwickGameStateActorComponent, UActorComponent)

public:
    UTarnwickGameStateActorComponent() = default;
};
