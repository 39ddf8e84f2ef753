// The ledger of unreliable updates in flight, against a plain model of it: records settled in any
// order, again, or never opened, while its lists drop what was settled at their front.

#include "Net/NetSentUpdates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

namespace
{
struct FModelEntry
{
    uint32 ChannelIndex = 0;
    std::vector<FNetSentUpdates::FProperty> Properties;
    bool bSettled = false;
};

// What the ledger should say: the records and properties from the oldest open record on.
void ExpectSameCounts(const FNetSentUpdates& Ledger, const std::vector<FModelEntry>& Model)
{
    size_t First = 0;
    while (First < Model.size() && Model[First].bSettled) ++First;
    int64 Properties = 0;
    for (size_t Index = First; Index < Model.size(); ++Index) Properties += static_cast<int64>(Model[Index].Properties.size());
    ASSERT_EQ(Ledger.NumOpen(), static_cast<int32>(Model.size() - First));
    ASSERT_EQ(Ledger.NumProperties(), Properties);
}
}

TEST(NetSentUpdates, SettlesEachRecordOnceWithItsPropertiesInAnyOrder)
{
    struct FCase
    {
        const char* Name;
        // Of a hundred steps, how many open a record (the rest settle one).
        int32 OpenPercent;
        // Settled among the oldest this many open records (1: always the oldest).
        int32 Spread;
        // At least this many steps end with no record open.
        int32 MinEmptied;
    };
    const FCase Cases[] = {
        {"settled oldest first", 50, 1, 0},
        {"settled out of order, about as many as opened", 50, 40, 0},
        {"more opened than settled", 65, 200, 0},
        {"settled faster than opened, often emptied", 35, 3, 100},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        std::mt19937 Random(91);
        FNetSentUpdates Ledger;
        // Indexed by tag - 1.
        std::vector<FModelEntry> Model;
        int32 Emptied = 0;
        size_t FirstOpen = 0;
        for (int32 Step = 0; Step < 20000; ++Step)
        {
            if (static_cast<int32>(Random() % 100) < Case.OpenPercent)
            {
                FModelEntry& Entry = Model.emplace_back();
                Entry.ChannelIndex = Random() % 64;
                const uint64 Tag = Ledger.Begin(Entry.ChannelIndex);
                ASSERT_EQ(Tag, Model.size());
                const int32 NumProperties = static_cast<int32>(Random() % 4);
                for (int32 Index = 0; Index < NumProperties; ++Index)
                {
                    const FNetSentUpdates::FProperty Property{static_cast<uint32>(Random()), static_cast<uint16>(Random())};
                    Ledger.Add(Property.ObjectGuid, Property.ParentIndex);
                    Entry.Properties.push_back(Property);
                }
            }
            else
            {
                // An open record near the front, or now and then one settled already or never opened.
                while (FirstOpen < Model.size() && Model[FirstOpen].bSettled) ++FirstOpen;
                std::vector<uint64> Open;
                for (size_t Index = FirstOpen; Index < Model.size() && static_cast<int32>(Open.size()) < Case.Spread; ++Index)
                {
                    if (!Model[Index].bSettled) Open.push_back(Index + 1);
                }
                const uint32 Pick = Random() % 10;
                uint64 Tag = 0;
                if (Pick == 0) Tag = Model.size() + 1 + Random() % 3;
                else if (Pick == 1 && !Model.empty()) Tag = 1 + Random() % Model.size();
                else if (!Open.empty()) Tag = Open[Random() % Open.size()];
                const bool bOpen = Tag >= 1 && Tag <= Model.size() && !Model[Tag - 1].bSettled;
                std::vector<FNetSentUpdates::FProperty> Visited;
                std::vector<uint32> VisitedChannels;
                const bool bSettled = Ledger.Settle(Tag, [&](uint32 ChannelIndex, const FNetSentUpdates::FProperty& Property)
                {
                    VisitedChannels.push_back(ChannelIndex);
                    Visited.push_back(Property);
                });
                ASSERT_EQ(bSettled, bOpen) << "tag " << Tag << " at step " << Step;
                if (bOpen)
                {
                    FModelEntry& Entry = Model[Tag - 1];
                    Entry.bSettled = true;
                    ASSERT_EQ(Visited.size(), Entry.Properties.size()) << "tag " << Tag;
                    for (size_t Index = 0; Index < Visited.size(); ++Index)
                    {
                        ASSERT_EQ(VisitedChannels[Index], Entry.ChannelIndex);
                        ASSERT_EQ(Visited[Index].ObjectGuid, Entry.Properties[Index].ObjectGuid);
                        ASSERT_EQ(Visited[Index].ParentIndex, Entry.Properties[Index].ParentIndex);
                    }
                }
                else
                {
                    ASSERT_TRUE(Visited.empty());
                }
            }
            ExpectSameCounts(Ledger, Model);
            Emptied += Ledger.NumOpen() == 0 ? 1 : 0;
        }
        EXPECT_GE(Emptied, Case.MinEmptied);
    }
}

