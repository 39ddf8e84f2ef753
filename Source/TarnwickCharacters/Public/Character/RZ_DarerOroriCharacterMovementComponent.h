/*
 * Adds six custom modes to the base character movement, along with state that scripts can read and
 * steer. Control comes in as wishes and as Start, Stop and End calls. The engine then asks the
 * overrides for speed, acceleration and permission, and enters the custom modes through
 * PhysCustom. Inline queries such as IsSliding test the current mode, so no separate flag has to
 * be kept in step with it. The zipline's rope ends, signed speed and input flags are shared
 * members behind its queries, script events and physics step.
 */
#pragma once

#include "Character/RZ_BaseCharacterMovementComponent.h"
#include "Delegates/Delegate.h"
#include "UObject/DynamicDelegates.h"

class UAbilitySystemComponent;
class UInputMappingContext;
struct FModifyContextOptions;

// The gnome's own movement modes (MOVE_Custom with this number).
enum ECustomMovementMode : uint8
{
    // Zero is a valid mode, and it is also the engine's default custom number, so the number means
    // climbing only when tested together with MOVE_Custom.
    CMOVE_Climbing = 0,
    CMOVE_Sliding = 1,
    CMOVE_Flight = 2,
    CMOVE_Zipline = 3,
    CMOVE_Parachute = 4,
    CMOVE_External = 5,
    // The count of the modes, not a mode itself. The values are written out by hand, so a new mode
    // goes before this one and raises it.
    CMOVE_MAX = 6,
};
DECLARE_ENUM(ECustomMovementMode)

DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FRZ_PhysCustomModeDelegate, float, DeltaTime, int32, Iterations);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FRZ_SwimImmersionUpdated, float, Immersion);
DECLARE_DYNAMIC_MULTICAST_DELEGATE(FRZ_ZiplineEvent);

// The movement of gnomes: configured from the character's UGnomeMovementComponentDataAsset, one
// input context per movement mode, wishes to sprint, walk slowly, climb and fly (replicated), and six
// custom modes. Zipline and parachute move natively; climbing, sliding, flight and external
// movement are moved by what is bound to their physics events; swimming takes its depth and stream
// from outside.
class URZ_DarerOroriCharacterMovementComponent : public URZ_BaseCharacterMovementComponent
{
    DECLARE_CLASS(URZ_DarerOroriCharacterMovementComponent, URZ_BaseCharacterMovementComponent)

public:
    URZ_DarerOroriCharacterMovementComponent();

    // IRZ_CharacterActorComponentInterface.
    void SetupInput(UEnhancedInputComponent* EnhancedInputComponent) override;
    void ReceiveSetupInput();
    void ReceiveSetupInput_Implementation() {}

    // Engine overrides.
    float GetMaxSpeed() const override;
    float GetMaxAcceleration() const override;
    // The engine calls this after the switch: the current mode is already the new one and the
    // parameters name the one just left. PreviousCustomMode only has meaning when
    // PreviousMovementMode is MOVE_Custom.
    void OnMovementModeChanged(EMovementMode PreviousMovementMode, uint8 PreviousCustomMode) override;
    bool CanAttemptJump() const override;
    bool CanCrouchInCurrentState() const override;
    // Swimming at the depth and in the stream set from outside (no water volume decides).
    float ImmersionDepth() const override { return SwimImmersionDepth; }
    // Friction grows linearly with depth: at the default 0.3 and a depth of 0.8 it is 0.5 * 0.3 *
    // 0.8 = 0.12, and at depth 0 there is none.
    float GetSwimmingFluidFriction(float Depth) const override { return 0.5f * SwimFluidFriction * Depth; }
    void ApplyWaterFlow(float DeltaTime) override;
    // The engine calls this while the mode is MOVE_Custom. Iterations counts the sub-steps already
    // spent in this move; handing it on keeps a mode change in mid-move from starting the count
    // again.
    void PhysCustom(float deltaTime, int32 Iterations) override;
    // The engine's update for simulated proxies, the copies of a character that another machine
    // controls.
    void SimulateMovement(float DeltaTime) override;
    bool IsClimbing() const override { return IsCustomMovementMode(CMOVE_Climbing); }
    bool IsMovingOnGround() const override;
    bool IsFlying() const override;

