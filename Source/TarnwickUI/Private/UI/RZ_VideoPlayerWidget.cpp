/*
 * Links video playback with script in both directions. The widget hands a video's data to a script
 * event, and the player turns media events from the engine into delegates that scripts can bind.
 * Neither class calls the other here.
 */
#include "UI/RZ_VideoPlayerWidget.h"

#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_VideoData)
    .Property("VideoFile", &ThisClass::VideoFile, CPF_Edit | CPF_BlueprintVisible)
    .Property("Subtitles", &ThisClass::Subtitles, CPF_Edit | CPF_BlueprintVisible);
IMPLEMENT_CLASS(URZ_VideoPlayerWidget)
    .Event("BP_PlayVideoFromData", &ThisClass::BP_PlayVideoFromData_Implementation, FUNC_BlueprintEvent, {"VideoData"})
    .Function("OnVideoPlaybackFinished", &ThisClass::OnVideoPlaybackFinished, FUNC_BlueprintCallable)
    .Function("OnVideoPlaybackCanceled", &ThisClass::OnVideoPlaybackCanceled, FUNC_BlueprintCallable);
IMPLEMENT_CLASS(URZ_CommonVideoPlayer)
    .Property("OnReadyToPlayEvent", &ThisClass::OnReadyToPlayEvent, CPF_BlueprintAssignable)
    .Property("OnPlaybackPausedEvent", &ThisClass::OnPlaybackPausedEvent, CPF_BlueprintAssignable)
    .Property("OnPlaybackResumedEvent", &ThisClass::OnPlaybackResumedEvent, CPF_BlueprintAssignable)
    .Property("OnPlaybackCompleteEvent", &ThisClass::OnPlaybackCompleteEvent, CPF_BlueprintAssignable);

void URZ_VideoPlayerWidget::BP_PlayVideoFromData(URZ_VideoData* VideoData)
{
    // The name has to match the event registered above; the _Implementation given there is the
    // native default when no script overrides it.
    ProcessEventWithArgs(this, TEXT("BP_PlayVideoFromData"), VideoData);
}

void URZ_CommonVideoPlayer::HandleMediaPlayerEvent(EMediaEvent EventType)
{
    // The parent handles the event first, so listeners run after its own response to the change.
    Super::HandleMediaPlayerEvent(EventType);
    switch (EventType)
    {
    case EMediaEvent::MediaOpened: OnReadyToPlayEvent.Broadcast(); break;
    case EMediaEvent::PlaybackEndReached: OnPlaybackCompleteEvent.Broadcast(); break;
    case EMediaEvent::PlaybackResumed: OnPlaybackResumedEvent.Broadcast(); break;
    case EMediaEvent::PlaybackSuspended: OnPlaybackPausedEvent.Broadcast(); break;
    // Other events, a failed open among them, raise no delegate, so a listener waiting for ready
    // or complete is not told of them.
    default: break;
    }
}
