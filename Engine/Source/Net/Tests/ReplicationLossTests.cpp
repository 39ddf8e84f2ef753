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

namespace
{
// A number property of a test class, by name, and how to set it.
template <typename TObject>
struct TRepNumber
{
    const TCHAR* Name;
    void (*Set)(TObject&, int32);
};

// Sets the numbers at Which to Value; their parents in handle order.
template <typename TObject, size_t N>
TArray<uint16> SetNumbersFrom(const TRepNumber<TObject> (&Numbers)[N], TObject& Object, std::initializer_list<int32> Which, int32 Value)
{
    TArray<uint16> Parents;
    for (const int32 Index : Which)
    {
        Numbers[Index].Set(Object, Value);
        const int32 Parent = FRepLayout::FindRepIndex(TObject::StaticClass(), Numbers[Index].Name);
        EXPECT_NE(Parent, INDEX_NONE) << Numbers[Index].Name;
        Parents.Add(static_cast<uint16>(Parent));
    }
    Parents.Sort();
    return Parents;
}

// Ten numbers of URepTestKinds: writes of one to ten properties, short and long lists alike.
const TRepNumber<URepTestKinds> KindsNumbers[] = {
    {TEXT("I8"), [](URepTestKinds& O, int32 V) { O.I8 = static_cast<int8>(V); }},
    {TEXT("I16"), [](URepTestKinds& O, int32 V) { O.I16 = static_cast<int16>(V); }},
    {TEXT("I32"), [](URepTestKinds& O, int32 V) { O.I32 = V; }},
    {TEXT("I64"), [](URepTestKinds& O, int32 V) { O.I64 = V; }},
    {TEXT("U8"), [](URepTestKinds& O, int32 V) { O.U8 = static_cast<uint8>(V); }},
    {TEXT("U16"), [](URepTestKinds& O, int32 V) { O.U16 = static_cast<uint16>(V); }},
    {TEXT("U32"), [](URepTestKinds& O, int32 V) { O.U32 = static_cast<uint32>(V); }},
    {TEXT("U64"), [](URepTestKinds& O, int32 V) { O.U64 = static_cast<uint64>(V); }},
    {TEXT("F32"), [](URepTestKinds& O, int32 V) { O.F32 = static_cast<float>(V); }},
    {TEXT("F64"), [](URepTestKinds& O, int32 V) { O.F64 = V; }},
};

TArray<uint16> SetKindsNumbers(URepTestKinds& Object, std::initializer_list<int32> Which, int32 Value)
{
    return SetNumbersFrom(KindsNumbers, Object, Which, Value);
}
}

TEST(ReplicationLoss, LongAndShortWrittenListsInTurnNameExactlyWhatEachWriteCarried)
{
    // Short lists and long ones in turn (a long one after a short one, a shorter long one after a
    // longer one), each followed by a loss of the write before it: what the list names is what the
    // tags land on, so a stale entry would resend a property a later bunch carried.
    TRepPair<URepTestKinds> Pair;
    // The first send: the defaults, so nothing goes.
    EXPECT_FALSE(Pair.Write(TRepPair<URepTestKinds>::Flags(false, true, true)));
    const std::initializer_list<int32> Writes[] = {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {3}, {0, 2, 4, 5, 6, 8, 9}, {1, 7}, {0, 1, 2, 3, 4, 5, 6, 7}, {}};
    TArray<uint16> Previous;
    uint64 Tag = 10;
    int32 Value = 1;
    for (const std::initializer_list<int32>& Which : Writes)
    {
        SCOPED_TRACE(testing::Message() << "a write of " << Which.size());
        const TArray<uint16> Expected = SetKindsNumbers(*Pair.Server, Which, ++Value);
        EXPECT_EQ(Pair.Write(TRepPair<URepTestKinds>::Flags()), Which.size() > 0);
        EXPECT_EQ(TArray<uint16>(Pair.Sender.GetLastWrittenParents()), Expected);
        EXPECT_EQ(Pair.Sender.GetLastWrittenPropertyCount(), Expected.Num());
        Pair.Sender.SetLastWrittenTag(++Tag);
        // The write before this one is lost: only what this one did not carry goes again.
        for (const uint16 Parent : Previous) EXPECT_EQ(Pair.Sender.MarkLost(Parent, Tag - 1), !Expected.Contains(Parent)) << "parent " << Parent;
        Previous = Expected;
        // What goes again is written now (reliably), and nothing is left after.
        while (Pair.Sender.HasUnsentState())
        {
            ASSERT_TRUE(Pair.Write(TRepPair<URepTestKinds>::Flags()));
            Pair.Sender.SetLastWrittenTag(0);
        }
    }
}

