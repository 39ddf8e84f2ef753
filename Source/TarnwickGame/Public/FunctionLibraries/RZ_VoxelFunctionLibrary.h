#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

// What voxel graphs read of the world: its seed and its water level.
class URZ_VoxelFunctionLibrary : public UObject
{
    DECLARE_CLASS(URZ_VoxelFunctionLibrary, UObject)

public:
    URZ_VoxelFunctionLibrary() = default;

    // The current world seed.
    static int32 GetSeed();
    // The water level of the voxel world settings.
    static float GetWaterLevel();
};
