#pragma once

#include "CoreMinimal.h"
#include "GameFramework/PawnMovementComponent.h"

// The building drone's movement: a pawn movement whose every move is kept inside a sphere of
// FlyRadius around the pawn the drone was launched from (taken anew at each move). A move whose
// target lies outside ends on the sphere, on the line from the centre to the target; a drone that is
// already outside is pulled onto it. 0 or less switches the limit off.
//
// Each update flies the input gathered since the last one: at MaxSpeed for a full input (longer
// input is cut to length 1), without acceleration or braking.
class URZ_DroneMovementComponent : public UPawnMovementComponent
{
    DECLARE_CLASS(URZ_DroneMovementComponent, UPawnMovementComponent)

public:
    URZ_DroneMovementComponent() = default;

    bool MoveUpdatedComponent(const FVector& Delta, const FQuat& NewRotation, bool bSweep, FHitResult* OutHit = nullptr,
                              ETeleportType Teleport = ETeleportType::None) override;
    using UPawnMovementComponent::MoveUpdatedComponent;

    // The delta that keeps a move from Current by Delta inside the sphere.
    FVector LeashDelta(const FVector& Current, const FVector& Delta) const;

    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;
    float GetMaxSpeed() const override { return MaxSpeed; }

    double FlyRadius = 1000.0;
    float MaxSpeed = 1200.f;
};
