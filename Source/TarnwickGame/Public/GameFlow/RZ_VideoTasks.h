#pragma once

#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "RZ_Task.h"
#include "UI/RZ_VideoPlayerWidget.h"
#include "Templates/SubclassOf.h"
#include "UObject/SoftObjectPtr.h"

class APlayerController;
class UCommonActivatableWidget;

// Plays a full-screen video for the first local player (not on a dedicated server): its player
// widget is pushed onto the player's "UI.Layer.Modal" layer (input suspended until it is there) and
// the task finishes when the widget deactivates. Without a video, a player, a layout with that layer
// or a widget class that loads, it finishes at once. The loading screen gives way to the video.
class URZ_PlayFullScreenVideo_Task : public URZ_Task
{
    DECLARE_CLASS(URZ_PlayFullScreenVideo_Task, URZ_Task)

public:
    URZ_PlayFullScreenVideo_Task() = default;

    bool ShouldShowLoadingScreen() const override { return false; }
    void OnStartTask() override;

    // The pushed widget: its deactivation finishes the task; a widget that is no video player
    // finishes it at once. Nothing happens without a widget.
    void OnVideoPlayerWidgetPushed(UCommonActivatableWidget* Widget);

    TSoftObjectPtr<URZ_VideoData> VideoData;
    TSoftClassPtr<URZ_VideoPlayerWidget> VideoPlayerWidgetClass;
    TObjectPtr<URZ_VideoPlayerWidget> VideoPlayerWidget;

protected:
    void PlayFor(APlayerController& Controller);

private:
    void OnWidgetDeactivated(TWeakObjectPtr<UCommonActivatableWidget> WeakWidget);

    FDelegateHandle DeactivationHandle;
};

// The intro: played only for a local player who has not been through the first-time flow.
class URZ_PlayIntroVideo_Task : public URZ_PlayFullScreenVideo_Task
{
    DECLARE_CLASS(URZ_PlayIntroVideo_Task, URZ_PlayFullScreenVideo_Task)

public:
    URZ_PlayIntroVideo_Task() = default;

    void OnStartTask() override;
};
