#include "Net/ENetTransport.h"

#include "HAL/PlatformTime.h"
#include "Net/NetLog.h"

#include <enet/enet.h>

#include <cstring>
#include <mutex>
#include <unordered_map>

namespace
{
// ENet's library start-up is process-wide; transports share it.
std::mutex GENetMutex;
int32 GENetUsers = 0;

bool AcquireENet()
{
    std::lock_guard<std::mutex> Lock(GENetMutex);
    if (GENetUsers == 0 && enet_initialize() != 0)
    {
        return false;
    }
    ++GENetUsers;
    return true;
}

void ReleaseENet()
{
    std::lock_guard<std::mutex> Lock(GENetMutex);
    if (--GENetUsers == 0)
    {
        enet_deinitialize();
    }
}

FNetPeerId PeerIdOf(const ENetPeer* Peer)
{
    return static_cast<FNetPeerId>(reinterpret_cast<UPTRINT>(Peer->data));
}

void SetPeerId(ENetPeer* Peer, FNetPeerId PeerId)
{
    Peer->data = reinterpret_cast<void*>(static_cast<UPTRINT>(PeerId));
}

// ENet's own liveness check: a peer that answers nothing for this long is reported gone.
constexpr enet_uint32 PeerTimeoutMinMs = 2000;
constexpr enet_uint32 PeerTimeoutMaxMs = 10000;

// The data of a disconnect that carries a refusal: this mark in the high half, the reason in the low
// byte. Links ended for any other reason carry 0.
constexpr enet_uint32 RefusalMark = 0x54570000u;
constexpr enet_uint32 RefusalMarkMask = 0xFFFF0000u;

// Replies to refused connects, for each address: a few at once, then two a second (a far end that
// reads the first one stops asking).
constexpr int32 RefusalReplyBurst = 4;
constexpr double RefusalRepliesPerSecond = 2.0;
// Lines about refused links, for each address and kind.
constexpr int32 RefusalLogBurst = 5;
constexpr double RefusalLogsPerSecond = 1.0;

// The transport whose host is being serviced on this thread (ENet's callback has no context of its own).
thread_local FENetTransport* GServicing = nullptr;

bool IsClosingState(ENetPeerState State)
{
    return State == ENET_PEER_STATE_DISCONNECT_LATER || State == ENET_PEER_STATE_DISCONNECTING ||
           State == ENET_PEER_STATE_ACKNOWLEDGING_DISCONNECT || State == ENET_PEER_STATE_ZOMBIE;
}

FString HostText(uint32 Host)
{
    ENetAddress Address{};
    Address.host = Host;
    char Ip[64] = {};
    return enet_address_get_host_ip(&Address, Ip, sizeof(Ip)) == 0 ? FString(Ip) : FString(TEXT("?"));
}
}

FENetTransport::FENetTransport(int32 InMaxPeers)
    : MaxPeers(InMaxPeers > 0 ? InMaxPeers : 1)
{
    bInitialized = AcquireENet();
    if (!bInitialized)
    {
        UE_LOG(LogNet, Error, TEXT("ENet could not be started"));
    }
}

FENetTransport::~FENetTransport()
{
    Close();
    if (bInitialized)
    {
        ReleaseENet();
    }
}

