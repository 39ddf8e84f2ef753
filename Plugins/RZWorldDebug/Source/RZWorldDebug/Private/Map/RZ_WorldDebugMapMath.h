#pragma once

// Small geometry of the map shared by its layouts and picking: key lookups ignoring case,
// rotation by a yaw in degrees and the clipping of a segment to a rectangle.

#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "CoreMinimal.h"
#include "Math/Box2D.h"
#include "Math/Color.h"
#include "Math/Vector2D.h"
#include "Model/RZ_WorldDebugEnums.h"

#include <algorithm>
#include <cmath>

namespace RZWorldDebugMap
{
inline bool ContainsKey(const TArray<FString>& Keys, const FString& Key)
{
    return Keys.ContainsByPredicate([&Key](const FString& Candidate) { return RZWorldDebug::KeysEqual(Candidate, Key); });
}

inline bool InsideView(const FVector2D& P, const FVector2D& ViewSize)
{
    return P.X >= 0.0 && P.X <= ViewSize.X && P.Y >= 0.0 && P.Y <= ViewSize.Y;
}

// A turn by a yaw in degrees about the vertical axis, its cosine and sine worked out once for every
// point it turns.
struct FYawRotation
{
    double C = 1.0;
    double S = 0.0;
    explicit FYawRotation(double YawDegrees)
    {
        const double Radians = YawDegrees * (PI / 180.0);
        C = std::cos(Radians);
        S = std::sin(Radians);
    }
    FVector2D operator()(const FVector2D& Local) const { return FVector2D(Local.X * C - Local.Y * S, Local.X * S + Local.Y * C); }
};

// Yaw in degrees about the vertical axis.
inline FVector2D RotateByYaw(const FVector2D& Local, double YawDegrees)
{
    return FYawRotation(YawDegrees)(Local);
}

inline FVector2D UnitTowards(const FVector2D& From, const FVector2D& To)
{
    const FVector2D Delta = To - From;
    const double LengthSquared = Delta.X * Delta.X + Delta.Y * Delta.Y;
    if (LengthSquared <= 1e-8) return FVector2D(0.0, 0.0);
    return Delta / std::sqrt(LengthSquared);
}

// The colour's RGB with another alpha.
inline FLinearColor WithAlpha(const FLinearColor& Color, double Alpha)
{
    return FLinearColor(Color.R, Color.G, Color.B, static_cast<float>(Alpha));
}

inline int CompareKeysIgnoringCase(const FString& A, const FString& B)
{
    return A.Compare(B, ESearchCase::IgnoreCase);
}

// Parametric clipping of A + t (B - A), t in [0, 1], against the rectangle; false when nothing is inside.
inline bool ClipSegment(const FVector2D& A, const FVector2D& B, const FBox2D& Rect, double& OutT0, double& OutT1)
{
    double T0 = 0.0;
    double T1 = 1.0;
    const FVector2D D = B - A;
    const double Starts[2] = {A.X, A.Y};
    const double Deltas[2] = {D.X, D.Y};
    const double Mins[2] = {Rect.Min.X, Rect.Min.Y};
    const double Maxs[2] = {Rect.Max.X, Rect.Max.Y};
    for (int Axis = 0; Axis < 2; ++Axis)
    {
        if (std::abs(Deltas[Axis]) < 1e-8)
        {
            if (Starts[Axis] < Mins[Axis] || Starts[Axis] > Maxs[Axis]) return false;
            continue;
        }
        double Enter = (Mins[Axis] - Starts[Axis]) / Deltas[Axis];
        double Leave = (Maxs[Axis] - Starts[Axis]) / Deltas[Axis];
        if (Enter > Leave) std::swap(Enter, Leave);
        T0 = std::max(T0, Enter);
        T1 = std::min(T1, Leave);
        if (T0 > T1) return false;
    }
    OutT0 = T0;
    OutT1 = T1;
    return true;
}
} // namespace RZWorldDebugMap
