#pragma once

// A placed volume: an actor whose brush (a box here) tells which points lie inside it.

#include "Components/PrimitiveComponent.h"
#include "GameFramework/Actor.h"

// The shape of a volume: a box of half-size BoxExtent around the component, in its own space.
class UBrushComponent : public UPrimitiveComponent
{
    DECLARE_CLASS(UBrushComponent, UPrimitiveComponent)

public:
    UBrushComponent() = default;

    FVector BoxExtent = FVector(100.0, 100.0, 100.0);
    // The world-aligned box around the brush box placed by LocalToWorld.
    FBox CalcBounds(const FTransform& LocalToWorld) const override;
    // Keeps a physics state even without collision, so points can be tested against it.
    bool bAlwaysCreatePhysicsState = false;
};

class AVolume : public AActor
{
    DECLARE_CLASS(AVolume, AActor)

public:
    AVolume();

    // Whether the sphere around the point touches the brush; the distance from the brush to the point
    // (0 inside) when asked for.
    bool EncompassesPoint(FVector Point, float SphereRadius = 0.0f, float* OutDistanceToPoint = nullptr) const;
    UBrushComponent* GetBrushComponent() const { return BrushComponent; }

    TObjectPtr<UBrushComponent> BrushComponent;
};
