#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

class APlayerController;
class ULocalPlayer;

// A local player's root layout of the user interface. There is no widget layer: the layout is a
// record of whether it is shown (self-hit-test-invisible) or collapsed. The game's UI manager
// (a UGameUIManagerSubsystem) holds each player's layout.
class UPrimaryGameLayout : public UObject
{
    DECLARE_CLASS(UPrimaryGameLayout, UObject)

public:
    UPrimaryGameLayout() = default;

    // The root layout of the game instance's first local player, or null.
    static UPrimaryGameLayout* GetPrimaryGameLayoutForPrimaryPlayer(const UObject* WorldContextObject);
    // The root layout of the local player (of the player controller's local player); null without one.
    static UPrimaryGameLayout* GetPrimaryGameLayout(const ULocalPlayer* LocalPlayer);
    static UPrimaryGameLayout* GetPrimaryGameLayout(const APlayerController* PlayerController);

    bool IsShown() const { return bShown; }
    void SetShown(bool bInShown) { bShown = bInShown; }

private:
    bool bShown = true;
};
