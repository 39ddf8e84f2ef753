/*
 * Extends character movement with landing severity based on fall time, ground control that changes
 * with speed, and a branch walking mode. Restart stores baseline values that the other methods
 * return to or blend from. A fall is timed from FallStartTimeStamp, which is set when the
 * character begins to descend and holds the largest float while no descent is being timed.
 * PhysFalling turns the elapsed time into CurrentLandingMode before each falling step. Ground
 * friction and braking share one factor, taken from a curve over speed.
 */
#include "Character/RZ_BaseCharacterMovementComponent.h"

#include "Components/SceneComponent.h"
#include "Curves/CurveFloat.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_ENUM(ELandingMode)
    .Value("NoLanding", ELandingMode::NoLanding)
    .Value("NormalLanding", ELandingMode::NormalLanding)
    .Value("HardLanding", ELandingMode::HardLanding)
    .Value("CriticalLanding", ELandingMode::CriticalLanding);

IMPLEMENT_CLASS(URZ_BaseCharacterMovementComponent)
    .Implements<URZ_CharacterActorComponentInterface, IRZ_CharacterActorComponentInterface>()
    .Property("HighVelocityNormalizedWalkingControl", &ThisClass::HighVelocityNormalizedWalkingControl, CPF_Edit)
    .Property("HighVelocityThreshold", &ThisClass::HighVelocityThreshold, CPF_Edit)
    .Property("GroundFrictionNoControl", &ThisClass::GroundFrictionNoControl, CPF_Edit)
    .Property("CurrentLandingMode", &ThisClass::CurrentLandingMode)
        .Replicated()
    .Property("NormalLanding_RequiredTimeInAir", &ThisClass::NormalLanding_RequiredTimeInAir, CPF_Edit)
    .Property("HardLanding_RequiredTimeInAir", &ThisClass::HardLanding_RequiredTimeInAir, CPF_Edit)
    .Property("CriticalLanding_RequiredTimeInAir", &ThisClass::CriticalLanding_RequiredTimeInAir, CPF_Edit)
    .Event("ReceiveRestart", &ThisClass::ReceiveRestart_Implementation, FUNC_BlueprintEvent)
    // What scripts call: landing, branch walking, the floor, direct moves and root motion.
    .Function("GetCurrentLandingMode", &ThisClass::GetCurrentLandingMode, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetIsFallingFast", &ThisClass::GetIsFallingFast, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("ForceCriticalLandingModeUntilLanded", &ThisClass::ForceCriticalLandingModeUntilLanded, FUNC_BlueprintCallable)
    .Function("ResetCriticalLandingModeUntilLanded", &ThisClass::ResetCriticalLandingModeUntilLanded, FUNC_BlueprintCallable)
    .Function("ResetFallingFast", &ThisClass::ResetFallingFast, FUNC_BlueprintCallable)
    .Function("GetStartedFallingTimeStamp", &ThisClass::GetStartedFallingTimeStamp, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetLastLandLocation", &ThisClass::GetLastLandLocation, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetWalkableFloorAngleBase", &ThisClass::GetWalkableFloorAngleBase, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("StartBranchWalking", &ThisClass::StartBranchWalking, FUNC_BlueprintCallable, {"BranchWalkableFloorAngle"})
    .Function("EndBranchWalking", &ThisClass::EndBranchWalking, FUNC_BlueprintCallable)
    .Function("UpdateCurrentFloor", &ThisClass::UpdateCurrentFloor, FUNC_BlueprintCallable, {"bCanUseCachedLocation"})
    .Function("ScriptRequestDirectMove", &ThisClass::ScriptRequestDirectMove, FUNC_BlueprintCallable, {"MoveVelocity", "bForceMaxSpeed"})
    .Function("GetExtraRootMotionVelocity", &ThisClass::GetExtraRootMotionVelocity, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("SetExtraRootMotionVelocity", &ThisClass::SetExtraRootMotionVelocity, FUNC_BlueprintCallable, {"ExtraVelocity"})
    .Function("GetJumpZVelocity", &ThisClass::GetJumpZVelocity, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("SetJumpZVelocity", &ThisClass::SetJumpZVelocity, FUNC_BlueprintCallable, {"NewZVelocity"})
    .Function("GetHasAnimRootMotion", &ThisClass::GetHasAnimRootMotion, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetCurrentRootMotionHasOverrideVelocity", &ThisClass::GetCurrentRootMotionHasOverrideVelocity, FUNC_BlueprintCallable | FUNC_BlueprintPure);

URZ_BaseCharacterMovementComponent::URZ_BaseCharacterMovementComponent()
{
    PrimaryComponentTick.bCanEverTick = true;
    // CurrentLandingMode is a replicated property and reaches clients only if the component itself
    // replicates.
    SetIsReplicatedByDefault(true);
}

void URZ_BaseCharacterMovementComponent::Restart()
{
    // The baselines are taken before scripts hear of the restart.
    WalkableFloorAngleBase = GetWalkableFloorAngle();
    // StartNewPhysics overwrites GroundFriction before each step, so the blend needs this separate
    // copy to start from.
    GroundFrictionBase = GroundFriction;
    AirControlBase = AirControl;
    ReceiveRestart();
}

void URZ_BaseCharacterMovementComponent::ReceiveRestart()
{
    // Raised by name so that a script override is found; without one the native implementation
    // runs.
    ProcessEventWithArgs(this, TEXT("ReceiveRestart"));
}

float URZ_BaseCharacterMovementComponent::WorldTimeSeconds() const
{
    const UWorld* World = GetWorld();
    // Without a world the time reads as zero, so callers need no check of their own.
    return World ? static_cast<float>(World->GetTimeSeconds()) : 0.0f;
}

float URZ_BaseCharacterMovementComponent::GetMaxSpeed() const
{
    return Super::GetMaxSpeed() * GetMoveSpeedMultiplier();
}

// Thresholds are tested from the longest down and are inclusive, so they must rise from normal to
// hard to critical. With 0.5, 1 and 2 seconds, a fall of 1.2 gives HardLanding and one of exactly
// 2 gives CriticalLanding. A negative time, which an unset start stamp produces, passes no
// threshold of zero or more and gives NoLanding.
ELandingMode URZ_BaseCharacterMovementComponent::LandingModeForFallTime(float FallTime) const
{
    if (FallTime >= CriticalLanding_RequiredTimeInAir) return ELandingMode::CriticalLanding;
    if (FallTime >= HardLanding_RequiredTimeInAir) return ELandingMode::HardLanding;
    if (FallTime >= NormalLanding_RequiredTimeInAir) return ELandingMode::NormalLanding;
    return ELandingMode::NoLanding;
}

ELandingMode URZ_BaseCharacterMovementComponent::GetCurrentLandingMode() const
{
    // The forced flag covers the stored mode without changing it, so once the flag is cleared the
    // timed mode shows again.
    return bForceCriticalLandingMode ? ELandingMode::CriticalLanding : CurrentLandingMode;
}

bool URZ_BaseCharacterMovementComponent::GetIsFallingFast() const
{
    // A normal landing does not count as falling fast; only hard, critical and forced ones do.
    return bForceCriticalLandingMode || CurrentLandingMode == ELandingMode::HardLanding || CurrentLandingMode == ELandingMode::CriticalLanding;
}

void URZ_BaseCharacterMovementComponent::ResetFallingFast()
{
    // The largest float puts the start far in the future, so the elapsed time comes out hugely
    // negative. A character still descending is not timed again until it stops descending and
    // starts anew, or enters falling again. The forced flag is left alone, so GetIsFallingFast can
    // still answer true.
    FallStartTimeStamp = std::numeric_limits<float>::max();
    CurrentLandingMode = LandingModeForFallTime(0.0f);
}

void URZ_BaseCharacterMovementComponent::UpdateLandingStateOnModeChange(EMovementMode PreviousMovementMode)
{
    LastNonZeroAccelerationVector.Reset();
    // Every mode change clears the landing mode, touching down included, so code that needs the
    // severity of a landing must read it before the mode changes.
    CurrentLandingMode = ELandingMode::NoLanding;
    if (MovementMode == MOVE_Falling)
    {
        // Rising, the fall has not started yet.
        FallStartTimeStamp = Velocity.Z < 0.0 ? WorldTimeSeconds() : std::numeric_limits<float>::max();
    }
    else if (PreviousMovementMode == MOVE_Falling)
    {
        // Only leaving a fall does this: air control may have been altered for that fall, and a
        // forced critical landing lasts no longer than the fall it was set for.
        AirControl = AirControlBase;
        bForceCriticalLandingMode = false;
    }
}

void URZ_BaseCharacterMovementComponent::OnMovementModeChanged(EMovementMode PreviousMovementMode, uint8 PreviousCustomMode)
{
    // Done before the base call, so whatever the base announces finds the landing state already
    // updated.
    UpdateLandingStateOnModeChange(PreviousMovementMode);
    Super::OnMovementModeChanged(PreviousMovementMode, PreviousCustomMode);
}

void URZ_BaseCharacterMovementComponent::StartNewPhysics(float deltaTime, int32 Iterations)
{
    // Refreshed before every step because the value depends on speed and the base step reads
    // GroundFriction. A value written there from outside is overwritten here.
    GroundFriction = GetGroundFrictionForControl();
    Super::StartNewPhysics(deltaTime, Iterations);
}

FRotator URZ_BaseCharacterMovementComponent::GetDeltaRotation(float DeltaTime) const
{
    // Scaling the time scales the turn: with a multiplier of 0.5, a step of 0.02 seconds turns as
    // far as 0.01 would.
    return Super::GetDeltaRotation(DeltaTime * GetRotationRateMultiplier());
}

float URZ_BaseCharacterMovementComponent::GetMaxBrakingDeceleration() const
{
    // Braking weakens together with friction: a control factor of 0.25 leaves a quarter of the
    // base deceleration.
    return GetHighVelocityWalkingControl() * Super::GetMaxBrakingDeceleration();
}

float URZ_BaseCharacterMovementComponent::GetHighVelocityWalkingControl() const
{
    // 1 means full control and leaves friction and braking at their normal values. It applies off
    // the ground, without a curve, and for a threshold of zero or less, which also avoids dividing
    // by zero below.
    if ((MovementMode != MOVE_Walking && MovementMode != MOVE_NavWalking) || !HighVelocityNormalizedWalkingControl || HighVelocityThreshold <= 0.0f)
    {
        return 1.0f;
    }
    const AActor* Owner = GetOwner();
    const double Speed = Owner ? Owner->GetVelocity().Size() : Velocity.Size();
    // The curve is read at speed relative to the threshold: 900 against a threshold of 600 reads
    // it at 1.5. The result is not clamped, so the curve itself must stay within sensible limits.
    return HighVelocityNormalizedWalkingControl->GetFloatValue(static_cast<float>(Speed / HighVelocityThreshold));
}

float URZ_BaseCharacterMovementComponent::GetGroundFrictionForControl() const
{
    // Blends linearly from the no-control friction at 0 to the baseline at 1. With a baseline of
    // 8, a no-control value of 2 and a factor of 0.25, the result is 2 + 6 * 0.25 = 3.5.
    return GroundFrictionNoControl + (GroundFrictionBase - GroundFrictionNoControl) * GetHighVelocityWalkingControl();
}

void URZ_BaseCharacterMovementComponent::PhysFalling(float deltaTime, int32 Iterations)
{
    // Before the engine's step, which may land in it: a landing sees the mode of this fall.
    CurrentLandingMode = LandingModeForFallTime(WorldTimeSeconds() - FallStartTimeStamp);
    Super::PhysFalling(deltaTime, Iterations);
}

void URZ_BaseCharacterMovementComponent::UpdateAfterMovement(const FVector& OldVelocity)
{
    // Zero acceleration is skipped, so the last real direction survives after input stops, until
    // the next mode change resets it.
    if (!Acceleration.IsZero()) LastNonZeroAccelerationVector = Acceleration;
    if (IsMovingOnGround() && UpdatedComponent) LastGroundLocation = UpdatedComponent->GetComponentLocation();
    if (IsFalling())
    {
        // The clock stays off while rising or level and starts on the update where vertical speed
        // turns negative. With speeds of 50, -10 and -60 the stamp is set at -10 and kept at -60,
        // because the old speed is then already negative.
        if (Velocity.Z >= 0.0) FallStartTimeStamp = std::numeric_limits<float>::max();
        else if (OldVelocity.Z >= 0.0) FallStartTimeStamp = WorldTimeSeconds();
    }
}

void URZ_BaseCharacterMovementComponent::OnMovementUpdated(float DeltaSeconds, const FVector& OldLocation, const FVector& OldVelocity)
{
    UpdateAfterMovement(OldVelocity);
}

FVector URZ_BaseCharacterMovementComponent::ConstrainAnimRootMotionVelocity(const FVector& RootMotionVelocity, const FVector& CurrentVelocity) const
{
    // The extra velocity is added after the base has applied its constraint, so it is not
    // constrained itself.
    return Super::ConstrainAnimRootMotionVelocity(RootMotionVelocity, CurrentVelocity) + ExtraRootMotionVelocity;
}

void URZ_BaseCharacterMovementComponent::StartBranchWalking(float BranchWalkableFloorAngle)
{
    // Changes two settings that EndBranchWalking must put back: the walkable angle and whether the
    // character may walk off ledges.
    SetWalkableFloorAngle(BranchWalkableFloorAngle);
    bCanWalkOffLedges = false;
}

void URZ_BaseCharacterMovementComponent::EndBranchWalking()
{
    // Returns to the angle stored by Restart, not to the one in force just before
    // StartBranchWalking. Walking off ledges is switched on whatever it was before.
    SetWalkableFloorAngle(WalkableFloorAngleBase);
    bCanWalkOffLedges = true;
}

void URZ_BaseCharacterMovementComponent::UpdateCurrentFloor(bool bCanUseCachedLocation)
{
    // Without an updated component there is no location to probe, and CurrentFloor keeps its last
    // result.
    if (!UpdatedComponent) return;
    FCollisionScope Collision(*this);
    FindFloor(UpdatedComponent->GetComponentLocation(), CurrentFloor, bCanUseCachedLocation);
}
