/*
 * Starts an engine loop for each test, creates local player 0 in its game instance and shuts the
 * loop down afterwards.
 */
#pragma once

#include "Engine/EngineLoop.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"

#include <gtest/gtest.h>

// A running engine with an empty world and one local player with its controller.
struct FLocalPlayerGameFixture : ::testing::Test
{
    FEngineLoop Loop;
    UWorld* World = nullptr;
    APlayerController* Controller = nullptr;

    void SetUp() override
    {
        // A fatal assertion here skips the test body, but gtest still runs TearDown, so Loop.Exit
        // is reached even after a failed SetUp.
        ASSERT_TRUE(Loop.Init(FEngineLoop::FInitParams()));
        World = Loop.GetWorld();
        FString Error;
        ULocalPlayer* Player = ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), 0, Error, true);
        ASSERT_NE(Player, nullptr) << *Error;
        Controller = Player->PlayerController;
        ASSERT_NE(Controller, nullptr);
    }
    void TearDown() override { Loop.Exit(); }
};