    // Script events: a script class's override runs, else the native body (nothing;
    // TryGetNextZipline: false).
    void UpdateZiplineInputDirection();
    void SnapToZiplineRotation();
    void SnapToZiplineLocation();
    void RedirectVelocityToZipline();
    void AlignVelocityWithZipline();
    bool TryGetNextZipline();
    // These bodies are virtual so that a C++ subclass can supply them as well, but callers use the
    // plain names above, since calling a body directly would pass over a script's override.
    virtual void UpdateZiplineInputDirection_Implementation() {}
    virtual void SnapToZiplineRotation_Implementation() {}
    virtual void SnapToZiplineLocation_Implementation() {}
    virtual void RedirectVelocityToZipline_Implementation() {}
    virtual void AlignVelocityWithZipline_Implementation() {}
    virtual bool TryGetNextZipline_Implementation() { return false; }
    // Server calls (reliable).
    void ServerSetCrouch(bool WantTo);
    void ServerSetSprint(bool WantTo);
    void ServerSetWalk(bool WantTo);
    // The bodies run on the receiving side. Gameplay code calls the names without the suffix,
    // because calling a body directly skips the trip to the server.
    void ServerSetCrouch_Implementation(bool WantTo);
    void ServerSetSprint_Implementation(bool WantTo);
    void ServerSetWalk_Implementation(bool WantTo);
    // Zipline and parachute have native steps in place of a delegate. They take the same two
    // arguments as the physics events, and a subclass can replace them.
    virtual void PhysZipline(float deltaTime, int32 Iterations);
    virtual void PhysParachute(float deltaTime, int32 Iterations);

    // Configuration and input contexts.
    void InitializeFromDataAsset();
    void AddMappingContext(const UInputMappingContext* Context, int32 Priority, const FModifyContextOptions& Options);
    void AddMappingContextNoOptions(const UInputMappingContext* IMC, int32 Priority);
    void RemoveMappingContext(const UInputMappingContext* IMC);

    // Speeds and wishes.
    void SetMaxWalkSpeedAndAcceleration(float NewSpeed, float NewAcceleration);
    void SetMaxSprintSpeedAndAcceleration(float NewSpeed, float NewAcceleration);
    void SetMaxClimbingSpeedAndAcceleration(float NewSpeed, float NewAcceleration);
    void SetMaxSlideSpeedAndAcceleration(float NewMaxSpeed, float NewMaxAcceleration);
    // Unlike the paired setters above, flight takes speed and acceleration in separate calls, so
    // changing both needs both.
    void SetMaxFlightSpeed(float NewSpeed) { FlightSpeed = NewSpeed; }
    void SetMaxFlightAcceleration(float NewAcceleration) { FlightAcceleration = NewAcceleration; }
    float GetMaxClimbingSpeed() const { return ClimbSpeed; }
    float GetMaxFlightSpeed() const { return FlightSpeed; }
    float GetMaxFlightAcceleration() const { return FlightAcceleration; }
    float GetMaxWalkingSpeed(float MoveSpeedMultiplier) const;
    bool GetShouldSprint() const;
    void SetWantToSprint(bool WantTo);
    void SetWantToWalk(bool WantTo);
    // Only records the wish and leaves the movement mode alone, so WantsToClimb can be true while
    // IsClimbing is still false.
    void SetWantToClimb(bool WantTo) { WantsToClimb = WantTo; }
    void SetWantToFlyTrue() { WantsToFly = true; }
    void SetWantToFlyFalse(bool ResetRotation);
    void StartCrouch();
    void StopCrouch();

    // Swimming.
    float GetSwimImmersionDepth() const { return SwimImmersionDepth; }
    void SetSwimImmersionDepth(float NewDepth);
    void SetSwimFluidFriction(float NewFriction) { SwimFluidFriction = NewFriction; }

    // Modes.
    bool IsSliding() const { return IsCustomMovementMode(CMOVE_Sliding); }
    // Tests the custom flight mode alone. The engine's MOVE_Flying is a different mode and does
    // not count here.
    bool IsInFlight() const { return IsCustomMovementMode(CMOVE_Flight); }
    bool IsZiplining() const { return IsCustomMovementMode(CMOVE_Zipline); }
    bool IsParachuting() const { return IsCustomMovementMode(CMOVE_Parachute); }
    bool IsExternalMovement() const { return IsCustomMovementMode(CMOVE_External); }
    void StartSlide();
    void EndSlide();
    void StartExternalMovement();
    void EndExternalMovement();
    void StartParachuting();
    void StopParachuting();
    // The order of the points matters: ZiplineDirection runs from Start to End, so swapping them
    // reverses it.
    void StartZiplining(const FVector& Start, const FVector& End);
    void StopZiplining();

