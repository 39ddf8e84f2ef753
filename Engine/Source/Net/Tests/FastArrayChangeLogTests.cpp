// A list that writes every item finds the items changed since a connection's state from its log of
// marks; what it writes must be what a walk over every item writes, and a list bound to its object
// marks that object with every change.
#include "Net/Core/PushModel/PushModel.h"
#include "Net/Serialization/FastArraySerializer.h"
#include "Serialization/BitWriter.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

struct FLogTestItem : public FFastArraySerializerItem
{
    DECLARE_STRUCT(FLogTestItem)

    int32 Value = 0;
};

// Writes every item: no filter of its own.
struct FLogTestList : public FFastArraySerializer
{
    DECLARE_STRUCT(FLogTestList)

    TArray<FLogTestItem> Items;

    FLogTestItem& AddItem(int32 Value)
    {
        FLogTestItem& Item = Items.AddDefaulted_GetRef();
        Item.Value = Value;
        MarkItemDirty(Item);
        return Item;
    }
    void Change(int32 Index, int32 Value)
    {
        Items[Index].Value = Value;
        MarkItemDirty(Items[Index]);
    }
    bool NetDeltaSerialize(FNetDeltaSerializeInfo& Parms)
    {
        return FFastArraySerializer::FastArrayDeltaSerialize<FLogTestItem, FLogTestList>(Items, Parms, *this);
    }
};

IMPLEMENT_STRUCT(FLogTestItem).Super<FFastArraySerializerItem>().Property("Value", &FLogTestItem::Value);
IMPLEMENT_STRUCT(FLogTestList).Super<FFastArraySerializer>().Property("Items", &FLogTestList::Items);

class ULogTestListOwner : public UObject
{
    DECLARE_CLASS(ULogTestListOwner, UObject)

public:
    FLogTestList List;
};
IMPLEMENT_CLASS(ULogTestListOwner).Property("List", &ThisClass::List).Replicated();

namespace
{
struct FWrite
{
    bool bWrote = false;
    TArray<uint8> Bytes;
    int64 Bits = 0;
    TSharedPtr<INetDeltaBaseState> State;
};

FWrite Write(FLogTestList& List, INetDeltaBaseState* OldState)
{
    FBitWriter Writer;
    FNetDeltaSerializeInfo Parms;
    Parms.Writer = &Writer;
    Parms.OldState = OldState;
    FWrite Out;
    Parms.NewState = &Out.State;
    Out.bWrote = List.NetDeltaSerialize(Parms);
    Out.Bytes = Writer.GetBuffer();
    Out.Bits = Writer.GetNumBits();
    return Out;
}

void ExpectSameWrite(const FWrite& Logged, const FWrite& Walked)
{
    EXPECT_EQ(Logged.bWrote, Walked.bWrote);
    EXPECT_EQ(Logged.Bits, Walked.Bits);
    EXPECT_EQ(Logged.Bytes, Walked.Bytes);
    // No new state: nothing was marked since the old one, which stands.
    ASSERT_EQ(Logged.State == nullptr, Walked.State == nullptr);
    EXPECT_TRUE(!Logged.State || Logged.State->IsStateEqual(Walked.State.get()));
}

// The state a connection has after a write, as the replicator keeps it.
INetDeltaBaseState* After(const FWrite& Write, const FWrite& Before)
{
    return Write.State ? Write.State.get() : Before.State.get();
}
}

