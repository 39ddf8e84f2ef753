/*
 * Runs the fog-of-war activation task in real worlds and checks what it leaves behind: the fog
 * actor's size and grid, the mask texture and the map material's mask parameter. StartFogTask
 * starts a task and counts its finishes in an FFogTaskRun. The fixture gives the game state's map
 * manager known figures and binds a static reader that hands the task those figures and a
 * material, so teardown has to unbind it. The tests outside the fixture make bare worlds for a
 * start before the game state and for a world without fog, and load the content task.
 */
#include "Engine/AssetManager.h"
#include "Engine/EngineLoop.h"
#include "Engine/Texture2D.h"
#include "Engine/World.h"
#include "Map/GeneratedMap/RZ_GeneratedWorldMapManager.h"
#include "Game/TarnwickGameMode.h"
#include "Game/TarnwickGameState.h"
#include "GameFlow/RZ_ActivateFogOfWarTask.h"
#include "Logging/LogCapture.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "RZ_FogOfWarSubsystem.h"
#include "RZ_FogOfWarSubsystemActor.h"
#include "UObject/GarbageCollection.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <limits>

// Fixes the game state class to ATarnwickGameState, which the fixture asks the world for and whose
// MapManager it fills.
class ATwFogTaskGameMode : public ATarnwickGameMode
{
    DECLARE_CLASS(ATwFogTaskGameMode, ATarnwickGameMode)

public:
    ATwFogTaskGameMode() { GameStateClass = ATarnwickGameState::StaticClass(); }
};
IMPLEMENT_CLASS(ATwFogTaskGameMode);

namespace
{
// Compared with the captured log, so it has to stay the same as the message the fog logs at Error
// level.
const TCHAR* const GFogTaskInitError = TEXT("Cannot initialize fog of war with invalid actor or dimensions.");

// A task started in a world, counting how often it finishes.
struct FFogTaskRun
{
    URZ_ActivateFogOfWar_Task* Task = nullptr;
    // 0 means the task is still waiting; a second finish would show as 2, so the tests compare
    // with 1 instead of testing a flag.
    int32 Finished = 0;
};

void StartFogTask(UWorld* World, FFogTaskRun& Run)
{
    Run.Task = NewObject<URZ_ActivateFogOfWar_Task>(World);
    // Bound before the start, because a task whose game state is ready finishes inside
    // OnStartTask. The lambda keeps a reference to Run, so Run must outlive any finish the task
    // can still report.
    Run.Task->OnTaskFinishedDelegate.BindLambda([&Run](URZ_Task*) { ++Run.Finished; });
    Run.Task->OnStartTask();
}

// The game's mode and state over the engine loop; the map's material comes through a bound reader.
struct FActivateFogOfWarTaskTest : ::testing::Test
{
    FEngineLoop Loop;
    UWorld* World = nullptr;
    URZ_GeneratedWorldMapManager* Map = nullptr;
    UMaterialInstanceDynamic* MapMaterial = nullptr;

    void SetUp() override
    {
        FEngineLoop::FInitParams Params;
        Params.GameModeClass = ATwFogTaskGameMode::StaticClass();
        ASSERT_TRUE(Loop.Init(Params));
        World = Loop.GetWorld();
        ATarnwickGameState* State = World->GetGameState<ATarnwickGameState>();
        ASSERT_NE(State, nullptr);
        Map = State->MapManager;
        // With the resolution below, these figures give a fog of size 100000 and a grid of 2 *
        // 1024 = 2048.
        Map->MapWorldSize = 100000.0f;
        Map->Resolution = 1024.0f;
        MapMaterial = UMaterialInstanceDynamic::Create(NewObject<UMaterial>(), nullptr);
        // Rooted because the fixture and the reader hold it only by raw pointer, which would not
        // keep it through a garbage collection.
        MapMaterial->AddToRoot();
        UMaterialInstanceDynamic* Material = MapMaterial;
        // The reader belongs to the task class, not to one task, so it serves every task started
        // until it is replaced. It reads the manager when called, so a test can change the map's
        // figures right up to the start.
        URZ_ActivateFogOfWar_Task::SetMapInputsReader([Material](const URZ_GeneratedWorldMapManager& Manager) {
            URZ_ActivateFogOfWar_Task::FMapInputs Inputs;
            Inputs.MapWorldSize = Manager.MapWorldSize;
            Inputs.Resolution = Manager.Resolution;
            Inputs.MapMaterialInstance = Material;
            return Inputs;
        });
    }
    void TearDown() override
    {
        // Unbound first: the static reader would otherwise carry this test's material pointer into
        // later tests.
        URZ_ActivateFogOfWar_Task::SetMapInputsReader({});
        // Null when an assertion ended SetUp early; TearDown runs even then.
        if (MapMaterial) MapMaterial->RemoveFromRoot();
        Loop.Exit();
    }
    URZ_FogOfWarSubsystem* Fog() const { return UWorld::GetSubsystem<URZ_FogOfWarSubsystem>(World); }
};
}

