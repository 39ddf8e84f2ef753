/*
 * Moves a character through the world: it turns input, jumps, launches, root motion and gravity
 * into a velocity and sweeps the capsule along it. TickComponent picks the path by network role;
 * PerformMovement does a full update, and SimulateMovement carries on a copy between server
 * updates. StartNewPhysics hands the time to the function of the current mode, and when the mode
 * changes midway that function passes the time left back through it. CurrentFloor, Velocity and
 * MovementMode are shared by all these steps, so the order within an update matters. FinishMove
 * closes an update and stores what the next one compares against.
 */
#include "GameFramework/CharacterMovementComponent.h"

#include "Components/CapsuleComponent.h"
#include "Engine/World.h"
#include "GameFramework/Character.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UCharacterMovementComponent)
    .Property("MovementMode", &ThisClass::MovementMode)
    .Property("CustomMovementMode", &ThisClass::CustomMovementMode)
    .Property("DefaultLandMovementMode", &ThisClass::DefaultLandMovementMode, CPF_Edit)
    .Property("DefaultWaterMovementMode", &ThisClass::DefaultWaterMovementMode, CPF_Edit)
    .Property("GravityScale", &ThisClass::GravityScale, CPF_Edit)
    .Property("MaxStepHeight", &ThisClass::MaxStepHeight, CPF_Edit)
    .Property("JumpZVelocity", &ThisClass::JumpZVelocity, CPF_Edit)
    .Property("JumpOffJumpZFactor", &ThisClass::JumpOffJumpZFactor, CPF_Edit)
    .Property("WalkableFloorAngle", &ThisClass::WalkableFloorAngle, CPF_Edit)
    .Property("WalkableFloorZ", &ThisClass::WalkableFloorZ, CPF_Edit)
    .Property("MaxWalkSpeed", &ThisClass::MaxWalkSpeed, CPF_Edit)
    .Property("MaxWalkSpeedCrouched", &ThisClass::MaxWalkSpeedCrouched, CPF_Edit)
    .Property("MaxSwimSpeed", &ThisClass::MaxSwimSpeed, CPF_Edit)
    .Property("MaxFlySpeed", &ThisClass::MaxFlySpeed, CPF_Edit)
    .Property("MaxCustomMovementSpeed", &ThisClass::MaxCustomMovementSpeed, CPF_Edit)
    .Property("MaxAcceleration", &ThisClass::MaxAcceleration, CPF_Edit)
    .Property("BrakingFrictionFactor", &ThisClass::BrakingFrictionFactor, CPF_Edit)
    .Property("BrakingFriction", &ThisClass::BrakingFriction, CPF_Edit)
    .Property("BrakingDecelerationWalking", &ThisClass::BrakingDecelerationWalking, CPF_Edit)
    .Property("BrakingDecelerationFalling", &ThisClass::BrakingDecelerationFalling, CPF_Edit)
    .Property("BrakingDecelerationSwimming", &ThisClass::BrakingDecelerationSwimming, CPF_Edit)
    .Property("BrakingDecelerationFlying", &ThisClass::BrakingDecelerationFlying, CPF_Edit)
    .Property("GroundFriction", &ThisClass::GroundFriction, CPF_Edit)
    .Property("AirControl", &ThisClass::AirControl, CPF_Edit)
    .Property("AirControlBoostMultiplier", &ThisClass::AirControlBoostMultiplier, CPF_Edit)
    .Property("AirControlBoostVelocityThreshold", &ThisClass::AirControlBoostVelocityThreshold, CPF_Edit)
    .Property("FallingLateralFriction", &ThisClass::FallingLateralFriction, CPF_Edit)
    .Property("CrouchedHalfHeight", &ThisClass::CrouchedHalfHeight, CPF_Edit)
    .Property("Buoyancy", &ThisClass::Buoyancy, CPF_Edit)
    .Property("RotationRate", &ThisClass::RotationRate, CPF_Edit)
    .Property("bUseSeparateBrakingFriction", &ThisClass::bUseSeparateBrakingFriction, CPF_Edit)
    .Property("bOrientRotationToMovement", &ThisClass::bOrientRotationToMovement, CPF_Edit)
    .Property("bUseControllerDesiredRotation", &ThisClass::bUseControllerDesiredRotation, CPF_Edit)
    .Property("bCanWalkOffLedges", &ThisClass::bCanWalkOffLedges, CPF_Edit)
    .Property("bCanWalkOffLedgesWhenCrouching", &ThisClass::bCanWalkOffLedgesWhenCrouching, CPF_Edit)
    .Property("bCrouchMaintainsBaseLocation", &ThisClass::bCrouchMaintainsBaseLocation, CPF_Edit)
    .Property("bWantsToCrouch", &ThisClass::bWantsToCrouch)
    .Property("MaxSimulationIterations", &ThisClass::MaxSimulationIterations, CPF_Edit)
    .Property("MaxSimulationTimeStep", &ThisClass::MaxSimulationTimeStep, CPF_Edit)
    .Property("Acceleration", &ThisClass::Acceleration, CPF_Transient)
    .Function("SetMovementMode", &ThisClass::SetMovementMode, FUNC_BlueprintCallable, {"NewMovementMode", "NewCustomMode"});

namespace
{
constexpr float KindaSmall = UE_KINDA_SMALL_NUMBER;
// The greatest speed along gravity that NewFallVelocity lets a fall reach; motion across gravity
// is not limited by it.
constexpr float TerminalVelocity = 4000.0f;

// Turns Current toward Desired by at most DeltaRate degrees, the short way round.
double FixedTurn(double InCurrent, double InDesired, double DeltaRate)
{
    // ClampAxis brings angles into 0 to 360, so the comparisons below can rely on that range.
    if (DeltaRate == 0.0) return FRotator::ClampAxis(InCurrent);
    // A step of a full turn or more means no limit, and the wanted angle is taken at once.
    if (DeltaRate >= 360.0) return FRotator::ClampAxis(InDesired);
    double Result = FRotator::ClampAxis(InCurrent);
    const double Current = Result;
    const double Desired = FRotator::ClampAxis(InDesired);
    if (Current > Desired)
    {
        // The two differ by less than half a turn, so turn down directly. Otherwise the short way
        // leads up through 360: from 350 to 10 with a step of 15, min(20, 15) is added, giving
        // 365, which becomes 5.
        if (Current - Desired < 180.0) Result -= FMath::Min(Current - Desired, FMath::Abs(DeltaRate));
        else Result += FMath::Min(Desired + 360.0 - Current, FMath::Abs(DeltaRate));
    }
    else
    {
        // The mirror case: from 10 to 350 with a step of 15, min(20, 15) is taken off, giving -5,
        // which becomes 355.
        if (Desired - Current < 180.0) Result += FMath::Min(Desired - Current, FMath::Abs(DeltaRate));
        else Result -= FMath::Min(Current + 360.0 - Desired, FMath::Abs(DeltaRate));
    }
    return FRotator::ClampAxis(Result);
}

double AxisDeltaRotation(double InAxisRotationRate, float DeltaTime)
{
    // A negative rate stands for an instant turn, as FixedTurn snaps at 360. A rate of 500 degrees
    // per second over 0.02 seconds gives a step of 10 degrees.
    return InAxisRotationRate >= 0.0 ? FMath::Min(InAxisRotationRate * DeltaTime, 360.0) : 360.0;
}
}

UCharacterMovementComponent::UCharacterMovementComponent()
{
    // The character carries the replicated movement state, so the component itself does not
    // replicate by default.
    SetIsReplicatedByDefault(false);
    NavAgentProps.bCanCrouch = false;
    // Going through the setter fills both the angle and its cosine, here about 0.71, which is what
    // IsWalkable compares with.
    SetWalkableFloorAngle(44.765f);
}

void UCharacterMovementComponent::OnRegister()
{
    Super::OnRegister();
    // The owner is known now (not yet while its constructor made this component).
    AActor* Owner = GetOwner();
    // A component bound earlier is kept; otherwise the owner's root is taken. With neither,
    // nothing is bound and the tick does nothing.
    USceneComponent* Target = UpdatedComponent ? UpdatedComponent.Get() : (Owner ? Owner->GetRootComponent() : nullptr);
    if (Target) SetUpdatedComponent(Target);
}

void UCharacterMovementComponent::SetUpdatedComponent(USceneComponent* NewUpdatedComponent)
{
    Super::SetUpdatedComponent(NewUpdatedComponent);
    // This is null when the owning pawn is not a character, and the tick and the physics then
    // return early.
    CharacterOwner = Cast<ACharacter>(PawnOwner.Get());
    // The capsule is taken to have its standing size whenever it is bound. UnCrouch grows it back
    // to this value.
    if (UCapsuleComponent* Capsule = GetCapsule()) StandingHalfHeight = Capsule->GetUnscaledCapsuleHalfHeight();
    // The mode is chosen once an owner is known, since OnMovementModeChanged has no effect without
    // one. A mode already set is left alone.
    if (MovementMode == MOVE_None && CharacterOwner) SetDefaultMovementMode();
}

void UCharacterMovementComponent::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    Collector.AddReferencedObject(static_cast<UCharacterMovementComponent*>(InThis)->CharacterOwner);
    Super::AddReferencedObjects(InThis, Collector);
}

UCapsuleComponent* UCharacterMovementComponent::GetCapsule() const
{
    // Null when something other than a capsule is moved. Floor searches, stepping and crouching
    // then find or do nothing.
    return Cast<UCapsuleComponent>(UpdatedComponent.Get());
}

// ---- Ticking.

void UCharacterMovementComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    if (!UpdatedComponent || !CharacterOwner || DeltaTime < MIN_TICK_TIME) return;
    // The input is taken before the roles part, so it is also emptied on copies that do not use it
    // and cannot pile up there.
    const FVector InputVector = ConsumeInputVector();
    const ENetRole Role = CharacterOwner->GetLocalRole();
    if (Role == ROLE_Authority)
    {
        // True on the server for a character that a remote client owns and predicts. Such a
        // character is moved by the client's ServerMove calls instead of by this tick.
        const bool bRemotelyPredicted = CharacterOwner->GetRemoteRole() == ROLE_AutonomousProxy && !CharacterOwner->IsLocallyControlled() &&
                                        CharacterOwner->GetNetMode() != NM_Standalone;
        if (bRemotelyPredicted)
        {
            // The owning client's moves drive this copy; they may spend the time that passed here.
            ServerMoveTimeBudget = FMath::Min(ServerMoveTimeBudget + DeltaTime, MaxTimeAheadOfServer + MaxMoveDeltaTime);
            // Leaving here keeps the character from being moved twice, once by the tick and once
            // by the client's moves. The cap on the budget keeps a client that was silent for long
            // from saving up time without limit.
            return;
        }
        Acceleration = ScaleInputAcceleration(InputVector);
        PerformMovement(DeltaTime);
    }
    else if (Role == ROLE_AutonomousProxy)
    {
        // The owning client hands its acceleration on together with the move, rather than calling
        // PerformMovement here as the server does.
        ReplicateMoveToServer(DeltaTime, ScaleInputAcceleration(InputVector));
    }
    else if (Role == ROLE_SimulatedProxy)
    {
        SimulateMovement(DeltaTime);
    }
}

FVector UCharacterMovementComponent::ScaleInputAcceleration(const FVector& InputVector) const
{
    FVector Input = InputVector;
    // The vertical part goes before the clamp, so that input pointing partly upward does not
    // weaken the horizontal push: (1, 0, 1) becomes (1, 0, 0) and still gives full acceleration.
    if (MovementMode == MOVE_Walking || MovementMode == MOVE_NavWalking || MovementMode == MOVE_Falling) Input.Z = 0.0;
    // Input longer than 1 is cut to 1, so pressing two directions at once is no faster. Half input
    // keeps its size: 0.5 with a maximum of 2000 gives 1000.
    return Input.GetClampedToMaxSize(1.0) * static_cast<double>(GetMaxAcceleration());
}

// One full update for a character that this machine controls. Base motion and launches come first,
// then jump and crouch, root motion, the physics of the mode, rotation, and at last FinishMove.
// Jump state is read before the physics and aged after it, so the two calls must stay on either
// side of StartNewPhysics.
void UCharacterMovementComponent::PerformMovement(float DeltaSeconds)
{
    if (!UpdatedComponent || !CharacterOwner) return;
    FCollisionScope Collision(*this);
    if (MovementMode == MOVE_None || DeltaSeconds < MIN_TICK_TIME)
    {
        // Jump input still ages while no movement is done, so an old press does not set off a jump
        // much later.
        CharacterOwner->ClearJumpInput(DeltaSeconds);
        return;
    }
    // Both are taken before the base, a launch or a jump changes them, so what FinishMove reports
    // covers the whole update.
    const FVector OldVelocity = Velocity;
    const FVector OldLocation = UpdatedComponent->GetComponentLocation();

    // This must come before the launch: a launch switches to falling, which clears the base, and
    // the base's last motion would then be lost.
    MaybeUpdateBasedMovement(DeltaSeconds);
    HandlePendingLaunch();

    // Jump and crouch state before the move.
    CharacterOwner->CheckJumpInput(DeltaSeconds);
    // Asked again in each update, because a character that starts to swim or fly, for example, may
    // no longer stay crouched even if it wants to.
    const bool bAllowedToCrouch = CanCrouchInCurrentState();
    // UnCrouch may find no room and leave the character crouched. The condition then holds again
    // in the next update, so standing up is retried until it fits.
    if ((!bAllowedToCrouch || !bWantsToCrouch) && IsCrouching()) UnCrouch(false);
    else if (bWantsToCrouch && bAllowedToCrouch && !IsCrouching()) Crouch(false);

    // Root motion of this update.
    CurrentRootMotion.PrepareRootMotion(DeltaSeconds);
    if (HasAnimRootMotion())
    {
        // Dividing by the time makes the physics step cover the distance the animation asks for: 6
        // units in 0.02 seconds become a speed of 300.
        AnimRootMotionVelocity = RootMotionParams.RootMotionTransform.GetTranslation() / static_cast<double>(DeltaSeconds);
        Velocity = ConstrainAnimRootMotionVelocity(AnimRootMotionVelocity, Velocity);
    }

    StartNewPhysics(DeltaSeconds, 0);
    // The physics calls out to landing and mode handlers, so both pointers are tested again before
    // use.
    if (!UpdatedComponent || !CharacterOwner) return;

    // Runs after the physics, so that the time of this update counts toward how long the jump key
    // was held.
    CharacterOwner->ClearJumpInput(DeltaSeconds);
    if (HasAnimRootMotion())
    {
        const FQuat RootMotionRotation = RootMotionParams.RootMotionTransform.GetRotation();
        if (!RootMotionRotation.IsIdentity())
        {
            // The turn from the animation is put on top of the present rotation, without any
            // change of place. It replaces the turn toward the movement that PhysicsRotation would
            // make.
            MoveUpdatedComponent(FVector::ZeroVector, RootMotionRotation * UpdatedComponent->GetComponentQuat(), true);
        }
    }
    else
    {
        PhysicsRotation(DeltaSeconds);
    }
    // The animation's motion is used up. Left in place, it would be applied again in the next
    // update.
    RootMotionParams.Clear();
    AnimRootMotionVelocity = FVector::ZeroVector;

    FinishMove(DeltaSeconds, OldLocation, OldVelocity);
}

