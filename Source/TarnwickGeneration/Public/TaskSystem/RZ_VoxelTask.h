#pragma once

#include "CoreMinimal.h"
#include "RZ_Task.h"
#include "UObject/ObjectPtr.h"

class AVoxelWorld;
class UWorld;

// Base of the world-creation tasks that drive the world's voxel worlds. The voxel worlds are taken
// once, when the live task is created; voxel worlds spawned later are not seen.
class URZ_VoxelTask : public URZ_Task
{
    DECLARE_CLASS(URZ_VoxelTask, URZ_Task)

public:
    URZ_VoxelTask() = default;

    void OnTaskCreated() override;

    // True as soon as one voxel world of the world reports a new state in progress.
    static bool IsAnyVoxelWorldProcessing(const UWorld* World);
    // Whether one of the cached voxel worlds is processing a new state.
    bool IsAnyCachedVoxelWorldProcessing() const;

    // Transient.
    TArray<TObjectPtr<AVoxelWorld>> CachedVoxelWorlds;
};
