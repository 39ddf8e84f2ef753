/*
 * Drives the video player and the video widget by direct calls and compares the notifications they
 * give with an expected, ordered list. The player's four script events go to a reflected listener
 * object, while the widget's native delegates are heard through lambdas. Closing checks look up a
 * function and a property by name, since that is how scripts reach them.
 */
#include "CommonVideoPlayer.h"
#include "UI/RZ_VideoPlayerWidget.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

// Notes the video player's script events in the order they came.
class UTwVideoEventListener : public UObject
{
    DECLARE_CLASS(UTwVideoEventListener, UObject)

public:
    UTwVideoEventListener() = default;
    void Ready() { Events.Add(TEXT("ready")); }
    void Paused() { Events.Add(TEXT("paused")); }
    void Resumed() { Events.Add(TEXT("resumed")); }
    void Complete() { Events.Add(TEXT("complete")); }
    TArray<FString> Events;
};
// AddDynamic binds by function name and calls through reflection, so each handler must be
// registered here under its exact method name.
IMPLEMENT_CLASS(UTwVideoEventListener)
    .Function("Ready", &ThisClass::Ready, FUNC_None)
    .Function("Paused", &ThisClass::Paused, FUNC_None)
    .Function("Resumed", &ThisClass::Resumed, FUNC_None)
    .Function("Complete", &ThisClass::Complete, FUNC_None);

TEST(RZ_CommonVideoPlayer, MediaEventsReachTheScriptEvents)
{
    URZ_CommonVideoPlayer* Player = NewObject<URZ_CommonVideoPlayer>();
    UTwVideoEventListener* Listener = NewObject<UTwVideoEventListener>();
    Player->OnReadyToPlayEvent.AddDynamic(Listener, &UTwVideoEventListener::Ready);
    Player->OnPlaybackPausedEvent.AddDynamic(Listener, &UTwVideoEventListener::Paused);
    Player->OnPlaybackResumedEvent.AddDynamic(Listener, &UTwVideoEventListener::Resumed);
    Player->OnPlaybackCompleteEvent.AddDynamic(Listener, &UTwVideoEventListener::Complete);

    Player->Play(); // nothing open: nothing happens
    // Opening a source gives "ready" without starting playback. The following Play gives the first
    // "resumed", so a first start and a resume tell the same event.
    Player->SetVideo(NewObject<UMediaSource>());
    Player->Play();
    Player->Play(); // already playing
    Player->Pause();
    Player->Play();
    // Reaching the end gives "complete" and no "paused".
    Player->NotifyPlaybackEndReached();
    Player->SetVideo(nullptr); // a failed open tells no script event

    EXPECT_EQ(Listener->Events, (TArray<FString>{TEXT("ready"), TEXT("resumed"), TEXT("paused"), TEXT("resumed"), TEXT("complete")}));
    EXPECT_FALSE(Player->IsPlaying());
}

TEST(RZ_VideoPlayerWidget, ContentCallsTellTheirNativeNotifications)
{
    URZ_VideoPlayerWidget* Widget = NewObject<URZ_VideoPlayerWidget>();
    TArray<FString> Told;
    Widget->PlaybackFinished.AddLambda([&Told] { Told.Add(TEXT("finished")); });
    Widget->PlaybackCanceled.AddLambda([&Told] { Told.Add(TEXT("canceled")); });
    // Cancel comes before finish, the reverse of the binding order, so the list shows that each
    // call fires its own delegate.
    Widget->OnVideoPlaybackCanceled();
    Widget->OnVideoPlaybackFinished();
    EXPECT_EQ(Told, (TArray<FString>{TEXT("canceled"), TEXT("finished")}));

    // Scripts reach the content's calls by name.
    const UFunction* Finished = URZ_VideoPlayerWidget::StaticClass()->FindFunctionByName(FName("OnVideoPlaybackFinished"));
    // An ASSERT, because the flag check dereferences the pointer.
    ASSERT_NE(Finished, nullptr);
    EXPECT_TRUE(Finished->HasAnyFunctionFlags(FUNC_BlueprintCallable));
    EXPECT_NE(URZ_VideoData::StaticClass()->FindPropertyByName(FName("Subtitles")), nullptr);
}
