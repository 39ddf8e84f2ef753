/*
 * Drives one local player's UI action router and reads the effects back from the player
 * controller, viewport client, input subsystem and windowing user. A configuration arrives either
 * directly through SetActiveUIInputConfig or by a restore request, which stays pending until a
 * core ticker callback finds the viewport focused. The fixture builds the viewport and its
 * widgets, and records the ticker count at the end of SetUp as the baseline that shows whether a
 * restore tick is scheduled. Tests move focus and advance frames by hand, so the order of request,
 * focus change and tick decides the outcome.
 */
#include "CommonActivatableWidget.h"
#include "Containers/Ticker.h"
#include "EnhancedInputSubsystems.h"
#include "EnhancedPlayerInput.h"
#include "Engine/GameInstance.h"
#include "Engine/GameViewportClient.h"
#include "Framework/Application/SlateApplication.h"
#include "LocalPlayerGameFixture.h"
#include "Logging/LogCapture.h"
#include "TarnwickGameLog.h"
#include "UI/RZ_DragDrop.h"
#include "UI/TarnwickUIActionRouter.h"
#include "UObject/ReflectionBuilder.h"
#include "Widgets/SWidget.h"

#include <gtest/gtest.h>

// A screen that wants a configuration of its own while it is the active root (or none when
// bSupplies is false).
class UTwRouterRootScreen : public UCommonActivatableWidget
{
    DECLARE_CLASS(UTwRouterRootScreen, UCommonActivatableWidget)

public:
    UTwRouterRootScreen() = default;
    TOptional<FUIInputConfig> GetDesiredInputConfig() const override
    {
        // An unset optional is not the same as a default configuration: given one, the router's
        // restore applies nothing at all, not even the fallback.
        if (!bSupplies) return {};
        return Config;
    }
    // Menu mode, so that a test whose fallback is a game configuration can tell which of the two
    // was applied.
    FUIInputConfig Config{ECommonInputMode::Menu, EMouseCaptureMode::NoCapture};
    bool bSupplies = true;
};
IMPLEMENT_CLASS(UTwRouterRootScreen);

namespace
{
FUIInputConfig GameConfig(ERZ_MouseVisibilityMode Visibility = ERZ_MouseVisibilityMode::Hide,
                          EMouseCaptureMode Capture = EMouseCaptureMode::CapturePermanently)
{
    // The constructor takes capture before visibility, the reverse of this helper's parameters.
    return FUIInputConfig(ECommonInputMode::Game, Capture, Visibility);
}

// The cursor is shown whatever the capture mode, so two menu configurations can differ in capture
// alone.
FUIInputConfig MenuConfig(EMouseCaptureMode Capture = EMouseCaptureMode::NoCapture)
{
    return FUIInputConfig(ECommonInputMode::Menu, Capture, ERZ_MouseVisibilityMode::Show);
}
} // namespace

// One local player looking through a game viewport whose windowing widget (with one child, the
// place a developer console would take focus in) sits at (100, 50), 800 by 600.
class FActionRouterTest : public FLocalPlayerGameFixture
{
protected:
    // The base fixture goes first because it supplies the controller, game instance and world used
    // below.
    void SetUp() override
    {
        FLocalPlayerGameFixture::SetUp();
        Player = Controller->GetLocalPlayer();
        ViewportClient = NewObject<UGameViewportClient>(Loop.GetGameInstance());
        ViewportClient->Init(Loop.GetGameInstance());
        ViewportClient->AddLocalPlayer(Player);
        ViewportWidget = MakeShared<SWidget>().ToSharedPtr();
        ViewportWidget->SetScreenRect(FVector2D(100.0, 50.0), FVector2D(800.0, 600.0));
        ViewportChild = MakeShared<SWidget>().ToSharedPtr();
        ViewportWidget->AddChild(ToSharedRef(ViewportChild));
        // Unlike the child, this widget is not added to the viewport widget, so focusing it takes
        // the focus out of the viewport.
        ConsoleWidget = MakeShared<SWidget>().ToSharedPtr();
        ViewportClient->SetGameViewportWidget(ViewportWidget);
        FSlateApplication::Get().ResetUsers();
        FSlateApplication::Create();
        // Looked up after the reset and the create, so the stored pointer belongs to the user set
        // the tests will act on.
        User = FSlateApplication::Get().GetUser(Player->GetControllerId());
        Router = UTarnwickUIActionRouter::Get(Player);
        ASSERT_NE(Router, nullptr);
        // Taken last, so tickers registered during setup are part of the baseline and a count of
        // TickersAtStart + 1 means one tick added since.
        TickersAtStart = FTSTicker::GetCoreTicker().Num();
    }
    void TearDown() override
    {
        // The windowing application is reached statically and is not owned by the fixture, so its
        // users are reset here, before the base takes the game down.
        FSlateApplication::Get().ResetUsers();
        FLocalPlayerGameFixture::TearDown();
    }
    void FocusConsole() { FSlateApplication::Get().SetUserFocus(User->GetUserIndex(), ConsoleWidget, EFocusCause::SetDirectly); }
    void FocusViewportChild() { FSlateApplication::Get().SetUserFocus(User->GetUserIndex(), ViewportChild, EFocusCause::Mouse); }
    void TickFrames(int32 Frames)
    {
        // A frame is a thirtieth of a second, so three frames advance the loop by about 0.1
        // seconds.
        for (int32 Frame = 0; Frame < Frames; ++Frame) Loop.Tick(1.0f / 30.0f);
    }

