/*
 * Two tasks write one disable flag: the first sets it and finishes at once, the second clears it
 * once no voxel world is processing. Both reach the flag through a replaceable lookup function, so
 * nothing here depends on where it is stored. Each task finishes even when the flag could not be
 * written.
 */
#include "TaskSystem/RZ_WorldRenderingTasks.h"

#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "HAL/PlatformTime.h"
#include "TarnwickGameLog.h"
#include "TaskSystem/RZ_VoxelTask.h"
#include "TimerManager.h"
#include "UObject/ReflectionBuilder.h"

TFunction<bool*(UGameInstance&)> RZ_WorldRendering::FindDisableWorldRenderingFlag;

namespace
{
// Sets the viewport client's flag, warning about a missing world or game instance.
void SetWorldRenderingDisabled(const UWorld* World, bool bDisabled)
{
    if (!IsValid(World))
    {
        UE_LOG(LogTarnwick, Warning, TEXT("World rendering task: world is not valid."));
        return;
    }
    UGameInstance* GameInstance = World->GetGameInstance();
    if (!IsValid(GameInstance))
    {
        UE_LOG(LogTarnwick, Warning, TEXT("World rendering task: game instance is not valid."));
        return;
    }
    // An unset lookup, or one that returns null, leaves the flag unwritten without a warning.
    if (bool* Flag = RZ_WorldRendering::FindDisableWorldRenderingFlag ? RZ_WorldRendering::FindDisableWorldRenderingFlag(*GameInstance) : nullptr)
    {
        *Flag = bDisabled;
    }
}
}

URZ_DisableWorldRendering_Task::URZ_DisableWorldRendering_Task()
{
    OptionalTaskName = FName(TEXT("Disable World Rendering"));
}

void URZ_DisableWorldRendering_Task::OnStartTask()
{
    SetWorldRenderingDisabled(GetWorld(), true);
    FinishTask();
}

URZ_EnableWorldRendering_Task::URZ_EnableWorldRendering_Task()
{
    OptionalTaskName = FName(TEXT("Enable World Rendering"));
}

void URZ_EnableWorldRendering_Task::OnStartTask()
{
    UWorld* World = GetWorld();
    // An invalid world skips the wait and falls through to the warning in
    // SetWorldRenderingDisabled.
    if (IsValid(World) && URZ_VoxelTask::IsAnyVoxelWorldProcessing(World))
    {
        // Zero means no wait has begun, so repeated passes log once and keep the first start time.
        if (WaitStartTime == 0.0)
        {
            WaitStartTime = FPlatformTime::Seconds();
            UE_LOG(LogTarnwick, Log,
                   TEXT("URZ_EnableWorldRendering_Task::OnStartTask: voxel landscape still processing, waiting before enabling world rendering."));
        }
        // Runs this method again next tick; returning without FinishTask keeps the task open
        // meanwhile.
        World->GetTimerManager().SetTimerForNextTick(this, &URZ_EnableWorldRendering_Task::OnStartTask);
        return;
    }
    if (WaitStartTime != 0.0)
    {
        UE_LOG(LogTarnwick, Log, TEXT("URZ_EnableWorldRendering_Task::OnStartTask: voxel landscape ready after %.2f s."),
               FPlatformTime::Seconds() - WaitStartTime);
    }
    SetWorldRenderingDisabled(World, false);
    FinishTask();
}

IMPLEMENT_CLASS(URZ_DisableWorldRendering_Task);
IMPLEMENT_CLASS(URZ_EnableWorldRendering_Task)
    .Property("WaitStartTime", &ThisClass::WaitStartTime, CPF_Transient);