bool FENetTransport::CreateHost(const FString& BindAddress, uint16 Port, bool bBind, bool bListen)
{
    ENetAddress Address{};
    Address.host = ENET_HOST_ANY;
    Address.port = Port;
    if (bBind && !BindAddress.IsEmpty() && enet_address_set_host_ip(&Address, *BindAddress) != 0)
    {
        UE_LOG(LogNet, Warning, TEXT("Cannot listen on '%s': not an address"), *BindAddress);
        return false;
    }
    Host = enet_host_create(bBind ? &Address : nullptr, static_cast<size_t>(MaxPeers), 1, 0, 0);
    if (!Host)
    {
        if (bBind)
        {
            UE_LOG(LogNet, Warning, TEXT("Cannot listen on %s:%u"), BindAddress.IsEmpty() ? TEXT("*") : *BindAddress,
                   static_cast<unsigned>(Port));
        }
        else
        {
            UE_LOG(LogNet, Warning, TEXT("Cannot create a UDP socket"));
        }
        return false;
    }
    // ENet itself reassembles and queues nothing larger than the connection layer above sends: a
    // datagram is at most MaxDatagramSize, and what waits to be polled stays small.
    Host->maximumPacketSize = static_cast<size_t>(MaxDatagramSize);
    Host->maximumWaitingData = static_cast<size_t>(MaxWaitingDataBytes);
    Slots.assign(static_cast<size_t>(MaxPeers), FSlot());
    if (bBind && bListen)
    {
        ENetAddress Bound{};
        ListenPort = enet_socket_get_address(Host->socket, &Bound) == 0 ? Bound.port : Port;
        // Links are admitted before ENet gives them a slot.
        Host->intercept = &FENetTransport::InterceptReceived;
    }
    return true;
}

bool FENetTransport::BindLocalAddress(const FString& Address)
{
    if (!bInitialized || Host || Address.IsEmpty()) return false;
    return CreateHost(Address, 0, /*bBind*/ true, /*bListen*/ false);
}

bool FENetTransport::Listen(uint16 Port, const FString& BindAddress)
{
    if (!bInitialized)
    {
        return false;
    }
    if (Host)
    {
        UE_LOG(LogNet, Warning, TEXT("The UDP transport already has a socket; it cannot listen as well"));
        return false;
    }
    if (!CreateHost(BindAddress, Port, /*bBind*/ true))
    {
        return false;
    }
    UE_LOG(LogNet, Verbose, TEXT("Listening on UDP port %u"), static_cast<unsigned>(ListenPort));
    return true;
}

FNetPeerId FENetTransport::Connect(const FString& Address, uint16 Port)
{
    if (!bInitialized || Port == 0)
    {
        return InvalidNetPeerId;
    }
    if (!Host && !CreateHost(FString(), 0, /*bBind*/ false))
    {
        return InvalidNetPeerId;
    }
    ENetAddress Remote{};
    Remote.port = Port;
    if (enet_address_set_host(&Remote, *Address) != 0)
    {
        UE_LOG(LogNet, Warning, TEXT("Cannot connect to '%s': unknown host"), *Address);
        return InvalidNetPeerId;
    }
    ENetPeer* Peer = enet_host_connect(Host, &Remote, 1, 0);
    if (!Peer)
    {
        UE_LOG(LogNet, Warning, TEXT("Cannot connect to %s:%u: no free peer"), *Address, static_cast<unsigned>(Port));
        return InvalidNetPeerId;
    }
    const FNetPeerId PeerId = NextPeerId++;
    SetPeerId(Peer, PeerId);
    enet_peer_timeout(Peer, 0, PeerTimeoutMinMs, PeerTimeoutMaxMs);
    Peers[PeerId] = Peer;
    // A link this end started is never given up for room.
    const size_t Index = static_cast<size_t>(Peer - Host->peers);
    if (Index < Slots.size()) Slots[Index] = FSlot{0, 0.0, true};
    enet_host_flush(Host);
    return PeerId;
}

ENetPeer* FENetTransport::FindPeer(FNetPeerId PeerId) const
{
    const auto It = Peers.find(PeerId);
    return It != Peers.end() ? It->second : nullptr;
}

bool FENetTransport::Send(FNetPeerId PeerId, const uint8* Data, int32 NumBytes)
{
    ENetPeer* Peer = FindPeer(PeerId);
    if (!Peer || Peer->state != ENET_PEER_STATE_CONNECTED || !Data || NumBytes <= 0 || NumBytes > MaxDatagramSize)
    {
        return false;
    }
    ENetPacket* Packet = enet_packet_create(Data, static_cast<size_t>(NumBytes), ENET_PACKET_FLAG_UNSEQUENCED);
    if (!Packet)
    {
        return false;
    }
    if (enet_peer_send(Peer, 0, Packet) != 0)
    {
        enet_packet_destroy(Packet);
        return false;
    }
    return true;
}

