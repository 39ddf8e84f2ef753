#include "NetTestSupport.h"

#include "Connection/NetSessionCrypto.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <vector>

using namespace NetTest;

namespace
{
// Sends bunches of mixed sizes (some split into parts) on several channels, from both ends, a
// few each frame, while the filter does its worst; then checks that every channel delivered
// every reliable bunch exactly once and in order.
void ExpectReliableOrderUnder(FLoopbackNetwork::FFilter Filter, int32 BunchesPerSide)
{
    FConnectionPair Pair;
    Pair.Connect();
    Pair.Network.SetFilter(std::move(Filter));

    std::mt19937 Random(1234);
    std::uniform_int_distribution<int32> Size(8, 3000);
    constexpr uint32 NumChannels = 4;
    std::map<uint32, uint32> NextToServer, NextToClient;
    std::map<uint32, std::vector<TArray<uint8>>> SentToServer, SentToClient;

    int32 Sent = 0;
    while (Sent < BunchesPerSide)
    {
        for (int32 I = 0; I < 3 && Sent < BunchesPerSide; ++I, ++Sent)
        {
            const uint32 Channel = static_cast<uint32>(Sent) % NumChannels;
            // Mostly small bunches, now and then one that needs several packets.
            const int32 Bytes = Sent % 7 == 0 ? Size(Random) : 8 + Sent % 50;
            TArray<uint8> ToServer = MakePayload(Channel, NextToServer[Channel]++, Bytes);
            TArray<uint8> ToClient = MakePayload(Channel, NextToClient[Channel]++, Bytes / 2 + 8);
            ASSERT_TRUE(Pair.Client->SendBunch(Channel, ToServer, /*bReliable*/ true));
            ASSERT_TRUE(Pair.Server->SendBunch(Channel, ToClient, /*bReliable*/ true));
            SentToServer[Channel].push_back(ToServer);
            SentToClient[Channel].push_back(ToClient);
        }
        Pair.Step();
    }
    ASSERT_TRUE(Pair.StepUntil(
        [&]
        {
            return Pair.ServerReceived.size() == static_cast<size_t>(BunchesPerSide) &&
                   Pair.ClientReceived.size() == static_cast<size_t>(BunchesPerSide) &&
                   Pair.Client->GetNumUnackedReliable() == 0 && Pair.Server->GetNumUnackedReliable() == 0;
        },
        5000))
        << "server got " << Pair.ServerReceived.size() << ", client got " << Pair.ClientReceived.size();

    auto Check = [](const std::vector<FNetBunch>& Received, std::map<uint32, std::vector<TArray<uint8>>>& Sent)
    {
        std::map<uint32, size_t> Next;
        for (const FNetBunch& Bunch : Received)
        {
            EXPECT_TRUE(Bunch.bReliable);
            const std::vector<TArray<uint8>>& Expected = Sent[Bunch.ChannelIndex];
            const size_t Index = Next[Bunch.ChannelIndex]++;
            ASSERT_LT(Index, Expected.size());
            ASSERT_EQ(Bunch.NumBits, Expected[Index].Num() * 8);
            ASSERT_EQ(Bunch.Data, Expected[Index]) << "channel " << Bunch.ChannelIndex << " bunch " << Index;
        }
    };
    Check(Pair.ServerReceived, SentToServer);
    Check(Pair.ClientReceived, SentToClient);
    EXPECT_TRUE(Pair.Client->IsConnected());
    EXPECT_TRUE(Pair.Server->IsConnected());
}
}

TEST(NetPacketConnection, HandshakeConnectsBothEndsAndProvesTheClientsPlayerId)
{
    FLogCapture Capture;
    FConnectionPair Pair;
    Pair.Start();
    EXPECT_EQ(Pair.Client->GetState(), ENetConnectionState::Connecting);
    Pair.Step();
    ASSERT_TRUE(Pair.Server);
    EXPECT_EQ(Pair.Server->GetState(), ENetConnectionState::AwaitingHello);
    ASSERT_TRUE(Pair.StepUntil([&] { return Pair.Client->IsConnected(); }, 10));
    EXPECT_TRUE(Pair.Server->IsConnected());
    // Without an identity of its own the client proves a fresh one.
    EXPECT_EQ(Pair.Client->GetLocalPlayerId().Len(), 64);
    EXPECT_EQ(Pair.Server->GetRemotePlayerId(), Pair.Client->GetLocalPlayerId());
    EXPECT_EQ(CountLogNetWarnings(Capture), 0);
}

