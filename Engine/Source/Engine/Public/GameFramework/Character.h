#pragma once

#include "Delegates/Delegate.h"
#include "GameFramework/CharacterMovementTypes.h"
#include "GameFramework/Pawn.h"

class ACharacter;
class UCapsuleComponent;
class UCharacterMovementComponent;
class UPrimitiveComponent;

DECLARE_MULTICAST_DELEGATE_OneParam(FLandedSignature, const FHitResult& /*Hit*/);
DECLARE_MULTICAST_DELEGATE_ThreeParams(FMovementModeChangedSignature, ACharacter* /*Character*/, EMovementMode /*PrevMovementMode*/,
                                       uint8 /*PreviousCustomMode*/);
DECLARE_MULTICAST_DELEGATE_ThreeParams(FCharacterMovementUpdatedSignature, float /*DeltaSeconds*/, FVector /*OldLocation*/,
                                       FVector /*OldVelocity*/);

// A walking pawn. Its root is its collision capsule (radius 34, half height 88 unless a subclass's
// constructor sizes it otherwise), so it stands where it is spawned or placed and teleports only to
// where the capsule fits. Its UCharacterMovementComponent ("CharMoveComp") moves the capsule; the
// character holds the jump and crouch state and carries the movement's remote calls: the owning
// client sends its moves (ServerMove), the server answers with a correction (ClientAdjustPosition)
// or an acknowledgement (ClientAckGoodMove).
class ACharacter : public APawn
{
    DECLARE_CLASS(ACharacter, APawn)

public:
    ACharacter();

    // The names of the capsule and movement sub-objects.
    static const FName CapsuleComponentName;
    static const FName CharacterMovementComponentName;

    // Characters of CharacterClass and of its subclasses (unless one is given a class of its own)
    // make their movement component of MovementComponentClass (null: the engine's own again).
    // Takes effect for characters made afterwards. Any thread.
    static void SetMovementComponentClass(const UClass* CharacterClass, UClass* MovementComponentClass);
    static UClass* GetMovementComponentClass(const UClass* CharacterClass);

    UCapsuleComponent* GetCapsuleComponent() const { return CapsuleComponent; }
    UCharacterMovementComponent* GetCharacterMovement() const { return CharacterMovement; }

    // ---- Movement input (gathered by the movement component until its next update).
    void AddMovementInput(FVector WorldDirection, float ScaleValue = 1.0f, bool bForce = false);
    FVector GetPendingMovementInputVector() const;
    FVector ConsumeMovementInputVector();
    FVector GetVelocity() const override;

    // ---- Jumping.
    // Asks to jump on the next move (held: the jump lasts up to JumpMaxHoldTime).
    virtual void Jump();
    virtual void StopJumping();
    bool CanJump() const;
    virtual bool CanJumpInternal() const;
    // The movement component's permission with the jump count and hold rules (no crouch rule).
    bool JumpIsAllowedInternal() const;
    void CheckJumpInput(float DeltaTime);
    void ClearJumpInput(float DeltaTime);
    void ResetJumpState();
    bool IsJumpProvidingForce() const;
    virtual void OnJumped() {}
    float GetJumpMaxHoldTime() const { return JumpMaxHoldTime; }
    bool bPressedJump = false;
    bool bWasJumping = false;
    float JumpKeyHoldTime = 0.0f;
    float JumpForceTimeRemaining = 0.0f;
    float JumpMaxHoldTime = 0.0f;
    int32 JumpMaxCount = 1;
    int32 JumpCurrentCount = 0;
    int32 JumpCurrentCountPreJump = 0;

    // ---- Crouching.
    virtual void Crouch(bool bClientSimulation = false);
    virtual void UnCrouch(bool bClientSimulation = false);
    virtual bool CanCrouch() const;
    // The capsule shrank (grew) by HalfHeightAdjust.
    virtual void OnStartCrouch(float HalfHeightAdjust, float ScaledHalfHeightAdjust);
    virtual void OnEndCrouch(float HalfHeightAdjust, float ScaledHalfHeightAdjust);
    float BaseEyeHeight = 64.0f;
    float CrouchedEyeHeight = 32.0f;
    bool bIsCrouched = false;
    void OnRep_IsCrouched();

