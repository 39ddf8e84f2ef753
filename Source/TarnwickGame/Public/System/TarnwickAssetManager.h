#pragma once

#include "CoreMinimal.h"
#include "Engine/AssetManager.h"
#include "GameplayTagContainer.h"
#include "HAL/CriticalSection.h"
#include "LoadingProcessInterface.h"
#include "Templates/Function.h"
#include "UObject/DynamicDelegates.h"
#include "UObject/SoftObjectPtr.h"

// A start-up job added by a script: the function to call, bound by name.
DECLARE_DYNAMIC_DELEGATE(FRZ_StartupJobDelegate);

// One named job of the asset manager's start-up: a native function, or (for jobs added by scripts)
// a script delegate.
struct FRZ_StartupJob
{
    TFunction<void()> JobFunc;
    FRZ_StartupJobDelegate DoJob;
    FName JobName;
    // Tells jobs apart while they run, whatever their names.
    uint64 Serial = 0;
};

// The common gameplay effects preloaded at start-up, kept referenced for the program's lifetime.
struct FCommonGameplayEffects
{
    DECLARE_STRUCT(FCommonGameplayEffects)

    TArray<TObjectPtr<UObject>> GameplayEffects;
    TSharedPtr<FStreamableHandle> LoadHandle;
};

// The game's asset manager. Besides the engine's work it runs named start-up jobs during initial
// loading (three native preloads, then the jobs scripts added, the last added first), keeps the
// assets registered with AddLoadedAsset referenced until the program ends, and holds the loading
// screen up while a start-up job is pending.
//
// A job added after start-up has run is run on the next frame, so that it cannot keep the loading
// screen up for ever. Game thread only, except AddLoadedAsset, which loading callbacks may reach.
class UTarnwickAssetManager : public UAssetManager, public ILoadingProcessInterface
{
    DECLARE_CLASS(UTarnwickAssetManager, UAssetManager)

public:
    UTarnwickAssetManager() = default;

    // The engine's asset manager when it is a UTarnwickAssetManager; null otherwise.
    static UTarnwickAssetManager* GetPtr();

    // Keeps a valid asset referenced; a null asset, or one marked as garbage, is reported with the
    // context string and changes nothing.
    void AddLoadedAsset(UObject* Asset, FString ContextString);
    // Whether the asset is one of the kept assets.
    bool IsLoadedAssetKept(const UObject* Asset) const;
    int32 GetNumLoadedAssets() const;

    // Start-up jobs. Native jobs run their function; script jobs their delegate, when its object is
    // alive and has the named function.
    void AddStartupJob(FName JobName, TFunction<void()> JobFunc);
    void K2_AddStartUpJobWithName(FName JobName, FRZ_StartupJobDelegate DoJob);
    void K2_AddStartUpJobWithTag(FGameplayTag Tag, FRZ_StartupJobDelegate DoJob);
    // Removes the last pending job of that name (nothing when there is none).
    void FinishStartupJobWithName(FName JobName);
    void FinishStartupJobWithTag(FGameplayTag Tag);
    // The names of the pending jobs, in the order they were added.
    TArray<FName> GetStartupJobNames() const;
    bool IsRunningStartupJobs() const { return bRunningStartupJobs; }

    // Raised during StartInitialLoading, before the jobs run; scripts add their jobs here.
    void K2_StartInitialLoading();

    // Loads every primary asset of the type. During the start-up jobs the call waits for the load and
    // verifies it; otherwise it returns at once and the callback (a function of the callback object,
    // by name, when it has one) is called when loading ends.
    void LoadAndWaitPrimaryAssetTypes(FPrimaryAssetType PrimaryAssetType, TArray<FName> LoadBundles, UObject* OptionalCallbackObject,
                                      FName OptionalFinishedCallbackFunctionName);
    // Starts loading the class and keeps it once loaded (at once when WaitUntilDone, else when the
    // load ends). False when the pointer's path is unset or no load could be started.
    bool LoadSoftObjectPointer(TSoftClassPtr<UObject> InObject, bool WaitUntilDone);

    // The object at the path, loaded now; null for an invalid path. Timed in the log when the
    // program was started with -LogAssetLoads.
    static UObject* SynchronousLoadAsset(const FSoftObjectPath& AssetPath);

    void StartInitialLoading() override;

    // ILoadingProcessInterface
    bool ShouldShowLoadingScreen(FString& OutReason) const override;

    const FCommonGameplayEffects& GetCommonGameplayEffects() const { return CommonGameplayEffects; }
    // The revel actor class once its preload has finished (null before, or when it failed).
    UClass* GetRevelSubsystemActor() const { return RevelSubsystemActor; }

    // The classes the gameplay-effect and Revel preloads load subclasses of. While such a class is
    // not built yet, its preload has nothing to load: unset settings are then reported at log level as
    // pending instead of as missing configuration.
    static FString GameplayEffectClassPath;
    static FString RevelActorClassPath;

private:
    void K2_StartInitialLoading_Implementation() {}

    void AddJob(FRZ_StartupJob&& Job);
    // Runs the pending jobs from the last to the first; answers the serials of the jobs it walked.
    TArray<uint64> RunStartupJobs();
    void QueueLateStartupJobs();
    void RunLateStartupJobs();
    void RunJob(const FRZ_StartupJob& Job);

    void PreloadGameplayEffects();
    void PreloadRevelMemberActor();
    void PreloadStructureGridClass();

    // During the start-up jobs: waits for the handle, then keeps what it loaded and reports what it
    // did not. Nothing otherwise.
    void WaitAndVerifyLoad(const TSharedPtr<FStreamableHandle>& Handle);
    void KeepLoadedClass(const TSoftClassPtr<UObject>& InObject);
    FStreamableManager& GetEngineStreamableManager();

    TSet<TObjectPtr<UObject>> LoadedAssets;
    mutable FCriticalSection LoadedAssetsLock{4000};
    FCommonGameplayEffects CommonGameplayEffects;
    TObjectPtr<UClass> RevelSubsystemActor;
    TSharedPtr<FStreamableHandle> RevelPreloadHandle;
    TArray<FRZ_StartupJob> StartupJobs;
    uint64 NextJobSerial = 1;
    bool bRunningStartupJobs = false;
    // Set once StartInitialLoading has run its jobs: jobs added from then on run on the next frame.
    bool bStartupJobsDone = false;
    bool bLateJobsQueued = false;
};