TEST(NetPacketConnection, HandshakeSurvivesLostHellosAndWelcomes)
{
    FConnectionPair Pair;
    // The first hello, the first welcome and the second hello are lost.
    Pair.Network.SetFilter(FLoopbackNetwork::DropRange(0, 3));
    Pair.Start();
    ASSERT_TRUE(Pair.StepUntil([&] { return Pair.Server && Pair.Server->IsConnected() && Pair.Client->IsConnected(); },
                               200));
    EXPECT_EQ(Pair.Server->GetRemotePlayerId(), Pair.Client->GetLocalPlayerId());
    ASSERT_TRUE(Pair.Client->SendBunch(0, MakePayload(0, 1, 20), true));
    ASSERT_TRUE(Pair.StepUntil([&] { return !Pair.ServerReceived.empty(); }, 100));
}

TEST(NetPacketConnection, HandshakeSurvivesALostProofAndALostFirstPacket)
{
    for (const int32 Lost : {2, 3})
    {
        SCOPED_TRACE(Lost == 2 ? "proof lost" : "the server's first data packet lost");
        FConnectionPair Pair;
        // Datagrams in order: hello, welcome, proof, the server's first data packet.
        Pair.Network.SetFilter(FLoopbackNetwork::DropRange(Lost, 1));
        Pair.Start();
        ASSERT_TRUE(Pair.StepUntil([&] { return Pair.Server && Pair.Server->IsConnected() && Pair.Client->IsConnected(); },
                                   200));
        EXPECT_EQ(Pair.Server->GetRemotePlayerId(), Pair.Client->GetLocalPlayerId());
        ASSERT_TRUE(Pair.Server->SendBunch(0, MakePayload(0, 1, 20), true));
        ASSERT_TRUE(Pair.StepUntil([&] { return !Pair.ClientReceived.empty(); }, 100));
    }
}

TEST(NetPacketConnection, ReliableBunchesKeepTheirOrderWithoutLoss)
{
    ExpectReliableOrderUnder(nullptr, 300);
}

TEST(NetPacketConnection, ReliableBunchesKeepTheirOrderWhenEveryThirdPacketIsLost)
{
    ExpectReliableOrderUnder(FLoopbackNetwork::DropEveryNth(3), 300);
}

TEST(NetPacketConnection, ReliableBunchesKeepTheirOrderThroughBurstsOfLoss)
{
    ExpectReliableOrderUnder(FLoopbackNetwork::Combine({FLoopbackNetwork::DropRange(20, 60),
                                                        FLoopbackNetwork::DropRange(200, 120),
                                                        FLoopbackNetwork::DropEveryNth(5)}),
                             300);
}

TEST(NetPacketConnection, ReliableBunchesArriveOnceThroughDuplicatesAndReordering)
{
    ExpectReliableOrderUnder(FLoopbackNetwork::Combine({FLoopbackNetwork::DuplicateEveryNth(2),
                                                        FLoopbackNetwork::DelayEveryNth(3),
                                                        FLoopbackNetwork::DropEveryNth(7)}),
                             300);
}

TEST(NetPacketConnection, LossIsCountedAndRepaired)
{
    FLogCapture Capture;
    FConnectionPair Pair;
    Pair.Connect();
    Pair.Network.SetFilter(FLoopbackNetwork::DropEveryNth(3));
    for (uint32 I = 0; I < 60; ++I)
    {
        Pair.Client->SendBunch(0, MakePayload(0, I, 100), true);
        Pair.Step();
    }
    ASSERT_TRUE(Pair.StepUntil([&] { return Pair.ServerReceived.size() == 60; }, 1000));
    const FNetConnectionStats& Stats = Pair.Client->GetStats();
    EXPECT_GT(Stats.ReliableResends, 0);
    EXPECT_GT(Stats.PacketsLost, 0);
    // Every resend carries its payload again.
    EXPECT_GT(Stats.BytesSent, (60 + Stats.ReliableResends) * 100);
    EXPECT_EQ(Stats.BunchesSent, 60);
    EXPECT_EQ(Pair.Server->GetStats().BunchesReceived, 60);
    EXPECT_GT(Pair.Server->GetStats().BytesReceived, 60 * 100);
    EXPECT_GT(Pair.Server->GetStats().PacketsReceived, 0);
    EXPECT_EQ(CountLogNetWarnings(Capture), 0) << "loss is not a fault";
}

TEST(NetPacketConnection, DuplicatedPacketsAreIgnored)
{
    FConnectionPair Pair;
    Pair.Connect();
    Pair.Network.SetFilter(FLoopbackNetwork::DuplicateEveryNth(1)); // every datagram twice
    for (uint32 I = 0; I < 20; ++I)
    {
        Pair.Client->SendBunch(1, MakePayload(1, I, 16), I % 2 == 0);
        Pair.Step();
    }
    Pair.Steps(30);
    ASSERT_EQ(Pair.ServerReceived.size(), 20u);
    for (uint32 I = 0; I < 20; ++I)
    {
        EXPECT_EQ(PayloadIndex(Pair.ServerReceived[I]), I);
        EXPECT_EQ(Pair.ServerReceived[I].bReliable, I % 2 == 0);
    }
    EXPECT_GE(Pair.Server->GetStats().DuplicatePackets, 20);
}

