#pragma once

#include "CoreMinimal.h"
#include "RZ_LocalPlayerSaveLoadObject.h"

// The game's save of its local player: the engine's local-player save plus whether the game flow
// has already set this player up in the world.
class URZ_GameLocalPlayerSaveLoadObject : public URZ_LocalPlayerSaveLoadObject
{
    DECLARE_CLASS(URZ_GameLocalPlayerSaveLoadObject, URZ_LocalPlayerSaveLoadObject)

public:
    URZ_GameLocalPlayerSaveLoadObject() = default;

    // Saved with the object.
    bool LocalPlayerInitialized = false;
};
