#pragma once

#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "Engine/DataAsset.h"
#include "RZ_Task.h"
#include "Templates/SubclassOf.h"
#include "UObject/SoftObjectPtr.h"

class APlayerController;
class URZ_VideoPlayerWidget;

// A video to play full screen (content names the media it plays).
class URZ_VideoData : public UDataAsset
{
    DECLARE_CLASS(URZ_VideoData, UDataAsset)

public:
    URZ_VideoData() = default;

    FSoftObjectPath Media;
};

DECLARE_MULTICAST_DELEGATE_OneParam(FRZ_OnVideoWidgetDeactivated, URZ_VideoPlayerWidget*);

// The full-screen video player on the modal layer. There is no widget layer: the widget is a record
// that is told which video to play and deactivates itself when playback ends or is cancelled
// (Deactivate).
class URZ_VideoPlayerWidget : public UObject
{
    DECLARE_CLASS(URZ_VideoPlayerWidget, UObject)

public:
    URZ_VideoPlayerWidget() = default;

    // Script event: start playing the video.
    virtual void BP_PlayVideoFromData_Implementation(URZ_VideoData* InVideoData) { PlayingVideo = InVideoData; }
    void Deactivate();
    bool IsActivated() const { return bActivated; }

    FRZ_OnVideoWidgetDeactivated OnDeactivated;
    TObjectPtr<URZ_VideoData> PlayingVideo;

private:
    bool bActivated = true;
};

// Plays a full-screen video for the first local player (not on a dedicated server) and finishes
// when the player widget deactivates. Without a video, a player, or a widget class that loads, it
// finishes at once. The loading screen gives way to the video.
class URZ_PlayFullScreenVideo_Task : public URZ_Task
{
    DECLARE_CLASS(URZ_PlayFullScreenVideo_Task, URZ_Task)

public:
    URZ_PlayFullScreenVideo_Task() = default;

    bool ShouldShowLoadingScreen() const override { return false; }
    void OnStartTask() override;

    void OnVideoPlayerWidgetPushed(URZ_VideoPlayerWidget* Widget);

    TSoftObjectPtr<URZ_VideoData> VideoData;
    TSoftClassPtr<URZ_VideoPlayerWidget> VideoPlayerWidgetClass;
    TObjectPtr<URZ_VideoPlayerWidget> VideoPlayerWidget;

protected:
    void PlayFor(APlayerController& Controller);

private:
    void OnWidgetDeactivated(URZ_VideoPlayerWidget* Widget);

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
