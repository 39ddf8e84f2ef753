#pragma once

#include "CoreMinimal.h"
#include "Engine/DataAsset.h"
#include "GameplayTagContainer.h"
#include "Internationalization/Text.h"
#include "RZ_ReplicatedObject.h"
#include "UObject/SoftObjectPtr.h"

// An identity that may own spawn points (creature identities derive from it). Owners are compared
// by object identity.
class URZ_SpawnPointOwner : public URZ_ReplicatedObject
{
    DECLARE_CLASS(URZ_SpawnPointOwner, URZ_ReplicatedObject)

public:
    URZ_SpawnPointOwner() = default;
};

// The replicated and saved state of one spawn point.
struct FRZ_SpawnPointState
{
    DECLARE_STRUCT(FRZ_SpawnPointState)

    // Remaining uses: -1 unlimited, 0 used up, otherwise counted down by one per use.
    int32 Charges = -1;
    FText Name;
    // World location captured when the state was initialized.
    FVector Location = FVector::ZeroVector;
    TObjectPtr<URZ_SpawnPointOwner> Owner;
    // Saved with the rest, so a loaded spawn point keeps its state.
    bool bInitialized = false;
};

// The description of one spawn-point type; listed by the asset manager under "SpawnPoint".
class URZ_SpawnPointPrimaryDataAsset : public UPrimaryDataAsset
{
    DECLARE_CLASS(URZ_SpawnPointPrimaryDataAsset, UPrimaryDataAsset)

public:
    URZ_SpawnPointPrimaryDataAsset() = default;

    static const FPrimaryAssetType SpawnPointAssetType;

    FPrimaryAssetId GetPrimaryAssetId() const override;

    FGameplayTag SpawnPointTag;
    // When set, a new spawn point of this type starts with RespawnAmount charges (else unlimited).
    bool HasRespawnAmount = false;
    int32 RespawnAmount = 1;
    FText DisplayName;
    TSoftObjectPtr<UObject> Thumbnail;
};
