/*
 * Stores four doubles and does their arithmetic inline, with the operators treating W like the
 * other axes. The measuring methods come in two kinds: those with a 3 in their name look at X, Y
 * and Z alone, while Size, SizeSquared, Equals and Dot4 include W. GetSafeNormal belongs with the
 * first kind despite its plain name.
 */
#pragma once

#include "Math/Vector.h"

// Four doubles: a homogeneous point, a plane or any 4-tuple.
struct FVector4
{
    double X = 0.0;
    double Y = 0.0;
    double Z = 0.0;
    double W = 0.0;

    constexpr FVector4() = default;
    constexpr FVector4(double InX, double InY, double InZ, double InW) : X(InX), Y(InY), Z(InZ), W(InW) {}
    // W defaults to 1 here, unlike the 0 of the default constructor, so a direction that must
    // ignore translation has to pass 0 explicitly.
    constexpr explicit FVector4(const FVector& V, double InW = 1.0) : X(V.X), Y(V.Y), Z(V.Z), W(InW) {}
    constexpr explicit FVector4(EForceInit) {}

    constexpr FVector4 operator+(const FVector4& V) const { return FVector4(X + V.X, Y + V.Y, Z + V.Z, W + V.W); }
    constexpr FVector4 operator-(const FVector4& V) const { return FVector4(X - V.X, Y - V.Y, Z - V.Z, W - V.W); }
    constexpr FVector4 operator*(const FVector4& V) const { return FVector4(X * V.X, Y * V.Y, Z * V.Z, W * V.W); }
    constexpr FVector4 operator/(const FVector4& V) const { return FVector4(X / V.X, Y / V.Y, Z / V.Z, W / V.W); }
    constexpr FVector4 operator*(double S) const { return FVector4(X * S, Y * S, Z * S, W * S); }
    constexpr FVector4 operator/(double S) const { return FVector4(X / S, Y / S, Z / S, W / S); }
    constexpr FVector4 operator-() const { return FVector4(-X, -Y, -Z, -W); }
    FVector4& operator+=(const FVector4& V) { X += V.X; Y += V.Y; Z += V.Z; W += V.W; return *this; }
    FVector4& operator-=(const FVector4& V) { X -= V.X; Y -= V.Y; Z -= V.Z; W -= V.W; return *this; }
    FVector4& operator*=(double S) { X *= S; Y *= S; Z *= S; W *= S; return *this; }
    friend constexpr bool operator==(const FVector4& A, const FVector4& B) = default;
    double& operator[](int32 Index) { check(Index >= 0 && Index < 4); return Index == 0 ? X : Index == 1 ? Y : Index == 2 ? Z : W; }
    double operator[](int32 Index) const { check(Index >= 0 && Index < 4); return Index == 0 ? X : Index == 1 ? Y : Index == 2 ? Z : W; }

    bool Equals(const FVector4& V, double Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        return FMath::Abs(X - V.X) <= Tolerance && FMath::Abs(Y - V.Y) <= Tolerance && FMath::Abs(Z - V.Z) <= Tolerance &&
               FMath::Abs(W - V.W) <= Tolerance;
    }
    // W is not looked at: (0, 0, 0, 5) counts as nearly zero.
    bool IsNearlyZero3(double Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        return FMath::Abs(X) <= Tolerance && FMath::Abs(Y) <= Tolerance && FMath::Abs(Z) <= Tolerance;
    }
    constexpr double Size3Squared() const { return X * X + Y * Y + Z * Z; }
    double Size3() const { return FMath::Sqrt(Size3Squared()); }
    constexpr double SizeSquared() const { return X * X + Y * Y + Z * Z + W * W; }
    double Size() const { return FMath::Sqrt(SizeSquared()); }
    // Scales by the XYZ length and sets W to 0 instead of scaling it: (3, 4, 0, 7) has S = 25 and
    // gives (0.6, 0.8, 0, 0). Tolerance is held against the squared length, and at or below it the
    // result is all zeros.
    FVector4 GetSafeNormal(double Tolerance = UE_SMALL_NUMBER) const
    {
        const double S = Size3Squared();
        if (S <= Tolerance) return FVector4(0.0, 0.0, 0.0, 0.0);
        const double R = FMath::InvSqrt(S);
        return FVector4(X * R, Y * R, Z * R, 0.0);
    }
    // Drops W without dividing by it, so (2, 4, 6, 2) gives (2, 4, 6); a caller wanting the
    // perspective divide does it first.
    constexpr FVector ToVector() const { return FVector(X, Y, Z); }

    // As friends defined in the class, these are found through their arguments: write Dot3(A, B),
    // not FVector4::Dot3(A, B).
    friend constexpr double Dot3(const FVector4& A, const FVector4& B) { return A.X * B.X + A.Y * B.Y + A.Z * B.Z; }
    friend constexpr double Dot4(const FVector4& A, const FVector4& B) { return A.X * B.X + A.Y * B.Y + A.Z * B.Z + A.W * B.W; }

    // "X=%3.3f Y=%3.3f Z=%3.3f W=%3.3f"
    FString ToString() const { return FString::Printf("X=%3.3f Y=%3.3f Z=%3.3f W=%3.3f", X, Y, Z, W); }
    bool InitFromString(const FString& Source);
};

inline constexpr FVector4 operator*(double S, const FVector4& V) { return V * S; }