// Hands the time to the function of the current mode. Those functions call back here with the time
// left when the mode changes midway, passing their iteration count on. The count therefore limits
// the whole chain, and two modes that keep switching to each other cannot recurse without end.
void UCharacterMovementComponent::StartNewPhysics(float deltaTime, int32 Iterations)
{
    if (deltaTime < MIN_TICK_TIME || Iterations >= MaxSimulationIterations || !UpdatedComponent) return;
    switch (MovementMode)
    {
    case MOVE_None: break;
    case MOVE_Walking: PhysWalking(deltaTime, Iterations); break;
    case MOVE_NavWalking: PhysNavWalking(deltaTime, Iterations); break;
    case MOVE_Falling: PhysFalling(deltaTime, Iterations); break;
    case MOVE_Swimming: PhysSwimming(deltaTime, Iterations); break;
    case MOVE_Flying: PhysFlying(deltaTime, Iterations); break;
    case MOVE_Custom: PhysCustom(deltaTime, Iterations); break;
    // An unknown mode value is turned into no movement.
    default: SetMovementMode(MOVE_None); break;
    }
}

// Gives the length of the next sub-step. With a maximum step of 0.05, 0.08 seconds are split into
// 0.04 and 0.04 rather than 0.05 and 0.03, while 0.2 seconds begin with a full 0.05. Callers raise
// the iteration count first, so at the last allowed iteration the split is skipped and all the
// time left is returned.
float UCharacterMovementComponent::GetSimulationTimeStep(float RemainingTime, int32 Iterations) const
{
    if (RemainingTime > MaxSimulationTimeStep && Iterations < MaxSimulationIterations)
    {
        // Split what is left so that the last steps are not tiny.
        RemainingTime = FMath::Min(MaxSimulationTimeStep, RemainingTime * 0.5f);
    }
    // The callers loop only while at least MIN_TICK_TIME is left, so this lower bound does not
    // hand out time they do not have.
    return FMath::Max(MIN_TICK_TIME, RemainingTime);
}

// ---- Modes.

void UCharacterMovementComponent::SetDefaultMovementMode()
{
    SetMovementMode(DefaultLandMovementMode);
}

void UCharacterMovementComponent::SetMovementMode(EMovementMode NewMovementMode, uint8 NewCustomMode)
{
    // The custom number has a meaning only in custom mode, so it is 0 in the others and cannot
    // make two equal modes look different.
    if (NewMovementMode != MOVE_Custom) NewCustomMode = 0;
    // Setting the present mode again changes nothing and notifies nobody, so callers may do it
    // freely. A new custom number does count as a change.
    if (MovementMode == NewMovementMode && (NewMovementMode != MOVE_Custom || NewCustomMode == CustomMovementMode)) return;
    const EMovementMode PrevMovementMode = MovementMode;
    const uint8 PrevCustomMode = CustomMovementMode;
    // Both fields are written before the notification, because the handlers read the new mode from
    // them.
    MovementMode = NewMovementMode;
    CustomMovementMode = NewCustomMode;
    OnMovementModeChanged(PrevMovementMode, PrevCustomMode);
}

void UCharacterMovementComponent::OnMovementModeChanged(EMovementMode PreviousMovementMode, uint8 PreviousCustomMode)
{
    if (!UpdatedComponent || !CharacterOwner) return;
    if (MovementMode == MOVE_Walking || MovementMode == MOVE_NavWalking)
    {
        // On the ground the height follows the floor, so vertical speed left from a fall or jump
        // is dropped.
        Velocity.Z = 0.0;
        bCrouchMaintainsBaseLocation = true;
        // Remembered so that SetPostLandedPhysics can return to the same ground mode after a fall.
        GroundMovementMode = MovementMode;
        FCollisionScope Collision(*this);
        // Walking needs a floor before its first step, since MoveAlongFloor does nothing without a
        // walkable one.
        FindFloor(UpdatedComponent->GetComponentLocation(), CurrentFloor, false);
        AdjustFloorHeight();
        // A character that starts to walk with no walkable floor under it keeps its old base for
        // now; the next walking step finds that out and starts a fall.
        if (CurrentFloor.IsWalkableFloor()) CharacterOwner->SetBase(CurrentFloor.HitResult.GetComponent());
    }
    else
    {
        // A floor found on the ground must not be used in the air or in water.
        CurrentFloor.Clear();
        bCrouchMaintainsBaseLocation = false;
        // Falling and no movement let go of the base. The other modes leave it as it was.
        if (MovementMode == MOVE_Falling || MovementMode == MOVE_None) CharacterOwner->SetBase(nullptr);
    }
    // The character hears of it last, so that its handlers already see the new floor and base.
    CharacterOwner->OnMovementModeChanged(PreviousMovementMode, PreviousCustomMode);
}

bool UCharacterMovementComponent::IsMovingOnGround() const
{
    // Without an updated component this is false in any mode, so callers that get true may use the
    // component.
    return (MovementMode == MOVE_Walking || MovementMode == MOVE_NavWalking) && UpdatedComponent;
}

bool UCharacterMovementComponent::IsFalling() const
{
    return MovementMode == MOVE_Falling && UpdatedComponent;
}

bool UCharacterMovementComponent::IsSwimming() const
{
    return MovementMode == MOVE_Swimming && UpdatedComponent;
}

bool UCharacterMovementComponent::IsFlying() const
{
    return MovementMode == MOVE_Flying && UpdatedComponent;
}

bool UCharacterMovementComponent::IsCrouching() const
{
    return CharacterOwner && CharacterOwner->bIsCrouched;
}

// ---- Speeds and forces.

float UCharacterMovementComponent::GetMaxSpeed() const
{
    switch (MovementMode)
    {
    case MOVE_Walking:
    case MOVE_NavWalking: return IsCrouching() ? MaxWalkSpeedCrouched : MaxWalkSpeed;
    // The crouched speed applies on the ground alone; in the air a crouched character keeps the
    // full walking speed as its limit.
    case MOVE_Falling: return MaxWalkSpeed;
    case MOVE_Swimming: return MaxSwimSpeed;
    case MOVE_Flying: return MaxFlySpeed;
    case MOVE_Custom: return MaxCustomMovementSpeed;
    default: return 0.0f;
    }
}

float UCharacterMovementComponent::GetMaxAcceleration() const
{
    return MaxAcceleration;
}

float UCharacterMovementComponent::GetMaxBrakingDeceleration() const
{
    switch (MovementMode)
    {
    case MOVE_Walking:
    case MOVE_NavWalking: return BrakingDecelerationWalking;
    case MOVE_Falling: return BrakingDecelerationFalling;
    case MOVE_Swimming: return BrakingDecelerationSwimming;
    case MOVE_Flying: return BrakingDecelerationFlying;
    // Custom mode ends up here too, so CalcVelocity gets no constant braking from it.
    default: return 0.0f;
    }
}

float UCharacterMovementComponent::GetGravityZ() const
{
    return Super::GetGravityZ() * GravityScale;
}

// Works out the new velocity from input, path following, friction and braking, in that order of
// dependence: a requested velocity may set the result directly, else either braking or turning by
// friction is applied, then fluid drag, and acceleration with its speed limit comes last. Callers
// that want horizontal control alone, as PhysFalling does, must take the vertical part out before
// and put it back afterwards.
void UCharacterMovementComponent::CalcVelocity(float DeltaTime, float Friction, bool bFluid, float BrakingDeceleration)
{
    if (DeltaTime < MIN_TICK_TIME || !UpdatedComponent) return;
    Friction = FMath::Max(0.0f, Friction);
    const float MaxAccel = GetMaxAcceleration();
    float MaxSpeed = GetMaxSpeed();

    // A requested velocity (path following) accelerates like input.
    FVector RequestedAcceleration = FVector::ZeroVector;
    float RequestedSpeed = 0.0f;
    bool bZeroRequestedAcceleration = true;
    // Requests near zero are skipped, as the direction below is found by dividing by their size.
    if (bHasRequestedVelocity && RequestedVelocity.SizeSquared() >= KindaSmall)
    {
        const double Speed = RequestedVelocity.Size();
        const FVector Dir = RequestedVelocity / Speed;
        RequestedSpeed = bRequestedMoveWithMaxSpeed ? MaxSpeed : FMath::Min(MaxSpeed, static_cast<float>(Speed));
        // Still slower than asked: friction bends the velocity toward the wanted direction, and
        // the acceleration is added at the end together with the input's.
        if (Velocity.SizeSquared() < static_cast<double>(RequestedSpeed) * RequestedSpeed)
        {
            const double VelSize = Velocity.Size();
            Velocity = Velocity - (Velocity - Dir * VelSize) * FMath::Min(static_cast<double>(DeltaTime * Friction), 1.0);
            RequestedAcceleration = Dir * static_cast<double>(MaxAccel);
            bZeroRequestedAcceleration = false;
        }
        else
        {
            // Fast enough already: the requested velocity is taken as it is. Returning here leaves
            // out input, braking and drag for this step.
            Velocity = Dir * static_cast<double>(RequestedSpeed);
            return;
        }
    }

    const bool bZeroAcceleration = Acceleration.IsZero();
    const bool bVelocityOverMax = IsExceedingMaxSpeed(MaxSpeed);
    // Brake when nothing pushes the character, and also when it is faster than allowed, even while
    // input is held.
    if ((bZeroAcceleration && bZeroRequestedAcceleration) || bVelocityOverMax)
    {
        const FVector OldVelocity = Velocity;
        // Braking may use a friction of its own, so that stopping can be tuned without changing
        // how sharply the character turns.
        const float ActualBrakingFriction = bUseSeparateBrakingFriction ? BrakingFriction : Friction;
        ApplyVelocityBraking(DeltaTime, ActualBrakingFriction, BrakingDeceleration);
        // Braking must not take the speed below the maximum while accelerating along the velocity.
        if (bVelocityOverMax && Velocity.SizeSquared() < static_cast<double>(MaxSpeed) * MaxSpeed && (Acceleration | OldVelocity) > 0.0)
        {
            // The speed is set to exactly the maximum instead. Without this, a character slowing
            // down from above the limit would dip below it and speed up again.
            Velocity = OldVelocity.GetSafeNormal() * static_cast<double>(MaxSpeed);
        }
    }
    else if (!bZeroAcceleration)
    {
        // Friction turns the velocity toward the input.
        const FVector AccelDir = Acceleration.GetSafeNormal();
        const double VelSize = Velocity.Size();
        // The speed is blended toward the input direction. At (100, 0, 0) with input along Y,
        // friction 8 and 0.02 seconds, the share is 0.16 and the result (84, 16, 0). The share is
        // capped at 1, where the turn is complete; beyond that it would overshoot.
        Velocity = Velocity - (Velocity - AccelDir * VelSize) * FMath::Min(static_cast<double>(DeltaTime * Friction), 1.0);
    }
    // Drag of the fluid, applied whether or not there is input. Friction 0.15 over 0.02 seconds
    // leaves 0.997 of the velocity, and the cap at 1 keeps a long step from reversing it.
    if (bFluid) Velocity = Velocity * (1.0 - FMath::Min(static_cast<double>(Friction * DeltaTime), 1.0));
    if (!bZeroAcceleration)
    {
        // A character already above the limit, after a launch for example, may be steered but not
        // sped up: its present speed is the limit for this step. Otherwise the clamp would cut it
        // to the maximum at once, past the braking.
        const double NewMaxInputSpeed = IsExceedingMaxSpeed(MaxSpeed) ? Velocity.Size() : MaxSpeed;
        Velocity += Acceleration * static_cast<double>(DeltaTime);
        Velocity = Velocity.GetClampedToMaxSize(NewMaxInputSpeed);
    }
    if (!bZeroRequestedAcceleration)
    {
        // The same rule with the requested speed as the limit, so path following does not run past
        // the speed it asked for.
        const double NewMaxRequestedSpeed = IsExceedingMaxSpeed(RequestedSpeed) ? Velocity.Size() : RequestedSpeed;
        Velocity += RequestedAcceleration * static_cast<double>(DeltaTime);
        Velocity = Velocity.GetClampedToMaxSize(NewMaxRequestedSpeed);
    }
}

