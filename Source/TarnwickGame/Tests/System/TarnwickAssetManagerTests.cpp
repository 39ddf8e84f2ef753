/*
 * Checks the game's asset manager: the order and lifetime of its start-up jobs, the native
 * preloads driven by developer settings, and which loaded assets it keeps from garbage collection.
 * Some tests create a manager directly and call StartInitialLoading by hand; others go through
 * StartEngine, where start-up has already run by the time the manager is returned. The jobs leave
 * their trace in the log and in the fields of a rooted helper object, which the tests read
 * afterwards. Settings, class paths and the project directory are process-wide, so the fixture
 * saves them before a test and restores them after it.
 */
#include "ConfigDefaultObjects.h"
#include "Engine/AssetManager.h"
#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "LoadingScreenManager.h"
#include "Logging/LogCapture.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "Revel/RZ_RevelSubsystem.h"
#include "DeveloperSettings/RZ_RevelDeveloperSettings.h"
#include "System/TarnwickAssetManager.h"
#include "Construction/RZ_StructureGridSettings.h"
#include "GAS/TarnwickGameplayEffectsSettings.h"
#include "TarnwickGameLog.h"
#include "UObject/GarbageCollection.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

// Script-side start-up jobs: each logs its name when it runs and may finish other jobs.
class UTarnwickAssetManagerTestJobs : public UObject
{
    DECLARE_CLASS(UTarnwickAssetManagerTestJobs, UObject)

public:
    UTarnwickAssetManagerTestJobs() = default;

    void JobFirst() { Ran(TEXT("First")); }
    void JobSecond() { Ran(TEXT("Second")); }
    void JobThird() { Ran(TEXT("Third")); }
    // Finishes the job named "First" before it has run.
    void JobFinishFirst()
    {
        Ran(TEXT("FinishFirst"));
        // Acts only when the test has set Manager; otherwise the job just logs its name.
        if (Manager) Manager->FinishStartupJobWithName(FName(TEXT("First")));
    }
    // Asks for the loading screen while running and notes the pending jobs.
    void JobObserve()
    {
        Ran(TEXT("Observe"));
        // The answer and the job list are only meaningful while jobs are running, so they are
        // stored here and compared after StartInitialLoading has returned.
        bObservedShow = Manager && Manager->ShouldShowLoadingScreen(ObservedReason);
        if (Manager) ObservedJobs = Manager->GetStartupJobNames();
    }
    void JobLoadItems()
    {
        Ran(TEXT("LoadItems"));
        // The callback is passed as an object and a function name, so OnItemsLoaded has to stay
        // registered under exactly that name.
        if (Manager) Manager->LoadAndWaitPrimaryAssetTypes(FPrimaryAssetType(TEXT("TarnwickAssetManagerTestItem")), {}, this, FName(TEXT("OnItemsLoaded")));
    }
    // Leaves RunCount alone, since this is a load callback and not a job.
    void OnItemsLoaded() { ++ItemsLoadedCalls; }
    // Adds the job "Added" (which runs JobSecond).
    void JobAddAnother()
    {
        Ran(TEXT("AddAnother"));
        if (Manager)
        {
            FRZ_StartupJobDelegate Delegate;
            Delegate.BindUFunction(this, FName(TEXT("JobSecond")));
            // The new job logs "test job Second" when it runs, which is how the tests tell whether
            // "Added" was run or dropped.
            Manager->K2_AddStartUpJobWithName(FName(TEXT("Added")), Delegate);
        }
    }

    void Ran(const TCHAR* Name)
    {
        // Counts every job run on this object, whichever job it is. The log line below has the
        // form "test job First", and the tests search for that text, so changing its format breaks
        // them.
        ++RunCount;
        UE_LOG(LogTarnwick, Log, TEXT("test job %s"), Name);
    }

    // Stays null unless a test sets it. Jobs that need the manager check for that first.
    UTarnwickAssetManager* Manager = nullptr;
    int32 RunCount = 0;
    int32 ItemsLoadedCalls = 0;
    bool bObservedShow = false;
    FString ObservedReason;
    TArray<FName> ObservedJobs;
};
// Delegates find the jobs by these names. A job method that is not listed here cannot be bound by
// name, and its start-up job would be skipped just as "NoSuchFunction" is in a test below.
IMPLEMENT_CLASS(UTarnwickAssetManagerTestJobs)
    .Function("JobFirst", &ThisClass::JobFirst, FUNC_BlueprintCallable, {})
    .Function("JobSecond", &ThisClass::JobSecond, FUNC_BlueprintCallable, {})
    .Function("JobThird", &ThisClass::JobThird, FUNC_BlueprintCallable, {})
    .Function("JobFinishFirst", &ThisClass::JobFinishFirst, FUNC_BlueprintCallable, {})
    .Function("JobObserve", &ThisClass::JobObserve, FUNC_BlueprintCallable, {})
    .Function("JobLoadItems", &ThisClass::JobLoadItems, FUNC_BlueprintCallable, {})
    .Function("OnItemsLoaded", &ThisClass::OnItemsLoaded, FUNC_BlueprintCallable, {})
    .Function("JobAddAnother", &ThisClass::JobAddAnother, FUNC_BlueprintCallable, {});

// An empty data asset whose class name without the U prefix is the primary asset type that the
// loading tests ask for. Renaming the class means changing those strings too.
class UTarnwickAssetManagerTestItem : public UPrimaryDataAsset
{
    DECLARE_CLASS(UTarnwickAssetManagerTestItem, UPrimaryDataAsset)

public:
    UTarnwickAssetManagerTestItem() = default;
};
IMPLEMENT_CLASS(UTarnwickAssetManagerTestItem);

