/*
 * Gives scripts the current world seed and the configured water level.
 */
#include "FunctionLibraries/RZ_VoxelFunctionLibrary.h"

#include "RZ_VoxelWorldSettings.h"
#include "RZ_WorldSeedSubsystemActor.h"
#include "UObject/ReflectionBuilder.h"

// Reads a static member, so no world object is needed and callers share one value.
int32 URZ_VoxelFunctionLibrary::GetSeed()
{
    return ARZ_WorldSeedSubsystemActor::CurrentWorldSeed;
}

float URZ_VoxelFunctionLibrary::GetWaterLevel()
{
    // Comes from the settings class's default object, not from a placed instance.
    return GetDefault<URZ_VoxelWorldSettings>()->WaterLevel;
}

IMPLEMENT_CLASS(URZ_VoxelFunctionLibrary)
    .Function("GetSeed", &URZ_VoxelFunctionLibrary::GetSeed, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetWaterLevel", &URZ_VoxelFunctionLibrary::GetWaterLevel, FUNC_BlueprintCallable | FUNC_BlueprintPure);
