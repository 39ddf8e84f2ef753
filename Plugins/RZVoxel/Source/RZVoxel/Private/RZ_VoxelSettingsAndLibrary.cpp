/*
 * Registers the voxel settings and the script library with reflection, so that both are reachable
 * by name, and looks up a world's voxel actor.
 */
#include "RZ_VoxelBlueprintLibrary.h"
#include "RZ_VoxelWorldSettings.h"

#include "Kismet/GameplayStatics.h"
#include "UObject/ReflectionBuilder.h"
#include "VoxelWorld.h"

IMPLEMENT_CLASS(URZ_VoxelWorldSettings)
    .Config("Game")
    .DefaultConfig()
    .Property("VoxelTaskCollectionId", &ThisClass::VoxelTaskCollectionId, CPF_Config | CPF_Edit)
    .Property("WaterLevel", &ThisClass::WaterLevel, CPF_Config | CPF_Edit);

IMPLEMENT_CLASS(URZ_VoxelBlueprintLibrary)
    .Function("GetVoxelWorld", &URZ_VoxelBlueprintLibrary::GetVoxelWorld, FUNC_Static | FUNC_BlueprintCallable, {"WorldContextObject"});

AVoxelWorld* URZ_VoxelBlueprintLibrary::GetVoxelWorld(const UObject* WorldContextObject)
{
    // The lookup yields a plain actor pointer; the cast types it and passes null on.
    return Cast<AVoxelWorld>(UGameplayStatics::GetActorOfClass(WorldContextObject, AVoxelWorld::StaticClass()));
}
