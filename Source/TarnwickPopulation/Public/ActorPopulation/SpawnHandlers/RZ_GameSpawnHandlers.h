#pragma once

#include "CoreMinimal.h"
#include "RZ_SpawnRules.h"
#include "Templates/SubclassOf.h"

class ACharacter;

// Spawns a plain actor of ActorClassToSpawn, deferred, at the request's location.
class URZ_SimpleActor_ActorSpawnHandler : public URZ_ActorSpawnHandler
{
    DECLARE_CLASS(URZ_SimpleActor_ActorSpawnHandler, URZ_ActorSpawnHandler)

public:
    URZ_SimpleActor_ActorSpawnHandler() = default;

    void OnRequestSpawnActor(const FRZ_ActorSpawnRequest& Request) override;

    TSubclassOf<AActor> ActorClassToSpawn;
};

// Spawns the character named by the archetype's actor type tag through the character spawning
// system, deferred; reports it when that system delivers it.
class URZ_Character_ActorSpawnHandler : public URZ_ActorSpawnHandler
{
    DECLARE_CLASS(URZ_Character_ActorSpawnHandler, URZ_ActorSpawnHandler)

public:
    URZ_Character_ActorSpawnHandler() = default;

    void OnRequestSpawnActor(const FRZ_ActorSpawnRequest& Request) override;
    void OnCharacterSpawned(FGameplayTag CharacterTag, ACharacter* Character, int32 HandleId, FRZ_ActorSpawnRequest Request);
};