void FENetTransport::Flush()
{
    bMayWait = true;
    if (Host)
    {
        enet_host_flush(Host);
    }
}

bool FENetTransport::Poll(FNetTransportEvent& OutEvent)
{
    if (Events.empty() && Host)
    {
        // One wait between two flushes (a driver's frame): polling again finds what came meanwhile
        // and never waits once more, so a steady stream of datagrams cannot hold the caller.
        const enet_uint32 Wait = bMayWait ? ServiceTimeoutMs : 0;
        bMayWait = false;
        ENetEvent Event{};
        FENetTransport* const Outer = GServicing;
        GServicing = this;
        int Result = enet_host_service(Host, &Event, Wait);
        GServicing = Outer;
        while (Result > 0)
        {
            Translate(Event);
            Result = enet_host_check_events(Host, &Event);
        }
        if (Result < 0)
        {
            UE_LOG(LogNet, Warning, TEXT("The UDP socket failed while receiving"));
        }
    }
    if (Events.empty())
    {
        return false;
    }
    OutEvent = std::move(Events.front());
    Events.pop_front();
    return true;
}

void FENetTransport::Translate(const ENetEvent& Event)
{
    FNetTransportEvent Out;
    switch (Event.type)
    {
    case ENET_EVENT_TYPE_CONNECT:
    {
        FNetPeerId PeerId = PeerIdOf(Event.peer);
        if (PeerId == InvalidNetPeerId)
        {
            // Someone connected to us.
            PeerId = NextPeerId++;
            SetPeerId(Event.peer, PeerId);
            enet_peer_timeout(Event.peer, 0, PeerTimeoutMinMs, PeerTimeoutMaxMs);
            Peers[PeerId] = Event.peer;
        }
        else if (!Peers.count(PeerId))
        {
            return;
        }
        Out.Type = ENetTransportEventType::Connected;
        Out.PeerId = PeerId;
        break;
    }
    case ENET_EVENT_TYPE_RECEIVE:
    {
        const FNetPeerId PeerId = PeerIdOf(Event.peer);
        if (PeerId != InvalidNetPeerId && Peers.count(PeerId) && Event.packet->dataLength > 0)
        {
            Out.Type = ENetTransportEventType::Datagram;
            Out.PeerId = PeerId;
            // At once, not byte by byte.
            const int32 Offset = Out.Data.Num();
            Out.Data.SetNumUninitialized(Offset + static_cast<int32>(Event.packet->dataLength));
            std::memcpy(Out.Data.GetData() + Offset, Event.packet->data, Event.packet->dataLength);
        }
        enet_packet_destroy(Event.packet);
        if (Out.PeerId == InvalidNetPeerId)
        {
            return;
        }
        break;
    }
    case ENET_EVENT_TYPE_DISCONNECT:
    {
        const FNetPeerId PeerId = PeerIdOf(Event.peer);
        SetPeerId(Event.peer, InvalidNetPeerId);
        // A link we ended ourselves was forgotten already.
        if (PeerId == InvalidNetPeerId || Peers.erase(PeerId) == 0)
        {
            return;
        }
        Out.Type = ENetTransportEventType::Disconnected;
        Out.PeerId = PeerId;
        if ((Event.data & RefusalMarkMask) == RefusalMark)
        {
            const uint32 Code = Event.data & 0xFFu;
            if (Code == static_cast<uint32>(ENetLinkRefusal::TooManyFromAddress) || Code == static_cast<uint32>(ENetLinkRefusal::Busy))
            {
                Out.Reason = GetLinkRefusalText(static_cast<ENetLinkRefusal>(Code));
            }
        }
        break;
    }
    default:
        return;
    }
    Events.push_back(std::move(Out));
}

