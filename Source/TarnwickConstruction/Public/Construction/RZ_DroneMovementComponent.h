#pragma once

#include "CoreMinimal.h"
#include "GameFramework/PawnMovementComponent.h"

// The building drone's movement: a pawn movement whose every move is kept inside a sphere of
// FlyRadius around the pawn the drone was launched from (taken anew at each move). A move whose
// target lies outside ends on the sphere, on the line from the centre to the target; a drone that is
// already outside is pulled onto it. 0 or less switches the limit off.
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

    double FlyRadius = 1000.0;
};
