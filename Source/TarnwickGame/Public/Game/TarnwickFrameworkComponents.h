#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "Engine/DataAsset.h"
#include "GameplayTagContainer.h"
#include "UObject/ObjectPtr.h"

class URZ_LoreDataAsset;

// The components the game mode and game state carry for systems that fill them in: each holds only
// the state the game frame itself touches.

// The world map's replicated markers (game state).
class URZ_MapManager : public UActorComponent
{
    DECLARE_CLASS(URZ_MapManager, UActorComponent)

public:
    URZ_MapManager();
};

// The map manager of the generated world map.
class URZ_GeneratedWorldMapManager : public URZ_MapManager
{
    DECLARE_CLASS(URZ_GeneratedWorldMapManager, URZ_MapManager)

public:
    URZ_GeneratedWorldMapManager() = default;

    float MapWorldSize = 0.0f;
    float Resolution = 0.0f;
};

// The lore of the session (game state). Its callback registrations never survive a travel to the
// transition map.
class URZ_LoreComponent : public UActorComponent
{
    DECLARE_CLASS(URZ_LoreComponent, UActorComponent)

public:
    URZ_LoreComponent() = default;

    // The unlocked entries of a category: those of LoadedLorePrimaryAssets whose primary asset type is
    // Type and whose id is in UnlockedLoreAssets, in the loaded order.
    TArray<URZ_LoreDataAsset*> GetUnlockedLoreEntries(FPrimaryAssetType Type) const;
    // Whether an unlocked entry of the category has exactly SubCategoryTag (a parent or child tag does
    // not count); false for the empty tag.
    bool HasSubCategoryAnyUnlockedLoreAssets(FPrimaryAssetType CategoryType, FGameplayTag SubCategoryTag) const;

    TArray<TObjectPtr<URZ_LoreDataAsset>> LoadedLorePrimaryAssets;
    TArray<FPrimaryAssetId> UnlockedLoreAssets;

    // Callbacks registered by lore asset, and by registration.
    TMap<FName, TArray<int32>> CallbacksByLoreAsset;
    TMap<int32, FName> CallbacksByRegistration;

    void EmptyRegisteredCallbacks()
    {
        CallbacksByLoreAsset.Reset();
        CallbacksByRegistration.Reset();
    }
};

// Save versions of the procedural-generation partitions (game state).
class URZ_PCGSaveComponent : public UActorComponent
{
    DECLARE_CLASS(URZ_PCGSaveComponent, UActorComponent)

public:
    URZ_PCGSaveComponent();

    TArray<int32> PartitionSaveVersions;
};

// The registry of spawn points (game state).
class URZ_SpawnPointRegistryComponent : public UActorComponent
{
    DECLARE_CLASS(URZ_SpawnPointRegistryComponent, UActorComponent)

public:
    URZ_SpawnPointRegistryComponent() = default;
};
