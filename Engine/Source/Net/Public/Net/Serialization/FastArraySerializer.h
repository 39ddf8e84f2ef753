#pragma once

#include "CoreMinimal.h"
#include "Containers/ArrayView.h"
#include "Containers/Map.h"
#include "Net/NetSerialization.h"
#include "UObject/Class.h"

#include <algorithm>
#include <type_traits>

// Lists that replicate item by item. A list struct derives from FFastArraySerializer and holds one
// TArray of items deriving from FFastArraySerializerItem; its NetDeltaSerialize calls
// FastArrayDeltaSerialize:
//
//     struct FMyItem : FFastArraySerializerItem { DECLARE_STRUCT(FMyItem) int32 Value = 0; };
//     struct FMyList : FFastArraySerializer
//     {
//         DECLARE_STRUCT(FMyList)
//         TArray<FMyItem> Items;
//         bool NetDeltaSerialize(FNetDeltaSerializeInfo& Parms)
//         {
//             return FFastArraySerializer::FastArrayDeltaSerialize<FMyItem, FMyList>(Items, Parms, *this);
//         }
//     };
//
// The server changes an item and calls MarkItemDirty(Item) (or MarkArrayDirty() after a removal).
// Each item carries an identity (ReplicationID) and a change counter (ReplicationKey); the state
// sent to each connection is the map of identities to counters, so a send carries only the items
// whose counter moved since that connection's last send, and the identities that are gone.
// Receivers find items by identity, so a list may be reordered freely on either side.
//
// Receiving calls, on the item type and on the list type (both may hide the empty defaults here):
//   item.PreReplicatedRemove(List) for each removed item, then List.PreReplicatedRemove(Indices, FinalSize),
//   while the removed items are still in place; then the items are removed (order kept);
//   item.PostReplicatedAdd(List) for each new item, then List.PostReplicatedAdd(Indices, FinalSize);
//   item.PostReplicatedChange(List) for each changed item, then List.PostReplicatedChange(Indices, FinalSize);
//   List.PostReplicatedReceive(Parameters) once per receive.
// Added and changed indices are positions in the list as it stands after the receive.

struct FFastArraySerializer;

struct FFastArraySerializerItem
{
    DECLARE_STRUCT(FFastArraySerializerItem)

    int32 ReplicationID = INDEX_NONE;
    int32 ReplicationKey = INDEX_NONE;
    int32 MostRecentArrayReplicationKey = INDEX_NONE;

    FFastArraySerializerItem() = default;
    // A copy is a new entry: it has no replication identity until it is marked dirty.
    FFastArraySerializerItem(const FFastArraySerializerItem&) {}
    FFastArraySerializerItem& operator=(const FFastArraySerializerItem& Other)
    {
        if (this != &Other)
        {
            ReplicationID = INDEX_NONE;
            ReplicationKey = INDEX_NONE;
            MostRecentArrayReplicationKey = INDEX_NONE;
        }
        return *this;
    }
    // Moving keeps the identity (the list's storage moves its items when it grows or shrinks).
    FFastArraySerializerItem(FFastArraySerializerItem&&) noexcept = default;
    FFastArraySerializerItem& operator=(FFastArraySerializerItem&&) noexcept = default;
    ~FFastArraySerializerItem() = default;

    // Receiving-side notifications; item types hide these with their own.
    void PreReplicatedRemove(const FFastArraySerializer& InArraySerializer) {}
    void PostReplicatedAdd(const FFastArraySerializer& InArraySerializer) {}
    void PostReplicatedChange(const FFastArraySerializer& InArraySerializer) {}
};

struct FFastArraySerializerItemUnmapped
{
    // The item's payload as it was received, kept to be read again once its references resolve.
    TArray<uint8> Payload;
    int64 NumBits = 0;
    int32 NumUnmapped = 0;
};

struct FFastArraySerializerBaseState final : public INetDeltaBaseState
{
    TMap<int32, int32> IDToKeyMap;
    int32 ArrayReplicationKey = INDEX_NONE;

    bool IsStateEqual(INetDeltaBaseState* Other) override;
    // A state with held-back items carries no key, so the next write looks at the list again.
    bool HasHeldBackChanges() const override { return ArrayReplicationKey == INDEX_NONE; }
};

