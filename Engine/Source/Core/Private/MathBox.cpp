/*
 * Builds, merges, intersects and transforms axis-aligned boxes in three and two dimensions. A
 * validity flag marks whether a box holds anything yet: the += operators use it to let the first
 * point or box replace the stored bounds rather than merge with them. The constructors from points
 * and the transforms are built on that operator.
 */
#include "Math/Box.h"
#include "Math/Box2D.h"
#include "Math/Transform.h"
#include "Misc/Crc.h"

FBox::FBox(const FVector* Points, int32 Count)
{
    // A null Points or a Count of zero or less adds nothing.
    for (int32 I = 0; Points && I < Count; ++I) *this += Points[I];
}

FBox& FBox::operator+=(const FVector& Point)
{
    if (IsValid)
    {
        Min = Min.ComponentMin(Point);
        Max = Max.ComponentMax(Point);
    }
    else
    {
        // The first point becomes both corners. Merging it with the old Min and Max would stretch
        // the box to bounds that mean nothing while it is invalid.
        Min = Max = Point;
        IsValid = 1;
    }
    return *this;
}

FBox& FBox::operator+=(const FBox& Other)
{
    if (IsValid && Other.IsValid)
    {
        Min = Min.ComponentMin(Other.Min);
        Max = Max.ComponentMax(Other.Max);
    }
    else if (Other.IsValid) *this = Other;
    return *this;
}

bool FBox::Intersect(const FBox& Other) const
{
    // The boxes meet unless a gap separates them on some axis. The comparisons are strict, so
    // touching counts: X ranges 0 to 1 and 1 to 2 intersect.
    return !(Min.X > Other.Max.X || Other.Min.X > Max.X || Min.Y > Other.Max.Y || Other.Min.Y > Max.Y || Min.Z > Other.Max.Z ||
             Other.Min.Z > Max.Z);
}

bool FBox::IntersectXY(const FBox& Other) const
{
    return !(Min.X > Other.Max.X || Other.Min.X > Max.X || Min.Y > Other.Max.Y || Other.Min.Y > Max.Y);
}

FBox FBox::Overlap(const FBox& Other) const
{
    if (!Intersect(Other)) return FBox();
    // Takes the larger minimum and the smaller maximum per axis: 0 to 10 with 5 to 20 gives 5 to
    // 10. The Intersect check above keeps Min from ending up beyond Max.
    return FBox(Min.ComponentMax(Other.Min), Max.ComponentMin(Other.Max));
}

FVector FBox::GetClosestPointTo(const FVector& Point) const
{
    // A point already inside comes back unchanged; one outside lands on the surface.
    return FVector(FMath::Clamp(Point.X, Min.X, Max.X), FMath::Clamp(Point.Y, Min.Y, Max.Y), FMath::Clamp(Point.Z, Min.Z, Max.Z));
}

FBox FBox::TransformBy(const FTransform& Transform) const
{
    if (!IsValid) return FBox();
    FBox Result;
    for (int32 Corner = 0; Corner < 8; ++Corner)
    {
        // The three low bits of Corner choose Max or Min for X, Y and Z, so 5 (binary 101) is
        // Max.X, Min.Y, Max.Z. A rotation can make any corner the extreme one, so two are not
        // enough. The result encloses the turned box and may be larger: a unit square turned 45
        // degrees about Z becomes about 1.414 wide.
        const FVector P((Corner & 1) ? Max.X : Min.X, (Corner & 2) ? Max.Y : Min.Y, (Corner & 4) ? Max.Z : Min.Z);
        Result += Transform.TransformPosition(P);
    }
    return Result;
}

FBox FBox::InverseTransformBy(const FTransform& Transform) const
{
    if (!IsValid) return FBox();
    FBox Result;
    for (int32 Corner = 0; Corner < 8; ++Corner)
    {
        const FVector P((Corner & 1) ? Max.X : Min.X, (Corner & 2) ? Max.Y : Min.Y, (Corner & 4) ? Max.Z : Min.Z);
        Result += Transform.InverseTransformPosition(P);
    }
    return Result;
}

FString FBox::ToString() const
{
    return FString::Printf("IsValid=%s, Min=(%s), Max=(%s)", IsValid ? "true" : "false", *Min.ToString(), *Max.ToString());
}

uint32 GetTypeHash(const FBox& Box) { return HashCombine(GetTypeHash(Box.Min), GetTypeHash(Box.Max)); }

// FBox2D

FBox2D::FBox2D(const FVector2D* Points, int32 Count)
{
    for (int32 I = 0; Points && I < Count; ++I) *this += Points[I];
}

FBox2D& FBox2D::operator+=(const FVector2D& Point)
{
    if (bIsValid)
    {
        Min = Min.ComponentMin(Point);
        Max = Max.ComponentMax(Point);
    }
    else
    {
        Min = Max = Point;
        bIsValid = true;
    }
    return *this;
}

FBox2D& FBox2D::operator+=(const FBox2D& Other)
{
    if (bIsValid && Other.bIsValid)
    {
        Min = Min.ComponentMin(Other.Min);
        Max = Max.ComponentMax(Other.Max);
    }
    else if (Other.bIsValid) *this = Other;
    return *this;
}

FBox2D FBox2D::Overlap(const FBox2D& Other) const
{
    if (!Intersect(Other)) return FBox2D();
    return FBox2D(Min.ComponentMax(Other.Min), Max.ComponentMin(Other.Max));
}

FString FBox2D::ToString() const
{
    return FString::Printf("bIsValid=%s, Min=(%s), Max=(%s)", bIsValid ? "true" : "false", *Min.ToString(), *Max.ToString());
}
