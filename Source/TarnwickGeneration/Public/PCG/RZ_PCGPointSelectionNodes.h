#pragma once

#include "CoreMinimal.h"
#include "PCGContext.h"
#include "PCGPoint.h"
#include "PCGSettings.h"

// Picks TargetPointAmount points of each input, at least MinimumAllowedDistance apart, in an order
// fixed by the node's seed and the point positions (or passes on the others when inverted). An input
// that cannot give that many passes on unchanged. Outputs are labelled "Selected Points".
class URZ_PCGSelectRandomPoints : public UPCGSettings
{
    DECLARE_CLASS(URZ_PCGSelectRandomPoints, UPCGSettings)

public:
    uint8 TargetPointAmount = 5;
    float MinimumAllowedDistance = 1.0f;
    bool InvertSelection = false;

    FPCGElementPtr CreateElement() const override;
};

// River junctions over points tagged "RiverIndex": a river that comes within ProximityThreshold
// (horizontally) of another river ends on that river's point, its earlier points below the junction
// are lifted, and the rest of it is removed. Outputs are labelled "Output points".
class URZ_PCGRemoveDuplicates2D : public UPCGSettings
{
    DECLARE_CLASS(URZ_PCGRemoveDuplicates2D, UPCGSettings)

public:
    float ProximityThreshold = 1000.0f;

    FPCGElementPtr CreateElement() const override;
};

namespace RZPointSelection
{
// The ordering key of a point for a seed (ascending keys come first).
uint32 SelectionKey(const FPCGPoint& Point, int32 Seed);
// The points accepted from Points in key order (stable among equal keys), at most Target of them;
// Rest receives the others in key order.
TArray<FPCGPoint> SelectSpread(const TArray<FPCGPoint>& Points, int32 Seed, int32 Target, float MinimumDistance, TArray<FPCGPoint>& Rest);
// Joins rivers of Points (RiverIndex[i] is point i's index) in place.
void JoinRivers(TArray<FPCGPoint>& Points, TArray<double>& RiverIndex, float Threshold);
}