namespace
{
// Does not check that the function exists; one test relies on this to add a job whose function is
// missing.
FRZ_StartupJobDelegate JobDelegate(UObject* Object, const TCHAR* FunctionName)
{
    FRZ_StartupJobDelegate Delegate;
    Delegate.BindUFunction(Object, FName(FunctionName));
    return Delegate;
}

// The position of the first message containing Text (INDEX_NONE when there is none).
int32 MessageIndex(const FLogCapture& Capture, const TCHAR* Text)
{
    const TArray<FCapturedLogMessage> Messages = Capture.GetMessages();
    for (int32 Index = 0; Index < Messages.Num(); ++Index)
    {
        // Returns the earliest match, so for a message logged several times, such as the one for
        // unset effects, the position is that of its first occurrence.
        if (Messages[Index].Message.Contains(Text)) return Index;
    }
    return INDEX_NONE;
}

// These texts are matched against the manager's log output and have to change together with it.
const TCHAR* const StructureGridUnset = TEXT("Structure Grid actor class is not configured.");
const TCHAR* const RevelUnset = TEXT("Failed to load RevelActor in UTarnwickAssetManager::PreloadRevelMemberActor.");
const TCHAR* const EffectUnset = TEXT("GE in developer settings is null.");
const TCHAR* const StillLoading = TEXT("TarnwickAssetManager is still loading.");

// A project of the test's own (content folder and asset manager class), the preload settings
// cleared for the test and put back after it.
class FTarnwickAssetManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id and the test name give each test its own folder, so test processes
        // running side by side do not delete each other's content. The removal below clears what
        // an earlier run with the same id may have left.
        Root = std::filesystem::temp_directory_path() /
               ("tw_tarnwick_assets_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(Root);
        std::filesystem::create_directories(Root / "Content");
        MakeConfigDefaultObjects();
        PreviousProjectDir = FPaths::ProjectDir();
        // The slash is added because a project directory is expected to end in one, with "Content"
        // appended directly to it.
        FPaths::SetProjectDir(FString(Root.string().c_str()) + TEXT("/"));

        UTarnwickGameplayEffectsSettings* Effects = GetMutableDefault<UTarnwickGameplayEffectsSettings>();
        // The order has to be the same as in EffectFields, because TearDown restores by index:
        // entry 3 is GEDealKnockback in both lists.
        SavedEffects = {Effects->GEModifyStamina, Effects->GEAttackInProgress, Effects->GEDealPostureDamage,
                        Effects->GEDealKnockback, Effects->GEDealHitForceFeedback, Effects->GECharacterTag};
        for (TSoftClassPtr<UObject>* Effect : EffectFields()) Effect->Reset();
        SavedGrid = GetMutableDefault<URZ_StructureGridSettings>()->GridActorClass;
        GetMutableDefault<URZ_StructureGridSettings>()->GridActorClass.Reset();
        SavedRevel = GetMutableDefault<URZ_RevelDeveloperSettings>()->RevelActor;
        GetMutableDefault<URZ_RevelDeveloperSettings>()->RevelActor.Reset();

        Jobs = NewObject<UTarnwickAssetManagerTestJobs>();
        // Jobs is held by a plain pointer that the collector does not see, and some tests collect
        // garbage, so it is rooted until TearDown.
        Jobs->AddToRoot();

        // The preloads' classes as if they were built, so unset settings are missing configuration.
        SavedEffectClassPath = UTarnwickAssetManager::GameplayEffectClassPath;
        SavedRevelClassPath = UTarnwickAssetManager::RevelActorClassPath;
        UTarnwickAssetManager::GameplayEffectClassPath = UObject::StaticClass()->GetPathName();
        UTarnwickAssetManager::RevelActorClassPath = AActor::StaticClass()->GetPathName();
    }
    void TearDown() override
    {
        // The engine goes down before settings and paths are restored, so it never runs on a
        // half-restored state. Tests that never call StartEngine have no running loop and skip
        // this.
        if (Loop.IsRunning()) Loop.Exit();
        // StartEngine writes the class name into the process-wide configuration. It is overwritten
        // here, as otherwise the next test to start an engine would inherit the game's manager.
        GConfig->SetString(TEXT("/Script/Engine.Engine"), TEXT("AssetManagerClassName"), TEXT(""), GEngineIni);
        Jobs->RemoveFromRoot();
        TArray<TSoftClassPtr<UObject>*> Fields = EffectFields();
        for (int32 Index = 0; Index < Fields.Num(); ++Index) *Fields[Index] = SavedEffects[Index];
        GetMutableDefault<URZ_StructureGridSettings>()->GridActorClass = SavedGrid;
        GetMutableDefault<URZ_RevelDeveloperSettings>()->RevelActor = SavedRevel;
        FPaths::SetProjectDir(PreviousProjectDir);
        UTarnwickAssetManager::GameplayEffectClassPath = SavedEffectClassPath;
        UTarnwickAssetManager::RevelActorClassPath = SavedRevelClassPath;
        std::error_code Ignored;
        // The overload taking an error code does not throw, so a folder that cannot be removed
        // does not fail the test.
        std::filesystem::remove_all(Root, Ignored);
    }

    // Returns pointers to the fields of the settings object itself, so a Reset or an assignment
    // through them changes the live settings. SetUp clears and TearDown restores through this one
    // list.
    static TArray<TSoftClassPtr<UObject>*> EffectFields()
    {
        UTarnwickGameplayEffectsSettings* Effects = GetMutableDefault<UTarnwickGameplayEffectsSettings>();
        return {&Effects->GEModifyStamina, &Effects->GEAttackInProgress, &Effects->GEDealPostureDamage,
                &Effects->GEDealKnockback, &Effects->GEDealHitForceFeedback, &Effects->GECharacterTag};
    }

