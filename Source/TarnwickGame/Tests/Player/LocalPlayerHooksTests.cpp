#include "Camera/PlayerCameraManager.h"
#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "Player/RZ_PostCameraLocalPlayerSubsystem.h"
#include "Player/TarnwickLocalPlayer.h"
#include "Settings/RZ_SettingValueDiscrete_Resolution.h"
#include "Settings/TarnwickSettingsLocal.h"
#include "Settings/TarnwickSettingsShared.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <vector>

// Records what the script events of the local player and its post-camera hook receive.
class UTwRecordingLocalPlayer : public UTarnwickLocalPlayer
{
    DECLARE_CLASS(UTwRecordingLocalPlayer, UTarnwickLocalPlayer)

public:
    UTwRecordingLocalPlayer() = default;
    void K2_PlayerControllerReceived_Implementation(APlayerController* PlayerController) override
    {
        Received.push_back(PlayerController);
    }
    std::vector<APlayerController*> Received;
};
IMPLEMENT_CLASS(UTwRecordingLocalPlayer);

// The fixture never creates this subsystem itself. It asks the new player for it by class, and
// SetUp fails if the player holds none.
class UTwRecordingPostCameraSubsystem : public URZ_PostCameraLocalPlayerSubsystem
{
    DECLARE_CLASS(UTwRecordingPostCameraSubsystem, URZ_PostCameraLocalPlayerSubsystem)

public:
    UTwRecordingPostCameraSubsystem() = default;
    void PostCameraTick_Implementation(float DeltaTime) override { Deltas.push_back(DeltaTime); }
    std::vector<float> Deltas;
};
IMPLEMENT_CLASS(UTwRecordingPostCameraSubsystem);

namespace
{
struct FLocalPlayerHooksGame : ::testing::Test
{
    FEngineLoop Loop;
    UWorld* World = nullptr;
    UTwRecordingLocalPlayer* Player = nullptr;
    APlayerController* Controller = nullptr;
    UTwRecordingPostCameraSubsystem* Hook = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(Loop.Init(FEngineLoop::FInitParams()));
        World = Loop.GetWorld();
        FString Error;
        // The cast gives null both when creation fails and when the player has another class. The
        // controller is read straight afterwards, so creation must bring one with it.
        Player = Cast<UTwRecordingLocalPlayer>(ULocalPlayer::CreateLocalPlayer(
            Loop.GetGameInstance(), 0, Error, true, UTwRecordingLocalPlayer::StaticClass()));
        ASSERT_NE(Player, nullptr) << *Error;
        Controller = Player->PlayerController;
        ASSERT_NE(Controller, nullptr);
        ASSERT_NE(Controller->PlayerCameraManager, nullptr);
        Hook = Player->GetSubsystem<UTwRecordingPostCameraSubsystem>();
        ASSERT_NE(Hook, nullptr);
    }
    // GoogleTest calls this even when an assertion in SetUp failed, so Exit also runs after a
    // failed Init.
    void TearDown() override { Loop.Exit(); }
};
}

TEST_F(FLocalPlayerHooksGame, ReceivingAControllerRaisesTheScriptEventEachTime)
{
    // SetUp already caused this first event by creating the player with its controller. The size
    // is asserted because indexing an empty vector would be undefined.
    ASSERT_EQ(Player->Received.size(), 1u);
    EXPECT_EQ(Player->Received[0], Controller);

    APlayerController* Second = World->SpawnActor<APlayerController>(APlayerController::StaticClass());
    ASSERT_NE(Second, nullptr);
    Player->SwitchController(Second);
    ASSERT_EQ(Player->Received.size(), 2u);
    EXPECT_EQ(Player->Received[1], Second);
}

TEST_F(FLocalPlayerHooksGame, SettingsObjectsAreKeptAcrossCalls)
{
    UTarnwickSettingsShared* Shared = Player->GetSharedSettings();
    ASSERT_NE(Shared, nullptr);
    EXPECT_EQ(Player->GetSharedSettings(), Shared);
    ASSERT_NE(Player->GetLocalSettings(), nullptr);
    EXPECT_EQ(Player->GetLocalSettings(), UTarnwickSettingsLocal::Get());

    // A plain local pointer does not keep an object alive for the collector, so the settings
    // survive only if something reachable holds them.
    CollectGarbage();
    EXPECT_EQ(Player->GetSharedSettings(), Shared);
}

TEST_F(FLocalPlayerHooksGame, PostCameraTickFollowsEveryFrameOfThePlayersWorld)
{
    Loop.Tick(0.25f);
    Loop.Tick(0.5f);
    // Both steps are exact in binary floating point, so comparing the floats for equality is sound
    // here.
    EXPECT_EQ(Hook->Deltas, (std::vector<float>{0.25f, 0.5f}));
}

