/*
 * Freezes and releases the voxel camera through a console variable. Freezing takes effect at once,
 * while a release is only noted and then carried out by Tick when the player's camera has caught
 * up. Both paths end in one setter, which keeps the frozen flag in step with the console variable.
 */
#include "Voxel/RZ_VoxelCameraFreezeSubsystem.h"

#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "HAL/IConsoleManager.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectionBuilder.h"

// A hook that other code has to assign. While it is empty, Tick releases without waiting for the
// camera.
TFunction<FRZ_PlayerCameraViewState(const APlayerController&)> URZ_VoxelCameraFreezeSubsystem::QueryPlayerCamera;

namespace
{
const TCHAR* const FreezeCameraVariableName = TEXT("voxel.FreezeCamera");
}

void URZ_VoxelCameraFreezeSubsystem::FreezeVoxelCamera(bool bFreeze)
{
    if (bFreeze)
    {
        // A new freeze cancels a release still waiting; otherwise the next Tick could unfreeze the
        // camera again.
        bReleasePending = false;
        if (!bFrozen) SetVoxelCameraFrozen(true, TEXT("requested"));
        return;
    }
    // Repeated release calls keep the first request time, so they cannot push the release further
    // back.
    if (bFrozen && !bReleasePending)
    {
        bReleasePending = true;
        const UWorld* World = GetWorld();
        ReleaseRequestTime = World ? World->GetTimeSeconds() : 0.0;
    }
}

void URZ_VoxelCameraFreezeSubsystem::SetVoxelCameraFrozen(bool bState, const FString& Reason)
{
    IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(FreezeCameraVariableName);
    // Without the variable bFrozen keeps its old value, so the flag changes only when the variable
    // was really set.
    if (!Variable)
    {
        UE_LOG(LogTarnwick, Warning, TEXT("Voxel camera freeze: console variable '%s' not found."), FreezeCameraVariableName);
        return;
    }
    Variable->Set(bState ? TEXT("1") : TEXT("0"), ECVF_SetByConsole);
    bFrozen = bState;
    UE_LOG(LogTarnwick, Display, TEXT("Voxel camera %s: %s."), bState ? TEXT("frozen") : TEXT("released"), *Reason);
}

void URZ_VoxelCameraFreezeSubsystem::Tick(float DeltaTime)
{
    Super::Tick(DeltaTime);
    if (!bReleasePending) return;
    const UWorld* World = GetWorld();
    const APlayerController* Controller = World ? World->GetFirstPlayerController() : nullptr;
    if (Controller && QueryPlayerCamera)
    {
        const FRZ_PlayerCameraViewState Camera = QueryPlayerCamera(*Controller);
        // Waits while a camera cut is pending or the last view predates the request. For a request
        // at 12.0 s, a view from 11.9 s waits and one from 12.1 s lets the release through. With
        // no controller or camera manager there is nothing to wait for.
        if (Camera.bHasCameraManager && (Camera.bCameraCutPending || Camera.LastViewTime < ReleaseRequestTime)) return;
    }
    bReleasePending = false;
    SetVoxelCameraFrozen(false, TEXT("released, camera back on the player's view"));
}

TStatId URZ_VoxelCameraFreezeSubsystem::GetStatId() const
{
    RETURN_QUICK_DECLARE_CYCLE_STAT(URZ_VoxelCameraFreezeSubsystem, STATGROUP_Tickables);
}

void URZ_VoxelCameraFreezeSubsystem::Deinitialize()
{
    // The console variable belongs to the process and outlives this world, so a freeze left on
    // would carry over into the next one.
    if (bFrozen)
    {
        bReleasePending = false;
        SetVoxelCameraFrozen(false, TEXT("world teardown"));
    }
    Super::Deinitialize();
}

IMPLEMENT_CLASS(URZ_VoxelCameraFreezeSubsystem)
    .Function("FreezeVoxelCamera", &ThisClass::FreezeVoxelCamera, FUNC_BlueprintCallable, {"bFreeze"})
    .Function("IsVoxelCameraFrozen", &ThisClass::IsVoxelCameraFrozen, FUNC_BlueprintCallable | FUNC_BlueprintPure);
