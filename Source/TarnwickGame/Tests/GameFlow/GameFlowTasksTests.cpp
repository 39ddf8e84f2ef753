/*
 * Starts single game-flow tasks in a running game world and checks when they finish and what they
 * leave behind. A test arranges the world, passes a task class to the fixture's Start and then
 * reads Finished, a running count: a second finished task in the same test brings it to 2. Tasks
 * that end inside Start are checked without a Loop.Tick, while the location wait needs a frame and
 * the customization task a possession. The save tests share one save subsystem, whose outermost
 * save object is both what the load task reads and what it replaces.
 */
#include "Async/TaskGraphInterfaces.h"
#include "Character/RZ_PlayerSpawnComponent.h"
#include "CharacterTestTypes.h"
#include "Components/RZ_CustomizationScreenComponent.h"
#include "Player/TarnwickPlayerController.h"
#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/LevelStreamingDynamic.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "Game/TarnwickGameMode.h"
#include "Game/TarnwickGameState.h"
#include "GameFlow/RZ_GameFlowTasks.h"
#include "GameFlowTestFixture.h"
#include "GameFramework/PlayerController.h"
#include "UObject/ReflectionBuilder.h"
#include "Logging/LogCapture.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "World/TarnwickWorldGenerationConsoleVariables.h"
#include "Misc/QueuedThreadPool.h"
#include "RZ_SaveLoadObject.h"
#include "RZ_SaveSessionComponent.h"
#include "RZ_SaveSubsystem.h"
#include "Save/RZ_AutoSaveComponent.h"
#include "Save/RZ_GameSaveLoadObject.h"
#include "World/RZ_WorldLifecycleSubsystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using FGameFlowTasksTest = FGameFlowTestFixture;

// The order is what matters: load the world's save, put a staging save in its place as outermost,
// then start the autosave. The world's save is written and settled up front so that the task has a
// file to load.
TEST_F(FGameFlowTasksTest, TheLoadGameTaskLoadsTheWorldSaveThenStagesAFreshSaveAndStartsAutosave)
{
    URZ_SaveSubsystem* Saves = URZ_SaveSubsystem::Get();
    FRZ_WorldInfo Info;
    Info.Name = TEXT("Mossbank");
    Info.Seed = 77;
    URZ_WorldLifecycleSubsystem::Get(Loop.GetGameInstance())->SetWorldInfo(Info);
    URZ_GameSaveLoadObject* WorldSave = NewObject<URZ_GameSaveLoadObject>(Saves);
    WorldSave->Initialize(World, TEXT("World"), nullptr, TEXT("Mossbank"));
    WorldSave->Save();
    SettleSaves();
    ASSERT_TRUE(WorldSave->ExistsOnDisk());
    Saves->SetOutermostSaveObject(WorldSave);

    // Sampled inside the save handler, because a check made after the task could not tell a load
    // that completed before staging from one that completed later.
    bool bLoadedWhenStagingStarted = false;
    // Every save the task starts, in order: the staging save, then the autosave's first save.
    TArray<FString> StartedPaths;
    const FDelegateHandle Started = Saves->OnSaveStarted.AddLambda([&](const FString& Path) {
        if (StartedPaths.IsEmpty()) bLoadedWhenStagingStarted = WorldSave->HasLoadCompleted();
        StartedPaths.Add(Path);
    });
    URZ_AutoSaveComponent* AutoSave = World->GetAuthGameMode<ATarnwickGameMode>()->AutoSaveComponent.Get();
    ASSERT_NE(AutoSave, nullptr);
    // Ruled out beforehand, so that the active timer found at the end can be put down to the task.
    ASSERT_FALSE(AutoSave->IsAutoSaveTimerActive());

    Start<URZ_LoadGame_Task>();
    // The handler holds references to this test's locals, so it comes off once the task has run.
    // Saves started after this point are not listed.
    Saves->OnSaveStarted.Remove(Started);
    EXPECT_EQ(Finished, 1);
    EXPECT_TRUE(WorldSave->DidLoadSucceed()) << "the world's save was loaded";
    EXPECT_TRUE(bLoadedWhenStagingStarted) << "the staging save starts only after the load completed";
    URZ_SaveLoadObject* Staging = Saves->GetOutermostSaveObject();
    ASSERT_NE(Staging, nullptr);
    EXPECT_NE(Staging, WorldSave);
    EXPECT_TRUE(Staging->IsA<URZ_GameSaveLoadObject>());
    // Fatal, because entries 0 and 1 are read below and a shorter array would be indexed past its
    // end.
    ASSERT_EQ(StartedPaths.Num(), 2) << "the staging save and one autosave, nothing more";
    EXPECT_TRUE(StartedPaths[0].Contains(TEXT("Staging"))) << *StartedPaths[0];
    EXPECT_TRUE(StartedPaths[0].Contains(TEXT("StagingSave"))) << *StartedPaths[0];
    EXPECT_TRUE(StartedPaths[1].Contains(TEXT("AutoSave_0"))) << *StartedPaths[1];
    SettleSaves();
    EXPECT_TRUE(Staging->ExistsOnDisk());
    // The game mode's autosave runs on the task's interval, rotating through three names.
    EXPECT_TRUE(AutoSave->IsAutoSaveTimerActive());
    EXPECT_FLOAT_EQ(AutoSave->GetAutoSaveInterval(), 150.0f);
    // The first autosave took AutoSave_0, so the rotation now stands at 1.
    EXPECT_EQ(AutoSave->GetNextAutoSaveName(), TEXT("AutoSave_1"));
    const ATarnwickGameState* GameState = World->GetGameState<ATarnwickGameState>();
    ASSERT_NE(GameState, nullptr);
    ASSERT_NE(GameState->SaveSessionComponent, nullptr);
    EXPECT_EQ(GameState->SaveSessionComponent->GetSessionID(), TEXT("Mossbank"));
}

