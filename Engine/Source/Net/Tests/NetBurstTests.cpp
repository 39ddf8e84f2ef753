// A large burst of reliable data over a link that loses nothing: it arrives once, in order, with
// no resends, however many packets it takes.

#include "Net/NetPacketConnection.h"
#include "NetTestSupport.h"

#include <gtest/gtest.h>

#include <map>

using namespace NetTest;

namespace
{
// Many channels of reliable bunches queued at once, as a joining client's first state is.
void QueueBurst(FNetPacketConnection& Sender, int32 NumBunches, int32 BunchBytes)
{
    TArray<uint8> Payload;
    Payload.SetNumZeroed(BunchBytes);
    for (int32 Index = 0; Index < NumBunches; ++Index)
    {
        Payload[0] = static_cast<uint8>(Index);
        ASSERT_TRUE(Sender.SendBunch(1 + static_cast<uint32>(Index % 40), Payload, /*bReliable*/ true));
    }
}
}

TEST(NetBurst, ALosslessBurstIsSentOnceWithoutResends)
{
    for (const int32 NumBunches : {50, 450, 2000})
    {
        SCOPED_TRACE(NumBunches);
        FConnectionPair Pair;
        Pair.Connect();
        const int32 BunchBytes = 900;
        QueueBurst(*Pair.Server, NumBunches, BunchBytes);
        ASSERT_TRUE(Pair.StepUntil([&] { return static_cast<int32>(Pair.ClientReceived.size()) == NumBunches; }, 600));
        Pair.Steps(10);
        EXPECT_EQ(Pair.Server->GetStats().ReliableResends, 0);
        EXPECT_EQ(Pair.Server->GetStats().PacketsLost, 0);
        const int64 Payload = static_cast<int64>(NumBunches) * BunchBytes;
        EXPECT_LT(Pair.Server->GetStats().BytesSent, Payload + Payload / 10);
        EXPECT_EQ(Pair.Server->GetNumUnackedReliable(), 0);
    }
}

TEST(NetBurst, ABurstOverALossyLinkStillArrivesWhole)
{
    FConnectionPair Pair;
    Pair.Connect();
    Pair.Network.SetFilter(FLoopbackNetwork::DropEveryNth(7));
    QueueBurst(*Pair.Server, 600, 900);
    ASSERT_TRUE(Pair.StepUntil([&] { return Pair.ClientReceived.size() == 600; }, 3000));
    // Each channel's bunches in the order they were sent.
    std::map<uint32, int32> LastOnChannel;
    for (const FNetBunch& Bunch : Pair.ClientReceived)
    {
        const int32 Index = Bunch.Data[0];
        auto It = LastOnChannel.find(Bunch.ChannelIndex);
        if (It != LastOnChannel.end())
        {
            EXPECT_EQ(static_cast<uint8>(It->second + 40), static_cast<uint8>(Index));
        }
        LastOnChannel[Bunch.ChannelIndex] = Index;
    }
    // Resends stay in proportion to what was lost.
    EXPECT_LT(Pair.Server->GetStats().ReliableResends, 600 / 2);
}
