#pragma once

#include "CoreMinimal.h"
#include "Math/Vector2D.h"
#include "Misc/Optional.h"
#include "Subsystems/WorldSubsystem.h"
#include "Templates/Function.h"
#include "UObject/ObjectPtr.h"
#include "VoxelAssets.h"
#include "VoxelTerrain.h"

// What a sample request reads from the terrain.
struct FRZ_VoxelQueryData
{
    FVoxelStackHeightLayer StackLayer;
    TArray<TObjectPtr<UVoxelMetadata>> MetadataToQuery;
};

// A square of samples on the world-aligned lattice of spacing Step.
struct FRZ_VoxelSampleSettings
{
    FVector2D Center = FVector2D::ZeroVector;
    FVector2D HalfExtent = FVector2D::ZeroVector;
    float Step = 100.0f;
    // Set: the completion runs on the voxel kit's worker; clear: on the game thread.
    bool bCompleteOffGameThread = false;
    TOptional<FRZ_VoxelQueryData> VoxelQueryData;
};

struct FRZ_VoxelSampleRequest
{
    FRZ_VoxelSampleSettings Settings;
    // Receives one result per sample point, in point order.
    TFunction<void(FVoxelQueryResults&&)> OnCompleted;
};

// Samples the terrain's layers and metadata over squares of the world.
class URZ_BiomeDistributionWorldSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(URZ_BiomeDistributionWorldSubsystem, UWorldSubsystem)

public:
    URZ_BiomeDistributionWorldSubsystem() = default;

    // The sample points of the settings: for i from ceil((Cx - Ex) / s) to floor((Cx + Ex) / s)
    // (outer) and j likewise on Y (inner), the point (i s, j s, 0). None for a step that is not positive.
    static TArray<FVector> MakeSamplePoints(const FRZ_VoxelSampleSettings& Settings);

    // Starts the query of the request's points; the completion is not called when the query
    // delivers no results (no voxel world has the layer).
    void RequestSamples(FRZ_VoxelSampleRequest Request) const;

    // Gradient step of the sample queries, centimetres.
    static constexpr double GradientStep = 100.0;
};