// Slows the velocity by friction, which grows with speed, and by a constant deceleration. Both act
// against the motion, and the loop ends at a standstill at the latest. Velocity from an animation
// is left alone, since it already is what should happen.
void UCharacterMovementComponent::ApplyVelocityBraking(float DeltaTime, float Friction, float BrakingDeceleration)
{
    if (Velocity.IsZero() || HasAnimRootMotion() || DeltaTime < MIN_TICK_TIME) return;
    const float FrictionFactor = FMath::Max(0.0f, BrakingFrictionFactor);
    Friction = FMath::Max(0.0f, Friction * FrictionFactor);
    BrakingDeceleration = FMath::Max(0.0f, BrakingDeceleration);
    const bool bZeroFriction = Friction == 0.0f;
    const bool bZeroBraking = BrakingDeceleration == 0.0f;
    if (bZeroFriction && bZeroBraking) return;

    const FVector OldVel = Velocity;
    // Sub-steps keep the braking the same at any frame rate.
    float RemainingTime = DeltaTime;
    // The configured sub-step is held between 1/75 and 1/20 of a second, so a bad setting can
    // cause neither endless steps nor coarse ones.
    const float MaxTimeStep = FMath::Clamp(BrakingSubStepTime, 1.0f / 75.0f, 1.0f / 20.0f);
    // The direction is fixed once for all sub-steps. That holds because braking changes the length
    // of the velocity and not its direction.
    const FVector RevAccel = bZeroBraking ? FVector::ZeroVector : (-static_cast<double>(BrakingDeceleration) * Velocity.GetSafeNormal());
    while (RemainingTime >= MIN_TICK_TIME)
    {
        // With friction at 0 the deceleration is constant and one step gives the same result, so
        // splitting is left out.
        const float Dt = (RemainingTime > MaxTimeStep && !bZeroFriction) ? FMath::Min(MaxTimeStep, RemainingTime * 0.5f) : RemainingTime;
        RemainingTime -= Dt;
        // At speed 600 with friction 16, braking 2000 and a sub-step of 0.02, the change is (-9600
        // - 2000) * 0.02 = -232, which leaves 368.
        Velocity = Velocity + ((-static_cast<double>(Friction)) * Velocity + RevAccel) * static_cast<double>(Dt);
        // Braking never reverses the velocity.
        if ((Velocity | OldVel) <= 0.0)
        {
            Velocity = FVector::ZeroVector;
            return;
        }
    }
    const double VSizeSq = Velocity.SizeSquared();
    // Friction alone nears zero without reaching it, so a small rest is cut off. With constant
    // braking the larger BRAKE_TO_STOP_VELOCITY applies, which ends the creeping sooner.
    if (VSizeSq <= KindaSmall || (!bZeroBraking && VSizeSq <= FMath::Square(static_cast<double>(BRAKE_TO_STOP_VELOCITY))))
    {
        Velocity = FVector::ZeroVector;
    }
}

// Adds gravity for the given time and limits the speed along it. A time of 0 returns the velocity
// unchanged, which is how a held jump escapes gravity in PhysFalling.
FVector UCharacterMovementComponent::NewFallVelocity(const FVector& InitialVelocity, const FVector& Gravity, float DeltaTime) const
{
    FVector Result = InitialVelocity;
    if (DeltaTime > 0.0f)
    {
        Result += Gravity * static_cast<double>(DeltaTime);
        const FVector GravityDir = Gravity.GetSafeNormal();
        if (!GravityDir.IsZero() && (Result | GravityDir) > TerminalVelocity)
        {
            // Only the part along gravity is cut to the limit, and the sideways motion is kept.
            // Falling at 3990 with gravity 1000, a step of 0.05 would give 4040 and ends at 4000.
            Result = FVector::VectorPlaneProject(Result, GravityDir) + GravityDir * static_cast<double>(TerminalVelocity);
        }
    }
    return Result;
}

FVector UCharacterMovementComponent::GetAirControl(float DeltaTime, float TickAirControl, const FVector& FallAcceleration)
{
    // Boosted while nearly still in the air, so a jump in place can still be steered.
    if (TickAirControl != 0.0f && Velocity.SizeSquared2D() < FMath::Square(static_cast<double>(AirControlBoostVelocityThreshold)))
    {
        // The boosted share is capped at 1, so air control never exceeds the full input
        // acceleration. A control of 0.05 with a multiplier of 2 becomes 0.1.
        TickAirControl = FMath::Min(1.0f, AirControlBoostMultiplier * TickAirControl);
    }
    return static_cast<double>(TickAirControl) * FallAcceleration;
}

FVector UCharacterMovementComponent::GetFallingLateralAcceleration(float DeltaTime)
{
    // Gravity is added apart from this in PhysFalling, so the vertical part is left out here.
    FVector FallAcceleration(Acceleration.X, Acceleration.Y, 0.0);
    if (!HasAnimRootMotion() && FallAcceleration.SizeSquared2D() > 0.0)
    {
        FallAcceleration = GetAirControl(DeltaTime, AirControl, FallAcceleration);
        FallAcceleration = FallAcceleration.GetClampedToMaxSize(GetMaxAcceleration());
    }
    return FallAcceleration;
}

void UCharacterMovementComponent::RequestDirectMove(const FVector& MoveVelocity, bool bForceMaxSpeed)
{
    // A request near zero is ignored, and an earlier one from the same update stays in force.
    if (MoveVelocity.SizeSquared() < UE_KINDA_SMALL_NUMBER) return;
    RequestedVelocity = MoveVelocity;
    // The request lasts for one update, as FinishMove clears the flag. A path follower has to ask
    // again each time.
    bHasRequestedVelocity = true;
    bRequestedMoveWithMaxSpeed = bForceMaxSpeed;
    // A steep request may be close to zero after this; CalcVelocity measures it again before using
    // it.
    if (IsMovingOnGround()) RequestedVelocity.Z = 0.0;
}

void UCharacterMovementComponent::StopMovementImmediately()
{
    Super::StopMovementImmediately();
    Acceleration = FVector::ZeroVector;
    // A request left standing would set the character in motion again in the next CalcVelocity.
    bHasRequestedVelocity = false;
    RequestedVelocity = FVector::ZeroVector;
}

void UCharacterMovementComponent::UpdateComponentVelocity()
{
}

void UCharacterMovementComponent::Launch(const FVector& LaunchVel)
{
    // The launch waits for the next update, so it can be asked for at any time. A second one
    // before then replaces the first, and in MOVE_None it is ignored.
    if (MovementMode != MOVE_None) PendingLaunchVelocity = LaunchVel;
}

bool UCharacterMovementComponent::HandlePendingLaunch()
{
    // Zero means that nothing is pending, so a launch whose velocity comes out as zero has no
    // effect.
    if (PendingLaunchVelocity.IsZero()) return false;
    Velocity = PendingLaunchVelocity;
    // Without leaving the ground mode, walking would drop the vertical speed and the launch would
    // never lift the character.
    SetMovementMode(MOVE_Falling);
    PendingLaunchVelocity = FVector::ZeroVector;
    bForceNextFloorCheck = true;
    return true;
}

// ---- Walking.

void UCharacterMovementComponent::PhysNavWalking(float deltaTime, int32 Iterations)
{
    PhysWalking(deltaTime, Iterations);
}

// Takes the vertical part out of the velocity in one of two ways. At (300, 0, 400), keeping the
// horizontal velocity gives (300, 0, 0), while the other way keeps the total speed and gives (500,
// 0, 0).
void UCharacterMovementComponent::MaintainHorizontalGroundVelocity()
{
    if (Velocity.Z == 0.0) return;
    if (bMaintainHorizontalGroundVelocity) Velocity.Z = 0.0;
    else Velocity = Velocity.GetSafeNormal2D() * Velocity.Size();
}

bool UCharacterMovementComponent::CanWalkOffLedges() const
{
    // A crouched character needs both permissions, a standing one just bCanWalkOffLedges.
    if (!bCanWalkOffLedgesWhenCrouching && IsCrouching()) return false;
    return bCanWalkOffLedges;
}

// Walks in sub-steps. A sub-step finds the velocity, moves along the floor, looks for the floor at
// the new place, and then settles whether the character stays, turns aside at a ledge or starts to
// fall. Whenever the mode changes on the way, the time not yet used is passed to StartNewPhysics
// and this function returns, so the rest is simulated by the new mode.
void UCharacterMovementComponent::PhysWalking(float deltaTime, int32 Iterations)
{
    if (deltaTime < MIN_TICK_TIME || !CharacterOwner || !UpdatedComponent) return;
    bJustTeleported = false;
    bool bCheckedFall = false;
    // Set outside the loop, so one call tries to go along a ledge once and then stops, rather than
    // turning back and forth between two edges.
    bool bTriedLedgeMove = false;
    float RemainingTime = deltaTime;

    while (RemainingTime >= MIN_TICK_TIME && Iterations < MaxSimulationIterations && CharacterOwner && UpdatedComponent)
    {
        ++Iterations;
        bJustTeleported = false;
        const float TimeTick = GetSimulationTimeStep(RemainingTime, Iterations);
        RemainingTime -= TimeTick;

        const FVector OldLocation = UpdatedComponent->GetComponentLocation();
        // Kept for the case that the step is taken back at a ledge, and for telling the character
        // which floor it left.
        const FFindFloorResult OldFloor = CurrentFloor;
        // Takes out the additive root motion of the last step before friction and braking work on
        // the velocity; otherwise it would be added on top of itself in every step.
        RestorePreAdditiveRootMotionVelocity();
        MaintainHorizontalGroundVelocity();
        Acceleration.Z = 0.0;

        if (!HasAnimRootMotion() && !CurrentRootMotion.HasOverrideVelocity())
        {
            CalcVelocity(TimeTick, GroundFriction, false, GetMaxBrakingDeceleration());
        }
        ApplyRootMotionToVelocity(TimeTick);
        if (IsFalling())
        {
            // Root motion lifted the character off the ground.
            StartNewPhysics(RemainingTime + TimeTick, Iterations - 1);
            return;
        }

        const FVector MoveVelocity = Velocity;
        const FVector Delta = static_cast<double>(TimeTick) * MoveVelocity;
        const bool bZeroDelta = Delta.IsNearlyZero();
        FStepDownResult StepDownResult;
        if (bZeroDelta)
        {
            // There is nothing to move, but the floor is still looked for below, since it may have
            // gone from under a standing character.
            RemainingTime = 0.0f;
        }
        else
        {
            MoveAlongFloor(MoveVelocity, TimeTick, &StepDownResult);
            if (IsFalling())
            {
                // Moved onto something too steep and started falling: the time not spent moving goes on.
                const double DesiredDist = Delta.Size();
                if (DesiredDist > KindaSmall)
                {
                    const double ActualDist = (UpdatedComponent->GetComponentLocation() - OldLocation).Size2D();
                    // The share of the distance not covered is given back as time. Having moved 4
                    // of 10 units in a step of 0.02, the character falls for a further 0.012
                    // seconds.
                    RemainingTime += static_cast<float>(TimeTick * (1.0 - FMath::Min(1.0, ActualDist / DesiredDist)));
                }
                StartNewPhysics(RemainingTime, Iterations);
                return;
            }
            // A handler called during the move may have chosen a mode that is neither walking nor
            // falling.
            if (!IsMovingOnGround())
            {
                StartNewPhysics(RemainingTime, Iterations);
                return;
            }
        }

        // StepUp has already searched the floor at the place it reached, so its result is used
        // instead of a second search.
        if (StepDownResult.bComputedFloor) CurrentFloor = StepDownResult.FloorResult;
        else FindFloor(UpdatedComponent->GetComponentLocation(), CurrentFloor, bZeroDelta, nullptr);

        const bool bCheckLedges = !CanWalkOffLedges();
        if (bCheckLedges && !CurrentFloor.IsWalkableFloor())
        {
            // Not allowed off this ledge: try along it instead, else stay.
            const FVector GravDir(0.0, 0.0, -1.0);
            const FVector NewDelta = bTriedLedgeMove ? FVector::ZeroVector : GetLedgeMove(OldLocation, Delta, GravDir);
            // The move is undone, floor included, so that the character stands where it did before
            // the step, with a floor that fits that place.
            UpdatedComponent->SetWorldLocation(OldLocation);
            CurrentFloor = OldFloor;
            if (!NewDelta.IsZero())
            {
                // The time is handed back for the second try along the ledge. The iteration stays
                // counted, so the loop is still bounded.
                RemainingTime += TimeTick;
                Velocity = NewDelta / static_cast<double>(TimeTick);
                bTriedLedgeMove = true;
                continue;
            }
            Velocity = FVector::ZeroVector;
            RemainingTime = 0.0f;
            break;
        }

        if (CurrentFloor.IsWalkableFloor())
        {
            AdjustFloorHeight();
            // The base is what later carries the character along. It is set after
            // AdjustFloorHeight, which may replace the floor hit.
            CharacterOwner->SetBase(CurrentFloor.HitResult.GetComponent());
        }
        else if (CurrentFloor.HitResult.bStartPenetrating && RemainingTime <= 0.0f)
        {
            // Stuck in the floor: push out upward.
            FHitResult Hit(CurrentFloor.HitResult);
            Hit.TraceEnd = Hit.TraceStart + FVector(0.0, 0.0, MAX_FLOOR_DIST);
            const FVector RequestedAdjustment = GetPenetrationAdjustment(Hit);
            ResolvePenetration(RequestedAdjustment, Hit, UpdatedComponent->GetComponentQuat());
            // The character is somewhere else after being pushed out, so the floor found before no
            // longer says where it stands.
            bForceNextFloorCheck = true;
        }

        // No floor to walk on, and not stuck either: the character has gone over an edge.
        if (!CurrentFloor.IsWalkableFloor() && !CurrentFloor.HitResult.bStartPenetrating)
        {
            const bool bMustJump = bZeroDelta;
            if (bMustJump || !bCheckedFall)
            {
                bCheckedFall = true;
                CharacterOwner->OnWalkingOffLedge(OldFloor.HitResult.ImpactNormal, OldFloor.HitResult.Normal, OldLocation, TimeTick);
                // The handler just called may have changed the mode; the fall starts only if it
                // did not.
                if (IsMovingOnGround())
                {
                    StartFalling(Iterations, RemainingTime, TimeTick, Delta, OldLocation);
                    return;
                }
            }
        }

        // The velocity is what the move actually did.
        if (IsMovingOnGround() && !bJustTeleported && !HasAnimRootMotion() && !CurrentRootMotion.HasOverrideVelocity() && TimeTick >= MIN_TICK_TIME)
        {
            // After running into a wall, the velocity thus drops to what was achieved: 5 units in
            // 0.02 seconds leave 250, whatever was asked for. Steps marked as teleports are left
            // out, as their height change would otherwise turn into speed.
            Velocity = (UpdatedComponent->GetComponentLocation() - OldLocation) / static_cast<double>(TimeTick);
            MaintainHorizontalGroundVelocity();
        }
        // Not having moved at all, the character would not get further in the remaining sub-steps
        // either, so the time is given up.
        if (UpdatedComponent->GetComponentLocation() == OldLocation)
        {
            RemainingTime = 0.0f;
            break;
        }
    }
    if (IsMovingOnGround()) MaintainHorizontalGroundVelocity();
}