    // Zipline queries.
    FVector GetCurrentLocationOnZipline() const;
    FVector GetDirectionAlongZipline() const;
    FVector GetDirectionToOtherEndOfZipline() const;
    bool GetIsCloserToStartOfZiplineRope() const;
    // The stored speed is signed, so -300 reads as 300 here; a caller that needs the sense of
    // travel has to look at ZiplineSpeed itself.
    float GetZiplineSpeedAbsolute() const { return FMath::Abs(ZiplineSpeed); }
    float GetZiplineSpeedNormalized() const;
    bool GetIsZiplineBraking() const { return IsZiplineBraking; }
    bool GetIsZiplineAccelerating() const { return IsZiplineAccelerating; }
    bool GetIsZiplineClimbing() const { return IsZiplineClimbing; }

    // Wrappers of the engine's steps for scripts.
    void DoFindFloor(const FVector& CapsuleLocation, FFindFloorResult& OutFloorResult, bool bCanUseCachedLocation);
    void DoMoveAlongFloor(const FVector& InVelocity, float DeltaSeconds);
    void DoMoveComponent(USceneComponent* SceneComponent, const FVector& Delta, const FRotator& NewRotation, bool Sweep);
    void DoSafeMoveUpdatedComponent(const FVector& Delta, const FRotator& NewRotation, bool Sweep, FHitResult& OutHit);
    // subLoc is where the step began. The engine credits back the part of timeTick that was not
    // used: if Delta is 10 long, only 4 were covered and timeTick is 0.02, then 0.012 seconds are
    // added to remainingTime for the fall.
    void DoStartFalling(int32 Iterations, float remainingTime, float timeTick, const FVector& Delta, const FVector& subLoc);
    // The engine reads the component's CurrentFloor here and takes no floor argument, so that
    // member has to be up to date before the call.
    void DoAdjustFloorHeight() { AdjustFloorHeight(); }
    void DoApplyRootMotionToVelocity(float DeltaTime) { ApplyRootMotionToVelocity(DeltaTime); }
    void DoHandleImpact(const FHitResult& Hit, float TimeSlice, const FVector& MoveDelta) { HandleImpact(Hit, TimeSlice, MoveDelta); }
    // The engine's own steps call this before computing velocity and apply root motion afterwards.
    // A scripted step needs the same order, or additive root motion from one step leaks into the
    // next velocity and builds up.
    void DoRestorePreAdditiveRootMotionVelocity() { RestorePreAdditiveRootMotionVelocity(); }
    float DoSlideAlongSurface(const FVector& Delta, float Time, const FVector& Normal, FHitResult& Hit, bool HandleImpact)
    {
        // Time is the share of Delta still to be used, so a move blocked at 0.25 passes 0.75, and
        // the result is the share that was applied. Hit is overwritten if the slide hits
        // something. HandleImpact is the bool parameter here, which hides the inherited method of
        // that name.
        return SlideAlongSurface(Delta, Time, Normal, Hit, HandleImpact);
    }

    // The engine calls this at the end of a move with the location and velocity from before it, so
    // the change is the current value minus the old one.
    void OnMovementUpdated(float DeltaSeconds, const FVector& OldLocation, const FVector& OldVelocity) override;

    // The physics steps of the scripted modes, and the swim depth's announcement; scripts bind to them.
    FRZ_PhysCustomModeDelegate PhysClimbingDelegate;
    // Each event is multicast and runs all its listeners, so two that both move the character
    // would add up within one step.
    FRZ_PhysCustomModeDelegate PhysFlightDelegate;
    FRZ_PhysCustomModeDelegate PhysSlideDelegate;
    FRZ_PhysCustomModeDelegate PhysExternalDelegate;
    FRZ_SwimImmersionUpdated OnSwimImmersionUpdated;
    FRZ_ZiplineEvent OnZiplineSnap;
    FRZ_ZiplineEvent OnZiplineRopeChange;
    FVector WaterNormal = FVector::ZeroVector;
    FVector SwimStreamVelocity = FVector::ZeroVector;
    TObjectPtr<UAbilitySystemComponent> TarnwickAbilitySystemComponent;
    TObjectPtr<UInputMappingContext> InputMappingContextCamera;
    TObjectPtr<UInputMappingContext> InputMappingContextWalking;
    TObjectPtr<UInputMappingContext> InputMappingContextClimbing;
    TObjectPtr<UInputMappingContext> InputMappingContextFlight;
    TObjectPtr<UInputMappingContext> InputMappingContextParachute;
    TObjectPtr<UInputMappingContext> InputMappingContextSlide;
    TObjectPtr<UInputMappingContext> InputMappingContextZipline;
    TObjectPtr<UInputMappingContext> InputMappingContextExternal;
    // The wishes are separate flags, not one state, so several can be set at once and the code
    // reading them has to choose which wins.
    bool WantsToSlowWalk = false;
    bool WantsToSprint = false;
    bool WantsToClimb = false;
    bool WantsToClimbDash = false;
    bool WantsToFly = false;

