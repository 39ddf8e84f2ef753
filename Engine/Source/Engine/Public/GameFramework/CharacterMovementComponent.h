#pragma once

#include "GameFramework/CharacterMovementTypes.h"
#include "GameFramework/PawnMovementComponent.h"

class ACharacter;
class UCapsuleComponent;

// Moves an ACharacter's capsule over the world's collision: walking on walkable floors (stepping up
// ledges no higher than MaxStepHeight, following the floor down, walking off ledges), falling under
// gravity with air control, swimming, flying and custom modes that a subclass moves (PhysCustom);
// jumping, crouching, launches and root motion. The owning client predicts its own moves and the
// server checks them (see ACharacter's ServerMove); other machines' copies extrapolate between
// updates (SimulateMovement). Game thread only.
class UCharacterMovementComponent : public UPawnMovementComponent
{
    DECLARE_CLASS(UCharacterMovementComponent, UPawnMovementComponent)

public:
    UCharacterMovementComponent();

    ACharacter* GetCharacterOwner() const { return CharacterOwner; }

    // ---- Ticking and the move of one update.
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;
    // One move of DeltaSeconds from the current input: jumps, crouch, root motion, the physics of the
    // mode, rotation, then OnMovementUpdated.
    virtual void PerformMovement(float DeltaSeconds);
    // Runs the physics of the current mode for deltaTime (the modes call it again with what is left
    // when they change mode part-way).
    virtual void StartNewPhysics(float deltaTime, int32 Iterations);
    virtual void PhysWalking(float deltaTime, int32 Iterations);
    virtual void PhysNavWalking(float deltaTime, int32 Iterations);
    virtual void PhysFalling(float deltaTime, int32 Iterations);
    // Swimming: buoyancy and fluid friction by the immersion depth, a step up out of the water at a
    // low wall, the velocity from what the move did.
    virtual void PhysSwimming(float deltaTime, int32 Iterations);
    // How deep the character is in water, 0..1 (no water volumes here: fully under while swimming).
    virtual float ImmersionDepth() const { return 1.0f; }
    // The fluid friction at an immersion depth.
    virtual float GetSwimmingFluidFriction(float Depth) const { return 0.3f * Depth; }
    // Moves done by the water itself before the swim move of each step (a stream).
    virtual void ApplyWaterFlow(float DeltaTime) {}
    virtual void PhysFlying(float deltaTime, int32 Iterations);
    // Custom modes: nothing moves here; the owner's K2_UpdateCustomMovement runs.
    virtual void PhysCustom(float deltaTime, int32 Iterations);
    // A copy on a machine that neither owns nor controls the character: moves along its last known
    // velocity without finding floors.
    virtual void SimulateMovement(float DeltaTime);
    // Runs after each move (OldLocation, OldVelocity: before it).
    virtual void OnMovementUpdated(float DeltaSeconds, const FVector& OldLocation, const FVector& OldVelocity) {}
    // The end of every move, performed or simulated: OnMovementUpdated and the owner's event, the
    // base and the last update's state (a simulated copy's drawn offset decays).
    void FinishMove(float DeltaTime, const FVector& OldLocation, const FVector& OldVelocity);
    // The length of the next simulation sub-step of RemainingTime.
    float GetSimulationTimeStep(float RemainingTime, int32 Iterations) const;

    // ---- Movement modes.
    virtual void SetMovementMode(EMovementMode NewMovementMode, uint8 NewCustomMode = 0);
    // After the mode changed (it is already the new one).
    virtual void OnMovementModeChanged(EMovementMode PreviousMovementMode, uint8 PreviousCustomMode);
    void SetDefaultMovementMode();
    EMovementMode GetGroundMovementMode() const { return GroundMovementMode; }
    bool IsMovingOnGround() const override;
    bool IsFalling() const override;
    bool IsSwimming() const override;
    bool IsFlying() const override;
    bool IsCrouching() const override;
    bool IsWalking() const { return IsMovingOnGround(); }
    bool IsCustomMovementMode(uint8 CustomMode) const { return MovementMode == MOVE_Custom && CustomMovementMode == CustomMode; }

