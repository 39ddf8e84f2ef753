// The automated-test controllers: tests read from their settings run in order once the loading screen
// is gone, end by their script or their time limit, and the run ends once with 0 or -1.

#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "Gauntlet/TarnwickGauntletControllerBase.h"
#include "GauntletModule.h"
#include "LoadingProcessInterface.h"
#include "LoadingScreenManager.h"
#include "Logging/LogCapture.h"
#include "Misc/Paths.h"
#include "ScriptHost.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

// Holds the loading screen up while it wants to.
class UTwGauntletTestLoader : public UObject, public ILoadingProcessInterface
{
    DECLARE_CLASS(UTwGauntletTestLoader, UObject)

public:
    UTwGauntletTestLoader() = default;
    bool ShouldShowLoadingScreen(FString& OutReason) const override
    {
        OutReason = TEXT("Gauntlet test");
        return bWants;
    }
    bool bWants = false;
};
IMPLEMENT_CLASS(UTwGauntletTestLoader)
    .Implements<ULoadingProcessInterface, ILoadingProcessInterface>();

// Where the script tests tell what they did.
class UTwGauntletTestSink : public UObject
{
    DECLARE_CLASS(UTwGauntletTestSink, UObject)

public:
    static void Note(const FString& What) { Notes.push_back(What); }
    static inline std::vector<FString> Notes;
};
IMPLEMENT_CLASS(UTwGauntletTestSink).Function("Note", &UTwGauntletTestSink::Note, FUNC_BlueprintCallable, {"What"});

namespace
{
const char* const TestScripts = R"(
    class UPassTest : UTarnwickGauntletStateTest
    {
        void ReceiveBeginTest() override { TwGauntletTestSink::Note("pass"); TestFinished(true, "done"); }
    }
    class UFailTest : UTarnwickGauntletStateTest
    {
        void ReceiveBeginTest() override
        {
            TwGauntletTestSink::Note("fail");
            TestFinished(false, "broken");
            TestFinished(true, "fine after all");
        }
    }
    class UIdleTest : UTarnwickGauntletStateTest
    {
        void ReceiveBeginTest() override { TwGauntletTestSink::Note("idle"); }
        void ReceiveTick(float DeltaTime, float TimeInCurrentState) override { TwGauntletTestSink::Note("tick"); }
    }
)";

class FGauntletControllerTest : public ::testing::Test
{
protected:
    FEngineLoop Loop;
    FScriptHost Host;
    ULoadingScreenManager* Manager = nullptr;
    UTwGauntletTestLoader* Loader = nullptr;
    FName Map;
    TArray<int32> Ended;
    FDelegateHandle EndedHandle;
    // Each test's saved-data folder of its own: a benchmark's profilers write their files there.
    std::string Saved;
    FString PreviousSaved;

