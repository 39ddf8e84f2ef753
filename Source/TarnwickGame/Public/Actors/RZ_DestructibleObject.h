#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "GameplayTagAssetInterface.h"
#include "GameplayTagContainer.h"
#include "UObject/DynamicDelegates.h"

DECLARE_DYNAMIC_MULTICAST_DELEGATE(FRZ_OnObjectDestroyed);

// An object in the world that can be destroyed: every machine knows whether it is.
class ARZ_DestructibleObject : public AActor
{
    DECLARE_CLASS(ARZ_DestructibleObject, AActor)

public:
    ARZ_DestructibleObject();

    // Raised by whoever destroys the object (content and scripts); assignable by scripts.
    FRZ_OnObjectDestroyed OnObjectDestroyed;
    // Replicated to everyone.
    bool IsDestroyed = false;

    // The replication notification of IsDestroyed. The object does nothing of its own when it
    // arrives; subclasses and scripts follow the flag.
    virtual void OnRep_IsDestroyed() {}
};

// A destructible object that spawns resources, reporting the tags of its kind to tag queries.
class ATarnwickResourceSpawnerActor : public ARZ_DestructibleObject, public IGameplayTagAssetInterface
{
    DECLARE_CLASS(ATarnwickResourceSpawnerActor, ARZ_DestructibleObject)

public:
    ATarnwickResourceSpawnerActor() = default;

    // The script event's tags first, then each of OwnedAssetTags the container does not hold yet
    // (as a tag or as a parent of one it holds).
    void GetOwnedGameplayTags(FGameplayTagContainer& TagContainer) const override;

    // Script event: fills the container before the owned asset tags are added.
    void OnGetOwnedGameplayTags(FGameplayTagContainer& TagContainer) const;
    virtual void OnGetOwnedGameplayTags_Implementation(FGameplayTagContainer& TagContainer) const {}

    FGameplayTagContainer OwnedAssetTags;
};
