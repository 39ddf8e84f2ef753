#pragma once

#include "CoreMinimal.h"

class AVoxelWorld;
class FVoxelTerrain;

// Hands a voxel world's terrain surface (its stack's first layer) to its world's collision; a null
// terrain takes it away.
void SetVoxelTerrainCollision(const AVoxelWorld& VoxelWorld, TSharedPtr<const FVoxelTerrain> Terrain);
