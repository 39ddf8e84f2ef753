#pragma once

#include "CoreMinimal.h"
#include "Math/Vector2D.h"
#include "UObject/ObjectMacros.h"

#include <algorithm>

// An axis-aligned rectangle in absolute (window) pixels: left, top, right and bottom.
struct FSlateRect
{
    float Left = 0.0f;
    float Top = 0.0f;
    float Right = 0.0f;
    float Bottom = 0.0f;

    FSlateRect() = default;
    FSlateRect(float InLeft, float InTop, float InRight, float InBottom) : Left(InLeft), Top(InTop), Right(InRight), Bottom(InBottom) {}
    FSlateRect(const FVector2D& Min, const FVector2D& Max)
        : Left(static_cast<float>(Min.X)), Top(static_cast<float>(Min.Y)), Right(static_cast<float>(Max.X)), Bottom(static_cast<float>(Max.Y))
    {
    }

    FVector2D GetTopLeft() const { return FVector2D(Left, Top); }
    FVector2D GetBottomRight() const { return FVector2D(Right, Bottom); }
    FVector2D GetSize() const { return FVector2D(Right - Left, Bottom - Top); }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    // Edges included.
    bool ContainsPoint(const FVector2D& Point) const { return Point.X >= Left && Point.X <= Right && Point.Y >= Top && Point.Y <= Bottom; }
    // The overlap of the two (empty when they do not meet).
    FSlateRect IntersectionWith(const FSlateRect& Other) const
    {
        const FSlateRect Result(std::max(Left, Other.Left), std::max(Top, Other.Top), std::min(Right, Other.Right), std::min(Bottom, Other.Bottom));
        return Result.IsEmpty() ? FSlateRect(Result.Left, Result.Top, Result.Left, Result.Top) : Result;
    }
    bool operator==(const FSlateRect& Other) const = default;
};

// Where a draw element goes: its top-left corner and size in absolute pixels and the scale from
// the widget's local pixels to absolute ones.
struct FPaintGeometry
{
    FVector2D AbsolutePosition = FVector2D(0.0, 0.0);
    FVector2D AbsoluteSize = FVector2D(0.0, 0.0);
    float Scale = 1.0f;
};

// The place and size of a widget as its parent arranged it: its size in its own (local) pixels and
// the render transform from local pixels to absolute (window) pixels, a uniform scale then an offset.
struct FGeometry
{
    DECLARE_STRUCT(FGeometry)

    FGeometry() = default;
    FGeometry(const FVector2D& InLocalSize, const FVector2D& InAbsolutePosition, float InScale)
        : LocalSize(InLocalSize), AbsolutePosition(InAbsolutePosition), Scale(InScale)
    {
    }
    // The geometry of a window's root widget: LocalSize pixels at AbsolutePosition.
    static FGeometry MakeRoot(const FVector2D& InLocalSize, const FVector2D& InAbsolutePosition = FVector2D(0.0, 0.0), float InScale = 1.0f)
    {
        return FGeometry(InLocalSize, InAbsolutePosition, InScale);
    }

    const FVector2D& GetLocalSize() const { return LocalSize; }
    const FVector2D& GetAbsolutePosition() const { return AbsolutePosition; }
    FVector2D GetAbsoluteSize() const { return LocalSize * Scale; }
    // The scale of the accumulated render transform.
    float GetScale() const { return Scale; }

    // The inverse of the accumulated render transform.
    FVector2D AbsoluteToLocal(const FVector2D& Absolute) const { return (Absolute - AbsolutePosition) / static_cast<double>(Scale); }
    FVector2D LocalToAbsolute(const FVector2D& Local) const { return AbsolutePosition + Local * static_cast<double>(Scale); }
    // True when the absolute point lies within the widget (edges included).
    bool IsUnderLocation(const FVector2D& Absolute) const { return GetLayoutBoundingRect().ContainsPoint(Absolute); }
    FSlateRect GetLayoutBoundingRect() const { return FSlateRect(AbsolutePosition, AbsolutePosition + GetAbsoluteSize()); }

    // A child placed at LocalOffset with ChildSize, both in this widget's local pixels.
    FGeometry MakeChild(const FVector2D& LocalOffset, const FVector2D& ChildSize) const
    {
        return FGeometry(ChildSize, LocalToAbsolute(LocalOffset), Scale);
    }
    // The whole widget, or a box of it at a local offset.
    FPaintGeometry ToPaintGeometry() const { return ToPaintGeometry(FVector2D(0.0, 0.0), LocalSize); }
    FPaintGeometry ToPaintGeometry(const FVector2D& LocalOffset, const FVector2D& LocalBoxSize) const
    {
        return FPaintGeometry{LocalToAbsolute(LocalOffset), LocalBoxSize * static_cast<double>(Scale), Scale};
    }

    bool operator==(const FGeometry& Other) const = default;

    FVector2D LocalSize = FVector2D(0.0, 0.0);
    FVector2D AbsolutePosition = FVector2D(0.0, 0.0);
    float Scale = 1.0f;
};
