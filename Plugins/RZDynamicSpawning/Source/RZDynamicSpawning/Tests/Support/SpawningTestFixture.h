/*
 * Starts a complete engine loop for each test and fills its world with one actor type, one
 * archetype, one budget provider, one resolver and one spawn manager. The provider and resolver
 * share SourceTag and the budget entry uses ArchetypeHandle, which is how a cell's budget leads to
 * spawn locations. Tests add players with AddPlayer, change the budget with SetBudget and move
 * time by ticking Loop. Console variables, save settings and the archetype outlive a test, so
 * SetUp sets them anew and TearDown restores the save settings.
 */
#pragma once

// A running game (engine loop, save subsystem, saves in a folder of their own) with one actor type,
// one archetype, a test provider, resolver and handler, and players placed by the tests.

#include "Async/TaskGraphInterfaces.h"
#include "Budget/RZ_SpatialBudgetSubsystem.h"
#include "Misc/QueuedThreadPool.h"
#include "Components/SceneComponent.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "GameFramework/GameStateBase.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerState.h"
#include "GameplayTagsManager.h"
#include "RZ_ActorTypeSettings.h"
#include "RZ_DynamicSpawningConsoleVariables.h"
#include "RZ_ProximitySpawnManager.h"
#include "RZ_ProximitySpawningSubsystem.h"
#include "RZ_SaveSettings.h"
#include "RZ_SpawnRegistries.h"
#include "SpawningTestTypes.h"
#include "TempSavedFolder.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

#include <cstdlib>

// A pawn that stands where it is put.
class ATwPopulationTestPawn : public APawn
{
    DECLARE_CLASS(ATwPopulationTestPawn, APawn)

public:
    // An actor's location is held by its root component, so without one the pawn could not stand
    // where AddPlayer puts it.
    ATwPopulationTestPawn() { RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root")); }
};

class FSpawningTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fixed seed makes choices drawn from std::rand the same on each run.
        std::srand(1234);
        // Other tests of this executable set the variables from the console.
        RZ_DynamicSpawningCVars::ProximitySpawnManagerCellSize = 30000;
        RZ_DynamicSpawningCVars::ProximitySpawnManagerCellSampleRadius = 1;
        RZ_DynamicSpawningCVars::ProximitySpawnManagerMaxSpawnAttemptsPerCell = -1;
        RZ_DynamicSpawningCVars::BudgetStallCheckInterval = 2.0f;
        RZ_DynamicSpawningCVars::BudgetStuckRequestThreshold = 10.0f;
        RZ_DynamicSpawningCVars::bBudgetDropStuckRequests = false;
        // The spawned actors and the spawning state are saved, as the game's settings list them.
        URZ_SaveSettings* Settings = GetMutableDefault<URZ_SaveSettings>();
        // Kept for TearDown, since the settings are a default object shared by the whole program.
        SavedClasses = Settings->ClassesToSave;
        AddSavedClass(ATwSpawnedTestActor::StaticClass());
        AddSavedClass(URZ_ProximitySpawningSubsystem::StaticClass());
        AddSavedClass(URZ_ProximitySpawnManager::StaticClass(), URZ_ProximitySpawnManager_SaveLoadHandler::StaticClass());
        // The handler table is derived from ClassesToSave, so it is rebuilt after the list
        // changes, here before the loop starts and again in TearDown.
        Settings->RebuildHandlerTable();
        // A fatal failure in SetUp makes the test framework skip the test body but still run
        // TearDown.
        ASSERT_TRUE(Loop.Init(FEngineLoop::FInitParams()));
        World = Loop.GetWorld();
        ASSERT_NE(World, nullptr);
        GameState = World->GetGameState();
        if (!GameState)
        {
            GameState = World->SpawnActor<AGameStateBase>();
            World->SetGameState(GameState);
        }
        // Leaves no players but those a test adds, so the sampled cells depend on the test alone.
        GameState->PlayerArray.Reset();
        TypeTag = MakeTag(TEXT("ActorType.PopulationTest"));
        SourceTag = MakeTag(TEXT("ActorBudgetSource.PopulationTest"));

        Streaming = NewObject<URZ_ActorStreamingSettings>();
        Streaming->PostLoad();
        // An asset of the content, found again by its path after a restart.
        static int32 TypeCount = 0;
        // The counter gives each test a package of its own, such as
        // /Game/Population/AT_PopulationTest1, so a type from an earlier test is not picked up
        // under the same path.
        const FString TypeName = FString::Printf(TEXT("AT_PopulationTest%d"), ++TypeCount);
        Type = NewObject<URZ_ActorTypeSettings>(CreatePackage(*(TEXT("/Game/Population/") + TypeName)), FName(*TypeName), RF_Public);
        Type->Tag = TypeTag;
        Type->StreamingSettings = Streaming;

        // This is the default object of the class, shared by the tests, so the fields they change
        // are set again here.
        Archetype = GetMutableDefault<UTwTestArchetype>();
        Archetype->ActorTypeSettings = Type;
        Archetype->SpawnHandler = UTwTestSpawnHandler::StaticClass();
        Archetype->SpawnConditions.Reset();
        Archetype->BudgetScalers.Reset();
        Archetype->CanRespawn = true;
        Archetype->RespawnTime = 180;

        Budgets = World->GetSubsystem<URZ_SpatialBudgetSubsystem>();
        ASSERT_NE(Budgets, nullptr);
        Provider = NewObject<UTwTestBudgetProvider>(Budgets);
        Provider->ProviderTag = SourceTag;
        Budgets->BudgetProviders = {Provider};
        Resolvers = World->GetSubsystem<URZ_SpatialSpawnResolverSubsystem>();
        ASSERT_NE(Resolvers, nullptr);
        Resolver = NewObject<UTwTestResolver>(Resolvers);
        Resolver->ProviderTag = SourceTag;
        Resolvers->ResolversByTag.Add(SourceTag, Resolver);

