#pragma once

#include "CoreMinimal.h"
#include "Engine/DataAsset.h"
#include "GameplayTagContainer.h"

// One kind of population that proximity spawning keeps around the players. Its assets are primary
// assets of the type "ActorType", named by their object names.
class URZ_ActorTypeSettings : public UPrimaryDataAsset
{
    DECLARE_CLASS(URZ_ActorTypeSettings, UPrimaryDataAsset)

public:
    URZ_ActorTypeSettings() = default;

    FPrimaryAssetId GetPrimaryAssetId() const override;

    static const FPrimaryAssetType PrimaryAssetType;

    // A disabled type gets no spawn manager.
    bool Enabled = true;
    // Names the type.
    FGameplayTag Tag;
};
