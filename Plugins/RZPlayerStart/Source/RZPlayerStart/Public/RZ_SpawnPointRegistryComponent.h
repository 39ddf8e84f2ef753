#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "GameplayTagContainer.h"
#include "Net/Serialization/FastArraySerializer.h"
#include "RZ_PersistentReferenceTypes.h"
#include "RZ_SpawnPointTypes.h"
#include "Templates/SubclassOf.h"
#include "UObject/DynamicDelegates.h"

class URZ_ReferenceObservation;
class URZ_SpawnPointComponent;
class URZ_SpawnPointRegistryComponent;

// One listed spawn point: its type, a copy of its state, its map, the class of its actor and its
// identity (the key of the entry).
struct FRZ_SpawnPointEntry : public FFastArraySerializerItem
{
    DECLARE_STRUCT(FRZ_SpawnPointEntry)

    FGameplayTag SpawnPointTag;
    FRZ_SpawnPointState SpawnPointState;
    FName Map;
    TSubclassOf<AActor> ActorClass;
    FRZ_PersistentReference PersistentReference;

    const FGuid& GetIdentity() const { return PersistentReference.Id; }
};

// The replicated list of the registry. Entries with an empty identity, and a second entry with an
// identity already listed, are never kept: the server refuses to add them and a client drops them
// when a received update carries them.
struct FRZ_SpawnPointList : public FFastArraySerializer
{
    DECLARE_STRUCT(FRZ_SpawnPointList)

    TArray<FRZ_SpawnPointEntry> Entries;
    TWeakObjectPtr<URZ_SpawnPointRegistryComponent> OwnerComponent;

    // Updates the entry with the same identity in place (identity and replication ids stay), or
    // appends a copy; either way the entry is marked changed. An empty identity changes nothing.
    void AddOrUpdateEntry(const FRZ_SpawnPointEntry& Entry);
    FRZ_SpawnPointEntry* FindEntry(const URZ_SpawnPointComponent* SpawnPoint);
    FRZ_SpawnPointEntry* FindEntryByIdentity(const FGuid& Identity);
    // Removes every entry with the identity, each by moving the last entry into its place. True
    // when the list changed (it is then marked changed as a whole).
    bool RemoveEntriesWithIdentity(const FGuid& Identity);

    void PostReplicatedReceive(const FPostReplicatedReceiveParameters& Parameters);

    bool NetDeltaSerialize(FNetDeltaSerializeInfo& Parms)
    {
        return FFastArraySerializer::FastArrayDeltaSerialize<FRZ_SpawnPointEntry, FRZ_SpawnPointList>(Entries, Parms, *this);
    }

private:
    // Drops received entries whose identity is empty or listed earlier.
    void DropMalformedEntries();
};

DECLARE_MULTICAST_DELEGATE_OneParam(FRZ_OnSpawnPointListUpdated, const TArray<FRZ_SpawnPointEntry>& /*Entries*/);
DECLARE_DYNAMIC_DELEGATE_OneParam(FRZ_OnSpawnPointListUpdatedDynamic, const TArray<FRZ_SpawnPointEntry>&, SpawnPointList);

// The game state's list of every spawn point of the world, also of those whose level is not
// loaded here. The server fills it from the spawn point components; every machine watches each
// listed identity and tells its listeners when the list changes or a listed spawn point becomes
// available or unavailable. Game thread only; nothing is logged.
class URZ_SpawnPointRegistryComponent : public UActorComponent
{
    DECLARE_CLASS(URZ_SpawnPointRegistryComponent, UActorComponent)

public:
    URZ_SpawnPointRegistryComponent();

    void InitializeComponent() override;
    void PostInitProperties() override;

    TArray<FRZ_SpawnPointEntry> GetSpawnPointList() const { return SpawnPointList.Entries; }
    void ListenForSpawnPointListUpdates(const FRZ_OnSpawnPointListUpdatedDynamic& Listener);
    void StopListeningForSpawnPointListUpdates(UObject* Listener);

    // Server side, used by the spawn point components.
    void RemoveSpawnPointEntry(const URZ_SpawnPointComponent* SpawnPoint);
    // Makes the observations match the identities listed (one each; those no longer listed stop).
    void RefreshReferenceObservations();
    // Marks an entry edited in place for replication and tells the listeners.
    void MarkEntryChanged(FRZ_SpawnPointEntry& Entry);
    void BroadcastSpawnPointListUpdated();

    FRZ_SpawnPointList& GetMutableList() { return SpawnPointList; }
    int32 GetNumReferenceObservations() const { return ReferenceObservations.Num(); }
    bool IsObserving(const FGuid& Identity) const { return ReferenceObservations.Contains(Identity); }

    TMap<FGuid, TObjectPtr<URZ_ReferenceObservation>> ReferenceObservations;
    FRZ_SpawnPointList SpawnPointList;
    FRZ_OnSpawnPointListUpdated OnSpawnPointListUpdated;

private:
    void OnReferenceAvailabilityChanged();
};
