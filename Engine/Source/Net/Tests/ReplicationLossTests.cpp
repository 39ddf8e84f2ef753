// Updates sent unreliably: properties whose bunch was lost go again with their current value, and an
// update overtaken on the way changes nothing it carried.

#include "ReplicationTestTypes.h"

#include "Net/DataReplication.h"

#include <gtest/gtest.h>

using namespace RepTest;

namespace
{
int32 ParentOf(const TCHAR* Name)
{
    return FRepLayout::FindRepIndex(URepTestDerived::StaticClass(), Name);
}

struct FWritten
{
    TArray<uint8> Bytes;
    int64 Bits = 0;
};

FWritten Take(const TRepPair<URepTestDerived>& Pair)
{
    return {Pair.LastBytes, Pair.LastBits};
}

bool DeliverAt(TRepPair<URepTestDerived>& Pair, const FWritten& Update, uint64 Order)
{
    FBitReader Reader(Update.Bytes.GetData(), Update.Bits);
    bool bUnmapped = false;
    return Pair.Receiver.ReceivedBunch(Reader, Pair.ClientMap, bUnmapped, Order);
}
}

TEST(ReplicationLoss, ALostPropertyGoesAgainWithItsCurrentValueOnlyWhenNoLaterBunchCarriedIt)
{
    const int32 Counter = ParentOf(TEXT("Counter"));
    const int32 BaseA = ParentOf(TEXT("BaseA"));
    ASSERT_NE(Counter, INDEX_NONE);
    ASSERT_NE(BaseA, INDEX_NONE);

    TRepPair<URepTestDerived> Pair;
    Pair.Server->Counter = 1;
    Pair.Server->BaseA = 7;
    ASSERT_TRUE(Pair.Write(TRepPair<URepTestDerived>::Flags()));
    EXPECT_EQ(TArray<uint16>(Pair.Sender.GetLastWrittenParents()), (TArray<uint16>{static_cast<uint16>(BaseA), static_cast<uint16>(Counter)}));
    EXPECT_FALSE(Pair.Sender.LastWriteHasDeltaStruct());
    Pair.Sender.SetLastWrittenTag(5);  // this bunch is lost
    Pair.Server->Counter = 2;
    ASSERT_TRUE(Pair.Write(TRepPair<URepTestDerived>::Flags()));
    Pair.Sender.SetLastWrittenTag(6);

    // Counter's latest value went in bunch 6: losing 5 resends only BaseA.
    EXPECT_FALSE(Pair.Sender.MarkLost(Counter, 5));
    EXPECT_TRUE(Pair.Sender.MarkLost(BaseA, 5));
    EXPECT_FALSE(Pair.Sender.MarkLost(BaseA, 5)) << "marked once";
    Pair.Server->BaseA = 8;  // it goes with the value it has now
    ASSERT_TRUE(Pair.Write(TRepPair<URepTestDerived>::Flags()));
    EXPECT_EQ(TArray<uint16>(Pair.Sender.GetLastWrittenParents()), (TArray<uint16>{static_cast<uint16>(BaseA)}));
    EXPECT_EQ(Pair.Sender.GetLastResentCount(), 1);
    ASSERT_TRUE(Pair.Deliver());
    EXPECT_EQ(Pair.Client->BaseA, 8);

    // Unchanged since it was sent, and lost: it goes again all the same, with the same value.
    Pair.Sender.SetLastWrittenTag(7);
    EXPECT_FALSE(Pair.Write(TRepPair<URepTestDerived>::Flags()));
    EXPECT_TRUE(Pair.Sender.MarkLost(BaseA, 7));
    ASSERT_TRUE(Pair.Write(TRepPair<URepTestDerived>::Flags()));
    EXPECT_EQ(TArray<uint16>(Pair.Sender.GetLastWrittenParents()), (TArray<uint16>{static_cast<uint16>(BaseA)}));

    // What went reliably is never resent for a lost tag.
    Pair.Sender.SetLastWrittenTag(0);
    EXPECT_FALSE(Pair.Sender.MarkLost(BaseA, 7));
    EXPECT_FALSE(Pair.Sender.MarkLost(BaseA, 0));
    EXPECT_FALSE(Pair.Write(TRepPair<URepTestDerived>::Flags()));
}

TEST(ReplicationLoss, AnOvertakenUpdateChangesNothingItCarried)
{
    TRepPair<URepTestDerived> Pair;
    Pair.Server->Counter = 1;
    Pair.Server->BaseA = 1;
    ASSERT_TRUE(Pair.Write(TRepPair<URepTestDerived>::Flags()));
    const FWritten Older = Take(Pair);  // Counter 1, BaseA 1
    Pair.Server->Counter = 2;
    ASSERT_TRUE(Pair.Write(TRepPair<URepTestDerived>::Flags()));
    const FWritten Newer = Take(Pair);  // Counter 2 only
    Pair.Server->Note = TEXT("later still");
    ASSERT_TRUE(Pair.Write(TRepPair<URepTestDerived>::Flags()));
    const FWritten Latest = Take(Pair);  // Note only

    struct FCase
    {
        const char* Name;
        std::vector<std::pair<const FWritten*, uint64>> Arrivals;
    };
    const FCase Cases[] = {
        {"in order", {{&Older, 100}, {&Newer, 101}, {&Latest, 102}}},
        {"the oldest last", {{&Newer, 101}, {&Latest, 102}, {&Older, 100}}},
        {"reversed", {{&Latest, 102}, {&Newer, 101}, {&Older, 100}}},
        {"two in one packet", {{&Older, 101}, {&Newer, 101}, {&Latest, 102}}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        TRepPair<URepTestDerived> Receiving;
        for (const auto& [Update, Order] : Case.Arrivals) ASSERT_TRUE(DeliverAt(Receiving, *Update, Order));
        EXPECT_EQ(Receiving.Client->Counter, 2) << "the newest value wins";
        EXPECT_EQ(Receiving.Client->BaseA, 1) << "what only the older update carried still applies";
        EXPECT_EQ(Receiving.Client->Note, TEXT("later still"));
    }

    // Updates from before the floor (for an earlier copy) change nothing.
    TRepPair<URepTestDerived> Fresh;
    Fresh.Receiver.SetReceiveOrderFloor(200);
    ASSERT_TRUE(DeliverAt(Fresh, Older, 150));
    EXPECT_EQ(Fresh.Client->Counter, 0);
    ASSERT_TRUE(DeliverAt(Fresh, Older, 200));
    EXPECT_EQ(Fresh.Client->Counter, 1);
}
