#include "CommonActivatableWidget.h"
#include "CommonGameInstance.h"
#include "CommonSessionTypes.h"
#include "CommonUserSubsystem.h"
#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "Frontend/TarnwickFrontendStateComponent.h"
#include "GameFramework/Actor.h"
#include "GameFramework/GameStateBase.h"
#include "GameUIManagerSubsystem.h"
#include "GameplayTagContainer.h"
#include "LoadingScreenManager.h"
#include "Misc/OutputDeviceRedirector.h"
#include "PrimaryGameLayout.h"
#include "TempSavedFolder.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include "GameplayTagsManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

class UTwFrontendTestUIManager : public UGameUIManagerSubsystem
{
    DECLARE_CLASS(UTwFrontendTestUIManager, UGameUIManagerSubsystem)

public:
    UTwFrontendTestUIManager() = default;
};
IMPLEMENT_CLASS(UTwFrontendTestUIManager);

class UTwFrontendPressStartScreen : public UCommonActivatableWidget
{
    DECLARE_CLASS(UTwFrontendPressStartScreen, UCommonActivatableWidget)

public:
    UTwFrontendPressStartScreen() = default;
};
IMPLEMENT_CLASS(UTwFrontendPressStartScreen);

class UTwFrontendMainScreen : public UCommonActivatableWidget
{
    DECLARE_CLASS(UTwFrontendMainScreen, UCommonActivatableWidget)

public:
    UTwFrontendMainScreen() = default;
};
IMPLEMENT_CLASS(UTwFrontendMainScreen);

namespace
{
// The content's menu layer tag (Config/DefaultGameplayTags.ini), which these tests add themselves.
FGameplayTag MenuLayer()
{
    return UGameplayTagsManager::Get().AddNativeGameplayTag(FName(TEXT("UI.Layer.Menu")));
}

// Keeps the warnings logged while it lives.
struct FWarningCapture : FOutputDevice
{
    FWarningCapture() { FOutputDeviceRedirector::Get()->AddOutputDevice(this); }
    ~FWarningCapture() override { FOutputDeviceRedirector::Get()->RemoveOutputDevice(this); }
    void Serialize(const TCHAR* Text, ELogVerbosity::Type Verbosity, const FName&) override
    {
        if (Verbosity != ELogVerbosity::Warning) return;
        std::lock_guard Lock(Mutex);
        Warnings.Add(Text);
    }
    int32 CountContaining(const TCHAR* Part)
    {
        std::lock_guard Lock(Mutex);
        int32 Count = 0;
        for (const FString& Warning : Warnings) Count += Warning.Contains(Part) ? 1 : 0;
        return Count;
    }
    std::mutex Mutex;
    TArray<FString> Warnings;
};
}

// The front-end map: a common game instance with its first local player, whose root layout has a
// menu layer, and the flow component added to the game state once a test has set the platform up.
struct FTwFrontendFlow : ::testing::Test
{
    // The join writes the player's identity: into a folder of the test's own.
    FTempSavedFolder Saved{"tw-frontend"};
    std::unique_ptr<FEngineLoop> Loop;
    UWorld* World = nullptr;
    ULocalPlayer* Player = nullptr;
    UPrimaryGameLayout* Layout = nullptr;
    UTarnwickFrontendStateComponent* Flow = nullptr;

    void Init(const TCHAR* Map = TEXT(""))
    {
        FEngineLoop::FInitParams Params;
        Params.Map = Map;
        Params.GameInstanceClass = UCommonGameInstance::StaticClass();
        if (Loop) Loop->Exit();
        Loop = std::make_unique<FEngineLoop>();
        ASSERT_TRUE(Loop->Init(Params));
        World = Loop->GetWorld();
        FString Error;
        Player = ULocalPlayer::CreateLocalPlayer(Loop->GetGameInstance(), 0, Error, true);
        ASSERT_NE(Player, nullptr) << *Error;
        GiveLayout();
    }
    void TearDown() override
    {
        if (Loop) Loop->Exit();
    }

