#pragma once

// The generation preview's stand-ins for the world-creation tasks of memory release, voxel terrain,
// level streaming and locations. Driven on the game thread by the preview's front end: the creation
// hook, ConfigureFromTask, OnStartTask, then TickTask every frame until the task finishes.

#include "Containers/Set.h"
#include "CoreMinimal.h"
#include "Generation/RZ_WorldDebugPreviewTask.h"
#include "Logging/LogMacros.h"
#include "Misc/Optional.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtr.h"

class AVoxelWorld;
class URZ_Location;

DECLARE_LOG_CATEGORY_EXTERN(LogRZ_WorldDebugPreviewVoxel, Log, All);

// Releases unused memory: one garbage collection, then finishes.
class URZ_WorldDebugPreviewGC : public URZ_WorldDebugPreviewTask
{
    DECLARE_CLASS(URZ_WorldDebugPreviewGC, URZ_WorldDebugPreviewTask)

public:
    URZ_WorldDebugPreviewGC() = default;

    void ConfigureFromTask(const URZ_Task* SourceTask) override;
    void OnStartTask() override;

    bool bPerformFullPurge = false;
};

// The voxel worlds of the task's world, collected when the task is created.
class URZ_WorldDebugPreviewVoxel : public URZ_WorldDebugPreviewTask
{
    DECLARE_CLASS(URZ_WorldDebugPreviewVoxel, URZ_WorldDebugPreviewTask)

public:
    URZ_WorldDebugPreviewVoxel() = default;

    void OnTaskCreated() override;

    // True when no collected world is processing a new state (gone and garbage worlds count as settled).
    bool AreWorldsSettled() const;

    TArray<TObjectPtr<AVoxelWorld>> Worlds;
};

// Regenerates every voxel world from scratch and finishes; the cleanup gives back the runtimes the
// worlds had before (a world without one before stays without one).
class URZ_WorldDebugPreviewGenerateVoxel : public URZ_WorldDebugPreviewVoxel
{
    DECLARE_CLASS(URZ_WorldDebugPreviewGenerateVoxel, URZ_WorldDebugPreviewVoxel)

public:
    URZ_WorldDebugPreviewGenerateVoxel() = default;

    void OnStartTask() override;
    FRZ_WorldDebugPreviewProgress GetProgress() const override;
    bool Settle() override;
    bool CleanupStep() override;
    void Stop() override { CleanupStep(); }

    // The runtimes were recreated and not restored yet.
    bool bRuntimesRecreated = false;
    // The runtimes were restored; the cleanup waits until they have settled.
    bool bRestoring = false;
    // The worlds that had a runtime when the task started.
    TSet<TWeakObjectPtr<AVoxelWorld>> PreviousRuntimes;
};

// Waits until no voxel world processes a new state.
class URZ_WorldDebugPreviewWaitVoxel : public URZ_WorldDebugPreviewVoxel
{
    DECLARE_CLASS(URZ_WorldDebugPreviewWaitVoxel, URZ_WorldDebugPreviewVoxel)

public:
    URZ_WorldDebugPreviewWaitVoxel() = default;

    void TickTask() override;
    bool Settle() override { return AreWorldsSettled(); }
};

// Waits until every streaming level of the world has reached what it is asked to be; an editor world
// is streamed one step per tick, since nothing else streams it.
class URZ_WorldDebugPreviewWaitStreaming : public URZ_WorldDebugPreviewTask
{
    DECLARE_CLASS(URZ_WorldDebugPreviewWaitStreaming, URZ_WorldDebugPreviewTask)

public:
    URZ_WorldDebugPreviewWaitStreaming() = default;

    void TickTask() override;
};

// Waits until the generation level of every placed location is shown, pinning the legacy locations
// ("tw.Tasks.WaitForLocations.Mode" 1 finishes at once; "tw.Tasks.WaitForLocations.TimeoutSeconds"
// bounds the wait, 0 waits forever). The pins are held until Release.
class URZ_WorldDebugPreviewWaitLocations : public URZ_WorldDebugPreviewTask
{
    DECLARE_CLASS(URZ_WorldDebugPreviewWaitLocations, URZ_WorldDebugPreviewTask)

public:
    URZ_WorldDebugPreviewWaitLocations() = default;

    void ConfigureFromTask(const URZ_Task* SourceTask) override;
    void OnStartTask() override;
    void TickTask() override;
    FText GetStatusText() const override;
    FRZ_WorldDebugPreviewProgress GetProgress() const override;
    // Gives back the pins this task took; a second call finds nothing left to give back.
    void Release() override;
    bool CleanupStep() override;

    bool bPinLegacyLocations = false;
    // Platform seconds when the wait began; unset before OnStartTask and after Release. (The task
    // runner's start time, URZ_Task::StartTime, stays its own.)
    TOptional<double> StartTime;
    // Generation levels still loading at the last look.
    int32 PendingCount = 0;
    TArray<TWeakObjectPtr<URZ_Location>> PinnedLocations;
    TArray<TWeakObjectPtr<URZ_Location>> TrackedLocations;
};
