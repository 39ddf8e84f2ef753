/*
 * Runs the full-screen and intro video tasks against a UI layout built by hand and checks that
 * they finish exactly once, whether the video plays or something it needs is missing. Make
 * prepares a task and binds its finish delegate to the Finished counter. OnStartTask then requests
 * the player widget, a Tick completes the push onto the modal layer, the widget receives the
 * video, and its deactivation finishes the task. Two tests skip the push and hand a widget
 * straight to OnVideoPlayerWidgetPushed.
 */
#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "Game/TarnwickGameMode.h"
#include "GameFlow/RZ_VideoTasks.h"
#include "GameFramework/PlayerController.h"
#include "GameUIManagerSubsystem.h"
#include "PrimaryGameLayout.h"
#include "System/TarnwickGameplayTags.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

// A video player screen whose content records the video it was asked to play.
class UTwVideoTestPlayer : public URZ_VideoPlayerWidget
{
    DECLARE_CLASS(UTwVideoTestPlayer, URZ_VideoPlayerWidget)

public:
    UTwVideoTestPlayer() = default;
    void BP_PlayVideoFromData_Implementation(URZ_VideoData* VideoData) override { PlayingVideo = VideoData; }
    // Stays null until a video is handed over, which is how a test sees that none was.
    URZ_VideoData* PlayingVideo = nullptr;
};
IMPLEMENT_CLASS(UTwVideoTestPlayer);

namespace
{
// A standalone game; the video, and whether the first local player and its layout exist, are the
// test's.
struct FVideoTaskTest : ::testing::Test
{
    FEngineLoop Loop;
    UWorld* World = nullptr;
    URZ_VideoData* Video = nullptr;
    // Null until AddPlayer runs; the table test below takes that as the sign that there is no
    // local player yet.
    UPrimaryGameLayout* Layout = nullptr;
    int32 Finished = 0;

    void SetUp() override
    {
        FEngineLoop::FInitParams Params;
        Params.GameModeClass = ATarnwickGameMode::StaticClass();
        // A fatal failure here makes gtest skip the test body, so no test runs on a loop that did
        // not start.
        ASSERT_TRUE(Loop.Init(Params));
        World = Loop.GetWorld();
        Video = NewObject<URZ_VideoData>(World, FName("IntroVideo"));
    }
    void TearDown() override { Loop.Exit(); }
    void AddPlayer(bool bWithModalLayer = true)
    {
        FString Error;
        ULocalPlayer* Player = ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), 0, Error, true);
        ASSERT_NE(Player, nullptr) << *Error;
        Layout = NewObject<UPrimaryGameLayout>();
        // Without this the layout exists but has no modal layer to push onto, which is a failure
        // case of its own.
        if (bWithModalLayer) Layout->RegisterLayer(TarnwickGameplayTags::UI_Layer_Modal);
        Layout->SetOwningLocalPlayer(Player);
        Loop.GetGameInstance()->GetSubsystem<UGameUIManagerSubsystem>()->SetRootLayout(Player, Layout);
    }
    template <typename T>
    T* Make(bool bWithVideo, bool bWidgetLoads)
    {
        T* Task = NewObject<T>(World);
        if (bWithVideo) Task->VideoData = Video;
        // The second path is set but leads to no class, so the failure shows up on loading, not as
        // an unset property.
        Task->VideoPlayerWidgetClass = bWidgetLoads ? TSoftClassPtr<URZ_VideoPlayerWidget>(UTwVideoTestPlayer::StaticClass())
                                                    : TSoftClassPtr<URZ_VideoPlayerWidget>(FSoftObjectPath(TEXT("/Game/UI/W_MissingVideoPlayer.W_MissingVideoPlayer_C")));
        // Counts calls instead of setting a flag, so a task that reports twice shows as 2.
        Task->OnTaskFinishedDelegate.BindLambda([this](URZ_Task*) { ++Finished; });
        return Task;
    }
    // Needs a layout, so callers without a player have to check Layout first.
    TArray<UCommonActivatableWidget*> ModalWidgets() const { return Layout->GetLayerWidgets(TarnwickGameplayTags::UI_Layer_Modal); }
    void Tick(int32 Frames = 1)
    {
        for (int32 Frame = 0; Frame < Frames; ++Frame) Loop.Tick(1.0f / 30.0f);
    }
};
} // namespace

