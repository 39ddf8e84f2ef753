/*
 * Rebuilds the runtime of each cached voxel world that is still valid by destroying and recreating
 * it. The task finishes in the same call, without waiting for the worlds to process their new
 * state. An empty list only logs a warning.
 */
#include "TaskSystem/RZ_GenerateVoxelWorld_Task.h"

#include "TarnwickGameLog.h"
#include "UObject/ReflectionBuilder.h"
#include "VoxelWorld.h"

URZ_GenerateVoxelWorld_Task::URZ_GenerateVoxelWorld_Task()
{
    OptionalTaskName = FName(TEXT("Generate Voxel World"));
}

void URZ_GenerateVoxelWorld_Task::OnStartTask()
{
    if (CachedVoxelWorlds.Num() == 0)
    {
        UE_LOG(LogTarnwick, Warning, TEXT("URZ_GenerateVoxelWorld_Task::OnStartTask: No VoxelWorld found in the current world."));
    }
    for (const TObjectPtr<AVoxelWorld>& VoxelWorld : CachedVoxelWorlds)
    {
        if (!IsValid(VoxelWorld.Get())) continue;
        VoxelWorld->DestroyRuntime();
        VoxelWorld->CreateRuntime();
    }
    FinishTask();
}

IMPLEMENT_CLASS(URZ_GenerateVoxelWorld_Task);
