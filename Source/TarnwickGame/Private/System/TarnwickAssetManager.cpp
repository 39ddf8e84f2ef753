/*
 * Preloads assets through a list of start-up jobs, keeps what was loaded referenced, and asks for
 * the loading screen while jobs remain. StartInitialLoading queues the preloads and runs the list;
 * a preload requests an asynchronous load, WaitAndVerifyLoad blocks on it during a run, and the
 * load's callback may finish the job by name. Jobs added after start-up go through a game-thread
 * task that runs them the same way. The flags bRunningStartupJobs, bStartupJobsDone and
 * bLateJobsQueued decide which path applies.
 */
#include "System/TarnwickAssetManager.h"

#include "Data/TarnwickPrimaryAssetFunctionLibrary.h"

#include "Async/Async.h"
#include "HAL/PlatformTime.h"
#include "Misc/CommandLine.h"
#include "Misc/Parse.h"
#include "DeveloperSettings/RZ_RevelDeveloperSettings.h"
#include "Construction/RZ_StructureGridSettings.h"
#include "GAS/TarnwickGameplayEffectsSettings.h"
#include "System/TarnwickVoxelMetadataAssets.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FCommonGameplayEffects)
    .Property("GameplayEffects", &ThisStruct::GameplayEffects, CPF_Transient);

// The transient properties are there for the garbage collector: they keep loaded objects
// referenced but are not saved.
IMPLEMENT_CLASS(UTarnwickAssetManager)
    .Implements<ULoadingProcessInterface, ILoadingProcessInterface>()
    .Property("LoadedAssets", &ThisClass::LoadedAssets, CPF_Transient)
    .Property("CommonGameplayEffects", &ThisClass::CommonGameplayEffects, CPF_Transient)
    .Property("RevelSubsystemActor", &ThisClass::RevelSubsystemActor, CPF_Transient)
    .Function("GetPtr", &ThisClass::GetPtr, FUNC_BlueprintCallable, {})
    .Function("AddLoadedAsset", &ThisClass::AddLoadedAsset, FUNC_BlueprintCallable, {"Asset", "ContextString"})
    .Function("K2_AddStartUpJobWithName", &ThisClass::K2_AddStartUpJobWithName, FUNC_BlueprintCallable, {"JobName", "DoJob"})
    .Function("K2_AddStartUpJobWithTag", &ThisClass::K2_AddStartUpJobWithTag, FUNC_BlueprintCallable, {"Tag", "DoJob"})
    .Function("FinishStartupJobWithName", &ThisClass::FinishStartupJobWithName, FUNC_BlueprintCallable, {"JobName"})
    .Function("FinishStartupJobWithTag", &ThisClass::FinishStartupJobWithTag, FUNC_BlueprintCallable, {"Tag"})
    .Event("K2_StartInitialLoading", &ThisClass::K2_StartInitialLoading_Implementation, FUNC_None, {})
    .Function("LoadAndWaitPrimaryAssetTypes", &ThisClass::LoadAndWaitPrimaryAssetTypes, FUNC_BlueprintCallable,
              {"PrimaryAssetType", "LoadBundles", "OptionalCallbackObject", "OptionalFinishedCallbackFunctionName"})
    .Function("LoadSoftObjectPointer", &ThisClass::LoadSoftObjectPointer, FUNC_BlueprintCallable, {"InObject", "WaitUntilDone"});

namespace
{
// Each name is used both to add a job and to finish it from its load callback, so the two sides
// must share one constant.
const FName PreloadGameplayEffectsJob(TEXT("PreloadGameplayEffects"));
const FName PreloadRevelMemberActorJob(TEXT("PreloadRevelMemberActor"));
const FName PreloadStructureGridClassJob(TEXT("PreloadStructureGridClass"));
}

UTarnwickAssetManager* UTarnwickAssetManager::GetPtr()
{
    // Gives null before the asset manager exists, and also when the installed one is of another
    // class.
    return Cast<UTarnwickAssetManager>(UAssetManager::GetIfInitialized());
}

// ---------------------------------------------------------------------------------------------
// Kept assets