TEST(NetPacketConnection, LostUnreliableBunchesStayLost)
{
    FConnectionPair Pair;
    Pair.Connect();
    Pair.Network.SetFilter(FLoopbackNetwork::DropEveryNth(3, &Pair.ClientTransport));
    constexpr uint32 Count = 90;
    for (uint32 I = 0; I < Count; ++I)
    {
        ASSERT_TRUE(Pair.Client->SendBunch(2, MakePayload(2, I, 40), /*bReliable*/ false));
        Pair.Step();
    }
    Pair.Steps(120); // long past any resend timeout

    std::vector<uint32> Got;
    for (const FNetBunch& Bunch : Pair.ServerReceived)
    {
        EXPECT_FALSE(Bunch.bReliable);
        Got.push_back(PayloadIndex(Bunch));
    }
    // Each bunch went in its own packet, and every third of the client's packets was lost.
    EXPECT_EQ(Got.size(), static_cast<size_t>(Count - Count / 3));
    for (size_t I = 1; I < Got.size(); ++I)
    {
        EXPECT_LT(Got[I - 1], Got[I]) << "in order, and none twice";
    }
    EXPECT_EQ(Pair.Client->GetStats().ReliableResends, 0);
}

TEST(NetPacketConnection, LargeBunchesAreSplitAndPutBackTogether)
{
    FConnectionPair Pair;
    Pair.Connect();
    Pair.Network.SetFilter(FLoopbackNetwork::DropEveryNth(4));

    // A reliable bunch of many parts whose length is not a whole number of bytes.
    FBitWriter Big;
    for (uint32 I = 0; I < 20000; ++I)
    {
        Big.WriteBits(I * 2654435761u, 7);
    }
    ASSERT_GT(Big.GetNumBits(), Pair.Client->GetMaxPartBits() * 10);
    ASSERT_TRUE(Pair.Client->SendBunch(3, Big, /*bReliable*/ true));
    // And a small one right after it, on the same channel.
    ASSERT_TRUE(Pair.Client->SendBunch(3, MakePayload(3, 1, 10), /*bReliable*/ true));

    ASSERT_TRUE(Pair.StepUntil([&] { return Pair.ServerReceived.size() == 2; }, 2000));
    const FNetBunch& Whole = Pair.ServerReceived[0];
    EXPECT_EQ(Whole.NumBits, Big.GetNumBits());
    EXPECT_EQ(Whole.Data, Big.GetBuffer());
    EXPECT_EQ(PayloadIndex(Pair.ServerReceived[1]), 1u);
    EXPECT_GT(Pair.Client->GetStats().PacketsSent, 10);
}

TEST(NetPacketConnection, UnreliableBunchesAreSplitAndLostWhole)
{
    FConnectionPair Pair;
    Pair.Connect();
    const TArray<uint8> Payload = MakePayload(5, 77, 3000);

    ASSERT_TRUE(Pair.Client->SendBunch(5, Payload, /*bReliable*/ false));
    Pair.Steps(3);
    ASSERT_EQ(Pair.ServerReceived.size(), 1u);
    EXPECT_EQ(Pair.ServerReceived[0].Data, Payload);
    EXPECT_FALSE(Pair.ServerReceived[0].bReliable);

    // Lose the second of its parts: nothing of it is delivered.
    const int64 Next = Pair.Network.GetNumDatagramsSent();
    Pair.Network.SetFilter(
        [Next](const FLoopbackDatagramInfo& Info) { return Info.Index == Next + 1 ? ELoopbackFate::Drop : ELoopbackFate::Deliver; });
    ASSERT_TRUE(Pair.Client->SendBunch(5, Payload, /*bReliable*/ false));
    ASSERT_TRUE(Pair.Client->SendBunch(5, MakePayload(5, 78, 20), /*bReliable*/ false));
    Pair.Steps(30);
    ASSERT_EQ(Pair.ServerReceived.size(), 2u);
    EXPECT_EQ(PayloadIndex(Pair.ServerReceived[1]), 78u);
    EXPECT_EQ(Pair.Server->GetStats().UnreliableBunchesDropped, 1);
}

TEST(NetPacketConnection, BunchesQueuedBeforeTheHandshakeGoOutAfterIt)
{
    FConnectionPair Pair;
    Pair.Start();
    ASSERT_TRUE(Pair.Client->SendBunch(0, MakePayload(0, 0, 30), true));
    ASSERT_TRUE(Pair.Client->SendBunch(0, MakePayload(0, 1, 30), false));
    ASSERT_TRUE(Pair.StepUntil([&] { return Pair.ServerReceived.size() == 2; }, 30));
    EXPECT_EQ(PayloadIndex(Pair.ServerReceived[0]), 0u);
    EXPECT_EQ(PayloadIndex(Pair.ServerReceived[1]), 1u);
}

