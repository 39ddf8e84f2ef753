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

    int32 GetNumberOfSplinePoints() const { return SplinePoints.Num(); }
    // The point in world space; the zero vector for an index out of range.
    FVector GetWorldLocationAtSplinePoint(int32 Index) const;
    // World bounds of the points (invalid without points).
    FBox GetWorldBounds() const;
};
