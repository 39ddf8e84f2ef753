#pragma once

#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "Game/TarnwickGameMode.h"
#include "LocalPlayerGameFixture.h"
#include "Player/TarnwickPlayerController.h"

#include <gtest/gtest.h>

// The game mode of a host that lets joining players cheat.
class ATwClientCheatsGameMode : public ATarnwickGameMode
{
    DECLARE_CLASS(ATwClientCheatsGameMode, ATarnwickGameMode)

public:
    ATwClientCheatsGameMode() { bAllowCheatsForClients = true; }
};

// A listen server of the game whose own player plays (and so may cheat).
struct FTwListenHostCheatTest : ::testing::Test
{
    void SetUp() override
    {
        FEngineLoop::FInitParams Params;
        Params.GameModeClass = ATarnwickGameMode::StaticClass();
        ASSERT_TRUE(Loop.Init(Params));
        World = Loop.GetWorld();
        World->SetNetMode(NM_ListenServer);
        APlayerController* Player = nullptr;
        AddFirstLocalPlayer(Loop, Player);
        if (HasFatalFailure()) return;
        Controller = Cast<ATarnwickPlayerController>(Player);
        ASSERT_NE(Controller, nullptr);
    }
    void TearDown() override { Loop.Exit(); }

    FEngineLoop Loop;
    UWorld* World = nullptr;
    ATarnwickPlayerController* Controller = nullptr;
};