    // ---- Launching, landing and modes.
    // Sets the launch velocity for the next move (the overrides replace the velocity's parts).
    virtual void LaunchCharacter(FVector LaunchVelocity, bool bXYOverride, bool bZOverride);
    virtual void OnLaunched(FVector LaunchVelocity, bool bXYOverride, bool bZOverride) {}
    // Called while the mode is still falling, before the change to the landing mode.
    virtual void Landed(const FHitResult& Hit);
    virtual void OnLanded(const FHitResult& Hit) {}
    virtual void OnMovementModeChanged(EMovementMode PrevMovementMode, uint8 PreviousCustomMode = 0);
    // Each physics step of a custom mode.
    virtual void K2_UpdateCustomMovement(float DeltaTime) {}
    virtual void OnWalkingOffLedge(const FVector& PreviousFloorImpactNormal, const FVector& PreviousFloorContactNormal,
                                   const FVector& PreviousLocation, float TimeDelta);
    FLandedSignature LandedDelegate;
    FMovementModeChangedSignature MovementModeChangedDelegate;
    FCharacterMovementUpdatedSignature OnCharacterMovementUpdated;

    // ---- Bases and ignored actors.
    void SetBase(UPrimitiveComponent* NewBase, FName BoneName = NAME_None, bool bNotifyActor = true);
    UPrimitiveComponent* GetMovementBase() const;
    const FBasedMovementInfo& GetBasedMovement() const { return BasedMovement; }
    const FBasedMovementInfo& GetReplicatedBasedMovement() const { return ReplicatedBasedMovement; }
    void MoveIgnoreActorAdd(AActor* ActorToIgnore);
    void MoveIgnoreActorRemove(AActor* ActorToIgnore);
    TArray<AActor*> GetMoveIgnoreActors() const;

    // ---- Replication of movement.
    // The server's mode (EMovementMode in the low bits, custom mode above), for simulated copies.
    uint8 ReplicatedMovementMode = 0;
    uint8 ReplicatedCustomMode = 0;
    FVector ReplicatedGravityDirection = FVector(0.0, 0.0, -1.0);
    bool bSimGravityDisabled = false;
    void OnRep_ReplicatedMovementMode();
    void GatherCurrentMovement() override;
    void OnRep_ReplicatedMovement() override;
    bool TeleportTo(const FVector& DestLocation, const FRotator& DestRotation, bool bIsATest = false, bool bNoCheck = false) override;
    virtual void TeleportSucceeded(bool bIsATest);

    // The owning client's move: its time stamp, input acceleration, where it ended, its input flags and
    // its movement mode. Checked by ServerMove_Validate (finite numbers only); the server simulates the
    // move itself and corrects the client when it ended elsewhere or in another mode.
    void ServerMove(float TimeStamp, FVector InAccel, FVector ClientLoc, uint8 MoveFlags, uint8 ClientMovementMode);
    void ServerMove_Implementation(float TimeStamp, FVector InAccel, FVector ClientLoc, uint8 MoveFlags, uint8 ClientMovementMode);
    bool ServerMove_Validate(float TimeStamp, FVector InAccel, FVector ClientLoc, uint8 MoveFlags, uint8 ClientMovementMode);
    void ClientAdjustPosition(float TimeStamp, FVector NewLoc, FVector NewVel, uint8 ServerMovementMode, uint8 ServerCustomMode);
    void ClientAdjustPosition_Implementation(float TimeStamp, FVector NewLoc, FVector NewVel, uint8 ServerMovementMode, uint8 ServerCustomMode);
    void ClientAckGoodMove(float TimeStamp);
    void ClientAckGoodMove_Implementation(float TimeStamp);

    void PostInitializeComponents() override;
    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

protected:
    FBasedMovementInfo BasedMovement;
    FBasedMovementInfo ReplicatedBasedMovement;

private:
    TObjectPtr<UCapsuleComponent> CapsuleComponent;
    TObjectPtr<UCharacterMovementComponent> CharacterMovement;
};