TEST(NetPacketConnection, SeveralBunchesShareAPacket)
{
    FConnectionPair Pair;
    Pair.Connect();
    const int64 PacketsBefore = Pair.Client->GetStats().PacketsSent;
    for (uint32 I = 0; I < 10; ++I)
    {
        Pair.Client->SendBunch(I, MakePayload(I, I, 40), I % 3 == 0);
    }
    Pair.Client->Flush();
    EXPECT_EQ(Pair.Client->GetStats().PacketsSent - PacketsBefore, 1);
    Pair.Steps(2);
    EXPECT_EQ(Pair.ServerReceived.size(), 10u);
}

// One writer puts every packet of a connection together, one packet after another: packets still
// fill to the bit and split one bit past it, a bunch of the longest part goes whole and one bit more
// in two parts, and a short packet after a full one carries its own bits only.
TEST(NetPacketConnection, PacketsFillToTheirLimitAndEachCarriesOnlyItsOwnBits)
{
    FConnectionPair Pair;
    Pair.Connect();
    FNetPacketConnection& Client = *Pair.Client;
    const int64 MaxPacketBits = Client.GetMaxPartBits() + NetPacket::DataHeaderBits + NetPacket::MaxBunchHeaderBits + 1;
    // What the bunches of one packet may take: all of it but the header and the end mark.
    const int64 Room = MaxPacketBits - NetPacket::DataHeaderBits - 1;
    constexpr uint32 Channel = 2;
    NetPacket::FBunchHeader Header;
    Header.Channel = Channel;
    // Long enough that the second is a single part.
    constexpr uint32 FirstBits = 1000;
    uint32 FillBits = 0;
    for (uint32 Bits = static_cast<uint32>(Room); Bits > 0 && FillBits == 0; --Bits)
    {
        if (NetPacket::BunchBits(Header, FirstBits) + NetPacket::BunchBits(Header, Bits) == Room) FillBits = Bits;
    }
    ASSERT_GT(FillBits, 0u);
    ASSERT_LT(FillBits, Client.GetMaxPartBits());
    ASSERT_GT(NetPacket::BunchBits(Header, FirstBits) + NetPacket::BunchBits(Header, FillBits + 1), Room);

    // Every bit set, so any of them left over in a later packet would show.
    auto Ones = [](int64 NumBits)
    {
        FBitWriter Writer;
        for (int64 Done = 0; Done < NumBits; Done += 64) Writer.WriteBits(~0ull, static_cast<int32>(std::min<int64>(64, NumBits - Done)));
        return Writer;
    };
    FBitWriter Short;
    Short.WriteBits(0x2, 3);
    struct FRound
    {
        const char* Name;
        std::vector<const FBitWriter*> Bunches;
        int64 Packets;
    };
    const FBitWriter First = Ones(FirstBits);
    const FBitWriter Fill = Ones(FillBits);
    const FBitWriter OverFill = Ones(FillBits + 1);
    const FBitWriter WholePart = Ones(Client.GetMaxPartBits());
    const FBitWriter TwoParts = Ones(Client.GetMaxPartBits() + 1);
    const FRound Rounds[] = {
        {"two bunches filling a packet to the bit", {&First, &Fill}, 1},
        {"a short bunch after a full packet", {&Short}, 1},
        {"one bit more than a packet holds", {&First, &OverFill}, 2},
        {"a short bunch after it", {&Short}, 1},
        {"the longest part", {&WholePart}, 1},
        // Its one-bit second part fits beside the first.
        {"one bit longer than the longest part", {&TwoParts}, 1},
        {"it and a bunch filling what is left", {&TwoParts, &Fill}, 2},
        {"a short bunch after it", {&Short}, 1},
    };
    std::vector<const FBitWriter*> Sent;
    for (const FRound& Round : Rounds)
    {
        SCOPED_TRACE(Round.Name);
        const int64 PacketsBefore = Client.GetStats().PacketsSent;
        const int64 BytesBefore = Client.GetStats().BytesSent;
        for (const FBitWriter* Bunch : Round.Bunches)
        {
            ASSERT_TRUE(Client.SendBunch(Channel, *Bunch, /*bReliable*/ false));
            Sent.push_back(Bunch);
        }
        Client.Flush();
        EXPECT_EQ(Client.GetStats().PacketsSent - PacketsBefore, Round.Packets);
        if (Round.Bunches.size() == 1 && Round.Bunches[0] == &Short)
        {
            // Its header, its bunch and the end mark, sealed: nothing of the packet before it.
            const int64 BodyBits = NetPacket::DataHeaderBits + NetPacket::BunchBits(Header, 3) + 1;
            EXPECT_EQ(Client.GetStats().BytesSent - BytesBefore, (BodyBits + 7) / 8 + NetCrypto::SealOverheadBytes);
        }
    }
    ASSERT_TRUE(Pair.StepUntil([&] { return Pair.ServerReceived.size() == Sent.size(); }, 50));
    for (size_t Index = 0; Index < Sent.size(); ++Index)
    {
        SCOPED_TRACE(Index);
        const FNetBunch& Received = Pair.ServerReceived[Index];
        EXPECT_EQ(Received.ChannelIndex, Channel);
        EXPECT_EQ(Received.NumBits, Sent[Index]->GetNumBits());
        EXPECT_EQ(Received.Data, Sent[Index]->GetBuffer());
    }
    EXPECT_TRUE(Pair.Server->IsConnected());
}

