/*
 * Drives automated test runs: a controller loads the settings asset for its class, turns the
 * entries into a queue of maps with a test each, and runs them one after the other. State changes
 * start profiling and create a test, which begins once the loading screen is down and is then
 * ticked until it reports an end or its time runs out. Both ends meet in FinishTest, which starts
 * the next test or closes the run through EndRun. RunResult guards the whole: once it is set, no
 * further test starts.
 */
#include "Gauntlet/TarnwickGauntletControllerBase.h"

#include "Engine/AssetManager.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "FunctionLibraries/TarnwickEngineBlueprintFunctionLibrary.h"
#include "HAL/IConsoleManager.h"
#include "Kismet/GameplayStatics.h"
#include "LoadingScreenManager.h"
#include "ProfilingCapture.h"
#include "ProfilingDebugging/CsvProfiler.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectionBuilder.h"
#include "World/RZ_MutatorSubsystem.h"
#include "World/RZ_MutatorSyncActor.h"

#include <ctime>

IMPLEMENT_ENUM(ETarnwickGauntletResult)
    .Value("None", ETarnwickGauntletResult::None)
    .Value("Passed", ETarnwickGauntletResult::Passed)
    .Value("Failed", ETarnwickGauntletResult::Failed);

IMPLEMENT_STRUCT(FGauntletControllerData)
    .Property("World", &ThisStruct::World, CPF_Edit | CPF_BlueprintVisible)
    .Property("StateTest", &ThisStruct::StateTest, CPF_Edit | CPF_BlueprintVisible)
    .Property("StateName", &ThisStruct::StateName, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("MaxTimeInStateSeconds", &ThisStruct::MaxTimeInStateSeconds, CPF_Edit | CPF_BlueprintVisible);

IMPLEMENT_CLASS(UTarnwickGauntletControllerSettings)
    .Property("OwningGauntlet", &ThisClass::OwningGauntlet, CPF_Edit)
    .Property("GauntletControllerData", &ThisClass::GauntletControllerData, CPF_Edit)
    .Property("Id", &ThisClass::Id, CPF_EditConst);

IMPLEMENT_CLASS(UTarnwickGauntletStateTest)
    .Function("GetGauntletSettings", &ThisClass::GetGauntletSettings, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("TestFinished", &ThisClass::TestFinished, FUNC_BlueprintCallable, {"IsSuccess", "Reason"})
    .Event("ReceiveBeginTest", &ThisClass::ReceiveBeginTest_Implementation, FUNC_BlueprintEvent)
    .Event("ReceiveOnPostMapChange", &ThisClass::ReceiveOnPostMapChange_Implementation, FUNC_BlueprintEvent, {"World"})
    .Event("ReceiveTick", &ThisClass::ReceiveTick_Implementation, FUNC_BlueprintEvent, {"DeltaTime", "TimeInCurrentState"});

IMPLEMENT_CLASS(UTarnwickGauntletControllerBase)
    .Property("Test", &ThisClass::Test, CPF_BlueprintVisible)
    .Property("GauntletSettings", &ThisClass::GauntletSettings, CPF_Transient)
    .Property("bStartNextTestOnOtherMap", &ThisClass::bStartNextTestOnOtherMap, CPF_Edit)
    .Property("ProfilingFlags", &ThisClass::ProfilingFlags, CPF_Edit)
    .Property("TraceFileName", &ThisClass::TraceFileName, CPF_Edit)
    .Property("TraceChannels", &ThisClass::TraceChannels, CPF_Edit)
    .Property("bPassOnTimeLimit", &ThisClass::bPassOnTimeLimit, CPF_Edit)
    .Function("OnLoadingScreenVisibilityChanged", &ThisClass::OnLoadingScreenVisibilityChanged, FUNC_BlueprintCallable, {"bNewVisibility"});

IMPLEMENT_CLASS(URZ_GauntletController_GameFlowClient);
IMPLEMENT_CLASS(URZ_GauntletController_GameFlowHost);
IMPLEMENT_CLASS(URZ_GauntletController_BenchmarkNightlyClient);
IMPLEMENT_CLASS(URZ_GauntletController_BenchmarkNightlyHost);
IMPLEMENT_CLASS(URZ_GauntletController_CollectPSO);
IMPLEMENT_CLASS(UTarnwickGauntletController_Benchmark);
IMPLEMENT_CLASS(UTarnwickGauntletController_SpawnCharacter);

namespace
{
// Null without a game instance or without the subsystem. BeginWhenShown then does nothing, while
// OnTick goes on as if no screen were shown.
ULoadingScreenManager* LoadingScreenOf(const UTarnwickGauntletControllerBase& Controller)
{
    UGameInstance* GameInstance = Controller.GetGameInstance();
    return GameInstance ? GameInstance->GetSubsystem<ULoadingScreenManager>() : nullptr;
}

FString LocalTimeStamp()
{
    const std::time_t Now = std::time(nullptr);
    std::tm Local{};
    localtime_r(&Now, &Local);
    // The C library counts years from 1900 and months from 0, so a tm_year of 100 and a tm_mon of
    // 0 print as 2000 and 01. The zero padding makes names sort by time.
    return FString::Printf(TEXT("%04d%02d%02d-%02d%02d%02d"), Local.tm_year + 1900, Local.tm_mon + 1, Local.tm_mday, Local.tm_hour, Local.tm_min,
                           Local.tm_sec);
}

void Configure(UTarnwickGauntletControllerBase& Controller, uint8 Flags, bool bNextOnOtherMap, bool bPassOnLimit)
{
    // StartProfiling reads the flags this way: bit 2 is the CSV capture, bit 4 the trace, and a
    // value of exactly 1 skips profiling. So 6 (2 + 4) records both.
    Controller.ProfilingFlags = Flags;
    Controller.bStartNextTestOnOtherMap = bNextOnOtherMap;
    Controller.bPassOnTimeLimit = bPassOnLimit;
}
}

URZ_GauntletController_GameFlowClient::URZ_GauntletController_GameFlowClient()
{
    // Both captures run, and reaching the time limit is a failure: the test has to report its own
    // success.
    Configure(*this, 6, false, false);
}

URZ_GauntletController_GameFlowHost::URZ_GauntletController_GameFlowHost()
{
    Configure(*this, 6, false, false);
}

URZ_GauntletController_BenchmarkNightlyClient::URZ_GauntletController_BenchmarkNightlyClient()
{
    // Here the time limit counts as a pass, provided the test has begun.
    Configure(*this, 6, false, true);
}

URZ_GauntletController_BenchmarkNightlyHost::URZ_GauntletController_BenchmarkNightlyHost()
{
    Configure(*this, 6, false, true);
}

URZ_GauntletController_CollectPSO::URZ_GauntletController_CollectPSO()
{
    // The value 1 turns profiling off. The second argument lets a map outside the test list start
    // the next test in OnPostMapChange.
    Configure(*this, 1, true, false);
}

UTarnwickGauntletController_Benchmark::UTarnwickGauntletController_Benchmark()
{
    Configure(*this, 6, true, true);
}

UTarnwickGauntletController_SpawnCharacter::UTarnwickGauntletController_SpawnCharacter()
{
    // CSV capture without a trace, since bit 4 is not set.
    Configure(*this, 2, true, false);
}

// Settings

FPrimaryAssetId UTarnwickGauntletControllerSettings::GetPrimaryAssetId() const
{
    // The id takes the owning controller class's name, the same name the controller uses in its
    // own GetPrimaryAssetId; that match is how OnInit finds these settings. An owner that is
    // unset, not loaded or not a controller class gives an empty id.
    UClass* Owner = OwningGauntlet.Get();
    if (!Owner || !Owner->IsChildOf(UTarnwickGauntletControllerBase::StaticClass())) return FPrimaryAssetId();
    return FPrimaryAssetId(FPrimaryAssetType(PrimaryAssetType), Owner->GetFName());
}

// State test

void UTarnwickGauntletStateTest::ReceiveBeginTest()
{
    // The event is called by its name, so this text has to match the one registered with .Event
    // above. The same holds for the two events below.
    ProcessEventWithArgs(this, TEXT("ReceiveBeginTest"));
}

void UTarnwickGauntletStateTest::ReceiveOnPostMapChange(UWorld* World)
{
    ProcessEventWithArgs(this, TEXT("ReceiveOnPostMapChange"), World);
}

void UTarnwickGauntletStateTest::ReceiveTick(float DeltaTime, float TimeInCurrentState)
{
    ProcessEventWithArgs(this, TEXT("ReceiveTick"), DeltaTime, TimeInCurrentState);
}

void UTarnwickGauntletStateTest::Begin()
{
    // Beginning twice has no effect, because both a state change and the loading screen's notice
    // can lead here. bBegan stays set after the test ends, which lets OnTick tell a slow test from
    // one that did not begin.
    if (bBegan) return;
    bBegan = true;
    // Set before the event, so a test that finishes inside ReceiveBeginTest is left as not
    // running.
    bRunning = true;
    ReceiveBeginTest();
}

void UTarnwickGauntletStateTest::TestFinished(bool IsSuccess, const FString& Reason)
{
    // The first end is the test's result: a failure is not undone by a later success.
    if (Result != ETarnwickGauntletResult::None) return;
    bRunning = false;
    Result = IsSuccess ? ETarnwickGauntletResult::Passed : ETarnwickGauntletResult::Failed;
    // The controller is reached through a checked pointer; without one, the result is still
    // recorded on the test itself.
    if (UTarnwickGauntletControllerBase* Owner = Controller.Get())
    {
        Owner->FinishTest(this, IsSuccess ? UTarnwickGauntletControllerBase::ExitCodeSuccess : UTarnwickGauntletControllerBase::ExitCodeFailure,
                          Reason);
    }
}

// Controller

FPrimaryAssetId UTarnwickGauntletControllerBase::GetPrimaryAssetId() const
{
    return FPrimaryAssetId(FPrimaryAssetType(UTarnwickGauntletControllerSettings::PrimaryAssetType), GetClass()->GetFName());
}

void UTarnwickGauntletControllerBase::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    // Test and GauntletSettings are reported to the garbage collector here, so they live as long
    // as the controller refers to them.
    UTarnwickGauntletControllerBase* This = static_cast<UTarnwickGauntletControllerBase*>(InThis);
    Collector.AddReferencedObject(This->Test, This);
    Collector.AddReferencedObject(This->GauntletSettings, This);
    Super::AddReferencedObjects(InThis, Collector);
}

void UTarnwickGauntletControllerBase::OnInit()
{
    Super::OnInit();
    LoadSettings(GetPrimaryAssetId());
}

void UTarnwickGauntletControllerBase::LoadSettings(const FPrimaryAssetId& SettingsId)
{
    // This reason stands for two cases: an asset manager that is not up and an id without a path.
    // An asset that fails to load, or is of another class, replaces it below.
    FString Reason = TEXT("Couldn't find AssetId");
    if (UAssetManager::IsInitialized())
    {
        const FSoftObjectPath Path = UAssetManager::Get().GetPrimaryAssetPath(SettingsId);
        if (Path.IsValid())
        {
            // The load is synchronous, so the tests are set up before OnInit returns, or the run
            // has already ended as failed.
            GauntletSettings = Cast<UTarnwickGauntletControllerSettings>(UAssetManager::GetStreamableManager().LoadSynchronous(Path));
            if (GauntletSettings)
            {
                InitializeTests();
                return;
            }
            Reason = TEXT("Loaded GauntletSettings was invalid");
        }
    }
    EndRun(ExitCodeFailure, Reason);
}

void UTarnwickGauntletControllerBase::InitializeTests()
{
    if (!GauntletSettings)
    {
        EndRun(ExitCodeFailure, TEXT("InitializeTests was called with invalid GauntletSettings!"));
        return;
    }
    TestData.Reset();
    PendingTests.Reset();
    TSet<FName> Maps;
    // Each entry is copied, so the state name written below does not change the loaded settings
    // asset.
    for (FGauntletControllerData Entry : GauntletSettings->GauntletControllerData)
    {
        // The state is named after the map's asset name, and this name is what StartNextTest
        // compares with the current state. An entry without a map is not dropped here; it is
        // refused when its turn comes.
        Entry.StateName = FName(*Entry.World.GetAssetName());
        Maps.Add(Entry.StateName);
        // Add returns the entry's index, so PendingTests holds indices into TestData. Three tests
        // give 0, 1, 2, which the loop below turns into 2, 1, 0; Pop in StartNextTest then takes 0
        // first.
        PendingTests.Add(TestData.Add(Entry));
    }
    // The next test is the last element: the settings' first.
    for (int32 Low = 0, High = PendingTests.Num() - 1; Low < High; ++Low, --High) PendingTests.Swap(Low, High);
    // Keeps OnPreMapChange from building the queue again on each map load, which would bring back
    // tests that have already run.
    bTestsInitialized = true;
    SetTestMaps(Maps);
    // Nothing to run is nothing passed.
    if (TestData.IsEmpty()) EndRun(ExitCodeFailure, TEXT("No tests to run"));
}

void UTarnwickGauntletControllerBase::OnPreMapChange(UWorld* World)
{
    Super::OnPreMapChange(World);
    // The mutators are written on every map change, ahead of the load, so the values hold for the
    // map about to come up.
    SetMutatorsForMapLoad(World);
    if (!bTestsInitialized) InitializeTests();
}

void UTarnwickGauntletControllerBase::SetMutatorsForMapLoad(UWorld* World)
{
    UGameInstance* GameInstance = World ? World->GetGameInstance() : nullptr;
    if (URZ_MutatorSubsystem* Mutators = GameInstance ? GameInstance->GetSubsystem<URZ_MutatorSubsystem>() : nullptr)
    {
        // The current values are read first and three of them changed, so the other mutators keep
        // what they had.
        FRZ_Mutators Values = Mutators->GetMutators();
        Values.Seed = 0;
        Values.SkipTutorial = true;
        Values.UsePOICameras = true;
        Mutators->SetMutators(Values);
    }
    if (IConsoleVariable* Threshold = IConsoleManager::Get().FindConsoleVariable(TEXT("t.TargetFrameTimeThreshold")))
    {
        Threshold->Set(TEXT("33.3"));
    }
}

FString UTarnwickGauntletControllerBase::MakeRunName() const
{
    const FString ClassName = GetClass() ? GetClass()->GetName() : FString(TEXT("None"));
    // Class, changelist, branch and local time make up the name, so runs of the same build differ
    // by their time, to the second.
    return FString::Printf(TEXT("%s_%s_%s_%s"), *ClassName, *UTarnwickEngineBlueprintFunctionLibrary::GetCurrentChangelist(),
                           *UTarnwickEngineBlueprintFunctionLibrary::GetBranchName(false), *LocalTimeStamp());
}

void UTarnwickGauntletControllerBase::StartProfiling()
{
    // Leaves bProfiling false, so EndRun has no capture to stop; OnStateChange asks again at the
    // next state and is turned away here again.
    if (ProfilingFlags == 1)
    {
        UE_LOG(LogTarnwick, Display, TEXT("Skipping profiling"));
        return;
    }
    bProfiling = true;
    UE_LOG(LogTarnwick, Display, TEXT("%s: Starting the profiler"), *GetName());
    const FString RunName = MakeRunName();
    // A frame count of -1 sets no end to the capture: it runs until EndRun stops it. The trace
    // below is stopped there too.
    if (ProfilingFlags & 2) FCsvProfiler::Get()->BeginCapture(-1, nullptr, *(RunName + TEXT(".csv")));
    if (ProfilingFlags & 4)
    {
        TraceFileName = RunName;
        FTraceAuxiliary::Get().Start(TraceFileName, TraceChannels);
    }
    UE_LOG(LogTarnwick, Display, TEXT("%s: Profiler started"), *GetName());
}

void UTarnwickGauntletControllerBase::OnStateChange(FName OldState, FName NewState)
{
    Super::OnStateChange(OldState, NewState);
    if (RunResult != ETarnwickGauntletResult::None) return;
    // Profiling starts before the first test is created and goes on across tests, since bProfiling
    // stays set until the run ends.
    if (!bProfiling) StartProfiling();
    // A test made earlier, such as one whose map has just been opened, is kept; the call below
    // then sees to its beginning.
    if (!Test) StartNextTest(NewState);
    BeginWhenShown();
}

void UTarnwickGauntletControllerBase::BeginWhenShown()
{
    ULoadingScreenManager* LoadingScreen = LoadingScreenOf(*this);
    // Also reached for tests that have already begun and states without a test, both of which need
    // nothing more.
    if (!LoadingScreen || !Test || Test->HasBegun()) return;
    if (!LoadingScreen->GetLoadingScreenDisplayStatus())
    {
        BeginTest();
        return;
    }
    // State changes can come several times while the screen is up; the check keeps this controller
    // to a single binding.
    if (!LoadingScreen->OnLoadingScreenVisibilityChangedDelegate().IsBoundToObject(this))
    {
        LoadingScreen->OnLoadingScreenVisibilityChangedDelegate().AddUObject(this, &ThisClass::OnLoadingScreenVisibilityChanged);
    }
}

void UTarnwickGauntletControllerBase::OnLoadingScreenVisibilityChanged(bool bNewVisibility)
{
    // True means the screen has come up, so the wait goes on. On false the test begins and the
    // binding is removed, to be made anew if a later test has to wait.
    if (bNewVisibility) return;
    BeginTest();
    if (ULoadingScreenManager* LoadingScreen = LoadingScreenOf(*this)) LoadingScreen->OnLoadingScreenVisibilityChangedDelegate().RemoveAll(this);
}

void UTarnwickGauntletControllerBase::BeginTest()
{
    if (Test && RunResult == ETarnwickGauntletResult::None) Test->Begin();
}

bool UTarnwickGauntletControllerBase::StartNextTest(FName CurrentState)
{
    // False means that no test was started: none is left, the run is over, or the entry below was
    // invalid. FinishTest relies on this answer to close the run.
    if (PendingTests.IsEmpty() || RunResult != ETarnwickGauntletResult::None) return false;
    CurrentTestIndex = PendingTests.Pop();
    const FGauntletControllerData& Entry = TestData[CurrentTestIndex];
    CurrentTestState = Entry.StateName;
    // The first problem found is the one logged. The time limit is tested as "not larger than
    // zero", which also refuses a value that is not a number.
    const TCHAR* Problem = nullptr;
    if (Entry.World.IsNull()) Problem = TEXT("Invalid world!");
    else if (!Entry.StateTest.Get() || !Entry.StateTest->IsChildOf(UTarnwickGauntletStateTest::StaticClass())) Problem = TEXT("Invalid StateTest!");
    else if (Entry.StateName.IsNone()) Problem = TEXT("Invalid StateName!");
    else if (!(Entry.MaxTimeInStateSeconds > 0.0f)) Problem = TEXT("MaxTimeInStateSeconds not larger than zero!");
    if (Problem)
    {
        UE_LOG(LogTarnwick, Error, TEXT("%s"), Problem);
        // One invalid entry fails the whole run; the tests still pending are not tried.
        EndRun(ExitCodeFailure, TEXT("Invalid NextTestData"));
        return false;
    }
    UTarnwickGauntletStateTest* Made = NewObject<UTarnwickGauntletStateTest>(this, Entry.StateTest.Get());
    Made->Controller = this;
    Made->Settings = GauntletSettings;
    Made->StateName = Entry.StateName;
    Made->TimeLimit = Entry.MaxTimeInStateSeconds;
    // Assigned before the map is opened, so the map change that follows finds a test in place and
    // does not take another from the queue.
    Test = Made;
    // If the current state is not this test's map, the map is opened and beginning is left to the
    // callbacks that follow the load.
    if (CurrentState != CurrentTestState)
    {
        UGameplayStatics::OpenLevel(GetWorld(), FName(*Entry.World.GetLongPackageName()), true);
        return true;
    }
    // Its map is the one loaded: no state change will come to begin it, so it begins as soon as the
    // map shows (a test left waiting would only run out its time).
    BeginWhenShown();
    return true;
}

void UTarnwickGauntletControllerBase::OnPostMapChange(UWorld* World)
{
    Super::OnPostMapChange(World);
    if (RunResult != ETarnwickGauntletResult::None) return;
    const FName Loaded = World ? FName(*World->GetMapName()) : NAME_None;
    const bool bTestMap = TestData.ContainsByPredicate([Loaded](const FGauntletControllerData& Entry) { return Entry.StateName == Loaded; });
    // Covers maps that are not in the list, such as a front end: if the controller allows it and
    // no test exists, the next test is started from there.
    if (!bTestMap && bStartNextTestOnOtherMap && !Test) StartNextTest(GetCurrentState());
    // The test is told of the map even if it has not begun yet, so a handler must not count on
    // ReceiveBeginTest having run.
    if (Test) Test->ReceiveOnPostMapChange(World);
}

void UTarnwickGauntletControllerBase::OnTick(float DeltaTime)
{
    Super::OnTick(DeltaTime);
    if (RunResult != ETarnwickGauntletResult::None) return;
    // Time behind the loading screen is not charged to the test, so a slow load cannot use up its
    // limit.
    if (const ULoadingScreenManager* LoadingScreen = LoadingScreenOf(*this); LoadingScreen && LoadingScreen->GetLoadingScreenDisplayStatus()) return;
    UTarnwickGauntletStateTest* Running = Test;
    if (!Running) return;
    // Counted whether or not the test has begun, so one that fails to begin still ends by its
    // limit instead of holding up the run.
    Running->ElapsedTime += DeltaTime;
    // The limit itself is still allowed: with a limit of 60 and ticks of 0.5, the 120th tick
    // reaches 60 and runs on, and the 121st, at 60.5, ends the test.
    if (Running->ElapsedTime > Running->TimeLimit)
    {
        Running->bRunning = false;
        // A test that never began did not do what it was for; one that ran out of time did not finish,
        // which only a benchmark (running for its time) counts as passing.
        const bool bPassed = Running->bBegan && bPassOnTimeLimit;
        const FString Reason = Running->bBegan ? TEXT("Max time reached") : TEXT("Max time reached before the test began");
        // The result is set here directly, so a TestFinished call that comes later finds it and
        // returns without effect.
        Running->Result = bPassed ? ETarnwickGauntletResult::Passed : ETarnwickGauntletResult::Failed;
        FinishTest(Running, bPassed ? ExitCodeSuccess : ExitCodeFailure, Reason);
        return;
    }
    // False until Begin has run, so a waiting test gets no ticks.
    if (Running->bRunning) Running->ReceiveTick(DeltaTime, static_cast<float>(GetTimeInCurrentState()));
}

void UTarnwickGauntletControllerBase::FinishTest(UTarnwickGauntletStateTest* Finished, int32 ExitCode, const FString& Reason)
{
    // Only the test being run ends it, once.
    if (!Finished || Finished != Test || RunResult != ETarnwickGauntletResult::None) return;
    Test->MarkAsGarbage();
    // Cleared before StartNextTest puts the next test in its place; a late call from the old test
    // then no longer matches Test.
    Test = nullptr;
    const FString Message = FString::Printf(TEXT("%s: %s"), ExitCode == ExitCodeSuccess ? TEXT("TestFinished") : TEXT("TestFailed"), *Reason);
    UE_LOG(LogTarnwick, Display, TEXT("%s"), *Message);
    // A failure ends the run at once, and a success ends it when no test is left. If StartNextTest
    // refused an invalid entry, it has already ended the run as failed, and this EndRun with a
    // success code changes nothing.
    if (ExitCode != ExitCodeSuccess || !StartNextTest(GetCurrentState())) EndRun(ExitCode, Message);
}

void UTarnwickGauntletControllerBase::EndRun(int32 ExitCode, const FString& Reason)
{
    // A run ends once: a later end (a test finishing after a failure) changes nothing.
    if (RunResult != ETarnwickGauntletResult::None) return;
    // Set before the captures are stopped and EndTest is called, so anything that comes back here
    // during those calls is turned away.
    RunResult = ExitCode == ExitCodeSuccess ? ETarnwickGauntletResult::Passed : ETarnwickGauntletResult::Failed;
    UE_LOG(LogTarnwick, Display, TEXT("EndTest: %s ExitCode: %i Reason: %s"), *GetName(), ExitCode, *Reason);
    if (bProfiling)
    {
        UE_LOG(LogTarnwick, Display, TEXT("%s: Stopping the profiler. Reason: %s"), *GetName(), *Reason);
        bProfiling = false;
        // The same flags that started the captures decide which are stopped, so ProfilingFlags
        // must not change during a run. The returned file names are kept on the controller.
        if (ProfilingFlags & 2) CsvFile = FCsvProfiler::Get()->EndCapture();
        if (ProfilingFlags & 4) TraceFile = FTraceAuxiliary::Get().Stop();
    }
    // Comes last, so the captures are stopped and their files noted before the test session is
    // told to end.
    EndTest(ExitCode);
}
