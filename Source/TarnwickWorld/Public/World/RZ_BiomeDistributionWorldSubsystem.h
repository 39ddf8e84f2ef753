#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "Math/IntPoint.h"
#include "Math/Vector2D.h"
#include "Misc/Optional.h"
#include "Subsystems/WorldSubsystem.h"
#include "Templates/Function.h"
#include "UObject/ObjectPtr.h"
#include "VoxelAssets.h"
#include "VoxelTerrain.h"

class AHUD;
class FDebugDisplayInfo;
class UCanvas;
class UVoxelFloatMetadata;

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

// The microbiome mix of a square of the world: each microbiome's share (its metadata), the shares
// summing to 1, or no entry at all where no microbiome was found.
struct FRZ_BiomeDistributionResult
{
    DECLARE_STRUCT(FRZ_BiomeDistributionResult)

    TMap<TObjectPtr<UVoxelFloatMetadata>, float> BiomeDistribution;
};

// What a distribution request samples: the square Center ± Extent (Z ignored) on the lattice of
// SampleSpacing, from the subsystem's own layer and metadata unless explicit sources are set.
struct FRZ_BiomeDistributionQuery
{
    FVector Center = FVector::ZeroVector;
    // Half sizes.
    FVector Extent = FVector::ZeroVector;
    float SampleSpacing = 1200.0f;
    TOptional<FRZ_VoxelQueryData> ExplicitSources;
};

DECLARE_DELEGATE_OneParam(FOnBiomeDistributionReady, const FRZ_BiomeDistributionResult&);

// Samples the terrain's layers and metadata over squares of the world, and knows the microbiome mix
// of the spawn cells it was asked about (kept for the life of the world).
class URZ_BiomeDistributionWorldSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(URZ_BiomeDistributionWorldSubsystem, UWorldSubsystem)

public:
    URZ_BiomeDistributionWorldSubsystem() = default;

    // Gathers the query sources and listens to the HUD's debug display (bound weakly), until the end.
    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override;
    // The microbiome metadata the asset manager lists as primary assets ("VoxelFloatMetadata"),
    // in its order; an entry that is not in memory or not float metadata stays empty.
    void GatherQuerySources();

    // The mix of the spawn cell that holds Query.Center: from the cache at once, else sampled (every
    // call samples on its own while the cell is not cached) and delivered on the game thread once the
    // samples arrive, then cached. Where the terrain delivers no samples (no voxel world has the
    // layer yet) an empty mix is delivered and nothing is cached, so a later request samples again.
    // Nothing is delivered once the subsystem is gone.
    void RequestBiomeDistribution(const FRZ_BiomeDistributionQuery& Query, FOnBiomeDistributionReady OnReady);
    // Each float metadata's sum of the values of at least 0.0001 over the samples, divided by the
    // total of those sums; empty when the total is not positive.
    static FRZ_BiomeDistributionResult ComputeBiomeDistribution(const FVoxelQueryResults& Samples);
    // Caches the result under the cell and runs the callback with it.
    void StoreBiomeDistribution(FIntPoint Cell, const FRZ_BiomeDistributionResult& Result, const FOnBiomeDistributionReady& OnReady);

    // The HUD's "BiomeDistribution" view for the viewer's cell (the pawn of the HUD's owner, else
    // the origin): a heading, then one line per cached share or the missing-result line.
    void OnShowDebugInfo(const AHUD* HUD, TArray<FString>& OutLines) const;
    // The same view written on a HUD's canvas: the heading yellow, the shares green, the missing line red.
    void OnShowDebugInfo(AHUD* HUD, UCanvas* Canvas, const FDebugDisplayInfo& DisplayInfo, float& YL, float& YPos);
    TArray<FString> BuildDebugLines(FIntPoint Cell) const;

    TMap<FIntPoint, FRZ_BiomeDistributionResult> CachedBiomeDistributions;
    // The layer sampled (none: the first layer of the first voxel world with a runtime).
    TObjectPtr<UVoxelLayerStack> SampledLayerStack;
    TObjectPtr<UVoxelLayer> SampledLayer;
    TArray<TObjectPtr<UVoxelFloatMetadata>> BiomeMetadataList;


    // The sample points of the settings: for i from ceil((Cx - Ex) / s) to floor((Cx + Ex) / s)
    // (outer) and j likewise on Y (inner), the point (i s, j s, 0). None for a step that is not positive.
    static TArray<FVector> MakeSamplePoints(const FRZ_VoxelSampleSettings& Settings);

    // Starts the query of the request's points; the completion is not called when the query
    // delivers no results (no voxel world has the layer).
    void RequestSamples(FRZ_VoxelSampleRequest Request) const;

    // Gradient step of the sample queries, centimetres.
    static constexpr double GradientStep = 100.0;
    // The cell of the pawn of the HUD's owner, else the origin's.
    FIntPoint GetViewerCell(const AHUD* HUD) const;
    FDelegateHandle ShowDebugInfoHandle;
};
