#include "Engine/AssetManager.h"
#include "Engine/Engine.h"
#include "Engine/EngineLoop.h"
#include "Game/TarnwickGameMode.h"
#include "GeneratedWorldRun.h"
#include "GameFramework/Pawn.h"
#include "GameFlow/RZ_GameFlowTasks.h"
#include "HAL/IConsoleManager.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "RZ_SaveSubsystem.h"
#include "RZ_VoxelWorldSettings.h"
#include "System/TarnwickHeadlessSession.h"
#include "System/TarnwickSessionWatches.h"
#include "TarnwickGameLog.h"
#include "TempSavedFolder.h"
#include "VoxelWorld.h"
#include "World/RZ_WorldLifecycleSubsystem.h"

#include "Misc/ConfigCacheIni.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace
{
namespace fs = std::filesystem;
using TarnwickSession::FGameFlowStepPrinter;
using TarnwickSession::FWorldSaveWatch;


bool Contains(const std::string& Text, const std::string& Part)
{
    return Text.find(Part) != std::string::npos;
}

int32 CountOf(const std::string& Text, const std::string& Part)
{
    int32 Count = 0;
    for (size_t At = Text.find(Part); At != std::string::npos; At = Text.find(Part, At + Part.size())) ++Count;
    return Count;
}

// A project folder of its own with the project's configuration, whose content holds the world map
// (without a voxel world, so world creation never starts) and an empty world-creation collection, and
// a saved-data folder of its own.
class FHeadlessSessionTest : public ::testing::Test
{
protected:
    FTempSavedFolder Saved{"tw-session-saved"};
    fs::path Root;
    FString PreviousProjectDir;

    void SetUp() override
    {
        std::string Template = (fs::temp_directory_path() / "tw-session-project-XXXXXX").string();
        ASSERT_NE(mkdtemp(Template.data()), nullptr);
        Root = Template;
        PreviousProjectDir = FPaths::ProjectDir();
        // The project's own configuration: class defaults first made during a run keep what they read
        // then, and the tests after it expect the project's values (a run without configuration left
        // the save settings listing no class to save).
        fs::create_directory_symlink(fs::absolute(fs::path(PreviousProjectDir.ToStdString())) / "Config", Root / "Config");
        FPaths::SetProjectDir(FString(Root.string().c_str()) + TEXT("/"));
        WriteFile("Content/Maps/TarnwickWorld.json", TEXT("{\"Actors\": []}"));
        WriteFile("Content/Tasks/WorldCreation.json", TEXT("{\"Class\": \"/Script/RZTasks.RZ_TasksCollection\", \"Properties\": {\"Tasks\": []}}"));
    }

    void TearDown() override
    {
        FPaths::SetProjectDir(PreviousProjectDir);
        // The session read the configuration through the test project's folder into the process's
        // cache; the tests after this one read it from the project's own again.
        GConfig->Reset();
        std::error_code Ignored;
        fs::remove_all(Root, Ignored);
    }

    void WriteFile(const std::string& Relative, const TCHAR* Text) const
    {
        const fs::path File = Root / Relative;
        fs::create_directories(File.parent_path());
        ASSERT_TRUE(FFileHelper::SaveStringToFile(FString(Text), File.string().c_str()));
    }

    static FTarnwickSessionOptions CreateWorldOptions()
    {
        FTarnwickSessionOptions Options;
        Options.Run = ETarnwickSessionRun::CreateWorld;
        Options.bQuiet = true;
        Options.MaxFrames = 30;
        return Options;
    }

    static int32 WorldMetadataFiles()
    {
        const fs::path SaveGames = fs::path(FPaths::ProjectSavedDir().ToStdString()) / "SaveGames";
        int32 Count = 0;
        std::error_code Ignored;
        for (const auto& Entry : fs::recursive_directory_iterator(SaveGames, Ignored))
        {
            if (Entry.path().filename() == "World_Metadata.json") ++Count;
        }
        return Count;
    }
};

// Each way world creation fails ends the session with 1 and its reason, leaves no new world behind,
// and leaves the engine and the game's settings as they were: the next session in the same process
// starts its own engine and fails for its own reason.
TEST_F(FHeadlessSessionTest, FailedWorldCreationsExitWithOneAndPutEverythingBack)
{
    // A world that already exists, for the clash.
    const FString TakenMetadata = URZ_WorldLifecycleSubsystem::GetMetadataFilePath(TEXT("Taken"));
    ASSERT_TRUE(FFileHelper::SaveStringToFile(FString(TEXT("{\"WorldName\":\"Taken\",\"WorldSeed\":5,\"CreationTime\":\"2020.01.01-00.00.00\"}")),
                                              *TakenMetadata));
    struct FCase
    {
        const char* What;
        FString WorldName;
        bool bContinue = false;
        FString Collection = TEXT("WorldCreation");
        const char* Reason;
    };
    const FCase Cases[] = {
        {"a missing collection", TEXT("Fresh"), false, TEXT("NoSuchCollection"), "the task collection 'TasksCollection:NoSuchCollection' was not found"},
        {"a name in use", TEXT("taken"), false, TEXT("WorldCreation"), "a world named 'taken' already exists"},
        {"a name that is no folder", TEXT(".."), false, TEXT("WorldCreation"), "the world name '..' cannot be used"},
        {"a path for a name", TEXT("a/b"), false, TEXT("WorldCreation"), "the world name 'a/b' cannot be used"},
        {"nothing named to continue", TEXT("Nowhere"), true, TEXT("WorldCreation"), "there is no saved world named 'Nowhere' to continue"},
        {"no finish in time", TEXT("Unfinished"), false, TEXT("WorldCreation"), "world creation did not start"},
    };

    ATarnwickGameMode* Mode = GetMutableDefault<ATarnwickGameMode>();
    const TSubclassOf<APawn> PawnBefore = Mode->DefaultPawnClass;
    const bool bSpawnComponentBefore = Mode->SpawnPlayersWithSpawnComponent;
    const FPrimaryAssetId CollectionBefore = GetDefault<URZ_VoxelWorldSettings>()->VoxelTaskCollectionId;
    const float AutoSaveBefore = GetDefault<URZ_LoadGame_Task>()->AutoSaveInterval;
    IConsoleVariable* Probe = IConsoleManager::Get().FindConsoleVariable(TEXT("tw.Voxel.TerrainProbe.Enabled"));
    ASSERT_NE(Probe, nullptr);
    const FString ProbeBefore = Probe->GetString();
    const EConsoleVariableFlags ProbeSetByBefore = Probe->GetSetBy();
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        FTarnwickSessionOptions Options = CreateWorldOptions();
        Options.WorldName = Case.WorldName;
        Options.bContinue = Case.bContinue;
        Options.Collection = Case.Collection;
        Options.MaxFrames = 5;
        Options.AutoSaveSeconds = 3.0;
        const FGeneratedWorldRun Run = RunHeadlessSession(Options);

        EXPECT_EQ(Run.ExitCode, ETarnwickExitCode::Failed);
        EXPECT_TRUE(Contains(Run.Err, std::string("tarnwick: world creation failed: ") + Case.Reason)) << Run.Err;
        EXPECT_FALSE(Contains(Run.Err, "could not start")) << Run.Err;
        EXPECT_EQ(GEngine, nullptr);
        EXPECT_FALSE(UAssetManager::IsInitialized());
        EXPECT_FALSE(static_cast<bool>(AVoxelWorld::GraphSeedSource));
        EXPECT_EQ(GetDefault<URZ_VoxelWorldSettings>()->VoxelTaskCollectionId, CollectionBefore);
        EXPECT_EQ(GetDefault<URZ_LoadGame_Task>()->AutoSaveInterval, AutoSaveBefore);
        EXPECT_EQ(Mode->DefaultPawnClass, PawnBefore);
        EXPECT_EQ(Mode->SpawnPlayersWithSpawnComponent, bSpawnComponentBefore);
        EXPECT_EQ(Probe->GetString(), ProbeBefore);
        EXPECT_EQ(Probe->GetSetBy(), ProbeSetByBefore);
        EXPECT_EQ(WorldMetadataFiles(), 1);
    }
}

