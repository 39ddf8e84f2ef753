/*
 * Checks a game viewport client inside a running game instance: its world rendering flag, the
 * views it feeds to significance rating each frame, its reaction to focus changes and its choice
 * of console class. The fixture starts a local player game, then creates and initialises a client
 * in that game instance, adds the player and binds the rendering flag. Tests drive the client
 * through the engine loop or by direct calls, and read the result from the client, the
 * significance manager, the player's input or the action router. The flag binding and the console
 * predicate are static, so teardown clears them before the base fixture is torn down.
 */
#include "CommonActivatableWidget.h"
#include "CommonGameViewportClient.h"
#include "EnhancedInputSubsystems.h"
#include "EnhancedPlayerInput.h"
#include "Engine/Console.h"
#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "Framework/Application/SlateApplication.h"
#include "GameFramework/PlayerController.h"
#include "InputCoreTypes.h"
#include "Input/CommonUIActionRouterBase.h"
#include "LocalPlayerGameFixture.h"
#include "Misc/ConfigCacheIni.h"
#include "RZ_TasksSubsystem.h"
#include "SignificanceManager.h"
#include "TaskSystem/RZ_WorldRenderingTasks.h"
#include "UObject/ReflectionBuilder.h"
#include "Viewport/TarnwickGameViewportClient.h"
#include "Widgets/SWidget.h"

#include <gtest/gtest.h>

// The console class a configuration names in place of the engine's.
class UTwViewportTestConsole : public UConsole
{
    DECLARE_CLASS(UTwViewportTestConsole, UConsole)

public:
    UTwViewportTestConsole() = default;
};
IMPLEMENT_CLASS(UTwViewportTestConsole);

namespace
{
// The game instance's viewport is the game's client; its local player looks through it.
struct FGameViewportClientGame : FLocalPlayerGameFixture
{
    // Stays null when the base set-up fails; otherwise created anew for each test.
    UTarnwickGameViewportClient* Client = nullptr;

    void SetUp() override
    {
        FLocalPlayerGameFixture::SetUp();
        // A fatal assertion in the base only leaves the base's own function, so the failure has to
        // be asked for here before the loop and the controller are used.
        if (HasFatalFailure()) return;
        Client = NewObject<UTarnwickGameViewportClient>(Loop.GetGameInstance());
        // Init ties the client to the game instance before the player is added, the same instance
        // that is later expected to report this client as its viewport.
        Client->Init(Loop.GetGameInstance());
        Client->AddLocalPlayer(Controller->GetLocalPlayer());
        UTarnwickGameViewportClient::BindWorldRenderingFlag();
    }
    void TearDown() override
    {
        // Undone while the game still exists, in the reverse order of the set-up.
        UTarnwickGameViewportClient::UnbindWorldRenderingFlag();
        // The console test assigns this static predicate and leaves its last case in place;
        // without the reset a later test would start with the developer console enabled.
        UTarnwickGameViewportClient::IsDeveloperConsoleEnabled = nullptr;
        FLocalPlayerGameFixture::TearDown();
    }
    void RunTask(URZ_Task* Task)
    {
        // Nothing else here keeps the new task alive, so it is rooted for the length of the run to
        // protect it from garbage collection.
        Task->AddToRoot();
        // The callers check the flag directly after this call and tick no frame in between, so
        // they rely on the task having done its work by the time it returns.
        World->GetSubsystem<URZ_TasksSubsystem>()->RunTasks(FName(TEXT("Rendering")), {Task}, FRZ_OnTasksFinished());
        Task->RemoveFromRoot();
    }
    // Builds the transform expected for one player: the controller's own view point with unit
    // scale, to be compared with what the significance manager received.
    static FTransform ViewOf(const APlayerController& Controller)
    {
        FVector Location;
        FRotator Rotation;
        Controller.GetPlayerViewPoint(Location, Rotation);
        return FTransform(Rotation, Location, FVector(1.0, 1.0, 1.0));
    }
};
}

