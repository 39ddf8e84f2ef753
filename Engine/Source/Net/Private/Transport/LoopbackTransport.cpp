/*
 * Carries connections and datagrams between transports in one process, through a queue held by a
 * shared network object. Connect, Send and Disconnect on a transport only enqueue a message;
 * nothing reaches the other end until Pump runs. Pump asks an optional filter what becomes of a
 * datagram, and Deliver then calls the receiving transport, which updates its peers and appends
 * events for Poll to hand out. Each end numbers its peers itself, so a message names both a
 * transport and that transport's own peer id. The filter makers decide from the numbers a datagram
 * was given when sent, which makes losses, delays and duplicates repeatable.
 */
#include "Net/LoopbackTransport.h"

#include "Net/NetLog.h"

#include <cstring>

const TCHAR* LexToString(ENetTransportEventType Type)
{
    switch (Type)
    {
    case ENetTransportEventType::Connected: return TEXT("Connected");
    case ENetTransportEventType::Disconnected: return TEXT("Disconnected");
    case ENetTransportEventType::Datagram: return TEXT("Datagram");
    }
    return TEXT("Unknown");
}

// Empty text stands both for no refusal and for a value the switch does not list, so the text
// alone cannot tell these apart.
const TCHAR* GetLinkRefusalText(ENetLinkRefusal Refusal)
{
    switch (Refusal)
    {
    case ENetLinkRefusal::None: return TEXT("");
    case ENetLinkRefusal::TooManyFromAddress: return TEXT("Too many connections from this address.");
    case ENetLinkRefusal::Busy: return TEXT("The server is busy with other players joining; try again.");
    }
    return TEXT("");
}

// ---------------------------------------------------------------------------------------------
// Network

FLoopbackNetwork::~FLoopbackNetwork()
{
    for (const auto& [Id, Transport] : Transports)
    {
        // The map is being walked here, so OnNetworkGone must not lead back to Detach: erasing the
        // current entry would invalidate the iterator.
        Transport->OnNetworkGone();
    }
}

int32 FLoopbackNetwork::Attach(FLoopbackTransport& Transport)
{
    // Ids count up and are not handed out again after Detach, so a message still queued for a
    // transport that has gone finds nobody rather than a newer transport.
    const int32 Id = NextTransportId++;
    // The network keeps a plain pointer and does not own the transport; the transport's destructor
    // takes it out again through Detach.
    Transports[Id] = &Transport;
    return Id;
}

void FLoopbackNetwork::Detach(int32 TransportId)
{
    Transports.erase(TransportId);
    for (auto It = Listeners.begin(); It != Listeners.end();)
    {
        // Listeners is keyed by port, so a transport's entries have to be found by value; erase
        // returns the next iterator, which keeps the walk valid.
        It = It->second == TransportId ? Listeners.erase(It) : std::next(It);
    }
}

// Port 0 asks for a free port, which is written back to InOutPort; any other port is taken as
// given or refused if already bound. On failure InOutPort keeps the value it came with.
bool FLoopbackNetwork::BindPort(int32 TransportId, uint16& InOutPort)
{
    if (InOutPort == 0)
    {
        // The next free port of the ephemeral range.
        for (int32 Attempt = 0; Attempt < 16384; ++Attempt)
        {
            const uint16 Candidate = NextEphemeralPort;
            // The range 49152 to 65535 holds 16384 ports, the same as the number of attempts, so
            // one full round tries each port once before giving up. The position is kept between
            // calls, so a port just released is not the first to be handed out again.
            NextEphemeralPort = NextEphemeralPort == 65535 ? 49152 : static_cast<uint16>(NextEphemeralPort + 1);
            if (Listeners.count(Candidate) == 0)
            {
                InOutPort = Candidate;
                break;
            }
        }
        if (InOutPort == 0)
        {
            return false;
        }
    }
    if (Listeners.count(InOutPort) != 0)
    {
        return false;
    }
    Listeners[InOutPort] = TransportId;
    return true;
}

void FLoopbackNetwork::UnbindPort(uint16 Port)
{
    Listeners.erase(Port);
}

FLoopbackTransport* FLoopbackNetwork::FindTransport(int32 TransportId) const
{
    const auto It = Transports.find(TransportId);
    return It != Transports.end() ? It->second : nullptr;
}

void FLoopbackNetwork::Enqueue(FMessage&& Message)
{
    InFlight.push_back(std::move(Message));
}