void UTarnwickAssetManager::AddLoadedAsset(UObject* Asset, FString ContextString)
{
    // A failed load arrives here as null. It is logged with the context string, so callers pass
    // the asset's path as that text.
    if (!IsValid(Asset))
    {
        UE_LOG(LogTarnwickAssetManager, Error, TEXT("Failed to load asset: %s"), *ContextString);
        return;
    }
    // The lock guards the collection against use from several threads; the two readers below take
    // it as well.
    FScopeLock Lock(LoadedAssetsLock);
    LoadedAssets.Add(Asset);
}

bool UTarnwickAssetManager::IsLoadedAssetKept(const UObject* Asset) const
{
    FScopeLock Lock(LoadedAssetsLock);
    // The const_cast only matches the collection's element type; the asset is not modified.
    return Asset && LoadedAssets.Contains(const_cast<UObject*>(Asset));
}

int32 UTarnwickAssetManager::GetNumLoadedAssets() const
{
    FScopeLock Lock(LoadedAssetsLock);
    return LoadedAssets.Num();
}

// ---------------------------------------------------------------------------------------------
// Start-up jobs

void UTarnwickAssetManager::AddJob(FRZ_StartupJob&& Job)
{
    // The serial identifies a job within the list, since names may repeat and positions shift as
    // jobs come and go.
    Job.Serial = NextJobSerial++;
    StartupJobs.Add(std::move(Job));
    // Start-up has already run its jobs: nothing else would run this one.
    if (bStartupJobsDone && !bRunningStartupJobs) QueueLateStartupJobs();
}

void UTarnwickAssetManager::QueueLateStartupJobs()
{
    // One queued task serves all jobs added before it runs: three late jobs in a row lead to one
    // task.
    if (bLateJobsQueued) return;
    bLateJobsQueued = true;
    // The task may run after the manager has been destroyed, so it holds a weak pointer and then
    // does nothing.
    TWeakObjectPtr<UTarnwickAssetManager> WeakThis(this);
    AsyncTask(ENamedThreads::GameThread,
              [WeakThis]()
              {
                  if (UTarnwickAssetManager* Manager = WeakThis.Get()) Manager->RunLateStartupJobs();
              });
}

void UTarnwickAssetManager::AddStartupJob(FName JobName, TFunction<void()> JobFunc)
{
    FRZ_StartupJob Job;
    // A native job fills JobFunc and a script job fills DoJob; RunJob picks by which one is set.
    Job.JobFunc = std::move(JobFunc);
    Job.JobName = JobName;
    AddJob(std::move(Job));
}

void UTarnwickAssetManager::K2_AddStartUpJobWithName(FName JobName, FRZ_StartupJobDelegate DoJob)
{
    FRZ_StartupJob Job;
    Job.DoJob = std::move(DoJob);
    Job.JobName = JobName;
    AddJob(std::move(Job));
}

void UTarnwickAssetManager::K2_AddStartUpJobWithTag(FGameplayTag Tag, FRZ_StartupJobDelegate DoJob)
{
    // The tag is reduced to its name, so tag jobs and name jobs share one namespace and either
    // finish function can end them.
    K2_AddStartUpJobWithName(Tag.GetTagName(), std::move(DoJob));
}

// Removes one job per call, the latest added with that name. With A, B, A in the list, finishing A
// leaves A, B. An unknown name changes nothing, so finishing twice does no harm when names are
// unique.
void UTarnwickAssetManager::FinishStartupJobWithName(FName JobName)
{
    for (int32 Index = StartupJobs.Num() - 1; Index >= 0; --Index)
    {
        if (StartupJobs[Index].JobName == JobName)
        {
            StartupJobs.RemoveAt(Index);
            return;
        }
    }
}

void UTarnwickAssetManager::FinishStartupJobWithTag(FGameplayTag Tag)
{
    FinishStartupJobWithName(Tag.GetTagName());
}

TArray<FName> UTarnwickAssetManager::GetStartupJobNames() const
{
    TArray<FName> Names;
    for (const FRZ_StartupJob& Job : StartupJobs) Names.Add(Job.JobName);
    return Names;
}

void UTarnwickAssetManager::K2_StartInitialLoading()
{
    // Calling the event by name through reflection lets a script override run in place of the
    // native implementation.
    ProcessEventWithArgs(this, TEXT("K2_StartInitialLoading"));
}

