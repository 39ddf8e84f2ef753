// Player starts: the random and tagged picks, the spawn-flow switch, start spots before the match,
// the game's own start registering itself, and the spawn-point provider built on them.

#include "SpawnPointTestSupport.h"

#include "Engine/URL.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"
#include "GameFramework/WorldSettings.h"
#include "RZ_PlayerStart.h"
#include "RZ_PlayerStartConsoleVariables.h"
#include "RZ_PlayerStartSubsystem.h"
#include "UObject/GarbageCollection.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace SpawnPointTesting;

namespace
{
// A world with the test game mode that has not begun play yet, so the match has not started.
class FPlayerStartSpotTest : public ::testing::Test
{
protected:
    // Brings the world up to InitializeActorsForPlay and stops before BeginPlay, so each test
    // decides for itself when the match starts. The game mode is set before the actors are
    // initialized, since player controllers and start spots depend on it.
    void StartWorld(ENetMode NetMode = NM_Standalone)
    {
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("PlayerStartSpotMap")));
        ASSERT_NE(World, nullptr);
        World->SetNetMode(NetMode);
        World->InitWorld();
        // In Unreal the game mode lives with the authority, so a client world is left without one
        // and GetAuthGameMode returns null there.
        if (NetMode != NM_Client)
        {
            World->GetWorldSettings()->DefaultGameMode = ASpawnPointTestGameMode::StaticClass();
            ASSERT_TRUE(World->SetGameMode(FURL(TEXT("PlayerStartSpotMap"))));
        }
        World->InitializeActorsForPlay(FURL(TEXT("PlayerStartSpotMap")));
        Subsystem = World->GetSubsystem<URZ_PlayerStartSubsystem>();
        ASSERT_NE(Subsystem, nullptr);
    }
    void TearDown() override
    {
        // The console variable belongs to the process, not to the world, so a test that switched
        // it on would otherwise leave CanSpawn false for the tests after it.
        RZ_PlayerStartCVars::SimulateSpawnFlow->Set(false);
        if (World && IsValid(World)) World->DestroyWorld(false);
        CollectGarbage();
    }
    // Sets the tag after the spawn, so anything that runs inside SpawnActor still sees the start
    // without it. The start is not added to the subsystem here; callers do that, unless the class
    // registers itself.
    APlayerStart* SpawnStart(const FVector& Location, FName Tag = NAME_None, UClass* Class = APlayerStart::StaticClass())
    {
        APlayerStart* Start = World->SpawnActor<APlayerStart>(Class, Location, FRotator::ZeroRotator);
        EXPECT_NE(Start, nullptr);
        if (Start) Start->PlayerStartTag = Tag;
        return Start;
    }
    // The engine gives a controller its player state only where a game mode exists, so this helper
    // is for worlds that are not clients.
    APlayerController* SpawnPlayer()
    {
        APlayerController* Controller = World->SpawnActor<APlayerController>();
        EXPECT_NE(Controller, nullptr);
        EXPECT_NE(Controller->PlayerState, nullptr);
        return Controller;
    }

    UWorld* World = nullptr;
    URZ_PlayerStartSubsystem* Subsystem = nullptr;
};
}

// An empty list gives null and a list of one gives that one on each draw; the choice between
// several starts is checked after that.
TEST_F(FPlayerStartSpotTest, TheRandomStartIsAlwaysARegisteredOneAndTheTaggedStartIsTheFirstMatch)
{
    StartWorld();
    EXPECT_EQ(Subsystem->GetRandomPlayerStart(), nullptr);
    APlayerStart* Only = SpawnStart(FVector::ZeroVector);
    Subsystem->AddPlayerStart(Only);
    for (int32 Draw = 0; Draw < 50; ++Draw) EXPECT_EQ(Subsystem->GetRandomPlayerStart(), Only);

    APlayerStart* Second = SpawnStart(FVector(100.0, 0.0, 0.0), FName(TEXT("Cave")));
    APlayerStart* Third = SpawnStart(FVector(200.0, 0.0, 0.0), FName(TEXT("Cave")));
    Subsystem->AddPlayerStart(Second);
    Subsystem->AddPlayerStart(Third);
    TSet<APlayerStart*> Drawn;
    std::srand(7);
    // If the three starts are equally likely, 300 draws miss one of them with a chance of about 3
    // * (2/3)^300, which is practically zero. A count below three therefore means that the pick
    // cannot reach some start.
    for (int32 Draw = 0; Draw < 300; ++Draw)
    {
        APlayerStart* Start = Subsystem->GetRandomPlayerStart();
        ASSERT_TRUE(Start == Only || Start == Second || Start == Third);
        Drawn.Add(Start);
    }
    EXPECT_EQ(Drawn.Num(), 3);

    // Second and Third carry the same tag, and ten asks all give Second: the order of registration
    // decides here, not chance. A tag that no start carries gives null instead of falling back to
    // some other start.
    for (int32 Ask = 0; Ask < 10; ++Ask) EXPECT_EQ(Subsystem->GetRandomPlayerStartWithTag(FName(TEXT("Cave"))), Second);
    EXPECT_EQ(Subsystem->GetRandomPlayerStartWithTag(FName(TEXT("Meadow"))), nullptr);
}

TEST_F(FPlayerStartSpotTest, SimulatingTheSpawnFlowStopsSpawningButKeepsTheStarts)
{
    StartWorld();
    Subsystem->AddPlayerStart(SpawnStart(FVector::ZeroVector));
    EXPECT_FALSE(URZ_PlayerStartSubsystem::IsSimulatingSpawnFlow());
    EXPECT_TRUE(Subsystem->CanSpawn());
    // The switch takes effect on the next call, without registering anything again. CanSpawn turns
    // false while the list still holds its start, so the two questions must stay separate.
    RZ_PlayerStartCVars::SimulateSpawnFlow->Set(true);
    EXPECT_TRUE(URZ_PlayerStartSubsystem::IsSimulatingSpawnFlow());
    EXPECT_FALSE(Subsystem->CanSpawn());
    EXPECT_TRUE(Subsystem->HasAnyPlayerStarts());
}

