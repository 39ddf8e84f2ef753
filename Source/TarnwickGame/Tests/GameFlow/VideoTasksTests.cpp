#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "Game/TarnwickGameMode.h"
#include "GameFlow/RZ_VideoTasks.h"
#include "GameFramework/PlayerController.h"

#include <gtest/gtest.h>

namespace
{
// A standalone game; the video, and whether the first local player exists, are the test's.
struct FVideoTaskTest : ::testing::Test
{
    FEngineLoop Loop;
    UWorld* World = nullptr;
    URZ_VideoData* Video = nullptr;
    int32 Finished = 0;

    void SetUp() override
    {
        FEngineLoop::FInitParams Params;
        Params.GameModeClass = ATarnwickGameMode::StaticClass();
        ASSERT_TRUE(Loop.Init(Params));
        World = Loop.GetWorld();
        Video = NewObject<URZ_VideoData>(World, FName("IntroVideo"));
    }
    void TearDown() override { Loop.Exit(); }
    void AddPlayer()
    {
        FString Error;
        ASSERT_NE(ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), 0, Error, true), nullptr) << *Error;
    }
    template <typename T>
    T* Make(bool bWithVideo, bool bWidgetLoads)
    {
        T* Task = NewObject<T>(World);
        if (bWithVideo) Task->VideoData = Video;
        Task->VideoPlayerWidgetClass = bWidgetLoads ? TSoftClassPtr<URZ_VideoPlayerWidget>(URZ_VideoPlayerWidget::StaticClass())
                                                    : TSoftClassPtr<URZ_VideoPlayerWidget>(FSoftObjectPath(TEXT("/Game/UI/W_MissingVideoPlayer.W_MissingVideoPlayer_C")));
        Task->OnTaskFinishedDelegate.BindLambda([this](URZ_Task*) { ++Finished; });
        return Task;
    }
};
}

TEST_F(FVideoTaskTest, AVideoThatCannotPlayFinishesItsTaskAtOnce)
{
    struct FCase
    {
        const char* Name;
        bool bPlayer;
        bool bVideo;
        bool bWidgetLoads;
    };
    const FCase Cases[] = {
        {"no local player", false, true, true},
        {"no video", true, false, true},
        {"the player widget class does not load", true, true, false},
    };
    bool bPlayerAdded = false;
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        if (Case.bPlayer && !bPlayerAdded)
        {
            AddPlayer();
            bPlayerAdded = true;
        }
        ASSERT_EQ(bPlayerAdded, Case.bPlayer) << "cases without a player come first";
        Finished = 0;
        URZ_PlayFullScreenVideo_Task* Task = Make<URZ_PlayFullScreenVideo_Task>(Case.bVideo, Case.bWidgetLoads);
        Task->OnStartTask();
        EXPECT_EQ(Finished, 1);
        EXPECT_EQ(Task->VideoPlayerWidget, nullptr);
    }
}

TEST_F(FVideoTaskTest, TheVideoPlaysInsteadOfTheLoadingScreenUntilItsWidgetDeactivates)
{
    AddPlayer();
    for (const bool bIntro : {false, true})
    {
        SCOPED_TRACE(bIntro ? "intro for a new player" : "full-screen video");
        Finished = 0;
        URZ_PlayFullScreenVideo_Task* Task = bIntro ? Make<URZ_PlayIntroVideo_Task>(true, true) : Make<URZ_PlayFullScreenVideo_Task>(true, true);
        EXPECT_FALSE(Task->ShouldShowLoadingScreen());
        Task->OnStartTask();
        EXPECT_EQ(Finished, 0) << "playing";
        URZ_VideoPlayerWidget* Widget = Task->VideoPlayerWidget;
        ASSERT_NE(Widget, nullptr);
        EXPECT_EQ(Widget->PlayingVideo, Video);
        Widget->Deactivate();
        EXPECT_EQ(Finished, 1);
        EXPECT_EQ(Task->VideoPlayerWidget, nullptr);
        Widget->Deactivate();
        EXPECT_EQ(Finished, 1) << "finished once";
    }
}
