#pragma once

#include "GameFramework/Info.h"
#include "Templates/SubclassOf.h"

class AController;
class AGameSession;
class AGameStateBase;
class AHUD;
class APawn;
class APlayerController;
class APlayerState;
class UPlayer;

// The rules of a game, on the server (or standalone game) only. It names the framework classes,
// makes the game state and game session, logs players in (a player controller and player state per
// player) and gives them pawns.
//
// Joining: a local player goes through ULocalPlayer::SpawnPlayActor; a remote player's connection
// (any UPlayer) goes through JoinPlayer, which runs PreLogin, Login, hands the player to the new
// controller and runs PostLogin. Leaving: destroying the player's controller logs it out
// (AController::Destroyed calls Logout), its player state leaves the game state's list and its pawn
// goes too.
class AGameModeBase : public AInfo
{
    DECLARE_CLASS(AGameModeBase, AInfo)

public:
    AGameModeBase();

    TSubclassOf<AGameSession> GameSessionClass;
    TSubclassOf<AGameStateBase> GameStateClass;
    TSubclassOf<APlayerController> PlayerControllerClass;
    TSubclassOf<APlayerState> PlayerStateClass;
    TSubclassOf<AHUD> HUDClass;
    TSubclassOf<APawn> DefaultPawnClass;
    FString DefaultPlayerName = TEXT("Player");
    bool bStartPlayersAsSpectators = false;

    TObjectPtr<AGameSession> GameSession;
    TObjectPtr<AGameStateBase> GameState;
    // The URL options the game was started with ("?listen?newgame=true").
    FString OptionsString;

    // Spawns the game session and reads the options. ErrorMessage stays empty on success.
    virtual void InitGame(const FString& MapName, const FString& Options, FString& ErrorMessage);
    // Spawns the game state when there is none yet and tells it about this game mode.
    virtual void InitGameState();
    // Begins play of the world through the game state.
    virtual void StartPlay();
    bool HasMatchStarted() const;

    // Login. PreLogin refuses with a message (ErrorMessage non-empty); Login spawns the player
    // controller (with its player state) and initializes it from the options ("Name=..."); PostLogin
    // runs once the player has its controller.
    virtual void PreLogin(const FString& Options, const FString& Address, const FString& UniqueId, FString& ErrorMessage);
    virtual APlayerController* Login(UPlayer* NewPlayer, ENetRole InRemoteRole, const FString& Portal, const FString& Options,
                                     const FString& UniqueId, FString& ErrorMessage);
    virtual void PostLogin(APlayerController* NewPlayer);
    virtual void Logout(AController* Exiting);
    // The whole join of one player, for any kind of player (a local player or a connection).
    APlayerController* JoinPlayer(UPlayer* NewPlayer, ENetRole InRemoteRole, const FString& Options, const FString& UniqueId,
                                  FString& ErrorMessage, const FString& Address = FString());

    virtual APlayerController* SpawnPlayerController(ENetRole InRemoteRole, const FString& Options);
    virtual FString InitNewPlayer(APlayerController* NewPlayerController, const FString& UniqueId, const FString& Options,
                                  const FString& Portal = FString());
    virtual void GenericPlayerInitialization(AController* C);
    virtual void InitializeHUDForPlayer(APlayerController* NewPlayer);
    virtual void ChangeName(AController* Controller, const FString& NewName, bool bNameChange);

    // Pawns.
    virtual void HandleStartingNewPlayer(APlayerController* NewPlayer);
    virtual bool PlayerCanRestart(APlayerController* Player);
    virtual void RestartPlayer(AController* NewPlayer);
    virtual void RestartPlayerAtPlayerStart(AController* NewPlayer, AActor* StartSpot);
    virtual void RestartPlayerAtTransform(AController* NewPlayer, const FTransform& SpawnTransform);
    virtual void FinishRestartPlayer(AController* NewPlayer, const FRotator& StartRotation);
    virtual void FailedToRestartPlayer(AController* NewPlayer);
    virtual UClass* GetDefaultPawnClassForController(AController* InController);
    virtual APawn* SpawnDefaultPawnFor(AController* NewPlayer, AActor* StartSpot);
    virtual APawn* SpawnDefaultPawnAtTransform(AController* NewPlayer, const FTransform& SpawnTransform);
    virtual void SetPlayerDefaults(APawn* PlayerPawn) {}
    // The start with the tag IncomingName when given; the controller's start spot when it has one;
    // otherwise ChoosePlayerStart; the world settings actor (the origin) when there is no start.
    virtual AActor* FindPlayerStart(AController* Player, const FString& IncomingName = FString());
    // One of the world's player starts, chosen at random; null when there is none.
    virtual AActor* ChoosePlayerStart(AController* Player);
    virtual bool ShouldSpawnAtStartSpot(AController* Player);

    // Players that have a player state and are no spectators.
    virtual int32 GetNumPlayers();
    virtual int32 GetNumSpectators();
    // The engine allows cheats in standalone games only; games override this.
    virtual bool AllowCheats(APlayerController* P);
    virtual bool MustSpectate(APlayerController* NewPlayerController) const;

    void PreInitializeComponents() override;

protected:
    virtual UClass* GetGameSessionClass() const;
};