TEST(NetPacketConnection, ResendsCountOnlyTheTimeGivenToTick)
{
    FConnectionPair Pair;
    Pair.ClientSettings.ResendTimeout = 0.5f;
    Pair.Connect();
    // The bunch's first packet is lost.
    const int64 Next = Pair.Network.GetNumDatagramsSent();
    Pair.Network.SetFilter(
        [Next](const FLoopbackDatagramInfo& Info) { return Info.Index == Next ? ELoopbackFate::Drop : ELoopbackFate::Deliver; });
    Pair.Client->SendBunch(0, MakePayload(0, 0, 30), true);
    Pair.Client->Flush();
    for (int32 I = 0; I < 50; ++I)
    {
        Pair.Client->Flush(); // no time passes: nothing is due again
        Pair.Network.Pump();
    }
    EXPECT_EQ(Pair.Client->GetStats().ReliableResends, 0);

    Pair.Steps(20, 0.02f); // 0.4 seconds
    EXPECT_EQ(Pair.Client->GetStats().ReliableResends, 0);
    EXPECT_TRUE(Pair.ServerReceived.empty());
    Pair.Steps(10, 0.02f);
    EXPECT_EQ(Pair.Client->GetStats().ReliableResends, 1);
    EXPECT_EQ(Pair.ServerReceived.size(), 1u);
}

TEST(NetPacketConnection, RefusesAPeerOfAnotherProtocolVersion)
{
    FLogCapture Capture;
    FConnectionPair Pair;
    Pair.ClientSettings.ProtocolVersion = 2;
    Pair.ServerSettings.ProtocolVersion = 1;
    Pair.Start();
    ASSERT_TRUE(Pair.StepUntil([&] { return Pair.Client->IsClosed(); }, 20));
    ASSERT_TRUE(Pair.Server);
    EXPECT_TRUE(Pair.Server->IsClosed());
    EXPECT_EQ(Pair.Server->GetCloseReason(), ENetCloseReason::VersionMismatch);
    EXPECT_EQ(Pair.Client->GetCloseReason(), ENetCloseReason::VersionMismatch);
    EXPECT_TRUE(Capture.Contains(FName(TEXT("LogNet")), ELogVerbosity::Warning,
                                 TEXT("it speaks protocol version 2, this end 1")));
    EXPECT_TRUE(Capture.Contains(FName(TEXT("LogNet")), ELogVerbosity::Warning,
                                 TEXT("refused: it speaks protocol version 1, this end 2")));
    EXPECT_FALSE(Pair.Client->SendBunch(0, MakePayload(0, 0, 8), true));
}

TEST(NetPacketConnection, TimesOutAfterTheGivenSecondsOfSilence)
{
    FLogCapture Capture;
    FConnectionPair Pair;
    Pair.ServerSettings.TimeoutSeconds = 5.0f;
    Pair.ClientSettings.TimeoutSeconds = 5.0f;
    Pair.Connect();

    // Quiet but alive: keep-alives hold the connection open far past the timeout.
    Pair.Steps(60, 0.5f);
    EXPECT_TRUE(Pair.Client->IsConnected()) << LexToString(Pair.Client->GetCloseReason());
    EXPECT_TRUE(Pair.Server->IsConnected());

    // Then silence. The last packet came at most one keep-alive interval before it began.
    Pair.Network.SetFilter([](const FLoopbackDatagramInfo&) { return ELoopbackFate::Drop; });
    const double SilenceStart = Pair.Client->GetTime();
    Pair.Steps(8, 0.5f);
    EXPECT_TRUE(Pair.Client->IsConnected());
    ASSERT_TRUE(Pair.StepUntil([&] { return Pair.Client->IsClosed(); }, 10, 0.5f));
    const double Silence = Pair.Client->GetTime() - SilenceStart;
    EXPECT_GT(Silence, 4.0);
    EXPECT_LE(Silence, 5.5 + 1e-6);
    EXPECT_TRUE(Pair.Server->IsClosed());
    EXPECT_EQ(Pair.Client->GetCloseReason(), ENetCloseReason::TimedOut);
    EXPECT_EQ(Pair.Server->GetCloseReason(), ENetCloseReason::TimedOut);
    EXPECT_TRUE(Capture.Contains(FName(TEXT("LogNet")), ELogVerbosity::Warning, TEXT("timed out")));
}

