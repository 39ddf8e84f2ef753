#pragma once

#include "CoreMinimal.h"
#include "Engine/DeveloperSettings.h"
#include "VoxelAssets.h"

// The size of the generated world and the voxel terrain's height layers by name, so that code asks
// for a layer by name instead of holding the terrain's assets.
class URZ_WorldDeveloperSettings : public UDeveloperSettings
{
    DECLARE_CLASS(URZ_WorldDeveloperSettings, UDeveloperSettings)

public:
    URZ_WorldDeveloperSettings() = default;

    // Edge length of the square world in world units (cm); it reaches WorldSize / 2 on each side of
    // the origin.
    int32 WorldSize = 1600000;
    TMap<FName, FVoxelStackHeightLayer> HeightLayers;

    // Copies the layer configured under LayerName into OutLayer; false (OutLayer untouched) when
    // there is none. Names compare without regard to case.
    bool GetHeightLayer(FName LayerName, FVoxelStackHeightLayer& OutLayer) const;
};