FVector UCharacterMovementComponent::ComputeGroundMovementDelta(const FVector& Delta, const FHitResult& RampHit, bool bHitFromLineTrace) const
{
    const FVector FloorNormal = RampHit.ImpactNormal;
    const FVector ContactNormal = RampHit.Normal;
    // Only a sloped, walkable floor that was met by the sweep bends the move. On flat ground there
    // is nothing to bend, and the normal of a line trace does not describe the capsule's contact.
    if (FloorNormal.Z < (1.0 - UE_KINDA_SMALL_NUMBER) && FloorNormal.Z > UE_KINDA_SMALL_NUMBER && ContactNormal.Z > UE_KINDA_SMALL_NUMBER &&
        !bHitFromLineTrace && IsWalkable(RampHit))
    {
        // Up or down the ramp, keeping the horizontal speed.
        const double FloorDotDelta = FloorNormal | Delta;
        // The height is chosen so that the move is at right angles to the floor's normal. For the
        // normal (-0.6, 0, 0.8) and a move of (10, 0, 0), the dot product is -6 and the height 6 /
        // 0.8 = 7.5.
        const FVector RampMovement(Delta.X, Delta.Y, -FloorDotDelta / FloorNormal.Z);
        if (bMaintainHorizontalGroundVelocity) return RampMovement;
        // Here the path along the slope keeps its length instead: (10, 0, 7.5) is 12.5 long and is
        // cut to (8, 0, 6).
        return RampMovement.GetSafeNormal() * Delta.Size();
    }
    return Delta;
}

// Moves along the current floor and deals with what is in the way: another ramp is followed, a low
// obstacle is stepped onto, and along anything else the character slides. PercentTimeApplied
// tracks how much of the move is used, so that the later parts get just the rest.
void UCharacterMovementComponent::MoveAlongFloor(const FVector& InVelocity, float DeltaSeconds, FStepDownResult* OutStepDownResult)
{
    if (!CurrentFloor.IsWalkableFloor()) return;
    // The height comes from the floor alone, through ComputeGroundMovementDelta.
    const FVector Delta = FVector(InVelocity.X, InVelocity.Y, 0.0) * static_cast<double>(DeltaSeconds);
    FHitResult Hit;
    FVector RampVector = ComputeGroundMovementDelta(Delta, CurrentFloor.HitResult, CurrentFloor.bLineTrace);
    const FQuat Rotation = UpdatedComponent->GetComponentQuat();
    SafeMoveUpdatedComponent(RampVector, Rotation, true, Hit);
    float LastMoveTimeSlice = DeltaSeconds;

    if (Hit.bStartPenetrating)
    {
        HandleImpact(Hit);
        // The character began inside something and has not moved, so the whole of the move is
        // tried again as a slide.
        SlideAlongSurface(Delta, 1.0f, Hit.Normal, Hit, true);
    }
    else if (Hit.IsValidBlockingHit())
    {
        float PercentTimeApplied = Hit.Time;
        if (Hit.Time > 0.0f && Hit.Normal.Z > UE_KINDA_SMALL_NUMBER && IsWalkable(Hit))
        {
            // Another ramp: move the rest along it.
            const float InitialPercentRemaining = 1.0f - PercentTimeApplied;
            RampVector = ComputeGroundMovementDelta(Delta * static_cast<double>(InitialPercentRemaining), Hit, false);
            LastMoveTimeSlice = InitialPercentRemaining * LastMoveTimeSlice;
            SafeMoveUpdatedComponent(RampVector, Rotation, true, Hit);
            const float SecondHitPercent = Hit.Time * InitialPercentRemaining;
            // Hit.Time of the second move is a share of the rest. With a first hit at 0.4 and a
            // second at 0.5, 0.5 * 0.6 = 0.3 is added, so 0.7 is used and 0.3 is left.
            PercentTimeApplied = FMath::Clamp(PercentTimeApplied + SecondHitPercent, 0.0f, 1.0f);
        }
        // Hit may now be that of the second move. If that one ran freely, nothing is left to step
        // onto or slide along.
        if (Hit.IsValidBlockingHit())
        {
            if (CanStepUp(Hit))
            {
                const FVector GravDir(0.0, 0.0, -1.0);
                // The step gets the flat remainder, not the ramp's, since StepUp finds the height
                // by itself.
                if (!StepUp(GravDir, Delta * static_cast<double>(1.0f - PercentTimeApplied), Hit, OutStepDownResult))
                {
                    HandleImpact(Hit, LastMoveTimeSlice, RampVector);
                    SlideAlongSurface(Delta, 1.0f - PercentTimeApplied, Hit.Normal, Hit, true);
                }
                else
                {
                    // Marks the change of height, so that PhysWalking does not compute a velocity
                    // from it.
                    bJustTeleported |= !bMaintainHorizontalGroundVelocity;
                }
            }
            else
            {
                HandleImpact(Hit, LastMoveTimeSlice, RampVector);
                SlideAlongSurface(Delta, 1.0f - PercentTimeApplied, Hit.Normal, Hit, true);
            }
        }
    }
}

bool UCharacterMovementComponent::CanStepUp(const FHitResult& Hit) const
{
    // A falling character does not climb; it lands or slides instead.
    if (!Hit.IsValidBlockingHit() || MovementMode == MOVE_Falling) return false;
    return true;
}

// Tells whether a contact lies under the capsule rather than at its rim. Only the horizontal
// distance from the axis counts, and it must be below the radius less SWEEP_EDGE_REJECT_DISTANCE.
// A contact further out comes from brushing against a side, and must not count as a floor.
bool UCharacterMovementComponent::IsWithinEdgeTolerance(const FVector& CapsuleLocation, const FVector& TestImpactPoint, float CapsuleRadius) const
{
    const double DistFromCenterSq = (TestImpactPoint - CapsuleLocation).SizeSquared2D();
    const double ReducedRadius = FMath::Max(static_cast<double>(SWEEP_EDGE_REJECT_DISTANCE + UE_KINDA_SMALL_NUMBER),
                                            static_cast<double>(CapsuleRadius - SWEEP_EDGE_REJECT_DISTANCE));
    return DistFromCenterSq < ReducedRadius * ReducedRadius;
}

// Tries to climb an obstacle by moving up, forward and down again. If one of the three fails or
// the place reached is no good, the capsule goes back to where it was and the caller slides along
// the obstacle instead. A result of true means that the move is done, or that a fall has begun,
// and the caller has nothing more to do.
bool UCharacterMovementComponent::StepUp(const FVector& GravDir, const FVector& Delta, const FHitResult& InHit, FStepDownResult* OutStepDownResult)
{
    UCapsuleComponent* Capsule = GetCapsule();
    if (!Capsule || !CanStepUp(InHit) || MaxStepHeight <= 0.0f) return false;
    const FVector OldLocation = UpdatedComponent->GetComponentLocation();
    const FQuat Rotation = UpdatedComponent->GetComponentQuat();
    const float PawnRadius = Capsule->GetScaledCapsuleRadius();
    const float PawnHalfHeight = Capsule->GetScaledCapsuleHalfHeight();

    // Do not step up when the hit is on the upper half sphere.
    const double InitialImpactZ = InHit.ImpactPoint.Z;
    // With a half height of 88 and a radius of 34, an impact more than 54 above the centre is out
    // of reach for a step.
    if (InitialImpactZ > OldLocation.Z + (PawnHalfHeight - PawnRadius)) return false;
    if (GravDir.IsZero()) return false;

    float StepTravelUpHeight = MaxStepHeight;
    float StepTravelDownHeight = StepTravelUpHeight;
    double PawnInitialFloorBaseZ = OldLocation.Z - PawnHalfHeight;
    double PawnFloorPointZ = PawnInitialFloorBaseZ;
    if (IsMovingOnGround() && CurrentFloor.IsWalkableFloor())
    {
        // The floor distance counts against the step height.
        const float FloorDist = FMath::Max(0.0f, CurrentFloor.GetDistanceToFloor());
        // The capsule floats a little above the floor, and heights are measured from the floor
        // itself.
        PawnInitialFloorBaseZ -= FloorDist;
        // Hovering 2 units above the floor with a step height of 45, the capsule goes up by 43, so
        // that it clears 45 units and no more.
        StepTravelUpHeight = FMath::Max(StepTravelUpHeight - FloorDist, 0.0f);
        // The way down is longer than the way up, so that a floor at the old level is still
        // reached in spite of the gap.
        StepTravelDownHeight = MaxStepHeight + MAX_FLOOR_DIST * 2.0f;
        const bool bHitVerticalFace = !IsWithinEdgeTolerance(InHit.Location, InHit.ImpactPoint, PawnRadius);
        // The impact point of the floor is the better measure, but just if the floor came from a
        // sweep and the obstacle was not met at the rim; otherwise the height follows from the
        // capsule's base and the floor distance.
        if (!CurrentFloor.bLineTrace && !bHitVerticalFace) PawnFloorPointZ = CurrentFloor.HitResult.ImpactPoint.Z;
        else PawnFloorPointZ -= CurrentFloor.FloorDist;
    }
    // Nothing to step onto below the capsule's base.
    if (InitialImpactZ <= PawnInitialFloorBaseZ) return false;

    const auto Revert = [&] { UpdatedComponent->SetWorldLocationAndRotation(OldLocation, Rotation.Rotator()); };

    // Up.
    FHitResult SweepUpHit;
    // An obstacle above ends the way up early, which is no failure: the step goes on from the
    // height reached.
    MoveUpdatedComponent(-GravDir * static_cast<double>(StepTravelUpHeight), Rotation, true, &SweepUpHit);
    if (SweepUpHit.bStartPenetrating)
    {
        Revert();
        return false;
    }
    // Forward.
    FHitResult Hit;
    MoveUpdatedComponent(Delta, Rotation, true, &Hit);
    if (Hit.bBlockingHit)
    {
        if (Hit.bStartPenetrating)
        {
            Revert();
            return false;
        }
        // A ceiling counts as an impact only if the way forward was blocked as well.
        if (SweepUpHit.bBlockingHit) HandleImpact(SweepUpHit);
        HandleImpact(Hit);
        // The mode is tested again after the impacts. If the character falls by now, the step
        // counts as dealt with, so the caller does not slide as well.
        if (IsFalling()) return true;
        const float ForwardHitTime = Hit.Time;
        const float ForwardSlideAmount = SlideAlongSurface(Delta, 1.0f - Hit.Time, Hit.Normal, Hit, true);
        if (IsFalling())
        {
            Revert();
            return false;
        }
        // Neither forward nor sideways was anything gained, so the step led nowhere.
        if (ForwardHitTime == 0.0f && ForwardSlideAmount == 0.0f)
        {
            Revert();
            return false;
        }
    }
    // Down.
    MoveUpdatedComponent(GravDir * static_cast<double>(StepTravelDownHeight), Rotation, true, &Hit);
    if (Hit.bStartPenetrating)
    {
        Revert();
        return false;
    }
    FStepDownResult StepDownResult;
    if (Hit.IsValidBlockingHit())
    {
        const double DeltaZ = Hit.ImpactPoint.Z - PawnFloorPointZ;
        // The climb is checked again from the old floor to the new one, because the capsule can
        // rest higher than the allowed step on a rounded or sloped contact.
        if (DeltaZ > MaxStepHeight)
        {
            Revert();
            return false;
        }
        if (!IsWalkable(Hit))
        {
            // Not onto an unwalkable surface facing us, nor higher than we started.
            const bool bNormalTowardsMe = (Delta | Hit.ImpactNormal) < 0.0;
            if (bNormalTowardsMe || Hit.Location.Z > OldLocation.Z)
            {
                Revert();
                return false;
            }
        }
        // The capsule would hang on an edge by its rim and slip off in the next step.
        if (!IsWithinEdgeTolerance(Hit.Location, Hit.ImpactPoint, PawnRadius))
        {
            Revert();
            return false;
        }
        if (DeltaZ > 0.0 && !CanStepUp(Hit))
        {
            Revert();
            return false;
        }
        if (OutStepDownResult)
        {
            // The sweep just made is passed on, so the floor search can often do without another
            // one.
            FindFloor(UpdatedComponent->GetComponentLocation(), StepDownResult.FloorResult, false, &Hit);
            // Higher than before and with no floor found there, so the character would be left
            // standing on air.
            if (Hit.Location.Z > OldLocation.Z && !StepDownResult.FloorResult.bBlockingHit)
            {
                Revert();
                return false;
            }
            // Set only when the floor was really looked for. If the way down met nothing, the
            // caller searches by itself and may start a fall.
            StepDownResult.bComputedFloor = true;
        }
    }
    if (OutStepDownResult) *OutStepDownResult = StepDownResult;
    bJustTeleported |= !bMaintainHorizontalGroundVelocity;
    return true;
}

// Checks that a side step ends on walkable ground: a sweep sideways, and if that is free, one
// downward by a little more than a step. Meeting a walkable slope on the way sideways is accepted
// too, while a wall is not.
bool UCharacterMovementComponent::CheckLedgeDirection(const FVector& OldLocation, const FVector& SideStep, const FVector& GravDir) const
{
    UCapsuleComponent* Capsule = GetCapsule();
    if (!Capsule) return false;
    const FVector SideDest = OldLocation + SideStep;
    const FCollisionShape Shape = Capsule->GetCollisionShape();
    FHitResult Result;
    SweepShape(OldLocation, SideDest, UpdatedComponent->GetComponentQuat(), Shape, Result);
    if (!Result.bBlockingHit || IsWalkable(Result))
    {
        if (!Result.bBlockingHit)
        {
            SweepShape(SideDest, SideDest + GravDir * static_cast<double>(MaxStepHeight + 2.4f), UpdatedComponent->GetComponentQuat(), Shape, Result);
        }
        // A time of 1 means that the sweep ran to its end without finding ground.
        if (Result.Time < 1.0f && IsWalkable(Result)) return true;
    }
    return false;
}

