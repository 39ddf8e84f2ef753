#pragma once

#include "GameFramework/Actor.h"
#include "UObject/DynamicDelegates.h"

class APawn;
class APlayerState;

DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FOnPossessedPawnChanged, APawn*, OldPawn, APawn*, NewPawn);

// Something that possesses a pawn: a player's controller or an AI. On the authority it may own a
// player state that stands for it in the game state's player list.
class AController : public AActor
{
    DECLARE_CLASS(AController, AActor)

public:
    AController();

    // Takes control of the pawn (the pawn's previous controller lets go of it first).
    void Possess(APawn* InPawn);
    void UnPossess();
    APawn* GetPawn() const { return Pawn; }
    template <typename T>
    T* GetPawn() const
    {
        return Cast<T>(Pawn.Get());
    }
    virtual void SetPawn(APawn* InPawn);

    // Spawns the player state of the game mode's PlayerStateClass with this controller as owner
    // (authority only, when this controller wants one).
    virtual void InitPlayerState();
    // Destroys the player state.
    virtual void CleanupPlayerState();
    template <typename T = APlayerState>
    T* GetPlayerState() const
    {
        return Cast<T>(PlayerState.Get());
    }

    virtual bool IsLocalController() const;
    bool IsPlayerController() const { return bIsPlayerController; }
    bool IsLocalPlayerController() const { return IsPlayerController() && IsLocalController(); }

    // Runs Cmd as an Exec function of this controller (reflected functions flagged FUNC_Exec).
    virtual bool ProcessConsoleExec(const TCHAR* Cmd, FOutputDevice& Ar, UObject* Executor);

    void Destroyed() override;

    TObjectPtr<APlayerState> PlayerState;
    // The actor a player starts from (a player start, or the world settings for the origin).
    TWeakObjectPtr<AActor> StartSpot;
    bool bWantsPlayerState = false;
    // Told whenever the controller's pawn changes (old, new): by SetPawn on the authority, and on a
    // client when a new pawn arrives by replication.
    FOnPossessedPawnChanged OnPossessedPawnChanged;

    // On a client: the server gave the controller another pawn (or none).
    void OnRep_Pawn(APawn* OldPawn);
    void OnRep_PlayerState() {}

protected:
    virtual void OnPossess(APawn* InPawn);
    virtual void OnUnPossess();

    TObjectPtr<APawn> Pawn;
    bool bIsPlayerController = false;
};