    // The player, client, user and router are plain pointers to objects held elsewhere; the shared
    // pointers keep the three widgets alive through the test.
    ULocalPlayer* Player = nullptr;
    UGameViewportClient* ViewportClient = nullptr;
    TSharedPtr<SWidget> ViewportWidget;
    TSharedPtr<SWidget> ViewportChild;
    TSharedPtr<SWidget> ConsoleWidget;
    FSlateUser* User = nullptr;
    UTarnwickUIActionRouter* Router = nullptr;
    int32 TickersAtStart = 0;
};

TEST_F(FActionRouterTest, OnlyTheMostDerivedRouterIsMade)
{
    // Asking by the base class must give the derived router, and the array must hold one entry, so
    // no plain base router exists beside it.
    EXPECT_EQ(UCommonUIActionRouterBase::Get(Player), Router);
    EXPECT_EQ(Player->GetSubsystemArray<UCommonUIActionRouterBase>().Num(), 1);
}

// ---- Applying a configuration

TEST_F(FActionRouterTest, EnteringMenusFlushesHeldKeysOnceOnTheNextTick)
{
    UEnhancedInputLocalPlayerSubsystem* Input = Player->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>();
    ASSERT_NE(Input, nullptr);
    Router->SetActiveUIInputConfig(GameConfig());
    // Pressed after game mode is active, so the key is already held when the switch to the menu
    // happens.
    Input->InputKey(EKeys::W, FVector(1.0, 0.0, 0.0));

    Router->SetActiveUIInputConfig(MenuConfig());
    EXPECT_TRUE(Input->GetPlayerInput()->IsKeyPressed(EKeys::W)) << "the flush waits for the next tick";
    TickFrames(1);
    EXPECT_FALSE(Input->GetPlayerInput()->IsKeyPressed(EKeys::W));

    // Menu to menu: nothing is flushed.
    Input->InputKey(EKeys::W, FVector(1.0, 0.0, 0.0));
    // Only the capture mode differs, which is enough for the configuration to be applied. W
    // staying down shows that entering menu mode causes the flush, not applying a configuration as
    // such; the two frames give a deferred flush time to run.
    Router->SetActiveUIInputConfig(MenuConfig(EMouseCaptureMode::CaptureDuringMouseDown));
    TickFrames(2);
    EXPECT_TRUE(Input->GetPlayerInput()->IsKeyPressed(EKeys::W));
    EXPECT_EQ(Router->GetActiveInputConfig().GetValue().MouseCaptureMode, EMouseCaptureMode::CaptureDuringMouseDown);
}

