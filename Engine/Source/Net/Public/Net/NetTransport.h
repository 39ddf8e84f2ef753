#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"

// A peer of a transport: one link to one remote endpoint. Ids start at 1, are never reused by the
// transport that handed them out, and stay the same for the whole life of the link.
using FNetPeerId = uint32;
inline constexpr FNetPeerId InvalidNetPeerId = 0;

enum class ENetTransportEventType : uint8
{
    // A link is up: a remote endpoint connected to this listening transport, or a Connect() succeeded.
    Connected,
    // A link is gone: the remote closed it, it timed out, or the connection attempt failed.
    // The peer id is dead from then on.
    Disconnected,
    // A datagram arrived from the peer.
    Datagram,
};

struct FNetTransportEvent
{
    ENetTransportEventType Type = ENetTransportEventType::Datagram;
    FNetPeerId PeerId = InvalidNetPeerId;
    // The datagram's bytes (Datagram events only).
    TArray<uint8> Data;
    // Disconnected events: why the far end turned the link away, when its transport said so
    // (ENetLinkRefusal's text); empty otherwise.
    FString Reason;
};

const TCHAR* LexToString(ENetTransportEventType Type);

// Why a listening transport turned a link away itself, before a connection on the link could say
// so: a link over the limit of its address, or one that found no room (or gave its room to a newer
// link). The far end's transport hears the reason with the link's end (FNetTransportEvent::Reason).
enum class ENetLinkRefusal : uint8
{
    None,
    TooManyFromAddress,
    Busy,
};

// The words the far end is told: "Too many connections from this address." and "The server is busy
// with other players joining; try again." (empty for None).
const TCHAR* GetLinkRefusalText(ENetLinkRefusal Refusal);

// Moves datagrams between this process and others, unreliably: a datagram may be lost,
// duplicated or arrive out of order, and nothing is acknowledged. Reliability, ordering,
// handshakes and timeouts are FNetPacketConnection's work on top, the same on every transport.
//
// Nothing blocks for long and nothing runs in the background: Poll() hands out what has arrived,
// and a transport is used from one thread.
class INetTransport
{
public:
    virtual ~INetTransport() = default;

    // Accepts links from remote endpoints on Port (0: a free port, see GetLocalPort()), on
    // BindAddress ("127.0.0.1", or empty for every address of this machine).
    virtual bool Listen(uint16 Port, const FString& BindAddress = FString()) = 0;
    // Starts a link to a listening transport. The id is valid at once; Connected or Disconnected
    // follows in Poll(). Datagrams sent before Connected are refused. InvalidNetPeerId on failure.
    virtual FNetPeerId Connect(const FString& Address, uint16 Port) = 0;
    // Queues one datagram to the peer; false when the peer is unknown or not connected, or the
    // datagram is empty or larger than GetMaxDatagramSize().
    virtual bool Send(FNetPeerId PeerId, const uint8* Data, int32 NumBytes) = 0;
    // Sends what Send() queued, where the transport queues at all.
    virtual void Flush() = 0;
    // The next event, if there is one.
    virtual bool Poll(FNetTransportEvent& OutEvent) = 0;
    // Ends one link. The id is dead at once and no event is raised for it here; the remote side
    // sees Disconnected.
    virtual void Disconnect(FNetPeerId PeerId) = 0;
    // Ends every link and stops listening.
    virtual void Close() = 0;

    virtual bool IsListening() const = 0;
    // The port this transport listens on (0 when it does not).
    virtual uint16 GetLocalPort() const = 0;
    virtual bool IsPeerConnected(FNetPeerId PeerId) const = 0;
    // A readable form of the peer's address, for logs ("127.0.0.1:7777").
    virtual FString GetPeerAddress(FNetPeerId PeerId) const = 0;
    // The largest datagram that Send() takes.
    virtual int32 GetMaxDatagramSize() const = 0;

    // Listening transports that keep a table of links (ENet's peer slots) guard it themselves, before
    // a link takes a slot: at most this many slots for one address (the host part of
    // GetPeerAddress), the rest refused at once (TooManyFromAddress); 0: no limit. A transport
    // without such a table ignores it.
    virtual void SetMaxLinksPerAddress(int32 /*MaxLinks*/) {}
    // Whether the peer holds its slot for good (a player in the game). When the table is full, a
    // new link takes the slot of one that is not kept, never the newest: see FENetTransport.
    virtual void SetPeerKept(FNetPeerId /*PeerId*/, bool /*bKept*/) {}
};