TEST(NetPacketConnection, AHandshakeThatNeverCompletesTimesOut)
{
    FLoopbackNetwork Network;
    FLoopbackTransport Transport(Network);
    FLoopbackTransport Silent(Network);
    ASSERT_TRUE(Silent.Listen(NetTest::ServerPort)); // listens, but nobody answers the hello
    FNetConnectionSettings Settings;
    Settings.TimeoutSeconds = 2.0f;
    FNetPacketConnection Client(Transport, Transport.Connect(TEXT("x"), NetTest::ServerPort), ENetConnectionRole::Client,
                                Settings);
    for (int32 I = 0; I < 30 && !Client.IsClosed(); ++I)
    {
        Network.Pump();
        Client.Tick(0.1f);
    }
    EXPECT_EQ(Client.GetCloseReason(), ENetCloseReason::TimedOut);
    EXPECT_GT(Client.GetTime(), 2.0 - 1e-6);
    EXPECT_LT(Client.GetTime(), 2.1 + 1e-6);
}

TEST(NetPacketConnection, CloseDeliversWhatWasQueuedAndClosesTheOtherEnd)
{
    FConnectionPair Pair;
    Pair.Connect();
    Pair.Client->SendBunch(0, MakePayload(0, 0, 30), true);
    Pair.Client->SendBunch(0, MakePayload(0, 1, 30), false);
    Pair.Client->Close();
    EXPECT_EQ(Pair.Client->GetCloseReason(), ENetCloseReason::LocalClose);
    EXPECT_FALSE(Pair.Client->SendBunch(0, MakePayload(0, 2, 30), true));
    Pair.Steps(2);
    EXPECT_TRUE(Pair.Server->IsClosed());
    EXPECT_EQ(Pair.Server->GetCloseReason(), ENetCloseReason::RemoteClose);
    ASSERT_EQ(Pair.ServerReceived.size(), 2u);
    EXPECT_EQ(PayloadIndex(Pair.ServerReceived[1]), 1u);
}

TEST(NetPacketConnection, TransportDisconnectClosesTheConnection)
{
    FConnectionPair Pair;
    Pair.Connect();
    Pair.ClientTransport.Disconnect(Pair.Client->GetPeerId());
    Pair.Steps(1);
    EXPECT_EQ(Pair.Server->GetCloseReason(), ENetCloseReason::TransportDisconnected);
}

TEST(NetPacketConnection, SendLimits)
{
    FLogCapture Capture;
    FConnectionPair Pair;
    Pair.ClientSettings.MaxQueuedSendBytes = 10000;
    Pair.ClientSettings.MaxBunchBytes = 8000;
    Pair.ClientSettings.MaxChannels = 8;
    Pair.Connect();

    EXPECT_FALSE(Pair.Client->SendBunch(8, MakePayload(8, 0, 10), true)) << "channel out of range";
    EXPECT_FALSE(Pair.Client->SendBunch(0, MakePayload(0, 0, 8001), true)) << "bunch too large";
    EXPECT_TRUE(Pair.Client->IsConnected());

    // Unreliable bunches beyond the queue limit are dropped; the connection carries on.
    EXPECT_TRUE(Pair.Client->SendBunch(0, MakePayload(0, 0, 6000), false));
    EXPECT_FALSE(Pair.Client->SendBunch(0, MakePayload(0, 1, 6000), false));
    EXPECT_EQ(Pair.Client->GetStats().UnreliableBunchesDropped, 1);
    Pair.Steps(2);
    EXPECT_TRUE(Pair.Client->IsConnected());

    // Reliable data beyond it cannot be dropped: the connection closes.
    Pair.Network.SetFilter([](const FLoopbackDatagramInfo&) { return ELoopbackFate::Drop; });
    EXPECT_TRUE(Pair.Client->SendBunch(0, MakePayload(0, 2, 6000), true));
    Pair.Step();
    EXPECT_FALSE(Pair.Client->SendBunch(0, MakePayload(0, 3, 6000), true));
    EXPECT_EQ(Pair.Client->GetCloseReason(), ENetCloseReason::ReliableBufferOverflow);
    EXPECT_TRUE(Capture.Contains(FName(TEXT("LogNet")), ELogVerbosity::Warning, TEXT("of reliable data are waiting")));
}