TEST_F(FActionRouterTest, HiddenCursorLocksAndCapturesAndShowingItCentresTheCursor)
{
    // An off-centre start, so that any move of the cursor would show.
    User->SetCursorPosition(FVector2D(3.0, 4.0));
    Router->SetActiveUIInputConfig(GameConfig(ERZ_MouseVisibilityMode::Hide, EMouseCaptureMode::CapturePermanently));

    EXPECT_FALSE(Controller->bShowMouseCursor);
    EXPECT_EQ(ViewportClient->GetMouseCaptureMode(), EMouseCaptureMode::CapturePermanently);
    EXPECT_EQ(ViewportClient->GetMouseLockMode(), EMouseLockMode::LockAlways);
    EXPECT_TRUE(ViewportClient->HideCursorDuringCapture());
    EXPECT_EQ(User->GetFocusedWidget(), ViewportWidget);
    EXPECT_EQ(User->GetCursorLockWidget(), ViewportWidget);
    EXPECT_EQ(User->GetMouseCaptor(), ViewportWidget);
    EXPECT_TRUE(User->IsUsingHighPrecisionMouseMovement());
    EXPECT_EQ(User->GetCursorPosition(), FVector2D(3.0, 4.0)) << "a hidden cursor is not moved";

    Router->SetActiveUIInputConfig(MenuConfig(EMouseCaptureMode::NoCapture));

    EXPECT_TRUE(Controller->bShowMouseCursor);
    // The centre of the viewport widget on screen: 100 + 800 / 2 = 500 across and 50 + 600 / 2 =
    // 350 down.
    EXPECT_EQ(User->GetCursorPosition(), FVector2D(500.0, 350.0));
    EXPECT_EQ(ViewportClient->GetMouseLockMode(), EMouseLockMode::DoNotLock);
    EXPECT_EQ(User->GetCursorLockWidget(), nullptr);
    EXPECT_EQ(User->GetMouseCaptor(), nullptr);
    EXPECT_FALSE(User->IsUsingHighPrecisionMouseMovement()) << "releasing the capture ends high-precision movement";

    // Shown to shown: the cursor stays where the player put it.
    User->SetCursorPosition(FVector2D(7.0, 8.0));
    // Game mode again, but with a visible cursor: centring follows the change from hidden to
    // shown, not the change of mode.
    Router->SetActiveUIInputConfig(GameConfig(ERZ_MouseVisibilityMode::Show, EMouseCaptureMode::CaptureDuringMouseDown));
    EXPECT_EQ(User->GetCursorPosition(), FVector2D(7.0, 8.0));
}

TEST_F(FActionRouterTest, CaptureModesThatCaptureTheViewport)
{
    const struct
    {
        EMouseCaptureMode Mode;
        bool bCaptured;
    } Cases[] = {
        {EMouseCaptureMode::NoCapture, false},
        {EMouseCaptureMode::CapturePermanently, true},
        {EMouseCaptureMode::CapturePermanently_IncludingInitialMouseDown, true},
        {EMouseCaptureMode::CaptureDuringMouseDown, false},
        {EMouseCaptureMode::CaptureDuringRightMouseDown, false},
    };
    // The cases share one router and run in order, so the mouse-down modes follow permanent ones
    // and must also release the capture those left behind.
    for (const auto& Case : Cases)
    {
        Router->SetActiveUIInputConfig(GameConfig(ERZ_MouseVisibilityMode::Hide, Case.Mode));
        EXPECT_EQ(User->GetMouseCaptor() == ViewportWidget, Case.bCaptured) << static_cast<int>(Case.Mode);
        EXPECT_EQ(ViewportClient->GetMouseCaptureMode(), Case.Mode);
    }
}

TEST_F(FActionRouterTest, APlatformThatKeepsTheCursorShowsItWhateverTheConfiguration)
{
    Router->SetAlwaysShowCursor(true);
    // The configuration asks for a hidden cursor, which on its own would lock the mouse to the
    // viewport; the flag set before it overrides both.
    Router->SetActiveUIInputConfig(GameConfig(ERZ_MouseVisibilityMode::Hide, EMouseCaptureMode::CapturePermanently));

    EXPECT_TRUE(Controller->bShowMouseCursor);
    EXPECT_FALSE(ViewportClient->HideCursorDuringCapture());
    EXPECT_EQ(ViewportClient->GetMouseLockMode(), EMouseLockMode::DoNotLock);
    EXPECT_EQ(User->GetCursorLockWidget(), nullptr);
}