TEST_F(FActivateFogOfWarTaskTest, TheFogTakesTheMapsSizeTwiceItsResolutionAndTheTasksRadiusAndShowsOnTheMap)
{
    FFogTaskRun Run;
    StartFogTask(World, Run);
    // The game state is already there, so the task finishes within the call that starts it.
    EXPECT_EQ(Run.Finished, 1);
    ARZ_FogOfWarSubsystemActor* Actor = Fog()->GetFogOfWarActor();
    ASSERT_NE(Actor, nullptr);
    EXPECT_EQ(Actor->MapSize, 100000);
    EXPECT_EQ(Actor->Buffer.Resolution, 2048);
    // The test sets no radius on the task, so this is the task's own default.
    EXPECT_EQ(Fog()->GetPlayerExploreRadius(), 15000);
    ASSERT_NE(Fog()->GetFogOfWarTexture(), nullptr);
    EXPECT_EQ(MapMaterial->K2_GetTextureParameterValue(TEXT("RevealedAreaMask")), Fog()->GetFogOfWarTexture());
}

TEST_F(FActivateFogOfWarTaskTest, WithoutABoundReaderTheMapsOwnFieldsAreRead)
{
    // Takes away the fixture's reader, so the figures must come from the manager itself.
    URZ_ActivateFogOfWar_Task::SetMapInputsReader({});
    Map->MapWorldSize = 51200.7f;
    Map->Resolution = 256.9f;
    const URZ_ActivateFogOfWar_Task::FMapInputs Inputs = URZ_ActivateFogOfWar_Task::ReadMapInputs(*Map);
    EXPECT_FLOAT_EQ(Inputs.MapWorldSize, 51200.7f);
    EXPECT_FLOAT_EQ(Inputs.Resolution, 256.9f);
    FFogTaskRun Run;
    StartFogTask(World, Run);
    EXPECT_EQ(Run.Finished, 1);
    EXPECT_EQ(Fog()->GetFogOfWarActor()->MapSize, 51200);
    // The resolution is doubled before it is cut to an integer: 256.9 * 2 = 513.8 gives 513, where
    // cutting first would give 512.
    EXPECT_EQ(Fog()->GetFogOfWarActor()->Buffer.Resolution, 513);
}

// Map figures that no integer holds used to be converted as they came (undefined); they now
// saturate, and the fog refuses them with its message.
TEST_F(FActivateFogOfWarTaskTest, MapFiguresNoIntegerHoldsAreRefusedByTheFogAndTheTaskStillFinishes)
{
    struct FRow
    {
        float MapWorldSize;
        float Resolution;
    };
    // The first three rows hold figures outside the integers. The last two fit but are refused as
    // well: 5000 doubles to a grid of 10000, and a size of 0.5 truncates to 0.
    const FRow Rows[] = {
        {std::numeric_limits<float>::quiet_NaN(), 1024.0f}, {-1.0e12f, 1024.0f},
        {100000.0f, std::numeric_limits<float>::infinity()}, {100000.0f, 5000.0f}, {0.5f, 1024.0f},
    };
    for (const FRow& Row : Rows)
    {
        Map->MapWorldSize = Row.MapWorldSize;
        Map->Resolution = Row.Resolution;
        // A new capture for each row, so the message of an earlier row cannot satisfy a later one.
        FLogCapture Capture;
        FFogTaskRun Run;
        StartFogTask(World, Run);
        EXPECT_EQ(Run.Finished, 1) << Row.MapWorldSize << " " << Row.Resolution;
        EXPECT_TRUE(Capture.Contains(GFogTaskInitError, ELogVerbosity::Error)) << Row.MapWorldSize << " " << Row.Resolution;
        // A refused start leaves the fog without a grid, and since the rows share one fog actor
        // this also shows that no earlier row set one.
        EXPECT_EQ(Fog()->GetFogOfWarActor()->Buffer.Resolution, 0);
    }
    // A size past the integers is the largest one the fog can hold.
    Map->MapWorldSize = 1.0e12f;
    // An ordinary resolution again: the same fog actor accepts a valid start after the refusals.
    Map->Resolution = 1024.0f;
    FFogTaskRun Run;
    StartFogTask(World, Run);
    EXPECT_EQ(Fog()->GetFogOfWarActor()->MapSize, std::numeric_limits<int32>::max());
    EXPECT_EQ(Fog()->GetFogOfWarActor()->Buffer.Resolution, 2048);
    // Checks the conversion by itself: it cuts toward zero, so -3.7 gives -3 and not -4, clamps to
    // the integer limits and turns NaN into 0.
    const struct
    {
        double In;
        int32 Out;
    } Figures[] = {{std::numeric_limits<double>::quiet_NaN(), 0}, {1.0e12, std::numeric_limits<int32>::max()},
                   {-1.0e12, std::numeric_limits<int32>::min()}, {2048.9, 2048}, {-3.7, -3}};
    for (const auto& Figure : Figures) EXPECT_EQ(URZ_ActivateFogOfWar_Task::TruncateMapFigure(Figure.In), Figure.Out) << Figure.In;
}