    void SetUp() override
    {
        char Template[] = "/tmp/tarnwick-gauntlet-XXXXXX";
        ASSERT_NE(mkdtemp(Template), nullptr);
        Saved = Template;
        PreviousSaved = FPaths::ProjectSavedDir();
        FPaths::SetProjectSavedDir(FString((Saved + "/").c_str()));
        UTwGauntletTestSink::Notes.clear();
        FGauntletTestFramework::Get().Reset();
        EndedHandle = FGauntletTestFramework::Get().OnTestEnded().AddLambda([this](int32 Code) { Ended.Add(Code); });
        ASSERT_TRUE(Loop.Init({}));
        Map = FName(*Loop.GetWorld()->GetMapName());
        Manager = Loop.GetGameInstance()->GetSubsystem<ULoadingScreenManager>();
        ASSERT_NE(Manager, nullptr);
        Loader = NewObject<UTwGauntletTestLoader>();
        Loader->AddToRoot();
        Manager->RegisterLoadingProcessor(Loader);
        ASSERT_TRUE(Host.LoadModuleSource(TEXT("GauntletTests"), TEXT("GauntletTests.as"), TestScripts));
    }
    void TearDown() override
    {
        FGauntletTestFramework::Get().OnTestEnded().Remove(EndedHandle);
        FGauntletTestFramework::Get().Reset();
        Manager->UnregisterLoadingProcessor(Loader);
        Loader->RemoveFromRoot();
        Loop.Exit();
        FPaths::SetProjectSavedDir(PreviousSaved);
        std::error_code Error;
        std::filesystem::remove_all(Saved, Error);
    }
    void ShowLoadingScreen(bool bShow)
    {
        Loader->bWants = bShow;
        Manager->UpdateLoadingScreen();
        ASSERT_EQ(Manager->GetLoadingScreenDisplayStatus(), bShow);
    }
    // A test of this world's map (another map when asked) of the script class.
    FGauntletControllerData Entry(const TCHAR* ScriptClass, float Seconds, const TCHAR* MapName = nullptr) const
    {
        FGauntletControllerData Data;
        const FString Name = MapName ? FString(MapName) : Map.ToString();
        Data.World = TSoftObjectPtr<UWorld>(FSoftObjectPath(FString::Printf(TEXT("/Game/Maps/%s.%s"), *Name, *Name)));
        Data.StateTest = ScriptClass ? Host.FindScriptClass(ScriptClass) : nullptr;
        Data.MaxTimeInStateSeconds = Seconds;
        return Data;
    }
    // A controller of the class with these tests, told of this world as the framework tells it.
    template <typename ControllerType = URZ_GauntletController_CollectPSO>
    ControllerType* Run(const TArray<FGauntletControllerData>& Tests)
    {
        ControllerType* Controller = NewObject<ControllerType>(Loop.GetGameInstance());
        UTarnwickGauntletControllerSettings* Settings = NewObject<UTarnwickGauntletControllerSettings>(Controller);
        Settings->OwningGauntlet = ControllerType::StaticClass();
        Settings->GauntletControllerData = Tests;
        Controller->GauntletSettings = Settings;
        Controller->InitializeTests();
        Controller->OnPreMapChange(Loop.GetWorld());
        Controller->OnPostMapChange(Loop.GetWorld());
        FGauntletTestFramework::Get().SetCurrentState(Map);
        Controller->OnStateChange(NAME_None, Map);
        return Controller;
    }
    void Tick(UTarnwickGauntletControllerBase& Controller, int32 Frames, float DeltaTime)
    {
        for (int32 Frame = 0; Frame < Frames; ++Frame) Controller.OnTick(DeltaTime);
    }
};
}

// The run's exit code for each kind of test list: every test passed, one failed (and a success
// after it changes nothing), one ran out of time (a benchmark's counts as passed), none to run.
TEST_F(FGauntletControllerTest, EachRunEndsOnceWithTheExitCodeOfItsTests)
{
    struct FCase
    {
        const char* Name;
        TArray<FGauntletControllerData> Tests;
        bool bBenchmark;
        int32 ExitCode;
        std::vector<FString> Notes;
        const TCHAR* Reason;
    };
    const FCase Cases[] = {
        {"all pass", {Entry(TEXT("UPassTest"), 5.0f), Entry(TEXT("UPassTest"), 5.0f)}, false, 0, {TEXT("pass"), TEXT("pass")}, TEXT("TestFinished: done")},
        {"second fails", {Entry(TEXT("UPassTest"), 5.0f), Entry(TEXT("UFailTest"), 5.0f), Entry(TEXT("UPassTest"), 5.0f)}, false, -1,
         {TEXT("pass"), TEXT("fail")}, TEXT("TestFailed: broken")},
        {"time out", {Entry(TEXT("UIdleTest"), 1.0f), Entry(TEXT("UPassTest"), 5.0f)}, false, -1, {TEXT("idle")}, TEXT("TestFailed: Max time reached")},
        {"benchmark time", {Entry(TEXT("UIdleTest"), 1.0f), Entry(TEXT("UPassTest"), 5.0f)}, true, 0, {TEXT("idle"), TEXT("pass")},
         TEXT("TestFinished: done")},
        {"nothing to run", {}, false, -1, {}, TEXT("No tests to run")},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        UTwGauntletTestSink::Notes.clear();
        Ended.Reset();
        FGauntletTestFramework::Get().Reset();
        FLogCapture Capture;
        UTarnwickGauntletControllerBase* Controller = Case.bBenchmark ? static_cast<UTarnwickGauntletControllerBase*>(Run<UTarnwickGauntletController_Benchmark>(Case.Tests))
                                                                      : Run(Case.Tests);
        Tick(*Controller, 12, 0.1f);
        ASSERT_EQ(Ended.Num(), 1);
        EXPECT_EQ(Ended[0], Case.ExitCode);
        EXPECT_EQ(FGauntletTestFramework::Get().GetExitCode().Get(99), Case.ExitCode);
        EXPECT_EQ(Controller->GetRunResult(), Case.ExitCode == 0 ? ETarnwickGauntletResult::Passed : ETarnwickGauntletResult::Failed);
        std::vector<FString> Ran;
        for (const FString& Note : UTwGauntletTestSink::Notes)
        {
            if (Note != TEXT("tick")) Ran.push_back(Note);
        }
        EXPECT_EQ(Ran, Case.Notes);
        EXPECT_TRUE(Capture.Contains(FName("LogTarnwick"), ELogVerbosity::Display,
                                     *FString::Printf(TEXT("EndTest: %s ExitCode: %d Reason: %s"), *Controller->GetName(), Case.ExitCode, Case.Reason)));
        // Ended is ended: more frames and finishes change nothing.
        Tick(*Controller, 20, 0.1f);
        EXPECT_EQ(Ended.Num(), 1);
    }
}