// Turns the move by a quarter turn, keeping its length, and tries both sides: (3, 4) gives (4, -3)
// first, then (-4, 3). Zero means that neither side has ground, and PhysWalking then stops the
// character.
FVector UCharacterMovementComponent::GetLedgeMove(const FVector& OldLocation, const FVector& Delta, const FVector& GravDir) const
{
    if (Delta.IsZero()) return FVector::ZeroVector;
    FVector SideDir(Delta.Y, -1.0 * Delta.X, 0.0);
    if (CheckLedgeDirection(OldLocation, SideDir, GravDir)) return SideDir;
    SideDir *= -1.0;
    if (CheckLedgeDirection(OldLocation, SideDir, GravDir)) return SideDir;
    return FVector::ZeroVector;
}

void UCharacterMovementComponent::StartFalling(int32 Iterations, float remainingTime, float timeTick, const FVector& Delta, const FVector& subLoc)
{
    const double DesiredDist = Delta.Size();
    const double ActualDist = (UpdatedComponent->GetComponentLocation() - subLoc).Size2D();
    // The part of the step that was not walked is spent falling. Having covered 5 of 10 units in
    // 0.02 seconds, the character gets 0.01 seconds more. A character that stood still gets no
    // time, so only its mode changes and the fall begins with the next update.
    remainingTime = DesiredDist < UE_KINDA_SMALL_NUMBER ? 0.0f
                                                        : remainingTime + static_cast<float>(timeTick * (1.0 - FMath::Min(1.0, ActualDist / DesiredDist)));
    if (IsMovingOnGround()) SetMovementMode(MOVE_Falling);
    StartNewPhysics(remainingTime, Iterations);
}

// ---- Floors.

void UCharacterMovementComponent::SetWalkableFloorAngle(float InWalkableFloorAngle)
{
    // The setters keep the angle and its cosine in step. An angle of 60 degrees gives 0.5, and a
    // floor is walkable when its normal's Z is at least that.
    WalkableFloorAngle = FMath::Clamp(InWalkableFloorAngle, 0.0f, 90.0f);
    WalkableFloorZ = static_cast<float>(FMath::Cos(FMath::DegreesToRadians(static_cast<double>(WalkableFloorAngle))));
}

void UCharacterMovementComponent::SetWalkableFloorZ(float InWalkableFloorZ)
{
    WalkableFloorZ = FMath::Clamp(InWalkableFloorZ, 0.0f, 1.0f);
    // The reverse way: from the cosine back to the angle, so 0.5 gives 60 degrees.
    WalkableFloorAngle = static_cast<float>(FMath::RadiansToDegrees(FMath::Acos(static_cast<double>(WalkableFloorZ))));
}

bool UCharacterMovementComponent::IsWalkable(const FHitResult& Hit) const
{
    if (!Hit.IsValidBlockingHit()) return false;
    // Walls and overhangs are refused even when the limit is set to 90 degrees, where
    // WalkableFloorZ is about 0.
    if (Hit.ImpactNormal.Z < UE_KINDA_SMALL_NUMBER) return false;
    return Hit.ImpactNormal.Z >= WalkableFloorZ;
}

void UCharacterMovementComponent::FindFloor(const FVector& CapsuleLocation, FFindFloorResult& OutFloorResult, bool bCanUseCachedLocation,
                                            const FHitResult* DownwardSweepResult) const
{
    OutFloorResult.Clear();
    UCapsuleComponent* Capsule = GetCapsule();
    if (!Capsule) return;
    const float PawnRadius = Capsule->GetScaledCapsuleRadius();
    // Moving on ground the floor is looked for a step below; falling, only what the capsule nearly touches.
    const float HeightCheckAdjust = IsMovingOnGround() ? MAX_FLOOR_DIST + KindaSmall : -MAX_FLOOR_DIST;
    // On the ground the reach is a bit more than a step, so that walking down a step does not
    // start a fall. In other modes it is MaxStepHeight less MAX_FLOOR_DIST, and MAX_FLOOR_DIST at
    // the least.
    const float FloorSweepTraceDist = FMath::Max(MAX_FLOOR_DIST, MaxStepHeight + HeightCheckAdjust);
    const float FloorLineTraceDist = FloorSweepTraceDist;
    ComputeFloorDist(CapsuleLocation, FloorLineTraceDist, FloorSweepTraceDist, OutFloorResult, PawnRadius, DownwardSweepResult);
}

// Finds how far below the capsule the floor is and whether it can be walked on. It tries the
// caller's sweep first, then a sweep of its own, then a narrower one if that met an edge, and at
// last a line from the centre. It returns at the first walkable result; otherwise the result keeps
// what was hit, marked as not walkable.
void UCharacterMovementComponent::ComputeFloorDist(const FVector& CapsuleLocation, float LineDistance, float SweepDistance,
                                                   FFindFloorResult& OutFloorResult, float SweepRadius, const FHitResult* DownwardSweepResult) const
{
    OutFloorResult.Clear();
    UCapsuleComponent* Capsule = GetCapsule();
    if (!Capsule) return;
    const float PawnRadius = Capsule->GetScaledCapsuleRadius();
    const float PawnHalfHeight = Capsule->GetScaledCapsuleHalfHeight();
    const FQuat Rotation = UpdatedComponent->GetComponentQuat();

    // A downward sweep just made can stand in for a new one.
    if (DownwardSweepResult && DownwardSweepResult->IsValidBlockingHit())
    {
        // The sweep must have gone straight down, as the distance below is read from the
        // difference in height alone.
        if (DownwardSweepResult->TraceStart.Z > DownwardSweepResult->TraceEnd.Z &&
            (DownwardSweepResult->TraceStart - DownwardSweepResult->TraceEnd).SizeSquared2D() <= UE_KINDA_SMALL_NUMBER)
        {
            if (IsWithinEdgeTolerance(DownwardSweepResult->Location, DownwardSweepResult->ImpactPoint, PawnRadius))
            {
                const bool bIsWalkable = IsWalkable(*DownwardSweepResult);
                const float FloorDist = static_cast<float>(CapsuleLocation.Z - DownwardSweepResult->Location.Z);
                OutFloorResult.SetFromSweep(*DownwardSweepResult, FloorDist, bIsWalkable);
                // An unwalkable result is not final, since the searches below may still find
                // walkable ground.
                if (bIsWalkable) return;
            }
        }
    }
    // The line is meant to settle what the sweep has found, so a request with a sweep shorter than
    // the line is not handled.
    if (SweepDistance < LineDistance) return;

    if (SweepDistance > 0.0f && SweepRadius > 0.0f)
    {
        // A slightly shorter capsule, so that the sweep does not start touching the floor.
        const float ShrinkScale = 0.9f;
        const float ShrinkScaleOverlap = 0.1f;
        // With a half height of 88 and a radius of 34, this is 54 * 0.1 = 5.4. The capsule is made
        // 5.4 shorter and the way 5.4 longer, so the lowest point reached stays the same.
        float ShrinkHeight = (PawnHalfHeight - PawnRadius) * (1.0f - ShrinkScale);
        float TraceDist = SweepDistance + ShrinkHeight;
        FCollisionShape CapsuleShape = FCollisionShape::MakeCapsule(SweepRadius, PawnHalfHeight - ShrinkHeight);
        FHitResult Hit;
        bool bBlockingHit = SweepShape(CapsuleLocation, CapsuleLocation + FVector(0.0, 0.0, -TraceDist), Rotation, CapsuleShape, Hit);
        if (bBlockingHit)
        {
            // An edge or a start in contact: again with a narrower capsule.
            if (Hit.bStartPenetrating || !IsWithinEdgeTolerance(CapsuleLocation, Hit.ImpactPoint, CapsuleShape.GetCapsuleRadius()))
            {
                // A narrower capsule no longer touches the wall or edge at the side, so it can
                // find the floor below.
                const float NarrowRadius = FMath::Max(0.0f, CapsuleShape.GetCapsuleRadius() - SWEEP_EDGE_REJECT_DISTANCE - KindaSmall);
                if (NarrowRadius > KindaSmall)
                {
                    // Much shorter this time: 54 * 0.9 = 48.6, which leaves a half height of 39.4.
                    // The half height is never taken below the radius.
                    ShrinkHeight = (PawnHalfHeight - PawnRadius) * (1.0f - ShrinkScaleOverlap);
                    TraceDist = SweepDistance + ShrinkHeight;
                    CapsuleShape = FCollisionShape::MakeCapsule(NarrowRadius, FMath::Max(PawnHalfHeight - ShrinkHeight, NarrowRadius));
                    bBlockingHit = SweepShape(CapsuleLocation, CapsuleLocation + FVector(0.0, 0.0, -TraceDist), Rotation, CapsuleShape, Hit);
                }
            }
            if (bBlockingHit && Hit.bStartPenetrating)
            {
                // Still inside something. The hit is kept for the caller, as PhysWalking uses it
                // to push the character out.
                OutFloorResult.bBlockingHit = true;
                OutFloorResult.HitResult = Hit;
            }
            if (bBlockingHit && !Hit.bStartPenetrating)
            {
                // The extra length is taken off again. With a way of 55.4 and a hit at 0.1, the
                // distance is 5.54 - 5.4 = 0.14. It is negative if the capsule is slightly in the
                // floor, and limited to MAX_FLOOR_DIST so that one correction stays small.
                const float SweepResult = FMath::Max(-MAX_FLOOR_DIST, Hit.Time * TraceDist - ShrinkHeight);
                // Stored as unwalkable at first; the test below turns it into a walkable floor.
                OutFloorResult.SetFromSweep(Hit, SweepResult, false);
                if (Hit.IsValidBlockingHit() && IsWalkable(Hit) && SweepResult <= SweepDistance)
                {
                    OutFloorResult.bWalkableFloor = true;
                    return;
                }
            }
        }
    }
    // Nothing below: no line needed.
    if (!OutFloorResult.bBlockingHit && !OutFloorResult.HitResult.bStartPenetrating)
    {
        // No floor within reach: the distance is at least what was searched.
        OutFloorResult.FloorDist = SweepDistance;
        return;
    }
    // The sweep met an edge or something unwalkable: a line from the centre decides.
    if (LineDistance > 0.0f)
    {
        // The line starts in the capsule's centre, so the half height is added to its length here
        // and taken off the result below.
        const float ShrinkHeight = PawnHalfHeight;
        const FVector LineTraceStart = CapsuleLocation;
        const float TraceDist = LineDistance + ShrinkHeight;
        FHitResult Hit;
        const bool bBlockingHit = SweepShape(LineTraceStart, LineTraceStart + FVector(0.0, 0.0, -TraceDist), FQuat::Identity, FCollisionShape(), Hit);
        // A hit at time 0 means that the centre itself is inside something, which says nothing of
        // a floor below.
        if (bBlockingHit && Hit.Time > 0.0f)
        {
            const float LineResult = FMath::Max(-MAX_FLOOR_DIST, Hit.Time * TraceDist - ShrinkHeight);
            OutFloorResult.bBlockingHit = true;
            if (LineResult <= LineDistance && IsWalkable(Hit))
            {
                // Both distances are handed over, the sweep's and the line's. AdjustFloorHeight
                // decides which of them to go by.
                OutFloorResult.SetFromLineTrace(Hit, OutFloorResult.FloorDist, LineResult, true);
                return;
            }
        }
    }
    OutFloorResult.bWalkableFloor = false;
}

// Keeps the gap between capsule and floor between MIN_FLOOR_DIST and MAX_FLOOR_DIST by moving it
// to the middle of that range. Touching the floor would block the next sweep at its start, while
// too large a gap lets the character hover down slopes.
void UCharacterMovementComponent::AdjustFloorHeight()
{
    if (!CurrentFloor.IsWalkableFloor()) return;
    float OldFloorDist = CurrentFloor.FloorDist;
    if (CurrentFloor.bLineTrace)
    {
        // The capsule rests on an edge while the ground under its centre is lower. Going down to
        // that ground is not possible, so it stays where it is.
        if (OldFloorDist < MIN_FLOOR_DIST && CurrentFloor.LineDist >= MIN_FLOOR_DIST) return;
        OldFloorDist = CurrentFloor.LineDist;
    }
    if (OldFloorDist < MIN_FLOOR_DIST || OldFloorDist > MAX_FLOOR_DIST)
    {
        const double InitialZ = UpdatedComponent->GetComponentLocation().Z;
        const float AvgFloorDist = (MIN_FLOOR_DIST + MAX_FLOOR_DIST) * 0.5f;
        // Positive means up. A gap of 0 raises the capsule by the average distance, and a gap of
        // 10 lowers it by 10 less that distance.
        const float MoveDist = AvgFloorDist - OldFloorDist;
        FHitResult AdjustHit;
        SafeMoveUpdatedComponent(FVector(0.0, 0.0, MoveDist), UpdatedComponent->GetComponentQuat(), true, AdjustHit);
        if (!AdjustHit.IsValidBlockingHit())
        {
            CurrentFloor.FloorDist += MoveDist;
        }
        else if (MoveDist > 0.0f)
        {
            // The way up was blocked, so just the height really gained is added to the gap.
            CurrentFloor.FloorDist += static_cast<float>(UpdatedComponent->GetComponentLocation().Z - InitialZ);
        }
        else
        {
            // The way down met something nearer than the known floor. If that can be walked on, it
            // becomes the floor.
            CurrentFloor.FloorDist = static_cast<float>(UpdatedComponent->GetComponentLocation().Z - AdjustHit.Location.Z);
            if (IsWalkable(AdjustHit)) CurrentFloor.SetFromSweep(AdjustHit, CurrentFloor.FloorDist, true);
        }
        // This correction is not motion of the character, and PhysWalking must not read it as
        // velocity.
        bJustTeleported |= !bMaintainHorizontalGroundVelocity;
    }
}