// A run of delivered tags settled at once against the same tags settled one by one: two ledgers fed
// the same records; runs start before the oldest open record, cross settled ones and reach past the
// newest, and a record settled by a run is never visited again.
TEST(NetSentUpdates, ARunOfDeliveredTagsIsEachOfItsTagsSettledInTurn)
{
    struct FCase
    {
        const char* Name;
        // Of a hundred steps, how many open a record (the rest settle a run).
        int32 OpenPercent;
        // The most tags in a run.
        uint32 MaxCount;
        // Runs start this many tags before the oldest open record, at most.
        uint32 Before;
    };
    const FCase Cases[] = {
        {"short runs at the front", 55, 4, 0},
        {"long runs from before the front", 60, 40, 10},
        {"runs past the newest record, often emptied", 40, 16, 3},
    };
    const auto Ignore = [](uint32, const FNetSentUpdates::FProperty&) {};
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        std::mt19937 Random(17);
        FNetSentUpdates Runs;
        FNetSentUpdates OneByOne;
        uint64 Opened = 0;
        uint64 Oldest = 1;
        int32 Emptied = 0;
        for (int32 Step = 0; Step < 20000; ++Step)
        {
            if (static_cast<int32>(Random() % 100) < Case.OpenPercent)
            {
                const uint32 ChannelIndex = Random() % 64;
                ASSERT_EQ(Runs.Begin(ChannelIndex), OneByOne.Begin(ChannelIndex));
                ++Opened;
                for (uint32 Index = Random() % 4; Index > 0; --Index)
                {
                    const uint32 Guid = Random();
                    const uint16 Parent = static_cast<uint16>(Random());
                    Runs.Add(Guid, Parent);
                    OneByOne.Add(Guid, Parent);
                }
                continue;
            }
            const uint64 Back = std::min<uint64>(Random() % (Case.Before + 1), Oldest - 1);
            const uint64 First = Oldest - Back + Random() % 4;
            const uint32 Count = Random() % (Case.MaxCount + 1);
            Runs.SettleDelivered(First, Count);
            for (uint32 K = 0; K < Count; ++K) OneByOne.Settle(First + K, Ignore);
            ASSERT_EQ(Runs.NumOpen(), OneByOne.NumOpen()) << "step " << Step;
            ASSERT_EQ(Runs.NumProperties(), OneByOne.NumProperties()) << "step " << Step;
            Oldest = Opened - static_cast<uint64>(Runs.NumOpen()) + 1;
            Emptied += Runs.NumOpen() == 0 ? 1 : 0;
        }
        EXPECT_GT(Emptied, 0) << "the case empties the ledger now and then";
        // Whatever is still open is the same in both: each tag is settled (visited) or not alike.
        for (uint64 Tag = 1; Tag <= Opened; ++Tag)
        {
            std::vector<uint32> VisitedRuns;
            std::vector<uint32> VisitedOneByOne;
            const bool bRuns = Runs.Settle(Tag, [&](uint32, const FNetSentUpdates::FProperty& Property) { VisitedRuns.push_back(Property.ObjectGuid); });
            const bool bOneByOne = OneByOne.Settle(Tag, [&](uint32, const FNetSentUpdates::FProperty& Property) { VisitedOneByOne.push_back(Property.ObjectGuid); });
            ASSERT_EQ(bRuns, bOneByOne) << "tag " << Tag;
            ASSERT_EQ(VisitedRuns, VisitedOneByOne) << "tag " << Tag;
        }
    }
    // Runs that reach nothing, or reach to the end of the tags, settle nothing or everything open.
    FNetSentUpdates Ledger;
    for (int32 Index = 0; Index < 5; ++Index) Ledger.Begin(0);
    Ledger.SettleDelivered(1, 0);
    Ledger.SettleDelivered(6, 100);
    EXPECT_EQ(Ledger.NumOpen(), 5);
    Ledger.SettleDelivered(3, std::numeric_limits<uint32>::max());
    EXPECT_EQ(Ledger.NumOpen(), 5) << "records 1 and 2 are still open in front";
    Ledger.SettleDelivered(std::numeric_limits<uint64>::max() - 1, std::numeric_limits<uint32>::max());
    EXPECT_EQ(Ledger.NumOpen(), 5);
    Ledger.SettleDelivered(0, 3);
    EXPECT_EQ(Ledger.NumOpen(), 0);
}
