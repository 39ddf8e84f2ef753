#pragma once

#include "GameFramework/Controller.h"
#include "Templates/SubclassOf.h"

class AHUD;
class APlayerCameraManager;
class UCheatManager;
class UPlayer;

// The controller of a player: a local player of this machine or a remote player's connection. It
// holds the player's HUD (local players), camera manager and cheat manager (when cheats are allowed).
// Like every controller it has a place of its own (a scene root), which is where its view is while it
// possesses no pawn.
class APlayerController : public AController
{
    DECLARE_CLASS(APlayerController, AController)

public:
    APlayerController();

    // Gives the controller its player (and the player its controller). A local player makes this
    // the local player controller of this machine.
    virtual void SetPlayer(UPlayer* InPlayer);
    UPlayer* GetPlayer() const { return Player; }
    class ULocalPlayer* GetLocalPlayer() const;
    void SetAsLocalPlayerController() { bIsLocalPlayerController = true; }
    bool IsLocalController() const override;

    // Runs a console command as this player: the cheat manager's Exec functions first, then the
    // controller's, then the pawn's, then the console manager's commands and variables. Returns what
    // the command printed ("Command not recognized: ..." when nothing knew it).
    virtual FString ConsoleCommand(const FString& Cmd, bool bWriteToLog = true);
    bool ProcessConsoleExec(const TCHAR* Cmd, FOutputDevice& Ar, UObject* Executor) override;
    // A message to the player, written to the log of the player's machine: a reliable client call
    // when the player is remote, so a host does not write its players' messages (one for each
    // request it refuses, say) to its own log.
    virtual void ClientMessage(const FString& S, FName Type = NAME_None, float MsgLifeTime = 0.f);
    void ClientMessage_Implementation(const FString& S, FName Type, float MsgLifeTime);
    // Tells the player's machine how a streaming level of the world is to change (nothing to do here:
    // every machine streams its own levels).
    virtual void ClientUpdateLevelStreamingStatus(FName PackageName, bool bNewShouldBeLoaded, bool bNewShouldBeVisible,
                                                  bool bNewShouldBlockOnLoad, int32 LODIndex, bool bNewShouldBlockOnUnload)
    {
    }

    // Makes the cheat manager (of CheatClass) when the game mode allows cheats for this player.
    virtual void EnableCheats();
    void AddCheats(bool bForce = false);
    UCheatManager* CheatManager = nullptr;
    TSubclassOf<UCheatManager> CheatClass;

    AHUD* GetHUD() const { return MyHUD; }
    template <typename T>
    T* GetHUD() const
    {
        return Cast<T>(MyHUD.Get());
    }
    // Spawns a plain AHUD for a local player.
    virtual void SpawnDefaultHUD();
    // Replaces the HUD with one of that class (local players only).
    virtual void ClientSetHUD(TSubclassOf<AHUD> NewHUDClass);

    // Spawns the camera manager of PlayerCameraManagerClass (transient, not replicated).
    virtual void SpawnPlayerCameraManager();
    // The actor the player's camera views from: the possessed pawn, else the controller. Possessing a
    // pawn makes it the view target; letting it go gives the view back to the controller.
    virtual void SetViewTarget(AActor* NewViewTarget);
    AActor* GetViewTarget() const;
    // Run on possession with the new pawn as the suggested target, when bAutoManageActiveCameraTarget
    // is set: a camera actor auto-activating for this player becomes the view target, otherwise the
    // suggested target does.
    virtual void AutoManageActiveCameraTarget(AActor* SuggestedTarget);
    // The camera actor of the world that auto-activates for this player (its index among the world's
    // player controllers), or null.
    class ACameraActor* GetAutoActivateCameraForPlayer() const;
    bool bAutoManageActiveCameraTarget = true;
    // Spawns a spectator pawn at the controller's location (of SpectatorClass, else the engine's).
    virtual class ASpectatorPawn* SpawnSpectatorPawn();
    // A player that must spectate (the game mode starts it so): its spectator pawn is spawned and
    // becomes the view target.
    void BeginSpectatingState();
    class ASpectatorPawn* GetSpectatorPawn() const { return SpectatorPawn; }
    TSubclassOf<class ASpectatorPawn> SpectatorClass;
    TObjectPtr<class ASpectatorPawn> SpectatorPawn;
    TObjectPtr<APlayerCameraManager> PlayerCameraManager;
    TSubclassOf<APlayerCameraManager> PlayerCameraManagerClass;

    // The connection of this player: its own on the server, the server connection on its client.
    UNetConnection* GetNetConnection() const override;
    void PostInitializeComponents() override;
    // A player's controller ticks in players-only mode.
    bool ShouldTickIfViewportsOnly() const override { return true; }
    void Destroyed() override;
    void SetPawn(APawn* InPawn) override;
    // The player left: its pawn goes too.
    virtual void PawnLeavingGame();

    TObjectPtr<UPlayer> Player;
    TObjectPtr<AHUD> MyHUD;
    // Whether the cursor shows over the game viewport of a local player.
    bool bShowMouseCursor = false;

    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

protected:
    void OnPossess(APawn* InPawn) override;
    void OnUnPossess() override;

private:
    mutable bool bIsLocalPlayerController = false;
};
