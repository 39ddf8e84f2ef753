// The front end of the project's content in the test process: the session's front-end run puts the
// press-start screen up, and the content's Start button leads the flow on to the main screen.

#include "Blueprint/WidgetTree.h"
#include "CommonButtonBase.h"
#include "CommonUserSubsystem.h"
#include "Engine/AssetManager.h"
#include "Engine/Engine.h"
#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Engine/URL.h"
#include "Engine/World.h"
#include "Frontend/TarnwickFrontendStateComponent.h"
#include "GameFramework/GameStateBase.h"
#include "GameplayTagContainer.h"
#include "Player/TarnwickLocalPlayer.h"
#include "PrimaryGameLayout.h"
#include "ScriptHost.h"
#include "System/FrontendRun.h"
#include "System/TarnwickAssetManager.h"
#include "System/TarnwickGameInstance.h"
#include "System/TarnwickHeadlessSession.h"
#include "TempSavedFolder.h"
#include "UObject/GarbageCollection.h"
#include "Widgets/CommonActivatableWidgetContainer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace
{
TEST(FrontendSession, TheFrontEndRunShowsTheContentsPressStartScreenAndWaits)
{
    const FTempSavedFolder Saved("tw-session-frontend");
    // Clears out unreferenced objects that earlier tests in this process left, before the run
    // starts an engine of its own.
    CollectGarbage();
    FTarnwickSessionOptions Options;
    Options.Run = ETarnwickSessionRun::Frontend;
    // Nobody presses Start, so the run just shows the front end for 0.2 real seconds and then ends
    // by itself, which counts as success.
    Options.Seconds = 0.2;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const ETarnwickExitCode ExitCode = FTarnwickHeadlessSession(MoveTemp(Options)).Run();
    // Both captures are taken back before the first assertion, so a failure can print what the run
    // wrote and no stream stays redirected for the next test.
    const std::string Err = testing::internal::GetCapturedStderr();
    const std::string Out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(ExitCode, ETarnwickExitCode::Success) << Err;
    EXPECT_NE(Out.find("Front-end flow: Try Show Press Start Screen\n"), std::string::npos) << Out;
    EXPECT_NE(Out.find("Menu screen: FrontendPressStartScreen\n"), std::string::npos) << Out;
    // The opposite check to the two above: npos is the wanted answer here, because the flow must
    // not get past press-start without input.
    EXPECT_EQ(Out.find("Menu screen: FrontendMainScreen"), std::string::npos) << "no start, no main screen";
}

// The front-end map of the project's content, opened for a local player on a platform that waits
// for the player's start; the engine exits and the asset manager goes with the fixture.
struct FContentFrontend : ::testing::Test
{
    // Declared ahead of Loop, so the folder exists before the loop is constructed and is destroyed
    // after it.
    FTempSavedFolder Saved{"tw-session-frontend-content"};
    FEngineLoop Loop;

    void SetUp() override
    {
        CollectGarbage();
        // The asset manager goes in before the engine starts and, in TearDown, comes out only
        // after the engine has exited. A fatal assertion here skips the test body, but TearDown
        // still runs.
        UAssetManager::InstallAssetManager(UTarnwickAssetManager::StaticClass());
        ASSERT_TRUE(Loop.Init({.GameInstanceClass = UTarnwickGameInstance::StaticClass()}));
        FScriptHost::Get().LoadFolder(FScriptHost::GetContentScriptsFolder());
        // Switched on before the player is created and the map is opened, so the flow meets a
        // platform that waits from its first step.
        Loop.GetGameInstance()->GetSubsystem<UCommonUserSubsystem>()->SetWaitForStartInput(true);
        FString Error;
        ASSERT_NE(ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), 0, Error, true, UTarnwickLocalPlayer::StaticClass()), nullptr) << *Error;
        ASSERT_TRUE(GEngine->Browse(*Loop.GetGameInstance()->GetWorldContext(), FURL(TarnwickSession::FrontendMapName), Error)) << *Error;
    }
    void TearDown() override
    {
        Loop.Exit();
        UAssetManager::UninstallAssetManager();
    }
    // Null when there is no layout, no menu layer or no active screen, which lets TickUntilScreen
    // poll it while the front end is still coming up.
    UCommonActivatableWidget* MenuScreen() const
    {
        const UPrimaryGameLayout* Layout = UPrimaryGameLayout::GetPrimaryGameLayoutForPrimaryPlayer(Loop.GetWorld());
        const UCommonActivatableWidgetContainerBase* Layer =
            Layout ? Layout->GetLayerWidget(FGameplayTag::RequestGameplayTag(FName(TEXT("UI.Layer.Menu")))) : nullptr;
        return Layer ? Layer->GetActiveWidget() : nullptr;
    }
    // Ticks until the menu layer shows a screen of that class (at most 300 frames).
    bool TickUntilScreen(const TCHAR* ClassName)
    {
        // Looks before it ticks, so a screen that is already up costs no frame. At 1/30 s a tick,
        // 300 frames are 10 seconds of game time. The class name is compared, so a subclass under
        // another name would not match.
        for (int32 Frame = 0; Frame < 300; ++Frame)
        {
            if (const UCommonActivatableWidget* Screen = MenuScreen(); Screen && Screen->GetClass()->GetName() == ClassName) return true;
            Loop.Tick(1.0f / 30.0f);
        }
        return false;
    }
    // Looked up afresh on each call from the loop's current world; null while there is no game
    // state or it has no such component.
    UTarnwickFrontendStateComponent* Flow() const
    {
        const AGameStateBase* GameState = Loop.GetWorld()->GetGameState();
        return GameState ? GameState->FindComponentByClass<UTarnwickFrontendStateComponent>() : nullptr;
    }
};

