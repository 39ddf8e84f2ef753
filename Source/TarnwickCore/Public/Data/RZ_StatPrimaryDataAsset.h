#pragma once

#include "CoreMinimal.h"
#include "Data/TarnwickPrimaryDataAsset.h"
#include "Internationalization/Text.h"
#include "UObject/ObjectPtr.h"

// What the game shows of one statistic.
class URZ_StatPrimaryDataAsset : public UTarnwickPrimaryDataAsset
{
    DECLARE_CLASS(URZ_StatPrimaryDataAsset, UTarnwickPrimaryDataAsset)

public:
    URZ_StatPrimaryDataAsset() = default;

    // The loaded stat asset whose StatTag is exactly the tag; null when none is in memory.
    static URZ_StatPrimaryDataAsset* GetStatDataAssetFromTag(const FGameplayTag& StatTag);

    FGameplayTag StatTag;
    FText DisplayName;
    FText Description;
    TObjectPtr<UObject> Thumbnail;
};