TEST_F(FActionRouterTest, IgnoredLookAndMoveRaiseTheCountersAndClearingResetsThem)
{
    FUIInputConfig Ignoring = GameConfig();
    Ignoring.bIgnoreLookInput = true;
    Ignoring.bIgnoreMoveInput = true;
    Router->SetActiveUIInputConfig(Ignoring);
    // Changing the capture mode makes this a different configuration, since an identical one would
    // not be applied again. Each application adds one, so both counters go from 1 to 2.
    Ignoring.MouseCaptureMode = EMouseCaptureMode::NoCapture;
    Router->SetActiveUIInputConfig(Ignoring);
    EXPECT_EQ(Controller->IgnoreLookInput, 2);
    EXPECT_EQ(Controller->IgnoreMoveInput, 2);

    FUIInputConfig LookOnly = GameConfig();
    LookOnly.bIgnoreLookInput = true;
    // Look is still ignored, so its counter rises from 2 to 3. Move is no longer ignored, and its
    // counter drops from 2 straight to 0 rather than by one.
    Router->SetActiveUIInputConfig(LookOnly);
    EXPECT_EQ(Controller->IgnoreLookInput, 3);
    EXPECT_EQ(Controller->IgnoreMoveInput, 0);
    EXPECT_TRUE(Controller->IsLookInputIgnored());
    EXPECT_FALSE(Controller->IsMoveInputIgnored());
}

TEST_F(FActionRouterTest, EveryAppliedModeIsBroadcast)
{
    TArray<ECommonInputMode> Modes;
    Router->OnActiveInputModeChanged().AddLambda([&Modes](ECommonInputMode Mode) { Modes.Add(Mode); });
    Router->SetActiveUIInputConfig(MenuConfig());
    Router->SetActiveUIInputConfig(MenuConfig()); // the same configuration again: no change
    Router->SetActiveUIInputConfig(GameConfig());
    EXPECT_EQ(Modes, (TArray<ECommonInputMode>{ECommonInputMode::Menu, ECommonInputMode::Game}));
}

TEST_F(FActionRouterTest, GameInputCancelsADragAndMenuInputDoesNot)
{
    URZ_DragDropSubsystem* DragDrop = URZ_DragDropSubsystem::Get(World);
    ASSERT_NE(DragDrop, nullptr);
    // The same drag runs through both switches: it has to survive the menu configuration to be
    // there for the game one to cancel.
    DragDrop->StartDragDrop(NewObject<URZ_DragDropObject>(World));
    Router->SetActiveUIInputConfig(MenuConfig());
    EXPECT_TRUE(DragDrop->IsDragging());
    Router->SetActiveUIInputConfig(GameConfig());
    EXPECT_FALSE(DragDrop->IsDragging());
}

TEST_F(FActionRouterTest, WithoutAViewportNothingIsAppliedAndTheFaultIsLogged)
{
    const struct
    {
        const TCHAR* Name;
        bool bClient;
        bool bWidget;
        const TCHAR* Error;
    } Cases[] = {
        {TEXT("no viewport client"), false, true, TEXT("Missing GameViewportClient (1) or PC (0)")},
        {TEXT("no viewport widget"), true, false, TEXT("Failed to commit change! ViewportWidget is null.")},
    };
    // Applied while client and widget are both present, this gives a known state of menu mode and
    // visible cursor, which a game configuration getting through would change.
    Router->SetActiveUIInputConfig(MenuConfig());
    for (const auto& Case : Cases)
    {
        // Each case sets both the client and the widget, so what the previous case removed is put
        // back.
        Player->ViewportClient = Case.bClient ? ViewportClient : nullptr;
        ViewportClient->SetGameViewportWidget(Case.bWidget ? ViewportWidget : nullptr);
        // A new capture for each case, so the first case's error cannot satisfy the second's
        // check.
        FLogCapture Capture;
        Router->SetActiveUIInputConfig(GameConfig());
        EXPECT_TRUE(Capture.Contains(LogTarnwickUIActionRouter.GetCategoryName(), ELogVerbosity::Error, Case.Error)) << Case.Name;
        EXPECT_EQ(Router->GetActiveInputMode(), ECommonInputMode::Menu) << Case.Name;
        EXPECT_TRUE(Controller->bShowMouseCursor) << Case.Name;
    }
    // The control: with both the configuration goes through.
    Player->ViewportClient = ViewportClient;
    ViewportClient->SetGameViewportWidget(ViewportWidget);
    Router->SetActiveUIInputConfig(GameConfig());
    EXPECT_EQ(Router->GetActiveInputMode(), ECommonInputMode::Game);
}

// ---- Restoring a configuration after the console had input

