/*
 * Keeps the change bookkeeping of replicated fast arrays: item identities and keys, one key for
 * the whole list, a bounded log of changed identities, and the header of an update. MarkItemDirty
 * and MarkArrayDirty both end in AdvanceArrayReplicationKey, which moves the list key, extends or
 * restarts the log and marks the bound owner's property dirty. CollectSince turns an older list
 * key into the identities changed since then, or reports that the log cannot tell. BindOwner has
 * to come before a change for that change to reach the owner.
 */
#include "Net/Serialization/FastArraySerializer.h"

#include "HAL/IConsoleManager.h"
#include "Net/Core/PushModel/PushModel.h"
#include "UObject/ReflectionBuilder.h"

static TAutoConsoleVariable<int32> CVarMaxNumberOfAllowedTArrayChangesPerUpdate(
    TEXT("net.MaxNumberOfAllowedTArrayChangesPerUpdate"), 2048,
    TEXT("The most changed items of one fast array list that one update sends; the rest follow in later updates."),
    ECVF_Default);

IMPLEMENT_STRUCT(FFastArraySerializerItem)
    .Property("ReplicationID", &FFastArraySerializerItem::ReplicationID, CPF_RepSkip)
    .Property("ReplicationKey", &FFastArraySerializerItem::ReplicationKey, CPF_RepSkip)
    .Property("MostRecentArrayReplicationKey", &FFastArraySerializerItem::MostRecentArrayReplicationKey, CPF_RepSkip);

IMPLEMENT_STRUCT(FFastArraySerializer);

bool FFastArraySerializerBaseState::IsStateEqual(INetDeltaBaseState* Other)
{
    const FFastArraySerializerBaseState* OtherState = dynamic_cast<const FFastArraySerializerBaseState*>(Other);
    if (!OtherState) return false;
    if (OtherState == this) return true;
    if (ArrayReplicationKey != OtherState->ArrayReplicationKey) return false;
    // Equal sizes make the one-way walk below enough: identities are unique within a map, so when
    // each pair here is found there, nothing extra can remain on the other side.
    if (IDToKeyMap.Num() != OtherState->IDToKeyMap.Num()) return false;
    for (const auto& Pair : IDToKeyMap)
    {
        const int32* OtherKey = OtherState->IDToKeyMap.Find(Pair.Key);
        if (!OtherKey || *OtherKey != Pair.Value) return false;
    }
    return true;
}

int32 FFastArraySerializer::GetMaxNumberOfAllowedChangesPerUpdate()
{
    const int32 Value = CVarMaxNumberOfAllowedTArrayChangesPerUpdate.GetValueOnGameThread();
    // At least 1, so that a setting of 0 or less cannot stop changes from being sent; at most
    // MaxChangesPerReceive, because ReadHeader refuses a larger count.
    return Value < 1 ? 1 : (Value > MaxChangesPerReceive ? MaxChangesPerReceive : Value);
}

int32 FFastArraySerializer::AllocateReplicationID()
{
    // Counted in unsigned arithmetic so that the counter wraps instead of overflowing.
    uint32 Next = static_cast<uint32>(IDCounter) + 1u;
    // INDEX_NONE marks an item without an identity, so the counter steps over it: after -2 comes
    // 0, not -1.
    if (static_cast<int32>(Next) == INDEX_NONE) Next = 0;
    IDCounter = static_cast<int32>(Next);
    return IDCounter;
}

void FFastArraySerializer::MarkItemDirty(FFastArraySerializerItem& Item)
{
    // The identity must exist before the list key advances: AdvanceArrayReplicationKey takes
    // INDEX_NONE as a change of the whole list and would restart the log.
    if (Item.ReplicationID == INDEX_NONE)
    {
        Item.ReplicationID = AllocateReplicationID();
    }
    Item.ReplicationKey = static_cast<int32>(static_cast<uint32>(Item.ReplicationKey) + 1u);
    // The item stays where it is: the map from identities to places still holds (a look-up checks
    // the place it finds, and rebuilds the map when it is out of date).
    AdvanceArrayReplicationKey(Item.ReplicationID);
}

void FFastArraySerializer::MarkArrayDirty()
{
    // Indices may have moved; the map is rebuilt when next needed.
    ItemMap.Reset();
    IncrementArrayReplicationKey();
}

void FFastArraySerializer::IncrementArrayReplicationKey()
{
    AdvanceArrayReplicationKey(INDEX_NONE);
}

