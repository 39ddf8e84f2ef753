#pragma once

#include "TaskSystem/RZ_VoxelTask.h"

// Rebuilds every voxel world from its graphs with the seed now current, then finishes at once; the
// voxel worlds build their new state over the following frames.
class URZ_GenerateVoxelWorld_Task : public URZ_VoxelTask
{
    DECLARE_CLASS(URZ_GenerateVoxelWorld_Task, URZ_VoxelTask)

public:
    URZ_GenerateVoxelWorld_Task();

    void OnStartTask() override;
};