void UTarnwickAssetManager::StartInitialLoading()
{
    Super::StartInitialLoading();
    // The biomes are primary assets too, though the engine's scan lists only primary data assets.
    TarnwickRegisterVoxelMetadataAssets(*this);
    // Jobs added by this event come before the three native ones in the list. As the run goes from
    // last to first, the native preloads run first: structure grid, revel actor, gameplay effects,
    // then the event's jobs.
    K2_StartInitialLoading();
    // The ability system's global data is initialised here once the ability system exists.
    AddStartupJob(PreloadGameplayEffectsJob, [this]() { PreloadGameplayEffects(); });
    AddStartupJob(PreloadRevelMemberActorJob, [this]() { PreloadRevelMemberActor(); });
    AddStartupJob(PreloadStructureGridClassJob, [this]() { PreloadStructureGridClass(); });
    // This blocks until the loads requested by the preloads are complete, because
    // WaitAndVerifyLoad waits during a run.
    RunStartupJobs();
    // Whatever is left (jobs that never finished by name, jobs added while the others ran) is let go.
    StartupJobs.Empty();
    // Set only after the list is emptied. From now on AddJob schedules a run of its own for each
    // new job.
    bStartupJobsDone = true;
}

void UTarnwickAssetManager::RunJob(const FRZ_StartupJob& Job)
{
    // A native function takes precedence, and the delegate is looked at only when there is none.
    if (Job.JobFunc)
    {
        Job.JobFunc();
        return;
    }
    UObject* Object = Job.DoJob.GetUObject();
    // The bound object may have been destroyed or may lack the function. Such a job is passed over
    // without being executed.
    if (IsValid(Object) && Object->FindFunction(Job.DoJob.GetFunctionName())) Job.DoJob.Execute();
}

TArray<uint64> UTarnwickAssetManager::RunStartupJobs()
{
    // While this flag is set, WaitAndVerifyLoad blocks and AddJob doesn't queue a late run. Late
    // runs set it too, so their loads also block.
    bRunningStartupJobs = true;
    // The jobs pending now, the last added first. A job may finish others (before or after it in
    // the list); a finished job is not run, and no job runs twice.
    TArray<uint64> ToRun;
    // Serials are noted up front, so jobs added during the run are left out. With serials 0, 1, 2
    // the order is 2, 1, 0; if job 2 finishes job 1, only 2 and 0 run.
    for (int32 Index = StartupJobs.Num() - 1; Index >= 0; --Index) ToRun.Add(StartupJobs[Index].Serial);
    for (const uint64 Serial : ToRun)
    {
        // Looked up afresh for each serial, as the previous job may have removed entries or caused
        // the array to reallocate.
        const FRZ_StartupJob* Pending = StartupJobs.FindByPredicate([Serial](const FRZ_StartupJob& Job) { return Job.Serial == Serial; });
        if (!Pending) continue;
        // A copy: the job may change the list while it runs.
        const FRZ_StartupJob Job = *Pending;
        RunJob(Job);
    }
    bRunningStartupJobs = false;
    // The caller gets all serials that were pending at the start, including those skipped because
    // they were finished.
    return ToRun;
}

void UTarnwickAssetManager::RunLateStartupJobs()
{
    // Cleared before the run, so that the leftover jobs can be queued again at the end.
    bLateJobsQueued = false;
    // If a wait inside a late run lets this task execute, it returns here. Nothing is lost, since
    // the outer run queues what is left.
    if (StartupJobs.IsEmpty() || bRunningStartupJobs) return;
    const TArray<uint64> Ran = RunStartupJobs();
    // The jobs of this run are done with; jobs they added run on the next frame.
    StartupJobs.RemoveAll([&Ran](const FRZ_StartupJob& Job) { return Ran.Contains(Job.Serial); });
    if (!StartupJobs.IsEmpty()) QueueLateStartupJobs();
}

bool UTarnwickAssetManager::ShouldShowLoadingScreen(FString& OutReason) const
{
    // The screen depends only on the list, so a job that stays in it keeps the loading screen up.
    if (StartupJobs.IsEmpty()) return false;
    OutReason = TEXT("TarnwickAssetManager is still loading.");
    return true;
}

// ---------------------------------------------------------------------------------------------
// Loading