TEST_F(FGameViewportClientGame, IsTheCommonUIsViewportClientAndTheGameInstancesViewport)
{
    EXPECT_TRUE(Client->IsA(UCommonGameViewportClient::StaticClass()));
    EXPECT_TRUE(Client->IsA(UGameViewportClient::StaticClass()));
    EXPECT_EQ(Loop.GetGameInstance()->GetGameViewportClient(), Client);
    EXPECT_EQ(Client->GetWorld(), World);
    EXPECT_EQ(UTarnwickGameViewportClient::FindFor(*Loop.GetGameInstance()), Client);
}

TEST_F(FGameViewportClientGame, TheWorldRenderingTasksSwitchTheGameInstancesViewportClient)
{
    // Disabling comes first, so that the enabling task afterwards has a set flag to clear.
    RunTask(NewObject<URZ_DisableWorldRendering_Task>());
    EXPECT_TRUE(Client->bDisableWorldRendering);
    RunTask(NewObject<URZ_EnableWorldRendering_Task>());
    EXPECT_FALSE(Client->bDisableWorldRendering);

    // Another game instance has no viewport client: no flag.
    UGameInstance* Other = NewObject<UGameInstance>();
    // Null is the answer for an instance without a viewport client, so a caller has to test the
    // pointer before it writes through it.
    EXPECT_EQ(RZ_WorldRendering::FindDisableWorldRenderingFlag(*Other), nullptr);
    // The address is compared, not the value: the lookup has to hand out the client's own member,
    // because a copy would switch nothing.
    EXPECT_EQ(RZ_WorldRendering::FindDisableWorldRenderingFlag(*Loop.GetGameInstance()), &Client->bDisableWorldRendering);
}

// Two player controllers (split screen, or a listen server with a client): every frame the engine
// ticks the viewport and the world's significance manager gets both views, in the world's order.
TEST_F(FGameViewportClientGame, EveryFrameTheSignificanceManagerGetsTheViewOfEveryPlayer)
{
    USignificanceManager* Significance = USignificanceManager::Get(World);
    ASSERT_NE(Significance, nullptr);
    // The fixture's controller is the first player; this one makes two and has no local player
    // assigned here.
    APlayerController* Second = World->SpawnActor<APlayerController>(APlayerController::StaticClass());
    ASSERT_NE(Second, nullptr);
    // A place and a yaw of its own let the comparison below notice views that are swapped or sent
    // twice.
    Second->SetActorLocation(FVector(100.0, 0.0, 0.0));
    Second->SetActorRotation(FRotator(0.0, 90.0, 0.0));

    Loop.Tick(1.0f / 30.0f);
    // One update carries both views; an update per player would count 2 after this first frame.
    EXPECT_EQ(Significance->GetUpdateCount(), 1);
    ASSERT_EQ(Significance->GetViewpoints().Num(), 2);
    Loop.Tick(1.0f / 30.0f);
    EXPECT_EQ(Significance->GetUpdateCount(), 2);
    // The controllers are read from the world again, since its order is what the viewpoints have
    // to follow index by index.
    const TArray<APlayerController*> Controllers = World->GetPlayerControllers();
    ASSERT_EQ(Controllers.Num(), 2);
    ASSERT_EQ(Significance->GetViewpoints().Num(), 2);
    for (int32 Index = 0; Index < 2; ++Index)
    {
        const FTransform Expected = ViewOf(*Controllers[Index]);
        const FTransform& Got = Significance->GetViewpoints()[Index];
        EXPECT_EQ(Got.GetLocation(), Expected.GetLocation()) << Index;
        // Rotations are compared with a tolerance, while location and scale have to match exactly.
        EXPECT_TRUE(Got.GetRotation().Equals(Expected.GetRotation())) << Index;
        EXPECT_EQ(Got.GetScale3D(), FVector(1.0, 1.0, 1.0)) << Index;
    }

    // What the manager rates follows those views: the nearer view counts.
    const FVector Point = Significance->GetViewpoints()[1].GetLocation() + FVector(10.0, 0.0, 0.0);
    UObject* Prop = NewObject<UObject>(World);
    // The rating is the negative distance, so a nearer view gives the greater number and the
    // maximum over the views belongs to the nearest. The point is captured by value, so the
    // function does not depend on the local variable.
    Significance->RegisterObject(Prop, FName(TEXT("Props")), [Point](const UObject&, const FTransform& View) {
        return static_cast<float>(-FVector::Dist(Point, View.GetLocation()));
    });
    // The object was registered after the last update, so another frame has to pass before its
    // rating is read.
    Loop.Tick(1.0f / 30.0f);
    const float Expected = FMath::Max(static_cast<float>(-FVector::Dist(Point, ViewOf(*Controllers[0]).GetLocation())),
                                      static_cast<float>(-FVector::Dist(Point, ViewOf(*Controllers[1]).GetLocation())));
    EXPECT_FLOAT_EQ(Significance->GetSignificance(Prop), Expected);
    // The point lies 10 units along X from the second view, which rates it -10. The literal also
    // shows that the first view is not nearer, as the maximum would then be above -10.
    EXPECT_FLOAT_EQ(Significance->GetSignificance(Prop), -10.0f);
}

