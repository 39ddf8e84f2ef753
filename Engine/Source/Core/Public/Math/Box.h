/*
 * Stores an axis-aligned box as two corners and a validity flag, and works out centre, size,
 * containment and distance from the corners on demand. A box starts empty and grows through the +=
 * operators, or is built at once from two corners, which marks it valid without checking their
 * order. Expanding, shifting and moving return new boxes through that same two-corner constructor,
 * so their results are marked valid whatever the source was. The inline geometry queries read only
 * the corners, so test IsValid before relying on them.
 */
#pragma once

#include "Containers/Array.h"
#include "Math/Vector.h"

// Used only by reference below, so a declaration is enough here.
struct FTransform;

// An axis-aligned box. A default box is invalid (empty); adding a point makes it valid.
struct FBox
{
    FVector Min = FVector(0.0, 0.0, 0.0);
    FVector Max = FVector(0.0, 0.0, 0.0);
    // Nonzero once the box holds something. While it is zero the corners are only placeholders,
    // not a box at the origin.
    uint8 IsValid = 0;

    constexpr FBox() = default;
    constexpr explicit FBox(EForceInit) {}
    constexpr FBox(const FVector& InMin, const FVector& InMax) : Min(InMin), Max(InMax), IsValid(1) {}
    FBox(const FVector* Points, int32 Count);
    explicit FBox(const TArray<FVector>& Points) : FBox(Points.GetData(), Points.Num()) {}

    // Extent is the half size: origin 5 with extent 2 on an axis gives 3 to 7.
    static FBox BuildAABB(const FVector& Origin, const FVector& Extent) { return FBox(Origin - Extent, Origin + Extent); }

    FBox& operator+=(const FVector& Point);
    FBox& operator+=(const FBox& Other);
    // Adds to a copy, so this box stays as it was.
    FBox operator+(const FVector& Point) const { return FBox(*this) += Point; }
    FBox operator+(const FBox& Other) const { return FBox(*this) += Other; }
    friend bool operator==(const FBox& A, const FBox& B) { return A.Min == B.Min && A.Max == B.Max && A.IsValid == B.IsValid; }
    // The tolerance applies to the corners only; the validity flags must match exactly.
    bool Equals(const FBox& Other, double Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        return Min.Equals(Other.Min, Tolerance) && Max.Equals(Other.Max, Tolerance) && IsValid == Other.IsValid;
    }
    // Index 0 is Min and 1 is Max. Writing through the reference leaves IsValid untouched.
    FVector& operator[](int32 Index) { check(Index == 0 || Index == 1); return Index == 0 ? Min : Max; }

    void Init() { *this = FBox(); }
    FBox ExpandBy(double W) const { return FBox(Min - W, Max + W); }
    FBox ExpandBy(const FVector& V) const { return FBox(Min - V, Max + V); }
    // Both vectors are distances outwards, so positive Neg components lower Min.
    FBox ExpandBy(const FVector& Neg, const FVector& Pos) const { return FBox(Min - Neg, Max + Pos); }
    FBox ShiftBy(const FVector& Offset) const { return FBox(Min + Offset, Max + Offset); }
    // Shifts both corners by the same offset, which keeps the size: 0 to 10 has centre 5, so
    // moving it to 20 adds 15 and gives 15 to 25.
    FBox MoveTo(const FVector& Destination) const { const FVector Offset = Destination - GetCenter(); return FBox(Min + Offset, Max + Offset); }

    FVector GetCenter() const { return (Min + Max) * 0.5; }
    FVector GetExtent() const { return (Max - Min) * 0.5; }
    FVector GetSize() const { return Max - Min; }
    double GetVolume() const { const FVector S = GetSize(); return S.X * S.Y * S.Z; }
    // The extents must be written first because the centre is computed from them: 2 to 10 gives
    // extent 4, then centre 2 + 4 = 6.
    void GetCenterAndExtents(FVector& OutCenter, FVector& OutExtents) const { OutExtents = GetExtent(); OutCenter = Min + OutExtents; }

    // True when the boxes overlap; touching faces count.
    bool Intersect(const FBox& Other) const;
    bool IntersectXY(const FBox& Other) const;
    // The common part of the boxes; an invalid box when they do not overlap.
    FBox Overlap(const FBox& Other) const;
    // Strictly inside (points on a face are not).
    bool IsInside(const FVector& P) const { return P.X > Min.X && P.X < Max.X && P.Y > Min.Y && P.Y < Max.Y && P.Z > Min.Z && P.Z < Max.Z; }
    bool IsInsideOrOn(const FVector& P) const
    {
        return P.X >= Min.X && P.X <= Max.X && P.Y >= Min.Y && P.Y <= Max.Y && P.Z >= Min.Z && P.Z <= Max.Z;
    }
    // Both corners must be strictly inside, so a box is not inside itself or one whose face it
    // touches.
    bool IsInside(const FBox& Other) const { return IsInside(Other.Min) && IsInside(Other.Max); }
    bool IsInsideXY(const FVector& P) const { return P.X > Min.X && P.X < Max.X && P.Y > Min.Y && P.Y < Max.Y; }
    FVector GetClosestPointTo(const FVector& Point) const;
    double ComputeSquaredDistanceToPoint(const FVector& Point) const { return FVector::DistSquared(GetClosestPointTo(Point), Point); }
    // The box around the eight transformed corners.
    FBox TransformBy(const FTransform& Transform) const;
    FBox InverseTransformBy(const FTransform& Transform) const;

    // "IsValid=%s, Min=(%s), Max=(%s)"
    FString ToString() const;

    friend uint32 GetTypeHash(const FBox& Box);
};

using FBox3d = FBox;
