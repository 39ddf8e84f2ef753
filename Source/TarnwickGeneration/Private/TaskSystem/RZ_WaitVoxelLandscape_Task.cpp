/*
 * Holds up the task sequence until none of the cached voxel worlds is processing a new state,
 * looking once per frame. A console mode can skip the wait altogether or for all but the last such
 * task in a list, and ForceWait overrides that mode.
 */
#include "TaskSystem/RZ_WaitVoxelLandscape_Task.h"

#include "Engine/World.h"
#include "RZ_TasksSubsystem.h"
#include "TarnwickGameLog.h"
#include "World/TarnwickWorldGenerationConsoleVariables.h"
#include "TimerManager.h"
#include "UObject/ReflectionBuilder.h"

namespace
{
// Any other value of the mode, such as 0, makes each of these tasks wait.
constexpr int32 ModeOnlyLastWaits = 1;
constexpr int32 ModeNeverWait = 2;
}

URZ_WaitVoxelLandscape_Task::URZ_WaitVoxelLandscape_Task()
{
    OptionalTaskName = FName(TEXT("Wait For Voxel Landscape"));
}

// In a list of wait, generate, wait, the first wait finds the second and returns true, while the
// second returns false. A task without a runner, or not found in its lists, counts as the last one
// and therefore still waits.
bool URZ_WaitVoxelLandscape_Task::IsFollowedByAnotherWait() const
{
    // Live tasks are copies made by the runner, which is their outer and keeps the list they belong
    // to: that list, not the template's collection, tells what follows this task.
    const URZ_TasksSubsystem* Runner = Cast<URZ_TasksSubsystem>(GetOuter());
    if (!Runner) return false;
    for (const auto& Entry : Runner->RegisteredTasks)
    {
        const TArray<TObjectPtr<URZ_Task>>& Tasks = Entry.Value.Tasks;
        const int32 Position = Tasks.IndexOfByKey(this);
        if (Position == INDEX_NONE) continue;
        for (int32 Index = Position + 1; Index < Tasks.Num(); ++Index)
        {
            if (IsValid(Tasks[Index].Get()) && Tasks[Index]->IsA(URZ_WaitVoxelLandscape_Task::StaticClass())) return true;
        }
        // The list holding this task has been searched to its end; other lists do not matter.
        return false;
    }
    return false;
}

void URZ_WaitVoxelLandscape_Task::OnStartTask()
{
    const int32 Mode = TarnwickWorldGenCVars::WaitVoxelLandscapeMode.GetValueOnGameThread();
    bool bWait = true;
    if (!ForceWait)
    {
        if (Mode == ModeNeverWait) bWait = false;
        else if (Mode == ModeOnlyLastWaits) bWait = !IsFollowedByAnotherWait();
    }
    if (!bWait)
    {
        UE_LOG(LogTarnwick, Log, TEXT("Wait For Voxel Landscape skipped (tw.Tasks.WaitVoxelLandscape.Mode=%d); a voxel world %s processing a new state."),
               Mode, IsAnyCachedVoxelWorldProcessing() ? TEXT("is still") : TEXT("is not"));
        FinishTask();
        return;
    }
    // The worlds are first checked on the next tick, so even an idle landscape costs one frame.
    ScheduleNextPoll();
}

void URZ_WaitVoxelLandscape_Task::ScheduleNextPoll()
{
    UWorld* World = GetWorld();
    if (!World)
    {
        // Without a world there is no frame to wait for and nothing to wait on.
        FinishTask();
        return;
    }
    World->GetTimerManager().SetTimerForNextTick(this, &URZ_WaitVoxelLandscape_Task::Poll);
}

// Destroyed worlds do not count as processing, so they cannot hold up the sequence, and an empty
// list ends the wait at the first poll.
void URZ_WaitVoxelLandscape_Task::Poll()
{
    if (IsAnyCachedVoxelWorldProcessing())
    {
        ScheduleNextPoll();
        return;
    }
    FinishTask();
}

IMPLEMENT_CLASS(URZ_WaitVoxelLandscape_Task)
    .Property("ForceWait", &ThisClass::ForceWait, CPF_Edit);