// An entry that cannot run ends the run with -1, naming what is wrong with it.
TEST_F(FGauntletControllerTest, AnInvalidEntryEndsTheRunWithItsProblem)
{
    FGauntletControllerData NoWorld = Entry(TEXT("UPassTest"), 5.0f);
    NoWorld.World = nullptr;
    struct FCase
    {
        FGauntletControllerData Data;
        const TCHAR* Problem;
    };
    const FCase Cases[] = {
        {NoWorld, TEXT("Invalid world!")},
        {Entry(nullptr, 5.0f), TEXT("Invalid StateTest!")},
        {Entry(TEXT("UPassTest"), 0.0f), TEXT("MaxTimeInStateSeconds not larger than zero!")},
        {Entry(TEXT("UPassTest"), -2.0f), TEXT("MaxTimeInStateSeconds not larger than zero!")},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Problem);
        Ended.Reset();
        FGauntletTestFramework::Get().Reset();
        FLogCapture Capture;
        // The invalid test comes after a good one, which runs first.
        Run({Entry(TEXT("UPassTest"), 5.0f), Case.Data});
        ASSERT_EQ(Ended.Num(), 1);
        EXPECT_EQ(Ended[0], -1);
        EXPECT_TRUE(Capture.Contains(FName("LogTarnwick"), ELogVerbosity::Error, Case.Problem));
        EXPECT_TRUE(Capture.Contains(TEXT("Reason: Invalid NextTestData")));
    }
}

// Two tests of one map are two tests; they run in the order of the settings, the second beginning
// as soon as the first ends.
TEST_F(FGauntletControllerTest, TestsOfOneMapAreEachRunInTheirOrder)
{
    UTarnwickGauntletControllerBase* Controller =
        Run<UTarnwickGauntletController_Benchmark>({Entry(TEXT("UIdleTest"), 0.5f), Entry(TEXT("UPassTest"), 5.0f)});
    EXPECT_EQ(Controller->TestData.Num(), 2);
    EXPECT_EQ(Controller->GetTestMaps().Num(), 1);
    EXPECT_EQ(Controller->TestData[0].StateName, Map);
    Tick(*Controller, 3, 0.1f);
    EXPECT_TRUE(Ended.IsEmpty());
    EXPECT_EQ(UTwGauntletTestSink::Notes.back(), TEXT("tick")) << "a running test hears the frames";
    Tick(*Controller, 3, 0.1f);
    ASSERT_EQ(Ended.Num(), 1);
    EXPECT_EQ(Ended[0], 0);
    EXPECT_EQ(UTwGauntletTestSink::Notes.front(), TEXT("idle"));
    EXPECT_EQ(UTwGauntletTestSink::Notes.back(), TEXT("pass"));
}