    void Write(const std::string& RelativePath, const FString& Json) const
    {
        const std::filesystem::path File = Root / "Content" / (RelativePath + ".json");
        std::filesystem::create_directories(File.parent_path());
        // A failed assertion returns from Write only. The test is marked as failed, but its body
        // carries on after the call.
        ASSERT_TRUE(FFileHelper::SaveStringToFile(Json, File.string().c_str()));
    }
    // A content class "/Game/<RelativePath>.<Name>_C" deriving from Parent.
    FSoftObjectPath WriteClass(const std::string& RelativePath, const UClass* Parent) const
    {
        Write(RelativePath, FString::Printf(TEXT("{ \"ParentClass\": \"%s\" }"), *Parent->GetPathName()));
        // For "Effects/GE_Knockback" the file is Content/Effects/GE_Knockback.json, the name is
        // "GE_Knockback" and the returned path is "/Game/Effects/GE_Knockback.GE_Knockback_C".
        // Nothing is loaded here; only the path is built.
        const std::string Name = std::filesystem::path(RelativePath).filename().string();
        return FSoftObjectPath(FString(("/Game/" + RelativePath + "." + Name + "_C").c_str()));
    }

    // Starts the engine with the game's asset manager installed from the configuration.
    UTarnwickAssetManager* StartEngine()
    {
        // Has to be set before Init, which creates the asset manager from this entry.
        GConfig->SetString(TEXT("/Script/Engine.Engine"), TEXT("AssetManagerClassName"),
                           *UTarnwickAssetManager::StaticClass()->GetPathName(), GEngineIni);
        // EXPECT is used because ASSERT cannot be used in a function that returns a value. Callers
        // therefore check the returned pointer themselves.
        EXPECT_TRUE(Loop.Init({}));
        return UTarnwickAssetManager::GetPtr();
    }
    void Frame() { Loop.Tick(1.0f / 30.0f); }

    std::filesystem::path Root;
    FString PreviousProjectDir;
    TArray<TSoftClassPtr<UObject>> SavedEffects;
    TSoftClassPtr<ARZ_StructureGridActor> SavedGrid;
    TSoftClassPtr<AActor> SavedRevel;
    FString SavedEffectClassPath;
    FString SavedRevelClassPath;
    UTarnwickAssetManagerTestJobs* Jobs = nullptr;
    // Started only by StartEngine, so a test that creates its own manager works without an engine.
    FEngineLoop Loop;
};
}

TEST_F(FTarnwickAssetManagerTest, NativePreloadsRunFirstThenScriptJobsFromTheLastAdded)
{
    UTarnwickAssetManager* Manager = NewObject<UTarnwickAssetManager>();
    Jobs->Manager = Manager;
    Manager->K2_AddStartUpJobWithName(FName(TEXT("First")), JobDelegate(Jobs, TEXT("JobFirst")));
    Manager->K2_AddStartUpJobWithName(FName(TEXT("Second")), JobDelegate(Jobs, TEXT("JobSecond")));
    // Added last, so it is the first script job to run. At that moment the other two are still
    // pending and show up in the list it records.
    Manager->K2_AddStartUpJobWithName(FName(TEXT("Observe")), JobDelegate(Jobs, TEXT("JobObserve")));

    FLogCapture Capture;
    Manager->StartInitialLoading();

    const int32 Grid = MessageIndex(Capture, StructureGridUnset);
    const int32 Revel = MessageIndex(Capture, RevelUnset);
    const int32 Effect = MessageIndex(Capture, EffectUnset);
    const int32 Observe = MessageIndex(Capture, TEXT("test job Observe"));
    const int32 Second = MessageIndex(Capture, TEXT("test job Second"));
    const int32 First = MessageIndex(Capture, TEXT("test job First"));
    // Checking the first position is enough. INDEX_NONE is -1, so once Grid is known to be 0 or
    // more, any later message that is missing breaks the chain of comparisons: without the Revel
    // message, Grid < -1 is false.
    ASSERT_NE(Grid, INDEX_NONE);
    EXPECT_LT(Grid, Revel);
    EXPECT_LT(Revel, Effect);
    EXPECT_LT(Effect, Observe);
    EXPECT_LT(Observe, Second);
    EXPECT_LT(Second, First);
    // Every unset effect is reported in the game's general category; the two that are not
    // preloaded are not asked about.
    EXPECT_EQ(Capture.Count(EffectUnset), 4);
    EXPECT_TRUE(Capture.Contains(FName(TEXT("LogTarnwick")), ELogVerbosity::Error, EffectUnset));
    EXPECT_TRUE(Capture.Contains(FName(TEXT("LogTarnwickAssetManager")), ELogVerbosity::Error, StructureGridUnset));
    EXPECT_TRUE(Capture.Contains(FName(TEXT("LogTarnwickAssetManager")), ELogVerbosity::Error, RevelUnset));

    // While the jobs ran the loading screen was asked for; the effects preload finished itself,
    // the failed revel preload and the grid preload stayed pending until the end.
    EXPECT_TRUE(Jobs->bObservedShow);
    EXPECT_EQ(Jobs->ObservedReason, FString(StillLoading));
    // Script jobs come first in the order they were added, followed by the native preloads that
    // start-up appended. "Observe" is in the list because a job stays pending while it runs.
    const TArray<FName> Pending = {FName(TEXT("First")), FName(TEXT("Second")), FName(TEXT("Observe")), FName(TEXT("PreloadRevelMemberActor")),
                                   FName(TEXT("PreloadStructureGridClass"))};
    FString Observed;
    for (const FName& Name : Jobs->ObservedJobs) Observed += Name.ToString() + TEXT(" ");
    EXPECT_EQ(Jobs->ObservedJobs, Pending) << *Observed;

    // None of the script jobs finished itself, yet the list is empty: start-up clears whatever is
    // left once all jobs have had their turn.
    EXPECT_TRUE(Manager->GetStartupJobNames().IsEmpty());
    EXPECT_FALSE(Manager->IsRunningStartupJobs());
    FString Reason;
    EXPECT_FALSE(Manager->ShouldShowLoadingScreen(Reason));
    EXPECT_EQ(Manager->GetRevelSubsystemActor(), nullptr);
}

