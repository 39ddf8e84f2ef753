#pragma once

#include "Engine/DataAsset.h"
#include "GameplayTagContainer.h"
#include "Internationalization/Text.h"
#include "Math/Box.h"
#include "Math/Transform.h"
#include "UObject/SoftObjectPtr.h"

class UVoxelFloatMetadata;
class UWorld;
class URZ_LocationFragment;

// A shape scripts can hand around with a location; the locations code itself does not read it.
struct FRZ_ExclusionZone
{
    DECLARE_STRUCT(FRZ_ExclusionZone)

    FTransform Transform;
    TArray<FVector> Points;
};

// One kind of hand-made place: the levels it is made of, how it streams, and the rules under which
// the placer may put it into a generated world.
class URZ_LocationPrimaryDataAsset : public UPrimaryDataAsset
{
    DECLARE_CLASS(URZ_LocationPrimaryDataAsset, UPrimaryDataAsset)

public:
    static const FPrimaryAssetType LocationAssetType; // "LocationAsset"

    URZ_LocationPrimaryDataAsset() = default;

    // ("LocationAsset", the asset's object name).
    FPrimaryAssetId GetPrimaryAssetId() const override;

    // Whether any of the three levels is set.
    bool HasAnyLevel() const;
    // Whether the generation or the content level is set.
    bool IsMigrated() const;
    // Whether the type streams its generation and content levels rather than its single level;
    // the legacy-level console variables can send a migrated type back to its single level.
    bool UsesSplitLevels() const;

    bool IsEnabled = true;
    FText DisplayName;
    // Matched by name queries, ignoring case.
    FString Name;
    FGameplayTagContainer Tags;
    TArray<TObjectPtr<URZ_LocationFragment>> Fragments;
    TSoftObjectPtr<UObject> Thumbnail;
    float ThumbnailSize = 64.0f;
    // The single level of a type without split levels.
    TSoftObjectPtr<UWorld> Level;
    TSoftObjectPtr<UWorld> GenLevel;
    TSoftObjectPtr<UWorld> ContentLevel;
    // Activated when registered and never streamed out by distance.
    bool AlwaysLoaded = false;
    // Horizontal distance from a gen source within which the content is active.
    int32 StreamingDistance = 40000;

    // Placement rules. Lower priorities are placed first.
    int32 Priority = 100;
    // How many to place; 0 places every candidate that passes the rules, a negative amount none.
    int32 MaxAmount = 1;
    // Least distance to another location of this type (only when MaxAmount is above 1).
    float DistanceToSimilar = 1000.0f;
    bool UseMinZ = false;
    float MinZ = 0.0f;
    bool UseMinDistanceFromCenter = false;
    float MinDistanceFromCenter = 0.0f;
    bool UseTargetDistanceFromStart = false;
    float TargetDistanceFromStart = 50000.0f;
    // Largest angle in degrees between the placement's up axis and world up.
    float SlopeTolerance = 80.0f;
    // Empty: every biome.
    TArray<TObjectPtr<UVoxelFloatMetadata>> Biomes;
    bool OverrideLevelBounds = false;
    // The type's extent in its own space; invalid until authored.
    FBox LevelBounds;
};