TEST_F(FActionRouterTest, ARestoreWaitsForTheViewportAndThenTheRootsConfigurationHolds)
{
    UTwRouterRootScreen* Root = NewObject<UTwRouterRootScreen>(World);
    Router->SetActiveRoot(Root);
    // Making a root active applies its configuration at once, without a tick.
    ASSERT_EQ(Router->GetActiveInputMode(), ECommonInputMode::Menu);
    FocusConsole();

    Router->RequestRestoreDesiredInputConfig(GameConfig());
    EXPECT_TRUE(Router->IsRestorePending());
    TickFrames(3);
    EXPECT_TRUE(Router->IsRestorePending()) << "the console still has the focus";
    // The root's menu configuration was active before the request, so the request itself clears
    // it; until the restore completes there is no active configuration.
    EXPECT_FALSE(Router->GetActiveInputConfig().IsSet());
    EXPECT_EQ(FTSTicker::GetCoreTicker().Num(), TickersAtStart) << "no tick runs while the viewport lacks focus";

    FocusViewportChild(); // a widget inside the viewport counts as the viewport
    TickFrames(1);

    EXPECT_FALSE(Router->IsRestorePending());
    ASSERT_TRUE(Router->GetActiveInputConfig().IsSet());
    // The root supplies menu mode and the fallback game mode, so equality here tells them apart.
    EXPECT_EQ(Router->GetActiveInputConfig().GetValue(), Root->Config) << "the root's configuration, not the fallback";
    EXPECT_EQ(FTSTicker::GetCoreTicker().Num(), TickersAtStart);
}

TEST_F(FActionRouterTest, WithoutARootTheFallbackIsAppliedAtTheFirstFocusedTick)
{
    // The viewport has focus before the request, so no later focus change is there to start the
    // tick: the request has to schedule it.
    FocusViewportChild();
    // A capture mode other than the helper's default, so comparing the whole configuration shows
    // that the fallback arrives unaltered.
    const FUIInputConfig Fallback = GameConfig(ERZ_MouseVisibilityMode::Hide, EMouseCaptureMode::CapturePermanently_IncludingInitialMouseDown);
    Router->RequestRestoreDesiredInputConfig(Fallback);
    EXPECT_FALSE(Router->GetActiveInputConfig().IsSet()) << "nothing before the tick";
    TickFrames(1);
    ASSERT_TRUE(Router->GetActiveInputConfig().IsSet());
    EXPECT_EQ(Router->GetActiveInputConfig().GetValue(), Fallback);
    EXPECT_FALSE(Router->IsRestorePending());
}

TEST_F(FActionRouterTest, TreeWorkInProgressKeepsTheRestoreTicking)
{
    FocusViewportChild();
    // With the viewport focused, unfinished tree work is the one thing holding the restore back.
    Router->SetPendingTreeWork(true);
    Router->RequestRestoreDesiredInputConfig(GameConfig());
    TickFrames(2);
    EXPECT_TRUE(Router->IsRestorePending());
    // Here the tick stays registered and looks again the next frame, whereas a tick that finds the
    // viewport unfocused removes itself and waits for an event.
    EXPECT_EQ(FTSTicker::GetCoreTicker().Num(), TickersAtStart + 1);
    Router->SetPendingTreeWork(false);
    TickFrames(1);
    EXPECT_FALSE(Router->IsRestorePending());
    EXPECT_EQ(Router->GetActiveInputMode(), ECommonInputMode::Game);
}

TEST_F(FActionRouterTest, ARootWithoutAConfigurationLeavesInputAloneWithAWarning)
{
    UTwRouterRootScreen* Root = NewObject<UTwRouterRootScreen>(World);
    // Set before the root becomes active, because the router takes the root's configuration at
    // that moment.
    Root->bSupplies = false;
    Router->SetActiveRoot(Root);
    FocusViewportChild();
    Router->RequestRestoreDesiredInputConfig(GameConfig());
    FLogCapture Capture;
    TickFrames(1);
    // The restore ends although nothing was applied, so it is not tried again on later frames.
    EXPECT_FALSE(Router->IsRestorePending());
    EXPECT_FALSE(Router->GetActiveInputConfig().IsSet()) << "neither the root's nor the fallback";
    EXPECT_TRUE(Capture.Contains(LogTarnwickUIActionRouter.GetCategoryName(), ELogVerbosity::Warning,
                                 TEXT("Active CommonUI root did not supply an input config during console recovery.")));
}

