#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

class AVoxelWorld;

// Voxel terrain look-ups for scripts.
class URZ_VoxelBlueprintLibrary : public UObject
{
    DECLARE_CLASS(URZ_VoxelBlueprintLibrary, UObject)

public:
    URZ_VoxelBlueprintLibrary() = default;

    // The first voxel world of the context's world, as the actor iteration yields them; null when
    // there is none or the context has no world.
    static AVoxelWorld* GetVoxelWorld(const UObject* WorldContextObject);
};
