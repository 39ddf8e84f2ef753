#pragma once

#include "CoreMinimal.h"
#include "RZ_ConsoleDefinitions.h"

class URZ_ConsoleRegistry;
class URZ_ConsoleStateContext;

// States for three of the engine's cheats, so that the state summary shows them while they are on:
// cheat flight ("Fly", "Ghost"), players-only mode ("PlayersOnly") and the debug camera
// ("ToggleDebugCamera"). Each is declared on the cheat manager's exec function, local, read here.
class URZ_ConsoleEngineStates : public URZ_ConsoleDefinitions
{
    DECLARE_CLASS(URZ_ConsoleEngineStates, URZ_ConsoleDefinitions)

public:
    URZ_ConsoleEngineStates() = default;

    void Define(URZ_ConsoleRegistry* Registry) const override;

    // "Fly" (flying with collision), "Ghost" (flying without) or "Off"; unavailable without a
    // character with a movement component.
    void ReadMovement(URZ_ConsoleStateContext* Context) const;
    // Whether the player's world is in players-only mode or turns to it at its next tick.
    void ReadPlayersOnly(URZ_ConsoleStateContext* Context) const;
    // Whether the player's cheat manager is a debug camera's.
    void ReadDebugCamera(URZ_ConsoleStateContext* Context) const;
};