TEST_F(FActionRouterTest, AnAppliedConfigurationEndsAPendingRestore)
{
    FocusConsole();
    Router->RequestRestoreDesiredInputConfig(GameConfig());
    Router->SetActiveUIInputConfig(MenuConfig());
    EXPECT_FALSE(Router->IsRestorePending());
    // Viewport focus and two frames would complete a restore that was still pending, so menu mode
    // surviving them proves that it was dropped.
    FocusViewportChild();
    TickFrames(2);
    EXPECT_EQ(Router->GetActiveInputMode(), ECommonInputMode::Menu) << "the fallback is not applied later";
}

TEST_F(FActionRouterTest, FocusChangesAndActivationScheduleTheRestoreAgain)
{
    FocusConsole();
    Router->RequestRestoreDesiredInputConfig(GameConfig());
    TickFrames(1);
    ASSERT_EQ(FTSTicker::GetCoreTicker().Num(), TickersAtStart) << "the unfocused tick stops";

    FSlateApplication::Get().SetActive(false);
    EXPECT_EQ(FTSTicker::GetCoreTicker().Num(), TickersAtStart) << "losing activation schedules nothing";
    FSlateApplication::Get().SetActive(true);
    // Regaining activation schedules one tick even though the console keeps the focus; that tick
    // finds the viewport unfocused and stops again.
    EXPECT_EQ(FTSTicker::GetCoreTicker().Num(), TickersAtStart + 1);
    TickFrames(1);
    EXPECT_TRUE(Router->IsRestorePending()) << "still unfocused";

    FocusViewportChild();
    // The previous tick has already gone, so the focus change adds exactly one, and that one
    // applies the fallback and leaves the count at the baseline.
    EXPECT_EQ(FTSTicker::GetCoreTicker().Num(), TickersAtStart + 1);
    TickFrames(1);
    EXPECT_EQ(Router->GetActiveInputMode(), ECommonInputMode::Game);
    EXPECT_EQ(FTSTicker::GetCoreTicker().Num(), TickersAtStart);
}

TEST_F(FActionRouterTest, ARestoreIsRefusedOrDroppedWhenItCannotHappen)
{
    FSlateApplication::Shutdown();
    Router->RequestRestoreDesiredInputConfig(GameConfig());
    EXPECT_FALSE(Router->IsRestorePending()) << "no windowing application";
    // The steps below set focus through the application, so it has to exist again first.
    FSlateApplication::Create();

    Router->SetActivatableTreeEnabled(false);
    Router->RequestRestoreDesiredInputConfig(GameConfig());
    EXPECT_FALSE(Router->IsRestorePending()) << "tree disabled";
    Router->SetActivatableTreeEnabled(true);

    // Console focus keeps the next request pending, so that the tree can be disabled while a
    // restore is waiting.
    FocusConsole();
    Router->RequestRestoreDesiredInputConfig(GameConfig());
    ASSERT_TRUE(Router->IsRestorePending());
    Router->SetActivatableTreeEnabled(false);
    EXPECT_FALSE(Router->IsRestorePending()) << "a tree disabled later drops the restore";
    EXPECT_EQ(FTSTicker::GetCoreTicker().Num(), TickersAtStart);
}

TEST_F(FActionRouterTest, DeinitializingCancelsAPendingRestore)
{
    FocusViewportChild();
    // The unfinished work keeps both the restore and its tick alive up to the Deinitialize call,
    // giving it something to cancel.
    Router->SetPendingTreeWork(true);
    Router->RequestRestoreDesiredInputConfig(GameConfig());
    ASSERT_EQ(FTSTicker::GetCoreTicker().Num(), TickersAtStart + 1);

    Router->Deinitialize();

    EXPECT_FALSE(Router->IsRestorePending());
    EXPECT_FALSE(Router->RestoreTickHandle.IsValid());
    EXPECT_EQ(Router->RestoreWorld.Get(), nullptr);
    EXPECT_EQ(FTSTicker::GetCoreTicker().Num(), TickersAtStart);
    // With the work finished, moving focus from the console into the viewport is what would
    // schedule a tick if the router were still listening.
    Router->SetPendingTreeWork(false);
    FocusConsole();
    FocusViewportChild(); // focus events no longer reach the router
    EXPECT_EQ(FTSTicker::GetCoreTicker().Num(), TickersAtStart);
}