    // Zipline state and tuning.
    FVector ZiplineStart = FVector::ZeroVector;
    FVector ZiplineEnd = FVector::ZeroVector;
    float ZiplineSpeed = 0.0f;
    float MaxZiplineSpeed = 1024.0f;
    // Negative is downwards on the engine's Z-up axis: -50.0 is half a metre at the default scale
    // of one unit to a centimetre.
    double ZiplineVerticalOffset = -50.0;
    float ZiplineYawRotationRate = 1.0f;
    float ZiplineYawRotationRateClimbing = 1.0f;
    float ZiplineEndTolerance = 10.0f;
    bool IsZiplineBraking = false;
    bool IsZiplineAccelerating = false;
    bool IsZiplineClimbing = false;
    FVector ZiplineInputDirection = FVector::ZeroVector;
    float ZiplineSpeedRelativeBrakeRate = 1.0f;
    float ZiplineMinimumBrakeRate = 1.0f;
    float ZiplineDefaultAcceleration = 1.5f;
    float ZiplineIncreasedAccelerationUp = 0.5f;
    float ZiplineIncreasedAccelerationDown = 1.5f;
    float ZiplineMinimumAcceleration = 0.1f;
    float ZiplineClimbSpeed = 128.0f;
    float ZiplineClimbAcceleration = 1024.0f;
    FVector CurrentParachuteWind = FVector::ZeroVector;

    // Parachute tuning.
    static constexpr float ParachuteLeanSpeedScale = 100.0f;
    // This is 40 percent of DefaultGravityScale: under the engine's default gravity of 980 units
    // per second squared, the pull falls from 1225 to 490.
    static constexpr float ParachuteGravityScale = 0.5f;
    static constexpr float ParachuteAcceleration = 200.0f;
    // Negative because downward velocity has a negative Z: -250 lies beyond the threshold, -150
    // does not.
    static constexpr float ParachuteFastFallThreshold = -200.0f;
    static constexpr float ParachuteTurnRate = 135.0f;
    static constexpr float ParachuteLeanInterpSpeed = 7.5f;
    static constexpr float ParachuteLateralDamping = 1.0f;
    static constexpr float ParachuteFastFallDamping = 2.0f;
    static constexpr float ParachuteWindChangeRate = 200.0f;
    static constexpr float ParachuteMaxWind = 100.0f;
    // Differs from the engine's own default of 1.0, so code that restores normal gravity has to
    // use this constant.
    static constexpr float DefaultGravityScale = 1.25f;

protected:
    // The zipline's speed change of one sub-step (dt).
    void UpdateZiplineSpeed(float dt);
    void LevelRotation();
    bool IsLocallyControlledOwner() const;
    // The rope's direction from start to end (zero for a degenerate rope).
    FVector ZiplineDirection() const;

    // ImmersionDepth() hands this value to the engine's swimming code; 0 means not immersed.
    // Outside callers change it through SetSwimImmersionDepth.
    float SwimImmersionDepth = 0.0f;
    float SwimFluidFriction = 0.3f;
    // A speed of 1.0 is one unit per second, all but standing still, so the defaults from here
    // down need real values before the character moves at a useful pace.
    float SlowWalkSpeed = 1.0f;
    float SlowWalkAcceleration = 1.0f;
    float SprintSpeed = 1.0f;
    float SprintAcceleration = 1.0f;
    float ClimbSpeed = 1.0f;
    float ClimbAcceleration = 1.0f;
    float FlightSpeed = 1.0f;
    float FlightAcceleration = 1.0f;
    float SlideSpeed = 1.0f;
    float SlideAcceleration = 1.0f;
};
