/*
 * Tests two things that depend on a local player's root layout: the game flow component, which
 * holds the loading screen until the layout exists, and the UI manager, which on each frame
 * matches the layout's visibility to the player's HUD flag. The tests register layouts with the UI
 * manager, through GiveRootLayout or directly, then tick and look at the result. The network test
 * gets its flow component from its own game state class, while the standalone flow test registers
 * components by hand on a running game state.
 */
#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "Game/TarnwickGameMode.h"
#include "Game/TarnwickGameState.h"
#include "GameFlow/TarnwickGameFlowStateComponent.h"
#include "GameFramework/HUD.h"
#include "GameFramework/PlayerController.h"
#include "LoadingScreenManager.h"
#include "GameUIPolicy.h"
#include "HUD/TarnwickUIManagerSubsystem.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <memory>

// The game state as content makes it: with the game flow component.
class ATwGameFlowTestGameState : public ATarnwickGameState
{
    DECLARE_CLASS(ATwGameFlowTestGameState, ATarnwickGameState)

public:
    // Made in the constructor, so the server's game state and the client's copy each have the
    // component from the start.
    ATwGameFlowTestGameState() { GameFlow = CreateDefaultSubobject<UTarnwickGameFlowStateComponent>(TEXT("GameFlowState")); }
    TObjectPtr<UTarnwickGameFlowStateComponent> GameFlow;
};
IMPLEMENT_CLASS(ATwGameFlowTestGameState);

// Makes the session's server spawn the game state that carries the flow component.
class ATwGameFlowTestGameMode : public ATarnwickGameMode
{
    DECLARE_CLASS(ATwGameFlowTestGameMode, ATarnwickGameMode)

public:
    ATwGameFlowTestGameMode() { GameStateClass = ATwGameFlowTestGameState::StaticClass(); }
};
IMPLEMENT_CLASS(ATwGameFlowTestGameMode);

// A root layout that counts how often its visibility is set.
class UTwCountingLayout : public UPrimaryGameLayout
{
    DECLARE_CLASS(UTwCountingLayout, UPrimaryGameLayout)

public:
    UTwCountingLayout() = default;
    void SetVisibility(ESlateVisibility InVisibility) override
    {
        // Counts every call, even one that sets the value already held, which reading the
        // visibility alone could not reveal.
        ++Sets;
        Super::SetVisibility(InVisibility);
    }
    int32 Sets = 0;
};
IMPLEMENT_CLASS(UTwCountingLayout);

namespace
{
// Gives the game instance's first local player its root layout.
UPrimaryGameLayout* GiveRootLayout(UGameInstance* GameInstance)
{
    UTarnwickUIManagerSubsystem* UIManager = GameInstance ? GameInstance->GetSubsystem<UTarnwickUIManagerSubsystem>() : nullptr;
    // The layout is registered for a player, so without a manager or a first player there is
    // nothing to do; callers assert on the null.
    if (!UIManager || !GameInstance->GetFirstGamePlayer()) return nullptr;
    UPrimaryGameLayout* Layout = NewObject<UPrimaryGameLayout>(UIManager);
    UIManager->SetRootLayout(GameInstance->GetFirstGamePlayer(), Layout);
    return Layout;
}
}

