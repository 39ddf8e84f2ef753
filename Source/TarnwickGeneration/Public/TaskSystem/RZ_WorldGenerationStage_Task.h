#pragma once

#include "CoreMinimal.h"
#include "RZ_Task.h"

class UWorld;

// A marker between the steps of world creation. Each stage logs its name, where the camera is, a
// terrain probe and a memory line, then does its own work and finishes at once.
class URZ_WorldGenerationStage_Task : public URZ_Task
{
    DECLARE_CLASS(URZ_WorldGenerationStage_Task, URZ_Task)

public:
    URZ_WorldGenerationStage_Task() = default;

    void OnStartTask() override;

    // The stage's short name ("Begin", "BeforeFoliage", "End").
    virtual const TCHAR* GetStageName() const;
    // The stage's own work.
    virtual void RunStage();

    // Sets or clears "voxel.HoldNewStates" (only when it changes).
    static void SetVoxelHoldNewStates(bool bHold);
    // Logs where the first player's camera is, under a label.
    void LogStageCameraState(const FString& Label) const;
    // Moves the first player's controller or spectator pawn, and the camera's view target, to the world's
    // start location and updates the camera at once; a player already playing a pawn stays put.
    void MoveCameraToStart() const;
    // Releases the runtime-generation hold when the world's boost subsystem holds it.
    void ReleaseRuntimeGenerationHold() const;

    // The boost reason of world generation.
    static FName GetBoostReason();
};

// Before the terrain is carved: boosts generation and holds runtime generation and voxel states.
class URZ_WorldGenerationStageBegin_Task : public URZ_WorldGenerationStage_Task
{
    DECLARE_CLASS(URZ_WorldGenerationStageBegin_Task, URZ_WorldGenerationStage_Task)

public:
    URZ_WorldGenerationStageBegin_Task();

    const TCHAR* GetStageName() const override { return TEXT("Begin"); }
    void RunStage() override;
};

// Once the terrain's shape is final: releases both holds so one voxel state rebuilds everything.
class URZ_WorldGenerationStageBeforeFoliage_Task : public URZ_WorldGenerationStage_Task
{
    DECLARE_CLASS(URZ_WorldGenerationStageBeforeFoliage_Task, URZ_WorldGenerationStage_Task)

public:
    URZ_WorldGenerationStageBeforeFoliage_Task();

    const TCHAR* GetStageName() const override { return TEXT("BeforeFoliage"); }
    void RunStage() override;
};

// After everything is generated: ends the boost, optionally writes the profiler's CSV, and releases
// the holds again in case Before Foliage was not in the collection.
class URZ_WorldGenerationStageEnd_Task : public URZ_WorldGenerationStage_Task
{
    DECLARE_CLASS(URZ_WorldGenerationStageEnd_Task, URZ_WorldGenerationStage_Task)

public:
    URZ_WorldGenerationStageEnd_Task();

    const TCHAR* GetStageName() const override { return TEXT("End"); }
    void RunStage() override;
};