FStreamableManager& UTarnwickAssetManager::GetEngineStreamableManager()
{
    // The engine's manager is normally this one; a manager that is not installed uses its own.
    return UAssetManager::IsInitialized() ? UAssetManager::GetStreamableManager() : StreamableManager;
}

// Blocks on a load and keeps its results, but only during a start-up run. At other times it
// returns at once and the load stays asynchronous.
void UTarnwickAssetManager::WaitAndVerifyLoad(const TSharedPtr<FStreamableHandle>& Handle)
{
    if (!bRunningStartupJobs || !Handle) return;
    // A timeout of zero means wait without limit, and the second argument lets a stalled handle
    // start, which would otherwise never complete.
    Handle->WaitUntilComplete(0.0f, true);

    TArray<UObject*> Loaded;
    Handle->GetLoadedAssets(Loaded);
    TArray<FSoftObjectPath> Requested;
    Handle->GetRequestedAssets(Requested, true);

    // Results are matched to paths by position, which works only when the counts agree. For
    // requests A, B, C with B null, A and C are kept and B is reported. With only two results for
    // three requests, nothing is kept and both lists are logged.
    if (Loaded.Num() == Requested.Num())
    {
        TArray<int32> FailedPositions;
        for (int32 Index = 0; Index < Loaded.Num(); ++Index)
        {
            if (Loaded[Index]) AddLoadedAsset(Loaded[Index], Requested[Index].ToString());
            else FailedPositions.Add(Index);
        }
        if (!FailedPositions.IsEmpty())
        {
            UE_LOG(LogTarnwickAssetManager, Error, TEXT("StartupJob contained failed loads! Full request: "));
            for (const FSoftObjectPath& Path : Requested) UE_LOG(LogTarnwickAssetManager, Log, TEXT("%s"), *Path.ToString());
            for (const int32 Index : FailedPositions)
            {
                UE_LOG(LogTarnwickAssetManager, Error, TEXT("Failed to load: %s"), *Requested[Index].ToString());
            }
        }
        return;
    }
    UE_LOG(LogTarnwickAssetManager, Error, TEXT("Requested assets did not match loaded assets returned!"));
    for (const FSoftObjectPath& Path : Requested) UE_LOG(LogTarnwickAssetManager, Log, TEXT("Requested: %s"), *Path.ToString());
    for (const UObject* Object : Loaded) UE_LOG(LogTarnwickAssetManager, Log, TEXT("Loaded: %s"), Object ? *Object->GetName() : TEXT("None"));
}

// The classes are named by path, so this code needs neither their headers nor the classes
// themselves.
FString UTarnwickAssetManager::GameplayEffectClassPath = TEXT("/Script/GameplayAbilities.GameplayEffect");
FString UTarnwickAssetManager::RevelActorClassPath = TEXT("/Script/TarnwickGame.RZ_RevelSubsystemActor");

namespace
{
// Whether the class a preload loads subclasses of exists in this build (logs once at log level why
// the preload waits when it does not).
bool IsPreloadedClassBuilt(const FString& ClassPath, const TCHAR* Job)
{
    // FindObject only finds a class that is already in memory; it doesn't load one.
    if (FindObject<UClass>(nullptr, *ClassPath)) return true;
    UE_LOG(LogTarnwickAssetManager, Log, TEXT("%s: pending: %s is not built yet, so there is nothing to preload."), Job, *ClassPath);
    return false;
}
}

