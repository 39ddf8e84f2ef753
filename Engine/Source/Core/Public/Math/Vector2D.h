/*
 * Stores two doubles and does the arithmetic on them inline, while the conversions from FIntPoint
 * and FVector, rotation, text and hashing are only declared. Operators with a vector operand work
 * axis by axis; those with a number apply it to both axes. The named helpers build on them:
 * Distance subtracts and takes the Size of the difference, and Normalize stores what GetSafeNormal
 * returns. Const methods hand back new values, while Set, Normalize and the compound assignments
 * change the object itself.
 */
#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"
#include "Math/UnrealMathUtility.h"

// Forward declarations are enough here because the constructors taking these types have no body in
// the class; an inline body would need the full types.
struct FIntPoint;
struct FVector;

// A point or direction in 2D (double precision).
struct FVector2D
{
    double X = 0.0;
    double Y = 0.0;

    static const FVector2D ZeroVector;
    static const FVector2D UnitVector;
    static const FVector2D Unit45Deg;

    constexpr FVector2D() = default;
    constexpr FVector2D(double InX, double InY) : X(InX), Y(InY) {}
    // Explicit, so a plain number is not silently turned into a vector with both axes equal.
    constexpr explicit FVector2D(double InF) : X(InF), Y(InF) {}
    // The argument only selects this overload; X and Y keep their 0.0 initialisers.
    constexpr explicit FVector2D(EForceInit) {}
    explicit FVector2D(const FIntPoint& P);
    // The X and Y of a 3D vector.
    explicit FVector2D(const FVector& V);

    constexpr FVector2D operator+(const FVector2D& V) const { return FVector2D(X + V.X, Y + V.Y); }
    constexpr FVector2D operator-(const FVector2D& V) const { return FVector2D(X - V.X, Y - V.Y); }
    constexpr FVector2D operator*(const FVector2D& V) const { return FVector2D(X * V.X, Y * V.Y); }
    constexpr FVector2D operator/(const FVector2D& V) const { return FVector2D(X / V.X, Y / V.Y); }
    constexpr FVector2D operator+(double A) const { return FVector2D(X + A, Y + A); }
    constexpr FVector2D operator-(double A) const { return FVector2D(X - A, Y - A); }
    constexpr FVector2D operator*(double Scale) const { return FVector2D(X * Scale, Y * Scale); }
    constexpr FVector2D operator/(double Scale) const { return FVector2D(X / Scale, Y / Scale); }
    constexpr FVector2D operator-() const { return FVector2D(-X, -Y); }
    FVector2D& operator+=(const FVector2D& V) { X += V.X; Y += V.Y; return *this; }
    FVector2D& operator-=(const FVector2D& V) { X -= V.X; Y -= V.Y; return *this; }
    FVector2D& operator*=(const FVector2D& V) { X *= V.X; Y *= V.Y; return *this; }
    FVector2D& operator/=(const FVector2D& V) { X /= V.X; Y /= V.Y; return *this; }
    // Scale is a copy, so V *= V.X multiplies both axes by the old X even though X changes first.
    FVector2D& operator*=(double Scale) { X *= Scale; Y *= Scale; return *this; }
    FVector2D& operator/=(double Scale) { X /= Scale; Y /= Scale; return *this; }
    // Dot product.
    constexpr double operator|(const FVector2D& V) const { return X * V.X + Y * V.Y; }
    // The Z of the 3D cross product.
    constexpr double operator^(const FVector2D& V) const { return X * V.Y - Y * V.X; }
    friend constexpr bool operator==(const FVector2D& A, const FVector2D& B) = default;
    // The four orderings need both axes to agree, so they form no total order: of (1, 5) and (2,
    // 3) neither is less or greater. Likewise (1, 2) <= (1, 3) holds though neither < nor == does.
    // Sorting needs a different predicate.
    friend constexpr bool operator<(const FVector2D& A, const FVector2D& B) { return A.X < B.X && A.Y < B.Y; }
    friend constexpr bool operator>(const FVector2D& A, const FVector2D& B) { return A.X > B.X && A.Y > B.Y; }
    friend constexpr bool operator<=(const FVector2D& A, const FVector2D& B) { return A.X <= B.X && A.Y <= B.Y; }
    friend constexpr bool operator>=(const FVector2D& A, const FVector2D& B) { return A.X >= B.X && A.Y >= B.Y; }
    double& operator[](int32 Index) { check(Index >= 0 && Index < 2); return Index == 0 ? X : Y; }
    double operator[](int32 Index) const { check(Index >= 0 && Index < 2); return Index == 0 ? X : Y; }

