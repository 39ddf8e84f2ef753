#pragma once

#include "Async/TaskGraphInterfaces.h"
#include "Engine/EngineLoop.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "GameFramework/LocalPlayerSaveGame.h"
#include "GameFramework/PlayerController.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

// Adds the first local player to the loop's game instance; Out is its controller (null on failure,
// which the test is told of).
inline void AddFirstLocalPlayer(FEngineLoop& Loop, APlayerController*& Out)
{
    FString Error;
    ULocalPlayer* Player = ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), 0, Error, true);
    ASSERT_NE(Player, nullptr) << *Error;
    Out = Player->PlayerController;
    ASSERT_NE(Out, nullptr);
}

// Runs the game thread's queue until every asynchronous local-player save has finished (at most about
// five seconds); the test is told when one did not.
inline void WaitForLocalPlayerSaves()
{
    for (int32 Attempt = 0; Attempt < 5000 && ULocalPlayerSaveGame::GetNumPendingAsyncSaves() > 0; ++Attempt)
    {
        FTaskGraphInterface::Get().ProcessGameThreadTasks();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(ULocalPlayerSaveGame::GetNumPendingAsyncSaves(), 0) << "a save did not finish";
}

// A running engine with an empty world and one local player with its controller.
struct FLocalPlayerGameFixture : ::testing::Test
{
    FEngineLoop Loop;
    UWorld* World = nullptr;
    APlayerController* Controller = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(Loop.Init(FEngineLoop::FInitParams()));
        World = Loop.GetWorld();
        AddFirstLocalPlayer(Loop, Controller);
    }
    void TearDown() override { Loop.Exit(); }
};
