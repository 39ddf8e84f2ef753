// Notices of what became of tagged unreliable bunches, the order packets give received bunches, and
// packets refused once they were reported lost.

#include "NetTestSupport.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

using namespace NetTest;

namespace
{
struct FNoticeCase
{
    const char* Name;
    FLoopbackNetwork::FFilter Filter;
};

// Tags are payload index + 1; every fifth bunch takes several packets.
TArray<uint8> NoticePayload(uint32 Index)
{
    return MakePayload(4, Index, Index % 5 == 0 ? 2500 : 24 + static_cast<int32>(Index % 40));
}

// How often each tag was told, and the tags told delivered.
struct FNoticeTally
{
    std::map<uint64, int32> TimesTold;
    std::set<uint64> Delivered;

    void Take(FNetPacketConnection& Connection)
    {
        for (FNetBunchNotice Notice; Connection.PopBunchNotice(Notice);)
        {
            ++TimesTold[Notice.Tag];
            if (Notice.bDelivered) Delivered.insert(Notice.Tag);
        }
    }

    // Each tag of 1 .. MaxTag told once.
    void ExpectEachToldOnce(uint64 MaxTag) const
    {
        for (const auto& [Tag, Times] : TimesTold)
        {
            EXPECT_EQ(Times, 1) << "tag " << Tag;
            EXPECT_GE(Tag, 1u);
            EXPECT_LE(Tag, MaxTag);
        }
    }
};
}

TEST(NetBunchNotice, EachTaggedBunchIsToldOnceAndTheNoticeMatchesWhatArrived)
{
    const FNoticeCase Cases[] = {
        {"no loss", nullptr},
        {"every third client packet lost", FLoopbackNetwork::DropEveryNth(3)},
        {"5% lost at random", FLoopbackNetwork::DropRandomly(0.05, 7)},
        {"lost, delayed past later packets and duplicated",
         FLoopbackNetwork::Combine({FLoopbackNetwork::DropRandomly(0.05, 11), FLoopbackNetwork::DelayRandomly(0.2, 12),
                                    FLoopbackNetwork::DuplicateEveryNth(7)})},
    };
    for (const FNoticeCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FConnectionPair Pair;
        Pair.Connect();
        Pair.Network.SetFilter(Case.Filter);
        constexpr uint32 Count = 300;
        FNoticeTally Tally;
        auto TakeNotices = [&] { Tally.Take(*Pair.Client); };
        for (uint32 Index = 0; Index < Count; ++Index)
        {
            ASSERT_TRUE(Pair.Client->SendBunch(4, NoticePayload(Index), /*bReliable*/ false));
            // Untagged bunches get no notice.
            ASSERT_TRUE(Pair.Client->SendBunch(5, MakePayload(5, Index, 16), /*bReliable*/ false));
            ASSERT_TRUE(Pair.Client->SendBunch(6, NoticePayload(Index), /*bReliable*/ false, /*NoticeTag*/ Index + 1));
            if (Index % 2 == 0) Pair.Step();
            TakeNotices();
        }
        // The tail is settled once later packets (keep-alives) are acknowledged.
        ASSERT_TRUE(Pair.StepUntil([&] { TakeNotices(); return Tally.TimesTold.size() == Count; }, 600));

        std::set<uint64> Arrived;
        for (const FNetBunch& Bunch : Pair.ServerReceived)
        {
            if (Bunch.ChannelIndex == 6) Arrived.insert(PayloadIndex(Bunch) + 1);
        }
        Tally.ExpectEachToldOnce(Count);
        EXPECT_EQ(Tally.Delivered, Arrived) << "a bunch is told delivered exactly when it arrived";
        EXPECT_EQ(Pair.Client->GetStats().NoticedBunchesLost, static_cast<int64>(Count - Tally.Delivered.size()));
        if (Case.Filter)
        {
            EXPECT_LT(Tally.Delivered.size(), Count) << "the case loses some";
        }
        EXPECT_EQ(Pair.Client->GetNumBunchNotices(), 0);
    }
}

