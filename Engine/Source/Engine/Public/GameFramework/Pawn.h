#pragma once

#include "GameFramework/Actor.h"

class AController;
class APlayerController;
class APlayerState;
class APawn;

// Which local player takes a pawn over automatically when it is made.
namespace EAutoReceiveInput
{
enum Type : uint8
{
    Disabled,
    Player0,
    Player1,
    Player2,
    Player3,
    Player4,
    Player5,
    Player6,
    Player7,
};
}
DECLARE_ENUM(EAutoReceiveInput::Type)

// When a pawn gets a controller of its AIControllerClass by itself.
enum class EAutoPossessAI : uint8
{
    Disabled,
    PlacedInWorld,
    Spawned,
    PlacedInWorldOrSpawned,
};
DECLARE_ENUM(EAutoPossessAI)

DECLARE_MULTICAST_DELEGATE_ThreeParams(FPawnControllerChangedSignature, APawn* /*Pawn*/, AController* /*OldController*/, AController* /*NewController*/);

// An actor that a controller possesses.
class APawn : public AActor
{
    DECLARE_CLASS(APawn, AActor)

public:
    APawn();

    // The controller takes this pawn: it becomes the owner and its player state is the pawn's.
    virtual void PossessedBy(AController* NewController);
    virtual void UnPossessed();
    AController* GetController() const { return Controller; }
    template <typename T>
    T* GetController() const
    {
        return Cast<T>(Controller.Get());
    }
    bool IsControlled() const;
    // The controller is a player controller of this machine.
    bool IsLocallyControlled() const;
    // A player (not a bot) has this pawn.
    bool IsPlayerControlled() const;
    // A pawn a player controls (its controller is a player controller, or its player state is a
    // human's) ticks in players-only mode.
    bool ShouldTickIfViewportsOnly() const override;
    APlayerState* GetPlayerState() const { return PlayerState; }
    template <typename T>
    T* GetPlayerState() const
    {
        return Cast<T>(PlayerState.Get());
    }
    void SetPlayerState(APlayerState* NewPlayerState);
    // Spawns a controller of AIControllerClass and lets it possess this pawn (authority only).
    virtual void SpawnDefaultController();
    virtual void NotifyControllerChanged() {}
    // Runs Cmd as an Exec function of this pawn.
    virtual bool ProcessConsoleExec(const TCHAR* Cmd, FOutputDevice& Ar, UObject* Executor);

    void PostInitializeComponents() override;
    void Destroyed() override;

    TObjectPtr<AController> Controller;
    TObjectPtr<APlayerState> PlayerState;
    // Raised when possession gives the pawn another controller (or none).
    FPawnControllerChangedSignature ReceiveControllerChangedDelegate;
    TEnumAsByte<EAutoReceiveInput::Type> AutoPossessPlayer = EAutoReceiveInput::Disabled;
    EAutoPossessAI AutoPossessAI = EAutoPossessAI::PlacedInWorld;
    // Whether the pawn takes its yaw from its controller's rotation (a setting movement reads).
    bool bUseControllerRotationYaw = true;
    TSubclassOf<AController> AIControllerClass;

    void OnRep_Controller() {}
    void OnRep_PlayerState() {}
};
