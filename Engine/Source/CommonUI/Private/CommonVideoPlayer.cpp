/*
 * Tracks which video is open and whether it plays, reporting each step through
 * HandleMediaPlayerEvent. State changes before the event, so an override reads the new state.
 */
#include "CommonVideoPlayer.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UMediaSource).Property("FilePath", &ThisClass::FilePath, CPF_Edit);
IMPLEMENT_CLASS(UCommonVideoPlayer)
    .Function("SetVideo", &ThisClass::SetVideo, FUNC_BlueprintCallable, {"NewVideo"})
    .Function("Play", &ThisClass::Play, FUNC_BlueprintCallable)
    .Function("Pause", &ThisClass::Pause, FUNC_BlueprintCallable)
    .Function("IsPlaying", &ThisClass::IsPlaying, FUNC_BlueprintCallable | FUNC_BlueprintPure);

void UCommonVideoPlayer::SetVideo(UMediaSource* NewVideo)
{
    // A new video starts paused, even if the former one was playing; Play must follow.
    bPlaying = false;
    Video = NewVideo;
    HandleMediaPlayerEvent(NewVideo ? EMediaEvent::MediaOpened : EMediaEvent::MediaOpenFailed);
}

void UCommonVideoPlayer::Play()
{
    if (!Video || bPlaying) return;
    bPlaying = true;
    HandleMediaPlayerEvent(EMediaEvent::PlaybackResumed);
}

void UCommonVideoPlayer::Pause()
{
    if (!Video || !bPlaying) return;
    bPlaying = false;
    HandleMediaPlayerEvent(EMediaEvent::PlaybackSuspended);
}

void UCommonVideoPlayer::NotifyPlaybackEndReached()
{
    if (!Video) return;
    // Also runs while paused, and the video stays open, so a later Play raises PlaybackResumed
    // again.
    bPlaying = false;
    HandleMediaPlayerEvent(EMediaEvent::PlaybackEndReached);
}
