#include "Net/ENetTransport.h"
#include "Net/NetPacketConnection.h"
#include "NetTestSupport.h"

#include "HAL/PlatformTime.h"

#include <enet/enet.h>

#include <algorithm>

#include <gtest/gtest.h>

using namespace NetTest;

namespace
{
// Both ends in this process over real UDP on 127.0.0.1, stepped in a bounded loop.
struct FUdpPair
{
    FENetTransport ServerTransport;
    FENetTransport ClientTransport;
    std::unique_ptr<FNetPacketConnection> Server;
    std::unique_ptr<FNetPacketConnection> Client;
    std::vector<FNetBunch> ServerReceived;
    std::vector<FNetBunch> ClientReceived;

    void Route(FENetTransport& Transport, bool bServer)
    {
        for (FNetTransportEvent Event; Transport.Poll(Event);)
        {
            std::unique_ptr<FNetPacketConnection>& Connection = bServer ? Server : Client;
            if (Event.Type == ENetTransportEventType::Connected && bServer && !Server)
            {
                Server = std::make_unique<FNetPacketConnection>(ServerTransport, Event.PeerId, ENetConnectionRole::Server);
            }
            else if (Event.Type == ENetTransportEventType::Datagram && Connection)
            {
                Connection->ReceivePacket(Event.Data.GetData(), Event.Data.Num());
            }
            else if (Event.Type == ENetTransportEventType::Disconnected && Connection)
            {
                Connection->NotifyTransportDisconnected();
            }
        }
    }

    // Steps until Done or the wall-clock budget runs out: the loop never runs unbounded.
    bool StepUntil(const std::function<bool()>& Done, double BudgetSeconds = 3.0)
    {
        const double Start = FPlatformTime::Seconds();
        for (int32 Iteration = 0; Iteration < 20000; ++Iteration)
        {
            if (Done())
            {
                return true;
            }
            if (FPlatformTime::Seconds() - Start > BudgetSeconds)
            {
                break;
            }
            Route(ServerTransport, true);
            Route(ClientTransport, false);
            for (FNetPacketConnection* Connection : {Server.get(), Client.get()})
            {
                if (Connection)
                {
                    Connection->Tick(FrameSeconds);
                }
            }
            ServerTransport.Flush();
            ClientTransport.Flush();
            for (FNetBunch Bunch; Server && Server->PopReceivedBunch(Bunch);)
            {
                ServerReceived.push_back(std::move(Bunch));
            }
            for (FNetBunch Bunch; Client && Client->PopReceivedBunch(Bunch);)
            {
                ClientReceived.push_back(std::move(Bunch));
            }
        }
        return Done();
    }
};
}

TEST(ENetTransport, TwoConnectionsTalkOverUdpOnThisMachine)
{
    FUdpPair Pair;
    ASSERT_TRUE(Pair.ServerTransport.IsAvailable());
    Pair.ServerTransport.SetServiceTimeoutMs(1);
    Pair.ClientTransport.SetServiceTimeoutMs(1);
    ASSERT_TRUE(Pair.ServerTransport.Listen(0, TEXT("127.0.0.1")));
    const uint16 Port = Pair.ServerTransport.GetLocalPort();
    ASSERT_NE(Port, 0);
    const FNetPeerId Peer = Pair.ClientTransport.Connect(TEXT("127.0.0.1"), Port);
    ASSERT_NE(Peer, InvalidNetPeerId);
    EXPECT_FALSE(Pair.ClientTransport.Send(Peer, reinterpret_cast<const uint8*>("x"), 1)) << "not connected yet";
    Pair.Client = std::make_unique<FNetPacketConnection>(Pair.ClientTransport, Peer, ENetConnectionRole::Client);

    ASSERT_TRUE(Pair.StepUntil([&] { return Pair.Server && Pair.Server->IsConnected() && Pair.Client->IsConnected(); }));
    EXPECT_EQ(Pair.Server->GetRemotePlayerId(), Pair.Client->GetLocalPlayerId());
    EXPECT_EQ(Pair.ClientTransport.GetPeerAddress(Peer), FString::Printf(TEXT("127.0.0.1:%u"), static_cast<unsigned>(Port)));

    constexpr uint32 Count = 50;
    for (uint32 I = 0; I < Count; ++I)
    {
        ASSERT_TRUE(Pair.Client->SendBunch(I % 3, MakePayload(I % 3, I, 40 + I * 7), true));
        ASSERT_TRUE(Pair.Server->SendBunch(0, MakePayload(0, I, 30), true));
    }
    const TArray<uint8> Large = MakePayload(9, 9, 20000);
    ASSERT_TRUE(Pair.Client->SendBunch(9, Large, true));
    ASSERT_TRUE(Pair.StepUntil([&] { return Pair.ServerReceived.size() == Count + 1 && Pair.ClientReceived.size() == Count; }))
        << Pair.ServerReceived.size() << " and " << Pair.ClientReceived.size();

    std::map<uint32, uint32> Last;
    for (const FNetBunch& Bunch : Pair.ServerReceived)
    {
        if (Bunch.ChannelIndex == 9)
        {
            EXPECT_EQ(Bunch.Data, Large);
            continue;
        }
        const uint32 Index = PayloadIndex(Bunch);
        EXPECT_EQ(Index % 3, Bunch.ChannelIndex);
        EXPECT_EQ(Bunch.Data, MakePayload(Bunch.ChannelIndex, Index, 40 + Index * 7));
        if (Last.count(Bunch.ChannelIndex))
        {
            EXPECT_GT(Index, Last[Bunch.ChannelIndex]);
        }
        Last[Bunch.ChannelIndex] = Index;
    }
    for (uint32 I = 0; I < Count; ++I)
    {
        EXPECT_EQ(PayloadIndex(Pair.ClientReceived[I]), I);
    }

    // A clean close reaches the server, and the link itself goes down after it.
    Pair.Client->Close();
    Pair.ClientTransport.Flush();
    ASSERT_TRUE(Pair.StepUntil([&] { return Pair.Server->IsClosed(); }));
    EXPECT_EQ(Pair.Server->GetCloseReason(), ENetCloseReason::RemoteClose);
    Pair.ClientTransport.Disconnect(Peer);
    EXPECT_FALSE(Pair.ClientTransport.IsPeerConnected(Peer));
    Pair.ClientTransport.Close();
    Pair.ServerTransport.Close();
    EXPECT_FALSE(Pair.ServerTransport.IsListening());
}