// Notices taken a run at a time are the notices taken one by one, in the same order: two pairs
// send the same bunches (whole and parted, tagged and not) through the same losses in step, one
// taken per notice, the other per run.
TEST(NetBunchNotice, NoticesTakenByRunsAreTheNoticesTakenOneByOne)
{
    const FNoticeCase Cases[] = {
        {"no loss", nullptr},
        {"every third client packet lost", FLoopbackNetwork::DropEveryNth(3)},
        {"lost, delayed past later packets and duplicated",
         FLoopbackNetwork::Combine({FLoopbackNetwork::DropRandomly(0.05, 11), FLoopbackNetwork::DelayRandomly(0.2, 12),
                                    FLoopbackNetwork::DuplicateEveryNth(7)})},
    };
    for (const FNoticeCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FConnectionPair ByNotice;
        FConnectionPair ByRun;
        ByNotice.Connect();
        ByRun.Connect();
        ByNotice.Network.SetFilter(Case.Filter);
        ByRun.Network.SetFilter(Case.Filter);
        std::vector<std::pair<uint64, bool>> Told;
        std::vector<std::pair<uint64, bool>> ToldByRuns;
        int32 LongRuns = 0;
        const auto Take = [&]
        {
            for (FNetBunchNotice Notice; ByNotice.Client->PopBunchNotice(Notice);) Told.emplace_back(Notice.Tag, Notice.bDelivered);
            for (FNetBunchNoticeRun Run; ByRun.Client->PopBunchNoticeRun(Run);)
            {
                EXPECT_GT(Run.Count, 0u);
                LongRuns += Run.Count > 1 ? 1 : 0;
                for (uint32 K = 0; K < Run.Count; ++K) ToldByRuns.emplace_back(Run.FirstTag + K, Run.bDelivered);
            }
            EXPECT_EQ(ByRun.Client->GetNumBunchNotices(), 0);
        };
        constexpr uint32 Count = 300;
        for (uint32 Index = 0; Index < Count; ++Index)
        {
            for (FConnectionPair* Pair : {&ByNotice, &ByRun})
            {
                ASSERT_TRUE(Pair->Client->SendBunch(6, NoticePayload(Index), /*bReliable*/ false, /*NoticeTag*/ Index + 1));
                ASSERT_TRUE(Pair->Client->SendBunch(5, MakePayload(5, Index, 16), /*bReliable*/ false));
                // Two tags in a row, with a gap before them now and then.
                const uint64 Tag = 1000 + 2 * Index + (Index >= 7 ? 10 * (Index / 7) : 0);
                ASSERT_TRUE(Pair->Client->SendBunch(7, MakePayload(7, Index, 12), /*bReliable*/ false, Tag));
                ASSERT_TRUE(Pair->Client->SendBunch(7, MakePayload(7, Index, 20), /*bReliable*/ false, Tag + 1));
                if (Index % 3 == 0)
                {
                    Pair->Step();
                }
            }
            if (Index % 4 == 0) Take();
        }
        for (int32 Step = 0; Step < 600 && Told.size() < 3 * Count; ++Step)
        {
            ByNotice.Step();
            ByRun.Step();
            Take();
        }
        Take();
        EXPECT_EQ(Told.size(), 3 * Count) << "every tagged bunch is told";
        EXPECT_EQ(ToldByRuns, Told);
        EXPECT_EQ(ByRun.Client->GetStats().NoticedBunchesLost, ByNotice.Client->GetStats().NoticedBunchesLost);
        EXPECT_GT(LongRuns, 0) << "bunches of one packet with tags in a row are told as one run";
    }
}