// A server with one client: the client's game flow waits for its layout and then clears its
// loading screen, polling like the server does.
TEST(TwGameFlowState, AClientPollsForItsLayoutAndThenClearsItsLoadingScreen)
{
    FNetTestSession::FParams Params;
    Params.GameModeClass = ATwGameFlowTestGameMode::StaticClass();
    auto Session = std::make_unique<FNetTestSession>(Params);
    ASSERT_TRUE(Session->IsReady());
    ATwGameFlowTestGameState* ClientState = nullptr;
    // The client's game state arrives over the network and begins play later still, so the pointer
    // is fetched again on each tick until its component is running.
    ASSERT_TRUE(Session->TickUntil([&] {
        ClientState = Session->Client(0)->GetGameState<ATwGameFlowTestGameState>();
        return ClientState && ClientState->GameFlow && ClientState->GameFlow->HasBegunPlay();
    }));
    UTarnwickGameFlowStateComponent* ClientFlow = ClientState->GameFlow;
    ULoadingScreenManager* ClientLoading = Session->ClientGameInstance(0)->GetSubsystem<ULoadingScreenManager>();
    ASSERT_NE(ClientLoading, nullptr);

    Session->Tick(2);
    EXPECT_TRUE(ClientFlow->IsPolling()) << "a client without its layout polls";
    FString Reason;
    EXPECT_TRUE(ClientFlow->ShouldShowLoadingScreen(Reason));
    EXPECT_EQ(Reason, TEXT("Wait For Players"));
    EXPECT_TRUE(ClientLoading->GetLoadingScreenDisplayStatus());
    // The loading screen manager gives the flow's own reason, which shows that the flow is what
    // keeps the screen up.
    EXPECT_EQ(ClientLoading->GetDebugReasonForShowingOrHidingLoadingScreen(), TEXT("Wait For Players"));

    ASSERT_NE(GiveRootLayout(Session->ClientGameInstance(0)), nullptr);
    // The result is not checked here, because the expectation below reports a timeout with a
    // clearer message.
    Session->TickUntil([&] { return !ClientLoading->GetLoadingScreenDisplayStatus(); }, 10);
    EXPECT_FALSE(ClientLoading->GetLoadingScreenDisplayStatus()) << "the loading screen clears within a few polls";
    EXPECT_FALSE(ClientFlow->IsPolling());
    EXPECT_FALSE(ClientFlow->ShouldShowLoadingScreen(Reason));
    EXPECT_TRUE(ClientFlow->GetCurrentStepName().IsEmpty()) << "the flow ended";

    // The server's own flow (no local player here) keeps polling and holds its loading screen.
    UTarnwickGameFlowStateComponent* ServerFlow = Session->Server()->GetGameState<ATwGameFlowTestGameState>()->GameFlow;
    // Only the client's game instance was given a layout, so the server's flow has no reason to
    // move on.
    EXPECT_TRUE(ServerFlow->IsPolling());
    EXPECT_TRUE(ServerFlow->ShouldShowLoadingScreen(Reason));
}

// A standalone game: the flow runs through at once when the layout exists at begin play, else it
// polls and only the layout decides once the first check failed.
TEST(TwGameFlowState, TheFlowRunsThroughAtOnceWhenTheLayoutIsThereAndPollsOtherwise)
{
    FEngineLoop Loop;
    FEngineLoop::FInitParams InitParams;
    InitParams.GameModeClass = ATarnwickGameMode::StaticClass();
    ASSERT_TRUE(Loop.Init(InitParams));
    UWorld* World = Loop.GetWorld();
    FString Error;
    // The last argument asks for a player controller along with the player; the two-player test
    // below passes false and gets none.
    ULocalPlayer* Player = ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), 0, Error, true);
    ASSERT_NE(Player, nullptr) << *Error;
    AActor* GameState = World->GetGameState();
    ASSERT_NE(GameState, nullptr);

    // The layout has to be registered before the component, since this half tests a flow that
    // finds it at begin play.
    ASSERT_NE(GiveRootLayout(Loop.GetGameInstance()), nullptr);
    UTarnwickGameFlowStateComponent* AtOnce = NewObject<UTarnwickGameFlowStateComponent>(GameState, FName("FlowAtOnce"));
    GameState->AddOwnedComponent(AtOnce);
    // The game state is already in play, so registering the component also begins its play, and
    // the flow has run before the next line.
    AtOnce->RegisterComponent();
    FString Reason;
    EXPECT_FALSE(AtOnce->ShouldShowLoadingScreen(Reason)) << "both steps ran within begin play";
    EXPECT_FALSE(AtOnce->IsPolling());
    EXPECT_TRUE(AtOnce->GetCurrentStepName().IsEmpty());

    // Takes the layout away again, so that the second component starts without one.
    Loop.GetGameInstance()->GetSubsystem<UTarnwickUIManagerSubsystem>()->SetRootLayout(Player, nullptr);
    UTarnwickGameFlowStateComponent* Polling = NewObject<UTarnwickGameFlowStateComponent>(GameState, FName("FlowPolling"));
    GameState->AddOwnedComponent(Polling);
    Polling->RegisterComponent();
    // Checked without a tick in between: polling starts within begin play, not on the first frame
    // after it.
    EXPECT_TRUE(Polling->IsPolling());
    EXPECT_TRUE(Polling->ShouldShowLoadingScreen(Reason));
    EXPECT_EQ(Reason, TEXT("Wait For Players"));
    for (int32 Frame = 0; Frame < 6; ++Frame) Loop.Tick(1.0f / 30.0f);
    EXPECT_TRUE(Polling->IsPolling()) << "no layout: still waiting";

    ASSERT_NE(GiveRootLayout(Loop.GetGameInstance()), nullptr);
    // Four frames at 30 per second are about 0.13 seconds, so a poll has to notice the layout
    // within that time.
    for (int32 Frame = 0; Frame < 4; ++Frame) Loop.Tick(1.0f / 30.0f);
    EXPECT_FALSE(Polling->IsPolling());
    EXPECT_FALSE(Polling->ShouldShowLoadingScreen(Reason));
    Loop.Exit();
}