TEST_F(FTarnwickAssetManagerTest, PreloadsOfClassesNotBuiltYetAreReportedAsPendingNotAsErrors)
{
    // Preloaded classes that do not exist yet (an effect base and a Revel actor standing for them):
    // nothing is missing from the configuration, and a run that works logs no error.
    UTarnwickAssetManager::GameplayEffectClassPath = TEXT("/Script/GameplayAbilities.EffectClassNotBuilt");
    UTarnwickAssetManager::RevelActorClassPath = TEXT("/Script/TarnwickGame.RevelActorClassNotBuilt");
    // If either path did resolve to a class, the checks below would say nothing about classes that
    // are not built, so this is settled first.
    ASSERT_EQ(FindObject<UClass>(nullptr, *UTarnwickAssetManager::GameplayEffectClassPath), nullptr);
    ASSERT_EQ(FindObject<UClass>(nullptr, *UTarnwickAssetManager::RevelActorClassPath), nullptr);
    UTarnwickAssetManager* Manager = NewObject<UTarnwickAssetManager>();
    FLogCapture Capture;
    Manager->StartInitialLoading();
    EXPECT_EQ(Capture.Count(EffectUnset), 0);
    EXPECT_EQ(Capture.Count(RevelUnset), 0);
    // An absent class is reported at Log level, with the job's name in front, rather than as an
    // error.
    for (const TCHAR* Job : {TEXT("PreloadGameplayEffects"), TEXT("PreloadRevelMemberActor")})
    {
        EXPECT_TRUE(Capture.Contains(FName(TEXT("LogTarnwickAssetManager")), ELogVerbosity::Log,
                                     FString::Printf(TEXT("%s: pending: "), Job)))
            << Job;
    }
    EXPECT_TRUE(Manager->GetStartupJobNames().IsEmpty());

    // The shipped configuration (Config/DefaultGame.ini) names the native grid and Revel actor
    // classes, which the preloads find.
    UTarnwickAssetManager* Configured = NewObject<UTarnwickAssetManager>();
    GetMutableDefault<URZ_StructureGridSettings>()->GridActorClass = FSoftObjectPath(ARZ_StructureGridActor::StaticClass()->GetPathName());
    // Brings back the path saved in SetUp, in place of the unbuilt class named above. The effect
    // class path is left pointing at an unbuilt class, so effects are still only pending and add
    // nothing to the error count below.
    UTarnwickAssetManager::RevelActorClassPath = SavedRevelClassPath;
    GetMutableDefault<URZ_RevelDeveloperSettings>()->RevelActor = TSoftClassPtr<AActor>(FSoftObjectPath(SavedRevelClassPath));
    // Drops the first manager's messages, so the counts below belong to the second one alone.
    Capture.Clear();
    Configured->StartInitialLoading();
    EXPECT_FALSE(Capture.Contains(StructureGridUnset));
    EXPECT_EQ(Capture.Count(ELogVerbosity::Error), 0);
    EXPECT_EQ(Configured->GetRevelSubsystemActor(), ARZ_RevelSubsystemActor::StaticClass());
}

TEST_F(FTarnwickAssetManagerTest, JobsAreNamedByNameOrTagAndFinishedFromTheLast)
{
    UTarnwickAssetManager* Manager = NewObject<UTarnwickAssetManager>();
    // The second argument keeps a tag that is not registered from being an error. The result is
    // then invalid, and each step that uses the tag is left out.
    const FGameplayTag Tag = FGameplayTag::RequestGameplayTag(FName(TEXT("UI.Layer.Modal")), false);
    Manager->K2_AddStartUpJobWithName(FName(TEXT("Alpha")), JobDelegate(Jobs, TEXT("JobFirst")));
    Manager->K2_AddStartUpJobWithName(FName(TEXT("Beta")), JobDelegate(Jobs, TEXT("JobSecond")));
    Manager->K2_AddStartUpJobWithName(FName(TEXT("Alpha")), JobDelegate(Jobs, TEXT("JobThird")));
    // Native and script jobs share one list, so a native job takes its place in the order of
    // adding.
    Manager->AddStartupJob(FName(TEXT("Native")), []() {});
    if (Tag.IsValid()) Manager->K2_AddStartUpJobWithTag(Tag, JobDelegate(Jobs, TEXT("JobFirst")));

    TArray<FName> Expected = {FName(TEXT("Alpha")), FName(TEXT("Beta")), FName(TEXT("Alpha")), FName(TEXT("Native"))};
    if (Tag.IsValid()) Expected.Add(Tag.GetTagName());
    EXPECT_EQ(Manager->GetStartupJobNames(), Expected);

    // A name that matches no job leaves the list as it was.
    Manager->FinishStartupJobWithName(FName(TEXT("Nobody")));
    EXPECT_EQ(Manager->GetStartupJobNames(), Expected);
    if (Tag.IsValid())
    {
        Manager->FinishStartupJobWithTag(Tag);
        // The tag job was added last and is listed under the tag's name, so removing the last
        // expected entry matches it.
        Expected.Pop();
    }
    // Of two jobs with one name, the later one goes.
    Manager->FinishStartupJobWithName(FName(TEXT("Alpha")));
    // The list Alpha, Beta, Alpha, Native becomes Alpha, Beta, Native. The entry removed is the
    // one at index 2, which was bound to JobThird.
    Expected.RemoveAt(2);
    EXPECT_EQ(Manager->GetStartupJobNames(), Expected);

    FLogCapture Capture;
    Manager->StartInitialLoading();
    // The log shows which Alpha survived. The tag job was also bound to JobFirst but is finished
    // by now, so this message can only come from the first Alpha.
    EXPECT_TRUE(Capture.Contains(TEXT("test job First")));
    EXPECT_TRUE(Capture.Contains(TEXT("test job Second")));
    EXPECT_FALSE(Capture.Contains(TEXT("test job Third")));
}