TEST(NetPacketConnection, AFullReceiveBufferHoldsTheSenderBackWithoutLoss)
{
    FConnectionPair Pair;
    Pair.ServerSettings.MaxReceiveBufferBytes = 4096;
    Pair.Connect();
    Pair.bDrain = false; // the server's owner takes nothing for a while

    constexpr uint32 Count = 40;
    for (uint32 I = 0; I < Count; ++I)
    {
        ASSERT_TRUE(Pair.Client->SendBunch(0, MakePayload(0, I, 500), true));
    }
    Pair.Steps(60);
    EXPECT_LT(Pair.Server->GetNumReceivedBunches(), static_cast<int32>(Count));
    EXPECT_LE(Pair.Server->GetNumReceivedBunches() * 500, 4096);
    EXPECT_GT(Pair.Server->GetStats().PacketsDropped, 0);

    Pair.bDrain = true;
    ASSERT_TRUE(Pair.StepUntil([&] { return Pair.ServerReceived.size() == Count; }, 2000));
    for (uint32 I = 0; I < Count; ++I)
    {
        EXPECT_EQ(PayloadIndex(Pair.ServerReceived[I]), I);
    }
    EXPECT_TRUE(Pair.Server->IsConnected());
}

TEST(NetPacketConnection, ManyReliablePartsWaitForTheWindow)
{
    FConnectionPair Pair;
    Pair.ClientSettings.ReliableWindow = 8;
    Pair.ServerSettings.ReliableWindow = 8;
    Pair.Connect();
    Pair.Network.SetFilter(FLoopbackNetwork::DropEveryNth(3));
    for (uint32 I = 0; I < 100; ++I)
    {
        ASSERT_TRUE(Pair.Client->SendBunch(0, MakePayload(0, I, 20), true));
    }
    EXPECT_EQ(Pair.Client->GetNumUnackedReliable(), 100);
    ASSERT_TRUE(Pair.StepUntil([&] { return Pair.ServerReceived.size() == 100; }, 3000));
    for (uint32 I = 0; I < 100; ++I)
    {
        ASSERT_EQ(PayloadIndex(Pair.ServerReceived[I]), I);
    }
}

TEST(NetPacketConnection, SequenceNumbersWrapAround)
{
    // More packets and more reliable bunches on one channel than 16-bit sequences count.
    FConnectionPair Pair;
    Pair.Connect();
    Pair.Network.SetFilter(FLoopbackNetwork::Combine({FLoopbackNetwork::DropEveryNth(5), FLoopbackNetwork::DelayEveryNth(11)}));
    // Resends share packets with new bunches, so it takes more bunches than packets to wrap.
    constexpr uint32 Count = 92000;
    uint32 NextExpected = 0;
    bool bInOrder = true;
    for (uint32 I = 0; I < Count; ++I)
    {
        const uint8 Bytes[4] = {static_cast<uint8>(I), static_cast<uint8>(I >> 8), static_cast<uint8>(I >> 16), 0};
        ASSERT_TRUE(Pair.Client->SendBunchBits(0, Bytes, 24, /*bReliable*/ true));
        Pair.Step();
        for (const FNetBunch& Bunch : Pair.ServerReceived)
        {
            const uint32 Index = Bunch.Data[0] | (Bunch.Data[1] << 8) | (Bunch.Data[2] << 16);
            bInOrder = bInOrder && Index == NextExpected;
            ++NextExpected;
        }
        Pair.ServerReceived.clear();
    }
    ASSERT_TRUE(Pair.StepUntil(
        [&]
        {
            for (const FNetBunch& Bunch : Pair.ServerReceived)
            {
                const uint32 Index = Bunch.Data[0] | (Bunch.Data[1] << 8) | (Bunch.Data[2] << 16);
                bInOrder = bInOrder && Index == NextExpected;
                ++NextExpected;
            }
            Pair.ServerReceived.clear();
            return NextExpected == Count;
        },
        1000));
    EXPECT_TRUE(bInOrder);
    EXPECT_GT(Pair.Client->GetStats().PacketsSent, 65536);
    EXPECT_TRUE(Pair.Client->IsConnected());
    EXPECT_TRUE(Pair.Server->IsConnected());
}

