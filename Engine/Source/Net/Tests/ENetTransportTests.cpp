#include "Net/ENetTransport.h"
#include "Net/NetPacketConnection.h"
#include "NetTestSupport.h"

#include "HAL/PlatformTime.h"

#include <enet/enet.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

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

namespace
{
// A listening transport and links to it from addresses of the loopback range, each address its
// own transport (one UDP socket), all stepped in one bounded loop. What each end saw is recorded.
struct FLinkTable
{
    struct FFrom
    {
        std::unique_ptr<FENetTransport> Transport;
        std::vector<FNetPeerId> Links;
        std::set<FNetPeerId> Connected;
        std::map<FNetPeerId, FString> Ended;
    };

    FENetTransport Server;
    std::map<FString, FFrom> Froms;
    std::set<FNetPeerId> ServerConnected;
    std::map<FNetPeerId, FString> ServerEnded;
    // Server peer ids in the order their links came up, with the address they came from.
    std::vector<std::pair<FNetPeerId, FString>> ServerOrder;

    explicit FLinkTable(int32 MaxPeers) : Server(MaxPeers)
    {
        Server.SetServiceTimeoutMs(1);
    }

    bool Listen() { return Server.IsAvailable() && Server.Listen(0, TEXT("127.0.0.1")); }

    FNetPeerId Open(const FString& Address)
    {
        FFrom& From = Froms[Address];
        if (!From.Transport)
        {
            From.Transport = std::make_unique<FENetTransport>(64);
            From.Transport->SetServiceTimeoutMs(1);
            if (!From.Transport->BindLocalAddress(Address)) return InvalidNetPeerId;
        }
        const FNetPeerId Peer = From.Transport->Connect(TEXT("127.0.0.1"), Server.GetLocalPort());
        From.Links.push_back(Peer);
        return Peer;
    }

    void Step()
    {
        for (FNetTransportEvent Event; Server.Poll(Event);)
        {
            if (Event.Type == ENetTransportEventType::Connected)
            {
                ServerConnected.insert(Event.PeerId);
                ServerOrder.emplace_back(Event.PeerId, Server.GetPeerAddress(Event.PeerId));
            }
            if (Event.Type == ENetTransportEventType::Disconnected) ServerEnded[Event.PeerId] = Event.Reason;
        }
        for (auto& [Address, From] : Froms)
        {
            for (FNetTransportEvent Event; From.Transport->Poll(Event);)
            {
                if (Event.Type == ENetTransportEventType::Connected) From.Connected.insert(Event.PeerId);
                if (Event.Type == ENetTransportEventType::Disconnected) From.Ended[Event.PeerId] = Event.Reason;
            }
            From.Transport->Flush();
        }
        Server.Flush();
    }

    bool StepUntil(const std::function<bool()>& Done, double BudgetSeconds = 3.0)
    {
        const double Start = FPlatformTime::Seconds();
        while (!Done() && FPlatformTime::Seconds() - Start < BudgetSeconds) Step();
        return Done();
    }

    // Whether every link opened from the address has come up or ended, and the listening end has
    // seen every link that came up (it hears of one a moment after the far end does).
    bool Settled(const FString& Address)
    {
        const FFrom& From = Froms[Address];
        for (const FNetPeerId Peer : From.Links)
        {
            if (!From.Connected.count(Peer) && !From.Ended.count(Peer)) return false;
        }
        size_t Up = 0;
        for (const auto& [Each, Other] : Froms) Up += Other.Connected.size();
        return ServerConnected.size() == Up;
    }
    // The links of the address that are up now (came up and did not end).
    int32 NumUp(const FString& Address)
    {
        const FFrom& From = Froms[Address];
        int32 Up = 0;
        for (const FNetPeerId Peer : From.Connected) Up += From.Ended.count(Peer) ? 0 : 1;
        return Up;
    }
    int32 NumEndedWith(const FString& Address, const FString& Reason)
    {
        int32 Count = 0;
        for (const auto& [Peer, Text] : Froms[Address].Ended) Count += Text == Reason ? 1 : 0;
        return Count;
    }
};

const FString TooMany = GetLinkRefusalText(ENetLinkRefusal::TooManyFromAddress);
const FString Busy = GetLinkRefusalText(ENetLinkRefusal::Busy);
}

