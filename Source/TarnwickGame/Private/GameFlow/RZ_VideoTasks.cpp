/*
 * Plays a video over the whole screen as a task and finishes that task once the player widget
 * closes. Both task classes look for a viewer and hand it to the shared PlayFor, which pushes the
 * widget asynchronously onto the modal layer; the pushed widget then loads and plays the video,
 * and its deactivation ends the task. Where nothing can be shown, the task finishes early, so
 * whatever waits on it can go on.
 */
#include "GameFlow/RZ_VideoTasks.h"

#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "FunctionLibraries/RZ_SaveFunctionLibrary.h"
#include "GameFramework/PlayerController.h"
#include "PrimaryGameLayout.h"
#include "System/TarnwickGameplayTags.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_PlayFullScreenVideo_Task)
    .Property("VideoData", &ThisClass::VideoData, CPF_Edit)
    .Property("VideoPlayerWidgetClass", &ThisClass::VideoPlayerWidgetClass, CPF_Edit);
IMPLEMENT_CLASS(URZ_PlayIntroVideo_Task);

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
    // IsNull tells that no video is set at all. Whether a set one loads is found out later, once
    // the widget is up.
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
    // A video that cannot come up would leave world creation waiting for ever: go on.
    UPrimaryGameLayout* Layout = UPrimaryGameLayout::GetPrimaryGameLayout(&Controller);
    if (!Layout || !Layout->HasLayer(TarnwickGameplayTags::UI_Layer_Modal))
    {
        UE_LOG(LogTarnwick, Warning, TEXT("%s: the player has no layout with a modal layer; the video is skipped."), *GetTaskName().ToString());
        FinishTask();
        return;
    }
    // The class reference is rebuilt from its path to get the widget base type that the layer push
    // takes.
    const TSoftClassPtr<UCommonActivatableWidget> WidgetClass(VideoPlayerWidgetClass.ToSoftObjectPath());
    Layout->PushWidgetToLayerStackAsync(TarnwickGameplayTags::UI_Layer_Modal, true, WidgetClass,
                                        [WeakThis = TWeakObjectPtr<ThisClass>(this)](EAsyncWidgetLayerState State, UCommonActivatableWidget* Widget) {
                                            // The callback can come after the task is gone, so the
                                            // task is held weakly and a lost one is left alone.
                                            ThisClass* Task = WeakThis.Get();
                                            // Initialize comes before the push is complete and is
                                            // passed over. AfterPush with a widget goes on to
                                            // play; any other outcome, such as a cancelled push,
                                            // finishes the task.
                                            if (!Task || State == EAsyncWidgetLayerState::Initialize) return;
                                            if (State == EAsyncWidgetLayerState::AfterPush && Widget)
                                            {
                                                Task->OnVideoPlayerWidgetPushed(Widget);
                                                return;
                                            }
                                            UE_LOG(LogTarnwick, Warning, TEXT("%s: the video player widget class %s did not come up; the video is skipped."),
                                                   *Task->GetTaskName().ToString(), *Task->VideoPlayerWidgetClass.ToString());
                                            Task->FinishTask();
                                        });
}

void URZ_PlayFullScreenVideo_Task::OnVideoPlayerWidgetPushed(UCommonActivatableWidget* Widget)
{
    if (!Widget) return;
    // Bound before anything can close the widget, because the failed load below relies on this
    // binding to end the task.
    DeactivationHandle = Widget->OnDeactivated().AddUObject(this, &ThisClass::OnWidgetDeactivated, TWeakObjectPtr<UCommonActivatableWidget>(Widget));
    URZ_VideoPlayerWidget* Player = Cast<URZ_VideoPlayerWidget>(Widget);
    if (!Player)
    {
        // A widget of another class ends the task here, so the binding goes first; otherwise its
        // later deactivation would finish the task a second time.
        Widget->OnDeactivated().Remove(DeactivationHandle);
        DeactivationHandle.Reset();
        FinishTask();
        return;
    }
    VideoPlayerWidget = Player;
    URZ_VideoData* Video = VideoData.LoadSynchronous();
    if (!Video)
    {
        UE_LOG(LogTarnwick, Warning, TEXT("%s: the video %s did not load; the video is skipped."), *GetTaskName().ToString(), *VideoData.ToString());
        // There is no FinishTask here: deactivating the widget calls OnWidgetDeactivated, which
        // finishes the task.
        Player->DeactivateWidget();
        return;
    }
    Player->BP_PlayVideoFromData(Video);
}

void URZ_PlayFullScreenVideo_Task::OnWidgetDeactivated(TWeakObjectPtr<UCommonActivatableWidget> WeakWidget)
{
    // The widget may already be gone, in which case its delegate went with it and resetting the
    // handle is enough.
    if (UCommonActivatableWidget* Widget = WeakWidget.Get()) Widget->OnDeactivated().Remove(DeactivationHandle);
    DeactivationHandle.Reset();
    if (VideoPlayerWidget) VideoPlayerWidget = nullptr;
    FinishTask();
}

void URZ_PlayIntroVideo_Task::OnStartTask()
{
    APlayerController* Controller = VideoData.IsNull() ? nullptr : FindVideoViewer(GetWorld());
    // A local player who is already initialized skips the intro, and so does a game without a
    // viewer.
    if (!Controller || URZ_SaveFunctionLibrary::IsLocalPlayerInitialized(Controller))
    {
        FinishTask();
        return;
    }
    PlayFor(*Controller);
}