struct FPostReplicatedReceiveParameters
{
    // Some received items still refer to objects this peer has not got yet.
    bool bHasMoreUnmappedReferences = false;
};

// The object and replicated property a list is a member of, so that marking the list marks that
// property dirty (replication then need not look at an unmarked list each frame). A copy or a move
// keeps the binding of the list it lands in: a list assigned from another object's still marks its
// own object.
struct FFastArrayOwnerBinding
{
    const UObject* Object = nullptr;
    int32 RepIndex = INDEX_NONE;

    FFastArrayOwnerBinding() = default;
    FFastArrayOwnerBinding(const FFastArrayOwnerBinding&) {}
    // The list it belongs to takes another's contents whole: its owner is marked.
    FFastArrayOwnerBinding& operator=(const FFastArrayOwnerBinding&);
    ~FFastArrayOwnerBinding() = default;

    void MarkOwner() const;
};

// The items a list marked, in order, each with the list's key once it was marked, back to the
// key StartKey: a write to a connection whose state has one of those keys finds the items changed
// since without walking the list. A removal (MarkArrayDirty) or any change the log cannot name
// starts it again; it keeps at most MaxEntries (the oldest half goes). A copy or an assignment
// leaves it knowing nothing (the list it lands in has other states behind it).
struct FFastArrayChangeLog
{
    static constexpr int32 MaxEntries = 64;
    struct FEntry
    {
        int32 ArrayKey = 0;
        int32 ID = INDEX_NONE;
    };
    TArray<FEntry> Entries;
    int32 StartKey = INDEX_NONE;
    bool bKnown = false;

    FFastArrayChangeLog() = default;
    FFastArrayChangeLog(const FFastArrayChangeLog&) {}
    FFastArrayChangeLog& operator=(const FFastArrayChangeLog&)
    {
        Forget();
        return *this;
    }
    ~FFastArrayChangeLog() = default;

    void Restart(int32 ArrayKey);
    void Forget();
    void Add(int32 ArrayKey, int32 ID);
    // The identities marked after the list had ArrayKey (repeats possible); false when the log does
    // not reach back that far.
    bool CollectSince(int32 ArrayKey, TArray<int32>& OutIDs) const;
};

struct FFastArraySerializer
{
    DECLARE_STRUCT(FFastArraySerializer)

    // ReplicationID -> index into the items; rebuilt whenever it is found out of date.
    TMap<int32, int32> ItemMap;
    int32 IDCounter = 0;
    int32 ArrayReplicationKey = 0;
    // Received items whose object references are not resolved yet, by ReplicationID.
    TMap<int32, FFastArraySerializerItemUnmapped> UnmappedItems;

    // The most changed and the most deleted items one receive may carry.
    static constexpr int32 MaxChangesPerReceive = MaxNetContainerElements;
    // The most changed items one write sends ("net.MaxNumberOfAllowedTArrayChangesPerUpdate"); the rest
    // follow in later writes.
    static int32 GetMaxNumberOfAllowedChangesPerUpdate();

    // Gives the item an identity when it has none, moves its change counter and marks the list dirty.
    void MarkItemDirty(FFastArraySerializerItem& Item);
    // After a removal (or any change that no item's counter shows).
    void MarkArrayDirty();
    void IncrementArrayReplicationKey();
    int32 GetArrayReplicationKey() const { return ArrayReplicationKey; }
    // The next identity: IDCounter advanced, never INDEX_NONE.
    int32 AllocateReplicationID();
    // Replication binds a list to the object and property it is (see FFastArrayOwnerBinding); from
    // then on every mark of the list marks that property of the object dirty.
    void BindOwner(const UObject* Object, int32 RepIndex);
    const UObject* GetBoundOwner() const { return OwnerBinding.Object; }

    // List-level notifications; list types hide these with their own.
    void PreReplicatedRemove(const TArrayView<int32>& RemovedIndices, int32 FinalSize) {}
    void PostReplicatedAdd(const TArrayView<int32>& AddedIndices, int32 FinalSize) {}
    void PostReplicatedChange(const TArrayView<int32>& ChangedIndices, int32 FinalSize) {}
    void PostReplicatedReceive(const FPostReplicatedReceiveParameters& Parameters) {}