    void GiveLayout()
    {
        Layout = NewObject<UPrimaryGameLayout>();
        Layout->RegisterLayer(MenuLayer());
        Loop->GetGameInstance()->GetSubsystem<UTwFrontendTestUIManager>()->SetRootLayout(Player, Layout);
    }
    void RemoveLayout()
    {
        Loop->GetGameInstance()->GetSubsystem<UTwFrontendTestUIManager>()->SetRootLayout(Player, nullptr);
        Layout = nullptr;
    }
    UCommonUserSubsystem* Users() { return Loop->GetGameInstance()->GetSubsystem<UCommonUserSubsystem>(); }
    UCommonGameInstance* GameInstance() { return Cast<UCommonGameInstance>(Loop->GetGameInstance()); }

    // Adds the component (content's game state carries it), which begins play at once.
    void StartFlow(TSoftClassPtr<UCommonActivatableWidget> MainScreen = UTwFrontendMainScreen::StaticClass())
    {
        AActor* GameState = World->GetGameState();
        ASSERT_NE(GameState, nullptr);
        Flow = NewObject<UTarnwickFrontendStateComponent>(GameState, FName("FrontendState"));
        Flow->PressStartScreenClass = UTwFrontendPressStartScreen::StaticClass();
        Flow->MainScreenClass = MainScreen;
        GameState->AddOwnedComponent(Flow);
        Flow->RegisterComponent();
        ASSERT_TRUE(Flow->HasBegunPlay());
    }
    void Tick(int32 Frames = 1)
    {
        for (int32 I = 0; I < Frames; ++I) Loop->Tick(1.0f / 30.0f);
    }
    FString Reason()
    {
        FString Text;
        return Flow->ShouldShowLoadingScreen(Text) ? Text : FString(TEXT("<no loading screen>"));
    }
    TArray<UCommonActivatableWidget*> MenuWidgets() { return Layout ? Layout->GetLayerWidgets(MenuLayer()) : TArray<UCommonActivatableWidget*>(); }
};

TEST_F(FTwFrontendFlow, BeforeTheFlowReportsAStepTheLoadingScreenIsWantedAsPending)
{
    Init();
    UTarnwickFrontendStateComponent* Fresh = NewObject<UTarnwickFrontendStateComponent>();
    FString Text;
    EXPECT_TRUE(Fresh->ShouldShowLoadingScreen(Text));
    EXPECT_EQ(Text, TEXT("Frontend Flow Pending..."));
}

// A first player already signed in skips the press-start screen and the sign-in; the main screen
// goes onto the menu layer on the next frame and then the loading screen is let go.
TEST_F(FTwFrontendFlow, ASignedInPlayerGoesStraightToTheMainScreen)
{
    Init();
    Users()->SetUserState(0, ECommonUserInitializationState::LoggedInLocalOnly);
    StartFlow();
    EXPECT_EQ(Flow->GetCurrentStepName(), TEXT("Try Show Main Screen"));
    EXPECT_EQ(Reason(), TEXT("Try Show Main Screen"));
    EXPECT_TRUE(Layout->IsInputSuspended()) << "input waits for the push";
    EXPECT_TRUE(MenuWidgets().IsEmpty());

    Tick();
    ASSERT_EQ(MenuWidgets().Num(), 1);
    EXPECT_TRUE(MenuWidgets()[0]->IsA(UTwFrontendMainScreen::StaticClass()));
    EXPECT_TRUE(MenuWidgets()[0]->IsActivated());
    EXPECT_EQ(MenuWidgets()[0]->GetOwningLocalPlayer(), Player);
    EXPECT_FALSE(Layout->IsInputSuspended());
    EXPECT_EQ(Reason(), TEXT("<no loading screen>"));
    EXPECT_FALSE(Flow->IsFlowRunning()) << "the flow finished";
    EXPECT_FALSE(Flow->WasFlowCancelled());
    EXPECT_EQ(Users()->GetUserInfoForLocalPlayerIndex(0)->InitializationState, ECommonUserInitializationState::LoggedInLocalOnly)
        << "no sign-in was started";

    ULoadingScreenManager* LoadingScreen = Loop->GetGameInstance()->GetSubsystem<ULoadingScreenManager>();
    ASSERT_NE(LoadingScreen, nullptr);
    Tick();
    EXPECT_FALSE(LoadingScreen->GetLoadingScreenDisplayStatus());
}