TEST_F(FGameViewportClientGame, WithoutAWorldOrALocalPlayerThereIsNoSignificanceUpdate)
{
    USignificanceManager* Significance = USignificanceManager::Get(World);
    ASSERT_NE(Significance, nullptr);
    // Created without an outer and never initialised, so it has neither world nor player; ticking
    // and both focus calls have to cope with that.
    UTarnwickGameViewportClient* Orphan = NewObject<UTarnwickGameViewportClient>();
    Orphan->Tick(0.1f);
    Orphan->LostFocus();
    Orphan->ReceivedFocus();
    EXPECT_EQ(Significance->GetUpdateCount(), 0);

    // The game instance's world without any player controller: no update either, not even an empty one.
    Controller->Destroy();
    // Makes sure that the case really is a world without players before the count is checked.
    ASSERT_TRUE(World->GetPlayerControllers().IsEmpty());
    // Both routes are tried, the engine's frame and a direct tick of the client, and neither may
    // add an update.
    Loop.Tick(0.1f);
    Client->Tick(0.1f);
    EXPECT_EQ(Significance->GetUpdateCount(), 0);
}

TEST_F(FGameViewportClientGame, LosingFocusReleasesTheKeysThePlayersHold)
{
    UEnhancedPlayerInput* Input = Controller->GetLocalPlayer()->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>()->GetPlayerInput();
    ASSERT_NE(Input, nullptr);
    Input->InputKey(EKeys::W, true);
    Input->InputKey(EKeys::A, true);
    ASSERT_TRUE(Input->IsKeyPressed(EKeys::W));
    // Gaining focus must leave held keys alone; only the loss below releases them.
    Client->ReceivedFocus();
    EXPECT_TRUE(Input->IsKeyPressed(EKeys::W));
    // A key let go while another window has the focus sends its release there, so without this W
    // and A would still count as held on return.
    Client->LostFocus();
    EXPECT_FALSE(Input->IsKeyPressed(EKeys::W));
    EXPECT_FALSE(Input->IsKeyPressed(EKeys::A));
}