TEST(ReplicationLoss, ATakenSharedWriteNamesTheMakersPropertiesForItsOwnLosses)
{
    URepTestKinds* Server = NewObject<URepTestKinds>(GetTransientPackage());
    FObjectReplicator Maker, Taker;
    Maker.InitWithObject(Server, true);
    Taker.InitWithObject(Server, true);
    ASSERT_TRUE(Maker.CanShareWrites());
    const TSharedPtr<const FRepLayout> Layout = FRepLayout::Get(URepTestKinds::StaticClass());
    FRepChangedPropertyTracker Tracker;
    FObjectReplicator::FSharedWrite Shared;
    FReplicationFlags Flags;
    Flags.bNetSimulated = true;
    uint64 Frame = 0;
    // Both write their own first state; from then on the taker takes what the maker wrote.
    const auto WriteBoth = [&](bool bInitial, bool& bOutTook)
    {
        Tracker.UpdateSharedChanges(Server, *Layout, ++Frame);
        FReplicationFlags Now = Flags;
        Now.bNetInitial = bInitial;
        FBitWriter MakerBits, TakerBits;
        bool bTook = false;
        Maker.ReplicatePropertiesShared(MakerBits, Now, nullptr, Tracker, Shared, bTook);
        const bool bTakerWrote = Taker.ReplicatePropertiesShared(TakerBits, Now, nullptr, Tracker, Shared, bOutTook);
        EXPECT_EQ(TakerBits.GetBuffer(), MakerBits.GetBuffer());
        return bTakerWrote;
    };
    bool bTook = false;
    SetKindsNumbers(*Server, {0, 5}, 1);
    ASSERT_TRUE(WriteBoth(true, bTook));

    const TArray<uint16> Long = SetKindsNumbers(*Server, {0, 1, 2, 3, 4, 6, 7, 8, 9}, 2);
    ASSERT_TRUE(WriteBoth(false, bTook));
    ASSERT_TRUE(bTook) << "in step with the maker";
    EXPECT_EQ(TArray<uint16>(Taker.GetLastWrittenParents()), Long);
    EXPECT_EQ(TArray<uint16>(Maker.GetLastWrittenParents()), Long);
    Taker.SetLastWrittenTag(7);

    const TArray<uint16> Short = SetKindsNumbers(*Server, {4}, 3);
    ASSERT_TRUE(WriteBoth(false, bTook));
    ASSERT_TRUE(bTook);
    EXPECT_EQ(TArray<uint16>(Taker.GetLastWrittenParents()), Short);
    Taker.SetLastWrittenTag(8);
    // Losing 7 sends again what only it carried; the property 8 carried stays with 8.
    for (const uint16 Parent : Long) EXPECT_EQ(Taker.MarkLost(Parent, 7), !Short.Contains(Parent)) << "parent " << Parent;
    EXPECT_TRUE(Taker.MarkLost(Short[0], 8));
}

