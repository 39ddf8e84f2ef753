#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "GameplayTagContainer.h"
#include "Net/Serialization/FastArraySerializer.h"
#include "StructUtils/InstancedStruct.h"
#include "Subsystems/WorldSubsystem.h"
#include "UObject/DynamicDelegates.h"
#include "UObject/WeakObjectPtr.h"

#include <memory>
#include <vector>

class ARZ_DataCoordinatorActor;

enum class ERZ_DataCoordinatorEventType : uint8
{
    Added = 0,
    Updated = 1,
    Removed = 2,
};
DECLARE_ENUM(ERZ_DataCoordinatorEventType)

struct FRZ_DataCoordinatorEntityData : public FFastArraySerializerItem
{
    DECLARE_STRUCT(FRZ_DataCoordinatorEntityData)

    FGameplayTag ID;
    FInstancedStruct Data;
};

// The records of one data type, replicated entry by entry; at most one per entity.
struct FRZ_DataCoordinatorDataArray : public FFastArraySerializer
{
    DECLARE_STRUCT(FRZ_DataCoordinatorDataArray)

    TArray<FRZ_DataCoordinatorEntityData> Items;
    ARZ_DataCoordinatorActor* CoordinatorActor = nullptr;

    bool NetDeltaSerialize(FNetDeltaSerializeInfo& Parms)
    {
        return FFastArraySerializer::FastArrayDeltaSerialize<FRZ_DataCoordinatorEntityData, FRZ_DataCoordinatorDataArray>(Items, Parms, *this);
    }
};

// Holds the records of one data type; spawned by the server on the type's first record.
class ARZ_DataCoordinatorActor : public AActor
{
    DECLARE_CLASS(ARZ_DataCoordinatorActor, AActor)

public:
    ARZ_DataCoordinatorActor();

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

    const FRZ_DataCoordinatorEntityData* FindItem(FGameplayTag Entity) const;

    FGameplayTag DataType;
    // The structure every record of this type has (server only); fixed by the first record.
    TWeakObjectPtr<const UScriptStruct> DataTypeStruct;
    FRZ_DataCoordinatorDataArray Data;
};

DECLARE_DYNAMIC_MULTICAST_DELEGATE_ThreeParams(K2MulticastOnDataCoordinatorEntityEvent, FGameplayTag, DataType, FGameplayTag, Entity,
                                               ERZ_DataCoordinatorEventType, EventType);
DECLARE_DYNAMIC_DELEGATE_ThreeParams(K2_OnDataCoordinatorEntityEvent, FGameplayTag, DataType, FGameplayTag, Entity, ERZ_DataCoordinatorEventType,
                                     EventType);
DECLARE_MULTICAST_DELEGATE_ThreeParams(FRZ_OnDataCoordinatorEntityEvent, FGameplayTag /*DataType*/, FGameplayTag /*Entity*/,
                                       ERZ_DataCoordinatorEventType /*EventType*/);

// The listeners of one entity of one data type.
struct FRZ_DataCoordinatorEntityEvents
{
    FGameplayTag DataType;
    FGameplayTag ID;
    FRZ_OnDataCoordinatorEntityEvent NativeCallback;
    K2MulticastOnDataCoordinatorEntityEvent DynamicCallback;
};

// A small replicated key-value store: a typed record per entity (a tag) under a data type (a tag).
// The server changes records; every machine reads them; listeners hear of changes on the server.
class URZ_DataCoordinatorSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(URZ_DataCoordinatorSubsystem, UWorldSubsystem)

public:
    void SetEntityData(FGameplayTag DataType, FGameplayTag Entity, const FInstancedStruct& Data);
    FInstancedStruct GetEntityData(FGameplayTag DataType, FGameplayTag Entity) const;
    void RemoveEntity(FGameplayTag DataType, FGameplayTag Entity);
    void RegisterEntityEvent(FGameplayTag DataType, FGameplayTag Entity, const K2_OnDataCoordinatorEntityEvent& Delegate);
    void UnregisterEntityEvent(FGameplayTag DataType, FGameplayTag Entity, const K2_OnDataCoordinatorEntityEvent& Delegate);
    // Native listeners of one entity (the record is made when missing).
    FRZ_OnDataCoordinatorEntityEvent& OnEntityEvent(FGameplayTag DataType, FGameplayTag Entity);

    // Called by the actors: the server's changes and the clients' arrivals.
    void FireEvent(FGameplayTag DataType, FGameplayTag Entity, ERZ_DataCoordinatorEventType EventType);
    void MapActor(ARZ_DataCoordinatorActor* Actor);
    void UnmapActor(ARZ_DataCoordinatorActor* Actor);
    ARZ_DataCoordinatorActor* FindActor(FGameplayTag DataType) const;

    TMap<FGameplayTag, TObjectPtr<ARZ_DataCoordinatorActor>> DataCoordinators;

private:
    bool IsClient() const;
    FRZ_DataCoordinatorEntityEvents* FindEvents(FGameplayTag DataType, FGameplayTag Entity);
    void StoreEntry(ARZ_DataCoordinatorActor& Actor, FGameplayTag Entity, const FInstancedStruct& Data);

    std::vector<std::unique_ptr<FRZ_DataCoordinatorEntityEvents>> EventRegistrations;
};