    // ---- Speeds and forces.
    float GetMaxSpeed() const override;
    virtual float GetMaxAcceleration() const;
    virtual float GetMaxBrakingDeceleration() const;
    float GetGravityZ() const override;
    FVector GetGravityDirection() const { return FVector(0.0, 0.0, -1.0); }
    FVector GetCurrentAcceleration() const { return Acceleration; }
    // The velocity change of one step: accelerates toward the input, brakes without it, with
    // Friction (fluid friction slows in every direction).
    virtual void CalcVelocity(float DeltaTime, float Friction, bool bFluid, float BrakingDeceleration);
    virtual void ApplyVelocityBraking(float DeltaTime, float Friction, float BrakingDeceleration);
    virtual FVector NewFallVelocity(const FVector& InitialVelocity, const FVector& Gravity, float DeltaTime) const;
    // Air control of a falling step, boosted at low speed.
    virtual FVector GetAirControl(float DeltaTime, float TickAirControl, const FVector& FallAcceleration);
    FVector GetFallingLateralAcceleration(float DeltaTime);
    void RequestDirectMove(const FVector& MoveVelocity, bool bForceMaxSpeed) override;
    void StopMovementImmediately() override;
    void UpdateComponentVelocity() override;
    // Velocity handed to the next update (replaces the velocity's parts that are not zero with the
    // overrides).
    virtual void Launch(const FVector& LaunchVel);
    bool HandlePendingLaunch();
    FVector PendingLaunchVelocity = FVector::ZeroVector;

    // ---- Floors.
    // Sweeps the capsule down from CapsuleLocation (then traces a line when the sweep met an edge) and
    // judges what it found.
    virtual void FindFloor(const FVector& CapsuleLocation, FFindFloorResult& OutFloorResult, bool bCanUseCachedLocation,
                           const FHitResult* DownwardSweepResult = nullptr) const;
    virtual void ComputeFloorDist(const FVector& CapsuleLocation, float LineDistance, float SweepDistance, FFindFloorResult& OutFloorResult,
                                  float SweepRadius, const FHitResult* DownwardSweepResult = nullptr) const;
    virtual bool IsWalkable(const FHitResult& Hit) const;
    void SetWalkableFloorAngle(float InWalkableFloorAngle);
    float GetWalkableFloorAngle() const { return WalkableFloorAngle; }
    void SetWalkableFloorZ(float InWalkableFloorZ);
    float GetWalkableFloorZ() const { return WalkableFloorZ; }
    // Keeps the capsule hovering MIN_FLOOR_DIST..MAX_FLOOR_DIST above the current floor.
    virtual void AdjustFloorHeight();
    virtual void MoveAlongFloor(const FVector& InVelocity, float DeltaSeconds, FStepDownResult* OutStepDownResult = nullptr);
    virtual bool CanStepUp(const FHitResult& Hit) const;
    // Tries to step over what Hit blocked: up by at most MaxStepHeight, along Delta, down again onto
    // a walkable floor. The capsule returns where it was when that fails.
    virtual bool StepUp(const FVector& GravDir, const FVector& Delta, const FHitResult& Hit, FStepDownResult* OutStepDownResult = nullptr);
    FVector ComputeGroundMovementDelta(const FVector& Delta, const FHitResult& RampHit, bool bHitFromLineTrace) const;
    virtual void StartFalling(int32 Iterations, float remainingTime, float timeTick, const FVector& Delta, const FVector& subLoc);
    virtual void ProcessLanded(const FHitResult& Hit, float remainingTime, int32 Iterations);
    virtual void SetPostLandedPhysics(const FHitResult& Hit);
    virtual bool IsValidLandingSpot(const FVector& CapsuleLocation, const FHitResult& Hit) const;
    // Moves without floors (a simulated copy, flying): sweeps and slides.
    virtual void MoveSmooth(const FVector& InVelocity, float DeltaSeconds, FStepDownResult* OutStepDownResult = nullptr);
    float SlideAlongSurface(const FVector& Delta, float Time, const FVector& InNormal, FHitResult& Hit, bool bHandleImpact) override;
    FVector ComputeSlideVector(const FVector& Delta, float Time, const FVector& Normal, const FHitResult& Hit) const override;
    void HandleImpact(const FHitResult& Hit, float TimeSlice = 0.0f, const FVector& MoveDelta = FVector::ZeroVector) override;
    // The floor found by the last move on ground.
    FFindFloorResult CurrentFloor;

    // ---- Rotation.
    virtual void PhysicsRotation(float DeltaTime);
    virtual FRotator GetDeltaRotation(float DeltaTime) const;
    virtual FRotator ComputeOrientToMovementRotation(const FRotator& CurrentRotation, float DeltaTime, FRotator& DeltaRotation) const;

    // ---- Jumping and crouching.
    virtual bool CanAttemptJump() const;
    // The jump's velocity; true when it jumped.
    virtual bool DoJump(bool bReplayingMoves);
    bool IsJumpAllowed() const;
    virtual bool CanCrouchInCurrentState() const;
    // Shrinks the capsule to CrouchedHalfHeight (bClientSimulation: a copy told by replication).
    virtual void Crouch(bool bClientSimulation = false);
    // Grows it back when there is room.
    virtual void UnCrouch(bool bClientSimulation = false);
    void SetCrouchedHalfHeight(float NewValue) { CrouchedHalfHeight = NewValue; }
    float GetCrouchedHalfHeight() const { return CrouchedHalfHeight; }