namespace
{
// The numbers of a URepTestDerived, its base's first.
const TRepNumber<URepTestDerived> DerivedNumbers[] = {
    {TEXT("BaseA"), [](URepTestDerived& O, int32 V) { O.BaseA = V; }},
    {TEXT("BaseB"), [](URepTestDerived& O, int32 V) { O.BaseB = V; }},
    {TEXT("DerivedA"), [](URepTestDerived& O, int32 V) { O.DerivedA = V; }},
    {TEXT("Counter"), [](URepTestDerived& O, int32 V) { O.Counter = V; }},
};

// Two makers and two takers of the same object: one taker notes the writes it takes (its maker
// keeps the written values), the other copies each into its own state at once. Whatever bunches
// of theirs are lost, they must mark the same properties to go again and then write the same bits.
// Five takes: more than a taker notes before it makes the oldest its own.
// The writes name numbers of the table by index.
template <typename TObject, size_t N>
void ExpectNotedTakesLikeCopiedOnes(const TRepNumber<TObject> (&Numbers)[N], std::initializer_list<int32> First,
                                    const std::initializer_list<int32> (&Writes)[5], int32 Besides)
{
    const auto SetNumbers = [&Numbers](TObject& Object, std::initializer_list<int32> Which, int32 Value) {
        return SetNumbersFrom(Numbers, Object, Which, Value);
    };
    struct FCase
    {
        const char* Name;
        std::vector<int32> Lost;
    };
    const FCase Cases[] = {
        {"nothing lost", {}},           {"the first take's bunch", {0}},  {"the third's", {2}},
        {"the last's", {4}},            {"the second's and fourth's", {1, 3}}, {"every one", {0, 1, 2, 3, 4}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        TObject* Server = NewObject<TObject>(GetTransientPackage());
        FObjectReplicator Makers[2], Takers[2];
        FObjectReplicator::FSharedWrite Shared[2];
        Shared[0].bKeepValues = true;
        Shared[1].bKeepValues = false;
        for (int32 Side = 0; Side < 2; ++Side)
        {
            Makers[Side].InitWithObject(Server, true);
            Takers[Side].InitWithObject(Server, true);
        }
        const TSharedPtr<const FRepLayout> Layout = FRepLayout::Get(TObject::StaticClass());
        FRepChangedPropertyTracker Tracker;
        FReplicationFlags Flags;
        Flags.bNetSimulated = true;
        uint64 Frame = 0;
        const auto WriteAll = [&](bool bInitial)
        {
            Tracker.UpdateSharedChanges(Server, *Layout, ++Frame);
            FReplicationFlags Now = Flags;
            Now.bNetInitial = bInitial;
            FBitWriter Bits[2];
            for (int32 Side = 0; Side < 2; ++Side)
            {
                FBitWriter MakerBits;
                bool bTook = false;
                Makers[Side].ReplicatePropertiesShared(MakerBits, Now, nullptr, Tracker, Shared[Side], bTook);
                Takers[Side].ReplicatePropertiesShared(Bits[Side], Now, nullptr, Tracker, Shared[Side], bTook);
                EXPECT_EQ(bTook, !bInitial) << "side " << Side;
                EXPECT_EQ(Bits[Side].GetBuffer(), MakerBits.GetBuffer()) << "side " << Side;
            }
            EXPECT_EQ(Bits[0].GetBuffer(), Bits[1].GetBuffer());
        };
        SetNumbers(*Server, First, 1);
        WriteAll(true);
        std::vector<TArray<uint16>> Carried;
        for (size_t Index = 0; Index < std::size(Writes); ++Index)
        {
            Carried.push_back(SetNumbers(*Server, Writes[Index], static_cast<int32>(Index) + 2));
            WriteAll(false);
            for (FObjectReplicator& Taker : Takers) Taker.SetLastWrittenTag(100 + Index);
        }
        ASSERT_NE(Shared[0].Values.Get(), nullptr) << "the kept values a taker notes";
        EXPECT_EQ(Shared[1].Values.Get(), nullptr);

        int32 Marked = 0;
        for (const int32 Lost : Case.Lost)
        {
            for (const uint16 Parent : Carried[static_cast<size_t>(Lost)])
            {
                const uint64 Tag = 100 + static_cast<uint64>(Lost);
                const bool bCopied = Takers[1].MarkLost(Parent, Tag);
                EXPECT_EQ(Takers[0].MarkLost(Parent, Tag), bCopied) << "take " << Lost << ", parent " << Parent;
                Marked += bCopied ? 1 : 0;
            }
        }
        if (!Case.Lost.empty())
        {
            EXPECT_GT(Marked, 0) << "some property goes again";
        }
        // Then each writes on its own (a value changed besides): what goes again, and nothing else.
        SetNumbers(*Server, {Besides}, 40);
        Tracker.UpdateSharedChanges(Server, *Layout, ++Frame);
        FBitWriter Own[2];
        bool bWrote[2] = {};
        for (int32 Side = 0; Side < 2; ++Side) bWrote[Side] = Takers[Side].ReplicateProperties(Own[Side], Flags, nullptr, &Tracker);
        EXPECT_TRUE(bWrote[1]);
        EXPECT_EQ(bWrote[0], bWrote[1]);
        EXPECT_EQ(Own[0].GetBuffer(), Own[1].GetBuffer());
        EXPECT_EQ(TArray<uint16>(Takers[0].GetLastWrittenParents()), TArray<uint16>(Takers[1].GetLastWrittenParents()));
        EXPECT_EQ(Takers[0].GetLastResentCount(), Takers[1].GetLastResentCount());
        EXPECT_EQ(Takers[1].GetLastResentCount(), Marked);
        EXPECT_EQ(Takers[0].HasUnsentState(), Takers[1].HasUnsentState());
    }
}
}

TEST(ReplicationLoss, ATakerThatNotedSeveralWritesLosesAndResendsAsOneThatCopiedEach)
{
    // A class of many properties and one of a few. A kept write's lists are held apart from its
    // record when the write carries and steps on three properties or more (the first and third
    // writes of the first class), and in the record otherwise.
    {
        SCOPED_TRACE("many properties");
        const std::initializer_list<int32> Writes[] = {{0, 1, 6}, {1}, {2, 3, 4}, {1, 5}, {0, 9}};
        ExpectNotedTakesLikeCopiedOnes(KindsNumbers, {0, 5}, Writes, 7);
    }
    {
        SCOPED_TRACE("a few properties");
        const std::initializer_list<int32> Writes[] = {{0, 1}, {1}, {2, 3}, {1, 3}, {1}};
        ExpectNotedTakesLikeCopiedOnes(DerivedNumbers, {0, 2}, Writes, 2);
    }
}