// A failed load stops everything that follows a good one. The task still finishes, so whoever
// waits for it is not held up.
TEST_F(FGameFlowTasksTest, AWorldSaveThatDoesNotLoadIsNeitherStagedNorSavedOver)
{
    URZ_SaveSubsystem* Saves = URZ_SaveSubsystem::Get();
    FRZ_WorldInfo Info;
    Info.Name = TEXT("Bogmoor");
    Info.Seed = 78;
    URZ_WorldLifecycleSubsystem::Get(Loop.GetGameInstance())->SetWorldInfo(Info);
    URZ_GameSaveLoadObject* WorldSave = NewObject<URZ_GameSaveLoadObject>(Saves);
    // AutoSave_0 is also the name a fresh autosave begins with, as the test above shows, so this
    // stands for a world save that an autosave started now could replace.
    WorldSave->Initialize(World, TEXT("AutoSave_0"), nullptr, FString());
    // Cut off inside a string, so it cannot be parsed as JSON. The text is kept for the comparison
    // with the file at the end.
    const FString Damaged = TEXT("{\"half a world");
    ASSERT_TRUE(FFileHelper::SaveStringToFile(Damaged, *WorldSave->GetSaveFilePath()));
    Saves->SetOutermostSaveObject(WorldSave);
    TArray<FString> StartedPaths;
    const FDelegateHandle Started = Saves->OnSaveStarted.AddLambda([&](const FString& Path) { StartedPaths.Add(Path); });
    URZ_AutoSaveComponent* AutoSave = World->GetAuthGameMode<ATarnwickGameMode>()->AutoSaveComponent.Get();
    ASSERT_NE(AutoSave, nullptr);

    FLogCapture Capture;
    Start<URZ_LoadGame_Task>();
    Saves->OnSaveStarted.Remove(Started);
    // Gives a save that might be under way the chance to land, so that the comparison with the
    // file below would notice it.
    SettleSaves();
    EXPECT_EQ(Finished, 1) << "the task still reports its end";
    // Completion and success are separate answers: a load that failed has completed too.
    EXPECT_TRUE(WorldSave->HasLoadCompleted());
    EXPECT_FALSE(WorldSave->DidLoadSucceed());
    EXPECT_TRUE(StartedPaths.IsEmpty()) << "nothing is saved: " << *FString::Join(StartedPaths, TEXT(", "));
    EXPECT_EQ(Saves->GetOutermostSaveObject(), WorldSave) << "no staging save takes its place";
    // Asks for more than an idle timer: the component itself has to report that it cannot
    // autosave.
    EXPECT_FALSE(AutoSave->CanAutoSave());
    EXPECT_FALSE(AutoSave->IsAutoSaveTimerActive());
    EXPECT_TRUE(Capture.Contains(TEXT("URZ_LoadGame_Task: the world save 'AutoSave_0' did not load (Could not read save: ") + WorldSave->GetSaveFilePath() +
                                     TEXT(": it is damaged: it is not a JSON object)."),
                                 ELogVerbosity::Error));
    EXPECT_TRUE(Capture.Contains(TEXT("URZ_LoadGame_Task: no save of the world loads; nothing is saved."), ELogVerbosity::Error));
    FString OnDisk;
    ASSERT_TRUE(FFileHelper::LoadFileToString(OnDisk, *WorldSave->GetSaveFilePath()));
    EXPECT_EQ(OnDisk, Damaged);
}

