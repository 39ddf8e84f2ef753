#pragma once

#include "Engine/EngineLoop.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "Game/TarnwickGameMode.h"
#include "LocalPlayerGameFixture.h"
#include "Player/TarnwickPlayerController.h"

#include <gtest/gtest.h>

#include <memory>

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

// A host with one joined client, both playing game player controllers; TCase is the test's parameter.
template <typename TCase>
class TTwClientCheatTest : public ::testing::TestWithParam<TCase>
{
protected:
    void StartSession(const FNetTestSession::FParams& Params)
    {
        Session = std::make_unique<FNetTestSession>(Params);
        ASSERT_TRUE(Session->IsReady());
        ServerController = Cast<ATarnwickPlayerController>(Session->ServerControllerOf(0));
        ClientController = Cast<ATarnwickPlayerController>(Session->ClientController(0));
        ASSERT_NE(ServerController, nullptr);
        ASSERT_NE(ClientController, nullptr);
    }
    void TearDown() override { Session.reset(); }

    std::unique_ptr<FNetTestSession> Session;
    ATarnwickPlayerController* ServerController = nullptr;
    ATarnwickPlayerController* ClientController = nullptr;
};