TEST_F(FTarnwickAssetManagerTest, FinishedJobsAreSkippedAndNoJobRunsTwice)
{
    UTarnwickAssetManager* Manager = NewObject<UTarnwickAssetManager>();
    // Without this JobFinishFirst would have no manager to call, and "First" would run after all.
    Jobs->Manager = Manager;
    Manager->K2_AddStartUpJobWithName(FName(TEXT("First")), JobDelegate(Jobs, TEXT("JobFirst")));
    Manager->K2_AddStartUpJobWithName(FName(TEXT("Second")), JobDelegate(Jobs, TEXT("JobSecond")));
    // Runs first (added last) and finishes a job before it in the list.
    Manager->K2_AddStartUpJobWithName(FName(TEXT("FinishFirst")), JobDelegate(Jobs, TEXT("JobFinishFirst")));

    FLogCapture Capture;
    Manager->StartInitialLoading();
    EXPECT_EQ(Capture.Count(TEXT("test job FinishFirst")), 1);
    EXPECT_EQ(Capture.Count(TEXT("test job Second")), 1);
    EXPECT_EQ(Capture.Count(TEXT("test job First")), 0);
    // FinishFirst and Second make two runs. "First" was still waiting when it was finished, so its
    // turn is passed over.
    EXPECT_EQ(Jobs->RunCount, 2);
}

TEST_F(FTarnwickAssetManagerTest, AJobWhoseObjectIsGoneOrLacksTheFunctionIsSkippedWithoutError)
{
    UTarnwickAssetManager* Manager = NewObject<UTarnwickAssetManager>();
    UTarnwickAssetManagerTestJobs* Gone = NewObject<UTarnwickAssetManagerTestJobs>();
    Manager->K2_AddStartUpJobWithName(FName(TEXT("Gone")), JobDelegate(Gone, TEXT("JobFirst")));
    Manager->K2_AddStartUpJobWithName(FName(TEXT("NoFunction")), JobDelegate(Jobs, TEXT("NoSuchFunction")));
    Manager->K2_AddStartUpJobWithName(FName(TEXT("Unbound")), FRZ_StartupJobDelegate());
    // Marked only after binding, so the delegate was bound to a live object that went away before
    // its job was due.
    Gone->MarkAsGarbage();

    FLogCapture Capture;
    Manager->StartInitialLoading();
    // Covers all three jobs at once, since any helper function that ran would have logged this
    // prefix.
    EXPECT_FALSE(Capture.Contains(TEXT("test job")));
    // Only the unconfigured preloads complain: one grid, one revel, four effects.
    EXPECT_EQ(Capture.Count(ELogVerbosity::Error), 6);
    EXPECT_TRUE(Manager->GetStartupJobNames().IsEmpty());
}

TEST_F(FTarnwickAssetManagerTest, AJobAddedAfterStartUpRunsOnTheNextFrameAndReleasesTheLoadingScreen)
{
    UTarnwickAssetManager* Manager = StartEngine();
    ASSERT_NE(Manager, nullptr);
    ULoadingScreenManager* LoadingScreen = Loop.GetGameInstance()->GetSubsystem<ULoadingScreenManager>();
    ASSERT_NE(LoadingScreen, nullptr);
    // From here on the loading screen asks the manager whether it should be shown. The screen is
    // updated by hand in this test, so each status is read at a known point.
    LoadingScreen->RegisterLoadingProcessor(TScriptInterface<ILoadingProcessInterface>(Manager));
    LoadingScreen->UpdateLoadingScreen();
    // Start-up ended inside StartEngine, so there is no pending job to hold the screen.
    EXPECT_FALSE(LoadingScreen->GetLoadingScreenDisplayStatus());

    FLogCapture Capture;
    int32 NativeRuns = 0;
    Manager->K2_AddStartUpJobWithName(FName(TEXT("Late")), JobDelegate(Jobs, TEXT("JobFirst")));
    // The lambda holds a reference to a local variable, which is fine because the job runs in the
    // Frame call below, while that variable still exists.
    Manager->AddStartupJob(FName(TEXT("LateNative")), [&NativeRuns]() { ++NativeRuns; });
    // Adding a job only queues it, even when start-up is long over.
    EXPECT_FALSE(Capture.Contains(TEXT("test job First")));
    LoadingScreen->UpdateLoadingScreen();
    EXPECT_TRUE(LoadingScreen->GetLoadingScreenDisplayStatus());
    EXPECT_EQ(LoadingScreen->GetDebugReasonForShowingOrHidingLoadingScreen(), FString(StillLoading));

    Frame();
    EXPECT_EQ(Capture.Count(TEXT("test job First")), 1);
    EXPECT_EQ(NativeRuns, 1);
    EXPECT_TRUE(Manager->GetStartupJobNames().IsEmpty());
    LoadingScreen->UpdateLoadingScreen();
    EXPECT_FALSE(LoadingScreen->GetLoadingScreenDisplayStatus());
    // A second frame with nothing queued shows that finished jobs are not run again: both counts
    // stay at 1.
    Frame();
    EXPECT_EQ(Capture.Count(TEXT("test job First")), 1);
    EXPECT_EQ(NativeRuns, 1);

    // A late job that adds another: that one runs on the frame after.
    Jobs->Manager = Manager;
    Manager->K2_AddStartUpJobWithName(FName(TEXT("AddAnother")), JobDelegate(Jobs, TEXT("JobAddAnother")));
    Frame();
    EXPECT_EQ(Capture.Count(TEXT("test job AddAnother")), 1);
    // The frame worked through the jobs that were pending when it began. "Added" joined during
    // that pass and is left for the next frame, so it is the only one listed.
    EXPECT_EQ(Manager->GetStartupJobNames(), TArray<FName>({FName(TEXT("Added"))}));
    EXPECT_FALSE(Capture.Contains(TEXT("test job Second")));
    Frame();
    EXPECT_EQ(Capture.Count(TEXT("test job Second")), 1);
    EXPECT_TRUE(Manager->GetStartupJobNames().IsEmpty());
}

