#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "Net/NetTransport.h"

#include <deque>
#include <functional>
#include <map>

class FLoopbackTransport;

// What happens to one datagram on the loopback network.
enum class ELoopbackFate : uint8
{
    Deliver,
    Drop,
    // Delivered twice, one copy right after the other.
    Duplicate,
    // Held back and delivered at the start of the next Pump(), after datagrams sent later.
    Delay,
};

// One datagram as a filter sees it.
struct FLoopbackDatagramInfo
{
    // The order in which the network saw datagrams sent, from 0, over all transports.
    int64 Index = 0;
    // The order among the datagrams of the same sending transport, from 0.
    int64 SenderIndex = 0;
    // Null when the sender is gone by the time the datagram moves.
    const FLoopbackTransport* From = nullptr;
    const FLoopbackTransport* To = nullptr;
    const TArray<uint8>* Data = nullptr;
};

// An in-process network for tests: transports attached to it talk to each other, and nothing
// moves until the test calls Pump(), which delivers everything sent since the last pump in the
// order it was sent. A filter decides each datagram's fate (connection set-up and tear-down are
// never filtered); filters are functions of the datagram's order and contents only, so a run is
// the same every time.
//
//     FLoopbackNetwork Network;
//     Network.SetFilter(FLoopbackNetwork::DropEveryNth(3));   // lose every third datagram
//     FLoopbackTransport Server(Network), Client(Network);
//     Server.Listen(7777);
//     const FNetPeerId Peer = Client.Connect(TEXT("127.0.0.1"), 7777);
//     Network.Pump();                                        // both sides see Connected
class FLoopbackNetwork
{
public:
    using FFilter = std::function<ELoopbackFate(const FLoopbackDatagramInfo&)>;

    FLoopbackNetwork() = default;
    ~FLoopbackNetwork();
    FLoopbackNetwork(const FLoopbackNetwork&) = delete;
    FLoopbackNetwork& operator=(const FLoopbackNetwork&) = delete;

    // Delivers what was sent since the last pump (and what the last pump held back), in order.
    // What the receivers send in reply moves at the next pump.
    void Pump();

    void SetFilter(FFilter InFilter) { Filter = std::move(InFilter); }
    void ClearFilter() { Filter = nullptr; }

    // Ready-made filters. With From set, only that transport's datagrams are counted and affected
    // (by their SenderIndex); without it, all of them (by Index).
    // Drops the Nth, 2Nth, 3Nth ... datagram.
    static FFilter DropEveryNth(int32 N, const FLoopbackTransport* From = nullptr);
    // Drops Count datagrams in a row starting with the FirstIndex'th (from 0): a burst of loss.
    static FFilter DropRange(int64 FirstIndex, int64 Count, const FLoopbackTransport* From = nullptr);
    // Drops (delays) each datagram with the probability, drawn from the seed and the datagram's place
    // in the count, so a seed gives the same losses on every run.
    static FFilter DropRandomly(double Probability, uint64 Seed, const FLoopbackTransport* From = nullptr);
    static FFilter DelayRandomly(double Probability, uint64 Seed, const FLoopbackTransport* From = nullptr);
    static FFilter DuplicateEveryNth(int32 N, const FLoopbackTransport* From = nullptr);
    static FFilter DelayEveryNth(int32 N, const FLoopbackTransport* From = nullptr);
    // The first fate of the filters, in order, that is not Deliver.
    static FFilter Combine(TArray<FFilter> Filters);

    int64 GetNumDatagramsSent() const { return NumSent; }
    int64 GetNumDatagramsDelivered() const { return NumDelivered; }
    int64 GetNumDatagramsDropped() const { return NumDropped; }
    int64 GetNumDatagramsDuplicated() const { return NumDuplicated; }
    int64 GetNumDatagramsDelayed() const { return NumDelayed; }
    // Messages waiting for the next pump.
    int32 GetNumInFlight() const { return static_cast<int32>(InFlight.size() + Delayed.size()); }

private:
    friend class FLoopbackTransport;

    enum class EMessageKind : uint8
    {
        ConnectRequest,
        Datagram,
        Disconnect,
    };