    // ---- Root motion.
    bool HasAnimRootMotion() const { return RootMotionParams.bHasRootMotion; }
    // The animation's move for the next update (what a playing montage would give).
    void SetAnimRootMotion(const FTransform& WorldSpaceRootMotion) { RootMotionParams.Set(WorldSpaceRootMotion); }
    virtual FVector ConstrainAnimRootMotionVelocity(const FVector& RootMotionVelocity, const FVector& CurrentVelocity) const;
    virtual void ApplyRootMotionToVelocity(float deltaTime);
    virtual void RestorePreAdditiveRootMotionVelocity();
    uint16 ApplyRootMotionSource(const FRootMotionSource& Source);
    void RemoveRootMotionSource(FName InstanceName);
    FRootMotionMovementParams RootMotionParams;
    FRootMotionSourceGroup CurrentRootMotion;
    FVector AnimRootMotionVelocity = FVector::ZeroVector;

    // ---- Bases.
    void MaybeUpdateBasedMovement(float DeltaSeconds);
    void SaveBaseLocation();
    UPrimitiveComponent* GetMovementBase() const;

    // ---- Networking (ACharacter carries the calls).
    // Owning client: the moves not yet answered by the server.
    TArray<FSavedMove_Character> SavedMoves;
    // Server: whether a client's move may stand, given where the server's own simulation put it.
    virtual bool ServerCheckClientError(float ClientTimeStamp, float DeltaTime, const FVector& Accel, const FVector& ClientLoc,
                                        uint8 ClientMovementMode) const;
    // Server: runs one move a client sent (see ACharacter::ServerMove).
    virtual void ServerMove_Implementation(float TimeStamp, const FVector& InAccel, const FVector& ClientLoc, uint8 MoveFlags,
                                           uint8 ClientMovementMode);
    // Owning client: the server put the character elsewhere at TimeStamp; later moves are replayed.
    virtual void ClientAdjustPosition_Implementation(float TimeStamp, const FVector& NewLoc, const FVector& NewVel, uint8 ServerMovementMode,
                                                     uint8 ServerCustomMode);
    virtual void ClientAckGoodMove_Implementation(float TimeStamp);
    // Input flags the next move carries (a subclass adds its own in the custom bits).
    virtual uint8 GetCompressedFlags() const;
    virtual void UpdateFromCompressedFlags(uint8 Flags);
    // A simulated copy received new movement from the server.
    virtual void SmoothCorrection(const FVector& OldLocation, const FVector& NewLocation);
    // Where a simulated copy is drawn: its capsule plus the offset that decays after each update.
    FVector GetSmoothedLocation() const;
    FVector GetSimulatedSmoothOffset() const { return SmoothOffset; }
    void UpdateProxyAcceleration();
    // The client's clock of moves, and the server's last one accepted.
    float ClientTimeStamp = 0.0f;
    float ServerTimeStamp = -1.0f;
    // Server: client move time not yet backed by server time (a client whose clock runs fast uses it up).
    float ServerMoveTimeBudget = 0.0f;
    int32 NumCorrectionsSent = 0;
    int32 NumCorrectionsReceived = 0;
    bool bNetworkSkipProxyPredictionOnNetUpdate = false;
    bool bNetworkUpdateReceived = false;
    bool bNetworkMovementModeChanged = false;
    bool bNetworkGravityDirectionChanged = false;
    bool bForceNextFloorCheck = true;
    bool bJustTeleported = false;
    bool bUpdatingFromReplay = false;
    // Largest position error (cm) the server accepts from a client's move.
    float MaxPositionErrorSquared = 9.0f;
    // Longest move (s) the server simulates at once; a client's longer move is cut.
    float MaxMoveDeltaTime = 0.125f;
    // Client time the server lets run ahead of its own (s).
    float MaxTimeAheadOfServer = 0.25f;
    float NetworkSimulatedSmoothLocationTime = 0.1f;
    // Farther than this, a simulated copy snaps instead of smoothing.
    float NetworkNoSmoothUpdateDistance = 140.0f;
    FVector LastUpdateLocation = FVector::ZeroVector;
    FQuat LastUpdateRotation = FQuat::Identity;
    FVector LastUpdateVelocity = FVector::ZeroVector;

