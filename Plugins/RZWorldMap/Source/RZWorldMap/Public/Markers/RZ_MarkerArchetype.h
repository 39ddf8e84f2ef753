#pragma once

#include "CoreMinimal.h"
#include "Engine/DataAsset.h"
#include "GameplayTagContainer.h"
#include "UObject/ObjectPtr.h"

class URZ_MarkerFeature;

// One category of map markers: its default name, its tag and the feature templates each of its
// markers gets a copy of.
class URZ_MarkerArchetype : public UPrimaryDataAsset
{
    DECLARE_CLASS(URZ_MarkerArchetype, UPrimaryDataAsset)

public:
    URZ_MarkerArchetype() = default;

    // "MarkerArchetype" with the asset's object name.
    FPrimaryAssetId GetPrimaryAssetId() const override;

    static const FPrimaryAssetType PrimaryAssetType;

    FText DisplayName;
    FGameplayTag CategoryTag;
    int32 SortOrder = 0;
    TArray<TObjectPtr<URZ_MarkerFeature>> Features;
    // Logs the marker widgets' visibility votes.
    bool bDebugMode = false;
};