TEST_F(FHeadlessSessionTest, ContinuingWithoutAnyWorldFails)
{
    FTarnwickSessionOptions Options = CreateWorldOptions();
    Options.bContinue = true;
    const FGeneratedWorldRun Run = RunHeadlessSession(Options);
    EXPECT_EQ(Run.ExitCode, ETarnwickExitCode::Failed);
    EXPECT_TRUE(Contains(Run.Err, "tarnwick: world creation failed: there is no saved world to continue")) << Run.Err;
}

// A command is one the console knows; one that reports an error, or logs one while it runs, fails.
class FSessionCommandTest : public FHeadlessSessionTest
{
protected:
    FAutoConsoleCommand Command{TEXT("tw.Test.SessionCommand"), TEXT("Answers, reports an error or logs one, as its argument says."),
                                FConsoleCommandWithArgsAndOutputDeviceDelegate::CreateLambda([](const TArray<FString>& Args, FOutputDevice& Ar) {
                                    const FString What = Args.IsEmpty() ? FString() : Args[0];
                                    if (What == TEXT("report")) Ar.Log(ELogVerbosity::Error, FString(TEXT("the command reports an error")));
                                    else if (What == TEXT("log")) UE_LOG(LogTarnwick, Error, TEXT("the command logs an error"));
                                    else Ar.Log(FString(TEXT("the command answers")));
                                })};
};

