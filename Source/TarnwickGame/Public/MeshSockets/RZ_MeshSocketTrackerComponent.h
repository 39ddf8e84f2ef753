#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "MeshSockets/RZ_StaticMeshSocketComponent.h"
#include "Net/Serialization/FastArraySerializer.h"
#include "UObject/DynamicDelegates.h"
#include "UObject/WeakObjectPtr.h"

class URZ_MeshSocketTrackerComponent;

struct FMeshSocketStateEntry : public FFastArraySerializerItem
{
    DECLARE_STRUCT(FMeshSocketStateEntry)

    FName SocketName;
    FMeshSocketState State;
};

DECLARE_MULTICAST_DELEGATE(FOnMeshSocketStatesReceived);
DECLARE_MULTICAST_DELEGATE_OneParam(FOnMeshSocketItemsReplicated, const TArray<int32>& /*Indices*/);

// The socket states of an actor, replicated entry by entry.
struct FMeshSocketStateArray : public FFastArraySerializer
{
    DECLARE_STRUCT(FMeshSocketStateArray)

    TArray<FMeshSocketStateEntry> Items;
    // Items added or changed by replication, with their indices; the first receive of the list.
    FOnMeshSocketItemsReplicated OnItemsChanged;
    FOnMeshSocketStatesReceived OnInitialReplication;

    void PostReplicatedAdd(const TArrayView<int32>& AddedIndices, int32 FinalSize) { Notify(AddedIndices); }
    void PostReplicatedChange(const TArrayView<int32>& ChangedIndices, int32 FinalSize) { Notify(ChangedIndices); }
    void PostReplicatedReceive(const FPostReplicatedReceiveParameters& Parameters);

    bool NetDeltaSerialize(FNetDeltaSerializeInfo& Parms)
    {
        return FFastArraySerializer::FastArrayDeltaSerialize<FMeshSocketStateEntry, FMeshSocketStateArray>(Items, Parms, *this);
    }
    // Whether a receive has happened (it may come before the tracker begins play).
    bool HasReceivedOnce() const { return bReceivedOnce; }

private:
    void Notify(const TArrayView<int32>& Indices);
    bool bReceivedOnce = false;
};

DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FOnMeshSocketStateChanged, const FMeshSocketStateEntry&, Entry);

// Holds the state of every mesh socket of its actor, replicates it and applies each state to the
// socket component of the same name on every machine. Entries are never removed.
class URZ_MeshSocketTrackerComponent : public UActorComponent
{
    DECLARE_CLASS(URZ_MeshSocketTrackerComponent, UActorComponent)

public:
    URZ_MeshSocketTrackerComponent();

    void BeginPlay() override;

    void RegisterSocket(URZ_StaticMeshSocketComponent* Socket);
    void RegisterSocketsUnder(USceneComponent* Root);
    void UnregisterSocket(URZ_StaticMeshSocketComponent* Socket);
    URZ_StaticMeshSocketComponent* FindSocketComponentByName(FName SocketName) const;
    TArray<URZ_StaticMeshSocketComponent*> GetTrackedSocketsCopy() const;
    TArray<FMeshSocketState> GetMeshSocketStates() const;

    // Authority only.
    void AddMeshSocketState(FName SocketName, const FMeshSocketState& NewState);
    void UpdateMeshSocketState(FName SocketName, const FMeshSocketState& NewState);
    void ResetMeshSocketState(FName SocketName, const TSoftObjectPtr<UStaticMesh>& DefaultMesh);
    void ApplyAllMeshSocketStates();
    // After a load replaced MeshSocketStates: marks every entry for replication, applies it to its
    // socket and announces it.
    void TakeUpRestoredStates();

    bool HasReceivedInitialStates() const { return bInitialStatesReceived; }

    FOnMeshSocketStateChanged OnMeshSocketStateChanged;
    FOnMeshSocketStatesReceived OnInitialStatesReplicated;
    FMeshSocketStateArray MeshSocketStates;
    TArray<TWeakObjectPtr<URZ_StaticMeshSocketComponent>> TrackedSockets;

private:
    bool HasAuthority() const;
    FMeshSocketStateEntry* FindEntry(FName SocketName);
    void CommitEntry(FMeshSocketStateEntry& Entry);
    void ApplyEntry(const FMeshSocketStateEntry& Entry) const;
    void OnInitialReplication();
    void OnItemsReplicated(const TArray<int32>& Indices);

    bool bInitialStatesReceived = false;
};
