#pragma once

#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "GameplayTagContainer.h"
#include "Math/Transform.h"
#include "Net/Serialization/FastArraySerializer.h"
#include "StructUtils/InstancedStruct.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtr.h"

class URZ_MapManager;
class URZ_MarkerArchetype;
class URZ_MarkerFeature;

// A marker's identity on the map; 0 is no marker.
struct FRZ_MarkerHandle
{
    DECLARE_STRUCT(FRZ_MarkerHandle)

    uint32 Id = 0;

    bool IsValid() const { return Id != 0; }
    bool operator==(const FRZ_MarkerHandle& Other) const { return Id == Other.Id; }
    bool operator!=(const FRZ_MarkerHandle& Other) const { return Id != Other.Id; }
    friend uint32 GetTypeHash(const FRZ_MarkerHandle& Handle) { return Handle.Id; }
};

enum class ERZ_MarkerEventType : uint8
{
    Added = 0,
    Changed = 1,
    Removed = 2,
};
DECLARE_ENUM(ERZ_MarkerEventType)

// One marker of the map, and one item of the replicated marker list.
struct FRZ_MapMarker : public FFastArraySerializerItem
{
    DECLARE_STRUCT(FRZ_MapMarker)

    FGameplayTag CategoryTag;
    FText DisplayName;
    FVector Location = FVector::ZeroVector;
    FRotator Rotation = FRotator::ZeroRotator;
    // Typed data for the features, one entry per structure type.
    TArray<FInstancedStruct> Payloads;
    TObjectPtr<URZ_MarkerArchetype> Archetype;
    FRZ_MarkerHandle Handle;
    // Not replicated: every machine makes its own from the archetype.
    TArray<TObjectPtr<URZ_MarkerFeature>> Features;

    // The first payload of exactly that structure type (a derived type does not count), or null.
    const FInstancedStruct* FindPayload(const UScriptStruct* Type) const;
    template <typename T>
    const T* FindPayload() const
    {
        const FInstancedStruct* Found = FindPayload(T::StaticStruct());
        return Found ? Found->GetPtr<T>() : nullptr;
    }

    void PreReplicatedRemove(const struct FRZ_MarkerArray& InArraySerializer) {}
    void PostReplicatedAdd(const struct FRZ_MarkerArray& InArraySerializer) {}
};

// A request to add a marker, and the saved form of a persistent one.
struct FRZ_MarkerSpec
{
    DECLARE_STRUCT(FRZ_MarkerSpec)

    FGameplayTag ArchetypeTag;
    // Translation and rotation place the marker; the scale is not used.
    FTransform Transform = FTransform::Identity;
    FText DisplayName;
    bool IsPersistent = false;
    TArray<FInstancedStruct> Payloads;
    // 0: a fresh handle.
    FRZ_MarkerHandle PreferredHandle;
};

struct FRZ_TickingFeature
{
    DECLARE_STRUCT(FRZ_TickingFeature)

    FRZ_MarkerHandle Handle;
    TWeakObjectPtr<URZ_MarkerFeature> Feature;
};

// One script binding on a manager's marker event.
struct FRZ_MarkerEventDelegateHandle
{
    DECLARE_STRUCT(FRZ_MarkerEventDelegateHandle)

    FDelegateHandle Handle;

    bool IsValid() const { return Handle.IsValid(); }
};

DECLARE_MULTICAST_DELEGATE_ThreeParams(FRZ_OnMarkerEvent, ERZ_MarkerEventType /*EventType*/, const FRZ_MapMarker& /*Marker*/,
                                       URZ_MapManager* /*Manager*/);

// The replicated marker list of a map manager. The server edits it through the manager; clients
// build their own features and handle index from the replication callbacks.
struct FRZ_MarkerArray : public FFastArraySerializer
{
    DECLARE_STRUCT(FRZ_MarkerArray)

    TArray<FRZ_MapMarker> Items;
    TWeakObjectPtr<URZ_MapManager> OwningManager;
    // Index in Items of each handle; each machine keeps its own.
    TMap<FRZ_MarkerHandle, int32> HandleToIndex;
    TArray<FRZ_TickingFeature> TickingFeatures;
    bool bHandleIndexDirty = false;
    FRZ_OnMarkerEvent OnMarkerEvent;

    // The live item of a handle, or null.
    FRZ_MapMarker* FindItem(const FRZ_MarkerHandle& Handle);
    const FRZ_MapMarker* FindItem(const FRZ_MarkerHandle& Handle) const;
    void RebuildHandleIndex();

    // Makes the marker's features and announces it (on the server after an add, on clients after replication).
    void HandleMarkerAdded(FRZ_MapMarker& Marker);
    // Lets the marker's features go and announces its removal.
    void HandleMarkerRemoved(const FRZ_MapMarker& Marker);

    void PreReplicatedRemove(const TArrayView<int32>& RemovedIndices, int32 FinalSize);
    void PostReplicatedAdd(const TArrayView<int32>& AddedIndices, int32 FinalSize);
    void PostReplicatedReceive(const FPostReplicatedReceiveParameters& Parameters);

    bool NetDeltaSerialize(FNetDeltaSerializeInfo& Parms)
    {
        return FFastArraySerializer::FastArrayDeltaSerialize<FRZ_MapMarker, FRZ_MarkerArray>(Items, Parms, *this);
    }

private:
    void CreateFeatures(FRZ_MapMarker& Marker) const;
    void RemoveTickingEntriesOf(const URZ_MarkerFeature* Feature);
    FString ManagerName() const;
};