TEST_F(FSessionCommandTest, CommandsEndTheSessionAsTheyWent)
{
    struct FCase
    {
        const TCHAR* Command;
        ETarnwickExitCode ExitCode;
        const char* Message;
    };
    const FCase Cases[] = {
        {TEXT("tw.Test.SessionCommand"), ETarnwickExitCode::Success, "the command answers"},
        {TEXT("tw.Test.NoSuchCommand"), ETarnwickExitCode::Failed, "tarnwick: unknown command 'tw.Test.NoSuchCommand'"},
        {TEXT("tw.Test.SessionCommand report"), ETarnwickExitCode::Failed, "tarnwick: the command 'tw.Test.SessionCommand report' failed"},
        {TEXT("tw.Test.SessionCommand log"), ETarnwickExitCode::Failed, "tarnwick: the command 'tw.Test.SessionCommand log' failed"},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(TCHAR_TO_UTF8(Case.Command));
        FTarnwickSessionOptions Options;
        Options.Run = ETarnwickSessionRun::CommandsOnly;
        Options.bQuiet = true;
        Options.Commands = {Case.Command};
        const FGeneratedWorldRun Run = RunHeadlessSession(Options);
        EXPECT_EQ(Run.ExitCode, Case.ExitCode);
        EXPECT_TRUE(Contains(Run.Out + Run.Err, Case.Message)) << Run.Out << Run.Err;
    }
}

TEST_F(FSessionCommandTest, ARefusedSettingCreatesNoWorld)
{
    FTarnwickSessionOptions Options = CreateWorldOptions();
    Options.WorldName = TEXT("AfterSettings");
    Options.Commands = {TEXT("voxel.HoldNewStates 0"), TEXT("voxel.HoldNewStates banana"), TEXT("tw.Test.SessionCommand")};
    const FGeneratedWorldRun Run = RunHeadlessSession(Options);
    EXPECT_EQ(Run.ExitCode, ETarnwickExitCode::Failed);
    EXPECT_TRUE(Contains(Run.Err, "tarnwick: the command 'voxel.HoldNewStates banana' failed")) << Run.Err;
    // The settings ran, and then nothing more: no world, so no command that waits for one.
    EXPECT_EQ(CountOf(Run.Out, "the command answers\n"), 0) << Run.Out;
    EXPECT_FALSE(Contains(Run.Err, "world creation failed")) << Run.Err;
    EXPECT_EQ(WorldMetadataFiles(), 0);
}

TEST_F(FSessionCommandTest, ALoudRunEchoesItsCommandsAndSummarisesWhatIsRegistered)
{
    FTarnwickSessionOptions Options;
    Options.Run = ETarnwickSessionRun::CommandsOnly;
    Options.Commands = {TEXT("tw.Test.SessionCommand")};
    const FGeneratedWorldRun Run = RunHeadlessSession(Options);
    EXPECT_EQ(Run.ExitCode, ETarnwickExitCode::Success);
    EXPECT_TRUE(Contains(Run.Out, "\nModules (")) << Run.Out;
    EXPECT_TRUE(Contains(Run.Out, "tw.Test.SessionCommand")) << Run.Out;
    EXPECT_TRUE(Contains(Run.Out, "> tw.Test.SessionCommand\nthe command answers\n")) << Run.Out;
}