TEST_F(FLocalPlayerHooksGame, PostCameraTickNeedsTheGameWorldAControllerAndItsCamera)
{
    // The delegate is broadcast by hand so that each call breaks a single condition: first the
    // tick type, then the world being null, then the world being another one.
    FWorldDelegates::OnWorldPostActorTick.Broadcast(World, LEVELTICK_TimeOnly, 0.1f);
    FWorldDelegates::OnWorldPostActorTick.Broadcast(nullptr, LEVELTICK_All, 0.1f);
    UWorld* Other = UWorld::CreateWorld(EWorldType::Game, false, TEXT("OtherWorld"));
    FWorldDelegates::OnWorldPostActorTick.Broadcast(Other, LEVELTICK_All, 0.1f);
    Other->DestroyWorld(false);
    EXPECT_TRUE(Hook->Deltas.empty()) << "time-only ticks, no world and other worlds";

    // This raises the count from 0 to 1, and the checks below expect it to stay there.
    FWorldDelegates::OnWorldPostActorTick.Broadcast(World, LEVELTICK_ViewportsOnly, 0.1f);
    EXPECT_EQ(Hook->Deltas.size(), 1u) << "a tick that updates actors counts";

    APlayerCameraManager* Camera = Controller->PlayerCameraManager;
    Controller->PlayerCameraManager = nullptr;
    Loop.Tick(0.1f);
    EXPECT_EQ(Hook->Deltas.size(), 1u) << "no camera manager";
    // Put back before the controller is taken away, so the last step depends on the missing
    // controller alone.
    Controller->PlayerCameraManager = Camera;

    Player->SwitchController(nullptr);
    Loop.Tick(0.1f);
    EXPECT_EQ(Hook->Deltas.size(), 1u) << "no controller";
}

TEST_F(FLocalPlayerHooksGame, PostCameraTickStopsOnceDeinitialized)
{
    Hook->Deinitialize();
    Loop.Tick(0.1f);
    EXPECT_TRUE(Hook->Deltas.empty());
}

TEST(TarnwickSettingsShared, SettersStoreDirtyAndBroadcastOnlyOnChange)
{
    using FSetter = void (UTarnwickSettingsShared::*)(bool);
    // Pairs a setter with the field it writes, so one loop body can check them all.
    struct FCase
    {
        const char* Name;
        FSetter Setter;
        bool UTarnwickSettingsShared::*Field;
    };
    const FCase Cases[] = {
        {"quest tracker", &UTarnwickSettingsShared::SetQuestTrackerVisible, &UTarnwickSettingsShared::QuestTrackerVisible},
        {"shortcuts", &UTarnwickSettingsShared::SetShortcutsVisible, &UTarnwickSettingsShared::ShortcutsVisible},
        {"stamina meter", &UTarnwickSettingsShared::SetStaminaMeterVisible, &UTarnwickSettingsShared::StaminaMeterVisible},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // A fresh object for each case keeps the dirty flag of one setter from leaking into the
        // next.
        UTarnwickSettingsShared* Settings = NewObject<UTarnwickSettingsShared>();
        std::vector<UTarnwickSettingsShared*> Broadcasts;
        Settings->OnSettingChanged.AddLambda([&](UTarnwickSettingsShared* Changed) { Broadcasts.push_back(Changed); });
        // Read instead of assumed, so the test holds whichever default the field has: the first
        // call writes the same value, the second its opposite.
        const bool Current = Settings->*Case.Field;

        (Settings->*Case.Setter)(Current);
        EXPECT_FALSE(Settings->IsDirty());
        EXPECT_TRUE(Broadcasts.empty());

        (Settings->*Case.Setter)(!Current);
        EXPECT_EQ(Settings->*Case.Field, !Current);
        EXPECT_TRUE(Settings->IsDirty());
        EXPECT_EQ(Broadcasts, std::vector<UTarnwickSettingsShared*>{Settings});
    }
}

TEST(RZSettingValueDiscreteResolution, SelectsTheOfferedResolutionClosestToTheCurrentOne)
{
    struct FCase
    {
        const char* Name;
        TArray<FIntPoint> Offered;
        int32 Expected;
    };
    // Against 1920x1080, 1600x900 is off by 320 and 180, while 800x600 is off by 1120 and 480,
    // hence index 1 in the third case. An empty list also gives 0, which is no valid index there,
    // so a caller must check for emptiness before using the result.
    const FCase Cases[] = {
        {"the current one is offered", {{1280, 720}, {1920, 1080}, {2560, 1440}}, 1},
        // The second entry is farther than the first: a walk that compares each entry with its
        // predecessor would end on the third, which is only closer than the second.
        {"the closest comes first", {{1920, 1080}, {2560, 1440}, {2560, 1400}}, 0},
        {"nothing matches exactly", {{800, 600}, {1600, 900}, {3840, 2160}}, 1},
        {"an empty list", {}, 0},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(URZ_SettingValueDiscrete_Resolution::FindClosestResolutionIndex(FIntPoint(1920, 1080), Case.Offered), Case.Expected);
    }
}