    // ---- Settings (engine defaults).
    TEnumAsByte<EMovementMode> MovementMode = MOVE_None;
    uint8 CustomMovementMode = 0;
    // Set while a flying cheat ("Fly", "Ghost") holds the character in the air; "Walk" clears it.
    bool bCheatFlying = false;
    TEnumAsByte<EMovementMode> DefaultLandMovementMode = MOVE_Walking;
    TEnumAsByte<EMovementMode> DefaultWaterMovementMode = MOVE_Swimming;
    float GravityScale = 1.0f;
    float MaxStepHeight = 45.0f;
    float JumpZVelocity = 420.0f;
    float JumpOffJumpZFactor = 0.5f;
    float MaxWalkSpeed = 600.0f;
    float MaxWalkSpeedCrouched = 300.0f;
    float MaxSwimSpeed = 300.0f;
    float MaxFlySpeed = 600.0f;
    float MaxCustomMovementSpeed = 600.0f;
    float MaxAcceleration = 2048.0f;
    float BrakingFrictionFactor = 2.0f;
    float BrakingFriction = 0.0f;
    float BrakingSubStepTime = 1.0f / 33.0f;
    float BrakingDecelerationWalking = 2048.0f;
    float BrakingDecelerationFalling = 0.0f;
    float BrakingDecelerationSwimming = 0.0f;
    float BrakingDecelerationFlying = 0.0f;
    float GroundFriction = 8.0f;
    float AirControl = 0.05f;
    float AirControlBoostMultiplier = 2.0f;
    float AirControlBoostVelocityThreshold = 25.0f;
    float FallingLateralFriction = 0.0f;
    float Buoyancy = 1.0f;
    FRotator RotationRate = FRotator(0.0, 360.0, 0.0);
    bool bUseSeparateBrakingFriction = false;
    bool bOrientRotationToMovement = false;
    bool bUseControllerDesiredRotation = false;
    bool bCanWalkOffLedges = true;
    bool bCanWalkOffLedgesWhenCrouching = false;
    bool bCrouchMaintainsBaseLocation = false;
    bool bWantsToCrouch = false;
    bool bMaintainHorizontalGroundVelocity = true;
    bool bImpartBaseVelocityX = true;
    bool bImpartBaseVelocityY = true;
    bool bImpartBaseVelocityZ = true;
    bool bHasRequestedVelocity = false;
    bool bRequestedMoveWithMaxSpeed = false;
    bool bApplyGravityWhileJumping = true;
    int32 MaxSimulationIterations = 8;
    float MaxSimulationTimeStep = 0.05f;
    FVector RequestedVelocity = FVector::ZeroVector;
    // Input acceleration of the current move.
    FVector Acceleration = FVector::ZeroVector;

    // Hover band above the floor (cm).
    static constexpr float MIN_FLOOR_DIST = 1.9f;
    static constexpr float MAX_FLOOR_DIST = 2.4f;
    static constexpr float SWEEP_EDGE_REJECT_DISTANCE = 0.15f;
    static constexpr float MIN_TICK_TIME = 1e-6f;
    static constexpr float BRAKE_TO_STOP_VELOCITY = 10.0f;
    // Most moves the owning client keeps for replay.
    static constexpr int32 MaxSavedMovesKept = 96;

    void SetUpdatedComponent(USceneComponent* NewUpdatedComponent) override;
    void OnRegister() override;
    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

protected:
    UCapsuleComponent* GetCapsule() const;
    // The input acceleration for an input vector (clamped to length 1, times the maximum).
    FVector ScaleInputAcceleration(const FVector& InputVector) const;
    // A move of the owning client: performed, saved and sent.
    void ReplicateMoveToServer(float DeltaTime, const FVector& NewAcceleration);
    void ClientUpdatePositionAfterServerUpdate();
    virtual bool CheckLedgeDirection(const FVector& OldLocation, const FVector& SideStep, const FVector& GravDir) const;
    virtual FVector GetLedgeMove(const FVector& OldLocation, const FVector& Delta, const FVector& GravDir) const;
    bool CanWalkOffLedges() const;
    void MaintainHorizontalGroundVelocity();
    bool IsWithinEdgeTolerance(const FVector& CapsuleLocation, const FVector& TestImpactPoint, float CapsuleRadius) const;

    TObjectPtr<ACharacter> CharacterOwner;
    EMovementMode GroundMovementMode = MOVE_Walking;
    // The walkable floor limit as an angle (degrees) and as the least normal Z.
    float WalkableFloorAngle = 44.765f;
    float WalkableFloorZ = 0.71f;
    float CrouchedHalfHeight = 40.0f;
    // The capsule's half height standing, taken when the capsule becomes the updated component.
    float StandingHalfHeight = 0.0f;
    FVector SmoothOffset = FVector::ZeroVector;
    // Base the character stood on in the last update, and where it was then.
    TWeakObjectPtr<UPrimitiveComponent> LastBase;
    FVector LastBaseLocation = FVector::ZeroVector;
    FQuat LastBaseRotation = FQuat::Identity;
};