void FLoopbackNetwork::Pump()
{
    // What this pump moves: the datagrams held back last time, then everything sent since.
    std::deque<FMessage> Batch = std::move(Delayed);
    // A moved-from deque is valid but its content is unspecified, so it is cleared before this
    // pump adds newly delayed datagrams to it.
    Delayed.clear();
    for (FMessage& Message : InFlight)
    {
        Batch.push_back(std::move(Message));
    }
    // Emptied before anything is delivered: whatever gets sent from now on waits for the next pump
    // and cannot extend the batch being walked.
    InFlight.clear();

    for (FMessage& Message : Batch)
    {
        // A datagram meets the filter at most once. One that was delayed comes back with bFiltered
        // set and goes straight through, so it is late by exactly one pump and cannot be dropped
        // or delayed again.
        if (Message.Kind == EMessageKind::Datagram && !Message.bFiltered && Filter)
        {
            Message.bFiltered = true;
            FLoopbackDatagramInfo Info;
            Info.Index = Message.Index;
            Info.SenderIndex = Message.SenderIndex;
            // Null when the sender has detached since sending; the datagram is still filtered and
            // delivered, but a filter bound to one sender no longer matches it.
            Info.From = FindTransport(Message.FromTransport);
            Info.To = FindTransport(Message.ToTransport);
            Info.Data = &Message.Data;
            switch (Filter(Info))
            {
            case ELoopbackFate::Deliver:
                break;
            case ELoopbackFate::Drop:
                ++NumDropped;
                continue;
            case ELoopbackFate::Delay:
                ++NumDelayed;
                // Other messages of this batch overtake it, a Disconnect included; if that removes
                // the peer, OnDatagram later ignores the datagram.
                Delayed.push_back(std::move(Message));
                continue;
            case ELoopbackFate::Duplicate:
                ++NumDuplicated;
                // The first of two deliveries: break leaves only the switch, and the call below it
                // delivers the same message again. NumDelivered therefore rises by two.
                Deliver(Message);
                break;
            }
        }
        Deliver(Message);
    }
}

void FLoopbackNetwork::Deliver(const FMessage& Message)
{
    switch (Message.Kind)
    {
    case EMessageKind::ConnectRequest:
    {
        FLoopbackTransport* Connector = FindTransport(Message.FromTransport);
        if (!Connector || !Connector->HasPeer(Message.FromPeer))
        {
            return; // given up before the request arrived
        }
        // The port is looked up on delivery, not when Connect was called, so a host that starts
        // listening between Connect and the pump is still found.
        const auto Listener = Listeners.find(Message.Port);
        FLoopbackTransport* Host = Listener != Listeners.end() ? FindTransport(Listener->second) : nullptr;
        if (!Host)
        {
            Connector->OnRefused(Message.FromPeer);
            return;
        }
        // The host makes its peer first because the connector needs that id to address its
        // datagrams. Both ends become connected within this one call, with no reply message
        // queued.
        const FNetPeerId HostPeer = Host->AcceptPeer(Message.FromTransport, Message.FromPeer);
        Connector->OnAccepted(Message.FromPeer, Host->GetTransportId(), HostPeer);
        return;
    }
    case EMessageKind::Datagram:
        if (FLoopbackTransport* To = FindTransport(Message.ToTransport))
        {
            // Counts datagrams handed to an existing transport, including those OnDatagram then
            // ignores because the peer is gone.
            ++NumDelivered;
            To->OnDatagram(Message.ToPeer, Message.Data);
        }
        return;
    case EMessageKind::Disconnect:
        if (FLoopbackTransport* To = FindTransport(Message.ToTransport))
        {
            To->OnRemoteDisconnect(Message.ToPeer);
        }
        return;
    }
}

