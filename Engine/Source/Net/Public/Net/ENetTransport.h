#pragma once

#include "CoreTypes.h"
#include "Net/NetTransport.h"
#include "Net/NetWarningBudget.h"

#include <deque>
#include <map>
#include <utility>
#include <vector>

struct _ENetHost;
struct _ENetPeer;
struct _ENetEvent;

// UDP through ENet. Datagrams go as ENet's unreliable unsequenced packets on one channel, so ENet
// adds no reliability or ordering of its own and FNetPacketConnection behaves here exactly as on
// the loopback. ENet still keeps its own link alive and reports a dead one as Disconnected.
//
// One transport is one ENet host: Listen() binds it to a port; Connect() on a transport that does
// not listen uses an unbound host (and Listen() after that fails: make a second transport). Poll()
// waits at most GetServiceTimeoutMs() (0 by default: not at all) when nothing is queued, and only
// once between two calls of Flush(): a caller that polls until nothing is left and flushes once a
// frame waits at most once a frame, however closely datagrams follow each other.
//
// A listening transport guards its table of peer slots (InMaxPeers) before ENet hands one out: a
// link's first datagram (its connect) is looked at as it arrives. A connect from an address that
// holds SetMaxLinksPerAddress() slots already is refused at once, without a slot (every slot of the
// address counts: links on their way in, in the game, or closing). When no slot is free, a slot
// is freed for it: one not kept (SetPeerKept: the owner keeps the links of players in the game),
// from the address that holds the most such slots when it holds several and at least as many as
// the arriving address (its own, when that holds the most), or else one past its first seconds
// (NewLinkGraceSeconds); forgotten links that are closing go first, the newest arrival never, the
// oldest of an address first. When none may give way, the connect is refused
// (Busy). A refused or evicted far end is told why in ENet's own terms (its link's end carries the
// reason, FNetTransportEvent::Reason), at most a few times a second for each address; the owner
// sees an evicted peer as Disconnected. Refusals are logged at most a few a second for each address
// and kind, with a count of those held back.
class FENetTransport : public INetTransport
{
public:
    // Below ENet's default MTU with its headers, so a datagram is never split by ENet.
    static constexpr int32 MaxDatagramSize = 1200;
    // What ENet may hold for one peer before it is polled: a few hundred datagrams.
    static constexpr int32 MaxWaitingDataBytes = 256 * 1024;
    // The longest wait SetServiceTimeoutMs() allows.
    static constexpr uint32 MaxServiceTimeoutMs = 50;

    explicit FENetTransport(int32 InMaxPeers = 64);
    ~FENetTransport() override;
    FENetTransport(const FENetTransport&) = delete;
    FENetTransport& operator=(const FENetTransport&) = delete;

    // False when ENet could not be started.
    bool IsAvailable() const { return bInitialized; }

    bool Listen(uint16 Port, const FString& BindAddress = FString()) override;
    // Before the first Connect(): the links this transport starts go out from Address (of this
    // machine, any free port) rather than from the address the system picks. False when there is
    // a socket already or the address cannot be bound.
    bool BindLocalAddress(const FString& Address);
    FNetPeerId Connect(const FString& Address, uint16 Port) override;
    bool Send(FNetPeerId PeerId, const uint8* Data, int32 NumBytes) override;
    void Flush() override;
    bool Poll(FNetTransportEvent& OutEvent) override;
    void Disconnect(FNetPeerId PeerId) override;
    void Close() override;

    bool IsListening() const override { return ListenPort != 0; }
    uint16 GetLocalPort() const override { return ListenPort; }
    bool IsPeerConnected(FNetPeerId PeerId) const override;
    FString GetPeerAddress(FNetPeerId PeerId) const override;
    int32 GetMaxDatagramSize() const override { return MaxDatagramSize; }

    void SetMaxLinksPerAddress(int32 MaxLinks) override { MaxLinksPerAddress = MaxLinks > 0 ? MaxLinks : 0; }
    int32 GetMaxLinksPerAddress() const { return MaxLinksPerAddress; }
    void SetPeerKept(FNetPeerId PeerId, bool bKept) override;
    // Links refused before they took a slot, and links let go to make room for a newer one.
    int64 GetNumLinksRefused() const { return NumLinksRefused; }
    int64 GetNumLinksLetGo() const { return NumLinksLetGo; }
    // How long a new link that is not kept is spared when its address is not crowded.
    static constexpr double NewLinkGraceSeconds = 2.0;

    uint32 GetServiceTimeoutMs() const { return ServiceTimeoutMs; }
    // How long Poll() may wait for traffic when nothing is queued; capped at MaxServiceTimeoutMs.
    void SetServiceTimeoutMs(uint32 TimeoutMs) { ServiceTimeoutMs = TimeoutMs < MaxServiceTimeoutMs ? TimeoutMs : MaxServiceTimeoutMs; }

private:
    bool CreateHost(const FString& BindAddress, uint16 Port, bool bBind, bool bListen = true);
    void Translate(const _ENetEvent& Event);
    _ENetPeer* FindPeer(FNetPeerId PeerId) const;

    // Admission of links on a listening transport (see the class comment).
    static int InterceptReceived(_ENetHost* InHost, _ENetEvent* Event);
    // Looks at the datagram ENet has just received; true when it was dealt with here (a refused
    // connect), so that ENet skips it.
    bool InterceptConnect();
    _ENetPeer* ChooseSlotToFree(uint32 ArrivingHost, double Now) const;
    void FreeSlot(_ENetPeer* Peer);
    // A disconnect in ENet's protocol, with the reason as its data, to the peer slot HeaderPeerField
    // names at the far end (sent whether or not this end has a slot for it).
    void SendRefusal(uint32 ToHost, uint16 ToPort, uint16 HeaderPeerField, ENetLinkRefusal Refusal);
    void LogRefusal(uint32 FromHost, ENetLinkRefusal Refusal, int32 Held, double Now);

    struct FSlot
    {
        // The order in which links took their slots (0: not one that arrived here), and when.
        uint64 Arrival = 0;
        double ArrivedAt = 0.0;
        bool bKept = false;
    };
    std::vector<FSlot> Slots;
    uint64 NextArrival = 1;
    int32 MaxLinksPerAddress = 0;
    int64 NumLinksRefused = 0;
    int64 NumLinksLetGo = 0;
    TNetWarningBudgets<uint32> ReplyBudgets{1024};
    TNetWarningBudgets<std::pair<uint32, uint8>> LogBudgets{256};

    bool bInitialized = false;
    int32 MaxPeers = 64;
    _ENetHost* Host = nullptr;
    uint16 ListenPort = 0;
    uint32 ServiceTimeoutMs = 0;
    bool bMayWait = true;
    FNetPeerId NextPeerId = 1;
    std::map<FNetPeerId, _ENetPeer*> Peers;
    std::deque<FNetTransportEvent> Events;
};
