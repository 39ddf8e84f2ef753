#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"

// The registry of spawn points (game state).
class URZ_SpawnPointRegistryComponent : public UActorComponent
{
    DECLARE_CLASS(URZ_SpawnPointRegistryComponent, UActorComponent)

public:
    URZ_SpawnPointRegistryComponent() = default;
};