// A test waits for the loading screen to go and its time does not count meanwhile; a test that never
// began fails on its limit even where running out of time passes.
TEST_F(FGauntletControllerTest, ATestBeginsOnceTheLoadingScreenIsGoneAndOneThatNeverBeganFails)
{
    ShowLoadingScreen(true);
    UTarnwickGauntletControllerBase* Controller = Run({Entry(TEXT("UPassTest"), 1.0f)});
    ASSERT_NE(Controller->Test, nullptr);
    Tick(*Controller, 30, 0.1f);
    EXPECT_TRUE(UTwGauntletTestSink::Notes.empty());
    EXPECT_EQ(Controller->Test->GetElapsedTime(), 0.0f);
    EXPECT_TRUE(Ended.IsEmpty());
    ShowLoadingScreen(false);
    EXPECT_EQ(UTwGauntletTestSink::Notes, std::vector<FString>{TEXT("pass")});
    ASSERT_EQ(Ended.Num(), 1);
    EXPECT_EQ(Ended[0], 0);

    // A benchmark test made but never begun (no state change ever began it) runs out its limit.
    Ended.Reset();
    FGauntletTestFramework::Get().Reset();
    UTarnwickGauntletController_Benchmark* Benchmark = NewObject<UTarnwickGauntletController_Benchmark>(Loop.GetGameInstance());
    Benchmark->GauntletSettings = NewObject<UTarnwickGauntletControllerSettings>(Benchmark);
    // Its map is another one: it waits for that map, which never comes.
    Benchmark->GauntletSettings->GauntletControllerData = {Entry(TEXT("UIdleTest"), 0.5f, TEXT("Elsewhere"))};
    Benchmark->InitializeTests();
    FGauntletTestFramework::Get().SetCurrentState(Map);
    ASSERT_TRUE(Benchmark->StartNextTest(Map));
    EXPECT_FALSE(Benchmark->Test->HasBegun());
    FLogCapture Capture;
    Tick(*Benchmark, 6, 0.1f);
    ASSERT_EQ(Ended.Num(), 1);
    EXPECT_EQ(Ended[0], -1);
    EXPECT_TRUE(Capture.Contains(TEXT("TestFailed: Max time reached before the test began")));
}

// Settings that cannot be found end the run; the settings and the controller share their id.
TEST_F(FGauntletControllerTest, SettingsAreFoundByTheControllersClassOrTheRunEnds)
{
    UTarnwickGauntletControllerSettings* Settings = NewObject<UTarnwickGauntletControllerSettings>();
    EXPECT_FALSE(Settings->GetPrimaryAssetId().IsValid());
    Settings->OwningGauntlet = UTarnwickGauntletController_SpawnCharacter::StaticClass();
    UTarnwickGauntletController_SpawnCharacter* Controller = NewObject<UTarnwickGauntletController_SpawnCharacter>(Loop.GetGameInstance());
    EXPECT_EQ(Settings->GetPrimaryAssetId(), Controller->GetPrimaryAssetId());
    EXPECT_EQ(Controller->GetPrimaryAssetId().PrimaryAssetType, FPrimaryAssetType(TEXT("TarnwickGauntlet")));
    FLogCapture Capture;
    Controller->OnInit();
    ASSERT_EQ(Ended.Num(), 1);
    EXPECT_EQ(Ended[0], -1);
    EXPECT_TRUE(Capture.Contains(TEXT("Reason: Couldn't find AssetId")));
}

// The profilers run from the first state change to the end of the run: a CSV capture and a trace
// for a benchmark, nothing where profiling is off.
TEST_F(FGauntletControllerTest, TheProfilersCaptureTheRunAsTheControllerAsks)
{
    {
        UTarnwickGauntletControllerBase* Benchmark = Run<UTarnwickGauntletController_Benchmark>({Entry(TEXT("UIdleTest"), 0.3f)});
        EXPECT_TRUE(Benchmark->bProfiling);
        Tick(*Benchmark, 5, 0.1f);
        EXPECT_FALSE(Benchmark->bProfiling);
        ASSERT_FALSE(Benchmark->CsvFile.IsEmpty());
        ASSERT_FALSE(Benchmark->TraceFile.IsEmpty());
        EXPECT_TRUE(std::filesystem::exists(Benchmark->CsvFile.ToStdString()));
        EXPECT_TRUE(std::filesystem::exists(Benchmark->TraceFile.ToStdString()));
        EXPECT_TRUE(FPaths::GetCleanFilename(Benchmark->CsvFile).StartsWith(TEXT("TarnwickGauntletController_Benchmark_")));
        EXPECT_TRUE(FPaths::IsUnderDirectory(Benchmark->CsvFile, FString(Saved.c_str()))) << *Benchmark->CsvFile;
    }
    Ended.Reset();
    FGauntletTestFramework::Get().Reset();
    FLogCapture Capture;
    UTarnwickGauntletControllerBase* Collect = Run({Entry(TEXT("UPassTest"), 1.0f)});
    EXPECT_TRUE(Capture.Contains(TEXT("Skipping profiling")));
    EXPECT_TRUE(Collect->CsvFile.IsEmpty() && Collect->TraceFile.IsEmpty());
    EXPECT_FALSE(Capture.Contains(TEXT("Stopping the profiler")));
}