namespace
{
// The datagram's place in the count the filter goes by, from 1; 0 when the filter does not apply.
int64 FilterOrdinal(const FLoopbackDatagramInfo& Info, const FLoopbackTransport* From)
{
    if (From)
    {
        // Counts only From's own datagrams, so traffic from other transports does not shift which
        // ones a filter picks. From is compared and never read through.
        return Info.From == From ? Info.SenderIndex + 1 : 0;
    }
    return Info.Index + 1;
}

// A draw in [0, 1) that depends only on the seed and the datagram's place (SplitMix64).
double Draw(uint64 Seed, int64 Ordinal)
{
    uint64 Z = Seed + static_cast<uint64>(Ordinal) * 0x9E3779B97F4A7C15ull;
    Z = (Z ^ (Z >> 30)) * 0xBF58476D1CE4E5B9ull;
    Z = (Z ^ (Z >> 27)) * 0x94D049BB133111EBull;
    Z ^= Z >> 31;
    // The shift leaves 53 bits, as many as a double holds exactly, and the factor is 2 to the
    // power of -53; the largest result is thus just below 1.
    return static_cast<double>(Z >> 11) * (1.0 / 9007199254740992.0);
}

FLoopbackNetwork::FFilter RandomFate(double Probability, uint64 Seed, const FLoopbackTransport* From, ELoopbackFate Fate)
{
    return [Probability, Seed, From, Fate](const FLoopbackDatagramInfo& Info)
    {
        const int64 Ordinal = FilterOrdinal(Info, From);
        // As the draw is at least 0 and below 1, a probability of 0 never picks a datagram and a
        // probability of 1 picks every one the filter applies to.
        return Ordinal > 0 && Draw(Seed, Ordinal) < Probability ? Fate : ELoopbackFate::Deliver;
    };
}

FLoopbackNetwork::FFilter EveryNth(int32 N, const FLoopbackTransport* From, ELoopbackFate Fate)
{
    // Handled apart because the remainder below would divide by zero for N = 0; such a filter
    // delivers everything.
    if (N <= 0)
    {
        return [](const FLoopbackDatagramInfo&) { return ELoopbackFate::Deliver; };
    }
    return [N, From, Fate](const FLoopbackDatagramInfo& Info)
    {
        const int64 Ordinal = FilterOrdinal(Info, From);
        // With N = 3 the ordinals 3, 6 and 9 are picked, which are the zero-based indices 2, 5 and
        // 8.
        return Ordinal > 0 && Ordinal % N == 0 ? Fate : ELoopbackFate::Deliver;
    };
}
}

FLoopbackNetwork::FFilter FLoopbackNetwork::DropEveryNth(int32 N, const FLoopbackTransport* From)
{
    return EveryNth(N, From, ELoopbackFate::Drop);
}

FLoopbackNetwork::FFilter FLoopbackNetwork::DuplicateEveryNth(int32 N, const FLoopbackTransport* From)
{
    return EveryNth(N, From, ELoopbackFate::Duplicate);
}

FLoopbackNetwork::FFilter FLoopbackNetwork::DelayEveryNth(int32 N, const FLoopbackTransport* From)
{
    return EveryNth(N, From, ELoopbackFate::Delay);
}

FLoopbackNetwork::FFilter FLoopbackNetwork::DropRandomly(double Probability, uint64 Seed, const FLoopbackTransport* From)
{
    return RandomFate(Probability, Seed, From, ELoopbackFate::Drop);
}

FLoopbackNetwork::FFilter FLoopbackNetwork::DelayRandomly(double Probability, uint64 Seed, const FLoopbackTransport* From)
{
    return RandomFate(Probability, Seed, From, ELoopbackFate::Delay);
}

FLoopbackNetwork::FFilter FLoopbackNetwork::DropRange(int64 FirstIndex, int64 Count, const FLoopbackTransport* From)
{
    return [FirstIndex, Count, From](const FLoopbackDatagramInfo& Info)
    {
        const int64 Ordinal = FilterOrdinal(Info, From);
        // The range is in zero-based indices: FirstIndex 2 and Count 3 drop the datagrams 2, 3 and
        // 4. The test on Ordinal below keeps out other senders' datagrams, whose Index would come
        // out as -1.
        const int64 Index = Ordinal - 1;
        return Ordinal > 0 && Index >= FirstIndex && Index < FirstIndex + Count ? ELoopbackFate::Drop
                                                                                : ELoopbackFate::Deliver;
    };
}

// The first filter that answers something other than Deliver decides, so the order of Filters
// matters, and empty entries are skipped. Later filters do not see that datagram; the ones made
// here keep no count of their own, so this does not shift their pattern.
FLoopbackNetwork::FFilter FLoopbackNetwork::Combine(TArray<FFilter> Filters)
{
    return [Filters = std::move(Filters)](const FLoopbackDatagramInfo& Info)
    {
        for (const FFilter& Each : Filters)
        {
            if (Each)
            {
                const ELoopbackFate Fate = Each(Info);
                if (Fate != ELoopbackFate::Deliver)
                {
                    return Fate;
                }
            }
        }
        return ELoopbackFate::Deliver;
    };
}