void FENetTransport::Disconnect(FNetPeerId PeerId)
{
    ENetPeer* Peer = FindPeer(PeerId);
    if (!Peer)
    {
        return;
    }
    Peers.erase(PeerId);
    SetPeerId(Peer, InvalidNetPeerId);
    // What was queued for the peer goes out before the request to part.
    enet_host_flush(Host);
    enet_peer_disconnect(Peer, 0);
    enet_host_flush(Host);
}

void FENetTransport::Close()
{
    if (!Host)
    {
        return;
    }
    enet_host_flush(Host);
    for (const auto& [PeerId, Peer] : Peers)
    {
        SetPeerId(Peer, InvalidNetPeerId);
        enet_peer_disconnect_now(Peer, 0);
    }
    Peers.clear();
    Events.clear();
    enet_host_destroy(Host);
    Host = nullptr;
    ListenPort = 0;
}

bool FENetTransport::IsPeerConnected(FNetPeerId PeerId) const
{
    const ENetPeer* Peer = FindPeer(PeerId);
    return Peer && Peer->state == ENET_PEER_STATE_CONNECTED;
}

FString FENetTransport::GetPeerAddress(FNetPeerId PeerId) const
{
    const ENetPeer* Peer = FindPeer(PeerId);
    if (!Peer)
    {
        return FString();
    }
    char Ip[64] = {};
    if (enet_address_get_host_ip(&Peer->address, Ip, sizeof(Ip)) != 0)
    {
        return FString::Printf(TEXT("?:%u"), static_cast<unsigned>(Peer->address.port));
    }
    return FString::Printf(TEXT("%s:%u"), Ip, static_cast<unsigned>(Peer->address.port));
}

void FENetTransport::SetPeerKept(FNetPeerId PeerId, bool bKept)
{
    const ENetPeer* Peer = FindPeer(PeerId);
    if (!Peer || !Host) return;
    const size_t Index = static_cast<size_t>(Peer - Host->peers);
    if (Index < Slots.size()) Slots[Index].bKept = bKept;
}

int FENetTransport::InterceptReceived(ENetHost* InHost, ENetEvent* /*Event*/)
{
    FENetTransport* Transport = GServicing;
    if (!Transport || Transport->Host != InHost) return 0;
    return Transport->InterceptConnect() ? 1 : 0;
}

bool FENetTransport::InterceptConnect()
{
    // Only a connect from an endpoint without a slot is looked at: its header names no peer, and its
    // first command is a connect. Anything else goes to ENet as it came.
    const uint8* Data = Host->receivedData;
    const size_t Length = Host->receivedDataLength;
    if (!Data || Length < sizeof(enet_uint16)) return false;
    enet_uint16 HeaderField = 0;
    std::memcpy(&HeaderField, Data, sizeof(HeaderField));
    HeaderField = ENET_NET_TO_HOST_16(HeaderField);
    const enet_uint16 Flags = HeaderField & ENET_PROTOCOL_HEADER_FLAG_MASK;
    const enet_uint16 PeerIndex = HeaderField & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK);
    if (PeerIndex != ENET_PROTOCOL_MAXIMUM_PEER_ID || (Flags & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) != 0) return false;
    const size_t HeaderSize = (Flags & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) != 0 ? sizeof(ENetProtocolHeader) : sizeof(enet_uint16);
    if (Length < HeaderSize + sizeof(ENetProtocolConnect)) return false;
    ENetProtocolConnect Connect{};
    std::memcpy(&Connect, Data + HeaderSize, sizeof(Connect));
    if ((Connect.header.command & ENET_PROTOCOL_COMMAND_MASK) != ENET_PROTOCOL_COMMAND_CONNECT) return false;

    const ENetAddress From = Host->receivedAddress;
    int32 FromAddress = 0;
    int32 Free = 0;
    for (size_t Index = 0; Index < Host->peerCount; ++Index)
    {
        const ENetPeer& Peer = Host->peers[Index];
        if (Peer.state == ENET_PEER_STATE_DISCONNECTED)
        {
            ++Free;
            continue;
        }
        if (Peer.address.host != From.host) continue;
        // A connect sent again by a link that has its slot already: ENet knows what to do with it.
        if (Peer.address.port == From.port && Peer.connectID == Connect.connectID) return false;
        ++FromAddress;
    }
    const double Now = FPlatformTime::Seconds();
    // The far end's slot for this link, which the refusal names.
    const enet_uint16 FarPeer = ENET_NET_TO_HOST_16(Connect.outgoingPeerID);
    auto Refuse = [&](ENetLinkRefusal Refusal) {
        ++NumLinksRefused;
        int32 Held = 0;
        if (ReplyBudgets.Allow(From.host, Now, RefusalReplyBurst, RefusalRepliesPerSecond, Held))
        {
            SendRefusal(From.host, From.port, FarPeer, Refusal);
        }
        if (LogBudgets.Allow({From.host, static_cast<uint8>(Refusal)}, Now, RefusalLogBurst, RefusalLogsPerSecond, Held))
        {
            LogRefusal(From.host, Refusal, Held, Now);
        }
        return true;
    };
    if (MaxLinksPerAddress > 0 && FromAddress >= MaxLinksPerAddress) return Refuse(ENetLinkRefusal::TooManyFromAddress);
    if (Free == 0)
    {
        ENetPeer* GiveWay = ChooseSlotToFree(From.host, Now);
        if (!GiveWay) return Refuse(ENetLinkRefusal::Busy);
        FreeSlot(GiveWay);
    }
    // ENet gives the connect the first free slot.
    for (size_t Index = 0; Index < Host->peerCount && Index < Slots.size(); ++Index)
    {
        if (Host->peers[Index].state == ENET_PEER_STATE_DISCONNECTED)
        {
            Slots[Index] = FSlot{NextArrival++, Now, false};
            break;
        }
    }
    return false;
}