void UTarnwickAssetManager::PreloadGameplayEffects()
{
    const UTarnwickGameplayEffectsSettings* Settings = UTarnwickGameplayEffectsSettings::Get();
    TArray<FSoftObjectPath> Requests;
    // Stands in for each setting when the settings object is missing, so the loop below can
    // dereference four valid pointers and skip the null ones.
    const TSoftClassPtr<UObject> Unset;
    for (const TSoftClassPtr<UObject>* Effect :
         {Settings ? &Settings->GEDealKnockback : &Unset, Settings ? &Settings->GEModifyStamina : &Unset,
          Settings ? &Settings->GEAttackInProgress : &Unset, Settings ? &Settings->GECharacterTag : &Unset})
    {
        if (!Effect->IsNull()) Requests.Add(Effect->ToSoftObjectPath());
    }
    if (Requests.Num() < 4 && IsPreloadedClassBuilt(GameplayEffectClassPath, TEXT("PreloadGameplayEffects")))
    {
        // Logs one error per missing effect: with two of the four set, the loop runs for 2 and 3.
        for (int32 Unset = Requests.Num(); Unset < 4; ++Unset) UE_LOG(LogTarnwick, Error, TEXT("GE in developer settings is null."));
    }

    // The weak binding drops the callback if this manager is gone, which makes capturing a raw
    // this acceptable.
    FStreamableDelegate OnLoaded = FStreamableDelegate::CreateWeakLambda(
        this,
        [this]()
        {
            // The member is assigned only after RequestAsyncLoad returns, so the callback has to
            // allow for a null handle.
            if (const TSharedPtr<FStreamableHandle>& Handle = CommonGameplayEffects.LoadHandle)
            {
                // Copying the effects into the reflected array keeps them referenced independently
                // of the handle.
                Handle->ForEachLoadedAsset([this](UObject* Effect) { CommonGameplayEffects.GameplayEffects.Add(Effect); });
            }
            FinishStartupJobWithName(PreloadGameplayEffectsJob);
        });
    CommonGameplayEffects.LoadHandle =
        GetEngineStreamableManager().RequestAsyncLoad(std::move(Requests), std::move(OnLoaded), FStreamableManager::DefaultAsyncLoadPriority,
                                                      true, false, FString(TEXT("GameplayEffectLoadDelegate")));
    WaitAndVerifyLoad(CommonGameplayEffects.LoadHandle);
}

void UTarnwickAssetManager::PreloadRevelMemberActor()
{
    const URZ_RevelDeveloperSettings* Settings = URZ_RevelDeveloperSettings::Get();
    const FSoftObjectPath RevelActor = Settings ? Settings->RevelActor.ToSoftObjectPath() : FSoftObjectPath();
    // With no actor configured there is no load and no callback, so the job stays listed until the
    // run's caller clears it. The error appears only if the class itself exists.
    if (RevelActor.IsNull())
    {
        if (IsPreloadedClassBuilt(RevelActorClassPath, TEXT("PreloadRevelMemberActor")))
        {
            UE_LOG(LogTarnwickAssetManager, Error, TEXT("Failed to load RevelActor in %s."), "UTarnwickAssetManager::PreloadRevelMemberActor");
        }
        return;
    }
    FStreamableDelegate OnLoaded = FStreamableDelegate::CreateWeakLambda(
        this,
        [this]()
        {
            UObject* Loaded = RevelPreloadHandle ? RevelPreloadHandle->GetLoadedAsset() : nullptr;
            // The setting is a class path, so the loaded object is expected to be a UClass;
            // anything else leaves the member null.
            RevelSubsystemActor = Cast<UClass>(Loaded);
            FinishStartupJobWithName(PreloadRevelMemberActorJob);
        });
    RevelPreloadHandle = GetEngineStreamableManager().RequestAsyncLoad(RevelActor, std::move(OnLoaded), FStreamableManager::DefaultAsyncLoadPriority,
                                                                       true, false, FString(TEXT("RevelSubsystemActorLoadDelegate")));
    WaitAndVerifyLoad(RevelPreloadHandle);
}

void UTarnwickAssetManager::PreloadStructureGridClass()
{
    const URZ_StructureGridSettings* Settings = GetDefault<URZ_StructureGridSettings>();
    if (!Settings || Settings->GridActorClass.IsNull())
    {
        UE_LOG(LogTarnwickAssetManager, Error, TEXT("Structure Grid actor class is not configured."));
        return;
    }
    // There is no callback and the handle is local. During a run, WaitAndVerifyLoad puts the class
    // among the kept assets, which holds it after the handle is gone. The job isn't finished by
    // name; the clean-up after the run removes it.
    const TSharedPtr<FStreamableHandle> Handle = GetEngineStreamableManager().RequestAsyncLoad(Settings->GridActorClass.ToSoftObjectPath());
    WaitAndVerifyLoad(Handle);
}

