#pragma once

#include "Math/Box.h"
#include "Math/Transform.h"
#include "Math/Vector.h"

// Bounds kept as a box and a sphere around one origin: the box is Origin +- BoxExtent, the sphere
// has SphereRadius. All zero by default (a single point at the origin).
struct FBoxSphereBounds
{
    FVector Origin = FVector(0.0, 0.0, 0.0);
    FVector BoxExtent = FVector(0.0, 0.0, 0.0);
    double SphereRadius = 0.0;

    constexpr FBoxSphereBounds() = default;
    constexpr FBoxSphereBounds(const FVector& InOrigin, const FVector& InBoxExtent, double InSphereRadius)
        : Origin(InOrigin), BoxExtent(InBoxExtent), SphereRadius(InSphereRadius)
    {
    }
    // The bounds of a valid box (its centre, half size and the half diagonal); all zero for an
    // invalid one.
    explicit FBoxSphereBounds(const FBox& Box)
    {
        if (!Box.IsValid) return;
        Box.GetCenterAndExtents(Origin, BoxExtent);
        SphereRadius = BoxExtent.Size();
    }

    FBox GetBox() const { return FBox(Origin - BoxExtent, Origin + BoxExtent); }

    // The bounds placed by a transform taken as a matrix with its scale: the origin is transformed,
    // the box extent is |Extent.X * row 0| + |Extent.Y * row 1| + |Extent.Z * row 2| (the rows being
    // the transform's scaled axes, without translation), and the radius grows by the largest
    // axis length.
    FBoxSphereBounds TransformBy(const FTransform& Transform) const
    {
        const FVector Row0 = Transform.TransformVector(FVector(1.0, 0.0, 0.0));
        const FVector Row1 = Transform.TransformVector(FVector(0.0, 1.0, 0.0));
        const FVector Row2 = Transform.TransformVector(FVector(0.0, 0.0, 1.0));
        const FVector NewExtent = (Row0 * BoxExtent.X).GetAbs() + (Row1 * BoxExtent.Y).GetAbs() + (Row2 * BoxExtent.Z).GetAbs();
        const double MaxAxis = FMath::Sqrt(FMath::Max(Row0.SizeSquared(), FMath::Max(Row1.SizeSquared(), Row2.SizeSquared())));
        return FBoxSphereBounds(Transform.TransformPosition(Origin), NewExtent, SphereRadius * MaxAxis);
    }

    friend bool operator==(const FBoxSphereBounds& A, const FBoxSphereBounds& B)
    {
        return A.Origin == B.Origin && A.BoxExtent == B.BoxExtent && A.SphereRadius == B.SphereRadius;
    }
};
