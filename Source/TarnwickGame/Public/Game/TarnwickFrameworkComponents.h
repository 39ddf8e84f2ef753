#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "Game/RZ_PCGPartitionSaveVersion.h"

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
