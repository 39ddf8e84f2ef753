/*
 * Runs the spawning subsystem in game worlds and watches it through the debug events: which worlds
 * have it, which managers it makes, when they update and which player locations they work from.
 * The fixture builds a standalone world and notes the manager of every sampling, with the
 * locations and pawns of the latest one. Types are registered with the asset manager before
 * StartSpawning, which makes the managers, updates each one once and starts the repeating timer.
 * Timed updates then come as Advance ticks the world.
 */
#include "Components/SceneComponent.h"
#include "Engine/AssetManager.h"
#include "Engine/URL.h"
#include "Engine/World.h"
#include "GameFramework/GameStateBase.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerState.h"
#include "RZ_ActorTypeSettings.h"
#include "RZ_DynamicSpawningConsoleVariables.h"
#include "RZ_ProximitySpawnDebugEvents.h"
#include "RZ_ProximitySpawnManager.h"
#include "RZ_ProximitySpawningSubsystem.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

// A pawn that stands where it is put.
class ATwSpawningTestPawn : public APawn
{
    DECLARE_CLASS(ATwSpawningTestPawn, APawn)

public:
    // The root component gives the pawn a location. A pawn without one is read as standing at the
    // origin, whatever location it was spawned with.
    ATwSpawningTestPawn() { RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root")); }
};
IMPLEMENT_CLASS(ATwSpawningTestPawn);

namespace
{
// A game world with a game state, a fresh asset manager, and a count of the updates each manager
// ran (through the debug events) with the player locations of the last one.
class FProximitySpawningTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Any earlier asset manager goes first, because its registered types would otherwise gain
        // managers in this test too.
        UAssetManager::UninstallAssetManager();
        ASSERT_NE(UAssetManager::InstallAssetManager(), nullptr);
        World = MakeWorld(EWorldType::Game, NM_Standalone);
        ASSERT_NE(World, nullptr);
        GameState = World->SpawnActor<AGameStateBase>();
        // Player locations are read from the world's game state, so it has to be set before a
        // manager samples.
        World->SetGameState(GameState);
        Subsystem = World->GetSubsystem<URZ_ProximitySpawningSubsystem>();
        ASSERT_NE(Subsystem, nullptr);
        // Managers send their debug events only while this count is above zero.
        ++ProximitySpawnDebugEvents::ListenerCount;
        SampleHandle = ProximitySpawnDebugEvents::OnSampleProximity().AddLambda(
            [this](URZ_ProximitySpawnManager* Manager, const TArray<FVector>& Locations, const TArray<const APawn*>& Pawns) {
            Updates.Add(Manager);
            LastLocations = Locations;
            LastPawns = Pawns;
        });
    }

    void TearDown() override
    {
        // The handler captures the fixture, so it is removed before the fixture is destroyed. The
        // listener count and the update interval are global and are put back for the tests that
        // follow.
        ProximitySpawnDebugEvents::OnSampleProximity().Remove(SampleHandle);
        --ProximitySpawnDebugEvents::ListenerCount;
        RZ_DynamicSpawningCVars::ProximitySpawningUpdateIntervalSeconds = 5.0f;
        if (World && IsValid(World)) World->DestroyWorld(false);
        UAssetManager::UninstallAssetManager();
        CollectGarbage();
    }

    static UWorld* MakeWorld(EWorldType::Type Type, ENetMode NetMode)
    {
        UWorld* Made = UWorld::CreateWorld(Type, false, FName(TEXT("SpawningMap")));
        if (!Made) return nullptr;
        // The net mode is set before InitWorld so that it already holds when the world's
        // subsystems are chosen. A client world must end up without the spawning subsystem.
        Made->SetNetMode(NetMode);
        Made->InitWorld();
        Made->InitializeActorsForPlay(FURL());
        Made->BeginPlay();
        return Made;
    }

    // An actor type in memory and known to the asset manager, as the content scan has it.
    static URZ_ActorTypeSettings* AddType(const TCHAR* Name, bool bEnabled = true)
    {
        const FString Path = FString(TEXT("/Game/Spawning/")) + Name;
        // The object has the same name as its package, so its path takes the usual form, such as
        // /Game/Spawning/AT_Deer.AT_Deer.
        URZ_ActorTypeSettings* Type = NewObject<URZ_ActorTypeSettings>(CreatePackage(*Path), FName(Name));
        Type->Enabled = bEnabled;
        UAssetManager::Get().AddPrimaryAsset(Type->GetPrimaryAssetId(), FSoftObjectPath(Type));
        return Type;
    }

