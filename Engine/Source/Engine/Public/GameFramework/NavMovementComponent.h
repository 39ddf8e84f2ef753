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
};

// A movement component that path following can drive: it takes a requested velocity.
class UNavMovementComponent : public UMovementComponent
{
    DECLARE_CLASS(UNavMovementComponent, UMovementComponent)

public:
    UNavMovementComponent() = default;

    // Path following asks to move at MoveVelocity for the next update.
    virtual void RequestDirectMove(const FVector& MoveVelocity, bool bForceMaxSpeed) { Velocity = MoveVelocity; }
    virtual void StopActiveMovement() {}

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

    FNavAgentProperties NavAgentProps;
    // What this agent may do now (the can-jump flag is read with CanEverJump).
    FMovementProperties MovementState;
};
