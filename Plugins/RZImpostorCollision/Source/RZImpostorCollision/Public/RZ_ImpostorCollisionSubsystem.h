#pragma once

#include "Containers/Map.h"
#include "CoreMinimal.h"
#include "Engine/DeveloperSettings.h"
#include "GameplayTagContainer.h"
#include "RZ_GridQueryTypes.h"
#include "Subsystems/WorldSubsystem.h"
#include "Templates/Function.h"
#include "Templates/SubclassOf.h"
#include "UObject/WeakObjectPtr.h"

class ARZ_ImpostorCollisionActor;
class URZ_GridQuerySubsystem;
class URZ_ImpostorCollisionSubsystem;

// Impostor collision settings (configuration file "RZ_ImpostorCollision").
class URZ_ImpostorCollisionSettings : public UDeveloperSettings
{
    DECLARE_CLASS(URZ_ImpostorCollisionSettings, UDeveloperSettings)

public:
    URZ_ImpostorCollisionSettings() = default;

    // The number of collision actors spawned into the pool when a game world starts.
    int32 ActorPoolStartCount = 10;
};

// Names one locked impostor. Each lock of an instance gets a value of its own, so two instances
// never share one; values are valid within one run only.
struct FRZ_ImpostorHandle
{
    DECLARE_STRUCT(FRZ_ImpostorHandle)

    int32 Value = INDEX_NONE;

    friend bool operator==(const FRZ_ImpostorHandle& A, const FRZ_ImpostorHandle& B) { return A.Value == B.Value; }
};

struct FRZ_PooledObject
{
    DECLARE_STRUCT(FRZ_PooledObject)

    TObjectPtr<ARZ_ImpostorCollisionActor> PooledActor;
};

// What a hit processor is given: the handle, the instance's owner and its grid item.
struct FRZ_ImpostorHit
{
    FRZ_ImpostorHandle Handle;
    TWeakObjectPtr<UObject> OwnerObject;
    FRZ_GridQueryItem Item;
};

// Places a locked actor on an instance of owners of ProcessorClass (or a class derived from it).
// The handler answers false when the instance cannot be placed (it no longer exists).
struct FRZ_HitProcessor
{
    DECLARE_STRUCT(FRZ_HitProcessor)

    TSubclassOf<UObject> ProcessorClass;
    TFunction<bool(const FRZ_ImpostorHit&, FRZ_PooledObject&)> Handler;
};

// The collision actors of one world: free ones (taken from the end, so the last freed is reused
// first) and locked ones by handle. Actors are never destroyed by the pool; they end with the world.
struct FRZ_ImpostorPool
{
    DECLARE_STRUCT(FRZ_ImpostorPool)

    TArray<FRZ_HitProcessor> HitProcessors;
    TArray<TObjectPtr<ARZ_ImpostorCollisionActor>> AvailableActors;
    TMap<int32, FRZ_PooledObject> ReservedActors;

    // Spawns the settings' start count of free actors into an empty pool.
    void Initialize(URZ_ImpostorCollisionSubsystem& Subsystem);
    // A new actor of the subsystem's world, collision off, not in the pool; null when it cannot be spawned.
    static ARZ_ImpostorCollisionActor* SpawnNewPooledActor(URZ_ImpostorCollisionSubsystem& Subsystem);
    // The last free actor (a new one when none is free), collision on, reserved under Handle; null
    // when no actor can be had.
    FRZ_PooledObject* LockActor(URZ_ImpostorCollisionSubsystem& Subsystem, const FRZ_ImpostorHandle& Handle);
    // Frees the actor of Handle; false when the handle is not locked.
    bool UnlockActor(const FRZ_ImpostorHandle& Handle);
};

// Gives instances of instanced meshes found in grids near a location temporary collision through
// pooled, hidden actors placed on them, and takes it away again. Game worlds only; game thread only.
class URZ_ImpostorCollisionSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(URZ_ImpostorCollisionSubsystem, UWorldSubsystem)

public:
    // The collision profile of placed impostors.
    static const FName ImpostorCollisionProfileName;

    URZ_ImpostorCollisionSubsystem() = default;

    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override;
    bool DoesSupportWorldType(const EWorldType::Type WorldType) const override;

    // Places impostors on the unlocked instances in GridsToQuery whose boxes lie within QueryRadius
    // of TraceLocation, and appends their handles.
    void QueryAndLockImpostorCollision(const FVector& TraceLocation, float QueryRadius, const FGameplayTagContainer& GridsToQuery,
                                       TArray<FRZ_ImpostorHandle>& OutImpostorHandles);
    // Frees the actors of the handles; a handle that is not locked is reported and skipped.
    void UnlockImpostorCollisions(const TArray<FRZ_ImpostorHandle>& OutImpostorHandles);

    bool IsBeingDestroyed() const { return bDeinitialized; }
    const FRZ_ImpostorPool& GetPool() const { return Pool; }

    TObjectPtr<URZ_GridQuerySubsystem> GridQuerySubsystem;

private:
    struct FInstanceKey
    {
        TWeakObjectPtr<UObject> Owner;
        int32 InstanceIndex = INDEX_NONE;
        friend bool operator==(const FInstanceKey& A, const FInstanceKey& B) { return A.Owner == B.Owner && A.InstanceIndex == B.InstanceIndex; }
        friend uint32 GetTypeHash(const FInstanceKey& Key) { return HashCombine(GetTypeHash(Key.Owner), GetTypeHash(Key.InstanceIndex)); }
    };

    const FRZ_HitProcessor* FindProcessor(const UObject& Owner) const;

    FRZ_ImpostorPool Pool;
    // The handle of each locked instance, and the instance of each handle.
    TMap<FInstanceKey, int32> HandleOfInstance;
    TMap<int32, FInstanceKey> InstanceOfHandle;
    int32 LastHandleValue = 0;
    bool bDeinitialized = false;
};