// Two lists built by the same steps have the same identities and keys; the second, moved into a
// list of its own, has no log, so its writes walk every item. Each case changes both the same way
// after a first send, then changes one item more: both writes of each list must match.
TEST(FastArrayChangeLog, WritesFromTheLogMatchWalkingEveryItem)
{
    struct FCase
    {
        const char* What;
        std::function<void(FLogTestList&)> Change;
    };
    const FCase Cases[] = {
        {"nothing marked", [](FLogTestList&) {}},
        {"one item changed", [](FLogTestList& L) { L.Change(4, 40); }},
        {"items changed out of order, one twice", [](FLogTestList& L) { L.Change(7, 70); L.Change(2, 20); L.Change(7, 71); }},
        {"an item added", [](FLogTestList& L) { L.AddItem(100); }},
        {"an item removed", [](FLogTestList& L) { L.Items.RemoveAt(3); L.MarkArrayDirty(); }},
        {"an item added without a mark, another changed",
         [](FLogTestList& L) { L.Items.AddDefaulted_GetRef().Value = 5; L.Change(1, 10); }},
        {"items swapped, one changed", [](FLogTestList& L) { L.Items.Swap(0, 9); L.Change(0, 90); }},
        {"more marks than the log keeps", [](FLogTestList& L) { for (int32 I = 0; I < 3 * FFastArrayChangeLog::MaxEntries; ++I) L.Change(I % 10, I); }},
        {"the key moved for a change no item shows", [](FLogTestList& L) { L.Items[5].Value = 55; L.IncrementArrayReplicationKey(); }},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        FLogTestList Logged;
        FLogTestList Source;
        for (FLogTestList* List : {&Logged, &Source})
        {
            for (int32 V = 0; V < 10; ++V) List->AddItem(V);
            // Marked since the log started, so the first change below is logged as well.
            List->Change(8, 8);
        }
        FLogTestList Walked(std::move(Source));
        const FWrite LoggedFirst = Write(Logged, nullptr);
        const FWrite WalkedFirst = Write(Walked, nullptr);
        ExpectSameWrite(LoggedFirst, WalkedFirst);

        Case.Change(Logged);
        Case.Change(Walked);
        const FWrite LoggedSecond = Write(Logged, LoggedFirst.State.get());
        const FWrite WalkedSecond = Write(Walked, WalkedFirst.State.get());
        ExpectSameWrite(LoggedSecond, WalkedSecond);

        Logged.Change(6, 600);
        Walked.Change(6, 600);
        ExpectSameWrite(Write(Logged, After(LoggedSecond, LoggedFirst)), Write(Walked, After(WalkedSecond, WalkedFirst)));
        // An older state (another connection's) gets the same as well.
        ExpectSameWrite(Write(Logged, LoggedFirst.State.get()), Write(Walked, WalkedFirst.State.get()));
    }
}

TEST(FastArrayChangeLog, TheLogReachesBackToTheKeysItHolds)
{
    FLogTestList List;
    List.AddItem(1);
    List.AddItem(2);
    const int32 Start = List.GetArrayReplicationKey();
    List.Change(0, 10);
    const int32 Middle = List.GetArrayReplicationKey();
    List.Change(1, 20);
    FFastArrayChangeLog Copy;
    Copy = FFastArrayChangeLog();
    TArray<int32> IDs;
    EXPECT_FALSE(Copy.CollectSince(Start, IDs)) << "an assigned log knows nothing";

    FFastArrayChangeLog Log;
    Log.Restart(Start);
    Log.Add(Middle, List.Items[0].ReplicationID);
    Log.Add(List.GetArrayReplicationKey(), List.Items[1].ReplicationID);
    ASSERT_TRUE(Log.CollectSince(Start, IDs));
    EXPECT_EQ(IDs, (TArray<int32>{List.Items[0].ReplicationID, List.Items[1].ReplicationID}));
    IDs.Reset();
    ASSERT_TRUE(Log.CollectSince(Middle, IDs));
    EXPECT_EQ(IDs, (TArray<int32>{List.Items[1].ReplicationID}));
    IDs.Reset();
    EXPECT_FALSE(Log.CollectSince(Start - 1, IDs)) << "a key from before the log";
}

// Bound to its object, a list marks that object's property with every change, and with a whole
// assignment; a copy of it elsewhere marks nothing of the object.
TEST(FastArrayChangeLog, ABoundListMarksItsObject)
{
    ULogTestListOwner* Owner = NewObject<ULogTestListOwner>(GetTransientPackage());
    Owner->List.AddItem(1);
    const UE::Net::PushModel::FHandle Handle = UE::Net::PushModel::AddObject(Owner, 1);
    ASSERT_TRUE(Handle.IsValid());
    Owner->List.BindOwner(Owner, 0);
    EXPECT_FALSE(UE::Net::PushModel::HasDirtyProperties(Handle));

    struct FCase
    {
        const char* What;
        std::function<void(FLogTestList&)> Change;
        bool bMarks;
    };
    FLogTestList Other;
    Other.AddItem(7);
    const FCase Cases[] = {
        {"an item marked", [](FLogTestList& L) { L.Change(0, 2); }, true},
        {"an item added", [](FLogTestList& L) { L.AddItem(3); }, true},
        {"an item removed", [](FLogTestList& L) { L.Items.RemoveAt(0); L.MarkArrayDirty(); }, true},
        {"another list assigned", [&](FLogTestList& L) { L = Other; }, true},
        {"a copy marked", [](FLogTestList& L) { FLogTestList Copy(L); Copy.AddItem(4); }, false},
        {"an item written without a mark", [](FLogTestList& L) { L.Items[0].Value = 9; }, false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        UE::Net::PushModel::ClearDirty(Handle);
        Case.Change(Owner->List);
        EXPECT_EQ(UE::Net::PushModel::HasDirtyProperties(Handle), Case.bMarks);
        EXPECT_EQ(Owner->List.GetBoundOwner(), Owner);
    }
    UE::Net::PushModel::RemoveObject(Handle);
}