    ATwSpawningTestPawn* AddPlayer(const FVector& Location)
    {
        APlayerState* Player = World->SpawnActor<APlayerState>();
        ATwSpawningTestPawn* Pawn = World->SpawnActor<ATwSpawningTestPawn>(ATwSpawningTestPawn::StaticClass(), Location, FRotator::ZeroRotator);
        // A player is found through the game state's array and its pawn through the player state,
        // so both links are needed for the location to count.
        Player->SetPawnPrivate(Pawn);
        GameState->AddPlayerState(Player);
        return Pawn;
    }

    void Advance(float Seconds, float Step = 0.5f)
    {
        // The small margin keeps rounding from adding a step: Advance(1.5) ticks at 0, 0.5 and 1.0
        // and stops at 1.5.
        for (float Done = 0.0f; Done < Seconds - 0.001f; Done += Step) World->Tick(LEVELTICK_All, Step);
    }

    // Counts every sampling since SetUp, including the one made directly by each StartSpawning.
    int32 UpdatesOf(const URZ_ProximitySpawnManager* Manager) const
    {
        int32 Count = 0;
        for (const URZ_ProximitySpawnManager* Updated : Updates) Count += Updated == Manager ? 1 : 0;
        return Count;
    }

    UWorld* World = nullptr;
    AGameStateBase* GameState = nullptr;
    URZ_ProximitySpawningSubsystem* Subsystem = nullptr;
    FDelegateHandle SampleHandle;
    TArray<URZ_ProximitySpawnManager*> Updates;
    TArray<FVector> LastLocations;
    TArray<const APawn*> LastPawns;
};
}

// Each case builds its own world beside the fixture's. The client fails by its net mode and the
// editor world by its type, although the editor world is standalone.
TEST_F(FProximitySpawningTest, OnlyWorldsWithSpawningAuthorityHaveTheSubsystem)
{
    struct FCase
    {
        EWorldType::Type Type;
        ENetMode NetMode;
        bool bExpected;
    };
    const FCase Cases[] = {
        {EWorldType::Game, NM_Standalone, true},   {EWorldType::Game, NM_ListenServer, true}, {EWorldType::Game, NM_DedicatedServer, true},
        {EWorldType::Game, NM_Client, false},      {EWorldType::PIE, NM_Standalone, true},    {EWorldType::Editor, NM_Standalone, false},
    };
    for (const FCase& Case : Cases)
    {
        UWorld* Other = MakeWorld(Case.Type, Case.NetMode);
        ASSERT_NE(Other, nullptr);
        EXPECT_EQ(Other->GetSubsystem<URZ_ProximitySpawningSubsystem>() != nullptr, Case.bExpected)
            << "world type " << static_cast<int>(Case.Type) << ", net mode " << static_cast<int>(Case.NetMode);
        Other->DestroyWorld(false);
    }
}

TEST_F(FProximitySpawningTest, StartingMakesOneManagerPerLoadedEnabledTypeInAssetOrder)
{
    URZ_ActorTypeSettings* Deer = AddType(TEXT("AT_Deer"));
    AddType(TEXT("AT_Trolls"), false);
    URZ_ActorTypeSettings* Gnomes = AddType(TEXT("AT_Gnomes"));
    // Known to the asset manager but not in memory.
    UAssetManager::Get().AddPrimaryAsset(FPrimaryAssetId(URZ_ActorTypeSettings::PrimaryAssetType, FName(TEXT("AT_Unloaded"))),
                                         FSoftObjectPath(TEXT("/Game/Spawning/AT_Unloaded.AT_Unloaded")));

    // Four types are known here, but one is disabled and one is not in memory, so two managers are
    // expected.
    Subsystem->StartSpawning();
    const TArray<TObjectPtr<URZ_ProximitySpawnManager>>& Managers = Subsystem->GetProximitySpawnManagers();
    ASSERT_EQ(Managers.Num(), 2);
    EXPECT_EQ(Managers[0]->GetActorTypeSettings(), Deer);
    EXPECT_EQ(Managers[1]->GetActorTypeSettings(), Gnomes);
    EXPECT_EQ(Managers[0]->GetOuter(), Subsystem);
    EXPECT_EQ(Managers[0]->GetWorld(), World);
    ASSERT_EQ(Updates.Num(), 2) << "every manager updates once at the start";
    EXPECT_EQ(Updates[0], Managers[0].Get());
    EXPECT_EQ(Updates[1], Managers[1].Get());

    // Starting again makes no second set of managers.
    Subsystem->StartSpawning();
    EXPECT_EQ(Subsystem->GetProximitySpawnManagers().Num(), 2);
}