// ---- Falling.

bool UCharacterMovementComponent::IsValidLandingSpot(const FVector& CapsuleLocation, const FHitResult& Hit) const
{
    if (!Hit.bBlockingHit) return false;
    UCapsuleComponent* Capsule = GetCapsule();
    if (!Capsule) return false;
    if (!Hit.bStartPenetrating)
    {
        if (!IsWalkable(Hit)) return false;
        const float PawnRadius = Capsule->GetScaledCapsuleRadius();
        const float PawnHalfHeight = Capsule->GetScaledCapsuleHalfHeight();
        // Landing needs the lower half sphere to touch.
        const double LowerHemisphereZ = Hit.Location.Z - PawnHalfHeight + PawnRadius;
        // With the capsule's centre at 88, a half height of 88 and a radius of 34, the lower half
        // sphere ends at 34. An impact at that height or above is a touch at the side.
        if (Hit.ImpactPoint.Z >= LowerHemisphereZ) return false;
        if (!IsWithinEdgeTolerance(Hit.Location, Hit.ImpactPoint, PawnRadius)) return false;
    }
    else if (Hit.Normal.Z < UE_KINDA_SMALL_NUMBER)
    {
        // Stuck in a wall or a ceiling, which is no place to land. If stuck in something that
        // pushes upward, the floor search below decides.
        return false;
    }
    FFindFloorResult FloorResult;
    // The hit is passed along, so a straight fall needs no further sweep.
    FindFloor(CapsuleLocation, FloorResult, false, &Hit);
    return FloorResult.IsWalkableFloor();
}

// Falls in sub-steps. Each adds air control and gravity to the velocity, moves, and looks at what
// was hit: a landing spot ends the fall, while a wall deflects the move, a second wall deflects it
// again, and getting stuck counts as a landing. Time not used at a landing goes on to the ground
// mode through ProcessLanded.
void UCharacterMovementComponent::PhysFalling(float deltaTime, int32 Iterations)
{
    if (deltaTime < MIN_TICK_TIME || !CharacterOwner || !UpdatedComponent) return;
    FVector FallAcceleration = GetFallingLateralAcceleration(deltaTime);
    FallAcceleration.Z = 0.0;
    float RemainingTime = deltaTime;
    while (RemainingTime >= MIN_TICK_TIME && Iterations < MaxSimulationIterations)
    {
        ++Iterations;
        const float TimeTick = GetSimulationTimeStep(RemainingTime, Iterations);
        RemainingTime -= TimeTick;
        const FQuat PawnRotation = UpdatedComponent->GetComponentQuat();
        bJustTeleported = false;
        RestorePreAdditiveRootMotionVelocity();
        const FVector OldVelocity = Velocity;

        // Horizontal: the input as air control.
        if (!HasAnimRootMotion() && !CurrentRootMotion.HasOverrideVelocity())
        {
            const FVector SavedAcceleration = Acceleration;
            Acceleration = FallAcceleration;
            // CalcVelocity would count the falling speed against the walking limit and brake it.
            // With Z taken out and put back, the limit holds for the horizontal motion alone.
            Velocity.Z = 0.0;
            CalcVelocity(TimeTick, FallingLateralFriction, false, GetMaxBrakingDeceleration());
            Velocity.Z = OldVelocity.Z;
            // The caller's acceleration is put back, because the rotation reads it later on.
            Acceleration = SavedAcceleration;
        }

        // Vertical: gravity, except while a held jump still pushes.
        const FVector Gravity(0.0, 0.0, GetGravityZ());
        float GravityTime = TimeTick;
        if (CharacterOwner->JumpForceTimeRemaining > 0.0f)
        {
            const float JumpForceTime = FMath::Min(CharacterOwner->JumpForceTimeRemaining, TimeTick);
            // Gravity acts for just the part of the step after the push ends. With 0.01 seconds of
            // push left in a step of 0.025, it acts for 0.015 seconds.
            GravityTime = bApplyGravityWhileJumping ? TimeTick : FMath::Max(0.0f, TimeTick - JumpForceTime);
            CharacterOwner->JumpForceTimeRemaining -= JumpForceTime;
            // The push is over, so holding the key on has no further effect. The jump count stays,
            // as the character is still falling.
            if (CharacterOwner->JumpForceTimeRemaining <= 0.0f) CharacterOwner->ResetJumpState();
        }
        Velocity = NewFallVelocity(Velocity, Gravity, GravityTime);
        ApplyRootMotionToVelocity(TimeTick);

        // The step goes by the mean of the old and new velocity.
        FVector Adjusted = 0.5 * (OldVelocity + Velocity) * static_cast<double>(TimeTick);
        FHitResult Hit;
        // Starting at rest with gravity 1000 and a step of 0.02, the new speed is 20 and the way
        // 0.5 * 20 * 0.02 = 0.2, which is exact for constant gravity.
        SafeMoveUpdatedComponent(Adjusted, PawnRotation, true, Hit);
        if (!UpdatedComponent || !CharacterOwner) return;

        float LastMoveTimeSlice = TimeTick;
        // The time left of this step after the hit, which is given back on landing or spent on the
        // slide.
        float SubTimeTickRemaining = TimeTick * (1.0f - Hit.Time);
        if (Hit.bBlockingHit)
        {
            if (IsValidLandingSpot(UpdatedComponent->GetComponentLocation(), Hit))
            {
                RemainingTime += SubTimeTickRemaining;
                ProcessLanded(Hit, RemainingTime, Iterations);
                return;
            }
            // Maybe the floor below makes this a landing after all.
            if (!Hit.bStartPenetrating)
            {
                FFindFloorResult FloorResult;
                FindFloor(UpdatedComponent->GetComponentLocation(), FloorResult, false);
                // The capsule may have brushed a wall while the ground is already right below it.
                if (FloorResult.IsWalkableFloor() && IsValidLandingSpot(UpdatedComponent->GetComponentLocation(), FloorResult.HitResult))
                {
                    RemainingTime += SubTimeTickRemaining;
                    ProcessLanded(FloorResult.HitResult, RemainingTime, Iterations);
                    return;
                }
            }
            HandleImpact(Hit, LastMoveTimeSlice, Adjusted);
            // If the impact ended the fall, the mode chosen there must not be overruled by a
            // slide.
            if (!IsFalling()) return;

            // Deflect along what was hit, using the final velocity.
            Adjusted = Velocity * static_cast<double>(TimeTick);
            // The second move overwrites Hit, but both surfaces are needed to tell a corner or a
            // ditch.
            const FVector OldHitNormal = Hit.Normal;
            const FVector OldHitImpactNormal = Hit.ImpactNormal;
            FVector Delta = ComputeSlideVector(Adjusted, 1.0f - Hit.Time, OldHitNormal, Hit);
            if (SubTimeTickRemaining > UE_KINDA_SMALL_NUMBER && !bJustTeleported && !HasAnimRootMotion())
            {
                // The velocity follows the deflected way, so speed into the wall is lost rather
                // than saved up.
                Velocity = Delta / static_cast<double>(SubTimeTickRemaining);
            }
            // A slide that leads back against the motion is not made, or the character would
            // tremble in a corner.
            if (SubTimeTickRemaining > UE_KINDA_SMALL_NUMBER && (Delta | Adjusted) > 0.0)
            {
                SafeMoveUpdatedComponent(Delta, PawnRotation, true, Hit);
                if (Hit.bBlockingHit)
                {
                    LastMoveTimeSlice = SubTimeTickRemaining;
                    SubTimeTickRemaining = SubTimeTickRemaining * (1.0f - Hit.Time);
                    if (IsValidLandingSpot(UpdatedComponent->GetComponentLocation(), Hit))
                    {
                        RemainingTime += SubTimeTickRemaining;
                        ProcessLanded(Hit, RemainingTime, Iterations);
                        return;
                    }
                    HandleImpact(Hit, LastMoveTimeSlice, Delta);
                    if (!IsFalling()) return;
                    // Changes Delta so that it fits both surfaces, as sliding along the second
                    // alone could lead back into the first.
                    TwoWallAdjust(Delta, Hit, OldHitNormal);
                    if (SubTimeTickRemaining > UE_KINDA_SMALL_NUMBER && !bJustTeleported && !HasAnimRootMotion())
                    {
                        FVector NewVelocity = Delta / static_cast<double>(SubTimeTickRemaining);
                        // A wall must not push up faster than the character rose before.
                        if (OldVelocity.Z <= 0.0 && NewVelocity.Z > 0.0) NewVelocity.Z = 0.0;
                        Velocity = NewVelocity;
                    }
                    // In a ditch between two slopes.
                    const bool bDitch = OldHitImpactNormal.Z > 0.0 && Hit.ImpactNormal.Z > 0.0 && FMath::Abs(Delta.Z) <= UE_KINDA_SMALL_NUMBER &&
                                        (Hit.ImpactNormal | OldHitImpactNormal) < 0.0;
                    SafeMoveUpdatedComponent(Delta, PawnRotation, true, Hit);
                    if (Hit.Time == 0.0f)
                    {
                        // Stuck: try a side step.
                        FVector SideDelta = (OldHitNormal + Hit.ImpactNormal).GetSafeNormal2D();
                        // The two normals cancel out between facing walls, so the way along the
                        // first wall is taken instead.
                        if (SideDelta.IsNearlyZero()) SideDelta = FVector(OldHitNormal.Y, -OldHitNormal.X, 0.0).GetSafeNormal();
                        SafeMoveUpdatedComponent(SideDelta, PawnRotation, true, Hit);
                    }
                    // In a ditch or wedged in, no landing spot would ever be found and the
                    // character would fall on the spot for ever. It is treated as landed, and the
                    // time left is dropped.
                    if (bDitch || IsValidLandingSpot(UpdatedComponent->GetComponentLocation(), Hit) || Hit.Time == 0.0f)
                    {
                        RemainingTime = 0.0f;
                        ProcessLanded(Hit, RemainingTime, Iterations);
                        return;
                    }
                }
            }
        }
        // A tiny sideways drift is cut to zero, so a straight fall stays straight.
        if (Velocity.SizeSquared2D() <= UE_KINDA_SMALL_NUMBER * 10.0)
        {
            Velocity.X = 0.0;
            Velocity.Y = 0.0;
        }
    }
}

// The character is told first, while its mode is still falling. If its handler picks another mode,
// that choice stands; otherwise the ground mode is set. The remaining time then runs in whichever
// mode is active.
void UCharacterMovementComponent::ProcessLanded(const FHitResult& Hit, float remainingTime, int32 Iterations)
{
    if (CharacterOwner) CharacterOwner->Landed(Hit);
    if (IsFalling()) SetPostLandedPhysics(Hit);
    StartNewPhysics(remainingTime, Iterations);
}

void UCharacterMovementComponent::SetPostLandedPhysics(const FHitResult& Hit)
{
    if (DefaultLandMovementMode == MOVE_Walking || DefaultLandMovementMode == MOVE_NavWalking || DefaultLandMovementMode == MOVE_Falling)
    {
        // Returns to the ground mode last used, walking or nav walking. A default of falling is
        // treated the same way, as returning to it would mean never landing.
        SetMovementMode(GroundMovementMode);
    }
    else
    {
        SetDefaultMovementMode();
    }
}

// ---- Swimming, flying, custom.

void UCharacterMovementComponent::PhysSwimming(float deltaTime, int32 Iterations)
{
    if (deltaTime < MIN_TICK_TIME || !UpdatedComponent) return;
    const float Depth = ImmersionDepth();
    const float NetFluidFriction = GetSwimmingFluidFriction(Depth);
    // The deeper the body is, the more it is lifted, so a floating character settles at some
    // depth.
    const float NetBuoyancy = Buoyancy * Depth;
    if (Velocity.Z > 0.33 * MaxSwimSpeed && NetBuoyancy != 0.0f)
    {
        // Rising toward the surface slows down.
        Velocity.Z = FMath::Max(0.33 * MaxSwimSpeed, Velocity.Z * Depth * Depth);
    }
    else if (Depth < 0.65f)
    {
        // Near the surface the character cannot push up much.
        Velocity.Z = FMath::Min(0.1 * MaxSwimSpeed, Velocity.Z);
    }
    const FVector OldLocation = UpdatedComponent->GetComponentLocation();
    RestorePreAdditiveRootMotionVelocity();
    if (!HasAnimRootMotion() && !CurrentRootMotion.HasOverrideVelocity())
    {
        // Fluid drag is switched on here, so the velocity fades even while the character swims.
        CalcVelocity(deltaTime, NetFluidFriction, true, GetMaxBrakingDeceleration());
    }
    // Lift works against gravity. At a net value of 1 the two cancel out, below it the character
    // sinks, and above it the character rises.
    Velocity.Z += GetGravityZ() * deltaTime * (1.0f - NetBuoyancy);
    ApplyRootMotionToVelocity(deltaTime);
    ApplyWaterFlow(deltaTime);

    const FQuat Rotation = UpdatedComponent->GetComponentQuat();
    const FVector Adjusted = Velocity * static_cast<double>(deltaTime);
    FHitResult Hit;
    SafeMoveUpdatedComponent(Adjusted, Rotation, true, Hit);
    if (Hit.Time < 1.0f)
    {
        // A low wall: step out of the water onto it.
        const FVector GravDir(0.0, 0.0, -1.0);
        const double UpDown = GravDir | Velocity.GetSafeNormal();
        bool bSteppedUp = false;
        // The obstacle must be nearly upright and the motion mostly level. Diving steeply or
        // rising is not taken as trying to climb out.
        if (FMath::Abs(Hit.ImpactNormal.Z) < 0.2 && UpDown < 0.5 && UpDown > -0.2 && CanStepUp(Hit))
        {
            const double SavedZ = Velocity.Z;
            // A small upward speed stands in while the step is made, and the real one is put back
            // afterwards.
            Velocity.Z = 1.0;
            bSteppedUp = StepUp(GravDir, Adjusted * static_cast<double>(1.0f - Hit.Time), Hit);
            Velocity.Z = SavedZ;
        }
        if (!bSteppedUp)
        {
            HandleImpact(Hit, deltaTime, Adjusted);
            SlideAlongSurface(Adjusted, 1.0f - Hit.Time, Hit.Normal, Hit, true);
        }
    }
    if (!HasAnimRootMotion() && !bJustTeleported && deltaTime > 0.0001f)
    {
        // The velocity becomes what was covered, so swimming against a wall does not build up
        // speed.
        Velocity = (UpdatedComponent->GetComponentLocation() - OldLocation) / static_cast<double>(deltaTime);
    }
}