// The save object is initialised with one world and loaded in another. The load has to work in the
// world the task runs in, since the one given to Initialize is destroyed by then.
TEST_F(FGameFlowTasksTest, ASaveMadeBeforeTravelLoadsIntoTheGameWorld)
{
    URZ_SaveSubsystem* Saves = URZ_SaveSubsystem::Get();
    URZ_GameSaveLoadObject* Written = NewObject<URZ_GameSaveLoadObject>(Saves);
    Written->Initialize(World, TEXT("AutoSave_0"), nullptr, FString());
    Written->Save();
    SettleSaves();
    ASSERT_TRUE(Written->ExistsOnDisk());

    // Hosting from a save makes the save's object in the world it leaves (here a world that is
    // then torn down), before the game map exists.
    UWorld* Left = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("LeftBehind")));
    ASSERT_NE(Left, nullptr);
    // Its outer is the save subsystem, not Left, so the object does not belong to the world that
    // is about to be destroyed.
    URZ_GameSaveLoadObject* FromSave = NewObject<URZ_GameSaveLoadObject>(Saves);
    FromSave->Initialize(Left, TEXT("AutoSave_0"), nullptr, FString());
    Left->DestroyWorld(false);
    Saves->SetOutermostSaveObject(FromSave);

    Start<URZ_LoadGame_Task>();
    EXPECT_EQ(Finished, 1);
    EXPECT_TRUE(FromSave->DidLoadSucceed()) << *FromSave->GetOperationError();
    // After a good load the task starts saves of its own; they are settled before the fixture goes
    // away.
    SettleSaves();
}

// The outermost save has to stay the same object, whatever it was before, and neither a save nor
// the autosave timer may start.
TEST_F(FGameFlowTasksTest, OnAClientTheLoadGameTaskOnlyFinishes)
{
    URZ_SaveSubsystem* Saves = URZ_SaveSubsystem::Get();
    URZ_SaveLoadObject* Before = Saves->GetOutermostSaveObject();
    int32 SavesStarted = 0;
    const FDelegateHandle Started = Saves->OnSaveStarted.AddLambda([&](const FString&) { ++SavesStarted; });
    // Client mode lasts just for Start. The task finishes within that call, so its work is done
    // before the mode is restored.
    World->SetNetMode(NM_Client);
    Start<URZ_LoadGame_Task>();
    World->SetNetMode(NM_Standalone);
    EXPECT_EQ(Finished, 1);
    Saves->OnSaveStarted.Remove(Started);
    EXPECT_EQ(Saves->GetOutermostSaveObject(), Before) << "no staging save on a client";
    EXPECT_EQ(SavesStarted, 0);
    EXPECT_FALSE(World->GetAuthGameMode<ATarnwickGameMode>()->AutoSaveComponent->IsAutoSaveTimerActive());
}

// The task passes the request on and finishes without waiting for the spawn to end. A missing
// component does not keep it from finishing either.
TEST_F(FGameFlowTasksTest, TheSpawnPlayerTaskAsksTheLocalPlayersSpawnComponent)
{
    FString Error;
    ULocalPlayer* Player = ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), 0, Error, true);
    ASSERT_NE(Player, nullptr) << *Error;
    APlayerController* Controller = Player->PlayerController;
    ASSERT_NE(Controller, nullptr);
    // Without a spawn component the task only finishes.
    Start<URZ_SpawnPlayerCharacter_Task>();
    EXPECT_EQ(Finished, 1);

    URZ_PlayerSpawnComponent* Spawn = NewObject<URZ_PlayerSpawnComponent>(Controller, FName("PlayerSpawn"));
    Controller->AddOwnedComponent(Spawn);
    Spawn->RegisterComponent();
    // A component asked before the player state exists waits for it.
    Controller->PlayerState = nullptr;
    // Registering the component starts no spawn by itself, so the change seen below comes from the
    // task.
    EXPECT_FALSE(Spawn->IsSpawnInProgress());
    Start<URZ_SpawnPlayerCharacter_Task>();
    EXPECT_TRUE(Spawn->IsSpawnInProgress()) << "the component was asked";
    EXPECT_EQ(Finished, 2);
}