TEST_F(FPlayerStartSpotTest, BeforeTheMatchANewStartBecomesTheStartSpotOfPlayersWithoutOne)
{
    StartWorld();
    APlayerController* Unset = SpawnPlayer();
    APlayerController* AtWorldSettings = SpawnPlayer();
    APlayerController* Placed = SpawnPlayer();
    // The engine falls back to the world settings as a start spot when it finds no player start,
    // so this value counts as having none and may be replaced.
    AtWorldSettings->StartSpot = World->GetWorldSettings();
    // Spawned but not added, so it serves as a spot a player already holds and does not count in
    // the list: the two starts expected further down are Start and After.
    APlayerStart* Earlier = SpawnStart(FVector(-50.0, 0.0, 0.0));
    Placed->StartSpot = Earlier;
    ASSERT_FALSE(World->GetAuthGameMode()->HasMatchStarted());

    APlayerStart* Start = SpawnStart(FVector::ZeroVector);
    Subsystem->AddPlayerStart(Start);
    EXPECT_EQ(Unset->StartSpot.Get(), Start);
    EXPECT_EQ(AtWorldSettings->StartSpot.Get(), Start);
    EXPECT_EQ(Placed->StartSpot.Get(), Earlier);

    // Once the match has started, a new start is nobody's start spot.
    World->BeginPlay();
    ASSERT_TRUE(World->GetAuthGameMode()->HasMatchStarted());
    APlayerController* Late = SpawnPlayer();
    APlayerStart* After = SpawnStart(FVector(50.0, 0.0, 0.0));
    Subsystem->AddPlayerStart(After);
    EXPECT_EQ(Subsystem->GetPlayerStarts().Num(), 2);
    EXPECT_NE(Late->StartSpot.Get(), After);
    EXPECT_EQ(Unset->StartSpot.Get(), Start);
}

// With no game mode to ask whether the match has started, AddPlayerStart still has to list the
// start.
TEST_F(FPlayerStartSpotTest, OnAClientAStartExtendsTheListButTouchesNoStartSpot)
{
    StartWorld(NM_Client);
    APlayerStart* Start = SpawnStart(FVector::ZeroVector);
    Subsystem->AddPlayerStart(Start);
    EXPECT_EQ(Subsystem->GetPlayerStarts(), (TArray<APlayerStart*>{Start}));
}

TEST_F(FPlayerStartSpotTest, TheGamesStartRegistersItselfOnceAndWorldBeginPlayCollectsIt)
{
    StartWorld();
    // Registration happens during the spawn, before the world has begun play, so begin play meets
    // a start that is already listed and must not add it twice.
    APlayerStart* Own = SpawnStart(FVector(10.0, 0.0, 0.0), NAME_None, ARZ_PlayerStart::StaticClass());
    APlayerStart* Engine = SpawnStart(FVector(20.0, 0.0, 0.0));
    EXPECT_EQ(Subsystem->GetPlayerStarts(), (TArray<APlayerStart*>{Own})) << "the game's start registers itself; the engine's does not";
    World->BeginPlay();
    EXPECT_EQ(Subsystem->GetPlayerStarts(), (TArray<APlayerStart*>{Own})) << "begin play offers it again; it is listed once";
    Subsystem->AddPlayerStart(Engine);
    EXPECT_EQ(Subsystem->GetPlayerStarts().Num(), 2);
}

// A spawn point whose provider stands for a random player start takes that start's location.
TEST_F(FSpawnPointWorldTest, APlayerStartProviderPlacesTheSpawnPointAtAPlayerStart)
{
    URZ_PlayerStartSubsystem* Starts = World()->GetSubsystem<URZ_PlayerStartSubsystem>();
    ASSERT_NE(Starts, nullptr);
    const FVector StartLocation(400.0, -300.0, 20.0);
    // Added before the actor finishes spawning, because the provider picks its start during that
    // step. With a single start added, the random pick has a known result.
    Starts->AddPlayerStart(World()->SpawnActor<APlayerStart>(APlayerStart::StaticClass(), StartLocation, FRotator::ZeroRotator));

    FActorSpawnParameters Parameters;
    // Deferring holds back the component's start-up until FinishSpawning, which leaves time to set
    // the provider class and the type it reads there.
    Parameters.bDeferConstruction = true;
    ARZ_SpawnPointProviderActor* Actor = World()->SpawnActor<ARZ_SpawnPointProviderActor>(ARZ_SpawnPointProviderActor::StaticClass(), FVector(1.0, 2.0, 3.0),
                                                                                         FRotator::ZeroRotator, Parameters);
    ASSERT_NE(Actor, nullptr);
    Actor->SpawnPointComponent->SpawnPointProviderClass = URZ_PlayerStart_SpawnPointProvider::StaticClass();
    Actor->SpawnPointComponent->DefaultSpawnPointTag = Tag(TEXT("SpawnPoint.Test.Start"));
    Actor->FinishSpawning(FTransform(FVector(1.0, 2.0, 3.0)));
    // The actor stands at (1, 2, 3), so (400, -300, 20) can come only from the provider's start.
    EXPECT_EQ(Actor->SpawnPointComponent->SpawnPointState.Location, StartLocation);
    EXPECT_EQ(Actor->SpawnPointComponent->GetSpawnPoint(), Starts->GetPlayerStarts()[0]);
}