TEST(ENetTransport, RefusesBadAddressesAndOversizedDatagrams)
{
    FENetTransport Transport;
    EXPECT_FALSE(Transport.Listen(0, TEXT("not an address")));
    EXPECT_EQ(Transport.Connect(TEXT("127.0.0.1"), 0), InvalidNetPeerId);
    const FNetPeerId Peer = Transport.Connect(TEXT("127.0.0.1"), 9);
    ASSERT_NE(Peer, InvalidNetPeerId);
    TArray<uint8> Big;
    Big.AddZeroed(FENetTransport::MaxDatagramSize + 1);
    EXPECT_FALSE(Transport.Send(Peer, Big.GetData(), Big.Num()));
    EXPECT_FALSE(Transport.Send(Peer + 100, Big.GetData(), 1));
    Transport.SetServiceTimeoutMs(100000);
    EXPECT_EQ(Transport.GetServiceTimeoutMs(), FENetTransport::MaxServiceTimeoutMs);
    Transport.Close();
}

// ENet would put together and hand over datagrams of any size a peer sends in fragments; the
// transport's host takes none larger than the connection layer ever sends.
TEST(ENetTransportLimits, DatagramsLargerThanTheProtocolSendsAreNeverPutTogether)
{
    FENetTransport Server;
    ASSERT_TRUE(Server.IsAvailable());
    ASSERT_TRUE(Server.Listen(0, TEXT("127.0.0.1")));
    ASSERT_EQ(enet_initialize(), 0);
    ENetHost* Raw = enet_host_create(nullptr, 1, 1, 0, 0);
    ASSERT_NE(Raw, nullptr);
    ENetAddress Address{};
    enet_address_set_host_ip(&Address, "127.0.0.1");
    Address.port = Server.GetLocalPort();
    ENetPeer* Peer = enet_host_connect(Raw, &Address, 1, 0);
    ASSERT_NE(Peer, nullptr);

    bool bConnected = false;
    int32 LargestDatagram = 0;
    bool bSmallArrived = false;
    bool bSent = false;
    const double Start = FPlatformTime::Seconds();
    for (int32 Step = 0; Step < 4000 && !bSmallArrived && FPlatformTime::Seconds() - Start < 5.0; ++Step)
    {
        ENetEvent Event{};
        while (enet_host_service(Raw, &Event, 1) > 0)
        {
            if (Event.type == ENET_EVENT_TYPE_CONNECT) bConnected = true;
            if (Event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(Event.packet);
        }
        if (bConnected && !bSent)
        {
            // One reliable packet of 8000 bytes (ENet splits it into fragments), then small ones, as
            // the transport's own are sent.
            TArray<uint8> Large;
            Large.SetNumZeroed(8000);
            enet_peer_send(Peer, 0, enet_packet_create(Large.GetData(), Large.Num(), ENET_PACKET_FLAG_RELIABLE));
            enet_host_flush(Raw);
            bSent = true;
        }
        else if (bSent)
        {
            // Sent on its own datagrams (ENet drops the rest of a datagram whose command it refuses).
            const uint8 Small[16] = {1, 2, 3};
            enet_peer_send(Peer, 0, enet_packet_create(Small, sizeof(Small), ENET_PACKET_FLAG_UNSEQUENCED));
            enet_host_flush(Raw);
        }
        for (FNetTransportEvent Received; Server.Poll(Received);)
        {
            if (Received.Type != ENetTransportEventType::Datagram) continue;
            LargestDatagram = std::max(LargestDatagram, Received.Data.Num());
            bSmallArrived |= Received.Data.Num() == 16;
        }
    }
    enet_peer_reset(Peer);
    enet_host_destroy(Raw);
    enet_deinitialize();
    EXPECT_TRUE(bSmallArrived);
    EXPECT_LE(LargestDatagram, FENetTransport::MaxDatagramSize);
}