    // Whether an item takes part in this write: when the writer counts the items to consider and when
    // it builds the changed and deleted lists. List types hide this to hold items back; an item held
    // back after it was sent counts as deleted for that connection.
    template <typename Type>
    bool ShouldWriteFastArrayItem(const Type& Item, const bool bIsWritingOnClient) const
    {
        return bIsWritingOnClient ? Item.ReplicationID != INDEX_NONE : true;
    }

    template <typename ItemType, typename SerializerType>
    static bool FastArrayDeltaSerialize(TArray<ItemType>& Items, FNetDeltaSerializeInfo& Parms, SerializerType& ArraySerializer);

    // Wire header of one list update (shared by the template below).
    struct FWireHeader
    {
        int32 ArrayReplicationKey = 0;
        int32 NumDeleted = 0;
        int32 NumChanged = 0;
    };
    static void WriteHeader(FBitWriter& Writer, const FWireHeader& Header);
    // False (and the reader in error) when the counts are beyond the limits or the data left.
    static bool ReadHeader(FBitReader& Reader, FWireHeader& OutHeader);

private:
    FFastArrayOwnerBinding OwnerBinding;
    FFastArrayChangeLog ChangeLog;

    // Moves the key for a change the change log records (or for one it cannot, with InvalidID).
    void AdvanceArrayReplicationKey(int32 ChangedID);
    // The write to a connection whose state the change log reaches: the items changed since that
    // state, found without walking the list. False (nothing changed) when the log or the state
    // cannot tell, and the caller walks the list.
    template <typename ItemType, typename SerializerType>
    static bool FindChangesFromLog(TArray<ItemType>& Items, const FNetDeltaSerializeInfo& Parms, SerializerType& ArraySerializer,
                                   const FFastArraySerializerBaseState& OldState, TArray<int32>& OutChangedIndices,
                                   TSharedPtr<FFastArraySerializerBaseState>& OutNewState);

    template <typename ItemType>
    int32 FindItemIndex(TArray<ItemType>& Items, int32 ID)
    {
        if (const int32* Found = ItemMap.Find(ID))
        {
            if (Items.IsValidIndex(*Found) && Items[*Found].ReplicationID == ID) return *Found;
        }
        RebuildItemMap(Items);
        const int32* Found = ItemMap.Find(ID);
        return Found ? *Found : INDEX_NONE;
    }
    // For a map that is known to be current (just rebuilt): a miss is an answer, not a reason to rebuild.
    template <typename ItemType>
    int32 FindItemIndexInCurrentMap(TArray<ItemType>& Items, int32 ID) const
    {
        const int32* Found = ItemMap.Find(ID);
        return Found && Items.IsValidIndex(*Found) && Items[*Found].ReplicationID == ID ? *Found : INDEX_NONE;
    }
    template <typename ItemType>
    void RebuildItemMap(TArray<ItemType>& Items)
    {
        ItemMap.Reset();
        for (int32 Index = 0; Index < Items.Num(); ++Index)
        {
            if (Items[Index].ReplicationID != INDEX_NONE) ItemMap.Add(Items[Index].ReplicationID, Index);
        }
    }
    template <typename ItemType, typename SerializerType>
    static bool WriteDelta(TArray<ItemType>& Items, FNetDeltaSerializeInfo& Parms, SerializerType& ArraySerializer);
    template <typename ItemType, typename SerializerType>
    static bool ReadDelta(TArray<ItemType>& Items, FNetDeltaSerializeInfo& Parms, SerializerType& ArraySerializer);
    template <typename ItemType, typename SerializerType>
    static bool UpdateUnmapped(TArray<ItemType>& Items, FNetDeltaSerializeInfo& Parms, SerializerType& ArraySerializer);
};

// ---------------------------------------------------------------------------------------------

