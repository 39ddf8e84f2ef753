#pragma once

#include "CoreMinimal.h"
#include "Engine/DeveloperSettings.h"
#include "UObject/SoftObjectPtr.h"
#include "VoxelAssets.h"

// The terrain layer the character population samples: a voxel layer stack and one of its height
// layers, named in the game's configuration.
class URZ_CharacterPopulationSettings : public UDeveloperSettings
{
    DECLARE_CLASS(URZ_CharacterPopulationSettings, UDeveloperSettings)

public:
    URZ_CharacterPopulationSettings() = default;

    // The settings' stack and layer as they are in memory now (nothing is loaded): each is none
    // when its asset is not loaded or is of another class. Read from the default object.
    static FVoxelStackHeightLayer GetVoxelLayers();

    TSoftObjectPtr<UVoxelLayerStack> Stack;
    TSoftObjectPtr<UVoxelLayer> Layer;
};
