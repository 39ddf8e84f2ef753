#pragma once

#include "Components/Widget.h"
#include "CoreMinimal.h"
#include "UObject/ObjectPtr.h"

// A video file the media framework can open (the path names the file; nothing is decoded here).
class UMediaSource : public UObject
{
    DECLARE_CLASS(UMediaSource, UObject)

public:
    UMediaSource() = default;

    FString FilePath;
};

// What the media player tells its users.
enum class EMediaEvent : uint8
{
    MediaOpened,
    MediaOpenFailed,
    MediaClosed,
    PlaybackEndReached,
    PlaybackResumed,
    PlaybackSuspended,
};

// A widget that plays a video. No media is decoded: the player keeps its state and tells its
// events as a real one would; hosts and tests say when playback reaches the end.
class UCommonVideoPlayer : public UWidget
{
    DECLARE_CLASS(UCommonVideoPlayer, UWidget)

public:
    UCommonVideoPlayer() = default;

    // Opens the video (MediaOpened; MediaOpenFailed for none, which closes the one open).
    void SetVideo(UMediaSource* NewVideo);
    UMediaSource* GetVideo() const { return Video; }
    // Each tells its event only when the state changes, and only with a video open.
    void Play();
    void Pause();
    bool IsPlaying() const { return bPlaying; }
    // The media reached its end: playback stops (PlaybackEndReached).
    void NotifyPlaybackEndReached();

protected:
    virtual void HandleMediaPlayerEvent(EMediaEvent EventType) {}

private:
    TObjectPtr<UMediaSource> Video;
    bool bPlaying = false;
};
