#pragma once

#include "CoreMinimal.h"
#include "PCGContext.h"
#include "PCGPoint.h"
#include "PCGSettings.h"

// Walks downhill from the "StartPoint" over the "PathfindingPoints", always to the lowest point
// within SearchDistance, filling long jumps with evenly spaced points; writes the ordered polyline
// (start point excluded) to "ResultingPoints".
class URZ_StreamPathfinding : public UPCGSettings
{
    DECLARE_CLASS(URZ_StreamPathfinding, UPCGSettings)

public:
    float SearchDistance = 3000.0f;
    // The radius of the second search, as a multiple of SearchDistance, when nothing lower is near.
    float LastPointSearchDistanceMultiplier = 2.0f;

    TArray<FPCGPinProperties> InputPinProperties() const override;
    TArray<FPCGPinProperties> OutputPinProperties() const override;
    FPCGElementPtr CreateElement() const override;
};

// Shapes a downhill polyline ("StreamPoints", walked from its last point up) into terraces: heights
// snap toward the current terrace and a step point is inserted where the terrain has risen more than
// a drawn step height above it. Writes "ResultingPoints".
class URZ_StreamPathStepping : public UPCGSettings
{
    DECLARE_CLASS(URZ_StreamPathStepping, UPCGSettings)

public:
    // Must be above 0: the node writes nothing otherwise.
    float StepHeightMin = 300.0f;
    float StepHeightMax = 1000.0f;
    float SnapToStepHeight = 0.7f;
    float StraightenStepSections = 0.9f;
    float StepPointsHeightFactor = 0.1f;
    float StepPointsPositionFactor = 0.9f;

    TArray<FPCGPinProperties> InputPinProperties() const override;
    TArray<FPCGPinProperties> OutputPinProperties() const override;
    FPCGElementPtr CreateElement() const override;
};

namespace RZStreamPath
{
// A copy of Point, or the first candidate lower than everything kept so far among those closer than
// Radius horizontally (strictly; on equal heights the earlier candidate stays).
FPCGPoint FindLowestPointWithinRadius(const FPCGPoint& Point, const TArray<FPCGPoint>& Candidates, float Radius);
// The downhill path from Start (not included) over Candidates.
TArray<FPCGPoint> SampleBiomePointsAlongPath(const FPCGPoint& Start, const TArray<FPCGPoint>& Candidates, float SearchDistance,
                                             float LastPointSearchDistanceMultiplier);
// The terraced copy of Points; Settings.StepHeightMin must be above 0.
TArray<FPCGPoint> StepPath(const TArray<FPCGPoint>& Points, const URZ_StreamPathStepping& Settings, int32 Seed);
}
