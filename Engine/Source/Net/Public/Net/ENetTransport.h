#pragma once

#include "CoreTypes.h"
#include "Net/NetTransport.h"

#include <deque>
#include <map>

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

    uint32 GetServiceTimeoutMs() const { return ServiceTimeoutMs; }
    // How long Poll() may wait for traffic when nothing is queued; capped at MaxServiceTimeoutMs.
    void SetServiceTimeoutMs(uint32 TimeoutMs) { ServiceTimeoutMs = TimeoutMs < MaxServiceTimeoutMs ? TimeoutMs : MaxServiceTimeoutMs; }

private:
    bool CreateHost(const FString& BindAddress, uint16 Port, bool bBind, bool bListen = true);
    void Translate(const _ENetEvent& Event);
    _ENetPeer* FindPeer(FNetPeerId PeerId) const;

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
