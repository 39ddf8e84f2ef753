#pragma once

#include "CoreMinimal.h"
#include "Engine/DataAsset.h"
#include "Subsystems/WorldSubsystem.h"
#include "UObject/SoftObjectPtr.h"

class ULocalPlayer;
class UPocketLevelInstance;
class UWorld;

// A small level streamed in beside the world for one local player's menus (a stage for a character
// preview, say), somewhere out of the way: Bounds is the room it needs.
class UPocketLevel : public UDataAsset
{
    DECLARE_CLASS(UPocketLevel, UDataAsset)

public:
    UPocketLevel() = default;

    TSoftObjectPtr<UWorld> Level;
    FVector Bounds = FVector::ZeroVector;
};

// The pocket level instances of a world: one per local player and pocket level.
class UPocketLevelSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(UPocketLevelSubsystem, UWorldSubsystem)

public:
    UPocketLevelSubsystem() = default;

    // The player's instance of the pocket level, made at DesiredLocation when there is none yet;
    // null without a player or a level.
    UPocketLevelInstance* GetOrCreatePocketLevelFor(ULocalPlayer* LocalPlayer, UPocketLevel* PocketLevel, FVector DesiredLocation);

    TArray<TObjectPtr<UPocketLevelInstance>> PocketInstances;
};
