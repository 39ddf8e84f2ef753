#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"

class APlayerController;

// Someone who plays: a local player of this machine, or a remote player's net connection. The game
// mode's login gives each one a player controller.
class UPlayer : public UObject
{
    DECLARE_CLASS(UPlayer, UObject)

public:
    UPlayer() = default;

    // The controller this player controls the game through.
    TObjectPtr<APlayerController> PlayerController;
    int32 CurrentNetSpeed = 0;
    int32 ConfiguredInternetSpeed = 10000;
    int32 ConfiguredLanSpeed = 20000;

    // Hands the player to another controller (the old one lets go of it).
    virtual void SwitchController(APlayerController* PC);
    // The controller, when it lives in that world (any world when null).
    APlayerController* GetPlayerController(const UWorld* InWorld) const;
};