// A channel whose reliable bunches were all acknowledged has nothing to resend; once it sends
// again, its new bunches are resent when lost like any other, whichever channels go quiet
// meanwhile, and however far apart their numbers are.
TEST(NetPacketConnection, ChannelsThatWentQuietResendWhenTheySendAgain)
{
    struct FCase
    {
        const char* Name;
        std::vector<uint32> SendAgain;
    };
    const std::vector<uint32> Channels = {5, 3, 30000, 0};
    const FCase Cases[] = {
        {"one channel", {3}},
        {"the highest and a low one", {30000, 3}},
        {"all of them", {5, 3, 30000, 0}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FConnectionPair Pair;
        Pair.ClientSettings.ResendTimeout = 0.2f;
        Pair.Connect();
        for (const uint32 Channel : Channels)
        {
            ASSERT_TRUE(Pair.Client->SendBunch(Channel, MakePayload(Channel, 0, 40), true));
        }
        ASSERT_TRUE(Pair.StepUntil([&] { return Pair.Client->GetNumUnackedReliable() == 0; }, 200));
        for (const uint32 Channel : Channels)
        {
            EXPECT_FALSE(Pair.Client->HasUnackedReliable(Channel)) << "channel " << Channel;
        }
        Pair.ServerReceived.clear();

        // Everything the client sends now is lost until its bunches have gone again.
        Pair.Network.SetFilter([](const FLoopbackDatagramInfo&) { return ELoopbackFate::Drop; });
        for (const uint32 Channel : Case.SendAgain)
        {
            ASSERT_TRUE(Pair.Client->SendBunch(Channel, MakePayload(Channel, 1, 40), true));
        }
        Pair.Steps(15, 0.02f);
        for (const uint32 Channel : Channels)
        {
            const bool bSentAgain = std::find(Case.SendAgain.begin(), Case.SendAgain.end(), Channel) != Case.SendAgain.end();
            EXPECT_EQ(Pair.Client->HasUnackedReliable(Channel), bSentAgain) << "channel " << Channel;
        }
        const int64 ResendsWhileLost = Pair.Client->GetStats().ReliableResends;
        EXPECT_GE(ResendsWhileLost, static_cast<int64>(Case.SendAgain.size()));

        Pair.Network.SetFilter(nullptr);
        ASSERT_TRUE(Pair.StepUntil([&] { return Pair.Client->GetNumUnackedReliable() == 0; }, 200));
        ASSERT_EQ(Pair.ServerReceived.size(), Case.SendAgain.size());
        std::vector<uint32> Arrived;
        for (const FNetBunch& Bunch : Pair.ServerReceived)
        {
            EXPECT_EQ(Bunch.Data, MakePayload(Bunch.ChannelIndex, 1, 40));
            Arrived.push_back(Bunch.ChannelIndex);
        }
        std::vector<uint32> Expected = Case.SendAgain;
        std::sort(Arrived.begin(), Arrived.end());
        std::sort(Expected.begin(), Expected.end());
        EXPECT_EQ(Arrived, Expected);
    }
}

// A bunch's header is put together and written at once when it is whole and its channel and size
// pack in two bytes each: it must be the same bits as its fields written one by one (as every other
// bunch is, WriteBunchByFields), wherever in the packet it starts. Partial bunches and the sizes just
// past the limits take the field-by-field path and are in the table as the control.
TEST(NetPacketFormat, ABunchWrittenAtOnceIsItsFieldsOneByOneAtEveryOffset)
{
    std::vector<uint8> Payload(2100);
    for (size_t Index = 0; Index < Payload.size(); ++Index) Payload[Index] = static_cast<uint8>(Index * 131 + 7);
    const uint32 Channels[] = {0, 1, 127, 128, 5000, 16383, 16384, 2000000};
    const uint32 Sizes[] = {0, 1, 7, 64, 127, 128, 1000, 16383, 16384};
    int32 Cases = 0;
    for (const uint32 Channel : Channels)
    {
        for (const uint32 Size : Sizes)
        {
            for (int32 Kind = 0; Kind < 4; ++Kind)
            {
                NetPacket::FBunchHeader Header;
                Header.Channel = Channel;
                Header.bReliable = Kind == 1 || Kind == 3;
                Header.ReliableSequence = static_cast<uint16>(0xA5C3 + Channel);
                Header.bPartial = Kind >= 2;
                Header.bPartialInitial = true;
                Header.PartialId = 0x1234;
                Header.PartIndex = 300;
                for (int32 Offset = 0; Offset < 8; ++Offset)
                {
                    SCOPED_TRACE(testing::Message() << "channel " << Channel << ", " << Size << " bits, kind " << Kind << ", offset " << Offset);
                    FBitWriter AtOnce;
                    FBitWriter OneByOne;
                    for (FBitWriter* Writer : {&AtOnce, &OneByOne}) Writer->WriteBits(0x55, Offset);
                    NetPacket::WriteBunch(AtOnce, Header, Payload.data(), Size);
                    NetPacket::WriteBunchByFields(OneByOne, Header, Payload.data(), Size);
                    ASSERT_FALSE(AtOnce.IsError());
                    ASSERT_EQ(AtOnce.GetNumBits(), OneByOne.GetNumBits());
                    ASSERT_EQ(AtOnce.GetNumBits(), Offset + NetPacket::BunchBits(Header, Size));
                    ASSERT_EQ(0, std::memcmp(AtOnce.GetData(), OneByOne.GetData(), static_cast<size_t>(AtOnce.GetNumBytes())));
                    ++Cases;
                }
            }
        }
    }
    EXPECT_EQ(Cases, 8 * 9 * 4 * 8);
}
