/*
 * Runs a whole engine loop with one local player and checks where that player's camera looks from.
 * The fixture starts the loop, creates the player and keeps its controller. The tests then change
 * the pawn or view target and let the camera manager catch up, through a frame or a direct update.
 */
#include "Camera/PlayerCameraManager.h"
#include "Engine/EngineLoop.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "GameFramework/DefaultPawn.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/SpectatorPawn.h"

#include <gtest/gtest.h>

namespace
{
struct FCameraFixture : ::testing::Test
{
    FEngineLoop Loop;
    UWorld* World = nullptr;
    APlayerController* PC = nullptr;
    void SetUp() override
    {
        // A failed ASSERT here skips the test body, but TearDown still runs and exits the loop.
        ASSERT_TRUE(Loop.Init({.Map = TEXT("CameraTestMap")}));
        World = Loop.GetWorld();
        FString Error;
        ULocalPlayer* Local = ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), 0, Error, true);
        ASSERT_NE(Local, nullptr) << *Error;
        PC = Local->PlayerController;
        ASSERT_NE(PC, nullptr);
        ASSERT_NE(PC->PlayerCameraManager, nullptr);
    }
    void TearDown() override { Loop.Exit(); }
    void Frame() { Loop.Tick(1.0f / 30.0f); }
};
}

TEST_F(FCameraFixture, EachControllerHasATransientCameraManagerThatGoesWithIt)
{
    APlayerCameraManager* Camera = PC->PlayerCameraManager;
    EXPECT_EQ(Camera->PCOwner, PC);
    EXPECT_EQ(Camera->GetOwner(), PC);
    EXPECT_TRUE(Camera->HasAnyFlags(RF_Transient));
    EXPECT_FALSE(Camera->GetIsReplicated());
    PC->Destroy();
    // IsValid reads the object behind the pointer, so this check has to come before any garbage
    // collection.
    EXPECT_FALSE(IsValid(Camera));
}

TEST_F(FCameraFixture, TheViewFollowsThePossessedPawnAndFallsBackToTheController)
{
    // The player may already have a pawn, which would be the view target in place of the
    // controller.
    if (PC->GetPawn()) PC->UnPossess();
    EXPECT_EQ(PC->GetViewTarget(), PC);
    PC->SetActorLocation(FVector(10.0, 20.0, 30.0));
    Frame();
    EXPECT_EQ(PC->PlayerCameraManager->GetCameraLocation(), FVector(10.0, 20.0, 30.0)) << "a controller without pawn views from its own place";

    ASpectatorPawn* Spectator = World->SpawnActor<ASpectatorPawn>(ASpectatorPawn::StaticClass(), FVector(100.0, 0.0, 0.0), FRotator::ZeroRotator);
    PC->Possess(Spectator);
    EXPECT_EQ(PC->GetViewTarget(), Spectator);
    Spectator->SetActorLocation(FVector(200.0, 0.0, 0.0));
    EXPECT_EQ(PC->PlayerCameraManager->GetCameraLocation(), FVector(10.0, 20.0, 30.0)) << "the camera moves when it updates";
    // An update with zero delta is enough to move the camera, and no world frame passes that could
    // move the spectator.
    PC->PlayerCameraManager->UpdateCamera(0.0f);
    EXPECT_EQ(PC->PlayerCameraManager->GetCameraLocation(), FVector(200.0, 0.0, 0.0));

    PC->UnPossess();
    EXPECT_EQ(PC->GetViewTarget(), PC);

    // A view target that is destroyed gives the view back to the controller.
    ADefaultPawn* Other = World->SpawnActor<ADefaultPawn>(ADefaultPawn::StaticClass(), FVector(0.0, 500.0, 0.0), FRotator::ZeroRotator);
    PC->SetViewTarget(Other);
    Frame();
    EXPECT_EQ(PC->PlayerCameraManager->GetCameraLocation(), FVector(0.0, 500.0, 0.0));
    Other->Destroy();
    Frame();
    EXPECT_EQ(PC->GetViewTarget(), PC);
    // This is the place the controller was given at the start of the test.
    EXPECT_EQ(PC->PlayerCameraManager->GetCameraLocation(), FVector(10.0, 20.0, 30.0));
}
