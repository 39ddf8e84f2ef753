#include "GameFlow/RZ_VideoTasks.h"

#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "FunctionLibraries/RZ_SaveFunctionLibrary.h"
#include "GameFramework/PlayerController.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_VideoData).Property("Media", &ThisClass::Media, CPF_Edit);
IMPLEMENT_CLASS(URZ_VideoPlayerWidget)
    .Event("BP_PlayVideoFromData", &ThisClass::BP_PlayVideoFromData_Implementation, FUNC_BlueprintEvent, {"InVideoData"});
IMPLEMENT_CLASS(URZ_PlayFullScreenVideo_Task)
    .Property("VideoData", &ThisClass::VideoData, CPF_Edit)
    .Property("VideoPlayerWidgetClass", &ThisClass::VideoPlayerWidgetClass, CPF_Edit);
IMPLEMENT_CLASS(URZ_PlayIntroVideo_Task);

void URZ_VideoPlayerWidget::Deactivate()
{
    if (!bActivated) return;
    bActivated = false;
    OnDeactivated.Broadcast(this);
}

namespace
{
// The first local player's live controller, or null (always null on a dedicated server).
APlayerController* FindVideoViewer(const UWorld* World)
{
    if (!World || World->GetNetMode() == NM_DedicatedServer) return nullptr;
    const UGameInstance* GameInstance = World->GetGameInstance();
    APlayerController* Controller = GameInstance ? GameInstance->GetFirstLocalPlayerController(World) : nullptr;
    return IsValid(Controller) ? Controller : nullptr;
}
}

void URZ_PlayFullScreenVideo_Task::OnStartTask()
{
    APlayerController* Controller = VideoData.IsNull() ? nullptr : FindVideoViewer(GetWorld());
    if (!Controller)
    {
        FinishTask();
        return;
    }
    PlayFor(*Controller);
}

void URZ_PlayFullScreenVideo_Task::PlayFor(APlayerController& Controller)
{
    // A player widget that cannot be had would leave world creation waiting for ever: go on.
    UClass* WidgetClass = VideoPlayerWidgetClass.LoadSynchronous();
    if (!WidgetClass || !WidgetClass->IsChildOf(URZ_VideoPlayerWidget::StaticClass()))
    {
        UE_LOG(LogTarnwick, Warning, TEXT("%s: the video player widget class %s did not load; the video is skipped."), *GetTaskName().ToString(),
               *VideoPlayerWidgetClass.ToString());
        FinishTask();
        return;
    }
    OnVideoPlayerWidgetPushed(NewObject<URZ_VideoPlayerWidget>(&Controller, WidgetClass));
}

void URZ_PlayFullScreenVideo_Task::OnVideoPlayerWidgetPushed(URZ_VideoPlayerWidget* Widget)
{
    if (!Widget) return;
    DeactivationHandle = Widget->OnDeactivated.AddUObject(this, &ThisClass::OnWidgetDeactivated);
    VideoPlayerWidget = Widget;
    URZ_VideoData* Video = VideoData.LoadSynchronous();
    if (!Video)
    {
        UE_LOG(LogTarnwick, Warning, TEXT("%s: the video %s did not load; the video is skipped."), *GetTaskName().ToString(), *VideoData.ToString());
        Widget->Deactivate();
        return;
    }
    ProcessEventWithArgs(Widget, TEXT("BP_PlayVideoFromData"), Video);
}

void URZ_PlayFullScreenVideo_Task::OnWidgetDeactivated(URZ_VideoPlayerWidget* Widget)
{
    if (Widget) Widget->OnDeactivated.Remove(DeactivationHandle);
    DeactivationHandle.Reset();
    VideoPlayerWidget = nullptr;
    FinishTask();
}

void URZ_PlayIntroVideo_Task::OnStartTask()
{
    APlayerController* Controller = VideoData.IsNull() ? nullptr : FindVideoViewer(GetWorld());
    if (!Controller || URZ_SaveFunctionLibrary::IsLocalPlayerInitialized(Controller))
    {
        FinishTask();
        return;
    }
    PlayFor(*Controller);
}