void UCharacterMovementComponent::PhysFlying(float deltaTime, int32 Iterations)
{
    if (deltaTime < MIN_TICK_TIME || !UpdatedComponent) return;
    RestorePreAdditiveRootMotionVelocity();
    if (!HasAnimRootMotion() && !CurrentRootMotion.HasOverrideVelocity())
    {
        // Flying is treated as moving in a thin fluid: a friction of 0.15 both turns the velocity
        // and slows it down.
        CalcVelocity(deltaTime, 0.5f * 0.3f, true, GetMaxBrakingDeceleration());
    }
    ApplyRootMotionToVelocity(deltaTime);
    const FVector OldLocation = UpdatedComponent->GetComponentLocation();
    const FVector Adjusted = Velocity * static_cast<double>(deltaTime);
    FHitResult Hit;
    SafeMoveUpdatedComponent(Adjusted, UpdatedComponent->GetComponentQuat(), true, Hit);
    if (Hit.Time < 1.0f)
    {
        const FVector GravDir(0.0, 0.0, -1.0);
        const FVector VelDir = Velocity.GetSafeNormal();
        const double UpDown = GravDir | VelDir;
        bool bSteppedUp = false;
        if (FMath::Abs(Hit.ImpactNormal.Z) < 0.2 && UpDown < 0.5 && UpDown > -0.2 && CanStepUp(Hit))
        {
            // The part of the move after the hit is tried as a step, so a low ledge does not stop
            // level flight.
            bSteppedUp = StepUp(GravDir, Adjusted * static_cast<double>(1.0f - Hit.Time), Hit);
        }
        if (!bSteppedUp)
        {
            HandleImpact(Hit, deltaTime, Adjusted);
            SlideAlongSurface(Adjusted, 1.0f - Hit.Time, Hit.Normal, Hit, true);
        }
    }
    // Velocity set by root motion must outlive the step, so it is not replaced by the distance
    // covered.
    if (!bJustTeleported && !HasAnimRootMotion() && !CurrentRootMotion.HasOverrideVelocity())
    {
        Velocity = (UpdatedComponent->GetComponentLocation() - OldLocation) / static_cast<double>(deltaTime);
    }
}

void UCharacterMovementComponent::PhysCustom(float deltaTime, int32 Iterations)
{
    // The whole time is passed on in one piece; sub-steps are up to the character's own code.
    if (CharacterOwner) CharacterOwner->K2_UpdateCustomMovement(deltaTime);
}

// ---- Simulated copies.

void UCharacterMovementComponent::MoveSmooth(const FVector& InVelocity, float DeltaSeconds, FStepDownResult* OutStepDownResult)
{
    if (!UpdatedComponent) return;
    if (IsMovingOnGround() && CurrentFloor.IsWalkableFloor())
    {
        // On the ground the floor's slope, steps and slides are dealt with there, and a floor
        // found by a step is handed back to the caller.
        MoveAlongFloor(InVelocity, DeltaSeconds, OutStepDownResult);
        return;
    }
    const FVector Delta = InVelocity * static_cast<double>(DeltaSeconds);
    if (Delta.IsZero()) return;
    FHitResult Hit;
    SafeMoveUpdatedComponent(Delta, UpdatedComponent->GetComponentQuat(), true, Hit);
    if (Hit.IsValidBlockingHit())
    {
        bool bSteppedUp = false;
        // Steps are tried in flight alone; a falling copy just slides along what it hits.
        if (IsFlying() && CanStepUp(Hit) && FMath::Abs(Hit.ImpactNormal.Z) < 0.2)
        {
            const FVector GravDir(0.0, 0.0, -1.0);
            const double UpDown = GravDir | Delta.GetSafeNormal();
            if (UpDown < 0.5 && UpDown > -0.2) bSteppedUp = StepUp(GravDir, Delta * static_cast<double>(1.0f - Hit.Time), Hit, OutStepDownResult);
        }
        if (!bSteppedUp)
        {
            HandleImpact(Hit, DeltaSeconds, Delta);
            SlideAlongSurface(Delta, 1.0f - Hit.Time, Hit.Normal, Hit, true);
        }
    }
}

void UCharacterMovementComponent::UpdateProxyAcceleration()
{
    // A copy does not know the input; it accelerates along its velocity.
    Acceleration = Velocity.IsNearlyZero() ? FVector::ZeroVector : Velocity.GetSafeNormal() * static_cast<double>(GetMaxAcceleration());
}

// Carries a copy on between updates from the server. A new update is taken over first, with its
// mode. If the server has the character standing still on the ground, the copy is put there and
// nothing is predicted. Otherwise it moves on with its last velocity, follows the floor and starts
// to fall where there is none.
void UCharacterMovementComponent::SimulateMovement(float DeltaTime)
{
    if (!UpdatedComponent || !CharacterOwner) return;
    FCollisionScope Collision(*this);
    const bool bIsSimulatedProxy = CharacterOwner->GetLocalRole() == ROLE_SimulatedProxy;
    const FRepMovement& RepMovement = CharacterOwner->ReplicatedMovement;
    // Nothing has arrived yet while all three values are zero, and a copy must not start falling
    // from a place it was never given.
    if (bIsSimulatedProxy && RepMovement.Location.IsZero() && RepMovement.Rotation.IsZero() && RepMovement.LinearVelocity.IsZero()) return;

    bool bHandledNetUpdate = false;
    if (bIsSimulatedProxy && bNetworkUpdateReceived)
    {
        bNetworkUpdateReceived = false;
        bHandledNetUpdate = true;
        // The mode is applied together with an update of the place, so the floor search it sets
        // off runs at the new place.
        if (bNetworkMovementModeChanged)
        {
            bNetworkMovementModeChanged = false;
            const uint8 Mode = CharacterOwner->ReplicatedMovementMode;
            // The value came over the network as a byte, so one outside the known modes is turned
            // into MOVE_None before it is cast.
            SetMovementMode(Mode < MOVE_MAX ? static_cast<EMovementMode>(Mode) : MOVE_None, CharacterOwner->ReplicatedCustomMode);
        }
        else if (bJustTeleported || bForceNextFloorCheck)
        {
            // The character was moved by the update, so the floor known so far belongs to the old
            // place.
            if (IsMovingOnGround()) FindFloor(UpdatedComponent->GetComponentLocation(), CurrentFloor, false);
            bForceNextFloorCheck = false;
        }
    }
    else if (bForceNextFloorCheck)
    {
        if (IsMovingOnGround()) FindFloor(UpdatedComponent->GetComponentLocation(), CurrentFloor, false);
        bForceNextFloorCheck = false;
    }

    if (bIsSimulatedProxy && (CharacterOwner->bSimGravityDisabled || (IsMovingOnGround() && RepMovement.LinearVelocity.IsZero())))
    {
        Velocity = FVector::ZeroVector;
    }
    // The server says the character stands on the ground: it stays where the server has it, even
    // where this machine finds no floor under it (terrain still being made here). Predicting a
    // fall there would take it away for good, as nothing more comes while it stands still.
    const uint8 ServerMode = CharacterOwner->ReplicatedMovementMode;
    if (bIsSimulatedProxy && RepMovement.LinearVelocity.IsZero() && (ServerMode == MOVE_Walking || ServerMode == MOVE_NavWalking))
    {
        // Both are kept before the place and velocity are set, because FinishMove reports the
        // change.
        const FVector OldLocation = UpdatedComponent->GetComponentLocation();
        const FVector OldVelocity = Velocity;
        if (MovementMode != ServerMode) SetMovementMode(static_cast<EMovementMode>(ServerMode));
        Velocity = FVector::ZeroVector;
        // The place is left untouched if it is already right, which is the usual case for a
        // character that stands still.
        if (!OldLocation.Equals(RepMovement.Location)) UpdatedComponent->SetWorldLocation(RepMovement.Location);
        FinishMove(DeltaTime, OldLocation, OldVelocity);
        return;
    }
    MaybeUpdateBasedMovement(DeltaTime);
    const FVector OldLocation = UpdatedComponent->GetComponentLocation();
    const FVector OldVelocity = Velocity;
    UpdateProxyAcceleration();

    // The place just received is as new as it gets, so predicting on top of it can be switched off
    // for that update.
    if (!(bHandledNetUpdate && bNetworkSkipProxyPredictionOnNetUpdate))
    {
        if (IsMovingOnGround()) Velocity.Z = 0.0;
        FStepDownResult StepDownResult;
        // The velocity is used as it is, without input, friction or braking, because the copy has
        // no input to work from.
        MoveSmooth(Velocity, DeltaTime, &StepDownResult);
        // Asked again, because the impact of the move may have changed the mode.
        if (IsMovingOnGround())
        {
            if (StepDownResult.bComputedFloor) CurrentFloor = StepDownResult.FloorResult;
            else FindFloor(UpdatedComponent->GetComponentLocation(), CurrentFloor, Velocity.IsZero());
            if (!CurrentFloor.IsWalkableFloor() && !CurrentFloor.HitResult.bStartPenetrating)
            {
                // Gravity acts at once, so the fall starts in the same update that the floor was
                // lost.
                Velocity = NewFallVelocity(Velocity, FVector(0.0, 0.0, GetGravityZ()), DeltaTime);
                SetMovementMode(MOVE_Falling);
            }
            else
            {
                AdjustFloorHeight();
            }
        }
        else if (IsFalling() && !CharacterOwner->bSimGravityDisabled)
        {
            // Added after the move, so it shows in the next update. CalcVelocity is not involved.
            Velocity = NewFallVelocity(Velocity, FVector(0.0, 0.0, GetGravityZ()), DeltaTime);
        }
    }
    FinishMove(DeltaTime, OldLocation, OldVelocity);
}

// Closes an update, whichever way it was made: listeners are told, one-time flags are cleared and
// the state is stored for comparison. The flags must be cleared after the listeners ran, since
// these may want to see them.
void UCharacterMovementComponent::FinishMove(float DeltaTime, const FVector& OldLocation, const FVector& OldVelocity)
{
    if (CharacterOwner && CharacterOwner->GetLocalRole() == ROLE_SimulatedProxy)
    {
        // The drawn place catches up with the capsule.
        const float Alpha = NetworkSimulatedSmoothLocationTime > 0.0f ? FMath::Min(1.0f, DeltaTime / NetworkSimulatedSmoothLocationTime) : 1.0f;
        // With a smoothing time of 0.1 and a step of 0.02, a fifth of the offset goes: 10 units
        // become 8. A smoothing time of 0 drops it at once.
        SmoothOffset *= static_cast<double>(1.0f - Alpha);
    }
    OnMovementUpdated(DeltaTime, OldLocation, OldVelocity);
    if (CharacterOwner) CharacterOwner->OnCharacterMovementUpdated.Broadcast(DeltaTime, OldLocation, OldVelocity);
    // Stored after the move, so the next MaybeUpdateBasedMovement sees just what the base has
    // moved in between.
    SaveBaseLocation();
    UpdateComponentVelocity();
    bHasRequestedVelocity = false;
    bJustTeleported = false;
    LastUpdateLocation = UpdatedComponent->GetComponentLocation();
    LastUpdateRotation = UpdatedComponent->GetComponentQuat();
    LastUpdateVelocity = Velocity;
}

void UCharacterMovementComponent::SmoothCorrection(const FVector& OldLocation, const FVector& NewLocation)
{
    // Moved back from 100 to 90, the character gets an offset of 10 and is still drawn at 100,
    // from where FinishMove lets it glide to 90.
    const FVector Offset = OldLocation - NewLocation;
    if (Offset.SizeSquared() > FMath::Square(static_cast<double>(NetworkNoSmoothUpdateDistance)))
    {
        // Too far to glide: the drawn character jumps along with the capsule.
        SmoothOffset = FVector::ZeroVector;
        return;
    }
    // Added to what is left of earlier corrections, so the drawn place does not jump when a second
    // one comes early.
    SmoothOffset += Offset;
}

FVector UCharacterMovementComponent::GetSmoothedLocation() const
{
    return UpdatedComponent ? UpdatedComponent->GetComponentLocation() + SmoothOffset : SmoothOffset;
}

// ---- Slides and impacts.

float UCharacterMovementComponent::SlideAlongSurface(const FVector& Delta, float Time, const FVector& InNormal, FHitResult& Hit, bool bHandleImpact)
{
    if (!Hit.bBlockingHit) return 0.0f;
    FVector Normal = InNormal;
    if (IsMovingOnGround())
    {
        if (Normal.Z > 0.0)
        {
            // A slope too steep to walk is a wall: no sliding up it.
            if (!IsWalkable(Hit)) Normal = Normal.GetSafeNormal2D();
        }
        else if (Normal.Z < -UE_KINDA_SMALL_NUMBER)
        {
            // Never pushed down into the floor by a ceiling.
            if (CurrentFloor.FloorDist < MIN_FLOOR_DIST && CurrentFloor.bBlockingHit)
            {
                const FVector FloorNormal = CurrentFloor.HitResult.Normal;
                const bool bFloorOpposedToMovement = (Delta | FloorNormal) < 0.0 && FloorNormal.Z < 1.0 - UE_DELTA;
                // Squeezed between a ceiling and a rising floor, the character is stopped by the
                // floor's direction rather than the ceiling's.
                if (bFloorOpposedToMovement) Normal = FloorNormal;
                // With no vertical part in the normal, the slide stays level and cannot press the
                // capsule into the floor.
                Normal = Normal.GetSafeNormal2D();
            }
        }
    }
    return Super::SlideAlongSurface(Delta, Time, Normal, Hit, bHandleImpact);
}