ENetPeer* FENetTransport::ChooseSlotToFree(uint32 ArrivingHost, double Now) const
{
    std::unordered_map<uint32, int32> NotKept;
    uint64 Newest = 0;
    for (size_t Index = 0; Index < Host->peerCount && Index < Slots.size(); ++Index)
    {
        const ENetPeer& Peer = Host->peers[Index];
        if (Peer.state == ENET_PEER_STATE_DISCONNECTED || Slots[Index].bKept || Slots[Index].Arrival == 0) continue;
        ++NotKept[Peer.address.host];
        Newest = std::max(Newest, Slots[Index].Arrival);
    }
    const auto Arriving = NotKept.find(ArrivingHost);
    const int32 ArrivingCount = Arriving != NotKept.end() ? Arriving->second : 0;
    ENetPeer* Best = nullptr;
    bool bBestClosing = false;
    int32 BestCount = 0;
    uint64 BestArrival = 0;
    for (size_t Index = 0; Index < Host->peerCount && Index < Slots.size(); ++Index)
    {
        ENetPeer& Peer = Host->peers[Index];
        const FSlot& Slot = Slots[Index];
        if (Peer.state == ENET_PEER_STATE_DISCONNECTED || Slot.bKept || Slot.Arrival == 0 || Slot.Arrival == Newest) continue;
        // A link this end let go already, still closing, is nobody's any more.
        const bool bClosing = PeerIdOf(&Peer) == InvalidNetPeerId && IsClosingState(Peer.state);
        const int32 Count = NotKept.at(Peer.address.host);
        // An address holding several links, at least as many as the arriving one's (its own, when it
        // holds the most), gives way at once; any other keeps its new links for a moment.
        const bool bCrowded = Count >= 2 && Count >= ArrivingCount;
        if (!bClosing && !bCrowded && Now - Slot.ArrivedAt < NewLinkGraceSeconds) continue;
        const bool bBetter = !Best || (bClosing != bBestClosing ? bClosing
                                       : Count != BestCount    ? Count > BestCount
                                                               : Slot.Arrival < BestArrival);
        if (!bBetter) continue;
        Best = &Peer;
        bBestClosing = bClosing;
        BestCount = Count;
        BestArrival = Slot.Arrival;
    }
    return Best;
}