// This is where start-up differs from a later frame: a job added during a later frame waits for
// the next one, while a job added during start-up is removed with the rest of the list and never
// runs.
TEST_F(FTarnwickAssetManagerTest, JobsAddedWhileStartUpRunsItsJobsAreLetGo)
{
    UTarnwickAssetManager* Manager = NewObject<UTarnwickAssetManager>();
    Jobs->Manager = Manager;
    Manager->K2_AddStartUpJobWithName(FName(TEXT("AddAnother")), JobDelegate(Jobs, TEXT("JobAddAnother")));
    FLogCapture Capture;
    Manager->StartInitialLoading();
    EXPECT_EQ(Capture.Count(TEXT("test job AddAnother")), 1);
    EXPECT_FALSE(Capture.Contains(TEXT("test job Second")));
    EXPECT_TRUE(Manager->GetStartupJobNames().IsEmpty());
}

TEST_F(FTarnwickAssetManagerTest, KeptAssetsAreValidObjectsAndSurviveCollection)
{
    UTarnwickAssetManager* Manager = StartEngine();
    ASSERT_NE(Manager, nullptr);
    // Start-up may already have kept assets, so the counts below are compared with this number and
    // not with zero.
    const int32 Before = Manager->GetNumLoadedAssets();

    FLogCapture Capture;
    // With no object to name, the text passed in is what identifies the asset in the error.
    Manager->AddLoadedAsset(nullptr, TEXT("/Game/Nothing.Nothing"));
    EXPECT_TRUE(Capture.Contains(FName(TEXT("LogTarnwickAssetManager")), ELogVerbosity::Error, TEXT("Failed to load asset: /Game/Nothing.Nothing")));
    UTarnwickAssetManagerTestJobs* Doomed = NewObject<UTarnwickAssetManagerTestJobs>();
    // An object marked as garbage is not null but no longer valid, and is turned away in the same
    // way as a null one.
    Doomed->MarkAsGarbage();
    Manager->AddLoadedAsset(Doomed, TEXT("doomed"));
    EXPECT_TRUE(Capture.Contains(TEXT("Failed to load asset: doomed")));
    EXPECT_EQ(Manager->GetNumLoadedAssets(), Before);

    UTarnwickAssetManagerTestJobs* Kept = NewObject<UTarnwickAssetManagerTestJobs>();
    // Nothing in the test roots the object and a weak pointer does not hold it, so if it survives
    // the collection, the manager is what kept it.
    const TWeakObjectPtr<UTarnwickAssetManagerTestJobs> Weak(Kept);
    Manager->AddLoadedAsset(Kept, TEXT("kept"));
    Manager->AddLoadedAsset(Kept, TEXT("kept again"));
    // Adding the same object twice raises the count by one only, whatever text comes with it.
    EXPECT_EQ(Manager->GetNumLoadedAssets(), Before + 1);
    CollectGarbage();
    EXPECT_TRUE(Weak.IsValid());
    EXPECT_TRUE(Manager->IsLoadedAssetKept(Kept));
}

TEST_F(FTarnwickAssetManagerTest, ConfiguredPreloadsKeepTheirClasses)
{
    UTarnwickGameplayEffectsSettings* Effects = GetMutableDefault<UTarnwickGameplayEffectsSettings>();
    // The classes have to be written and the settings filled in before StartEngine, because the
    // preloads run while the engine starts.
    Effects->GEDealKnockback = WriteClass("Effects/GE_Knockback", UObject::StaticClass());
    Effects->GECharacterTag = WriteClass("Effects/GE_CharacterTag", UObject::StaticClass());
    // Set, but not one of the preloaded effects.
    Effects->GEDealPostureDamage = WriteClass("Effects/GE_Posture", UObject::StaticClass());
    GetMutableDefault<URZ_RevelDeveloperSettings>()->RevelActor = WriteClass("Revel/BP_Revel", AActor::StaticClass());
    GetMutableDefault<URZ_StructureGridSettings>()->GridActorClass = WriteClass("Grid/BP_Grid", ARZ_StructureGridActor::StaticClass());

    FLogCapture Capture;
    UTarnwickAssetManager* Manager = StartEngine();
    ASSERT_NE(Manager, nullptr);
    // Four effects are preloaded and two of them are set here, which leaves two to report. The
    // posture effect is not among the four and does not change the count.
    EXPECT_EQ(Capture.Count(EffectUnset), 2);
    EXPECT_FALSE(Capture.Contains(StructureGridUnset));
    EXPECT_FALSE(Capture.Contains(RevelUnset));
    EXPECT_FALSE(Capture.Contains(TEXT("did not match")));

    const TArray<TObjectPtr<UObject>>& Loaded = Manager->GetCommonGameplayEffects().GameplayEffects;
    ASSERT_EQ(Loaded.Num(), 2);
    EXPECT_EQ(Loaded[0]->GetName(), FString(TEXT("GE_Knockback_C")));
    EXPECT_EQ(Loaded[1]->GetName(), FString(TEXT("GE_CharacterTag_C")));
    EXPECT_TRUE(Manager->IsLoadedAssetKept(Loaded[0]));
    EXPECT_TRUE(Manager->IsLoadedAssetKept(Loaded[1]));
    // ResolveObject finds only objects already in memory and loads nothing, so null proves that
    // the posture class was never loaded.
    EXPECT_EQ(FSoftObjectPath(TEXT("/Game/Effects/GE_Posture.GE_Posture_C")).ResolveObject(), nullptr);

    UClass* Revel = Manager->GetRevelSubsystemActor();
    ASSERT_NE(Revel, nullptr);
    EXPECT_EQ(Revel->GetName(), FString(TEXT("BP_Revel_C")));
    EXPECT_TRUE(Manager->IsLoadedAssetKept(Revel));
    // The grid class is looked up by its path, which works only because the preload has brought it
    // into memory.
    UObject* Grid = FSoftObjectPath(TEXT("/Game/Grid/BP_Grid.BP_Grid_C")).ResolveObject();
    ASSERT_NE(Grid, nullptr);
    EXPECT_TRUE(Manager->IsLoadedAssetKept(Grid));
    EXPECT_TRUE(Manager->GetStartupJobNames().IsEmpty());

    // Kept for the program's lifetime, across collections.
    const TWeakObjectPtr<UObject> WeakGrid(Grid);
    CollectGarbage();
    EXPECT_TRUE(WeakGrid.IsValid());
}

