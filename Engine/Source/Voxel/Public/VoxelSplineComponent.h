#pragma once

#include "Components/SceneComponent.h"
#include "CoreMinimal.h"
#include "Math/Box.h"

// A polyline of points relative to the component, from which the kit's spline stamps (paths,
// streams, caves) are made.
class UVoxelSplineComponent : public USceneComponent
{
    DECLARE_CLASS(UVoxelSplineComponent, USceneComponent)

public:
    TArray<FVector> SplinePoints;
    // The last point joins the first.
    bool bClosedLoop = false;

    int32 GetNumberOfSplinePoints() const { return SplinePoints.Num(); }
    bool IsClosedLoop() const { return bClosedLoop; }
    void SetClosedLoop(bool bInClosedLoop) { bClosedLoop = bInClosedLoop; }
    // The point in world space; the zero vector for an index out of range.
    FVector GetWorldLocationAtSplinePoint(int32 Index) const;
    // The length of the polyline through the world-space points (with the closing segment of a
    // closed loop); 0 with fewer than two points. Not finite when a point is not.
    double GetSplineLength() const;
    // The world-space point at that distance along the polyline from the first point, clamped to
    // 0..GetSplineLength(); the zero vector without points.
    FVector GetWorldLocationAtDistanceAlongSpline(double Distance) const;
    // World bounds of the points (invalid without points).
    FBox GetWorldBounds() const;
};