template <typename ItemType, typename SerializerType>
bool FFastArraySerializer::FastArrayDeltaSerialize(TArray<ItemType>& Items, FNetDeltaSerializeInfo& Parms, SerializerType& ArraySerializer)
{
    static_assert(std::is_base_of_v<FFastArraySerializerItem, ItemType>, "fast array items derive from FFastArraySerializerItem");
    static_assert(std::is_base_of_v<FFastArraySerializer, SerializerType>, "fast array lists derive from FFastArraySerializer");
    // The list's storage moves items when it grows; a throwing move would make it copy them, and a
    // copy drops the replication identity.
    static_assert(std::is_nothrow_move_constructible_v<ItemType> && std::is_nothrow_move_assignable_v<ItemType>,
                  "fast array items must be nothrow movable so that moving keeps their replication identity");

    if (Parms.Writer) return WriteDelta<ItemType, SerializerType>(Items, Parms, ArraySerializer);
    if (Parms.Reader) return ReadDelta<ItemType, SerializerType>(Items, Parms, ArraySerializer);
    if (Parms.bUpdateUnmappedObjects) return UpdateUnmapped<ItemType, SerializerType>(Items, Parms, ArraySerializer);
    return false;
}

template <typename ItemType, typename SerializerType>
bool FFastArraySerializer::WriteDelta(TArray<ItemType>& Items, FNetDeltaSerializeInfo& Parms, SerializerType& ArraySerializer)
{
    FFastArraySerializer& Base = ArraySerializer;
    const FFastArraySerializerBaseState* OldState = dynamic_cast<FFastArraySerializerBaseState*>(Parms.OldState);

    // Nothing was marked since the last send to this connection.
    if (OldState && OldState->ArrayReplicationKey == Base.ArrayReplicationKey) return false;

    const UScriptStruct* ItemStruct = ::StaticStruct<ItemType>();
    TSharedPtr<FFastArraySerializerBaseState> NewState;
    TArray<int32> ChangedIndices;
    TArray<int32> DeletedIDs;
    bool bHeldBack = false;
    const int32 MaxChanges = GetMaxNumberOfAllowedChangesPerUpdate();

    // The state differs from the old one only in the changed items' keys when the change log names them;
    // otherwise every item is looked at.
    if (!OldState || !FindChangesFromLog<ItemType, SerializerType>(Items, Parms, ArraySerializer, *OldState, ChangedIndices, NewState))
    {
        NewState = std::make_shared<FFastArraySerializerBaseState>();
        ChangedIndices.Reset();
        for (int32 Index = 0; Index < Items.Num(); ++Index)
        {
            ItemType& Item = Items[Index];
            if (!ArraySerializer.template ShouldWriteFastArrayItem<ItemType>(Item, Parms.bIsWritingOnClient)) continue;
            if (Item.ReplicationID == INDEX_NONE)
            {
                // Added without being marked: it gets its identity now.
                Base.MarkItemDirty(Item);
            }
            if (NewState->IDToKeyMap.Contains(Item.ReplicationID))
            {
                continue; // one identity, one item
            }
            NewState->IDToKeyMap.Add(Item.ReplicationID, Item.ReplicationKey);
            const int32* OldKey = OldState ? OldState->IDToKeyMap.Find(Item.ReplicationID) : nullptr;
            if (!OldKey || *OldKey != Item.ReplicationKey) ChangedIndices.Add(Index);
        }
        if (ChangedIndices.Num() > MaxChanges)
        {
            // The items beyond the limit keep, for this connection, the state they had: they count as
            // changed (or new) again on the next write.
            for (int32 I = MaxChanges; I < ChangedIndices.Num(); ++I)
            {
                const int32 ID = Items[ChangedIndices[I]].ReplicationID;
                const int32* OldKey = OldState ? OldState->IDToKeyMap.Find(ID) : nullptr;
                if (OldKey) NewState->IDToKeyMap.Add(ID, *OldKey);
                else NewState->IDToKeyMap.Remove(ID);
            }
            ChangedIndices.SetNum(MaxChanges);
            bHeldBack = true;
        }
        if (OldState)
        {
            for (const auto& Pair : OldState->IDToKeyMap)
            {
                if (!NewState->IDToKeyMap.Contains(Pair.Key)) DeletedIDs.Add(Pair.Key);
            }
        }
    }
    // A state with held-back items never matches the list's key, so the next write looks again.
    NewState->ArrayReplicationKey = bHeldBack ? INDEX_NONE : Base.ArrayReplicationKey;
    if (Parms.NewState) *Parms.NewState = NewState;

    if (ChangedIndices.IsEmpty() && DeletedIDs.IsEmpty()) return false;

    FBitWriter& Writer = *Parms.Writer;
    FWireHeader Header;
    Header.ArrayReplicationKey = Base.ArrayReplicationKey;
    Header.NumDeleted = DeletedIDs.Num();
    Header.NumChanged = ChangedIndices.Num();
    if (Header.NumDeleted > MaxChangesPerReceive || Header.NumChanged > MaxChangesPerReceive)
    {
        // More than a receiver accepts in one update: refuse rather than send what would be dropped.
        Writer.SetError();
        return false;
    }
    WriteHeader(Writer, Header);
    for (const int32 ID : DeletedIDs) Writer.WriteIntPacked(static_cast<uint32>(ID));
    for (const int32 Index : ChangedIndices)
    {
        Writer.WriteIntPacked(static_cast<uint32>(Items[Index].ReplicationID));
        UE::Net::NetSerializeStruct(Writer, ItemStruct, &Items[Index], Parms.Map);
    }
    return !Writer.IsError();
}