// The UI manager shows a local player's root layout unless the player's HUD hides the HUD.
TEST(TwGameUIManager, TheRootLayoutFollowsTheHUDsShowFlagFromTheNextFrame)
{
    FEngineLoop Loop;
    FEngineLoop::FInitParams InitParams;
    InitParams.GameModeClass = ATarnwickGameMode::StaticClass();
    ASSERT_TRUE(Loop.Init(InitParams));
    FString Error;
    ULocalPlayer* Player = ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), 0, Error, true);
    ASSERT_NE(Player, nullptr) << *Error;
    UPrimaryGameLayout* Layout = GiveRootLayout(Loop.GetGameInstance());
    ASSERT_NE(Layout, nullptr);
    APlayerController* Controller = Player->PlayerController;
    ASSERT_NE(Controller, nullptr);
    // The HUD carries the flag this test switches, so one is spawned if the controller came
    // without it.
    if (!Controller->GetHUD()) Controller->SpawnDefaultHUD();
    ASSERT_NE(Controller->GetHUD(), nullptr);

    Controller->GetHUD()->bShowHUD = false;
    EXPECT_TRUE(Layout->IsShown()) << "not before the next frame";
    // The flag is read during the frame, so one tick is enough for the change to reach the layout.
    Loop.Tick(1.0f / 30.0f);
    EXPECT_FALSE(Layout->IsShown());
    Controller->GetHUD()->bShowHUD = true;
    Loop.Tick(1.0f / 30.0f);
    EXPECT_TRUE(Layout->IsShown());

    // A player without a HUD keeps his layout visible.
    Controller->GetHUD()->bShowHUD = false;
    Loop.Tick(1.0f / 30.0f);
    // The layout must be hidden at this point, or its being shown at the end would prove nothing.
    ASSERT_FALSE(Layout->IsShown());
    Controller->GetHUD()->Destroy();
    // Cleared by hand so that the controller has no HUD at all, rather than a pointer to a
    // destroyed one.
    Controller->MyHUD = nullptr;
    Loop.Tick(1.0f / 30.0f);
    EXPECT_TRUE(Layout->IsShown());
    Loop.Exit();
}

// Each local player's layout follows its own HUD; a player without a controller keeps his layout
// visible.
TEST(TwGameUIManager, EachPlayersLayoutFollowsOnlyThatPlayersHUD)
{
    FEngineLoop Loop;
    FEngineLoop::FInitParams InitParams;
    InitParams.GameModeClass = ATarnwickGameMode::StaticClass();
    ASSERT_TRUE(Loop.Init(InitParams));
    FString Error;
    ULocalPlayer* First = ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), 0, Error, true);
    ASSERT_NE(First, nullptr) << *Error;
    // Passing false leaves this player without a controller, which the assertion below confirms.
    ULocalPlayer* Second = ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), 1, Error, false);
    ASSERT_NE(Second, nullptr) << *Error;
    ASSERT_EQ(Second->PlayerController, nullptr);
    UTarnwickUIManagerSubsystem* UIManager = Loop.GetGameInstance()->GetSubsystem<UTarnwickUIManagerSubsystem>();
    ASSERT_NE(UIManager, nullptr);
    EXPECT_TRUE(UIManager->IsTicking());
    // Both layouts are made here directly, because GiveRootLayout serves only the first player.
    UPrimaryGameLayout* FirstLayout = NewObject<UPrimaryGameLayout>(UIManager);
    UPrimaryGameLayout* SecondLayout = NewObject<UPrimaryGameLayout>(UIManager);
    UIManager->SetRootLayout(First, FirstLayout);
    UIManager->SetRootLayout(Second, SecondLayout);
    APlayerController* Controller = First->PlayerController;
    ASSERT_NE(Controller, nullptr);
    if (!Controller->GetHUD()) Controller->SpawnDefaultHUD();
    ASSERT_NE(Controller->GetHUD(), nullptr);

    // Only the first player's flag changes, so a layout that followed the wrong HUD would show up
    // in the second expectation.
    Controller->GetHUD()->bShowHUD = false;
    Loop.Tick(1.0f / 30.0f);
    EXPECT_FALSE(FirstLayout->IsShown());
    EXPECT_TRUE(SecondLayout->IsShown()) << "a player without a controller keeps his layout";

    Loop.Exit();
}