// A link over its address's limit is refused before it takes a slot (the listening end never sees
// it come up) and told why; other addresses keep their own limit.
TEST(ENetTransportAdmission, LinksOverTheirAddressesLimitAreRefusedBeforeTheyTakeASlot)
{
    struct FCase
    {
        const char* Name;
        int32 FromTwo;
        int32 FromThree;
        int32 WantUpFromTwo;
        int32 WantRefusedFromTwo;
        int32 WantUpFromThree;
    };
    const FCase Cases[] = {
        {"within the limit", 2, 1, 2, 0, 1},
        {"one over", 3, 0, 2, 1, 0},
        {"many over, another address beside", 6, 2, 2, 4, 2},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FLinkTable Table(16);
        ASSERT_TRUE(Table.Listen());
        Table.Server.SetMaxLinksPerAddress(2);
        // One at a time, so each arrives knowing the ones before it.
        for (int32 Index = 0; Index < Case.FromTwo; ++Index)
        {
            Table.Open(TEXT("127.0.0.2"));
            ASSERT_TRUE(Table.StepUntil([&] { return Table.Settled(TEXT("127.0.0.2")); }));
        }
        for (int32 Index = 0; Index < Case.FromThree; ++Index) Table.Open(TEXT("127.0.0.3"));
        ASSERT_TRUE(Table.StepUntil([&] { return Table.Settled(TEXT("127.0.0.3")); }));
        EXPECT_EQ(Table.NumUp(TEXT("127.0.0.2")), Case.WantUpFromTwo);
        EXPECT_EQ(Table.NumEndedWith(TEXT("127.0.0.2"), TooMany), Case.WantRefusedFromTwo);
        EXPECT_EQ(Table.NumUp(TEXT("127.0.0.3")), Case.WantUpFromThree);
        // The listening end saw only the links it took.
        EXPECT_EQ(static_cast<int32>(Table.ServerConnected.size()), Case.WantUpFromTwo + Case.WantUpFromThree);
        EXPECT_EQ(Table.Server.GetNumLinksRefused() > 0, Case.WantRefusedFromTwo > 0);
    }
}

// A plain ENet host refused that way hears it in ENet's own terms: its link ends with the
// refusal's data, and it never came up.
TEST(ENetTransportAdmission, APlainENetPeerHearsTheRefusalInItsOwnTerms)
{
    FENetTransport Server;
    ASSERT_TRUE(Server.IsAvailable());
    ASSERT_TRUE(Server.Listen(0, TEXT("127.0.0.1")));
    Server.SetMaxLinksPerAddress(1);
    ASSERT_EQ(enet_initialize(), 0);
    ENetAddress Local{};
    enet_address_set_host_ip(&Local, "127.0.0.4");
    ENetHost* Raw = enet_host_create(&Local, 2, 1, 0, 0);
    ASSERT_NE(Raw, nullptr);
    ENetAddress To{};
    enet_address_set_host_ip(&To, "127.0.0.1");
    To.port = Server.GetLocalPort();
    ENetPeer* First = enet_host_connect(Raw, &To, 1, 0);
    ENetPeer* Second = nullptr;
    bool bFirstUp = false;
    bool bSecondUp = false;
    bool bSecondEnded = false;
    enet_uint32 SecondData = 0;
    const double Start = FPlatformTime::Seconds();
    while (!bSecondEnded && FPlatformTime::Seconds() - Start < 5.0)
    {
        ENetEvent Event{};
        while (enet_host_service(Raw, &Event, 1) > 0)
        {
            if (Event.type == ENET_EVENT_TYPE_CONNECT)
            {
                bFirstUp |= Event.peer == First;
                bSecondUp |= Event.peer == Second;
            }
            if (Event.type == ENET_EVENT_TYPE_DISCONNECT && Event.peer == Second)
            {
                bSecondEnded = true;
                SecondData = Event.data;
            }
        }
        if (bFirstUp && !Second) Second = enet_host_connect(Raw, &To, 1, 0);
        for (FNetTransportEvent Received; Server.Poll(Received);) {}
        Server.Flush();
    }
    enet_host_destroy(Raw);
    enet_deinitialize();
    EXPECT_TRUE(bFirstUp);
    EXPECT_TRUE(bSecondEnded);
    EXPECT_FALSE(bSecondUp);
    // The mark of a refusal and its reason (TooManyFromAddress).
    EXPECT_EQ(SecondData & 0xFFFF0000u, 0x54570000u);
    EXPECT_EQ(SecondData & 0xFFu, static_cast<enet_uint32>(ENetLinkRefusal::TooManyFromAddress));
}