TEST_F(FActivateFogOfWarTaskTest, ADedicatedServerInitializesTheFogButShowsNoMask)
{
    World->SetNetMode(NM_DedicatedServer);
    FFogTaskRun Run;
    StartFogTask(World, Run);
    EXPECT_EQ(Run.Finished, 1);
    EXPECT_EQ(Fog()->GetFogOfWarActor()->Buffer.Resolution, 2048);
    // Looks for the parameter's entry, not its value, so even a null texture written to the
    // material would fail here.
    EXPECT_FALSE(MapMaterial->TextureParameterValues.Contains(TEXT("RevealedAreaMask")));
    // Put back so that the loop shuts down in the mode it was started in.
    World->SetNetMode(NM_Standalone);
}

TEST_F(FActivateFogOfWarTaskTest, AGameStateWithoutAMapManagerLeavesTheFogOffAndFinishes)
{
    ATarnwickGameState* State = World->GetGameState<ATarnwickGameState>();
    // The state itself remains, so the task has nothing to wait for and must finish without a
    // manager.
    State->MapManager->DestroyComponent();
    FFogTaskRun Run;
    StartFogTask(World, Run);
    EXPECT_EQ(Run.Finished, 1);
    EXPECT_EQ(Fog()->GetFogOfWarActor()->Buffer.Resolution, 0);
}

TEST(ActivateFogOfWarTaskEarly, StartedBeforeTheGameStateItWaitsForItAndInitializesOnce)
{
    UWorld* World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("FogTaskMap")));
    ASSERT_NE(World, nullptr);
    // Set before InitWorld, so the world is already a client when its subsystems come up.
    World->SetNetMode(NM_Client);
    World->InitWorld();
    URZ_FogOfWarSubsystem* Fog = UWorld::GetSubsystem<URZ_FogOfWarSubsystem>(World);
    ASSERT_NE(Fog, nullptr);
    FFogTaskRun Run;
    StartFogTask(World, Run);
    EXPECT_EQ(Run.Finished, 0);
    EXPECT_EQ(Fog->GetFogOfWarTexture(), nullptr);

    ATarnwickGameState* State = World->SpawnActor<ATarnwickGameState>();
    ASSERT_NE(State, nullptr);
    State->MapManager->MapWorldSize = 6400.0f;
    State->MapManager->Resolution = 32.0f;
    // Empties the world's game state without finishing the task, so the SetGameState below is what
    // ends the wait.
    World->SetGameStateActor(nullptr);
    EXPECT_EQ(Run.Finished, 0);
    World->SetGameState(State);
    EXPECT_EQ(Run.Finished, 1);
    // A client makes its mask at the size it was asked for until the server's grid arrives.
    ASSERT_NE(Fog->GetFogOfWarTexture(), nullptr);
    EXPECT_EQ(Fog->GetFogOfWarTexture()->GetSizeX(), 64);

    // A second run would make a mask 2 * 16 = 32 wide; the width staying 64 shows that the task
    // reacts to the first game state only.
    State->MapManager->Resolution = 16.0f;
    World->SetGameState(State);
    EXPECT_EQ(Run.Finished, 1);
    EXPECT_EQ(Fog->GetFogOfWarTexture()->GetSizeX(), 64);
    World->DestroyWorld(false);
    CollectGarbage();
}

TEST(ActivateFogOfWarTaskEarly, AWorldWithoutTheFogFinishesAtOnce)
{
    // An editor world has no fog subsystem, which the assertion below confirms before the task
    // starts.
    UWorld* World = UWorld::CreateWorld(EWorldType::Editor, false, FName(TEXT("FogTaskEditorMap")));
    ASSERT_NE(World, nullptr);
    World->InitWorld();
    ASSERT_EQ(UWorld::GetSubsystem<URZ_FogOfWarSubsystem>(World), nullptr);
    FFogTaskRun Run;
    StartFogTask(World, Run);
    EXPECT_EQ(Run.Finished, 1);
    // The task must not leave itself waiting for a game state when there is no fog to set up.
    EXPECT_FALSE(World->GameStateSetEvent.IsBound());
    World->DestroyWorld(false);
    CollectGarbage();
}

TEST(ActivateFogOfWarTaskContent, TheContentTaskIsTheFogTaskWithItsRadius)
{
    // Remembers whether the asset manager was missing, so that the test removes it only if it
    // brought it in.
    const bool bInstalled = !UAssetManager::IsInitialized();
    UAssetManager::InstallAssetManager();
    const URZ_ActivateFogOfWar_Task* Task =
        LoadObject<URZ_ActivateFogOfWar_Task>(nullptr, TEXT("/Game/Tasks/WorldCreation/ActivateFogOfWar.ActivateFogOfWar"));
    ASSERT_NE(Task, nullptr);
    EXPECT_EQ(Task->ExploreRadius, 15000);
    EXPECT_TRUE(Task->IsInUse);
    if (bInstalled) UAssetManager::UninstallAssetManager();
}
