#pragma once

#include "CoreMinimal.h"
#include "GameplayTagContainer.h"
#include "Subsystems/WorldSubsystem.h"

class UPocketLevelInstance;

// The pocket levels spawned for the local players' menus, by the tag of their pocket level.
class URZ_LocalPlayerUIPocketWorldsSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(URZ_LocalPlayerUIPocketWorldsSubsystem, UWorldSubsystem)

public:
    URZ_LocalPlayerUIPocketWorldsSubsystem() = default;

    // The instance stored under the tag while it is valid, else null.
    UPocketLevelInstance* GetPocketLevelInstance(FGameplayTag PocketLevelGameplayTag) const;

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
