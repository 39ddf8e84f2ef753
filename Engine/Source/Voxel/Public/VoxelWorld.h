#pragma once

#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "GameFramework/Actor.h"
#include "Templates/Function.h"
#include "VoxelTerrain.h"

class AVoxelWorld;
class UVoxelSubsystem;

// The step a voxel world's new state is at.
enum class EVoxelStatePhase : uint8
{
    Idle,
    Mesh,
    Collision,
    Navigation,
};
DECLARE_ENUM(EVoxelStatePhase)

DECLARE_MULTICAST_DELEGATE_OneParam(FOnVoxelNewStateDone, AVoxelWorld* /*VoxelWorld*/);

// What a created voxel world runs: its terrain snapshot and the new state being built from it.
class FVoxelRuntime
{
public:
    TSharedPtr<const FVoxelTerrain> GetTerrain() const { return Terrain; }
    EVoxelStatePhase GetPhase() const { return Phase; }
    bool IsStatePending() const { return bStatePending; }
    int32 GetNumCompletedStates() const { return NumCompletedStates; }

private:
    friend class AVoxelWorld;
    TSharedPtr<const FVoxelTerrain> Terrain;
    uint64 StampRevision = 0;
    EVoxelStatePhase Phase = EVoxelStatePhase::Idle;
    int32 FramesLeftInPhase = 0;
    bool bStatePending = false;
    int32 NumCompletedStates = 0;
    FVector BuildCenter = FVector::ZeroVector;
    bool bHasBuildCenter = false;
};

// A voxel terrain in the level. Its runtime is created at begin play (unless told not to) and
// rebuilt by DestroyRuntime + CreateRuntime. A runtime builds a new state (mesh, then collision,
// then navigation, FramesPerStatePhase frames each) whenever it is created, its stamps change or the
// view moves by more than RebuildDistance; "voxel.HoldNewStates" holds that work and
// "voxel.FreezeCamera" keeps the view where it was.
class AVoxelWorld : public AActor
{
    DECLARE_CLASS(AVoxelWorld, AActor)

public:
    AVoxelWorld();

    // The seed the graphs read when the runtime is created. The game binds its world seed here;
    // unbound, the world's own Seed is used.
    static TFunction<int32(const AVoxelWorld&)> GraphSeedSource;

    TObjectPtr<UVoxelLayerStack> LayerStack;
    TArray<TObjectPtr<UVoxelFloatMetadata>> Biomes;
    float BiomeSizeCm = 50000.0f;
    // Receives the water depth below WaterLevel.
    TObjectPtr<UVoxelFloatMetadata> WaterMetadata;
    float WaterLevel = 0.0f;
    int32 Seed = 0;
    bool bEnableLumen = true;
    bool bCreateRuntimeOnBeginPlay = true;
    int32 FramesPerStatePhase = 2;
    float RebuildDistance = 10000.0f;

    void CreateRuntime();
    void DestroyRuntime();
    bool IsRuntimeCreated() const { return Runtime != nullptr; }
    // Empty when the world has no runtime.
    TSharedPtr<FVoxelRuntime> GetRuntime() const { return Runtime; }
    // The current terrain snapshot (brought up to date with the stamps first); null without runtime.
    TSharedPtr<const FVoxelTerrain> GetTerrain() const;
    // True while a new state is queued or being built and states are not held.
    bool IsProcessingNewState() const;
    // Queues a new state (when one is being built, another follows it).
    void RequestNewState();
    // The seed the runtime was created with (0 without runtime).
    int32 GetRuntimeSeed() const;
    // Where the world builds around: the last view it took (not updated while the camera is frozen).
    FVector GetBuildCenter() const;

    FOnVoxelNewStateDone OnNewStateDone;

    void Tick(float DeltaSeconds) override;

protected:
    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

private:
    void RefreshTerrain() const;
    bool FindViewLocation(FVector& OutLocation) const;
    void UpdateView();
    void AdvanceState();

    TSharedPtr<FVoxelRuntime> Runtime;
};
