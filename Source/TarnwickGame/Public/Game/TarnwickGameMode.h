#pragma once

#include "CoreMinimal.h"
#include "GameFramework/GameMode.h"
#include "GameFramework/GameSession.h"

// The game's game session; it adds nothing to the engine's.
class URZ_AutoSaveComponent;

class ARZ_GameSession : public AGameSession
{
    DECLARE_CLASS(ARZ_GameSession, AGameSession)

public:
    ARZ_GameSession() = default;
};

// The game's rules on the server. Cheats are allowed in every net mode, and the match waits until
// the map has a player start. With SpawnPlayersWithSpawnComponent, a restarted player's gnome comes
// from the controller's player spawn component (added when the controller has none): the default
// pawn only gives the place, unless it already is the player's gnome.
class ATarnwickGameMode : public AGameMode
{
    DECLARE_CLASS(ATarnwickGameMode, AGameMode)

public:
    ATarnwickGameMode();

    bool AllowCheats(APlayerController* P) override;
    bool ReadyToStartMatch() override;
    void FinishRestartPlayer(AController* NewPlayer, const FRotator& StartRotation) override;

    bool SpawnPlayersWithSpawnComponent = false;

    TObjectPtr<URZ_AutoSaveComponent> AutoSaveComponent;
};