template <typename ItemType, typename SerializerType>
bool FFastArraySerializer::FindChangesFromLog(TArray<ItemType>& Items, const FNetDeltaSerializeInfo& Parms, SerializerType& ArraySerializer,
                                              const FFastArraySerializerBaseState& OldState, TArray<int32>& OutChangedIndices,
                                              TSharedPtr<FFastArraySerializerBaseState>& OutNewState)
{
    // Only where every item is written: a list type that holds items back decides item by item.
    using FBaseChoice = bool (FFastArraySerializer::*)(const ItemType&, bool) const;
    if constexpr (!std::is_same_v<decltype(&SerializerType::template ShouldWriteFastArrayItem<ItemType>), FBaseChoice>)
    {
        return false;
    }
    else
    {
        FFastArraySerializer& Base = ArraySerializer;
        // The state holds one key per item of the list (each with its identity, none held back),
        // and the log names every item marked since.
        if (Parms.bIsWritingOnClient || OldState.ArrayReplicationKey == INDEX_NONE || OldState.IDToKeyMap.Num() != Items.Num()) return false;
        thread_local TArray<int32> MarkedIDs;
        MarkedIDs.Reset();
        if (!Base.ChangeLog.CollectSince(OldState.ArrayReplicationKey, MarkedIDs)) return false;
        TArray<int32>& Changed = OutChangedIndices;
        Changed.Reset();
        for (const int32 ID : MarkedIDs)
        {
            const int32 Index = Base.FindItemIndex(Items, ID);
            // Gone since (or never sent): the walk finds out what happened.
            const int32* OldKey = OldState.IDToKeyMap.Find(ID);
            if (Index == INDEX_NONE || !OldKey) return false;
            if (*OldKey != Items[Index].ReplicationKey && !Changed.Contains(Index)) Changed.Add(Index);
        }
        if (Changed.Num() > GetMaxNumberOfAllowedChangesPerUpdate()) return false;
        // In list order, as the walk sends them.
        Changed.Sort();
        OutNewState = std::make_shared<FFastArraySerializerBaseState>(OldState);
        for (const int32 Index : Changed) OutNewState->IDToKeyMap.Add(Items[Index].ReplicationID, Items[Index].ReplicationKey);
        return true;
    }
}