void FENetTransport::FreeSlot(ENetPeer* Peer)
{
    ++NumLinksLetGo;
    const size_t Index = static_cast<size_t>(Peer - Host->peers);
    const double Now = FPlatformTime::Seconds();
    const FNetPeerId PeerId = PeerIdOf(Peer);
    if (PeerId != InvalidNetPeerId && Peers.erase(PeerId) != 0)
    {
        // The owner's connection on it goes as if the far end had gone.
        FNetTransportEvent Gone;
        Gone.Type = ENetTransportEventType::Disconnected;
        Gone.PeerId = PeerId;
        Gone.Reason = GetLinkRefusalText(ENetLinkRefusal::Busy);
        Events.push_back(std::move(Gone));
    }
    // The far end is told, unless it was told already (a link closing).
    if (!IsClosingState(Peer->state) && Peer->outgoingPeerID < ENET_PROTOCOL_MAXIMUM_PEER_ID)
    {
        const enet_uint16 Field = static_cast<enet_uint16>(Peer->outgoingPeerID |
                                                           (static_cast<enet_uint16>(Peer->outgoingSessionID) << ENET_PROTOCOL_HEADER_SESSION_SHIFT));
        SendRefusal(Peer->address.host, Peer->address.port, Field, ENetLinkRefusal::Busy);
    }
    int32 Held = 0;
    if (LogBudgets.Allow({Peer->address.host, static_cast<uint8>(ENetLinkRefusal::None)}, Now, RefusalLogBurst, RefusalLogsPerSecond, Held))
    {
        UE_LOG(LogNet, Warning, TEXT("Let go of a link from %s to make room for a newer one (%d more held back)"), *HostText(Peer->address.host), Held);
    }
    SetPeerId(Peer, InvalidNetPeerId);
    // Freed now, without the queued commands (nothing more goes to it).
    enet_peer_reset(Peer);
    if (Index < Slots.size()) Slots[Index] = FSlot();
}

void FENetTransport::SendRefusal(uint32 ToHost, uint16 ToPort, uint16 HeaderPeerField, ENetLinkRefusal Refusal)
{
    // The short header (no sent time) and one unsequenced disconnect: what ENet itself sends to part at once.
    uint8 Bytes[sizeof(enet_uint16) + sizeof(ENetProtocolDisconnect)] = {};
    const enet_uint16 Field = ENET_HOST_TO_NET_16(HeaderPeerField);
    std::memcpy(Bytes, &Field, sizeof(Field));
    ENetProtocolDisconnect Command{};
    Command.header.command = static_cast<enet_uint8>(static_cast<int>(ENET_PROTOCOL_COMMAND_DISCONNECT) |
                                                     static_cast<int>(ENET_PROTOCOL_COMMAND_FLAG_UNSEQUENCED));
    Command.header.channelID = 0xFF;
    Command.header.reliableSequenceNumber = 0;
    Command.data = ENET_HOST_TO_NET_32(RefusalMark | static_cast<enet_uint32>(Refusal));
    std::memcpy(Bytes + sizeof(Field), &Command, sizeof(Command));
    ENetBuffer Buffer{};
    Buffer.data = Bytes;
    Buffer.dataLength = sizeof(Bytes);
    ENetAddress To{};
    To.host = ToHost;
    To.port = ToPort;
    enet_socket_send(Host->socket, &To, &Buffer, 1);
}

void FENetTransport::LogRefusal(uint32 FromHost, ENetLinkRefusal Refusal, int32 Held, double /*Now*/)
{
    if (Refusal == ENetLinkRefusal::TooManyFromAddress)
    {
        UE_LOG(LogNet, Warning, TEXT("Refused a link from %s before it took a slot: that address holds %d links already (%d more held back)"),
               *HostText(FromHost), MaxLinksPerAddress, Held);
    }
    else
    {
        UE_LOG(LogNet, Warning, TEXT("Refused a link from %s before it took a slot: every slot is taken and none may give way (%d more held back)"),
               *HostText(FromHost), Held);
    }
}
