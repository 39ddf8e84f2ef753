/*
 * Stores a rectangle as two corners and a validity flag, the 2D counterpart of FBox. Points and
 * other rectangles are merged in through +=, while the two-corner constructor marks its result
 * valid without ordering the corners. Expanding, shifting and moving go through that constructor
 * too. The inline tests and distance queries compare corners without reading the flag, so callers
 * check bIsValid first.
 */
#pragma once

#include "Containers/Array.h"
#include "Math/Vector2D.h"

// An axis-aligned rectangle. A default box is invalid (empty); adding a point makes it valid.
struct FBox2D
{
    FVector2D Min = FVector2D(0.0, 0.0);
    FVector2D Max = FVector2D(0.0, 0.0);
    // Takes part in equality, so an empty box differs from a valid one whose corners are both
    // zero.
    bool bIsValid = false;

    constexpr FBox2D() = default;
    constexpr explicit FBox2D(EForceInit) {}
    constexpr FBox2D(const FVector2D& InMin, const FVector2D& InMax) : Min(InMin), Max(InMax), bIsValid(true) {}
    FBox2D(const FVector2D* Points, int32 Count);
    explicit FBox2D(const TArray<FVector2D>& Points) : FBox2D(Points.GetData(), Points.Num()) {}

    FBox2D& operator+=(const FVector2D& Point);
    FBox2D& operator+=(const FBox2D& Other);
    FBox2D operator+(const FVector2D& Point) const { return FBox2D(*this) += Point; }
    FBox2D operator+(const FBox2D& Other) const { return FBox2D(*this) += Other; }
    friend bool operator==(const FBox2D& A, const FBox2D& B) { return A.Min == B.Min && A.Max == B.Max && A.bIsValid == B.bIsValid; }
    FVector2D& operator[](int32 Index) { check(Index == 0 || Index == 1); return Index == 0 ? Min : Max; }

    void Init() { *this = FBox2D(); }
    // Each side moves out by W, so the size grows by 2 * W; a negative W shrinks the box.
    FBox2D ExpandBy(double W) const { return FBox2D(Min - W, Max + W); }
    FBox2D ExpandBy(const FVector2D& V) const { return FBox2D(Min - V, Max + V); }
    FBox2D ShiftBy(const FVector2D& Offset) const { return FBox2D(Min + Offset, Max + Offset); }
    FBox2D MoveTo(const FVector2D& Destination) const { const FVector2D Offset = Destination - GetCenter(); return FBox2D(Min + Offset, Max + Offset); }

    FVector2D GetCenter() const { return (Min + Max) * 0.5; }
    FVector2D GetExtent() const { return (Max - Min) * 0.5; }
    FVector2D GetSize() const { return Max - Min; }
    double GetArea() const { const FVector2D S = GetSize(); return S.X * S.Y; }
    // The centre reads OutExtents, so that assignment has to come first.
    void GetCenterAndExtents(FVector2D& OutCenter, FVector2D& OutExtents) const { OutExtents = GetExtent(); OutCenter = Min + OutExtents; }

    // True when the rectangles overlap; touching edges count.
    bool Intersect(const FBox2D& Other) const
    {
        // The rectangles are apart if, on either axis, one begins beyond the end of the other. The
        // strict comparison makes touching count as overlap: with X ranges 0 to 5 and 5 to 9, 5 >
        // 5 is false, so X does not separate them.
        return !(Min.X > Other.Max.X || Other.Min.X > Max.X || Min.Y > Other.Max.Y || Other.Min.Y > Max.Y);
    }
    // The common part; an invalid box when they do not overlap.
    FBox2D Overlap(const FBox2D& Other) const;
    bool IsInside(const FVector2D& P) const { return P.X > Min.X && P.X < Max.X && P.Y > Min.Y && P.Y < Max.Y; }
    // Edges count here, so a default box reports the origin as on it.
    bool IsInsideOrOn(const FVector2D& P) const { return P.X >= Min.X && P.X <= Max.X && P.Y >= Min.Y && P.Y <= Max.Y; }
    bool IsInside(const FBox2D& Other) const { return IsInside(Other.Min) && IsInside(Other.Max); }
    FVector2D GetClosestPointTo(const FVector2D& Point) const
    {
        // Clamps each axis on its own, which needs Min <= Max. A point already inside comes back
        // unchanged.
        return FVector2D(FMath::Clamp(Point.X, Min.X, Max.X), FMath::Clamp(Point.Y, Min.Y, Max.Y));
    }
    // Zero for a point inside or on an edge. The result is squared, so compare it with a squared
    // radius: from (13, 14) to a box ending at (10, 10) it is 9 + 16 = 25.
    double ComputeSquaredDistanceToPoint(const FVector2D& Point) const { return FVector2D::DistSquared(GetClosestPointTo(Point), Point); }

    // "bIsValid=%s, Min=(%s), Max=(%s)"
    FString ToString() const;
};

using FBox2d = FBox2D;
