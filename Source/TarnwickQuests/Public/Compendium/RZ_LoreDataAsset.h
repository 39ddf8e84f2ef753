#pragma once

#include "CoreMinimal.h"
#include "Engine/DataAsset.h"
#include "GameplayTagContainer.h"

// One lore entry players unlock. Its primary asset type is its category; SubCategory groups entries
// inside it.
class URZ_LoreDataAsset : public UPrimaryDataAsset
{
    DECLARE_CLASS(URZ_LoreDataAsset, UPrimaryDataAsset)

public:
    URZ_LoreDataAsset() = default;

    FGameplayTag SubCategory;
};
