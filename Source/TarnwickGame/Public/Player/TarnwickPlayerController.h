#pragma once

#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "GameFramework/PlayerController.h"
#include "UObject/WeakObjectPtrTemplates.h"

class APawn;
class UTarnwickAbilitySystemComponent;
class URZ_CustomizationScreenComponent;
class URZ_FogOfWarGenSource;
class URZ_LocationGenSource;
class URZ_PlayerCheatComponent;
class URZ_RecipeCatalogConfirmationComponent;
class URZ_PlayerDialogueComponent;

DECLARE_MULTICAST_DELEGATE_TwoParams(FTarnwickOnPossessedPawnChanged, APawn* /*OldPawn*/, APawn* /*NewPawn*/);

// How input reaches the game and the UI.
enum class ETarnwickInputMode : uint8
{
    GameOnly,
    GameAndUI,
};

// The controller of every player: carries the player's components (location streaming source,
// dialogue, god features), forwards input to the pawn's ability system once a frame, and saves the
// player's data when the player leaves.
//
// Cheats: the game mode decides who gets a cheat manager on the server (the host; clients only when
// the host allows it). A client always has a cheat manager of its own as a front: its cheats that run
// on the server travel through ServerCheat and are refused there unless the server gave this player
// one too.
class ATarnwickPlayerController : public APlayerController
{
    DECLARE_CLASS(ATarnwickPlayerController, APlayerController)

public:
    ATarnwickPlayerController();

    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;
    void SetPlayer(UPlayer* InPlayer) override;
    void SetPawn(APawn* InPawn) override;
    // Saves the leaving player into the running world save (where the players stand, this player's
    // server data, then the world save itself once the identities are ready), then leaves as the engine does.
    void PawnLeavingGame() override;
    void EnableCheats() override;

    // After the frame's input pass: the pawn's ability system drains its input queues.
    virtual void PostProcessInput(float DeltaTime, bool bGamePaused);

    // Reliable to the owning client: tells the local UI this player was added, then the script
    // event. On a controller that is not local it sends itself to the owning client.
    void ClientGenericPlayerInitialization();
    void ClientGenericPlayerInitialization_Implementation();
    virtual void K2_GenericPlayerInitialization_Implementation() {}
    // Reliable to the owning client: the welcome of a new player.
    void ClientReceiveWelcomeMessage(const FString& PlayerName);
    void ClientReceiveWelcomeMessage_Implementation(const FString& PlayerName);
    virtual void ReceiveHandleWelcomeMessage_Implementation(const FString& PlayerName) {}

    // The pawn's game ability system component, or null.
    UTarnwickAbilitySystemComponent* GetTarnwickAbilitySystemComponent() const;
    void ToggleShowMouseCursor(bool NewShow);
    URZ_PlayerDialogueComponent* GetDialogueComponent() const { return DialogueComponent; }
    URZ_PlayerCheatComponent* GetCheatComponent() const { return CheatComponent; }

    // Console "Cheat <command>": runs one of the cheat manager's cheats on the server as this player.
    void Cheat(const FString& Msg);
    // Reliable to the server: runs the cheat when the server gave this player a cheat manager;
    // refused (logged, and told to the player) otherwise. Only cheats run this way, never other
    // console commands of the server.
    void ServerCheat(const FString& Msg);
    void ServerCheat_Implementation(const FString& Msg);
    // Reliable call from the server to the owning client: what became of its cheat (the cheat's
    // output, or why it was refused, bRefused). A refusal is logged as an error, so even a quiet run
    // tells it.
    void ClientCheatAnswer(const FString& Text, bool bRefused);
    void ClientCheatAnswer_Implementation(const FString& Text, bool bRefused);
    // The answer to a cheat, to the player who asked: ClientMessage for the host's own player,
    // ClientCheatAnswer for a remote one.
    void TellCheatAnswer(const FString& Text, bool bRefused);

    TObjectPtr<URZ_LocationGenSource> LocationGenSource;
    TObjectPtr<URZ_PlayerDialogueComponent> DialogueComponent;
    TObjectPtr<URZ_PlayerCheatComponent> CheatComponent;
    // Tells the server this player's recipe catalog, so recipe lists reach it as compact ids.
    TObjectPtr<URZ_RecipeCatalogConfirmationComponent> RecipeCatalogConfirmation;
    TObjectPtr<URZ_CustomizationScreenComponent> CustomizationScreenComponent;
    // Reveals the fog of war around the possessed pawn (on the server).
    TObjectPtr<URZ_FogOfWarGenSource> FogOfWarGenSource;

    // Raised whenever the possessed pawn changes (on every machine that has this controller).
    FTarnwickOnPossessedPawnChanged OnPossessedPawnChanged;

    ETarnwickInputMode InputMode = ETarnwickInputMode::GameOnly;

    // The game's own camera logic keeps the view: with bAutoManageActiveCameraTarget (which dialogue
    // scenes turn off) a placed camera auto-activating for this player becomes the view target, and
    // only on the server; the suggested target (the new pawn) is never applied.
    void AutoManageActiveCameraTarget(AActor* SuggestedTarget) override;
    // The engine's spectator, then moved to a random player start of the world (where it was without one).
    ASpectatorPawn* SpawnSpectatorPawn() override;

protected:
    void OnPossess(APawn* InPawn) override;

private:
    void RefreshCachedAbilitySystem();
    // Notices a new pawn (possession on the server, replication on clients).
    void NotePawnChange();
    void FollowPawnWithFogOfWar(APawn* Pawn);

    TWeakObjectPtr<UTarnwickAbilitySystemComponent> CachedAbilitySystem;
    TWeakObjectPtr<APawn> LastSeenPawn;
    bool bClientInitializationPending = false;
};
