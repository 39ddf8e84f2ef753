#pragma once

#include "CoreMinimal.h"

class UAssetManager;

// The voxel float metadata assets of the content folder (the biomes) are primary assets of the
// type "VoxelFloatMetadata" named by their asset names, as the locations placer and the biome
// look-ups find them. They are no primary data assets, so the default content scan passes them over;
// this scans for them by class. Answers how many were recorded.
int32 TarnwickRegisterVoxelMetadataAssets(UAssetManager& AssetManager);
