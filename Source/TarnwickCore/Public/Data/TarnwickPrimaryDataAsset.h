#pragma once

#include "CoreMinimal.h"
#include "Engine/DataAsset.h"
#include "GameplayTag.h"

// Base of the game's primary data assets: an asset named by a gameplay tag takes its type from the
// tag's ancestor at TagIndentsAsType and its name from the rest of the tag; without a tag, or with
// OverrideAssetName, the type is AssetName and the name the asset's own.
class UTarnwickPrimaryDataAsset : public UPrimaryDataAsset
{
    DECLARE_CLASS(UTarnwickPrimaryDataAsset, UPrimaryDataAsset)

public:
    UTarnwickPrimaryDataAsset() = default;

    // The tag that names the asset (none here).
    virtual FGameplayTag GetAssetGameplayTag() const { return FGameplayTag(); }
    // The depth of the tag's ancestor that is the asset type.
    virtual int32 GetTagIndentsAsType() const { return TagIndentsAsType; }

    FPrimaryAssetId GetPrimaryAssetId() const override;

    // The id a tag gives: for a tag of n levels, the type is its root when n < 3 and otherwise its
    // ancestor of TagIndents levels; the name is the rest of the tag. False for an empty or root tag.
    static bool ConvertGameplayTagToPrimaryAssetId(FPrimaryAssetId& OutAssetId, const FGameplayTag& InAssetTag, int32 TagIndents);

    // Editable.
    uint8 TagIndentsAsType = 1;
    bool OverrideAssetName = false;
    FName AssetName;
};
