#pragma once

#include "Components/ShapeComponent.h"

// A capsule standing along its local Z axis: a cylinder of CapsuleRadius capped by two half
// spheres, CapsuleHalfHeight from its centre to either tip. The half height is never less than the
// radius (a capsule that short is a sphere). The shape scales uniformly, by the smallest of the
// component's three scale factors, as the engine's capsules do.
class UCapsuleComponent : public UShapeComponent
{
    DECLARE_CLASS(UCapsuleComponent, UShapeComponent)

public:
    UCapsuleComponent() = default;

    // Negative sizes become 0 and a half height below the radius becomes the radius. A size that is
    // not a finite number leaves the capsule as it was (and is logged).
    void SetCapsuleSize(float InRadius, float InHalfHeight);

    float GetUnscaledCapsuleRadius() const { return CapsuleRadius; }
    float GetUnscaledCapsuleHalfHeight() const { return CapsuleHalfHeight; }
    // The factor the shape is scaled by: the smallest absolute scale of the component.
    float GetShapeScale() const;
    float GetScaledCapsuleRadius() const { return CapsuleRadius * GetShapeScale(); }
    float GetScaledCapsuleHalfHeight() const { return CapsuleHalfHeight * GetShapeScale(); }

    // The world-aligned box that just holds the capsule placed by LocalToWorld (tilting it widens the
    // box by the tilted length of its cylinder).
    FBox CalcBounds(const FTransform& LocalToWorld) const override;
    bool CalcCollisionShape(const FTransform& LocalToWorld, FCollisionShape& OutShape) const override;

    float CapsuleRadius = 22.0f;
    float CapsuleHalfHeight = 44.0f;
};
