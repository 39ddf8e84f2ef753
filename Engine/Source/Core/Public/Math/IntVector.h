/*
 * Provides three 32-bit integers with componentwise arithmetic, comparison, hashing and text
 * output, the 3D counterpart of FIntPoint. The operators neither saturate nor check for overflow,
 * and division needs nonzero divisors. Only the length calculation widens to 64 bits before
 * multiplying. Equality and the hash cover all three components, so equal vectors hash alike.
 */
#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"
#include "Math/UnrealMathUtility.h"
#include "Templates/TypeHash.h"

// The conversion constructor takes FVector by reference, so this header needs no full definition
// of it.
struct FVector;

// A point of an integer grid in 3D.
struct FIntVector
{
    int32 X = 0;
    int32 Y = 0;
    int32 Z = 0;

    static const FIntVector ZeroValue;
    static const FIntVector NoneValue;

    constexpr FIntVector() = default;
    constexpr FIntVector(int32 InX, int32 InY, int32 InZ) : X(InX), Y(InY), Z(InZ) {}
    // Explicit, so an int32 argument is not silently accepted as a vector with three equal
    // components.
    constexpr explicit FIntVector(int32 InValue) : X(InValue), Y(InValue), Z(InValue) {}
    constexpr explicit FIntVector(EForceInit) {}
    // Each component truncated towards zero.
    explicit FIntVector(const FVector& V);

    constexpr FIntVector operator+(const FIntVector& V) const { return FIntVector(X + V.X, Y + V.Y, Z + V.Z); }
    constexpr FIntVector operator-(const FIntVector& V) const { return FIntVector(X - V.X, Y - V.Y, Z - V.Z); }
    constexpr FIntVector operator*(const FIntVector& V) const { return FIntVector(X * V.X, Y * V.Y, Z * V.Z); }
    constexpr FIntVector operator/(const FIntVector& V) const { return FIntVector(X / V.X, Y / V.Y, Z / V.Z); }
    constexpr FIntVector operator*(int32 Scale) const { return FIntVector(X * Scale, Y * Scale, Z * Scale); }
    // Truncates each component towards zero, so (7, -7, 1) / 2 gives (3, -3, 0).
    constexpr FIntVector operator/(int32 Divisor) const { return FIntVector(X / Divisor, Y / Divisor, Z / Divisor); }
    constexpr FIntVector operator-() const { return FIntVector(-X, -Y, -Z); }
    FIntVector& operator+=(const FIntVector& V) { X += V.X; Y += V.Y; Z += V.Z; return *this; }
    FIntVector& operator-=(const FIntVector& V) { X -= V.X; Y -= V.Y; Z -= V.Z; return *this; }
    FIntVector& operator*=(int32 Scale) { X *= Scale; Y *= Scale; Z *= Scale; return *this; }
    FIntVector& operator/=(int32 Divisor) { X /= Divisor; Y /= Divisor; Z /= Divisor; return *this; }
    friend constexpr bool operator==(const FIntVector& A, const FIntVector& B) = default;
    // The check limits Index to 0 to 2, which is why the last branch can return Z without testing
    // for it.
    int32& operator[](int32 Index) { check(Index >= 0 && Index < 3); return Index == 0 ? X : (Index == 1 ? Y : Z); }
    int32 operator[](int32 Index) const { check(Index >= 0 && Index < 3); return Index == 0 ? X : (Index == 1 ? Y : Z); }

    bool IsZero() const { return X == 0 && Y == 0 && Z == 0; }
    // The largest signed component, not the largest magnitude: (-9, 2, 1) gives 2. Apply GetAbs
    // first to compare magnitudes.
    int32 GetMax() const { return FMath::Max3(X, Y, Z); }
    int32 GetMin() const { return FMath::Min3(X, Y, Z); }
    FIntVector GetAbs() const { return FIntVector(FMath::Abs(X), FMath::Abs(Y), FMath::Abs(Z)); }
    // Each product is widened to int64 before multiplying, since squaring a component above 46340
    // would overflow int32. The root is then truncated: (1, 2, 2) gives 3, and (1, 1, 1) gives 1.
    int32 Size() const { return static_cast<int32>(FMath::Sqrt(static_cast<double>(int64(X) * X + int64(Y) * Y + int64(Z) * Z))); }
    static FIntVector DivideAndRoundUp(FIntVector Lhs, int32 Divisor)
    {
        // Rounds each axis up on its own, so a partly filled cell still counts: (9, 8, 1) by 4
        // gives (3, 2, 1).
        return FIntVector(FMath::DivideAndRoundUp(Lhs.X, Divisor), FMath::DivideAndRoundUp(Lhs.Y, Divisor),
                          FMath::DivideAndRoundUp(Lhs.Z, Divisor));
    }

    // "X=%d Y=%d Z=%d"
    FString ToString() const { return FString::Printf("X=%d Y=%d Z=%d", X, Y, Z); }
    bool InitFromString(const FString& Source);

    friend uint32 GetTypeHash(const FIntVector& V)
    {
        // Folds in Z after X and Y are combined. A field added to the defaulted equality should be
        // considered here as well.
        return HashCombine(HashCombine(GetTypeHash(V.X), GetTypeHash(V.Y)), GetTypeHash(V.Z));
    }
};

inline const FIntVector FIntVector::ZeroValue(0, 0, 0);
// All components are -1, a value that ordinary arithmetic can also produce, so use it as a marker
// only where -1 is not a valid position.
inline const FIntVector FIntVector::NoneValue(INDEX_NONE, INDEX_NONE, INDEX_NONE);

// Lets generic code that calls LexToString unqualified format this type; the text is the same as
// from ToString.
inline FString LexToString(const FIntVector& V) { return V.ToString(); }
