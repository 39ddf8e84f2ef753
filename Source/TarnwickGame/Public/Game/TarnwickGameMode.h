#pragma once

#include "CoreMinimal.h"
#include "GameFramework/GameMode.h"
#include "GameFramework/GameSession.h"

// The game's game session; it adds nothing to the engine's.
class URZ_AutoSaveComponent;
class UTarnwickPurroNavigation;

class ARZ_GameSession : public AGameSession
{
    DECLARE_CLASS(ARZ_GameSession, AGameSession)

public:
    // As many players as the hosting request asks for (the "Game" configuration's MaxPlayers of
    // this class may change it).
    ARZ_GameSession();
};

// The game's rules on the server. Cheats are the host's: allowed in a standalone game and for the
// listen server's own player, and for joining players only when the host turns on
// bAllowCheatsForClients (the "Game" configuration). The match waits until the map has a player start.
// With SpawnPlayersWithSpawnComponent, a restarted player's gnome comes from the controller's player
// spawn component (added when the controller has none): the default pawn only gives the place, unless
// it already is the player's gnome. The game mode carries the grid navigation (the engine has no game
// features to attach it): its component ticks the navigation's controllers and hands finished work back.
class ATarnwickGameMode : public AGameMode
{
    DECLARE_CLASS(ATarnwickGameMode, AGameMode)

public:
    ATarnwickGameMode();

    bool AllowCheats(APlayerController* P) override;
    bool ReadyToStartMatch() override;
    void FinishRestartPlayer(AController* NewPlayer, const FRotator& StartRotation) override;
    // Then tells the game's player controller to set up its player on the owning machine.
    void GenericPlayerInitialization(AController* C) override;

    bool SpawnPlayersWithSpawnComponent = false;

    TObjectPtr<URZ_AutoSaveComponent> AutoSaveComponent;
    TObjectPtr<UTarnwickPurroNavigation> PurroNavigation;
    // Lets joining players run cheats on this host.
    bool bAllowCheatsForClients = false;
};
