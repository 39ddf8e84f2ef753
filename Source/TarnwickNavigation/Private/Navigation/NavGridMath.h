#pragma once

#include "CoreMinimal.h"
#include "Engine/HitResult.h"

#include <algorithm>
#include <cmath>

// Small numeric helpers of the surface analysis.
namespace NavGridMath
{
inline constexpr float RadToDeg = 57.2957763671875f;

// Unit length kept as it is, long enough normalised, else the zero vector.
inline FVector SafeUnit(const FVector& V)
{
    const double Sq = V.SizeSquared();
    if (Sq == 1.0)
    {
        return V;
    }
    if (Sq >= 1e-8)
    {
        return V / std::sqrt(Sq);
    }
    return FVector::ZeroVector;
}

// The slope of a normal in single precision; the cosine is clamped so that a normal a little longer
// than one never yields a NaN angle.
inline float SlopeSingle(const FVector& Normal)
{
    const float D = std::clamp(static_cast<float>(Normal.Z), -1.0f, 1.0f);
    return std::acos(D) * RadToDeg;
}

inline float SlopeDouble(const FVector& Normal)
{
    const double D = std::clamp(Normal.Z, -1.0, 1.0);
    return static_cast<float>(std::acos(D) * 57.29577951308232);
}

inline FVector UpBy(const FVector& V, double Z) { return FVector(V.X, V.Y, V.Z + Z); }

// The hit with the smallest time, the first on ties.
inline const FHitResult* EarliestHit(const TArray<FHitResult>& Hits)
{
    const FHitResult* Best = nullptr;
    for (const FHitResult& Hit : Hits)
    {
        if (!Best || Hit.Time < Best->Time)
        {
            Best = &Hit;
        }
    }
    return Best;
}
}
