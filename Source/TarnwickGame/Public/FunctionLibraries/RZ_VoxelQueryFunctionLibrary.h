#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

class FVoxelQueryResults;
class UObject;
class UVoxelMetadata;

// Reads the metadata values of one point of a voxel query. An index outside the results, or metadata
// that was not queried or has no value there, gives 0 or null.
class URZ_VoxelQueryFunctionLibrary : public UObject
{
    DECLARE_CLASS(URZ_VoxelQueryFunctionLibrary, UObject)

public:
    URZ_VoxelQueryFunctionLibrary() = default;

    static float GetFloatFromQueryResult(const FVoxelQueryResults& QueryResults, int32 Index, const UVoxelMetadata* VoxelMetadata);
    // The metadata whose float is the largest and above 0 at the point (the first in query order among
    // equals); null when none is above 0.
    static const UVoxelMetadata* GetMetadataFromQueryResult(const FVoxelQueryResults& QueryResults, int32 Index);
    // The locations of the biome stamps of the world's terrain-stepping volume (the first PCG volume
    // tagged "StepTerrain") whose overridden parameter objects are named with BiomeName (any letter
    // case): one entry per matching override. Empty for an empty name or without such a volume.
    static TArray<FVector> GetBiomeLocations(const UObject* Pawn, const FString& BiomeName);
};
