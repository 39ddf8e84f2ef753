/*
 * Runs matches through the engine loop as a listen server and checks when a match starts and when
 * players get their pawns. A test calls Start once, brings players in with Join and moves time on
 * with Loop.Tick. Without a delayed start, a tick begins the match once a player is there; with
 * it, the match waits for StartMatch.
 */
#include "Engine/EngineLoop.h"
#include "Engine/Player.h"
#include "Engine/World.h"
#include "GameFramework/GameMode.h"
#include "GameFramework/GameState.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

// A player with no behaviour of its own, giving JoinPlayer something to attach a controller to.
class UMatchTestConnection : public UPlayer
{
    DECLARE_CLASS(UMatchTestConnection, UPlayer)
};
IMPLEMENT_CLASS(UMatchTestConnection);

class AMatchTestGameMode : public AGameMode
{
    DECLARE_CLASS(AMatchTestGameMode, AGameMode)
};
IMPLEMENT_CLASS(AMatchTestGameMode);

namespace
{
struct FMatchFixture : ::testing::Test
{
    FEngineLoop Loop;
    UWorld* World = nullptr;
    AMatchTestGameMode* GameMode = nullptr;

    void Start(bool bDelayed)
    {
        FEngineLoop::FInitParams Params;
        Params.Map = TEXT("MatchTestMap");
        Params.GameModeClass = AMatchTestGameMode::StaticClass();
        ASSERT_TRUE(Loop.Init(Params));
        World = Loop.GetWorld();
        World->SetNetMode(NM_ListenServer);
        GameMode = World->GetAuthGameMode<AMatchTestGameMode>();
        ASSERT_NE(GameMode, nullptr);
        // Set after Init but before the first tick, and so before a tick can start the match.
        GameMode->bDelayedStart = bDelayed;
    }
    // The error text is dropped; callers judge the join by the controller they get.
    APlayerController* Join()
    {
        FString Error;
        return GameMode->JoinPlayer(NewObject<UMatchTestConnection>(World), ROLE_AutonomousProxy, FString(), FString(), Error);
    }
    void TearDown() override { Loop.Exit(); }
};
}

TEST_F(FMatchFixture, MatchWaitsForAPlayerAndThenGivesPawns)
{
    Start(false);
    Loop.Tick(0.1f);
    EXPECT_TRUE(World->HasBegunPlay());
    EXPECT_EQ(GameMode->GetMatchState(), MatchState::WaitingToStart);
    AGameState* State = World->GetGameState<AGameState>();
    ASSERT_NE(State, nullptr);
    EXPECT_EQ(State->GetMatchState(), MatchState::WaitingToStart);

    APlayerController* PC = Join();
    ASSERT_NE(PC, nullptr);
    // No pawn before the match is in progress.
    EXPECT_EQ(PC->GetPawn(), nullptr);
    // The match starts in this tick, and starting it is what gives the waiting player a pawn.
    Loop.Tick(0.1f);
    EXPECT_TRUE(GameMode->IsMatchInProgress());
    EXPECT_TRUE(State->IsMatchInProgress());
    EXPECT_NE(PC->GetPawn(), nullptr);

    // Players joining a running match get a pawn at once.
    APlayerController* Late = Join();
    ASSERT_NE(Late, nullptr);
    EXPECT_NE(Late->GetPawn(), nullptr);
}

TEST_F(FMatchFixture, DelayedStartWaitsForStartMatch)
{
    Start(true);
    APlayerController* PC = Join();
    // One tick with a player present would start an undelayed match; five leave this one waiting.
    for (int32 I = 0; I < 5; ++I) Loop.Tick(0.1f);
    EXPECT_EQ(GameMode->GetMatchState(), MatchState::WaitingToStart);
    EXPECT_EQ(PC->GetPawn(), nullptr);
    // The pawn is there when StartMatch returns, with no tick in between.
    GameMode->StartMatch();
    EXPECT_TRUE(GameMode->IsMatchInProgress());
    EXPECT_NE(PC->GetPawn(), nullptr);
    GameMode->EndMatch();
    EXPECT_EQ(GameMode->GetMatchState(), MatchState::WaitingPostMatch);
}
