#pragma once

#include "CoreMinimal.h"

namespace ECollisionShape
{
enum Type : uint8
{
    Line,
    Box,
    Sphere,
    Capsule,
};
}

// The shape a query sweeps or places: a line (no volume), a box by its half extent, a sphere, or a
// capsule along its local Z axis (half height from the centre to either tip, never below the radius).
struct FCollisionShape
{
    ECollisionShape::Type ShapeType = ECollisionShape::Line;
    FVector HalfExtent = FVector::ZeroVector;
    float Radius = 0.0f;
    float HalfHeight = 0.0f;

    static FCollisionShape MakeBox(const FVector& BoxHalfExtent)
    {
        FCollisionShape Shape;
        Shape.ShapeType = ECollisionShape::Box;
        Shape.HalfExtent = BoxHalfExtent.GetAbs();
        return Shape;
    }
    static FCollisionShape MakeSphere(float SphereRadius)
    {
        FCollisionShape Shape;
        Shape.ShapeType = ECollisionShape::Sphere;
        Shape.Radius = FMath::Max(0.0f, SphereRadius);
        return Shape;
    }
    static FCollisionShape MakeCapsule(float CapsuleRadius, float CapsuleHalfHeight)
    {
        FCollisionShape Shape;
        Shape.ShapeType = ECollisionShape::Capsule;
        Shape.Radius = FMath::Max(0.0f, CapsuleRadius);
        Shape.HalfHeight = FMath::Max(Shape.Radius, CapsuleHalfHeight);
        return Shape;
    }

    bool IsLine() const { return ShapeType == ECollisionShape::Line; }
    bool IsBox() const { return ShapeType == ECollisionShape::Box; }
    bool IsSphere() const { return ShapeType == ECollisionShape::Sphere; }
    bool IsCapsule() const { return ShapeType == ECollisionShape::Capsule; }
    // A shape of no size queries as a line.
    bool IsNearlyZero() const
    {
        switch (ShapeType)
        {
        case ECollisionShape::Box: return HalfExtent.GetAbsMax() <= UE_KINDA_SMALL_NUMBER;
        case ECollisionShape::Sphere: return Radius <= UE_KINDA_SMALL_NUMBER;
        case ECollisionShape::Capsule: return Radius <= UE_KINDA_SMALL_NUMBER && HalfHeight <= UE_KINDA_SMALL_NUMBER;
        default: return true;
        }
    }
    FVector GetExtent() const
    {
        switch (ShapeType)
        {
        case ECollisionShape::Box: return HalfExtent;
        case ECollisionShape::Sphere: return FVector(Radius);
        case ECollisionShape::Capsule: return FVector(Radius, Radius, HalfHeight);
        default: return FVector::ZeroVector;
        }
    }
    float GetSphereRadius() const { return Radius; }
    float GetCapsuleRadius() const { return Radius; }
    float GetCapsuleHalfHeight() const { return HalfHeight; }
    FVector GetBox() const { return HalfExtent; }
};
