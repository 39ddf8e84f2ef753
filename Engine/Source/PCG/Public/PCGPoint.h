#pragma once

#include "CoreMinimal.h"
#include "Math/Box.h"
#include "Math/Transform.h"
#include "Math/Vector4.h"

// One generated point: where it is, its extent, how dense, its own seed and its metadata row.
struct FPCGPoint
{
    FTransform Transform;
    float Density = 1.0f;
    FVector BoundsMin = FVector(-1.0, -1.0, -1.0);
    FVector BoundsMax = FVector(1.0, 1.0, 1.0);
    FVector4 Color = FVector4(1.0, 1.0, 1.0, 1.0);
    float Steepness = 0.5f;
    int32 Seed = 0;
    // The key of the point's row in its data's metadata; -1 = none.
    int64 MetadataEntry = -1;

    FPCGPoint() = default;
    FPCGPoint(const FTransform& InTransform, float InDensity, int32 InSeed) : Transform(InTransform), Density(InDensity), Seed(InSeed) {}

    FBox GetLocalBounds() const { return FBox(BoundsMin, BoundsMax); }
    void SetLocalBounds(const FBox& Bounds)
    {
        BoundsMin = Bounds.Min;
        BoundsMax = Bounds.Max;
    }
    FVector GetExtents() const { return (BoundsMax - BoundsMin) * 0.5; }
    // Local bounds scaled and moved by the transform (rotation ignored).
    FBox GetWorldBounds() const;
    FVector GetLocation() const { return Transform.GetLocation(); }
};

namespace PCGHelpers
{
// A seed from two seeds (the engine's combination).
int32 ComputeSeed(int32 A, int32 B);
int32 ComputeSeed(int32 A, int32 B, int32 C);
// A seed from a position, the same on every machine.
int32 ComputeSeedFromPosition(const FVector& Position);
}
