#pragma once

#include "Character/RZ_CharacterActorComponentInterface.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "Misc/Optional.h"

#include <limits>

class UCurveFloat;

// How hard a landing now would be, from the time spent falling since the apex.
enum class ELandingMode : uint8
{
    NoLanding = 0,
    NormalLanding = 1,
    HardLanding = 2,
    CriticalLanding = 3,
};
DECLARE_ENUM(ELandingMode)

// The game's character movement: landing modes from the time since the apex of a fall, walking
// control that weakens at high speed (friction and braking follow it), speed and rotation-rate
// multipliers for scripts, extra root-motion velocity, branch walking, and the baselines of the
// walkable angle, ground friction and air control taken at each restart.
class URZ_BaseCharacterMovementComponent : public UCharacterMovementComponent, public IRZ_CharacterActorComponentInterface
{
    DECLARE_CLASS(URZ_BaseCharacterMovementComponent, UCharacterMovementComponent)

public:
    URZ_BaseCharacterMovementComponent();

    // IRZ_CharacterActorComponentInterface.
    void Restart() override;
    void SetupInput(UEnhancedInputComponent* EnhancedInputComponent) override {}
    void ReceiveRestart();
    void ReceiveRestart_Implementation() {}

    // Engine overrides.
    float GetMaxSpeed() const override;
    void OnMovementModeChanged(EMovementMode PreviousMovementMode, uint8 PreviousCustomMode) override;
    void StartNewPhysics(float deltaTime, int32 Iterations) override;
    FRotator GetDeltaRotation(float DeltaTime) const override;
    float GetMaxBrakingDeceleration() const override;
    void PhysFalling(float deltaTime, int32 Iterations) override;
    void OnMovementUpdated(float DeltaSeconds, const FVector& OldLocation, const FVector& OldVelocity) override;
    FVector ConstrainAnimRootMotionVelocity(const FVector& RootMotionVelocity, const FVector& CurrentVelocity) const override;

    // Added operations.
    virtual float GetMoveSpeedMultiplier() const { return 1.0f; }
    virtual float GetRotationRateMultiplier() const { return 1.0f; }
    virtual bool IsClimbing() const { return false; }
    virtual float GetHighVelocityWalkingControl() const;
    virtual float GetGroundFrictionForControl() const;

    ELandingMode GetCurrentLandingMode() const;
    bool GetIsFallingFast() const;
    void ForceCriticalLandingModeUntilLanded() { bForceCriticalLandingMode = true; }
    void ResetCriticalLandingModeUntilLanded() { bForceCriticalLandingMode = false; }
    void ResetFallingFast();
    float GetStartedFallingTimeStamp() const { return FallStartTimeStamp; }
    FVector GetLastLandLocation() const { return LastGroundLocation; }
    float GetWalkableFloorAngleBase() const { return WalkableFloorAngleBase; }
    float GetGroundFrictionBase() const { return GroundFrictionBase; }
    float GetAirControlBase() const { return AirControlBase; }
    void StartBranchWalking(float BranchWalkableFloorAngle);
    void EndBranchWalking();
    void UpdateCurrentFloor(bool bCanUseCachedLocation);
    void ScriptRequestDirectMove(const FVector& MoveVelocity, bool bForceMaxSpeed) { RequestDirectMove(MoveVelocity, bForceMaxSpeed); }
    FVector GetExtraRootMotionVelocity() const { return ExtraRootMotionVelocity; }
    void SetExtraRootMotionVelocity(const FVector& ExtraVelocity) { ExtraRootMotionVelocity = ExtraVelocity; }
    float GetJumpZVelocity() const { return JumpZVelocity; }
    void SetJumpZVelocity(float NewZVelocity) { JumpZVelocity = NewZVelocity; }
    bool GetHasAnimRootMotion() const { return HasAnimRootMotion(); }
    bool GetCurrentRootMotionHasOverrideVelocity() const { return CurrentRootMotion.HasOverrideVelocity(); }
    float GetMinTickTime() const { return 0.000001f; }

    TObjectPtr<UCurveFloat> HighVelocityNormalizedWalkingControl;
    float HighVelocityThreshold = 700.0f;
    float GroundFrictionNoControl = 0.1f;
    ELandingMode CurrentLandingMode = ELandingMode::NoLanding;
    float NormalLanding_RequiredTimeInAir = 0.25f;
    float HardLanding_RequiredTimeInAir = 1.3f;
    float CriticalLanding_RequiredTimeInAir = 1.7f;
    TOptional<FVector> LastNonZeroAccelerationVector;

protected:
    // The bookkeeping of a mode change (the gnome component repeats it in its own handler).
    void UpdateLandingStateOnModeChange(EMovementMode PreviousMovementMode);
    // The bookkeeping after each move (the gnome component has the same).
    void UpdateAfterMovement(const FVector& OldVelocity);
    ELandingMode LandingModeForFallTime(float FallTime) const;
    float WorldTimeSeconds() const;

    FVector ExtraRootMotionVelocity = FVector::ZeroVector;
    float WalkableFloorAngleBase = 0.0f;
    float GroundFrictionBase = 0.0f;
    float AirControlBase = 0.0f;
    float FallStartTimeStamp = std::numeric_limits<float>::max();
    FVector LastGroundLocation = FVector::ZeroVector;
    bool bForceCriticalLandingMode = false;
};
