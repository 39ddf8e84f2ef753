#include "Net/Serialization/FastArraySerializer.h"

#include "HAL/IConsoleManager.h"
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
    return Value < 1 ? 1 : (Value > MaxChangesPerReceive ? MaxChangesPerReceive : Value);
}

int32 FFastArraySerializer::AllocateReplicationID()
{
    // Counted in unsigned arithmetic so that the counter wraps instead of overflowing.
    uint32 Next = static_cast<uint32>(IDCounter) + 1u;
    if (static_cast<int32>(Next) == INDEX_NONE) Next = 0;
    IDCounter = static_cast<int32>(Next);
    return IDCounter;
}

void FFastArraySerializer::MarkItemDirty(FFastArraySerializerItem& Item)
{
    if (Item.ReplicationID == INDEX_NONE)
    {
        Item.ReplicationID = AllocateReplicationID();
    }
    Item.ReplicationKey = static_cast<int32>(static_cast<uint32>(Item.ReplicationKey) + 1u);
    MarkArrayDirty();
}

void FFastArraySerializer::MarkArrayDirty()
{
    // Indices may have moved; the map is rebuilt when next needed.
    ItemMap.Reset();
    IncrementArrayReplicationKey();
}

void FFastArraySerializer::IncrementArrayReplicationKey()
{
    uint32 Next = static_cast<uint32>(ArrayReplicationKey) + 1u;
    if (static_cast<int32>(Next) == INDEX_NONE) Next = 0;
    ArrayReplicationKey = static_cast<int32>(Next);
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