// When every slot is taken, a new link gets the slot of a link that is not kept, from the address
// holding the most such slots, the oldest there, never the newest; both ends of the link let go
// are told. When every link is kept, the new one is refused and told why.
TEST(ENetTransportAdmission, AFullTableGivesANewLinkTheSlotOfTheMostCrowdedAddressesOldest)
{
    struct FCase
    {
        const char* Name;
        bool bKeepAll;
        const TCHAR* Arriving;
    };
    const FCase Cases[] = {
        {"from an address of its own", false, TEXT("127.0.0.4")},
        {"from the crowded address itself", false, TEXT("127.0.0.2")},
        {"every link kept", true, TEXT("127.0.0.4")},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FLinkTable Table(4);
        ASSERT_TRUE(Table.Listen());
        // Three from one address, then the newest from another: the table is full.
        for (const TCHAR* Address : {TEXT("127.0.0.2"), TEXT("127.0.0.2"), TEXT("127.0.0.2"), TEXT("127.0.0.3")})
        {
            Table.Open(Address);
            ASSERT_TRUE(Table.StepUntil([&] { return Table.Settled(Address); }));
        }
        ASSERT_EQ(Table.ServerOrder.size(), 4u);
        if (Case.bKeepAll)
        {
            for (const auto& [Peer, Address] : Table.ServerOrder) Table.Server.SetPeerKept(Peer, true);
        }
        const FNetPeerId OldestFromTwo = Table.Froms[TEXT("127.0.0.2")].Links[0];
        const FNetPeerId ServerOldest = Table.ServerOrder[0].first;
        const FNetPeerId Arriving = Table.Open(Case.Arriving);
        FLinkTable::FFrom& From = Table.Froms[Case.Arriving];
        ASSERT_TRUE(Table.StepUntil([&] { return From.Connected.count(Arriving) || From.Ended.count(Arriving); }));
        if (Case.bKeepAll)
        {
            EXPECT_EQ(From.Ended[Arriving], Busy);
            EXPECT_TRUE(Table.ServerEnded.empty());
            EXPECT_EQ(Table.NumUp(TEXT("127.0.0.2")), 3);
            continue;
        }
        EXPECT_TRUE(From.Connected.count(Arriving));
        ASSERT_TRUE(Table.StepUntil([&] { return Table.Froms[TEXT("127.0.0.2")].Ended.count(OldestFromTwo) != 0; }));
        EXPECT_EQ(Table.Froms[TEXT("127.0.0.2")].Ended[OldestFromTwo], Busy);
        ASSERT_EQ(Table.ServerEnded.size(), 1u);
        EXPECT_EQ(Table.ServerEnded.begin()->first, ServerOldest);
        EXPECT_EQ(Table.ServerEnded.begin()->second, Busy);
        // The newest link of the table, alone on its address, kept its slot.
        EXPECT_EQ(Table.NumUp(TEXT("127.0.0.3")), 1);
        EXPECT_EQ(Table.Server.GetNumLinksLetGo(), 1);
    }
}
