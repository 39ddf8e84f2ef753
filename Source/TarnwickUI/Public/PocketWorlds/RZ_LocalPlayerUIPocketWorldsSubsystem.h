#pragma once

#include "CoreMinimal.h"
#include "GameplayTagContainer.h"
#include "PocketLevel.h"
#include "Subsystems/WorldSubsystem.h"

class ARZ_PocketLevelStageManager;
class ULocalPlayer;
class UPocketLevelInstance;

// A pocket level the menus find by its tag.
class URZ_PocketLevel : public UPocketLevel
{
    DECLARE_CLASS(URZ_PocketLevel, UPocketLevel)

public:
    URZ_PocketLevel() = default;

    FGameplayTag IdentifingGameplayTag;
};

// The pocket levels spawned for the local players' menus, by the tag of their pocket level.
class URZ_LocalPlayerUIPocketWorldsSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(URZ_LocalPlayerUIPocketWorldsSubsystem, UWorldSubsystem)

public:
    URZ_LocalPlayerUIPocketWorldsSubsystem() = default;

    // The player's instance of the pocket level at SpawnLocation (made when there is none yet),
    // recorded under the level's tag in place of an earlier one; null without the world's pocket
    // level subsystem.
    UPocketLevelInstance* SpawnPocketLevel(ULocalPlayer* InPlayer, URZ_PocketLevel* PocketLevel, const FVector& SpawnLocation);
    // The instance stored under the tag while it is valid, else null.
    UPocketLevelInstance* GetPocketLevelInstance(FGameplayTag PocketLevelGameplayTag) const;
    // The first stage manager in the recorded instance's world whose tag is the one asked for or a
    // child of it; null, without a search, when no instance is recorded under the tag.
    ARZ_PocketLevelStageManager* GetStageManager(FGameplayTag PocketLevelGameplayTag) const;
    // Streams the recorded instance in or out; nothing for a tag without one.
    void StreamInLevel(FGameplayTag LevelIdentifier);
    void StreamOutLevel(FGameplayTag LevelIdentifier);

    TMap<FGameplayTag, TObjectPtr<UPocketLevelInstance>> SpawnedLevelsMap;
};

// Streaming of pocket levels for scripts.
class URZ_PocketWorldsBlueprintFunctionLibrary : public UObject
{
    DECLARE_CLASS(URZ_PocketWorldsBlueprintFunctionLibrary, UObject)

public:
    // Nothing for a missing or dying instance.
    static void StreamIn(UPocketLevelInstance* PocketLevelInstance);
    static void StreamOut(UPocketLevelInstance* PocketLevelInstance);
};