TEST_F(FContentFrontend, TheStartButtonOfThePressStartScreenLeadsToTheMainScreen)
{
    const UPrimaryGameLayout* Layout = UPrimaryGameLayout::GetPrimaryGameLayoutForPrimaryPlayer(Loop.GetWorld());
    ASSERT_NE(Layout, nullptr) << "the content's UI policy gives the player a root layout";
    EXPECT_EQ(Layout->GetClass()->GetName(), TEXT("GameLayout"));
    ASSERT_NE(Flow(), nullptr) << "the content's game state carries the front-end flow";
    ASSERT_TRUE(TickUntilScreen(TEXT("FrontendPressStartScreen")));
    FString Reason;
    // The loading screen must have let go by now, while the flow itself still stands at the
    // press-start step, waiting for the button.
    EXPECT_FALSE(Flow()->ShouldShowLoadingScreen(Reason)) << "the press-start screen is up";
    EXPECT_EQ(Flow()->GetCurrentStepName(), TEXT("Try Show Press Start Screen"));

    // Cannot be null here: TickUntilScreen has just found this screen and nothing has ticked
    // since.
    UCommonActivatableWidget* PressStart = MenuScreen();
    ASSERT_NE(PressStart->WidgetTree, nullptr);
    auto* Start = Cast<UCommonButtonBase>(PressStart->WidgetTree->FindWidget(FName(TEXT("Start"))));
    ASSERT_NE(Start, nullptr) << "the screen's Start button";
    // Calls the click handler directly, so the test depends on neither pointer position nor focus.
    // The main screen arrives over the following ticks.
    Start->HandleButtonClicked();
    ASSERT_TRUE(TickUntilScreen(TEXT("FrontendMainScreen")));
    // A cancelled flow has stopped running too, so the next check is what tells a finished flow
    // from an abandoned one.
    EXPECT_FALSE(Flow()->IsFlowRunning());
    EXPECT_FALSE(Flow()->WasFlowCancelled()) << "the flow finished at the main screen";
    // Counts every widget on the layer, not just the active one: a press-start screen left beneath
    // the main screen would make it 2.
    EXPECT_EQ(Layout->GetLayerWidgets(FGameplayTag::RequestGameplayTag(FName(TEXT("UI.Layer.Menu")))).Num(), 1) << "the press-start screen left";
}
}