    static constexpr double DotProduct(const FVector2D& A, const FVector2D& B) { return A | B; }
    static constexpr double CrossProduct(const FVector2D& A, const FVector2D& B) { return A ^ B; }
    static double Distance(const FVector2D& A, const FVector2D& B) { return (A - B).Size(); }
    static double DistSquared(const FVector2D& A, const FVector2D& B) { return (A - B).SizeSquared(); }
    static FVector2D Max(const FVector2D& A, const FVector2D& B) { return FVector2D(FMath::Max(A.X, B.X), FMath::Max(A.Y, B.Y)); }
    static FVector2D Min(const FVector2D& A, const FVector2D& B) { return FVector2D(FMath::Min(A.X, B.X), FMath::Min(A.Y, B.Y)); }

    void Set(double InX, double InY) { X = InX; Y = InY; }
    double Size() const { return FMath::Sqrt(X * X + Y * Y); }
    double Length() const { return Size(); }
    constexpr double SizeSquared() const { return X * X + Y * Y; }
    constexpr double SquaredLength() const { return SizeSquared(); }
    double GetMax() const { return FMath::Max(X, Y); }
    double GetMin() const { return FMath::Min(X, Y); }
    double GetAbsMax() const { return FMath::Max(FMath::Abs(X), FMath::Abs(Y)); }
    FVector2D GetAbs() const { return FVector2D(FMath::Abs(X), FMath::Abs(Y)); }
    FVector2D ComponentMin(const FVector2D& V) const { return Min(*this, V); }
    FVector2D ComponentMax(const FVector2D& V) const { return Max(*this, V); }
    // Tests each axis by itself, so the accepted area is a square: with Tolerance 1, an offset of
    // (0.9, 0.9) passes although its length is about 1.27.
    bool Equals(const FVector2D& V, double Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        return FMath::Abs(X - V.X) <= Tolerance && FMath::Abs(Y - V.Y) <= Tolerance;
    }
    bool IsZero() const { return X == 0.0 && Y == 0.0; }
    bool IsNearlyZero(double Tolerance = UE_KINDA_SMALL_NUMBER) const { return FMath::Abs(X) <= Tolerance && FMath::Abs(Y) <= Tolerance; }
    // Infinities count too, since the test is for finite values.
    bool ContainsNaN() const { return !FMath::IsFinite(X) || !FMath::IsFinite(Y); }
    // Tolerance is compared with the squared length, which saves a square root for short vectors:
    // 0.01 rejects lengths up to 0.1. Rejected vectors give zero, which avoids dividing by zero.
    // (3, 4) has S = 25, so it is scaled by 0.2 to (0.6, 0.8).
    FVector2D GetSafeNormal(double Tolerance = UE_SMALL_NUMBER) const
    {
        const double S = SizeSquared();
        return S > Tolerance ? *this * FMath::InvSqrt(S) : FVector2D(0.0, 0.0);
    }
    void Normalize(double Tolerance = UE_SMALL_NUMBER) { *this = GetSafeNormal(Tolerance); }
    // Rotated counter-clockwise (from +X towards +Y) by AngleDeg degrees.
    FVector2D GetRotated(double AngleDeg) const;
    // Halves go away from zero: (2.5, -2.5) becomes (3, -3).
    FVector2D RoundToVector() const { return FVector2D(std::round(X), std::round(Y)); }
    FVector2D ClampAxes(double MinAxisVal, double MaxAxisVal) const
    {
        return FVector2D(FMath::Clamp(X, MinAxisVal, MaxAxisVal), FMath::Clamp(Y, MinAxisVal, MaxAxisVal));
    }

    // "X=%3.3f Y=%3.3f"
    FString ToString() const;
    bool InitFromString(const FString& Source);

    friend uint32 GetTypeHash(const FVector2D& V);
};

inline constexpr FVector2D operator*(double Scale, const FVector2D& V) { return V * Scale; }

// Defined after the class because its type is incomplete inside it; inline lets every including
// source file share one object.
inline const FVector2D FVector2D::ZeroVector(0.0, 0.0);
// Both axes are 1, so its length is about 1.414; Unit45Deg is the one of length 1.
inline const FVector2D FVector2D::UnitVector(1.0, 1.0);
inline const FVector2D FVector2D::Unit45Deg(0.70710678118654752, 0.70710678118654752);

using FVector2d = FVector2D;

inline FString LexToString(const FVector2D& V) { return V.ToString(); }