// The save watch prints each world file written and counts a failed save against the run; it
// listens only while it lives, and may outlive the engine whose save subsystem it watched.
TEST(SessionSaveWatch, ReportsWorldSavesAndLetsGoOfASubsystemOnlyWhileItIsThere)
{
    const FTempSavedFolder Saved("tw-session-watch");
    FEngineLoop Loop;
    ASSERT_TRUE(Loop.Init({}));
    URZ_SaveSubsystem* Subsystem = URZ_SaveSubsystem::Get();
    ASSERT_NE(Subsystem, nullptr);
    struct FCase
    {
        const TCHAR* Path;
        const TCHAR* Error;
        const char* Printed;
        bool bFailed;
    };
    const FCase Cases[] = {
        {TEXT("/s/SaveGames/W/AutoSave_0/AutoSave_0.json"), TEXT(""), "World saved: AutoSave_0\n", false},
        // A player's file, a local player's own file and the game flow's staging copy are no world saves.
        {TEXT("/s/SaveGames/W/AutoSave_0/ServerPlayerData/player1.json"), TEXT(""), "", false},
        {TEXT("/s/SaveGames/LocalPlayerData/P/P.json"), TEXT(""), "", false},
        {TEXT("/s/SaveGames/W/StagingSave/StagingSave.json"), TEXT(""), "", false},
        {TEXT("/s/SaveGames/W/AutoSave_1/AutoSave_1.json"), TEXT("disk full"), "", true},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(TCHAR_TO_UTF8(Case.Path));
        const FWorldSaveWatch Watch(Subsystem, false);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        Subsystem->OnSaveStarted.Broadcast(FString(Case.Path));
        EXPECT_TRUE(Watch.HasFailed()) << "a save still being written";
        Subsystem->OnSaveFinished.Broadcast(FString(Case.Path), FString(Case.Error));
        const std::string Err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), Case.Printed);
        EXPECT_EQ(Watch.HasFailed(), Case.bFailed);
        EXPECT_EQ(Contains(Err, "tarnwick: the save 'AutoSave_1' failed: disk full"), Case.bFailed) << Err;
    }
    // Gone, it hears nothing more.
    testing::internal::CaptureStdout();
    Subsystem->OnSaveStarted.Broadcast(FString(TEXT("/s/SaveGames/W/AutoSave_2/AutoSave_2.json")));
    Subsystem->OnSaveFinished.Broadcast(FString(TEXT("/s/SaveGames/W/AutoSave_2/AutoSave_2.json")), FString());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    // One still there when the engine exits lets go of nothing: the subsystem went with the engine.
    std::optional<FWorldSaveWatch> Outliving;
    Outliving.emplace(Subsystem, true);
    EXPECT_TRUE(Outliving->IsWatching());
    Loop.Exit();
    EXPECT_FALSE(Outliving->IsWatching());
    Outliving.reset();
}

TEST(SessionGameFlowSteps, PrintsTheGameFlowStepsTheTaskRunnerLogs)
{
    struct FCase
    {
        const TCHAR* Line;
        const TCHAR* Category;
        const char* Printed;
    };
    const FCase Cases[] = {
        {TEXT("Starting Task: RZ_LoadGame_Task"), TEXT("LogRZTasks"), "Game flow: RZ_LoadGame_Task started\n"},
        {TEXT("Finishing Task: Wait For Locations (Duration: 0.002 seconds)"), TEXT("LogRZTasks"), "Game flow: Wait For Locations finished\n"},
        {TEXT("Starting Task: RZ_StartCustomization_Task"), TEXT("LogRZTasks"), "Game flow: RZ_StartCustomization_Task started\n"},
        // Generation stages are no game-flow steps; other categories and other lines are not the runner's.
        {TEXT("Starting Task: World Generation Stage: Begin"), TEXT("LogRZTasks"), ""},
        {TEXT("Starting Task: RZ_LoadGame_Task"), TEXT("LogTarnwick"), ""},
        {TEXT("FRZ_TasksRecord::StartNextTask: Starting task 10/16 in collection 'WorldCreation'."), TEXT("LogRZTasks"), ""},
    };
    FGameFlowStepPrinter Printer;
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(TCHAR_TO_UTF8(Case.Line));
        testing::internal::CaptureStdout();
        Printer.Serialize(Case.Line, ELogVerbosity::Log, FName(Case.Category));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), Case.Printed);
    }
}
}