template <typename ItemType, typename SerializerType>
bool FFastArraySerializer::ReadDelta(TArray<ItemType>& Items, FNetDeltaSerializeInfo& Parms, SerializerType& ArraySerializer)
{
    FFastArraySerializer& Base = ArraySerializer;
    FBitReader& Reader = *Parms.Reader;
    UPackageMap* Map = Parms.Map;
    const UScriptStruct* ItemStruct = ::StaticStruct<ItemType>();

    FWireHeader Header;
    if (!ReadHeader(Reader, Header)) return false;

    TArray<int32> DeletedIDs;
    DeletedIDs.Reserve(Header.NumDeleted);
    for (int32 I = 0; I < Header.NumDeleted; ++I)
    {
        DeletedIDs.Add(static_cast<int32>(Reader.ReadIntPacked()));
    }
    if (Reader.IsError()) return false;

    // Everything is read into copies first, so a malformed update changes nothing.
    struct FStagedItem
    {
        int32 ID = INDEX_NONE;
        bool bExisting = false;
        ItemType Value;
        FFastArraySerializerItemUnmapped Unmapped;
    };
    TArray<FStagedItem> Staged;
    Staged.Reserve(Header.NumChanged);
    TMap<int32, int32> StagedByID;
    // The items do not change until everything is read: one map of them serves every lookup (new
    // items miss it, which must not rebuild it for each).
    Base.RebuildItemMap(Items);
    for (int32 I = 0; I < Header.NumChanged; ++I)
    {
        const int32 ID = static_cast<int32>(Reader.ReadIntPacked());
        if (Reader.IsError() || ID == INDEX_NONE || StagedByID.Contains(ID))
        {
            Reader.SetError();
            return false;
        }
        FStagedItem& Item = Staged.AddDefaulted_GetRef();
        Item.ID = ID;
        const int32 Existing = Base.FindItemIndexInCurrentMap(Items, ID);
        if (Existing != INDEX_NONE)
        {
            Item.bExisting = true;
            Item.Value = Items[Existing];
        }
        StagedByID.Add(ID, Staged.Num() - 1);
        if (Map) Map->ResetTrackedUnmappedGUIDs();
        const int64 Start = Reader.GetPosBits();
        if (!UE::Net::NetSerializeStruct(Reader, ItemStruct, &Item.Value, Map)) return false;
        if (Map && !Map->GetTrackedUnmappedGUIDs().IsEmpty())
        {
            Item.Unmapped.NumBits = Reader.GetPosBits() - Start;
            Item.Unmapped.NumUnmapped = Map->GetTrackedUnmappedGUIDs().Num();
            UE::Net::CopyBits(Reader, Start, Item.Unmapped.NumBits, Item.Unmapped.Payload);
        }
    }
    if (Map) Map->ResetTrackedUnmappedGUIDs();

    // Removals, while the removed items are still in place.
    TArray<int32> RemovedIndices;
    for (const int32 ID : DeletedIDs)
    {
        if (StagedByID.Contains(ID)) continue;
        const int32 Index = Base.FindItemIndexInCurrentMap(Items, ID);
        if (Index != INDEX_NONE && !RemovedIndices.Contains(Index)) RemovedIndices.Add(Index);
    }
    RemovedIndices.Sort();
    int32 NumAdded = 0;
    for (const FStagedItem& Item : Staged) NumAdded += Item.bExisting ? 0 : 1;
    const int32 FinalSize = Items.Num() - RemovedIndices.Num() + NumAdded;

    if (!RemovedIndices.IsEmpty())
    {
        for (const int32 Index : RemovedIndices)
        {
            if (Items.IsValidIndex(Index)) Items[Index].PreReplicatedRemove(ArraySerializer);
        }
        ArraySerializer.PreReplicatedRemove(TArrayView<int32>(RemovedIndices), FinalSize);
        for (int32 I = RemovedIndices.Num() - 1; I >= 0; --I)
        {
            const int32 Index = RemovedIndices[I];
            if (!Items.IsValidIndex(Index)) continue;
            Base.UnmappedItems.Remove(Items[Index].ReplicationID);
            Items.RemoveAt(Index);
        }
        Base.RebuildItemMap(Items);
    }

    // Changes and additions.
    TArray<int32> AddedIndices;
    TArray<int32> ChangedIndices;
    for (FStagedItem& Item : Staged)
    {
        int32 Index = Item.bExisting ? Base.FindItemIndex(Items, Item.ID) : INDEX_NONE;
        int32 Key = INDEX_NONE;
        if (Index != INDEX_NONE)
        {
            Key = Items[Index].ReplicationKey;
            Items[Index] = std::move(Item.Value);
            ChangedIndices.Add(Index);
        }
        else
        {
            Index = Items.Add(std::move(Item.Value));
            Base.ItemMap.Add(Item.ID, Index);
            AddedIndices.Add(Index);
        }
        ItemType& Applied = Items[Index];
        Applied.ReplicationID = Item.ID;
        Applied.ReplicationKey = Key;
        Applied.MostRecentArrayReplicationKey = Header.ArrayReplicationKey;
        if (Item.Unmapped.NumUnmapped > 0) Base.UnmappedItems.Add(Item.ID, std::move(Item.Unmapped));
        else Base.UnmappedItems.Remove(Item.ID);
    }
    Base.ArrayReplicationKey = Header.ArrayReplicationKey;

    if (!AddedIndices.IsEmpty())
    {
        for (const int32 Index : AddedIndices)
        {
            if (Items.IsValidIndex(Index)) Items[Index].PostReplicatedAdd(ArraySerializer);
        }
        ArraySerializer.PostReplicatedAdd(TArrayView<int32>(AddedIndices), FinalSize);
    }
    if (!ChangedIndices.IsEmpty())
    {
        for (const int32 Index : ChangedIndices)
        {
            if (Items.IsValidIndex(Index)) Items[Index].PostReplicatedChange(ArraySerializer);
        }
        ArraySerializer.PostReplicatedChange(TArrayView<int32>(ChangedIndices), FinalSize);
    }
    FPostReplicatedReceiveParameters ReceiveParameters;
    ReceiveParameters.bHasMoreUnmappedReferences = !Base.UnmappedItems.IsEmpty();
    ArraySerializer.PostReplicatedReceive(ReceiveParameters);
    Parms.bOutHasMoreUnmapped = !Base.UnmappedItems.IsEmpty();
    return true;
}

