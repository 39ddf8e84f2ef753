#pragma once

#include "CoreMinimal.h"
#include "PCGContext.h"
#include "PCGSettings.h"
#include "VoxelAssets.h"

// A lattice of points every CellSize over the generation bounds, lower edges included and upper
// edges left out (or over GridExtents around the origin when there are none), at the bounds' lowest Z. Each point's seed comes from its position.
class UPCGCreatePointsGridSettings : public UPCGSettings
{
    DECLARE_CLASS(UPCGCreatePointsGridSettings, UPCGSettings)

public:
    float CellSize = 100.0f;
    FVector GridExtents = FVector(500.0, 500.0, 0.0);
    // Half size of each point's bounds.
    float PointExtent = 50.0f;

    TArray<FPCGPinProperties> InputPinProperties() const override { return {}; }
    FPCGElementPtr CreateElement() const override;
};

// Sets each point's density to a value between DensityMin and DensityMax drawn from the node's
// seed and the point's seed.
class UPCGDensityNoiseSettings : public UPCGSettings
{
    DECLARE_CLASS(UPCGDensityNoiseSettings, UPCGSettings)

public:
    float DensityMin = 0.0f;
    float DensityMax = 1.0f;

    FPCGElementPtr CreateElement() const override;
};

// Keeps the points whose density lies in [LowerBound, UpperBound] (the others with bInvertFilter).
class UPCGDensityFilterSettings : public UPCGSettings
{
    DECLARE_CLASS(UPCGDensityFilterSettings, UPCGSettings)

public:
    float LowerBound = 0.5f;
    float UpperBound = 1.0f;
    bool bInvertFilter = false;

    FPCGElementPtr CreateElement() const override;
};

// Moves each point by an offset drawn between OffsetMin and OffsetMax.
class UPCGTransformPointsSettings : public UPCGSettings
{
    DECLARE_CLASS(UPCGTransformPointsSettings, UPCGSettings)

public:
    FVector OffsetMin = FVector::ZeroVector;
    FVector OffsetMax = FVector::ZeroVector;

    FPCGElementPtr CreateElement() const override;
};

// Gives every point a row with the float attribute AttributeName = Value.
class UPCGAddAttributeSettings : public UPCGSettings
{
    DECLARE_CLASS(UPCGAddAttributeSettings, UPCGSettings)

public:
    FName AttributeName = FName(TEXT("Value"));
    float Value = 0.0f;

    FPCGElementPtr CreateElement() const override;
};

// Passes its input on once the world has a voxel world with a runtime that is not building a state.
class UPCGWaitForVoxelWorldSettings : public UPCGSettings
{
    DECLARE_CLASS(UPCGWaitForVoxelWorldSettings, UPCGSettings)

public:
    TArray<FPCGPinProperties> InputPinProperties() const override;
    TArray<FPCGPinProperties> OutputPinProperties() const override;
    FPCGElementPtr CreateElement() const override;
};

// Puts each point on the surface of a voxel height layer, straight down or up; bUpdateRotation turns
// points to the surface normal. The projection is exact here, so Tolerance, KillDistance, MaxSteps
// and bForceDirection (the settings of an iterative projection) are kept but change nothing.
class UPCGVoxelProjectionSettings : public UPCGSettings
{
    DECLARE_CLASS(UPCGVoxelProjectionSettings, UPCGSettings)

public:
    FVoxelStackHeightLayer Layer;
    float Tolerance = 1.0f;
    float KillDistance = 1.0f;
    int32 MaxSteps = 32;
    bool bUpdateRotation = true;
    bool bForceDirection = false;

    FPCGElementPtr CreateElement() const override;
};
