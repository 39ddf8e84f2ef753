#pragma once

#include "Components/ShapeComponent.h"

// A sphere of SphereRadius around the component's location, scaled uniformly by the smallest of the
// component's three scale factors.
class USphereComponent : public UShapeComponent
{
    DECLARE_CLASS(USphereComponent, UShapeComponent)

public:
    USphereComponent() = default;

    // A negative radius becomes 0; a radius that is not a finite number is refused (and logged).
    // With bUpdateOverlaps the component's overlaps are updated at once for the new size.
    void SetSphereRadius(float InSphereRadius, bool bUpdateOverlaps = true);
    float GetUnscaledSphereRadius() const { return SphereRadius; }
    float GetShapeScale() const;
    float GetScaledSphereRadius() const { return SphereRadius * GetShapeScale(); }

    FBox CalcBounds(const FTransform& LocalToWorld) const override;
    bool CalcCollisionShape(const FTransform& LocalToWorld, FCollisionShape& OutShape) const override;

    float SphereRadius = 32.0f;
};
