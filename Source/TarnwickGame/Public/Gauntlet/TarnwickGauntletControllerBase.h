#pragma once

#include "CoreMinimal.h"
#include "Engine/DataAsset.h"
#include "GauntletTestController.h"
#include "Templates/SubclassOf.h"
#include "UObject/SoftObjectPtr.h"
#include "UObject/WeakObjectPtrTemplates.h"

class UTarnwickGauntletControllerBase;
class UTarnwickGauntletControllerSettings;
class UWorld;

// The outcome of one automated test, or of a whole run: not known yet, passed or failed. Once known
// it stays: a test that failed cannot pass by a later finish.
enum class ETarnwickGauntletResult : uint8
{
    None,
    Passed,
    Failed,
};
DECLARE_ENUM(ETarnwickGauntletResult)

// The logic of one automated test, derived by scripts: it begins once its map shows (no loading
// screen), hears the frames and its map's changes, and tells its end with TestFinished.
class UTarnwickGauntletStateTest : public UObject
{
    DECLARE_CLASS(UTarnwickGauntletStateTest, UObject)

public:
    UTarnwickGauntletStateTest() = default;

    UTarnwickGauntletControllerSettings* GetGauntletSettings() const { return Settings.Get(); }
    // The test's end: passed or failed with the reason. Only the first end counts.
    void TestFinished(bool IsSuccess, const FString& Reason);

    void ReceiveBeginTest();
    void ReceiveOnPostMapChange(UWorld* World);
    void ReceiveTick(float DeltaTime, float TimeInCurrentState);
    virtual void ReceiveBeginTest_Implementation() {}
    virtual void ReceiveOnPostMapChange_Implementation(UWorld* World) {}
    virtual void ReceiveTick_Implementation(float DeltaTime, float TimeInCurrentState) {}

    bool IsRunning() const { return bRunning; }
    bool HasBegun() const { return bBegan; }
    ETarnwickGauntletResult GetResult() const { return Result; }
    float GetElapsedTime() const { return ElapsedTime; }
    float GetTimeLimit() const { return TimeLimit; }
    FName GetStateName() const { return StateName; }

private:
    friend class UTarnwickGauntletControllerBase;
    // Begins the test: it runs from now on (once).
    void Begin();

    TWeakObjectPtr<UTarnwickGauntletControllerSettings> Settings;
    TWeakObjectPtr<UTarnwickGauntletControllerBase> Controller;
    FName StateName;
    float TimeLimit = 0.0f;
    float ElapsedTime = 0.0f;
    bool bRunning = false;
    bool bBegan = false;
    ETarnwickGauntletResult Result = ETarnwickGauntletResult::None;
};

// One automated test: the map it runs in, the test logic made there (a script class) and its time limit.
struct FGauntletControllerData
{
    DECLARE_STRUCT(FGauntletControllerData)

    TSoftObjectPtr<UWorld> World;
    TSubclassOf<UTarnwickGauntletStateTest> StateTest;
    // The asset name of World, filled in when the tests are read.
    FName StateName;
    float MaxTimeInStateSeconds = 0.0f;
};

// The tests of one controller class, run in array order. Its primary asset id is ("TarnwickGauntlet",
// the controller class's name), so each controller finds its own.
class UTarnwickGauntletControllerSettings : public UPrimaryDataAsset
{
    DECLARE_CLASS(UTarnwickGauntletControllerSettings, UPrimaryDataAsset)

public:
    UTarnwickGauntletControllerSettings() = default;

    static inline const FName PrimaryAssetType = TEXT("TarnwickGauntlet");
    FPrimaryAssetId GetPrimaryAssetId() const override;

    TSubclassOf<UTarnwickGauntletControllerBase> OwningGauntlet;
    TArray<FGauntletControllerData> GauntletControllerData;
    // Shown in the editor; the controllers do not read it.
    FPrimaryAssetId Id;
};

// The game's automated-test controller: reads its tests from its settings asset, runs them one after
// another (travelling to each test's map), starts the profilers around the run, and ends the run with
// exit code 0 when every test passed or -1 at the first failure. A test that reaches its time limit
// fails unless the controller passes tests on their limit (benchmarks, which run for their time); a
// test that never began fails on its limit in every controller. The run ends once, and at once when
// there are no tests.
class UTarnwickGauntletControllerBase : public UGauntletTestController
{
    DECLARE_CLASS(UTarnwickGauntletControllerBase, UGauntletTestController)

public:
    UTarnwickGauntletControllerBase() = default;

    static constexpr int32 ExitCodeSuccess = 0;
    static constexpr int32 ExitCodeFailure = -1;

