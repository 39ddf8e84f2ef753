/*
 * Provides a pair of 32-bit integers with componentwise arithmetic, comparison, hashing and text
 * output, usable as a grid position or a size. Arithmetic is plain int32 arithmetic without
 * saturation or range checks, so results must fit and divisors must not be zero. Equality and the
 * hash both use X and Y, which keeps them consistent for hashed containers.
 */
#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"
#include "Math/UnrealMathUtility.h"
#include "Templates/TypeHash.h"

// A point of an integer grid in 2D.
struct FIntPoint
{
    int32 X = 0;
    int32 Y = 0;

    static const FIntPoint ZeroValue;
    static const FIntPoint NoneValue;

    constexpr FIntPoint() = default;
    constexpr FIntPoint(int32 InX, int32 InY) : X(InX), Y(InY) {}
    // Explicit, so a lone integer does not silently turn into a point with both components equal.
    constexpr explicit FIntPoint(int32 InXY) : X(InXY), Y(InXY) {}
    constexpr explicit FIntPoint(EForceInit) {}

    constexpr FIntPoint operator+(const FIntPoint& P) const { return FIntPoint(X + P.X, Y + P.Y); }
    constexpr FIntPoint operator-(const FIntPoint& P) const { return FIntPoint(X - P.X, Y - P.Y); }
    constexpr FIntPoint operator*(const FIntPoint& P) const { return FIntPoint(X * P.X, Y * P.Y); }
    // Integer division drops the fraction towards zero: 7 / 2 is 3 and -7 / 2 is -3.
    constexpr FIntPoint operator/(const FIntPoint& P) const { return FIntPoint(X / P.X, Y / P.Y); }
    constexpr FIntPoint operator*(int32 Scale) const { return FIntPoint(X * Scale, Y * Scale); }
    constexpr FIntPoint operator/(int32 Divisor) const { return FIntPoint(X / Divisor, Y / Divisor); }
    constexpr FIntPoint operator-() const { return FIntPoint(-X, -Y); }
    FIntPoint& operator+=(const FIntPoint& P) { X += P.X; Y += P.Y; return *this; }
    FIntPoint& operator-=(const FIntPoint& P) { X -= P.X; Y -= P.Y; return *this; }
    FIntPoint& operator*=(int32 Scale) { X *= Scale; Y *= Scale; return *this; }
    FIntPoint& operator/=(int32 Divisor) { X /= Divisor; Y /= Divisor; return *this; }
    friend constexpr bool operator==(const FIntPoint& A, const FIntPoint& B) = default;
    // Returns a reference, so a component can be assigned by index; the const overload returns a
    // copy.
    int32& operator[](int32 Index) { check(Index >= 0 && Index < 2); return Index == 0 ? X : Y; }
    int32 operator[](int32 Index) const { check(Index >= 0 && Index < 2); return Index == 0 ? X : Y; }

    FIntPoint ComponentMin(const FIntPoint& P) const { return FIntPoint(FMath::Min(X, P.X), FMath::Min(Y, P.Y)); }
    FIntPoint ComponentMax(const FIntPoint& P) const { return FIntPoint(FMath::Max(X, P.X), FMath::Max(Y, P.Y)); }
    int32 GetMax() const { return FMath::Max(X, Y); }
    int32 GetMin() const { return FMath::Min(X, Y); }
    // The length with its fraction cut off: (3, 4) gives 5, and (1, 1) gives 1 rather than 1.41.
    int32 Size() const { return static_cast<int32>(FMath::Sqrt(static_cast<double>(SizeSquared()))); }
    // Computed in int32, so the sum of squares must stay within that range; with Y at 0, X may go
    // up to 46340.
    constexpr int32 SizeSquared() const { return X * X + Y * Y; }
    static FIntPoint DivideAndRoundUp(FIntPoint Lhs, int32 Divisor)
    {
        // Counts the blocks needed to cover a size, partial ones included: (1921, 1080) by 8 gives
        // (241, 135).
        return FIntPoint(FMath::DivideAndRoundUp(Lhs.X, Divisor), FMath::DivideAndRoundUp(Lhs.Y, Divisor));
    }
    static FIntPoint DivideAndRoundUp(FIntPoint Lhs, FIntPoint Divisor)
    {
        return FIntPoint(FMath::DivideAndRoundUp(Lhs.X, Divisor.X), FMath::DivideAndRoundUp(Lhs.Y, Divisor.Y));
    }
    static FIntPoint DivideAndRoundDown(FIntPoint Lhs, int32 Divisor) { return FIntPoint(Lhs.X / Divisor, Lhs.Y / Divisor); }

    // "X=%d Y=%d"
    FString ToString() const { return FString::Printf("X=%d Y=%d", X, Y); }
    bool InitFromString(const FString& Source);

    friend uint32 GetTypeHash(const FIntPoint& P) { return HashCombine(GetTypeHash(P.X), GetTypeHash(P.Y)); }
};

// The constants are defined after the struct because the type is incomplete inside its own body;
// inline lets several translation units include them.
inline const FIntPoint FIntPoint::ZeroValue(0, 0);
// Both components are INDEX_NONE, that is -1. It is an ordinary value, so a real point at (-1, -1)
// compares equal to it.
inline const FIntPoint FIntPoint::NoneValue(INDEX_NONE, INDEX_NONE);

inline FString LexToString(const FIntPoint& P) { return P.ToString(); }
