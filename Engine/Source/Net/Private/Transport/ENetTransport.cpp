#include "Net/ENetTransport.h"

#include "Net/NetLog.h"

#include <enet/enet.h>

#include <mutex>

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
    if (bBind && bListen)
    {
        ENetAddress Bound{};
        ListenPort = enet_socket_get_address(Host->socket, &Bound) == 0 ? Bound.port : Port;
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
        int Result = enet_host_service(Host, &Event, Wait);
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
            Out.Data.Append(Event.packet->data, static_cast<int32>(Event.packet->dataLength));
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