// The visibility is set only when it differs from the wanted one, shown as self-hit-test-invisible;
// without a current UI policy nothing is touched.
TEST(TwGameUIManager, TheLayoutIsSetOnlyOnAChangeAndOnlyWhileAPolicyIsCurrent)
{
    FEngineLoop Loop;
    FEngineLoop::FInitParams InitParams;
    InitParams.GameModeClass = ATarnwickGameMode::StaticClass();
    ASSERT_TRUE(Loop.Init(InitParams));
    FString Error;
    ULocalPlayer* Player = ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), 0, Error, true);
    ASSERT_NE(Player, nullptr) << *Error;
    UTarnwickUIManagerSubsystem* UIManager = Loop.GetGameInstance()->GetSubsystem<UTarnwickUIManagerSubsystem>();
    ASSERT_NE(UIManager, nullptr);
    UTwCountingLayout* Layout = NewObject<UTwCountingLayout>(UIManager);
    // Registering the layout must not set its visibility: the first step below still expects a
    // count of 0.
    UIManager->SetRootLayout(Player, Layout);
    APlayerController* Controller = Player->PlayerController;
    ASSERT_NE(Controller, nullptr);
    if (!Controller->GetHUD()) Controller->SpawnDefaultHUD();
    ASSERT_NE(Controller->GetHUD(), nullptr);

    struct FStep
    {
        const char* Name;
        bool bShowHUD;
        ESlateVisibility Expected;
        // A running total since the layout was made, not the number of sets in this step.
        int32 ExpectedSets;
    };
    // The order matters, because each step starts from the visibility the one before left. The
    // total goes 0, 1, 1, 2: only the second and fourth steps change what is wanted.
    const FStep Steps[] = {
        {"shown already: untouched", true, ESlateVisibility::SelfHitTestInvisible, 0},
        {"hidden: collapsed once", false, ESlateVisibility::Collapsed, 1},
        {"still hidden: untouched", false, ESlateVisibility::Collapsed, 1},
        {"shown again", true, ESlateVisibility::SelfHitTestInvisible, 2},
    };
    for (const FStep& Step : Steps)
    {
        SCOPED_TRACE(Step.Name);
        Controller->GetHUD()->bShowHUD = Step.bShowHUD;
        Loop.Tick(1.0f / 30.0f);
        // The second frame has nothing left to change, so a manager that set the visibility on
        // every frame would push the count too high.
        Loop.Tick(1.0f / 30.0f);
        EXPECT_EQ(Layout->GetVisibility(), Step.Expected);
        EXPECT_EQ(Layout->Sets, Step.ExpectedSets);
    }

    // A visibility someone else set is brought back to the wanted one.
    Layout->SetVisibility(ESlateVisibility::Visible);
    // Visible also counts as shown, so the manager has to compare the exact visibility, not merely
    // whether the layout can be seen.
    Loop.Tick(1.0f / 30.0f);
    EXPECT_EQ(Layout->GetVisibility(), ESlateVisibility::SelfHitTestInvisible);

    // Kept so that the same policy can be put back after the part without one.
    UGameUIPolicy* Policy = UIManager->GetCurrentUIPolicy();
    ASSERT_NE(Policy, nullptr);
    UIManager->SwitchToPolicy(nullptr);
    // Makes the wanted visibility differ from the current one; with the flag left alone, an
    // unchanged count would prove nothing.
    Controller->GetHUD()->bShowHUD = false;
    // Read just before the tick, since the total also contains the test's own call above: 2 from
    // the steps, 1 from the test and 1 from bringing the value back make 4.
    const int32 SetsBefore = Layout->Sets;
    Loop.Tick(1.0f / 30.0f);
    EXPECT_EQ(Layout->Sets, SetsBefore) << "no policy, no visibility work";
    UIManager->SwitchToPolicy(Policy);
    // The flag is still false, so the change held back without a policy takes effect on the first
    // frame with one.
    Loop.Tick(1.0f / 30.0f);
    EXPECT_EQ(Layout->GetVisibility(), ESlateVisibility::Collapsed);
    Loop.Exit();
}
