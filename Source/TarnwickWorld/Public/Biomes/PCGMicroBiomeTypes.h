#pragma once

#include "CoreMinimal.h"
#include "Math/Rotator.h"
#include "UObject/ObjectPtr.h"
#include "UObject/SoftObjectPath.h"

// The entries designers write in microbiome assets: what a microbiome places and how. The extraction
// nodes flatten them into attribute sets whose columns carry the field names.

class UPCGDataAsset;
class UResourceSpawnerPrimaryDataAsset;
class UResourceCollectionPrimaryDataAsset;
class UPCGAssemblyCollectionPrimaryDataAsset;
class UPCGMicroBiomeMeshCollection;

enum class EAssetTypeEnum : uint8
{
    Resource = 0,
    Assembly = 1,
    Mesh = 2,
};
DECLARE_ENUM(EAssetTypeEnum)

enum class ESizeCategory : uint8
{
    Huge = 0,
    Large = 1,
    Medium = 2,
    Small = 3,
    Tiny = 4,
    Detail = 5,
};
DECLARE_ENUM(ESizeCategory)

struct FMicroBiomeHeightStampValues
{
    DECLARE_STRUCT(FMicroBiomeHeightStampValues)

    float SizeXMin = 5000.0f;
    float SizeXMax = 10000.0f;
    float SizeYMin = 5000.0f;
    float SizeYMax = 10000.0f;
    float NoiseAmplitude = 1000.0f;
    float NoiseFeatureScale = 2000.0f;
};

// One microbiome to stamp onto the world.
struct FMicroBiomeData
{
    DECLARE_STRUCT(FMicroBiomeData)

    // A UPCGMicroBiomeDataCollection.
    FSoftObjectPath MicroBiomeDataAsset;
    int32 Amount = 0;
    bool UseTargetWorldHeight = false;
    // A fraction of the height range.
    float TargetWorldHeight = 0.5f;
    bool UseTargetDistanceFromStart = false;
    float TargetDistanceFromStart = 300000.0f;
    float Spread = 0.0f;
    FMicroBiomeHeightStampValues StampValues;
};

// What a wildcard places: the kind of asset and the collection of each kind.
struct FWildcardAssetType
{
    DECLARE_STRUCT(FWildcardAssetType)

    EAssetTypeEnum AssetType = EAssetTypeEnum::Resource;
    TObjectPtr<UResourceCollectionPrimaryDataAsset> Resources;
    TObjectPtr<UPCGAssemblyCollectionPrimaryDataAsset> Assemblies;
    TObjectPtr<UPCGMicroBiomeMeshCollection> Meshes;
};

// What an entry or a child places, and how large it counts.
struct FAssetType : FWildcardAssetType
{
    DECLARE_STRUCT(FAssetType)

    ESizeCategory SizeCategory = ESizeCategory::Medium;
};

struct FPlacement
{
    DECLARE_STRUCT(FPlacement)

    float MinDistanceFromSelf = 100.0f;
    float HeightOffsetMin = 0.0f;
    float HeightOffsetMax = 0.0f;
    float CloseToCenterMin = 0.0f;
    float CloseToCenterMax = 1.0f;
};

struct FChildPlacement
{
    DECLARE_STRUCT(FChildPlacement)

    float AssetRatio = 0.5f;
    float AssetSpawnRadius = 500.0f;
    float HeightOffsetMin = 0.0f;
    float HeightOffsetMax = 0.0f;
};

struct FWildcardPlacement
{
    DECLARE_STRUCT(FWildcardPlacement)

    float HeightOffsetMin = 0.0f;
    float HeightOffsetMax = 0.0f;
    int32 MaxWildcardAmount = 0;
};

struct FRotation
{
    DECLARE_STRUCT(FRotation)

    bool bAlignToTerrain = false;
    FRotator RandomRotationMin = FRotator(0.0, -180.0, 0.0);
    FRotator RandomRotationMax = FRotator(0.0, 180.0, 0.0);
};

struct FFiltering
{
    DECLARE_STRUCT(FFiltering)

    float SlopeFilterMin = 0.0f;
    float SlopeFilterMax = 1.0f;
    float KnockoutMin = 0.0f;
    float KnockoutMax = 1.0f;
    float SpatialNoiseMin = 0.0f;
    float SpatialNoiseMax = 1.0f;
    float SpatialNoiseScale = 1.0f;
};

struct FChildFiltering : FFiltering
{
    DECLARE_STRUCT(FChildFiltering)

    float DistanceFadeNoise = 0.0f;
    int32 MaxChildAmount = 0;
};

// A filler asset of an entry or of a child.
struct FPCGWildcardEntry
{
    DECLARE_STRUCT(FPCGWildcardEntry)

    FWildcardAssetType AssetType;
    FWildcardPlacement Placement;
    FRotation Rotation;
    FFiltering Filtering;
};

// An asset that grows around its parent entry.
struct FPCGChildEntry
{
    DECLARE_STRUCT(FPCGChildEntry)

    FAssetType AssetType;
    bool HasBounds = false;
    bool UseMeshBounds = true;
    bool OnWaterSurface = false;
    float CustomBoundsSize = 30.0f;
    bool AffectedByOtherBounds = true;
    FChildPlacement Placement;
    FRotation Rotation;
    FChildFiltering Filtering;
    TArray<FPCGWildcardEntry> WildcardEntries;
};

// One asset entry of a microbiome.
struct FPCGMicroBiomeAssetCollectionData
{
    DECLARE_STRUCT(FPCGMicroBiomeAssetCollectionData)

    bool Enabled = true;
    FString CollectionName;
    bool HasBounds = false;
    bool UseMeshBounds = true;
    bool OnWaterSurface = false;
    FVector CustomBoundsMin = FVector(-1000.0, -1000.0, -1000.0);
    FVector CustomBoundsMax = FVector(1000.0, 1000.0, 1000.0);
    bool AffectedByOtherBounds = true;
    FAssetType AssetType;
    FPlacement Placement;
    FRotation Rotation;
    FFiltering Filtering;
    TArray<FPCGWildcardEntry> WildcardEntries;
    TArray<FPCGChildEntry> ChildEntries;
};

struct FPCGMicroBiomeAssetData
{
    DECLARE_STRUCT(FPCGMicroBiomeAssetData)

    // A static mesh.
    FSoftObjectPath Mesh;
    float Weight = 0.5f;
};

struct FPCGAssemblyData
{
    DECLARE_STRUCT(FPCGAssemblyData)

    TObjectPtr<UPCGDataAsset> PCGDataAsset;
    float Weight = 0.5f;
};

struct FPCGResourceSpawnerData
{
    DECLARE_STRUCT(FPCGResourceSpawnerData)

    TObjectPtr<UResourceSpawnerPrimaryDataAsset> Resource;
    float Weight = 0.5f;
};

// A material swap of a microbiome (materials by path).
struct FRZ_PCGBiomeMaterialOverride
{
    DECLARE_STRUCT(FRZ_PCGBiomeMaterialOverride)

    FSoftObjectPath OriginalMaterial;
    FSoftObjectPath OverrideMaterial;
};
