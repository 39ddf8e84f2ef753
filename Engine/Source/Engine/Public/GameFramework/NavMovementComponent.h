#pragma once

#include "GameFramework/MovementComponent.h"

// What an agent can ever do.
struct FMovementProperties
{
    bool bCanCrouch = false;
    bool bCanJump = true;
    bool bCanWalk = true;
    bool bCanSwim = true;
    bool bCanFly = false;
};

// What an agent of the navigation can do, with its size.
struct FNavAgentProperties : FMovementProperties
{
    float AgentRadius = -1.0f;
    float AgentHeight = -1.0f;
    // Unset (negative): the navigation data's step height applies.
    float AgentStepHeight = -1.0f;
};

// A movement component that path following can drive: it takes a requested velocity.
class UNavMovementComponent : public UMovementComponent
{
    DECLARE_CLASS(UNavMovementComponent, UMovementComponent)

public:
    UNavMovementComponent() = default;

    // Path following asks to move at MoveVelocity for the next update.
    virtual void RequestDirectMove(const FVector& MoveVelocity, bool bForceMaxSpeed) { Velocity = MoveVelocity; }
    // Path following hands a movement input for the next update (what a pawn adds to its input).
    virtual void RequestPathMove(const FVector& MoveInput) {}
    virtual void StopActiveMovement() {}
    // Path following steers by input (RequestPathMove) rather than by velocity (RequestDirectMove).
    bool UseAccelerationForPathFollowing() const { return bUseAccelerationForPaths; }
    // The distance before a path's end at which path following starts to slow down.
    virtual float GetPathFollowingBrakingDistance(float MaxSpeed) const { return bUseFixedBrakingDistanceForPaths ? FixedPathBrakingDistance : MaxSpeed; }
    // The bottom of the moved component: its location lowered by a capsule's scaled half height (the
    // location itself for other shapes).
    virtual FVector GetActorFeetLocation() const;

    bool CanEverCrouch() const { return NavAgentProps.bCanCrouch; }
    bool CanEverJump() const { return NavAgentProps.bCanJump; }
    bool CanEverMoveOnGround() const { return NavAgentProps.bCanWalk; }
    bool CanEverSwim() const { return NavAgentProps.bCanSwim; }
    bool CanEverFly() const { return NavAgentProps.bCanFly; }
    void SetCanEverCrouch(bool bCan) { NavAgentProps.bCanCrouch = MovementState.bCanCrouch = bCan; }

    virtual bool IsCrouching() const { return false; }
    virtual bool IsFalling() const { return false; }
    virtual bool IsMovingOnGround() const { return false; }
    virtual bool IsSwimming() const { return false; }
    virtual bool IsFlying() const { return false; }

    bool bUseAccelerationForPaths = false;
    bool bUseFixedBrakingDistanceForPaths = false;
    float FixedPathBrakingDistance = 0.0f;

    FNavAgentProperties NavAgentProps;
    // What this agent may do now (the can-jump flag is read with CanEverJump).
    FMovementProperties MovementState;
};
