#pragma once

#include "TaskSystem/RZ_VoxelTask.h"

class URZ_TasksSubsystem;

// Waits, checking once per frame, until no voxel world is processing a new state (mesh, collision,
// navigation), as "tw.Tasks.WaitVoxelLandscape.Mode" and ForceWait decide.
class URZ_WaitVoxelLandscape_Task : public URZ_VoxelTask
{
    DECLARE_CLASS(URZ_WaitVoxelLandscape_Task, URZ_VoxelTask)

public:
    URZ_WaitVoxelLandscape_Task();

    void OnStartTask() override;

    // Whether a later task of this live task's list is also a landscape wait. The live task finds its
    // list through the runner that made it (its outer); false when it is in no list of the runner.
    bool IsFollowedByAnotherWait() const;

    // Editable: always wait, whatever the mode.
    bool ForceWait = false;

private:
    void Poll();
    void ScheduleNextPoll();
};
