#pragma once

#include "CoreMinimal.h"
#include "PCGContext.h"
#include "PCGSettings.h"
#include "VoxelAssets.h"

// Writes the voxel terrain's biome weights at each point into float attributes, one per biome of
// the voxel world that generates Layer, named after the biome asset (the weights at one point sum
// to 1). Positions are not changed: project the points onto the surface first. Without a voxel
// world that has a runtime the input passes through with a warning.
class UTarnwickSampleVoxelBiomesSettings : public UPCGSettings
{
    DECLARE_CLASS(UTarnwickSampleVoxelBiomesSettings, UPCGSettings)

public:
    // The stack whose voxel world supplies the biomes (null: the first voxel world with a runtime).
    FVoxelStackHeightLayer Layer;

    FPCGElementPtr CreateElement() const override;
};