// The connection keeps the bunches waiting for their fate and the notices not yet taken in lists
// that pass by what is settled and drop it in one move: tags that do not grow go in the middle, and
// notices left untaken pile up over many packets, which must neither lose nor repeat one.
TEST(NetBunchNotice, TagsOutOfOrderAndNoticesLeftWaitingAreEachToldOnce)
{
    struct FOrderCase
    {
        const char* Name;
        // The tag of the Index-th tagged bunch (distinct, 1 .. 5 Count: a permutation of 1 .. Count, or
        // of every fifth or third tag, which leaves the waiting tags with gaps).
        uint64 (*TagOf)(uint32 Index, uint32 Count);
        bool bTakeOnlyAtTheEnd;
    };
    const FOrderCase Cases[] = {
        {"growing, taken as they come", [](uint32 Index, uint32) { return uint64(Index) + 1; }, false},
        {"growing, taken at the end", [](uint32 Index, uint32) { return uint64(Index) + 1; }, true},
        {"falling within runs of 16, taken as they come", [](uint32 Index, uint32) { return uint64(Index / 16 * 16 + (15 - Index % 16)) + 1; }, false},
        {"falling throughout, taken at the end", [](uint32 Index, uint32 Count) { return uint64(Count - Index); }, true},
        {"scattered, taken as they come", [](uint32 Index, uint32 Count) { return uint64(Index * 37 % Count) + 1; }, false},
        {"growing with gaps, taken as they come", [](uint32 Index, uint32) { return uint64(Index) * 5 + 1; }, false},
        {"growing with gaps now and then, taken at the end", [](uint32 Index, uint32) { return uint64(Index + Index / 10 * 40) + 1; }, true},
        {"scattered with gaps, taken as they come", [](uint32 Index, uint32 Count) { return uint64(Index * 37 % Count) * 3 + 1; }, false},
    };
    for (const FOrderCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FConnectionPair Pair;
        Pair.Connect();
        Pair.Network.SetFilter(FLoopbackNetwork::Combine({FLoopbackNetwork::DropRandomly(0.05, 21), FLoopbackNetwork::DelayRandomly(0.2, 22)}));
        constexpr uint32 Count = 400;
        FNoticeTally Tally;
        auto TakeNotices = [&] { Tally.Take(*Pair.Client); };
        std::map<uint32, uint64> TagOfPayload;
        for (uint32 Index = 0; Index < Count; ++Index)
        {
            const uint64 Tag = Case.TagOf(Index, Count);
            TagOfPayload[Index] = Tag;
            ASSERT_TRUE(Pair.Client->SendBunch(6, NoticePayload(Index), /*bReliable*/ false, Tag));
            if (Index % 3 == 2) Pair.Step();
            if (!Case.bTakeOnlyAtTheEnd) TakeNotices();
        }
        ASSERT_EQ(TagOfPayload.size(), Count);
        int32 Waiting = 0;
        ASSERT_TRUE(Pair.StepUntil(
            [&]
            {
                if (!Case.bTakeOnlyAtTheEnd) TakeNotices();
                Waiting = Pair.Client->GetNumBunchNotices();
                return Tally.TimesTold.size() + static_cast<size_t>(Waiting) == Count;
            },
            600));
        if (Case.bTakeOnlyAtTheEnd)
        {
            EXPECT_EQ(Waiting, static_cast<int32>(Count)) << "every notice waits to be taken";
        }
        TakeNotices();
        EXPECT_EQ(Pair.Client->GetNumBunchNotices(), 0);
        ASSERT_EQ(Tally.TimesTold.size(), Count);
        Tally.ExpectEachToldOnce(5 * Count);
        std::set<uint64> Arrived;
        for (const FNetBunch& Bunch : Pair.ServerReceived)
        {
            if (Bunch.ChannelIndex == 6) Arrived.insert(TagOfPayload.at(PayloadIndex(Bunch)));
        }
        EXPECT_EQ(Tally.Delivered, Arrived) << "a bunch is told delivered exactly when it arrived";
        EXPECT_LT(Tally.Delivered.size(), Count) << "the case loses some";
        EXPECT_EQ(Pair.Client->GetStats().NoticedBunchesLost, static_cast<int64>(Count - Tally.Delivered.size()));
    }
}

