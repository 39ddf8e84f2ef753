// The ledger of unreliable updates in flight, against a plain model of it: records settled in any
// order, again, or never opened, while its lists drop what was settled at their front.

#include "Net/NetSentUpdates.h"

#include <gtest/gtest.h>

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
