#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

class APlayerController;
class ULocalPlayer;
class UPrimaryGameLayout;

// Finds a player's root layout of the user interface for scripts. Null without the player, its game
// instance's UI manager or a layout.
class UTarnwickUIFunctionLibrary : public UObject
{
    DECLARE_CLASS(UTarnwickUIFunctionLibrary, UObject)

public:
    UTarnwickUIFunctionLibrary() = default;

    static UPrimaryGameLayout* GetPrimaryGameLayoutForLocalPlayer(const ULocalPlayer* LocalPlayer);
    static UPrimaryGameLayout* GetPrimaryGameLayoutForPlayerController(const APlayerController* PlayerController);
    // That of the game instance's first local player.
    static UPrimaryGameLayout* GetPrimaryGameLayoutForPrimaryPlayer(const UObject* WorldContextObject);
};