TEST(NetBunchNotice, PacketIdsOrderBunchesAsTheyWereSentThroughDelaysAndLoss)
{
    FConnectionPair Pair;
    Pair.Connect();
    Pair.Network.SetFilter(FLoopbackNetwork::Combine({FLoopbackNetwork::DelayRandomly(0.3, 5), FLoopbackNetwork::DropRandomly(0.05, 6)}));
    for (uint32 Index = 0; Index < 300; ++Index)
    {
        // Several packets a frame, so a delayed one comes after later ones.
        ASSERT_TRUE(Pair.Client->SendBunch(2, MakePayload(2, Index, 40 + static_cast<int32>(Index % 300)), /*bReliable*/ false));
        ASSERT_TRUE(Pair.Client->SendBunch(3, MakePayload(3, Index, 20), /*bReliable*/ Index % 3 == 0));
        Pair.Client->Flush();
        if (Index % 3 == 2) Pair.Step();
    }
    Pair.Steps(60);
    std::vector<std::pair<uint64, uint32>> Unreliable;
    std::map<uint32, uint64> ReliableIds;
    for (const FNetBunch& Bunch : Pair.ServerReceived)
    {
        if (!Bunch.bReliable && Bunch.ChannelIndex == 2) Unreliable.emplace_back(Bunch.PacketId, PayloadIndex(Bunch));
        if (Bunch.bReliable) ReliableIds[PayloadIndex(Bunch)] = Bunch.PacketId;
    }
    ASSERT_GT(Unreliable.size(), 200u);
    EXPECT_EQ(ReliableIds.size(), 100u);
    std::stable_sort(Unreliable.begin(), Unreliable.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
    for (size_t Index = 1; Index < Unreliable.size(); ++Index)
    {
        EXPECT_LT(Unreliable[Index - 1].second, Unreliable[Index].second) << "sent later, a later packet id";
    }
    // A reliable bunch never counts before the unreliable ones queued ahead of it.
    std::map<uint32, uint64> UnreliableIds;
    for (const auto& [PacketId, Index] : Unreliable) UnreliableIds[Index] = PacketId;
    uint64 LatestBefore = 0;
    auto Before = UnreliableIds.begin();
    for (const auto& [Index, PacketId] : ReliableIds)
    {
        for (; Before != UnreliableIds.end() && Before->first <= Index; ++Before) LatestBefore = std::max(LatestBefore, Before->second);
        EXPECT_LE(LatestBefore, PacketId) << "reliable " << Index;
    }
    // The packets held back came after later ones had been acknowledged, and were refused.
    EXPECT_GT(Pair.Server->GetStats().PacketsDropped, 10);
}

TEST(NetBunchNotice, APacketReportedLostIsRefusedWhenItArrivesAfterAll)
{
    FConnectionPair Pair;
    Pair.Connect();
    // The client's next packet is taken off the network; the one after it arrives and the server
    // acknowledges it, showing the first missing.
    const int64 Next = Pair.Network.GetNumDatagramsSent();
    TArray<uint8> HeldBack;
    Pair.Network.SetFilter([Next, &HeldBack](const FLoopbackDatagramInfo& Info)
                           {
                               if (Info.Index != Next) return ELoopbackFate::Deliver;
                               HeldBack = *Info.Data;
                               return ELoopbackFate::Drop;
                           });
    ASSERT_TRUE(Pair.Client->SendBunch(1, MakePayload(1, 0, 20), /*bReliable*/ false, /*NoticeTag*/ 1));
    Pair.Client->Flush();
    ASSERT_TRUE(Pair.Client->SendBunch(1, MakePayload(1, 1, 20), /*bReliable*/ false, /*NoticeTag*/ 2));
    Pair.Client->Flush();
    Pair.Steps(4);
    std::map<uint64, bool> Notices;
    for (FNetBunchNotice Notice; Pair.Client->PopBunchNotice(Notice);) Notices[Notice.Tag] = Notice.bDelivered;
    EXPECT_EQ(Notices, (std::map<uint64, bool>{{1, false}, {2, true}}));
    // Now it turns up after all.
    ASSERT_FALSE(HeldBack.IsEmpty());
    const int64 DroppedBefore = Pair.Server->GetStats().PacketsDropped;
    EXPECT_FALSE(Pair.Server->ReceivePacket(HeldBack.GetData(), HeldBack.Num()));
    EXPECT_EQ(Pair.Server->GetStats().PacketsDropped, DroppedBefore + 1);
    Pair.Steps(2);
    ASSERT_EQ(Pair.ServerReceived.size(), 1u);
    EXPECT_EQ(PayloadIndex(Pair.ServerReceived[0]), 1u) << "the packet told lost never delivers";
}

TEST(NetBunchNotice, ReliableBunchesOfAChannelAreUnackedUntilAllArrived)
{
    FConnectionPair Pair;
    Pair.Connect();
    EXPECT_FALSE(Pair.Client->HasUnackedReliable(3));
    // The first packet with it is lost.
    const int64 Next = Pair.Network.GetNumDatagramsSent();
    Pair.Network.SetFilter([Next](const FLoopbackDatagramInfo& Info)
                           { return Info.Index == Next ? ELoopbackFate::Drop : ELoopbackFate::Deliver; });
    ASSERT_TRUE(Pair.Client->SendBunch(3, MakePayload(3, 0, 30), /*bReliable*/ true));
    ASSERT_TRUE(Pair.Client->SendBunch(4, MakePayload(4, 0, 30), /*bReliable*/ false));
    Pair.Client->Flush();
    EXPECT_TRUE(Pair.Client->HasUnackedReliable(3));
    EXPECT_FALSE(Pair.Client->HasUnackedReliable(4));
    Pair.Steps(3);
    EXPECT_TRUE(Pair.Client->HasUnackedReliable(3)) << "lost, not yet sent again";
    ASSERT_TRUE(Pair.StepUntil([&] { return !Pair.Client->HasUnackedReliable(3); }, 100));
    ASSERT_FALSE(Pair.ServerReceived.empty());
    EXPECT_EQ(Pair.ServerReceived.back().ChannelIndex, 3u);
}