// Coming back to the window: the router applies the configuration in force again, so what the
// platform forgot meanwhile (the capture, the hidden cursor) is asked for again.
TEST_F(FGameViewportClientGame, RegainingFocusAppliesTheActiveInputConfigurationAgain)
{
    TSharedPtr<SWidget> ViewportWidget = MakeShared<SWidget>().ToSharedPtr();
    Client->SetGameViewportWidget(ViewportWidget);
    // The Slate application is shared by the whole process, so its users are cleared here and
    // again at the end to keep this test apart from others.
    FSlateApplication::Get().ResetUsers();
    FSlateApplication::Create();
    UCommonUIActionRouterBase* Router = UCommonUIActionRouterBase::Get(Controller->GetLocalPlayer());
    ASSERT_NE(Router, nullptr);

    // No configuration in force yet: nothing is applied.
    Client->SetMouseCaptureMode(EMouseCaptureMode::NoCapture);
    Client->ReceivedFocus();
    EXPECT_FALSE(Router->GetActiveInputConfig().IsSet());
    EXPECT_EQ(Client->GetMouseCaptureMode(), EMouseCaptureMode::NoCapture);

    // Setting the configuration applies it at once: the next two checks see the capture and the
    // hidden cursor before any focus event.
    Router->SetActiveUIInputConfig(FUIInputConfig(ECommonInputMode::Game, EMouseCaptureMode::CapturePermanently, ERZ_MouseVisibilityMode::Hide));
    ASSERT_EQ(Client->GetMouseCaptureMode(), EMouseCaptureMode::CapturePermanently);
    ASSERT_FALSE(Controller->bShowMouseCursor);
    // Imitates what the platform forgot: capture and cursor are changed behind the router's back,
    // while the router still holds its configuration.
    Client->SetMouseCaptureMode(EMouseCaptureMode::NoCapture);
    Controller->bShowMouseCursor = true;

    Client->ReceivedFocus();
    EXPECT_EQ(Client->GetMouseCaptureMode(), EMouseCaptureMode::CapturePermanently);
    EXPECT_FALSE(Controller->bShowMouseCursor);
    // The configuration is applied again, not replaced, so the router's mode is still Game.
    EXPECT_EQ(Router->GetActiveInputMode(), ECommonInputMode::Game);
    FSlateApplication::Get().ResetUsers();
}

// The configured console class is the viewport's only while the developer console exists; else the
// console key opens the engine's plain console.
TEST_F(FGameViewportClientGame, WithoutTheDeveloperConsoleTheViewportHasThePlainEngineConsole)
{
    const TCHAR* Section = TEXT("/Script/Engine.Engine");
    FString Previous;
    // The result is kept as well as the text, because it tells a missing entry from one that is
    // present.
    const bool bHadPrevious = GConfig->GetString(Section, TEXT("ConsoleClassName"), Previous, GEngineIni);
    GConfig->SetString(Section, TEXT("ConsoleClassName"), *UTwViewportTestConsole::StaticClass()->GetPathName(), GEngineIni);
    // The predicate decides first, then the class. When it is unbound or false, even a given
    // UTwViewportTestConsole yields UConsole; when it is true with no class given, the class comes
    // from the configuration entry set above.
    const struct
    {
        const char* What;
        TFunction<bool()> Enabled;
        UClass* Given;
        UClass* Expected;
    } Cases[] = {
        {"nothing bound", nullptr, nullptr, UConsole::StaticClass()},
        {"disabled", [] { return false; }, nullptr, UConsole::StaticClass()},
        {"disabled, a class given", [] { return false; }, UTwViewportTestConsole::StaticClass(), UConsole::StaticClass()},
        {"enabled", [] { return true; }, nullptr, UTwViewportTestConsole::StaticClass()},
        {"enabled, a class given", [] { return true; }, UTwViewportTestConsole::StaticClass(), UTwViewportTestConsole::StaticClass()},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        // Set before Init, because the console class is chosen there; a new client for each case
        // keeps an earlier console from being checked again.
        UTarnwickGameViewportClient::IsDeveloperConsoleEnabled = Case.Enabled;
        UTarnwickGameViewportClient* Viewport = NewObject<UTarnwickGameViewportClient>(Loop.GetGameInstance());
        Viewport->Init(Loop.GetGameInstance(), Case.Given);
        ASSERT_NE(Viewport->ViewportConsole, nullptr);
        // Compares the exact class: the test console derives from UConsole, so an IsA check
        // against UConsole would accept either.
        EXPECT_EQ(Viewport->ViewportConsole->GetClass(), Case.Expected);
    }
    // The configuration is as it was for what follows.
    GConfig->SetString(Section, TEXT("ConsoleClassName"), bHadPrevious ? *Previous : TEXT(""), GEngineIni);
}
