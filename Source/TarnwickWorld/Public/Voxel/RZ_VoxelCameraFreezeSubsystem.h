#pragma once

#include "CoreMinimal.h"
#include "Subsystems/WorldSubsystem.h"
#include "Templates/Function.h"

class APlayerController;

// What the freeze needs to know of a player's camera manager.
struct FRZ_PlayerCameraViewState
{
    bool bHasCameraManager = false;
    // A camera cut is flagged for the camera manager's current update.
    bool bCameraCutPending = false;
    // World seconds of the camera manager's last finished view; negative before the first.
    double LastViewTime = -1.0;
};

// Keeps the voxel terrain kit's camera ("voxel.FreezeCamera") where it was while the game moves the
// player's camera for a moment, and lets it go only once the player's camera has taken a new view.
class URZ_VoxelCameraFreezeSubsystem : public UTickableWorldSubsystem
{
    DECLARE_CLASS(URZ_VoxelCameraFreezeSubsystem, UTickableWorldSubsystem)

public:
    URZ_VoxelCameraFreezeSubsystem() = default;

    // True freezes at once (and cancels a pending release); false asks for a release on a later tick.
    void FreezeVoxelCamera(bool bFreeze);
    bool IsVoxelCameraFrozen() const { return bFrozen; }
    bool IsReleasePending() const { return bReleasePending; }
    // Writes "voxel.FreezeCamera" and logs the change with its reason.
    void SetVoxelCameraFrozen(bool bState, const FString& Reason);

    void Tick(float DeltaTime) override;
    TStatId GetStatId() const override;
    void Deinitialize() override;

    // The camera manager of a player controller. The camera manager binds this; unbound, a
    // controller has none and a pending release happens on the next tick.
    static TFunction<FRZ_PlayerCameraViewState(const APlayerController&)> QueryPlayerCamera;

private:
    bool bFrozen = false;
    bool bReleasePending = false;
    double ReleaseRequestTime = 0.0;
};