// The "closed" option of a start-up after a hard disconnect resets the users; sessions are always
// cleaned up.
TEST_F(FTwFrontendFlow, OnlyAHardDisconnectResetsTheUsers)
{
    struct FCase
    {
        const TCHAR* Map;
        int32 Resets;
    };
    for (const FCase& Case : {FCase{TEXT("Frontend?closed"), 1}, FCase{TEXT("Frontend?listen"), 0}})
    {
        SCOPED_TRACE(Case.Map);
        Init(Case.Map);
        Users()->SetUserState(0, ECommonUserInitializationState::LoggedInLocalOnly);
        StartFlow();
        EXPECT_EQ(Users()->GetResetCount(), Case.Resets);
        // After the reset the first player is no longer known, so automatic sign-in runs.
        const bool bSigningIn = Flow->GetCurrentStepName() == TEXT("Try Show Press Start Screen");
        EXPECT_EQ(bSigningIn, Case.Resets == 1);
        Tick(2);
        EXPECT_EQ(MenuWidgets().Num(), 1) << "the main screen comes up either way";
    }
}

// With a press-start screen the loading screen is let go once the screen is up, while the flow
// waits for the screen to deactivate.
TEST_F(FTwFrontendFlow, ThePressStartScreenHoldsTheFlowUntilItDeactivates)
{
    Init();
    Users()->SetWaitForStartInput(true);
    StartFlow();
    EXPECT_EQ(Reason(), TEXT("Try Show Press Start Screen"));
    Tick();
    ASSERT_EQ(MenuWidgets().Num(), 1);
    UCommonActivatableWidget* PressStart = MenuWidgets()[0];
    EXPECT_TRUE(PressStart->IsA(UTwFrontendPressStartScreen::StaticClass()));
    EXPECT_EQ(Reason(), TEXT("<no loading screen>"));
    Tick(3);
    EXPECT_EQ(Flow->GetCurrentStepName(), TEXT("Try Show Press Start Screen"));

    PressStart->DeactivateWidget();
    EXPECT_EQ(Flow->GetCurrentStepName(), TEXT("Try Show Main Screen"));
    Tick();
    ASSERT_EQ(MenuWidgets().Num(), 1) << "the press-start screen left its layer";
    EXPECT_TRUE(MenuWidgets()[0]->IsA(UTwFrontendMainScreen::StaticClass()));
    EXPECT_FALSE(Flow->IsFlowRunning());
}

// Without a press-start screen the first player is signed in automatically; a refused sign-in
// leads to the main screen all the same.
TEST_F(FTwFrontendFlow, AutomaticSignInContinuesTheFlowWhetherOrNotItSucceeds)
{
    for (const bool bFails : {false, true})
    {
        SCOPED_TRACE(bFails ? "refused" : "signed in");
        Init();
        Users()->SetLocalLoginFails(bFails);
        StartFlow();
        EXPECT_EQ(Flow->GetCurrentStepName(), TEXT("Try Show Press Start Screen"));
        ASSERT_NE(Users()->GetUserInfoForLocalPlayerIndex(0), nullptr);
        EXPECT_EQ(Users()->GetUserInfoForLocalPlayerIndex(0)->InitializationState, ECommonUserInitializationState::DoingInitialLogin);
        EXPECT_EQ(Reason(), TEXT("Try Show Press Start Screen"));

        Tick();
        EXPECT_EQ(Users()->GetUserInfoForLocalPlayerIndex(0)->InitializationState,
                  bFails ? ECommonUserInitializationState::FailedtoLogin : ECommonUserInitializationState::LoggedInLocalOnly);
        EXPECT_FALSE(Users()->OnUserInitializeComplete.IsBound()) << "the flow let go of the sign-in event";
        Tick();
        ASSERT_EQ(MenuWidgets().Num(), 1);
        EXPECT_TRUE(MenuWidgets()[0]->IsA(UTwFrontendMainScreen::StaticClass()));
    }
}

