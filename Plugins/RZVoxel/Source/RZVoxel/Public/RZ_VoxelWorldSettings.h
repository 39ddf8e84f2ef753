#pragma once

#include "CoreMinimal.h"
#include "Engine/DataAsset.h"
#include "Engine/DeveloperSettings.h"

// The task collection that creates a world, and the height of the water surface.
class URZ_VoxelWorldSettings : public UDeveloperSettings
{
    DECLARE_CLASS(URZ_VoxelWorldSettings, UDeveloperSettings)

public:
    URZ_VoxelWorldSettings() = default;

    // The primary asset id of the tasks collection world creation runs.
    FPrimaryAssetId VoxelTaskCollectionId;
    // Height of the water surface in world units.
    float WaterLevel = -20000.0f;
};
