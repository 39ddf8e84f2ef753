#pragma once

#include "Components/ShapeComponent.h"

// A box-shaped primitive: BoxExtent is its half size along each local axis, before the component's
// scale.
class UBoxComponent : public UShapeComponent
{
    DECLARE_CLASS(UBoxComponent, UShapeComponent)

public:
    UBoxComponent() = default;

    void SetBoxExtent(const FVector& InBoxExtent) { BoxExtent = InBoxExtent; }
    const FVector& GetUnscaledBoxExtent() const { return BoxExtent; }
    FVector GetScaledBoxExtent() const { return BoxExtent * GetComponentScale(); }

    // The world-aligned box around the eight corners of the placed box.
    FBox CalcBounds(const FTransform& LocalToWorld) const override;
    bool CalcCollisionShape(const FTransform& LocalToWorld, FCollisionShape& OutShape) const override;

    FVector BoxExtent = FVector(32.0, 32.0, 32.0);
};
