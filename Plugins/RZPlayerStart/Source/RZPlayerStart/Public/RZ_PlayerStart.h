#pragma once

#include "CoreMinimal.h"
#include "GameFramework/PlayerStart.h"
#include "RZ_SpawnPointComponent.h"

// The game's player start: registers itself on the server once its components are initialized.
class ARZ_PlayerStart : public APlayerStart
{
    DECLARE_CLASS(ARZ_PlayerStart, APlayerStart)

public:
    ARZ_PlayerStart() = default;

    void PostInitializeComponents() override;
};

// Lets a spawn point stand for a random player start of its world.
class URZ_PlayerStart_SpawnPointProvider : public URZ_SpawnPointProvider
{
    DECLARE_CLASS(URZ_PlayerStart_SpawnPointProvider, URZ_SpawnPointProvider)

public:
    URZ_PlayerStart_SpawnPointProvider() = default;

    AActor* GetSpawnPoint() const override;
};