// Mode 1 ends the wait inside Start. In the default mode the wait first polls on a frame tick, so
// even with 0 levels pending it takes one Loop.Tick to finish.
TEST_F(FGameFlowTasksTest, TheLocationWaitFinishesOnTheFirstPollWithNothingPendingOrAtOnceWhenSkipped)
{
    FLogCapture Log;
    TarnwickWorldGenCVars::WaitForLocationsMode.AsVariable()->Set(1, ECVF_SetByCode);
    Start<URZ_WaitForLocations_Task>();
    // Back to the default as if never set.
    IConsoleVariable* Mode = TarnwickWorldGenCVars::WaitForLocationsMode.AsVariable();
    // A console variable remembers the priority of its last setter and ignores a weaker one. The
    // constructor's is the weakest, so the SetByCode bits have to go first; otherwise the value
    // would stay 1, and the second wait below would be skipped as well.
    Mode->SetFlags(Mode->GetFlags() & ~ECVF_SetByMask);
    Mode->Set(0, ECVF_SetByConstructor);
    Mode->SetFlags(Mode->GetFlags() & ~ECVF_SetByMask);
    EXPECT_EQ(Finished, 1) << "skipped at once";
    EXPECT_TRUE(Log.Contains(TEXT("Wait For Locations skipped (tw.Tasks.WaitForLocations.Mode=1); 0 generation levels still loading.")));

    Start<URZ_WaitForLocations_Task>();
    EXPECT_EQ(Finished, 1) << "the wait polls from the next frame on";
    EXPECT_TRUE(Log.Contains(TEXT("Wait For Locations: waiting for 0 generation levels.")));
    Loop.Tick(1.0f / 30.0f);
    EXPECT_EQ(Finished, 2);
    // The expected text stops at "after", which leaves the rest of the message open.
    EXPECT_TRUE(Log.Contains(TEXT("Wait For Locations: every generation level shown after")));
}

// No Loop.Tick runs between the request and the checks, so the level can only have been shown by
// the task's own start.
TEST_F(FGameFlowTasksTest, TheLevelStreamingWaitReturnsWithTheRequestedLevelShown)
{
    bool bOk = false;
    ULevelStreamingDynamic* Level = ULevelStreamingDynamic::LoadLevelInstance(World, TEXT("/Game/Locations/Campsite/Campsite_Gen"), FVector::ZeroVector,
                                                                              FRotator::ZeroRotator, bOk);
    ASSERT_TRUE(bOk);
    ASSERT_NE(Level, nullptr);
    // Requesting the level does not show it yet. Without this check the test would also pass with
    // a task that does nothing.
    ASSERT_FALSE(Level->IsLevelVisible());
    Start<URZ_WaitForLevelStreaming_Task>();
    EXPECT_EQ(Finished, 1) << "within its start";
    EXPECT_TRUE(Level->IsLevelVisible()) << "the game thread was held until the level was shown";
}

// The task reacts inside the Possess call, so no tick is needed. It looks at what was possessed: a
// plain pawn leaves it waiting, a character ends the wait.
TEST_F(FGameFlowTasksTest, ANewPlayersCustomizationOpensOnceTheControllerHoldsACharacter)
{
    FString Error;
    ULocalPlayer* Player = ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), 0, Error, true);
    ASSERT_NE(Player, nullptr) << *Error;
    ATarnwickPlayerController* Controller = Cast<ATarnwickPlayerController>(Player->PlayerController);
    ASSERT_NE(Controller, nullptr);
    ASSERT_NE(Controller->CustomizationScreenComponent, nullptr);
    Controller->CustomizationScreenComponent->CustomizationWidgetClass =
        TSoftClassPtr<UObject>(FSoftObjectPath(TEXT("/Game/UI/W_Customization.W_Customization_C")));
    // With false, an unknown tag comes back invalid instead of raising an error, hence the IsValid
    // check that follows.
    Controller->CustomizationScreenComponent->LayerTag = FGameplayTag::RequestGameplayTag(TEXT("UI.Layer.Modal"), false);
    ASSERT_TRUE(Controller->CustomizationScreenComponent->LayerTag.IsValid());
    // The new controller may already hold a pawn, which would spoil the wait for the first
    // possession. The local named Start hides the fixture's Start inside this block alone.
    if (APawn* Start = Controller->GetPawn())
    {
        Controller->UnPossess();
        Start->Destroy();
    }

    Start<URZ_StartCustomization_Task>();
    EXPECT_EQ(Finished, 0) << "waits for a character";
    APawn* Plain = World->SpawnActor<APawn>();
    Controller->Possess(Plain);
    EXPECT_EQ(Finished, 0) << "a plain pawn is no character";
    EXPECT_FALSE(Controller->CustomizationScreenComponent->IsScreenOpen());

    ACharacterTestGnome* Gnome = World->SpawnActor<ACharacterTestGnome>();
    ASSERT_NE(Gnome, nullptr);
    Controller->Possess(Gnome);
    EXPECT_EQ(Finished, 1);
    EXPECT_TRUE(Gnome->IsHidden()) << "the gnome is hidden behind the screen";
    EXPECT_TRUE(Controller->CustomizationScreenComponent->IsScreenOpen());

    Controller->CustomizationScreenComponent->CloseCustomizationScreen();
    // If the task were still listening, this second character would raise the count to 2 or open
    // the screen again.
    Controller->Possess(World->SpawnActor<ACharacterTestGnome>());
    EXPECT_EQ(Finished, 1) << "the task let go of the controller";
    EXPECT_FALSE(Controller->CustomizationScreenComponent->IsScreenOpen());
}
