#pragma once

#include "CoreMinimal.h"
#include "Data/TarnwickPrimaryDataAsset.h"
#include "GameplayTagContainer.h"
#include "Internationalization/Text.h"
#include "Math/Color.h"
#include "Templates/SubclassOf.h"
#include "Biomes/PCGMicroBiomeTypes.h"

class UVoxelFloatMetadata;
class URZ_MicrobiomeActorPopulationSettings;

// The microbiomes a world stamps (primary asset type "MicroBiomeCollection").
class URZ_MicroBiomeCollection : public UTarnwickPrimaryDataAsset
{
    DECLARE_CLASS(URZ_MicroBiomeCollection, UTarnwickPrimaryDataAsset)

public:
    FPrimaryAssetId GetPrimaryAssetId() const override;

    TArray<FMicroBiomeData> MicroBiomes;
};

// What grows in one microbiome and how it shows (primary asset type "MicroBiome").
class UPCGMicroBiomeDataCollection : public UTarnwickPrimaryDataAsset
{
    DECLARE_CLASS(UPCGMicroBiomeDataCollection, UTarnwickPrimaryDataAsset)

public:
    FPrimaryAssetId GetPrimaryAssetId() const override;

    TArray<FPCGMicroBiomeAssetCollectionData> MicroBiomeAssets;
    TArray<FRZ_PCGBiomeMaterialOverride> BiomeMaterialOverrides;
    FGameplayTagContainer BiomeTags;
    // The voxel metadata that marks the microbiome in the terrain.
    TObjectPtr<UVoxelFloatMetadata> MicroBiomeMetaData;
    // The wildlife proximity spawning budgets in the microbiome (none: no biome budget).
    TObjectPtr<URZ_MicrobiomeActorPopulationSettings> ActorPopulationSettings;
    // The difficulty provider class of the microbiome (none: base difficulty).
    TSubclassOf<UObject> Difficulty;
    bool IsWaterBiome = false;
    FText DisplayName;
    FText Description;
    FColor BiomeColor = FColor(255, 255, 255, 255);
};

class UPCGMicroBiomeMeshCollection : public UTarnwickPrimaryDataAsset
{
    DECLARE_CLASS(UPCGMicroBiomeMeshCollection, UTarnwickPrimaryDataAsset)

public:
    TArray<FPCGMicroBiomeAssetData> Assets;
};

class UPCGAssemblyCollectionPrimaryDataAsset : public UTarnwickPrimaryDataAsset
{
    DECLARE_CLASS(UPCGAssemblyCollectionPrimaryDataAsset, UTarnwickPrimaryDataAsset)

public:
    UPCGAssemblyCollectionPrimaryDataAsset() { AssetName = FName(TEXT("PCGAssemblyCollection")); }

    TArray<FPCGAssemblyData> PCGAssemblies;
};

class UResourceCollectionPrimaryDataAsset : public UTarnwickPrimaryDataAsset
{
    DECLARE_CLASS(UResourceCollectionPrimaryDataAsset, UTarnwickPrimaryDataAsset)

public:
    TArray<FPCGResourceSpawnerData> Resources;
};

// The biome choices a material override offers: "None", then every child tag of "Biome.Data".
class URZ_PCGBiomeMaterialOverrideOptions : public UObject
{
    DECLARE_CLASS(URZ_PCGBiomeMaterialOverrideOptions, UObject)

public:
    static TArray<FString> GetBiomeTags();
};