void UTarnwickAssetManager::LoadAndWaitPrimaryAssetTypes(FPrimaryAssetType PrimaryAssetType, TArray<FName> LoadBundles,
                                                         UObject* OptionalCallbackObject, FName OptionalFinishedCallbackFunctionName)
{
    FStreamableDelegate OnFinished;
    // The callback is optional. If the object is invalid or lacks the function, the delegate stays
    // unbound and the load goes ahead without notice of its end.
    if (IsValid(OptionalCallbackObject) && OptionalCallbackObject->FindFunction(OptionalFinishedCallbackFunctionName))
    {
        OnFinished = FStreamableDelegate::CreateWeakLambda(OptionalCallbackObject,
                                                           [OptionalCallbackObject, OptionalFinishedCallbackFunctionName]()
                                                           {
                                                               // The weak binding covers the object's lifetime, and
                                                               // the function is looked up again because the load
                                                               // may end much later.
                                                               if (OptionalCallbackObject->FindFunction(OptionalFinishedCallbackFunctionName))
                                                               {
                                                                   ProcessEventWithArgs(OptionalCallbackObject, OptionalFinishedCallbackFunctionName);
                                                               }
                                                           });
    }
    const TSharedPtr<FStreamableHandle> Handle = LoadPrimaryAssetsWithType(PrimaryAssetType, LoadBundles, std::move(OnFinished));
    // The caller waits here only during a start-up run; otherwise the finish callback is the sign
    // that loading is over.
    WaitAndVerifyLoad(Handle);
}

void UTarnwickAssetManager::KeepLoadedClass(const TSoftClassPtr<UObject>& InObject)
{
    // After a failed load Get returns null, and AddLoadedAsset then logs the path instead of
    // keeping anything.
    AddLoadedAsset(InObject.Get(), InObject.ToString());
}

bool UTarnwickAssetManager::LoadSoftObjectPointer(TSoftClassPtr<UObject> InObject, bool WaitUntilDone)
{
    // The delegate holds the handle until the load has ended; the class is kept (or its absence
    // reported) then.
    const TSharedRef<TSharedPtr<FStreamableHandle>> Holder = MakeShared<TSharedPtr<FStreamableHandle>>();
    TWeakObjectPtr<UTarnwickAssetManager> WeakThis(this);
    const bool bStarted = UTarnwickPrimaryAssetFunctionLibrary::LoadSoftObjectPointerAsset(
        GetEngineStreamableManager(), *Holder, InObject,
        FStreamableDelegate::CreateLambda(
            [WeakThis, InObject, Holder]()
            {
                if (UTarnwickAssetManager* Manager = WeakThis.Get()) Manager->KeepLoadedClass(InObject);
                // The handle owns this delegate, the delegate owns Holder, and Holder owns the
                // handle. Resetting breaks that cycle, so the handle can be freed after the load.
                Holder->reset();
            }));
    // A copy of the handle is needed because the callback empties Holder, which may happen during
    // the wait below.
    const TSharedPtr<FStreamableHandle> Handle = *Holder;
    if (!bStarted || !Handle) return false;
    if (WaitUntilDone) Handle->WaitUntilComplete(0.0f, true);
    // True means that a load was started, not that it succeeded; a failure shows up in the log
    // through KeepLoadedClass.
    return true;
}

UObject* UTarnwickAssetManager::SynchronousLoadAsset(const FSoftObjectPath& AssetPath)
{
    if (!AssetPath.IsValid()) return nullptr;
    // The command line is parsed once, on the first call with a valid path, and the answer holds
    // for the rest of the process.
    static const bool bLogAssetLoads = FParse::Param(FCommandLine::Get(), TEXT("LogAssetLoads"));
    const double StartSeconds = bLogAssetLoads ? FPlatformTime::Seconds() : 0.0;
    // Without an initialised asset manager there is no streamable manager to ask, so the path
    // loads itself. Both ways block, and the result is not added to the kept assets.
    UObject* Loaded = UAssetManager::IsInitialized() ? UAssetManager::GetStreamableManager().LoadSynchronous(AssetPath, false)
                                                     : AssetPath.TryLoad();
    if (bLogAssetLoads)
    {
        UE_LOG(LogTarnwickAssetManager, Log, TEXT("Synchronously loaded asset [%s] took %.4f seconds"), *AssetPath.ToString(),
               FPlatformTime::Seconds() - StartSeconds);
    }
    return Loaded;
}