    struct FMessage
    {
        EMessageKind Kind = EMessageKind::Datagram;
        int32 FromTransport = 0;
        FNetPeerId FromPeer = InvalidNetPeerId;
        int32 ToTransport = 0;
        FNetPeerId ToPeer = InvalidNetPeerId;
        uint16 Port = 0;
        TArray<uint8> Data;
        int64 Index = 0;
        int64 SenderIndex = 0;
        bool bFiltered = false;
    };

    int32 Attach(FLoopbackTransport& Transport);
    void Detach(int32 TransportId);
    bool BindPort(int32 TransportId, uint16& InOutPort);
    void UnbindPort(uint16 Port);
    FLoopbackTransport* FindTransport(int32 TransportId) const;
    void Enqueue(FMessage&& Message);
    int64 TakeDatagramIndex() { ++NumSent; return NextDatagramIndex++; }
    void Deliver(const FMessage& Message);

    std::map<int32, FLoopbackTransport*> Transports;
    std::map<uint16, int32> Listeners;
    std::deque<FMessage> InFlight;
    std::deque<FMessage> Delayed;
    FFilter Filter;
    int32 NextTransportId = 1;
    uint16 NextEphemeralPort = 49152;
    int64 NextDatagramIndex = 0;
    int64 NumSent = 0;
    int64 NumDelivered = 0;
    int64 NumDropped = 0;
    int64 NumDuplicated = 0;
    int64 NumDelayed = 0;
};

// A transport on an FLoopbackNetwork. Addresses are ignored: Connect() reaches whichever transport
// of the network listens on the port. Either of a transport and its network may be destroyed
// first; a transport whose network is gone refuses everything.
class FLoopbackTransport : public INetTransport
{
public:
    // The same limit as the UDP transport, so that code tested here fits there.
    static constexpr int32 MaxDatagramSize = 1200;

    explicit FLoopbackTransport(FLoopbackNetwork& InNetwork);
    ~FLoopbackTransport() override;
    FLoopbackTransport(const FLoopbackTransport&) = delete;
    FLoopbackTransport& operator=(const FLoopbackTransport&) = delete;

    bool Listen(uint16 Port, const FString& BindAddress = FString()) override;
    FNetPeerId Connect(const FString& Address, uint16 Port) override;
    bool Send(FNetPeerId PeerId, const uint8* Data, int32 NumBytes) override;
    void Flush() override {}
    bool Poll(FNetTransportEvent& OutEvent) override;
    void Disconnect(FNetPeerId PeerId) override;
    void Close() override;

    bool IsListening() const override { return ListenPort != 0; }
    uint16 GetLocalPort() const override { return ListenPort; }
    bool IsPeerConnected(FNetPeerId PeerId) const override;
    FString GetPeerAddress(FNetPeerId PeerId) const override;
    int32 GetMaxDatagramSize() const override { return MaxDatagramSize; }

    int32 GetTransportId() const { return TransportId; }

private:
    friend class FLoopbackNetwork;

    struct FPeer
    {
        int32 RemoteTransport = 0;
        FNetPeerId RemotePeer = InvalidNetPeerId;
        uint16 RemotePort = 0;
        bool bConnected = false;
    };

    // Called by the network during Pump().
    FNetPeerId AcceptPeer(int32 RemoteTransport, FNetPeerId RemotePeer);
    void OnAccepted(FNetPeerId PeerId, int32 RemoteTransport, FNetPeerId RemotePeer);
    void OnRefused(FNetPeerId PeerId);
    void OnDatagram(FNetPeerId PeerId, const TArray<uint8>& Data);
    void OnRemoteDisconnect(FNetPeerId PeerId);
    void OnNetworkGone() { Network = nullptr; ListenPort = 0; }
    bool HasPeer(FNetPeerId PeerId) const { return Peers.count(PeerId) != 0; }

    FLoopbackNetwork* Network = nullptr;
    int32 TransportId = 0;
    uint16 ListenPort = 0;
    FNetPeerId NextPeerId = 1;
    int64 NumSentByThis = 0;
    std::map<FNetPeerId, FPeer> Peers;
    std::deque<FNetTransportEvent> Events;
};
