#pragma once

#include "CoreMinimal.h"
#include "PCGContext.h"
#include "PCGSettings.h"

class UPCGPointData;

// The painting tool's sampler: in a running game it only stops its branch.
class URZ_PCGPaintSampler : public UPCGSettings
{
    DECLARE_CLASS(URZ_PCGPaintSampler, UPCGSettings)

public:
    TArray<FPCGPinProperties> InputPinProperties() const override;
    TArray<FPCGPinProperties> OutputPinProperties() const override;
    FPCGElementPtr CreateElement() const override;
};

// The generating paint field's voxel-terrain placements as world points on "Out", each with its
// "Mesh" and "PaintPlacementIndex", turned to the saved surface normal, ready to be projected.
class URZ_PCGPaintSavedPoints : public UPCGSettings
{
    DECLARE_CLASS(URZ_PCGPaintSavedPoints, UPCGSettings)

public:
    TArray<FPCGPinProperties> InputPinProperties() const override;
    TArray<FPCGPinProperties> OutputPinProperties() const override;
    FPCGElementPtr CreateElement() const override;
};

// Keeps the projected points ("In") that stayed within the field's MaxReprojectionDistance of their
// placement and whose up axis is within 60 degrees of the saved normal, with the saved rotation and
// scale at the projected location; then adds the static-mesh placements as saved. Writes the field's
// counters at the end.
class URZ_PCGPaintProjectionFilter : public UPCGSettings
{
    DECLARE_CLASS(URZ_PCGPaintProjectionFilter, UPCGSettings)

public:
    TArray<FPCGPinProperties> InputPinProperties() const override;
    TArray<FPCGPinProperties> OutputPinProperties() const override;
    FPCGElementPtr CreateElement() const override;
};

// What the saved-points and projection nodes keep between their time slices.
struct FRZ_PCGPaintContext : public FPCGContext
{
    int32 NextInputIndex = 0;
    int32 NextPlacementIndex = 0;
    int32 ReprojectedCount = 0;
    bool bInitialized = false;
    UPCGPointData* OutputPointData = nullptr;
};

namespace RZPCGPaint
{
// The rotation whose Z axis points along Direction (the world Z for a zero direction).
FQuat RotationFromZAxis(const FVector& Direction);
}