// An invitation accepted before start-up is joined: a successful join ends the flow without the
// main screen, a failed one falls through to it.
TEST_F(FTwFrontendFlow, ARequestedSessionIsJoinedAndOnlyAFailedJoinShowsTheMainScreen)
{
    struct FCase
    {
        const TCHAR* Address;
        bool bJoins;
    };
    for (const FCase& Case : {FCase{TEXT("127.0.0.1:17777"), true}, FCase{TEXT(""), false}})
    {
        SCOPED_TRACE(Case.Address);
        Init();
        Users()->SetUserState(0, ECommonUserInitializationState::LoggedInOnline);
        UCommonSession_SearchResult* Invitation = NewObject<UCommonSession_SearchResult>();
        Invitation->HostAddress = Case.Address;
        GameInstance()->SetRequestedSession(Invitation);
        StartFlow();
        EXPECT_EQ(GameInstance()->RequestedSession, nullptr) << "the request was taken";
        EXPECT_EQ(Flow->WasFlowCancelled(), Case.bJoins);
        Tick();
        EXPECT_EQ(MenuWidgets().Num(), Case.bJoins ? 0 : 1);
        EXPECT_FALSE(Flow->IsFlowRunning());
    }
}

// A missing root layout is logged once and the screen step tries again every frame until the
// layout exists; the loading screen names the waiting step meanwhile.
TEST_F(FTwFrontendFlow, AMissingLayoutIsLoggedAndRetriedUntilItExists)
{
    Init();
    RemoveLayout();
    Users()->SetUserState(0, ECommonUserInitializationState::LoggedInLocalOnly);
    FWarningCapture Warnings;
    StartFlow();
    EXPECT_TRUE(Flow->IsWaitingForLayout());
    Tick(5);
    EXPECT_EQ(Warnings.CountContaining(TEXT("found no root layout")), 1);
    EXPECT_EQ(Reason(), TEXT("Try Show Main Screen"));
    ULoadingScreenManager* LoadingScreen = Loop->GetGameInstance()->GetSubsystem<ULoadingScreenManager>();
    ASSERT_NE(LoadingScreen, nullptr);
    EXPECT_TRUE(LoadingScreen->GetLoadingScreenDisplayStatus());
    EXPECT_EQ(LoadingScreen->GetDebugReasonForShowingOrHidingLoadingScreen(), TEXT("Try Show Main Screen"));

    GiveLayout();
    Tick(2);
    EXPECT_FALSE(Flow->IsWaitingForLayout());
    ASSERT_EQ(MenuWidgets().Num(), 1);
    EXPECT_EQ(Reason(), TEXT("<no loading screen>"));
    EXPECT_FALSE(Flow->IsFlowRunning());
}

// A main screen class that does not load cancels the push: the loading screen is let go and the
// flow ends.
TEST_F(FTwFrontendFlow, AMainScreenThatDoesNotLoadEndsTheFlowWithoutAScreen)
{
    Init();
    Users()->SetUserState(0, ECommonUserInitializationState::LoggedInLocalOnly);
    StartFlow(FSoftObjectPath(TEXT("/Game/UI/NoSuchMainScreen.NoSuchMainScreen_C")));
    Tick();
    EXPECT_TRUE(MenuWidgets().IsEmpty());
    EXPECT_EQ(Reason(), TEXT("<no loading screen>"));
    EXPECT_FALSE(Flow->IsFlowRunning());
}

// A component that ends play while the sign-in runs lets go of the sign-in event and its step: the
// late sign-in changes nothing and no screen is pushed.
TEST_F(FTwFrontendFlow, AComponentThatEndsPlayIgnoresALateSignIn)
{
    Init();
    StartFlow();
    ASSERT_TRUE(Users()->OnUserInitializeComplete.IsBound());
    Flow->DestroyComponent();
    EXPECT_FALSE(Users()->OnUserInitializeComplete.IsBound());
    Tick(3);
    EXPECT_EQ(Users()->GetUserInfoForLocalPlayerIndex(0)->InitializationState, ECommonUserInitializationState::LoggedInLocalOnly);
    EXPECT_TRUE(MenuWidgets().IsEmpty());
}

// Beginning play again reuses the component's flow by name and runs it from the first step.
TEST_F(FTwFrontendFlow, ANewBeginPlayRunsTheFlowAgainFromTheStart)
{
    Init();
    Users()->SetUserState(0, ECommonUserInitializationState::LoggedInLocalOnly);
    StartFlow();
    Tick();
    ASSERT_FALSE(Flow->IsFlowRunning());
    Flow->BeginPlay();
    EXPECT_EQ(Flow->GetCurrentStepName(), TEXT("Try Show Main Screen"));
    Tick();
    EXPECT_EQ(MenuWidgets().Num(), 2) << "a second main screen on top of the first";
    EXPECT_FALSE(Flow->IsFlowRunning());
}