// ---------------------------------------------------------------------------------------------
// Transport

FLoopbackTransport::FLoopbackTransport(FLoopbackNetwork& InNetwork)
    : Network(&InNetwork)
{
    TransportId = Network->Attach(*this);
}

FLoopbackTransport::~FLoopbackTransport()
{
    // Must come before Detach, as it still queues messages and releases the port. The queued
    // disconnects arrive even after this transport is gone, because Deliver looks up only their
    // receiver.
    Close();
    if (Network)
    {
        Network->Detach(TransportId);
    }
}

bool FLoopbackTransport::Listen(uint16 Port, const FString& BindAddress)
{
    // A transport listens on one port at a time; Close has to run before it can listen again.
    if (!Network || ListenPort != 0)
    {
        return false;
    }
    uint16 Bound = Port;
    if (!Network->BindPort(TransportId, Bound))
    {
        UE_LOG(LogNet, Warning, TEXT("Loopback transport cannot listen on port %u: it is taken"),
               static_cast<unsigned>(Port));
        return false;
    }
    // Bound, not Port: when 0 was asked for, this is the port the network chose.
    ListenPort = Bound;
    return true;
}

FNetPeerId FLoopbackTransport::Connect(const FString& Address, uint16 Port)
{
    // Port 0 is refused here because a RemotePort of 0 marks a peer that was not made by Connect
    // (see GetPeerAddress).
    if (!Network || Port == 0)
    {
        return InvalidNetPeerId;
    }
    const FNetPeerId PeerId = NextPeerId++;
    // The peer has to exist before the request is delivered: Deliver drops a request whose peer is
    // gone, which is how a Disconnect before the answer cancels it. OnAccepted fills in the remote
    // ids.
    FPeer& Peer = Peers[PeerId];
    Peer.RemotePort = Port;

    FLoopbackNetwork::FMessage Message;
    Message.Kind = FLoopbackNetwork::EMessageKind::ConnectRequest;
    Message.FromTransport = TransportId;
    Message.FromPeer = PeerId;
    Message.Port = Port;
    Network->Enqueue(std::move(Message));
    return PeerId;
}

// True means only that the datagram was queued; it may still be dropped by the filter or find its
// peer gone. The bytes are copied, so the caller may reuse its buffer at once.
bool FLoopbackTransport::Send(FNetPeerId PeerId, const uint8* Data, int32 NumBytes)
{
    const auto It = Peers.find(PeerId);
    if (!Network || It == Peers.end() || !It->second.bConnected || !Data || NumBytes <= 0 ||
        NumBytes > MaxDatagramSize)
    {
        return false;
    }
    FLoopbackNetwork::FMessage Message;
    Message.Kind = FLoopbackNetwork::EMessageKind::Datagram;
    Message.FromTransport = TransportId;
    Message.FromPeer = PeerId;
    Message.ToTransport = It->second.RemoteTransport;
    Message.ToPeer = It->second.RemotePeer;
    // At once, not byte by byte: every packet of every connection passes here.
    Message.Data.SetNumUninitialized(NumBytes);
    std::memcpy(Message.Data.GetData(), Data, static_cast<size_t>(NumBytes));
    // Numbers are taken after the checks, so a refused send uses none up. Another transport's send
    // raises Index but not this SenderIndex.
    Message.Index = Network->TakeDatagramIndex();
    Message.SenderIndex = NumSentByThis++;
    Network->Enqueue(std::move(Message));
    return true;
}

// Hands out events oldest first and leaves OutEvent untouched when there are none. Events stay
// queued after their peer is removed, so one can still name a peer the caller has already
// disconnected.
bool FLoopbackTransport::Poll(FNetTransportEvent& OutEvent)
{
    if (Events.empty())
    {
        return false;
    }
    OutEvent = std::move(Events.front());
    Events.pop_front();
    return true;
}

