#pragma once

#include "CommonVideoPlayer.h"
#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "Engine/DataAsset.h"
#include "UI/TarnwickActivatableWidget.h"
#include "UObject/DynamicDelegates.h"
#include "UObject/SoftObjectPtr.h"

// A video to play full screen, with its subtitles by key.
class URZ_VideoData : public UDataAsset
{
    DECLARE_CLASS(URZ_VideoData, UDataAsset)

public:
    URZ_VideoData() = default;

    TSoftObjectPtr<UMediaSource> VideoFile;
    TMap<FString, FString> Subtitles;
};

DECLARE_MULTICAST_DELEGATE(FRZ_OnVideoPlaybackEvent);

// The full-screen video player screen (on "UI.Layer.Modal"). Content plays the video it is given
// and says when playback finished or was cancelled.
class URZ_VideoPlayerWidget : public UTarnwickActivatableWidget
{
    DECLARE_CLASS(URZ_VideoPlayerWidget, UTarnwickActivatableWidget)

public:
    URZ_VideoPlayerWidget() = default;

    // Content event: play the video.
    void BP_PlayVideoFromData(URZ_VideoData* VideoData);
    virtual void BP_PlayVideoFromData_Implementation(URZ_VideoData* VideoData) {}

    // Called by the content; each tells its native notification.
    void OnVideoPlaybackFinished() { PlaybackFinished.Broadcast(); }
    void OnVideoPlaybackCanceled() { PlaybackCanceled.Broadcast(); }

    FRZ_OnVideoPlaybackEvent PlaybackFinished;
    FRZ_OnVideoPlaybackEvent PlaybackCanceled;
};

DECLARE_DYNAMIC_MULTICAST_DELEGATE(FRZ_OnVideoPlayerEvent);

// The video player of the game's screens: tells scripts when the media opened, reached its end,
// resumed and paused.
class URZ_CommonVideoPlayer : public UCommonVideoPlayer
{
    DECLARE_CLASS(URZ_CommonVideoPlayer, UCommonVideoPlayer)

public:
    URZ_CommonVideoPlayer() = default;

    FRZ_OnVideoPlayerEvent OnReadyToPlayEvent;
    FRZ_OnVideoPlayerEvent OnPlaybackPausedEvent;
    FRZ_OnVideoPlayerEvent OnPlaybackResumedEvent;
    FRZ_OnVideoPlayerEvent OnPlaybackCompleteEvent;

protected:
    void HandleMediaPlayerEvent(EMediaEvent EventType) override;
};