TEST_F(FProximitySpawningTest, ManagersRestoredFromTheSaveAreKept)
{
    AddType(TEXT("AT_Deer"));
    URZ_ProximitySpawnManager* Restored = NewObject<URZ_ProximitySpawnManager>(Subsystem);
    // One manager already in the list is enough to keep StartSpawning from making any, so the
    // enabled type gets none. The restored manager is still updated at the start.
    Subsystem->ProximitySpawnManagers.Add(Restored);
    Subsystem->StartSpawning();
    ASSERT_EQ(Subsystem->GetProximitySpawnManagers().Num(), 1);
    EXPECT_EQ(Subsystem->GetProximitySpawnManagers()[0], Restored);
    EXPECT_EQ(UpdatesOf(Restored), 1);
}

TEST_F(FProximitySpawningTest, UpdatesRepeatOnTheIntervalReadAtTheStart)
{
    URZ_ActorTypeSettings* Deer = AddType(TEXT("AT_Deer"));
    RZ_DynamicSpawningCVars::ProximitySpawningUpdateIntervalSeconds = 2.0f;
    Subsystem->StartSpawning();
    ASSERT_EQ(Subsystem->GetProximitySpawnManagers().Num(), 1);
    const URZ_ProximitySpawnManager* Manager = Subsystem->GetProximitySpawnManagers()[0];
    ASSERT_EQ(Manager->GetActorTypeSettings(), Deer);
    EXPECT_EQ(UpdatesOf(Manager), 1);
    Advance(1.5f);
    EXPECT_EQ(UpdatesOf(Manager), 1) << "the first timed update comes one interval after the start";
    Advance(0.5f);
    EXPECT_EQ(UpdatesOf(Manager), 2);
    // A later change of the setting does not reach the running timer.
    RZ_DynamicSpawningCVars::ProximitySpawningUpdateIntervalSeconds = 0.5f;
    Advance(2.0f);
    EXPECT_EQ(UpdatesOf(Manager), 3);
}

TEST_F(FProximitySpawningTest, StartingAgainRestartsTheTimerInsteadOfAddingOne)
{
    AddType(TEXT("AT_Deer"));
    RZ_DynamicSpawningCVars::ProximitySpawningUpdateIntervalSeconds = 2.0f;
    Subsystem->StartSpawning();
    Subsystem->StartSpawning();
    const URZ_ProximitySpawnManager* Manager = Subsystem->GetProximitySpawnManagers()[0];
    EXPECT_EQ(UpdatesOf(Manager), 2) << "one update per start";
    Advance(6.0f);
    // Two starts give two updates, and one timer adds three in six seconds. A second timer would
    // add three more and make 8.
    EXPECT_EQ(UpdatesOf(Manager), 5) << "one timer: three timed updates in six seconds";
}

TEST_F(FProximitySpawningTest, PlayerLocationsAreThePawnsOfThePlayersInArrayOrder)
{
    AddType(TEXT("AT_Deer"));
    const APawn* First = AddPlayer(FVector(100.0, 200.0, 30.0));
    // A player without a pawn and one whose pawn is dying count for nothing.
    GameState->AddPlayerState(World->SpawnActor<APlayerState>());
    // The pawn is destroyed but its player state stays in the array, so the locations cannot be
    // matched to players by index. The pawn list sent along with them closes that gap.
    AddPlayer(FVector(-5.0, 0.0, 0.0))->Destroy();
    const APawn* Last = AddPlayer(FVector(-400.0, 10.0, 0.0));
    Subsystem->StartSpawning();
    ASSERT_EQ(LastLocations.Num(), 2);
    EXPECT_EQ(LastLocations[0], FVector(100.0, 200.0, 30.0));
    EXPECT_EQ(LastLocations[1], FVector(-400.0, 10.0, 0.0));
    // The event names the pawn of each location, skipped players and all.
    EXPECT_EQ(LastPawns, TArray<const APawn*>({First, Last}));

    // A pawn without a root stands at the origin.
    APlayerState* Rootless = World->SpawnActor<APlayerState>();
    // A plain APawn creates no root component, so it is not skipped like a missing pawn but
    // counted at zero.
    Rootless->SetPawnPrivate(World->SpawnActor<APawn>());
    GameState->AddPlayerState(Rootless);
    // The list starts with a value that belongs to no player. Had it been kept, there would be
    // four entries instead of three.
    TArray<FVector> Locations = {FVector(9.0, 9.0, 9.0)};
    URZ_ProximitySpawnManager::GetPlayerLocations(World, Locations);
    ASSERT_EQ(Locations.Num(), 3) << "the output is cleared first";
    EXPECT_EQ(Locations[2], FVector::ZeroVector);

    // Without a game state the output is left as it is.
    World->SetGameState(nullptr);
    Locations = {FVector(9.0, 9.0, 9.0)};
    URZ_ProximitySpawnManager::GetPlayerLocations(World, Locations);
    ASSERT_EQ(Locations.Num(), 1);
    EXPECT_EQ(Locations[0], FVector(9.0, 9.0, 9.0));
}
