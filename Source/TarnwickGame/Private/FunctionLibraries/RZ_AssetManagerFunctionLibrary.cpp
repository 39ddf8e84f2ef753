/*
 * Offers scripts two ways into the asset manager: a background load of soft references with a
 * completion callback, and a list of the loaded objects of one primary asset type. Both need an
 * initialized asset manager and give up early without one.
 */
#include "FunctionLibraries/RZ_AssetManagerFunctionLibrary.h"

#include "Engine/AssetManager.h"
#include "Engine/StreamableManager.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_AssetManagerFunctionLibrary)
    .Function("AsyncLoadAssets", &ThisClass::AsyncLoadAssets, FUNC_BlueprintCallable, {"AssetsToLoad", "CallbackDelegate"})
    .Function("GetPrimaryAssetObjectList", &ThisClass::GetPrimaryAssetObjectList, FUNC_BlueprintCallable, {"PrimaryAssetType", "ObjectList"});

void URZ_AssetManagerFunctionLibrary::AsyncLoadAssets(const TArray<TSoftObjectPtr<UObject>>& AssetsToLoad, FOnAsyncLoadComplete CallbackDelegate)
{
    // On this path nothing is loaded and the callback doesn't run, so a caller must not rely on it
    // for cleanup.
    if (!UAssetManager::IsInitialized()) return;
    TArray<FSoftObjectPath> Paths;
    for (const TSoftObjectPtr<UObject>& Asset : AssetsToLoad)
    {
        if (!Asset.ToSoftObjectPath().IsNull()) Paths.Add(Asset.ToSoftObjectPath());
    }
    // The manager keeps the request until it ends (a dropped handle would abandon it here); the
    // callback holds its object weakly.
    UAssetManager::GetStreamableManager().RequestAsyncLoad(MoveTemp(Paths), FStreamableDelegate::CreateLambda([CallbackDelegate] {
                                                              CallbackDelegate.ExecuteIfBound();
                                                          }),
                                                          FStreamableManager::DefaultAsyncLoadPriority, /*bManageActiveHandle=*/true,
                                                          /*bStartStalled=*/false, FString());
}

bool URZ_AssetManagerFunctionLibrary::GetPrimaryAssetObjectList(FPrimaryAssetType PrimaryAssetType, TArray<UObject*>& ObjectList)
{
    if (!UAssetManager::IsInitialized()) return false;
    const UAssetManager& Manager = UAssetManager::Get();
    TArray<FPrimaryAssetId> Ids;
    if (!Manager.GetPrimaryAssetIdList(PrimaryAssetType, Ids)) return false;
    for (const FPrimaryAssetId& Id : Ids)
    {
        // Ids whose object isn't in memory are skipped, so true can come with fewer objects than
        // ids, or none. Results are appended to what ObjectList already holds.
        if (UObject* Object = Manager.GetPrimaryAssetObject(Id)) ObjectList.Add(Object);
    }
    return true;
}
