#pragma once

#include "CoreMinimal.h"
#include "GameplayTagContainer.h"
#include "Subsystems/WorldSubsystem.h"
#include "UObject/ObjectPtr.h"

class URZ_ActorArchetypeSettings;
class URZ_ActorSpawnHandler;
class URZ_SpawnPointResolver;

namespace RZ_DynamicSpawning
{
// Whether Outer is a live game world that decides what exists: not a network client.
bool IsSpawningAuthorityWorld(const UObject* Outer);
}

// One spawn-point resolver per provider tag: an instance of every concrete resolver class, made when
// the world begins play (a later class of a tag replaces an earlier one). Authority worlds only.
class URZ_SpatialSpawnResolverSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(URZ_SpatialSpawnResolverSubsystem, UWorldSubsystem)

public:
    URZ_SpatialSpawnResolverSubsystem() = default;

    bool ShouldCreateSubsystem(UObject* Outer) const override;
    void OnWorldBeginPlay(UWorld& InWorld) override;

    URZ_SpawnPointResolver* FindResolver(const FGameplayTag& ProviderTag) const;

    TMap<FGameplayTag, TObjectPtr<URZ_SpawnPointResolver>> ResolversByTag;
};

// One spawn handler per handler class per world, made on first use from the class defaults.
class URZ_SpawnActorHandlerWorldSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(URZ_SpawnActorHandlerWorldSubsystem, UWorldSubsystem)

public:
    URZ_SpawnActorHandlerWorldSubsystem() = default;

    // The world's handler of the archetype's SpawnHandler class; null when the archetype names none.
    URZ_ActorSpawnHandler* GetOrCreateSpawnHandler(const URZ_ActorArchetypeSettings* ArchetypeSettings);

    // Keyed by the handler class's default object.
    TMap<TObjectPtr<UObject>, TObjectPtr<URZ_ActorSpawnHandler>> ActorSpawnHandlers;
};
