#pragma once

#include "CoreMinimal.h"
#include "Engine/DataAsset.h"
#include "UObject/DynamicDelegates.h"
#include "UObject/Object.h"
#include "UObject/SoftObjectPtr.h"

// Called once an asynchronous load of assets has finished.
DECLARE_DYNAMIC_DELEGATE(FOnAsyncLoadComplete);

// Asset loading and primary-asset queries for scripts.
class URZ_AssetManagerFunctionLibrary : public UObject
{
    DECLARE_CLASS(URZ_AssetManagerFunctionLibrary, UObject)

public:
    URZ_AssetManagerFunctionLibrary() = default;

    // One asynchronous load of every named asset (empty references are skipped; the request is
    // made even when none remains); the callback runs when it has finished, if its object still
    // lives. The loaded assets stay only while something else refers to them. Without an asset
    // manager nothing is loaded and the callback does not run.
    static void AsyncLoadAssets(const TArray<TSoftObjectPtr<UObject>>& AssetsToLoad, FOnAsyncLoadComplete CallbackDelegate);
    // Adds the loaded primary assets of the type to ObjectList; false when the type has none (or
    // there is no asset manager).
    static bool GetPrimaryAssetObjectList(FPrimaryAssetType PrimaryAssetType, TArray<UObject*>& ObjectList);
};