TEST_F(FVideoTaskTest, AVideoThatCannotPlayFinishesItsTask)
{
    struct FCase
    {
        const char* Name;
        bool bPlayer;
        bool bModalLayer;
        bool bVideo;
        bool bWidgetLoads;
    };
    // The order matters, because the player and layout stay from one case to the next. Case one
    // runs with neither, case two adds a player without the modal layer, case three registers that
    // layer on the same layout, and case four reuses it. A case without a player could not come
    // later.
    const FCase Cases[] = {
        {"no local player", false, false, true, true},
        {"no modal layer", true, false, true, true},
        {"no video", true, true, false, true},
        {"the player widget class does not load", true, true, true, false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        if (Case.bPlayer && !Layout) AddPlayer(Case.bModalLayer);
        if (Layout && Case.bModalLayer) Layout->RegisterLayer(TarnwickGameplayTags::UI_Layer_Modal);
        Finished = 0;
        URZ_PlayFullScreenVideo_Task* Task = Make<URZ_PlayFullScreenVideo_Task>(Case.bVideo, Case.bWidgetLoads);
        Task->OnStartTask();
        Tick(2); // a push that fails does so on the next frame
        EXPECT_EQ(Finished, 1);
        EXPECT_EQ(Task->VideoPlayerWidget, nullptr);
        // Without a layout there is no layer to look at, so the check passes by itself.
        EXPECT_TRUE(!Layout || ModalWidgets().IsEmpty());
    }
}

TEST_F(FVideoTaskTest, TheVideoPlaysOnTheModalLayerUntilItsWidgetDeactivates)
{
    AddPlayer();
    for (const bool bIntro : {false, true})
    {
        SCOPED_TRACE(bIntro ? "intro for a new player" : "full-screen video");
        Finished = 0;
        // Both branches fit the base pointer, so the intro task goes through the same checks as
        // the plain one.
        URZ_PlayFullScreenVideo_Task* Task = bIntro ? Make<URZ_PlayIntroVideo_Task>(true, true) : Make<URZ_PlayFullScreenVideo_Task>(true, true);
        EXPECT_FALSE(Task->ShouldShowLoadingScreen());
        Task->OnStartTask();
        // Input is held back between the request and the push, and released by the tick that
        // completes it.
        EXPECT_TRUE(Layout->IsInputSuspended()) << "input waits for the push";
        EXPECT_EQ(Task->VideoPlayerWidget, nullptr);
        Tick();
        EXPECT_FALSE(Layout->IsInputSuspended());
        EXPECT_EQ(Finished, 0) << "playing";
        UTwVideoTestPlayer* Widget = Cast<UTwVideoTestPlayer>(Task->VideoPlayerWidget.Get());
        ASSERT_NE(Widget, nullptr);
        // Exactly one widget: on the second pass this also shows that the first pass left none
        // behind.
        EXPECT_EQ(ModalWidgets(), (TArray<UCommonActivatableWidget*>{Widget}));
        EXPECT_EQ(Widget->PlayingVideo, Video);

        Widget->DeactivateWidget();
        EXPECT_EQ(Finished, 1);
        EXPECT_EQ(Task->VideoPlayerWidget, nullptr);
        EXPECT_TRUE(ModalWidgets().IsEmpty());
        // Another round of activation would bring the count to 2 if the task were still bound to
        // the widget.
        Widget->ActivateWidget();
        Widget->DeactivateWidget();
        EXPECT_EQ(Finished, 1) << "finished once";
    }
}

TEST_F(FVideoTaskTest, AWidgetThatIsNoVideoPlayerFinishesTheTaskAtOnce)
{
    AddPlayer();
    URZ_PlayFullScreenVideo_Task* Task = Make<URZ_PlayFullScreenVideo_Task>(true, true);
    UTarnwickActivatableWidget* Plain = NewObject<UTarnwickActivatableWidget>(World);
    // A null widget neither finishes the task nor uses it up: the same task still handles the next
    // push.
    Task->OnVideoPlayerWidgetPushed(nullptr);
    EXPECT_EQ(Finished, 0) << "nothing without a widget";
    Task->OnVideoPlayerWidgetPushed(Plain);
    EXPECT_EQ(Finished, 1);
    EXPECT_EQ(Task->VideoPlayerWidget, nullptr);
    Plain->ActivateWidget();
    Plain->DeactivateWidget();
    EXPECT_EQ(Finished, 1) << "its later deactivation does not finish the task again";
}

TEST_F(FVideoTaskTest, AVideoThatDoesNotLoadClosesItsPlayer)
{
    AddPlayer();
    URZ_PlayFullScreenVideo_Task* Task = Make<URZ_PlayFullScreenVideo_Task>(false, true);
    // Unlike the "no video" case, the reference is set, but its asset cannot be loaded.
    Task->VideoData = TSoftObjectPtr<URZ_VideoData>(FSoftObjectPath(TEXT("/Game/Videos/VD_Missing.VD_Missing")));
    UTwVideoTestPlayer* Widget = NewObject<UTwVideoTestPlayer>(World);
    // Activated first, so that the inactive state checked below shows the task closed it.
    Widget->ActivateWidget();
    Task->OnVideoPlayerWidgetPushed(Widget);
    EXPECT_EQ(Finished, 1);
    EXPECT_FALSE(Widget->IsActivated());
    EXPECT_EQ(Widget->PlayingVideo, nullptr);
}