FVector UCharacterMovementComponent::ComputeSlideVector(const FVector& Delta, float Time, const FVector& Normal, const FHitResult& Hit) const
{
    FVector Result = Super::ComputeSlideVector(Delta, Time, Normal, Hit);
    if (IsFalling() && Result.Z > 0.0)
    {
        // Sliding up a wall while falling gains no more height than the move had.
        const double ZLimit = Delta.Z * Time;
        if (Result.Z - ZLimit > UE_KINDA_SMALL_NUMBER)
        {
            // The whole slide is shortened, not just its height, so it keeps its direction. With a
            // limit of 1 and a height of 4, everything is scaled by a quarter.
            if (ZLimit > 0.0) Result *= ZLimit / Result.Z;
            else Result.Z = 0.0;
        }
    }
    return Result;
}

void UCharacterMovementComponent::HandleImpact(const FHitResult& Hit, float TimeSlice, const FVector& MoveDelta)
{
}

// ---- Rotation.

FRotator UCharacterMovementComponent::GetDeltaRotation(float DeltaTime) const
{
    return FRotator(AxisDeltaRotation(RotationRate.Pitch, DeltaTime), AxisDeltaRotation(RotationRate.Yaw, DeltaTime),
                    AxisDeltaRotation(RotationRate.Roll, DeltaTime));
}

FRotator UCharacterMovementComponent::ComputeOrientToMovementRotation(const FRotator& CurrentRotation, float DeltaTime, FRotator& DeltaRotation) const
{
    // Without input the character keeps facing the way it does, instead of turning to a default
    // direction.
    if (Acceleration.SizeSquared() < UE_KINDA_SMALL_NUMBER) return CurrentRotation;
    return Acceleration.GetSafeNormal().Rotation();
}

// Turns the character toward its acceleration, at most by the rotation rate. It looks at the
// input, not the velocity, so the character faces where it wants to go even while it still slides
// another way.
void UCharacterMovementComponent::PhysicsRotation(float DeltaTime)
{
    if (!bOrientRotationToMovement || !UpdatedComponent) return;
    const FRotator CurrentRotation = UpdatedComponent->GetComponentRotation();
    FRotator DeltaRot = GetDeltaRotation(DeltaTime);
    FRotator DesiredRotation = ComputeOrientToMovementRotation(CurrentRotation, DeltaTime, DeltaRot);
    // A walking character stays upright.
    if (IsMovingOnGround() || IsFalling())
    {
        DesiredRotation.Pitch = 0.0;
        DesiredRotation.Roll = 0.0;
    }
    // Brings the yaw into the range of -180 to 180 before the two rotations are compared.
    DesiredRotation.Yaw = FRotator::NormalizeAxis(DesiredRotation.Yaw);
    if (CurrentRotation.Equals(DesiredRotation, 0.01)) return;
    FRotator NewRotation = CurrentRotation;
    NewRotation.Pitch = FixedTurn(CurrentRotation.Pitch, DesiredRotation.Pitch, DeltaRot.Pitch);
    NewRotation.Yaw = FixedTurn(CurrentRotation.Yaw, DesiredRotation.Yaw, DeltaRot.Yaw);
    NewRotation.Roll = FixedTurn(CurrentRotation.Roll, DesiredRotation.Roll, DeltaRot.Roll);
    // Done without a sweep, as an upright capsule covers the same space however it is turned about
    // its axis.
    MoveUpdatedComponent(FVector::ZeroVector, NewRotation.Quaternion(), false);
}

// ---- Jumping and crouching.

bool UCharacterMovementComponent::IsJumpAllowed() const
{
    return CanEverJump() && MovementState.bCanJump;
}

bool UCharacterMovementComponent::CanAttemptJump() const
{
    // The wish to crouch blocks a jump. Falling is let through, as the character itself counts
    // whether a further jump in the air is left.
    return IsJumpAllowed() && !bWantsToCrouch && (IsMovingOnGround() || IsFalling());
}

bool UCharacterMovementComponent::DoJump(bool bReplayingMoves)
{
    if (!CharacterOwner || !CharacterOwner->CanJump()) return false;
    // Speed upward that is already greater is kept. While the key is held this runs in each
    // update, which holds the speed at JumpZVelocity or above and so makes a longer press jump
    // higher.
    Velocity.Z = FMath::Max(Velocity.Z, static_cast<double>(JumpZVelocity));
    SetMovementMode(MOVE_Falling);
    return true;
}

bool UCharacterMovementComponent::CanCrouchInCurrentState() const
{
    if (!CanEverCrouch()) return false;
    // Swimming and flying characters cannot crouch, and PerformMovement makes them stand up when
    // they get into such a mode.
    return (IsFalling() || IsMovingOnGround()) && UpdatedComponent;
}

void UCharacterMovementComponent::Crouch(bool bClientSimulation)
{
    UCapsuleComponent* Capsule = GetCapsule();
    if (!Capsule || !CharacterOwner) return;
    // A copy follows what the server decided, so the state is not checked there.
    if (!bClientSimulation && !CanCrouchInCurrentState()) return;
    if (Capsule->GetUnscaledCapsuleHalfHeight() == CrouchedHalfHeight)
    {
        // The capsule already has the right size, so just the flag and the notification are left.
        if (!bClientSimulation) CharacterOwner->bIsCrouched = true;
        CharacterOwner->OnStartCrouch(0.0f, 0.0f);
        return;
    }
    const float OldUnscaledHalfHeight = Capsule->GetUnscaledCapsuleHalfHeight();
    const float OldUnscaledRadius = Capsule->GetUnscaledCapsuleRadius();
    // A capsule's half height cannot be less than its radius. With a radius of 34, a wish for 20
    // gives 34, while 40 is taken as it is.
    const float ClampedCrouchedHalfHeight = FMath::Max(0.0f, FMath::Max(OldUnscaledRadius, CrouchedHalfHeight));
    Capsule->SetCapsuleSize(OldUnscaledRadius, ClampedCrouchedHalfHeight);
    // From 88 down to 40 this is 48. The scaled value is the distance in the world by which the
    // centre has to move.
    const float HalfHeightAdjust = OldUnscaledHalfHeight - ClampedCrouchedHalfHeight;
    const float ScaledHalfHeightAdjust = HalfHeightAdjust * Capsule->GetShapeScale();
    if (!bClientSimulation)
    {
        // The base stays where it was: the centre moves down.
        if (bCrouchMaintainsBaseLocation) UpdatedComponent->AddWorldOffset(FVector(0.0, 0.0, -ScaledHalfHeightAdjust));
        CharacterOwner->bIsCrouched = true;
    }
    // The size or place of the capsule changed, so the distance to the floor is no longer what was
    // stored.
    bForceNextFloorCheck = true;
    CharacterOwner->OnStartCrouch(HalfHeightAdjust, ScaledHalfHeightAdjust);
}

void UCharacterMovementComponent::UnCrouch(bool bClientSimulation)
{
    UCapsuleComponent* Capsule = GetCapsule();
    if (!Capsule || !CharacterOwner) return;
    // Without a stored standing height the present one is used, and the function then ends just
    // below with nothing to grow.
    const float DefaultHalfHeight = StandingHalfHeight > 0.0f ? StandingHalfHeight : Capsule->GetUnscaledCapsuleHalfHeight();
    if (Capsule->GetUnscaledCapsuleHalfHeight() == DefaultHalfHeight)
    {
        if (!bClientSimulation) CharacterOwner->bIsCrouched = false;
        CharacterOwner->OnEndCrouch(0.0f, 0.0f);
        return;
    }
    const float Scale = Capsule->GetShapeScale();
    const float OldUnscaledHalfHeight = Capsule->GetUnscaledCapsuleHalfHeight();
    const float HalfHeightAdjust = DefaultHalfHeight - OldUnscaledHalfHeight;
    const float ScaledHalfHeightAdjust = HalfHeightAdjust * Scale;
    const FVector PawnLocation = UpdatedComponent->GetComponentLocation();
    if (!bClientSimulation)
    {
        // Stand up only where the standing capsule fits.
        FCollisionScope Collision(*this);
        // The test is made with the full standing size while the real capsule is still small, so
        // nothing has to be undone if it does not fit.
        const FCollisionShape Standing = FCollisionShape::MakeCapsule(Capsule->GetScaledCapsuleRadius(), DefaultHalfHeight * Scale);
        const FQuat Rotation = UpdatedComponent->GetComponentQuat();
        FVector NewLocation = PawnLocation;
        bool bEncroached = true;
        if (!bCrouchMaintainsBaseLocation)
        {
            // In the air the centre stays where it is at first, so the capsule grows both up and
            // down.
            bEncroached = OverlapBlocking(PawnLocation, Rotation, Standing);
            if (bEncroached && ScaledHalfHeightAdjust > 0.0f)
            {
                // Growing from the top down may fit.
                NewLocation = PawnLocation - FVector(0.0, 0.0, ScaledHalfHeightAdjust);
                bEncroached = OverlapBlocking(NewLocation, Rotation, Standing);
            }
        }
        else
        {
            // On the ground the base stays put: growing from 40 to 88, the centre goes up by 48.
            NewLocation = PawnLocation + FVector(0.0, 0.0, ScaledHalfHeightAdjust);
            bEncroached = OverlapBlocking(NewLocation, Rotation, Standing);
        }
        // No room to stand. The character stays crouched, and PerformMovement tries again in the
        // next update.
        if (bEncroached) return;
        Capsule->SetCapsuleSize(Capsule->GetUnscaledCapsuleRadius(), DefaultHalfHeight);
        UpdatedComponent->SetWorldLocation(NewLocation);
        CharacterOwner->bIsCrouched = false;
    }
    else
    {
        // Just the size changes on a copy, as its place comes from the server.
        Capsule->SetCapsuleSize(Capsule->GetUnscaledCapsuleRadius(), DefaultHalfHeight);
    }
    bForceNextFloorCheck = true;
    CharacterOwner->OnEndCrouch(HalfHeightAdjust, ScaledHalfHeightAdjust);
}

// ---- Root motion.

FVector UCharacterMovementComponent::ConstrainAnimRootMotionVelocity(const FVector& RootMotionVelocity, const FVector& CurrentVelocity) const
{
    FVector Result = RootMotionVelocity;
    // Falling, gravity keeps the vertical speed.
    if (IsFalling()) Result.Z = CurrentVelocity.Z;
    return Result;
}

// Puts root motion into the velocity after input and friction have been worked out. An animation
// takes precedence over the sources. Among these, an override replaces the velocity first, and
// additive motion goes on top.
void UCharacterMovementComponent::ApplyRootMotionToVelocity(float deltaTime)
{
    if (HasAnimRootMotion())
    {
        Velocity = ConstrainAnimRootMotionVelocity(AnimRootMotionVelocity, Velocity);
        return;
    }
    if (CurrentRootMotion.HasOverrideVelocity()) Velocity = CurrentRootMotion.GetOverrideVelocity();
    if (CurrentRootMotion.HasAdditiveVelocity())
    {
        // The velocity without the addition is kept, so RestorePreAdditiveRootMotionVelocity can
        // take the addition out again before the next step.
        CurrentRootMotion.LastPreAdditiveVelocity = Velocity;
        Velocity += CurrentRootMotion.GetAdditiveVelocity();
        CurrentRootMotion.bIsAdditiveVelocityApplied = true;
    }
}

void UCharacterMovementComponent::RestorePreAdditiveRootMotionVelocity()
{
    if (CurrentRootMotion.bIsAdditiveVelocityApplied)
    {
        Velocity = CurrentRootMotion.LastPreAdditiveVelocity;
        // Cleared so that a second call does not bring back an old velocity.
        CurrentRootMotion.bIsAdditiveVelocityApplied = false;
    }
}

uint16 UCharacterMovementComponent::ApplyRootMotionSource(const FRootMotionSource& Source)
{
    static uint16 NextID = 0;
    FRootMotionSource Added = Source;
    // When the counter wraps from 65535 to 0 it is raised once more, so 0 is never handed out as
    // an ID.
    Added.LocalID = ++NextID == 0 ? ++NextID : NextID;
    // The copy starts from the beginning, even if the caller's source had been running already.
    Added.CurrentTime = 0.0f;
    CurrentRootMotion.Sources.Add(Added);
    return Added.LocalID;
}

void UCharacterMovementComponent::RemoveRootMotionSource(FName InstanceName)
{
    // All sources with that name go, and a name that is not found changes nothing.
    CurrentRootMotion.Sources.RemoveAll([&](const FRootMotionSource& Source) { return Source.InstanceName == InstanceName; });
}

// ---- Bases.

UPrimitiveComponent* UCharacterMovementComponent::GetMovementBase() const
{
    return CharacterOwner ? CharacterOwner->GetMovementBase() : nullptr;
}

void UCharacterMovementComponent::MaybeUpdateBasedMovement(float DeltaSeconds)
{
    UPrimitiveComponent* Base = GetMovementBase();
    // A base that was only just entered has no earlier place to compare with, so it carries
    // nothing until SaveBaseLocation has stored one.
    if (!Base || LastBase.Get() != Base || !UpdatedComponent) return;
    // Carried along by a base that moved since the last update.
    const FVector BaseDelta = Base->GetComponentLocation() - LastBaseLocation;
    if (!BaseDelta.IsNearlyZero())
    {
        FHitResult Hit;
        // The carrying is swept, so a platform cannot push the character through a wall.
        MoveUpdatedComponent(BaseDelta, UpdatedComponent->GetComponentQuat(), true, &Hit);
    }
}

void UCharacterMovementComponent::SaveBaseLocation()
{
    UPrimitiveComponent* Base = GetMovementBase();
    // Stored even if it is null, so that coming back to the same base later does not count its
    // motion in the meantime.
    LastBase = Base;
    if (Base)
    {
        LastBaseLocation = Base->GetComponentLocation();
        LastBaseRotation = Base->GetComponentQuat();
    }
}
