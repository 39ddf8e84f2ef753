#pragma once

#include "CoreMinimal.h"
#include "Engine/DataAsset.h"
#include "GameplayTagContainer.h"
#include "UObject/ObjectPtr.h"

// How far from the players a type's actors live: spawned within SpawnDistance (horizontally), kept
// while a player's square of half-side CullDistance reaches them.
class URZ_ActorStreamingSettings : public UPrimaryDataAsset
{
    DECLARE_CLASS(URZ_ActorStreamingSettings, UPrimaryDataAsset)

public:
    URZ_ActorStreamingSettings() = default;

    // Takes the squares of the loaded distances.
    void PostLoad() override;

    float CullDistance = 20000.0f;
    float SpawnDistance = 10000.0f;
    // Taken once after loading; 0 in a new object (nothing is spawned then) and not followed later.
    float SpawnDistanceSquared = 0.0f;
    float CullDistanceSquared = 0.0f;
};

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
    TObjectPtr<URZ_ActorStreamingSettings> StreamingSettings;
};