TEST_F(FTarnwickAssetManagerTest, APreloadThatLoadsFewerAssetsThanItAskedForReportsTheMismatchAndKeepsNothing)
{
    UTarnwickGameplayEffectsSettings* Effects = GetMutableDefault<UTarnwickGameplayEffectsSettings>();
    // Only this class gets a file. The other two paths point at content that does not exist, so
    // their loads come back short.
    Effects->GEDealKnockback = WriteClass("Effects/GE_Real", UObject::StaticClass());
    Effects->GEModifyStamina = FSoftObjectPath(TEXT("/Game/Effects/GE_Missing.GE_Missing_C"));
    GetMutableDefault<URZ_RevelDeveloperSettings>()->RevelActor = FSoftObjectPath(TEXT("/Game/Revel/Missing.Missing_C"));

    FLogCapture Capture;
    UTarnwickAssetManager* Manager = StartEngine();
    ASSERT_NE(Manager, nullptr);
    // One mismatch is for the effects, with two requested and one loaded, and one for the Revel
    // actor, with one requested and none loaded.
    EXPECT_EQ(Capture.Count(TEXT("Requested assets did not match loaded assets returned!")), 2);
    EXPECT_TRUE(Capture.Contains(FName(TEXT("LogTarnwickAssetManager")), ELogVerbosity::Log, TEXT("Requested: /Game/Effects/GE_Real.GE_Real_C")));
    EXPECT_TRUE(Capture.ContainsExact(TEXT("Requested: /Game/Effects/GE_Missing.GE_Missing_C")));
    // Both sides of a mismatch are listed, requested paths and loaded objects, so the missing
    // asset can be read off the log.
    EXPECT_TRUE(Capture.ContainsExact(TEXT("Loaded: GE_Real_C")));
    EXPECT_TRUE(Capture.ContainsExact(TEXT("Requested: /Game/Revel/Missing.Missing_C")));

    // The effect that loaded reaches the common effects through the completion, yet the verification
    // registers nothing of a mismatched request.
    UObject* Real = FSoftObjectPath(TEXT("/Game/Effects/GE_Real.GE_Real_C")).ResolveObject();
    ASSERT_NE(Real, nullptr);
    EXPECT_EQ(Manager->GetCommonGameplayEffects().GameplayEffects.Num(), 1);
    EXPECT_FALSE(Manager->IsLoadedAssetKept(Real));
    EXPECT_EQ(Manager->GetRevelSubsystemActor(), nullptr);
    EXPECT_TRUE(Manager->GetStartupJobNames().IsEmpty());
}

TEST_F(FTarnwickAssetManagerTest, LoadSoftObjectPointerKeepsTheClassOnceItsLoadHasEnded)
{
    const FSoftObjectPath Waited = WriteClass("Classes/Waited", AActor::StaticClass());
    const FSoftObjectPath Later = WriteClass("Classes/Later", AActor::StaticClass());
    UTarnwickAssetManager* Manager = StartEngine();
    ASSERT_NE(Manager, nullptr);

    FLogCapture Capture;
    // An empty pointer gives false and logs nothing, because there is no load to start.
    EXPECT_FALSE(Manager->LoadSoftObjectPointer(TSoftClassPtr<UObject>(), true));
    EXPECT_EQ(Capture.Num(), 0);

    EXPECT_TRUE(Manager->LoadSoftObjectPointer(TSoftClassPtr<UObject>(Waited), true));
    EXPECT_TRUE(Manager->IsLoadedAssetKept(Waited.ResolveObject()));

    // Without waiting the load is still under way: nothing is reported until it has ended.
    EXPECT_TRUE(Manager->LoadSoftObjectPointer(TSoftClassPtr<UObject>(Later), false));
    EXPECT_FALSE(Capture.Contains(TEXT("Failed to load asset")));
    // Still absent from memory, which shows that the call did not wait. The next frame completes
    // the load.
    EXPECT_EQ(Later.ResolveObject(), nullptr);
    Frame();
    ASSERT_NE(Later.ResolveObject(), nullptr);
    EXPECT_TRUE(Manager->IsLoadedAssetKept(Later.ResolveObject()));
    EXPECT_FALSE(Capture.Contains(TEXT("Failed to load asset")));

    // A class that is not there is reported once its load has ended without it.
    EXPECT_TRUE(Manager->LoadSoftObjectPointer(TSoftClassPtr<UObject>(FSoftObjectPath(TEXT("/Game/Classes/Gone.Gone_C"))), false));
    EXPECT_FALSE(Capture.Contains(TEXT("Failed to load asset")));
    Frame();
    EXPECT_TRUE(Capture.Contains(TEXT("Failed to load asset: /Game/Classes/Gone.Gone_C")));
    // An object that is not a class does not count.
    Write("Data/NotAClass", FString::Printf(TEXT("{ \"Class\": \"%s\" }"), *UTarnwickAssetManagerTestJobs::StaticClass()->GetPathName()));
    EXPECT_TRUE(Manager->LoadSoftObjectPointer(TSoftClassPtr<UObject>(FSoftObjectPath(TEXT("/Game/Data/NotAClass.NotAClass"))), true));
    EXPECT_TRUE(Capture.Contains(TEXT("Failed to load asset: /Game/Data/NotAClass.NotAClass")));
}

