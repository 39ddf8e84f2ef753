#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Pawn.h"
#include "Templates/SubclassOf.h"
#include "UObject/ObjectPtr.h"

class AController;
class APlayerController;
class UEnhancedInputComponent;
class UInputAction;
class UInputMappingContext;
class URZ_DroneMovementComponent;
class USkeletalMeshComponent;
class URZ_CinematicSequenceComponent;
class USphereComponent;
struct FInputActionValue;

// The building drone: a small flying camera a player launches from their gnome. It lives on the
// player's own machine only. InitializeDrone borrows the player's input and view (the controller
// keeps possessing the gnome); the drone then flies freely, leashed to the gnome by its movement,
// or orbits a target it locked onto (ToggleFollowTarget), until EjectDrone hands input and camera
// back and destroys it.
class ARZ_DronePawn : public APawn
{
    DECLARE_CLASS(ARZ_DronePawn, APawn)

public:
    ARZ_DronePawn();

    // Takes the controller's input and view for this drone; InOriginalPawn is the gnome it leaves.
    void InitializeDrone(APawn* InOriginalPawn, APlayerController* InPlayerController);
    // Gives input and camera back to the gnome and destroys the drone on the next tick.
    void EjectDrone();
    AActor* GetFollowTarget() const { return CurrentFollowTarget.Get(); }
    bool IsFollowingTarget() const { return IsValid(CurrentFollowTarget.Get()); }

    // Input handlers.
    // Move and Look do nothing while the cinematic sequence plays back.
    void Move(const FInputActionValue& Value);
    void Look(const FInputActionValue& Value);
    void Scroll(const FInputActionValue& Value);
    // Locks onto the nearest actor of FollowTargetClass in range, or lets go of the one followed.
    void ToggleFollowTarget();
    // Asks for the gnome to be put 150 units above the drone. Only with "Drone.CanTeleportToDrone"
    // (a cheat); the server decides and moves the gnome (see ARZ_CharacterBase::Server_TeleportToDrone).
    void TeleportOwnerToDrone();
    void DestroyDrone();

    // On the authority only: flips MeshHiddenInGame and hides or shows the mesh (children too).
    void ToggleShowMesh();
    void OnRep_bMeshHiddenInGame();

    // The pawn the drone was launched from (none until it is launched).
    APawn* GetOriginalPawn() const { return OriginalPawn.Get(); }

    // The possession hook: the drone takes the controller as its controller and owner.
    void TakeController(AController* NewController);
    // Binds the drone's actions on a fresh input component of the local player (once).
    void BindDroneInput();
    void Tick(float DeltaSeconds) override;

    // The orbit offset ToggleFollowTarget starts from: the console variables where set, else FollowOffset.
    FVector GetEffectiveFollowOffset() const;
    // Where the orbit puts the drone around the target now.
    FVector ComputeFollowGoal() const;

    FVector AxisModifiers = FVector(1.0, 1.0, 1.0);
    TSubclassOf<AActor> FollowTargetClass;
    float FollowSearchRadius = 10000.f;
    float FollowInterpSpeed = 5.f;
    FVector FollowOffset = FVector(-300.0, 0.0, 200.0);
    bool bFollowOffsetRelativeToTarget = true;
    float OrbitSpeed = 90.f;
    float OrbitMinElevation = -80.f;
    float OrbitMaxElevation = 85.f;
    TObjectPtr<URZ_DroneMovementComponent> MovementComponent;
    bool MeshHiddenInGame = true;
    TObjectPtr<USphereComponent> CollisionComponent;
    TObjectPtr<USkeletalMeshComponent> SkeletalMeshComponent;
    // Records and plays back camera sequences; while it plays back, move and look input is ignored.
    TObjectPtr<URZ_CinematicSequenceComponent> CinematicSequenceComponent;
    TObjectPtr<UInputMappingContext> InputMappingContext;
    TObjectPtr<UInputAction> MovementInputAction;
    TObjectPtr<UInputAction> LookInputAction;
    TObjectPtr<UInputAction> EjectDroneAction;
    TObjectPtr<UInputAction> ScrollInputAction;
    TObjectPtr<UInputAction> ToggleShowMeshAction;
    TObjectPtr<UInputAction> FollowTargetAction;
    TObjectPtr<UInputAction> TeleportOwnerToDroneAction;
    double BaseTurnRate = 50.0;
    TObjectPtr<APawn> OriginalPawn;
    TObjectPtr<AActor> CurrentFollowTarget;
    float OrbitAzimuth = 0.f;
    float OrbitElevation = 0.f;
    float OrbitRadius = 0.f;
    // The bindings of the actions (0: none).
    uint32 MovementHandle = 0;
    uint32 LookHandle = 0;
    uint32 EjectDroneHandle = 0;
    uint32 ToggleShowMeshHandle = 0;
    uint32 ScrollHandle = 0;
    uint32 FollowTargetHandle = 0;
    uint32 TeleportOwnerToDroneHandle = 0;
    float GlobalSpeedModifier = 1.f;

    // The drone's own input component, made by BindDroneInput.
    TObjectPtr<UEnhancedInputComponent> DroneInputComponent;

    // The mapping context's priority.
    static constexpr int32 InputMappingPriority = 5;

private:
    bool IsCinematicPlaying() const;
    void ReleaseDroneInput(APlayerController* PlayerController);
    // The player's rotation the drone flies and looks by (its controller's, none without one).
    FRotator GetControlRotation() const;
    float GetFrameDeltaSeconds() const;
};