// Removes the peer at once and queues no event on this side; the other end gets its Disconnected
// event when the message is pumped.
void FLoopbackTransport::Disconnect(FNetPeerId PeerId)
{
    const auto It = Peers.find(PeerId);
    if (It == Peers.end())
    {
        return;
    }
    // A peer still waiting for its answer has no remote end to tell, so it is just erased.
    if (Network && It->second.bConnected)
    {
        FLoopbackNetwork::FMessage Message;
        Message.Kind = FLoopbackNetwork::EMessageKind::Disconnect;
        Message.FromTransport = TransportId;
        Message.FromPeer = PeerId;
        Message.ToTransport = It->second.RemoteTransport;
        Message.ToPeer = It->second.RemotePeer;
        Network->Enqueue(std::move(Message));
    }
    Peers.erase(It);
}

void FLoopbackTransport::Close()
{
    while (!Peers.empty())
    {
        // Disconnect erases the peer it is given, so the first entry is a new one each time and
        // the loop ends. The id is passed by value and outlives the erased entry.
        Disconnect(Peers.begin()->first);
    }
    if (Network && ListenPort != 0)
    {
        Network->UnbindPort(ListenPort);
    }
    ListenPort = 0;
}

bool FLoopbackTransport::IsPeerConnected(FNetPeerId PeerId) const
{
    const auto It = Peers.find(PeerId);
    return It != Peers.end() && It->second.bConnected;
}

FString FLoopbackTransport::GetPeerAddress(FNetPeerId PeerId) const
{
    const auto It = Peers.find(PeerId);
    if (It == Peers.end())
    {
        return FString();
    }
    // Only Connect sets RemotePort. A peer to which this side connected on port 7777 reads
    // "loopback:7777", while one accepted from transport 2 reads "loopback#2".
    if (It->second.RemotePort != 0)
    {
        return FString::Printf(TEXT("loopback:%u"), static_cast<unsigned>(It->second.RemotePort));
    }
    return FString::Printf(TEXT("loopback#%d"), It->second.RemoteTransport);
}

// Runs inside the pump for the listening side. The new peer can send as soon as its Connected
// event is polled, and the returned id becomes the connector's RemotePeer.
FNetPeerId FLoopbackTransport::AcceptPeer(int32 RemoteTransport, FNetPeerId RemotePeer)
{
    const FNetPeerId PeerId = NextPeerId++;
    FPeer& Peer = Peers[PeerId];
    Peer.RemoteTransport = RemoteTransport;
    Peer.RemotePeer = RemotePeer;
    Peer.bConnected = true;

    FNetTransportEvent Event;
    Event.Type = ENetTransportEventType::Connected;
    Event.PeerId = PeerId;
    Events.push_back(std::move(Event));
    return PeerId;
}

void FLoopbackTransport::OnAccepted(FNetPeerId PeerId, int32 RemoteTransport, FNetPeerId RemotePeer)
{
    const auto It = Peers.find(PeerId);
    if (It == Peers.end())
    {
        return;
    }
    It->second.RemoteTransport = RemoteTransport;
    It->second.RemotePeer = RemotePeer;
    It->second.bConnected = true;

    FNetTransportEvent Event;
    Event.Type = ENetTransportEventType::Connected;
    Event.PeerId = PeerId;
    Events.push_back(std::move(Event));
}

void FLoopbackTransport::OnRefused(FNetPeerId PeerId)
{
    // A refused connection shows up as Disconnected with no Connected before it. When the peer is
    // already gone, the caller gave it up itself and gets no event.
    if (Peers.erase(PeerId) == 0)
    {
        return;
    }
    FNetTransportEvent Event;
    Event.Type = ENetTransportEventType::Disconnected;
    Event.PeerId = PeerId;
    Events.push_back(std::move(Event));
}

void FLoopbackTransport::OnDatagram(FNetPeerId PeerId, const TArray<uint8>& Data)
{
    const auto It = Peers.find(PeerId);
    if (It == Peers.end() || !It->second.bConnected)
    {
        return;
    }
    FNetTransportEvent Event;
    Event.Type = ENetTransportEventType::Datagram;
    Event.PeerId = PeerId;
    // Copied rather than moved, because a duplicated message is delivered a second time from the
    // same Data.
    Event.Data = Data;
    Events.push_back(std::move(Event));
}

void FLoopbackTransport::OnRemoteDisconnect(FNetPeerId PeerId)
{
    // When both ends disconnect before a pump, each message finds its peer already erased, and
    // neither side gets an event.
    if (Peers.erase(PeerId) == 0)
    {
        return;
    }
    FNetTransportEvent Event;
    Event.Type = ENetTransportEventType::Disconnected;
    Event.PeerId = PeerId;
    Events.push_back(std::move(Event));
}