TEST_F(FTarnwickAssetManagerTest, PrimaryAssetTypesWaitDuringStartUpJobsOnlyAndCallTheCallbackByName)
{
    Write("Items/Spoon", FString::Printf(TEXT("{ \"Class\": \"%s\" }"), *UTarnwickAssetManagerTestItem::StaticClass()->GetPathName()));
    Write("Items/Fork", FString::Printf(TEXT("{ \"Class\": \"%s\" }"), *UTarnwickAssetManagerTestItem::StaticClass()->GetPathName()));
    UTarnwickAssetManager* Manager = StartEngine();
    ASSERT_NE(Manager, nullptr);
    const FSoftObjectPath Spoon(TEXT("/Game/Items/Spoon.Spoon"));

    // Outside start-up: returns at once; the callback comes with the loaded assets on a later frame.
    Manager->LoadAndWaitPrimaryAssetTypes(FPrimaryAssetType(TEXT("TarnwickAssetManagerTestItem")), {}, Jobs, FName(TEXT("OnItemsLoaded")));
    EXPECT_EQ(Spoon.ResolveObject(), nullptr);
    EXPECT_EQ(Jobs->ItemsLoadedCalls, 0);
    Frame();
    EXPECT_EQ(Jobs->ItemsLoadedCalls, 1);
    ASSERT_NE(Spoon.ResolveObject(), nullptr);
    // Loaded but not kept: outside start-up jobs the assets are handed to the callback's side
    // without being registered, so the manager does not hold them.
    EXPECT_FALSE(Manager->IsLoadedAssetKept(Spoon.ResolveObject()));
    // A callback object without that function gets no call, and nothing breaks.
    Manager->LoadAndWaitPrimaryAssetTypes(FPrimaryAssetType(TEXT("TarnwickAssetManagerTestItem")), {}, Jobs, FName(TEXT("NoSuchFunction")));
    Frame();
    // The assets are in memory by now, so the unchanged count comes from the missing function and
    // not from a load that has yet to finish.
    EXPECT_EQ(Jobs->ItemsLoadedCalls, 1);

    // Inside a start-up job: waited for and verified, so the assets are kept.
    Jobs->Manager = Manager;
    // A job added late counts as a start-up job while it runs, so this reaches the waiting path
    // without starting the engine again.
    Manager->K2_AddStartUpJobWithName(FName(TEXT("LoadItems")), JobDelegate(Jobs, TEXT("JobLoadItems")));
    Frame();
    // One call came from the load outside start-up and one from the job. The second arrives within
    // the same frame because the job waits for its load.
    EXPECT_EQ(Jobs->ItemsLoadedCalls, 2);
    EXPECT_TRUE(Manager->IsLoadedAssetKept(Spoon.ResolveObject()));
    EXPECT_TRUE(Manager->IsLoadedAssetKept(FSoftObjectPath(TEXT("/Game/Items/Fork.Fork")).ResolveObject()));
}

TEST_F(FTarnwickAssetManagerTest, GetPtrAnswersOnlyTheInstalledGameManager)
{
    // No engine: no manager, and none is made.
    EXPECT_EQ(UTarnwickAssetManager::GetPtr(), nullptr);
    EXPECT_FALSE(UAssetManager::IsInitialized());

    // The engine's own base manager is not the game's.
    {
        // A loop of its own, ended before StartEngine is called, so the two engines never run at
        // the same time. The game's class has not been put into the configuration yet, so this one
        // gets the base manager.
        FEngineLoop BaseLoop;
        ASSERT_TRUE(BaseLoop.Init({}));
        ASSERT_TRUE(UAssetManager::IsInitialized());
        EXPECT_EQ(UTarnwickAssetManager::GetPtr(), nullptr);
        // A manager does exist here, so the null from GetPtr is down to its type and not to a
        // missing instance.
        EXPECT_EQ(Cast<UTarnwickAssetManager>(UAssetManager::GetIfInitialized()), nullptr);
        BaseLoop.Exit();
    }

    UTarnwickAssetManager* Manager = StartEngine();
    ASSERT_NE(Manager, nullptr);
    EXPECT_EQ(Manager, UAssetManager::GetIfInitialized());
    EXPECT_EQ(UTarnwickAssetManager::GetPtr(), Manager);
}

TEST_F(FTarnwickAssetManagerTest, SynchronousLoadsWorkWithAndWithoutAnInstalledManager)
{
    Write("Items/Cup", FString::Printf(TEXT("{ \"Class\": \"%s\" }"), *UTarnwickAssetManagerTestItem::StaticClass()->GetPathName()));
    Write("Items/Bowl", FString::Printf(TEXT("{ \"Class\": \"%s\" }"), *UTarnwickAssetManagerTestItem::StaticClass()->GetPathName()));
    // An empty path gives null instead of attempting a load.
    EXPECT_EQ(UTarnwickAssetManager::SynchronousLoadAsset(FSoftObjectPath()), nullptr);
    // No engine has been started yet, so this load has to work without an installed manager.
    UObject* Cup = UTarnwickAssetManager::SynchronousLoadAsset(FSoftObjectPath(TEXT("/Game/Items/Cup.Cup")));
    ASSERT_NE(Cup, nullptr);
    EXPECT_EQ(Cup->GetClass(), UTarnwickAssetManagerTestItem::StaticClass());

    ASSERT_NE(StartEngine(), nullptr);
    // Uses a second asset because Cup is already in memory and would not show that loading works
    // with a manager installed.
    EXPECT_NE(UTarnwickAssetManager::SynchronousLoadAsset(FSoftObjectPath(TEXT("/Game/Items/Bowl.Bowl"))), nullptr);
    // No file was written for Plate, so the result is null.
    EXPECT_EQ(UTarnwickAssetManager::SynchronousLoadAsset(FSoftObjectPath(TEXT("/Game/Items/Plate.Plate"))), nullptr);
}