void FFastArraySerializer::AdvanceArrayReplicationKey(int32 ChangedID)
{
    uint32 Next = static_cast<uint32>(ArrayReplicationKey) + 1u;
    if (static_cast<int32>(Next) == INDEX_NONE) Next = 0;
    ArrayReplicationKey = static_cast<int32>(Next);
    // A change of one item is logged; any other starts the log again from here.
    if (ChangedID != INDEX_NONE && ChangeLog.bKnown) ChangeLog.Add(ArrayReplicationKey, ChangedID);
    else ChangeLog.Restart(ArrayReplicationKey);
    // Every change of the list moves this key: the owner learns of it here.
    OwnerBinding.MarkOwner();
}

void FFastArraySerializer::BindOwner(const UObject* Object, int32 RepIndex)
{
    OwnerBinding.Object = Object;
    OwnerBinding.RepIndex = RepIndex;
}

void FFastArrayChangeLog::Restart(int32 ArrayKey)
{
    Entries.Reset();
    StartKey = ArrayKey;
    bKnown = true;
}

void FFastArrayChangeLog::Forget()
{
    Entries.Reset();
    StartKey = INDEX_NONE;
    bKnown = false;
}

void FFastArrayChangeLog::Add(int32 ArrayKey, int32 ID)
{
    // A full log drops its older half, and StartKey moves to the key of the last entry dropped. If
    // the entries for keys 5 and 6 go and 7 and 8 stay, StartKey becomes 6, and a query from 6
    // still gets both remaining changes.
    if (Entries.Num() >= MaxEntries)
    {
        const int32 Dropped = MaxEntries / 2;
        StartKey = Entries[Dropped - 1].ArrayKey;
        Entries.RemoveAt(0, Dropped);
    }
    Entries.Add(FEntry{ArrayKey, ID});
}

// Appends the identities logged after ArrayKey, oldest first; one that changed twice appears
// twice. The newest key gives true with nothing added. False means that ArrayKey is not in the
// log, so the caller cannot take an empty result as "no change".
bool FFastArrayChangeLog::CollectSince(int32 ArrayKey, TArray<int32>& OutIDs) const
{
    if (!bKnown) return false;
    int32 First = INDEX_NONE;
    if (ArrayKey == StartKey) First = 0;
    for (int32 I = Entries.Num() - 1; I >= 0 && First == INDEX_NONE; --I)
    {
        if (Entries[I].ArrayKey == ArrayKey) First = I + 1;
    }
    if (First == INDEX_NONE) return false;
    for (int32 I = First; I < Entries.Num(); ++I) OutIDs.Add(Entries[I].ID);
    return true;
}

// Assignment leaves Object and RepIndex alone: the binding belongs to the place that holds the
// list, not to its contents. Overwriting a list is itself a change, so the owner of the target is
// marked.
FFastArrayOwnerBinding& FFastArrayOwnerBinding::operator=(const FFastArrayOwnerBinding&)
{
    MarkOwner();
    return *this;
}

void FFastArrayOwnerBinding::MarkOwner() const
{
    if (Object) UE::Net::PushModel::MarkPropertyDirty(Object, RepIndex);
}

void FFastArraySerializer::WriteHeader(FBitWriter& Writer, const FWireHeader& Header)
{
    Writer.WriteIntPacked(static_cast<uint32>(Header.ArrayReplicationKey));
    Writer.WriteIntPacked(static_cast<uint32>(Header.NumDeleted));
    Writer.WriteIntPacked(static_cast<uint32>(Header.NumChanged));
}

bool FFastArraySerializer::ReadHeader(FBitReader& Reader, FWireHeader& OutHeader)
{
    OutHeader.ArrayReplicationKey = static_cast<int32>(Reader.ReadIntPacked());
    const uint32 NumDeleted = Reader.ReadIntPacked();
    const uint32 NumChanged = Reader.ReadIntPacked();
    if (Reader.IsError()) return false;
    // Every deleted or changed entry takes at least one byte (its packed identity).
    const int64 MinBits = (static_cast<int64>(NumDeleted) + static_cast<int64>(NumChanged)) * 8;
    // Three deleted and five changed entries need at least 64 bits after the header. The counts
    // are compared unsigned, before they are narrowed, so a huge count cannot pass as a negative
    // one.
    if (NumDeleted > static_cast<uint32>(MaxChangesPerReceive) || NumChanged > static_cast<uint32>(MaxChangesPerReceive) ||
        MinBits > Reader.GetBitsLeft())
    {
        Reader.SetError();
        return false;
    }
    OutHeader.NumDeleted = static_cast<int32>(NumDeleted);
    OutHeader.NumChanged = static_cast<int32>(NumChanged);
    return true;
}
