#pragma once

#include "CoreMinimal.h"

class AVoxelWorld;
class FVoxelTerrain;
class IPhysicsHeightField;

// A terrain snapshot's surface (its stack's first layer) as the collision world reads it.
TSharedPtr<const IPhysicsHeightField> MakeVoxelTerrainHeightField(TSharedPtr<const FVoxelTerrain> Terrain);

// Hands a voxel world's terrain surface (its stack's first layer) to its world's collision; a null
// terrain takes it away.
void SetVoxelTerrainCollision(const AVoxelWorld& VoxelWorld, TSharedPtr<const FVoxelTerrain> Terrain);
