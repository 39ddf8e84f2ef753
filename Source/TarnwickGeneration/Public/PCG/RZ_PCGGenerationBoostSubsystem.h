#pragma once

#include "CoreMinimal.h"
#include "Subsystems/WorldSubsystem.h"

// Throttles and unthrottles the engine's procedural-generation scheduler through its console variables.
//
// A boost raises "pcg.FrameTime" and "pcg.RuntimeGeneration.NumGeneratingComponents" while at least one
// named reason asks for it (a reason is kept once, however often it is begun). A hold switches
// "pcg.RuntimeGeneration.Enable" off until it is released.
//
// The engine's variables belong to the process while this subsystem belongs to a world, and several
// worlds may live in one process. Boosts and holds are therefore also counted process-wide: the values
// found before the first world boosted (or held) are the ones written back, and only when the last
// world ends its boost (or releases its hold); a world that ends earlier leaves the others' state alone.
class URZ_PCGGenerationBoostSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(URZ_PCGGenerationBoostSubsystem, UWorldSubsystem)

public:
    URZ_PCGGenerationBoostSubsystem() = default;

    void BeginBoost(FName Reason);
    void EndBoost(FName Reason);
    void HoldRuntimeGeneration(bool bHold);
    // True while any reason is active, whether or not the boosted values could be written.
    bool IsBoosting() const { return ActiveReasons.Num() > 0; }
    bool IsRuntimeGenerationHeld() const { return bRuntimeGenerationHeld; }

    bool IsBoostActive(FName Reason) const { return ActiveReasons.Contains(Reason); }
    int32 GetNumActiveReasons() const { return ActiveReasons.Num(); }
    bool IsBoostApplied() const { return bBoostApplied; }

    // A client world with a voxel world holds runtime generation until its world seed is known.
    void OnWorldBeginPlay(UWorld& InWorld) override;
    // Gives back whatever this world still boosts or holds.
    void Deinitialize() override;

    // Worlds of this process whose boost is applied, and worlds that hold runtime generation.
    static int32 GetNumBoostingWorlds();
    static int32 GetNumHoldingWorlds();

private:
    void ApplyBoost();
    void RestoreBoost();
    // Holds or releases without the same-state check; false when the engine's variable is missing.
    bool SetRuntimeGenerationHeld(bool bHold);

    bool bRuntimeGenerationHeld = false;
    // "pcg.RuntimeGeneration.Enable" as found when the process's first hold began.
    bool bSavedRuntimeGenerationEnable = true;
    TSet<FName> ActiveReasons;
    bool bBoostApplied = false;
    // What the process's first boost found: the frame time (-1 when no boost wrote it) and the count.
    float SavedFrameTimeMs = 0.0f;
    int32 SavedNumGeneratingComponents = 0;
    // Whether this world's boost wrote the frame time.
    bool bWroteFrameTime = false;
};