        ArchetypeHandle = FRZ_ArchetypeHandle::MakeNew();
        // Needs both Provider and ArchetypeHandle, so it comes after them.
        SetBudget(3);
        Spawning = World->GetSubsystem<URZ_ProximitySpawningSubsystem>();
        ASSERT_NE(Spawning, nullptr);
        Manager = NewObject<URZ_ProximitySpawnManager>(Spawning);
        // The manager is made by hand and listed in the subsystem, where the save and the HUD
        // drawing find it.
        Spawning->ProximitySpawnManagers.Add(Manager);
        Manager->InitializeForActorType(Type);
    }

    void TearDown() override
    {
        RZ_DynamicSpawningCVars::ProximitySpawnManagerCellSampleRadius = 1;
        RZ_DynamicSpawningCVars::ProximitySpawnManagerMaxSpawnAttemptsPerCell = -1;
        RZ_DynamicSpawningCVars::bBudgetDropStuckRequests = false;
        RZ_DynamicSpawningCVars::BudgetStuckRequestThreshold = 10.0f;
        // The loop is shut down while the test's save settings still stand; the original list
        // returns afterwards.
        Loop.Exit();
        URZ_SaveSettings* Settings = GetMutableDefault<URZ_SaveSettings>();
        Settings->ClassesToSave = SavedClasses;
        Settings->RebuildHandlerTable();
    }

    static void AddSavedClass(UClass* Class, UClass* Handler = nullptr)
    {
        FSaveLoadHandlerInfo Info;
        Info.Class = Class;
        if (Handler) Info.Handler = Handler;
        GetMutableDefault<URZ_SaveSettings>()->ClassesToSave.Add(Info);
    }

    static FGameplayTag MakeTag(const TCHAR* Name)
    {
        // The tag has to be registered before it is requested, because a request for an unknown
        // name does not give a valid tag.
        UGameplayTagsManager::Get().AddNativeGameplayTag(FName(Name));
        return FGameplayTag::RequestGameplayTag(FName(Name));
    }

    // The provider's answer: one entry of the test archetype with MaxBudget.
    void SetBudget(int32 MaxBudget)
    {
        // The old entries are cleared first, so calling this again replaces the budget and does
        // not add to it. Budgets that were already answered are not touched.
        Provider->NextList.Entries.Reset();
        Provider->NextList.Entries.Add(ArchetypeHandle, FRZ_CellBudgetListEntry(Archetype, FInstancedStruct(), MaxBudget));
    }

    ATwPopulationTestPawn* AddPlayer(const FVector& Location)
    {
        APlayerState* Player = World->SpawnActor<APlayerState>();
        ATwPopulationTestPawn* Pawn =
            World->SpawnActor<ATwPopulationTestPawn>(ATwPopulationTestPawn::StaticClass(), Location, FRotator::ZeroRotator);
        // Both links are needed: the game state lists the player state, and the player state leads
        // to the pawn and its location.
        Player->SetPawnPrivate(Pawn);
        GameState->AddPlayerState(Player);
        return Pawn;
    }

    FRZ_BudgetEntryHandle EntryOf(FIntPoint Cell) const
    {
        FRZ_BudgetEntryHandle Handle;
        Handle.CellCoordinates = Cell;
        Handle.ProviderTag = SourceTag;
        Handle.ArchetypeHandle = ArchetypeHandle;
        return Handle;
    }

    // An unknown handle is reported as a failure, but the test goes on with an empty record. The
    // result is a copy, so changing it does not change the manager's record.
    FRZ_ActorRecord RecordOf(const FRZ_ActorRecordHandle& Handle) const
    {
        FRZ_ActorRecord Record;
        EXPECT_TRUE(Manager->GetActorRecord(Handle, Record));
        return Record;
    }

    static void SettleSaves()
    {
        // Workers first: they may queue tasks for the game thread, which the next line then runs.
        GThreadPool->WaitForIdle();
        FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
    }

    // Ticks in whole steps and may overshoot: 1.2 seconds in steps of 0.5 takes three ticks and
    // moves the clock by 1.5. The small margin keeps rounding from adding a tick.
    void Advance(float Seconds, float Step = 0.5f)
    {
        for (float Done = 0.0f; Done < Seconds - 0.001f; Done += Step) Loop.Tick(Step);
    }

    // Members are destroyed in reverse order, so the folder declared before Loop outlives it.
    FTempSavedFolder Saved{"tarnwick-population"};
    TSet<FSaveLoadHandlerInfo> SavedClasses;
    FEngineLoop Loop;
    // Belongs to Loop, as do the subsystems below. After Loop.Exit these pointers must be fetched
    // again before use.
    UWorld* World = nullptr;
    AGameStateBase* GameState = nullptr;
    FGameplayTag TypeTag;
    FGameplayTag SourceTag;
    URZ_ActorStreamingSettings* Streaming = nullptr;
    URZ_ActorTypeSettings* Type = nullptr;
    UTwTestArchetype* Archetype = nullptr;
    URZ_SpatialBudgetSubsystem* Budgets = nullptr;
    UTwTestBudgetProvider* Provider = nullptr;
    URZ_SpatialSpawnResolverSubsystem* Resolvers = nullptr;
    UTwTestResolver* Resolver = nullptr;
    // Made once per test and not per budget, so entries from repeated SetBudget calls and the
    // handles from EntryOf agree.
    FRZ_ArchetypeHandle ArchetypeHandle;
    URZ_ProximitySpawningSubsystem* Spawning = nullptr;
    URZ_ProximitySpawnManager* Manager = nullptr;
};
