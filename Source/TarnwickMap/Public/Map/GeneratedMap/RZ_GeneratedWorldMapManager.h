#pragma once

#include "CoreMinimal.h"
#include "RZ_MapManager.h"
#include "Templates/SubclassOf.h"
#include "UObject/ObjectPtr.h"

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

    // Set on the class defaults, from the game's configuration (the class's section, "+LayerClasses="
    // entries): one layer is made per entry, in order.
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
    // The manager's world.
    UWorld* GetWorld() const override;

    // The manager's map material instance when the layer was made.
    TObjectPtr<UMaterialInstanceDynamic> MapTexture;
    // The textures this layer produced, by material parameter name.
    TMap<FName, TObjectPtr<UTexture>> GeneratedTextures;
    // Native only: the manager's Resolution truncated, and texture jobs still running.
    int32 Resolution = 0;
    int32 PendingTasks = 0;
};