template <typename ItemType, typename SerializerType>
bool FFastArraySerializer::UpdateUnmapped(TArray<ItemType>& Items, FNetDeltaSerializeInfo& Parms, SerializerType& ArraySerializer)
{
    FFastArraySerializer& Base = ArraySerializer;
    UPackageMap* Map = Parms.Map;
    if (!Map || Base.UnmappedItems.IsEmpty())
    {
        Parms.bOutHasMoreUnmapped = !Base.UnmappedItems.IsEmpty();
        return false;
    }
    const UScriptStruct* ItemStruct = ::StaticStruct<ItemType>();
    TArray<int32> IDs;
    for (const auto& Pair : Base.UnmappedItems) IDs.Add(Pair.Key);

    TArray<int32> ChangedIndices;
    for (const int32 ID : IDs)
    {
        FFastArraySerializerItemUnmapped* Entry = Base.UnmappedItems.Find(ID);
        const int32 Index = Base.FindItemIndex(Items, ID);
        if (!Entry || Index == INDEX_NONE)
        {
            Base.UnmappedItems.Remove(ID);
            continue;
        }
        FBitReader Reader(Entry->Payload.GetData(), Entry->NumBits);
        ItemType Value = Items[Index];
        Map->ResetTrackedUnmappedGUIDs();
        if (!UE::Net::NetSerializeStruct(Reader, ItemStruct, &Value, Map))
        {
            Base.UnmappedItems.Remove(ID);
            continue;
        }
        const int32 StillUnmapped = Map->GetTrackedUnmappedGUIDs().Num();
        if (StillUnmapped < Entry->NumUnmapped)
        {
            const int32 Key = Items[Index].ReplicationKey;
            const int32 ArrayKey = Items[Index].MostRecentArrayReplicationKey;
            Items[Index] = std::move(Value);
            Items[Index].ReplicationID = ID;
            Items[Index].ReplicationKey = Key;
            Items[Index].MostRecentArrayReplicationKey = ArrayKey;
            ChangedIndices.Add(Index);
        }
        if (StillUnmapped == 0) Base.UnmappedItems.Remove(ID);
        else Entry->NumUnmapped = StillUnmapped;
    }
    Map->ResetTrackedUnmappedGUIDs();

    if (!ChangedIndices.IsEmpty())
    {
        for (const int32 Index : ChangedIndices) Items[Index].PostReplicatedChange(ArraySerializer);
        ArraySerializer.PostReplicatedChange(TArrayView<int32>(ChangedIndices), Items.Num());
        Parms.bOutSomeObjectsWereMapped = true;
    }
    Parms.bOutHasMoreUnmapped = !Base.UnmappedItems.IsEmpty();
    return !ChangedIndices.IsEmpty();
}