    void OnInit() override;
    void OnPreMapChange(UWorld* World) override;
    void OnPostMapChange(UWorld* World) override;
    void OnTick(float DeltaTime) override;
    void OnStateChange(FName OldState, FName NewState) override;

    // ("TarnwickGauntlet", the class's name).
    FPrimaryAssetId GetPrimaryAssetId() const;
    void OnLoadingScreenVisibilityChanged(bool bNewVisibility);

    void LoadSettings(const FPrimaryAssetId& SettingsId);
    void InitializeTests();
    // Makes the next pending test (travelling to its map when the state differs); false when there
    // is none or its entry is invalid (which ends the run).
    bool StartNextTest(FName CurrentState);
    void FinishTest(UTarnwickGauntletStateTest* Finished, int32 ExitCode, const FString& Reason);
    void EndRun(int32 ExitCode, const FString& Reason);

    // The name of a run's capture files: controller class, changelist, branch, local time.
    FString MakeRunName() const;
    ETarnwickGauntletResult GetRunResult() const { return RunResult; }

    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

    // Every test in settings order (two tests of one map are two entries).
    TArray<FGauntletControllerData> TestData;
    // The indices of the tests still to run; the next is the last.
    TArray<int32> PendingTests;
    TObjectPtr<UTarnwickGauntletStateTest> Test;
    TObjectPtr<UTarnwickGauntletControllerSettings> GauntletSettings;
    bool bStartNextTestOnOtherMap = true;
    // Exactly 1: no profiling; otherwise 2 adds a CSV capture, 4 a trace file.
    uint8 ProfilingFlags = 2;
    FString TraceFileName = TEXT("UnrealTrace");
    FString TraceChannels = TEXT("Tarnwick");
    FName CurrentTestState;
    int32 CurrentTestIndex = INDEX_NONE;
    bool bTestsInitialized = false;
    bool bProfiling = false;
    // Benchmarks run for their time: a test reaching its limit (once begun) passes.
    bool bPassOnTimeLimit = false;
    // Where the last run's captures went.
    FString CsvFile;
    FString TraceFile;

private:
    void StartProfiling();
    void BeginTest();
    // Begins the test now when no loading screen shows, else once it goes.
    void BeginWhenShown();
    void SetMutatorsForMapLoad(UWorld* World);

    ETarnwickGauntletResult RunResult = ETarnwickGauntletResult::None;
};

// Game-flow checks on a client and on a host: captures with a trace, no next test on other maps.
class URZ_GauntletController_GameFlowClient : public UTarnwickGauntletControllerBase
{
    DECLARE_CLASS(URZ_GauntletController_GameFlowClient, UTarnwickGauntletControllerBase)

public:
    URZ_GauntletController_GameFlowClient();
};

class URZ_GauntletController_GameFlowHost : public UTarnwickGauntletControllerBase
{
    DECLARE_CLASS(URZ_GauntletController_GameFlowHost, UTarnwickGauntletControllerBase)

public:
    URZ_GauntletController_GameFlowHost();
};

// Nightly benchmarks on a client and on a host.
class URZ_GauntletController_BenchmarkNightlyClient : public UTarnwickGauntletControllerBase
{
    DECLARE_CLASS(URZ_GauntletController_BenchmarkNightlyClient, UTarnwickGauntletControllerBase)

public:
    URZ_GauntletController_BenchmarkNightlyClient();
};

class URZ_GauntletController_BenchmarkNightlyHost : public UTarnwickGauntletControllerBase
{
    DECLARE_CLASS(URZ_GauntletController_BenchmarkNightlyHost, UTarnwickGauntletControllerBase)

public:
    URZ_GauntletController_BenchmarkNightlyHost();
};

// Shader-pipeline collection: no profiling.
class URZ_GauntletController_CollectPSO : public UTarnwickGauntletControllerBase
{
    DECLARE_CLASS(URZ_GauntletController_CollectPSO, UTarnwickGauntletControllerBase)

public:
    URZ_GauntletController_CollectPSO();
};

class UTarnwickGauntletController_Benchmark : public UTarnwickGauntletControllerBase
{
    DECLARE_CLASS(UTarnwickGauntletController_Benchmark, UTarnwickGauntletControllerBase)

public:
    UTarnwickGauntletController_Benchmark();
};

class UTarnwickGauntletController_SpawnCharacter : public UTarnwickGauntletControllerBase
{
    DECLARE_CLASS(UTarnwickGauntletController_SpawnCharacter, UTarnwickGauntletControllerBase)

public:
    UTarnwickGauntletController_SpawnCharacter();
};
