#pragma once

#include "Math/IntPoint.h"

// A rectangle of an integer grid: Min is inside, Max is one past the last column and row.
struct FIntRect
{
    FIntPoint Min;
    FIntPoint Max;

    constexpr FIntRect() = default;
    constexpr FIntRect(int32 X0, int32 Y0, int32 X1, int32 Y1) : Min(X0, Y0), Max(X1, Y1) {}
    constexpr FIntRect(FIntPoint InMin, FIntPoint InMax) : Min(InMin), Max(InMax) {}

    constexpr int32 Width() const { return Max.X - Min.X; }
    constexpr int32 Height() const { return Max.Y - Min.Y; }
    constexpr FIntPoint Size() const { return FIntPoint(Width(), Height()); }
    constexpr int64 Area() const { return static_cast<int64>(Width()) * Height(); }
    // No column or no row.
    constexpr bool IsEmpty() const { return Width() <= 0 || Height() <= 0; }

    friend constexpr bool operator==(const FIntRect& A, const FIntRect& B) { return A.Min == B.Min && A.Max == B.Max; }
};
