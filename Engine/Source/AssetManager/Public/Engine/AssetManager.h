#pragma once

#include "CoreMinimal.h"
#include "Engine/AssetManagerTypes.h"
#include "Engine/ContentAssetLoader.h"
#include "Engine/DataAsset.h"
#include "Engine/StreamableManager.h"
#include "UObject/Object.h"

// The engine's asset manager: one per process, installed when the engine starts (the class named by
// "AssetManagerClassName" in the engine configuration's "/Script/Engine.Engine" section, this class
// when none is named), after which StartInitialLoading runs before the first world exists.
//
// Primary assets are the content folder's data assets whose class derives from UPrimaryDataAsset
// (and content classes deriving from one): their ids are known from the scan made by
// StartInitialLoading without loading them. A data asset is known by its class's type (or the type
// its class's default object names) and its asset name, and also by the id it gives itself
// (GetPrimaryAssetId with its saved values, such as a tag-derived id) when that differs; a path
// answers the first, and a type's list names each asset once. LoadPrimaryAsset(s) loads them over
// later frames and keeps them loaded. Loading goes through the manager's streamable manager.
class UAssetManager : public UObject
{
    DECLARE_CLASS(UAssetManager, UObject)

public:
    UAssetManager() = default;

    // Whether an asset manager is installed.
    static bool IsInitialized();
    // The installed asset manager; only valid while IsInitialized().
    static UAssetManager& Get();
    static UAssetManager* GetIfInitialized();
    static FStreamableManager& GetStreamableManager() { return Get().StreamableManager; }

    // The class the engine configuration names (UAssetManager when it names none or names a class
    // that is not an asset manager, the latter with an error).
    static UClass* GetConfiguredAssetManagerClass();
    // Makes and installs an asset manager of Class (the configured class when null) and runs its
    // StartInitialLoading. The one already installed is answered when there is one.
    static UAssetManager* InstallAssetManager(UClass* Class = nullptr);
    // Lets go of the installed asset manager.
    static void UninstallAssetManager();

    // Scans the content folder for primary assets. Subclasses add their own start-up work.
    virtual void StartInitialLoading();

    // Forgets the primary assets known so far and scans the content folder again.
    void ScanPrimaryAssetsFromContent();
    // Whether the first scan of the content folder has finished (the ids are known from then on).
    bool HasInitialScanCompleted() const { return bInitialScanCompleted; }
    // Records the content folder's assets of a class (and its subclasses) that are no primary data assets as
    // primary assets of the type, named by their asset names. A name already known under another path is
    // ignored with a warning. Answers how many are recorded (again) under the type.
    int32 ScanPathsForPrimaryAssets(FPrimaryAssetType PrimaryAssetType, UClass* BaseClass);
    // Records a primary asset by hand (a path the scan would not find). False for an invalid id or
    // a null path.
    bool AddPrimaryAsset(const FPrimaryAssetId& PrimaryAssetId, const FSoftObjectPath& AssetPath);

    // The ids of every known primary asset of the type, in scan order, one per asset (the first it is
    // known by under the type). False when there is none.
    bool GetPrimaryAssetIdList(FPrimaryAssetType PrimaryAssetType, TArray<FPrimaryAssetId>& PrimaryAssetIdList) const;
    // The path of a known primary asset (null path when unknown).
    FSoftObjectPath GetPrimaryAssetPath(const FPrimaryAssetId& PrimaryAssetId) const;
    // The id of the primary asset at a path, the one it was scanned as (invalid when no primary asset
    // lives there).
    FPrimaryAssetId GetPrimaryAssetIdForPath(const FSoftObjectPath& ObjectPath) const;
    // The primary asset when it is in memory (null otherwise: nothing is loaded here).
    UObject* GetPrimaryAssetObject(const FPrimaryAssetId& PrimaryAssetId) const;
    template <typename T>
    T* GetPrimaryAssetObject(const FPrimaryAssetId& PrimaryAssetId) const
    {
        return Cast<T>(GetPrimaryAssetObject(PrimaryAssetId));
    }
    template <typename T>
    UClass* GetPrimaryAssetObjectClass(const FPrimaryAssetId& PrimaryAssetId) const
    {
        UClass* Class = Cast<UClass>(GetPrimaryAssetObject(PrimaryAssetId));
        return Class && Class->IsChildOf(T::StaticClass()) ? Class : nullptr;
    }

    // Loads primary assets over later frames and keeps them loaded until UnloadPrimaryAssets. Ids that
    // are not known are skipped with a warning; null when none is known. Bundles are accepted for
    // the callers' sake; content assets have no bundle data, so the whole asset is loaded.
    virtual TSharedPtr<FStreamableHandle> LoadPrimaryAssets(const TArray<FPrimaryAssetId>& AssetsToLoad,
                                                            const TArray<FName>& LoadBundles = TArray<FName>(),
                                                            FStreamableDelegate DelegateToCall = FStreamableDelegate(),
                                                            int32 Priority = FStreamableManager::DefaultAsyncLoadPriority);
    TSharedPtr<FStreamableHandle> LoadPrimaryAsset(const FPrimaryAssetId& AssetToLoad, const TArray<FName>& LoadBundles = TArray<FName>(),
                                                   FStreamableDelegate DelegateToCall = FStreamableDelegate(),
                                                   int32 Priority = FStreamableManager::DefaultAsyncLoadPriority);
    TSharedPtr<FStreamableHandle> LoadPrimaryAssetsWithType(FPrimaryAssetType PrimaryAssetType,
                                                            const TArray<FName>& LoadBundles = TArray<FName>(),
                                                            FStreamableDelegate DelegateToCall = FStreamableDelegate(),
                                                            int32 Priority = FStreamableManager::DefaultAsyncLoadPriority);
    // Stops keeping the primary assets loaded (a load still under way is cancelled). Answers how
    // many were held.
    int32 UnloadPrimaryAssets(const TArray<FPrimaryAssetId>& AssetsToUnload);
    // The handle that keeps a primary asset loaded, if any.
    TSharedPtr<FStreamableHandle> GetPrimaryAssetHandle(const FPrimaryAssetId& PrimaryAssetId) const;

protected:
    FStreamableManager StreamableManager;

private:
    struct FPrimaryAssetEntry
    {
        FPrimaryAssetId Id;
        FSoftObjectPath Path;
    };
    const FPrimaryAssetEntry* FindEntry(const FPrimaryAssetId& PrimaryAssetId) const;
    // Records a scanned data asset under the id it gives itself too, when that differs from the id
    // it was scanned as (the latter stays, callers know assets by it).
    void RecordOwnPrimaryAssetId(const FContentAssetLoader::FAssetHeader& Header, const FPrimaryAssetId& ScannedId);

    // In scan order.
    TArray<FPrimaryAssetEntry> PrimaryAssets;
    TMap<FPrimaryAssetId, TSharedPtr<FStreamableHandle>> PrimaryAssetHandles;
    TArray<TSharedPtr<FStreamableHandle>> LoadsInProgress;
    bool bInitialScanCompleted = false;
};
