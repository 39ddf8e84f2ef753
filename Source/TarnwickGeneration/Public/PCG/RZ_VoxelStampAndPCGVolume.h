#pragma once

#include "CoreMinimal.h"
#include "VoxelStampComponent.h"

class UBoxComponent;

// A voxel stamp that also marks a box-shaped region ("BrushComponent", extent SizeX, SizeY, SizeZ as
// constructed), which other systems look up by class.
class ARZ_VoxelStampAndPCGVolume : public AVoxelStampActor
{
    DECLARE_CLASS(ARZ_VoxelStampAndPCGVolume, AVoxelStampActor)

public:
    ARZ_VoxelStampAndPCGVolume();

    float SizeX = 1000.0f;
    float SizeY = 1000.0f;
    float SizeZ = 1000.0f;
    TObjectPtr<UBoxComponent> BoxComponent;
};
