#pragma once

#include "CoreMinimal.h"
#include "Engine/AssetManagerTypes.h"
#include "Engine/DataAsset.h"
#include "GameplayTag.h"
#include "UObject/Object.h"
#include "UObject/SoftObjectPtr.h"

class UClass;
class UPrimaryDataAsset;
class FStreamableManager;
struct FStreamableHandle;

// The game's convention for naming primary assets by gameplay tags, the lookups built on it, and the
// asynchronous soft-class load used by the asset manager.
//
// A tag A.B.C names the asset (A, B.C) with TagIndents 1 and (A.B, C) with TagIndents 2; a tag with
// exactly one parent takes its root as type whatever TagIndents is.
class UTarnwickPrimaryAssetFunctionLibrary : public UObject
{
    DECLARE_CLASS(UTarnwickPrimaryAssetFunctionLibrary, UObject)

public:
    UTarnwickPrimaryAssetFunctionLibrary() = default;

    // False for the empty tag, a root tag, or a TagIndents that selects no ancestor.
    static bool ConvertGameplayTagToPrimaryAssetId(FPrimaryAssetId& OutAssetId, const FGameplayTag& InAssetTag, int32 TagIndents);

    // The primary data asset the tag names, loaded now when it is not in memory; null when the tag
    // names no id, the asset manager does not know the id, or the asset is no primary data asset.
    static UPrimaryDataAsset* GetPrimaryDataAssetFromGameplayTag(const FGameplayTag& InAssetTag, int32 TagIndents);

    // The primary asset type of the class's default object; none for a missing class.
    static FPrimaryAssetType GetPrimaryAssetType(const UClass* InClass);

    // The first leaf tag below the category whose last element is the class name's part after its
    // first underscore (BP_Mushroom -> Mushroom), compared without regard to case; the empty tag
    // when the name has no underscore or no tag matches.
    static FGameplayTag GetGameplayTagFromClassName(FName ClassName, const FGameplayTag& InCategoryTag);

    // Starts loading the class through the engine asset manager's streamable manager; the delegate
    // is called when the load ends. OutHandle is released and replaced by the new load's handle.
    // False (and OutHandle untouched) when the pointer's path is unset.
    static bool LoadSoftObjectPointerAsset(TSharedPtr<FStreamableHandle>& OutHandle, const TSoftClassPtr<UObject>& InSoftClass,
                                           FStreamableDelegate OnLoaded);
    // The same through the given streamable manager.
    static bool LoadSoftObjectPointerAsset(FStreamableManager& StreamableManager, TSharedPtr<FStreamableHandle>& OutHandle,
                                           const TSoftClassPtr<UObject>& InSoftClass, FStreamableDelegate OnLoaded);
};
