#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "Game/RZ_PCGPartitionSaveVersion.h"
#include "RZ_MapManager.h"
#include "Templates/SubclassOf.h"
#include "Engine/DataAsset.h"
#include "GameplayTagContainer.h"
#include "UObject/ObjectPtr.h"

class URZ_LoreDataAsset;

// The components the game mode and game state carry for systems that fill them in: each holds only
// the state the game frame itself touches.

class UMaterialInstanceDynamic;
class UTexture;
class URZ_GeneratedWorldMapLayer;

// The game's map manager: the map is generated from the created world, one layer object per
// configured layer class. Each layer produces named textures and reports when it is done; once
// every layer has reported, each texture is bound to the map material under its name and the map
// counts as generated.
class URZ_GeneratedWorldMapManager : public URZ_MapManager
{
    DECLARE_CLASS(URZ_GeneratedWorldMapManager, URZ_MapManager)

public:
    URZ_GeneratedWorldMapManager() = default;

    // Called by a layer once all its textures are done (exactly once per layer).
    void OnLayerCompleted(URZ_GeneratedWorldMapLayer* Layer);
    // The texture of that name from the first layer that has one; null when none has.
    UTexture* GetLayerTexture(FName TextureName) const;

    // Set on the class defaults: one layer is made per entry, in order.
    TArray<TSubclassOf<URZ_GeneratedWorldMapLayer>> LayerClasses;
    // The layers of the last generation, and those that have reported, in reporting order.
    TArray<TObjectPtr<URZ_GeneratedWorldMapLayer>> LayerInstances;
    TArray<TObjectPtr<URZ_GeneratedWorldMapLayer>> CompletedLayers;

protected:
    // Makes the layers and starts each; false (with a warning) when layers exist already or no
    // layer class is set.
    bool GenerateMapInternal() override;
};

// One layer of the generated world map (its outer is the manager). GenerateLayer must end, now or
// later, with one call of the manager's OnLayerCompleted; the base layer produces nothing.
class URZ_GeneratedWorldMapLayer : public UObject
{
    DECLARE_CLASS(URZ_GeneratedWorldMapLayer, UObject)

public:
    URZ_GeneratedWorldMapLayer() = default;

    virtual void GenerateLayer() {}

    // The manager's map material instance when the layer was made.
    TObjectPtr<UMaterialInstanceDynamic> MapTexture;
    // The textures this layer produced, by material parameter name.
    TMap<FName, TObjectPtr<UTexture>> GeneratedTextures;
    // Native only: the manager's Resolution truncated, and texture jobs still running.
    int32 Resolution = 0;
    int32 PendingTasks = 0;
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

// Save versions of the procedural-generation partitions (game state): per cell, the version it was
// first generated under, in the order the cells were first generated. Saved with the world.
class URZ_PCGSaveComponent : public UActorComponent
{
    DECLARE_CLASS(URZ_PCGSaveComponent, UActorComponent)

public:
    URZ_PCGSaveComponent();

    // The record of the cell; null when it has none.
    const FRZ_PCGPartitionSaveVersion* FindPartitionSaveVersion(const FIntVector& Coordinates) const;
    // Appends the cell's record; false (nothing added) when the cell has one already.
    bool AddPartitionSaveVersion(const FIntVector& Coordinates, const FRZ_SaveVersionInfo& SaveVersion);

    TArray<FRZ_PCGPartitionSaveVersion> PartitionSaveVersions;
};

// The registry of spawn points (game state).
class URZ_SpawnPointRegistryComponent : public UActorComponent
{
    DECLARE_CLASS(URZ_SpawnPointRegistryComponent, UActorComponent)

public:
    URZ_SpawnPointRegistryComponent() = default;
};
