/*
 * Has the asset manager scan for voxel float metadata under the locations placer's biome asset
 * type.
 */
#include "System/TarnwickVoxelMetadataAssets.h"

#include "Engine/AssetManager.h"
#include "PCG/RZ_LocationsPlacer.h"
#include "VoxelAssets.h"

int32 TarnwickRegisterVoxelMetadataAssets(UAssetManager& AssetManager)
{
    return AssetManager.ScanPathsForPrimaryAssets(URZ_LocationsPlacer::BiomeAssetType, UVoxelFloatMetadata::StaticClass());
}
