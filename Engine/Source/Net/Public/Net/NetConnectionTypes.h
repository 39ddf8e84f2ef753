#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Serialization/BitReader.h"

#include <functional>
#include <memory>

class FNetPlayerIdentity;

// Which end of a link a connection is: the client says hello, the server answers.
enum class ENetConnectionRole : uint8
{
    Client,
    Server,
};

enum class ENetConnectionState : uint8
{
    // Client: hello sent (and repeated), waiting for the server's welcome.
    Connecting,
    // Server: waiting for the client's hello, then for its proof of identity.
    AwaitingHello,
    // Bunches flow both ways.
    Connected,
    // Finished; see GetCloseReason(). Nothing is sent or received any more.
    Closed,
};

enum class ENetCloseReason : uint8
{
    None,
    // Close() was called here.
    LocalClose,
    // The remote end closed the connection.
    RemoteClose,
    // No valid packet arrived for FNetConnectionSettings::TimeoutSeconds.
    TimedOut,
    // The two ends speak different protocol versions.
    VersionMismatch,
    // The server refused the hello.
    Refused,
    // The client's proof of its player identity did not verify (server), or was refused (client).
    IdentityRefused,
    // More reliable data was queued than FNetConnectionSettings::MaxQueuedSendBytes allows.
    ReliableBufferOverflow,
    // The transport reported the link gone.
    TransportDisconnected,
    // The remote end sent too much malformed data (FNetConnectionSettings::MisbehaviourLimit).
    Misbehaving,
    // The remote end broke a rule of the game's protocol (a server call that failed its validation).
    ProtocolViolation,
};

const TCHAR* LexToString(ENetConnectionState State);
const TCHAR* LexToString(ENetCloseReason Reason);

// The knobs of one connection. Times are in the seconds that the owner passes to Tick(), never
// wall-clock time. Both ends of a link should use the same values.
struct FNetConnectionSettings
{
    // A hello or welcome of any other version is refused.
    uint32 ProtocolVersion = 2;
    // The largest datagram the connection sends or accepts (clamped to the transport's maximum),
    // the sealing of data packets (NetCrypto::SealOverheadBytes) included.
    int32 MaxPacketSize = 1024;
    // Channel indices run from 0 to MaxChannels - 1; a packet naming another is malformed. Channels
    // cost nothing until used, so the limit only bounds what a hostile peer can make the other end
    // keep.
    int32 MaxChannels = 32768;
    // A reliable bunch not acknowledged this long after it was sent is sent again.
    float ResendTimeout = 0.2f;
    // An empty packet goes out when nothing else was sent for this long, so the remote end
    // knows the link is alive.
    float KeepAliveInterval = 1.0f;
    // The connection closes when no valid packet arrived for this long (the handshake included).
    float TimeoutSeconds = 10.0f;
    // Server end: a peer whose handshake (hello and proof) has not come this long after its link
    // came up is dropped, so idle links hold the server's slots for a moment only; the game's hello
    // after it has the same deadline. A client sends its hello as soon as its link is up.
    float HelloTimeoutSeconds = 1.5f;
    // Server end: a peer welcomed (its hello answered with the map) that has not asked to join this
    // long after is dropped and told why, so links that stop half-way cannot hold slots either.
    float JoinTimeoutSeconds = 20.0f;
    // How often the client repeats its hello until the welcome arrives. The server answers a
    // repeated hello (its welcome was lost) at most once each half interval and ignores the rest.
    float HandshakeResendInterval = 0.25f;
    // Reliable bunch parts in flight per channel; the receiver accepts parts at most this far ahead.
    int32 ReliableWindow = 256;
    // Packets carrying reliable parts that may be unacknowledged at once (the congestion window): it
    // starts at InitialCongestionWindow, grows with every acknowledgement up to
    // MaxCongestionWindow, and halves when packets are lost. What does not fit waits.
    int32 InitialCongestionWindow = 32;
    int32 MaxCongestionWindow = 512;
    // The receiver acknowledges at once after this many packets with bunches, not only once a tick,
    // so a burst is acknowledged before it outruns the acknowledgement history.
    int32 AckEveryPackets = 8;
    // The largest bunch, after reassembly of its parts.
    int32 MaxBunchBytes = 256 * 1024;
    // Bunch payload queued to go out or waiting for an acknowledgement.
    int64 MaxQueuedSendBytes = 4 * 1024 * 1024;
    // Received payload held back: out of order, being reassembled, or not yet taken by the owner
    // (each bunch counts a few dozen bytes more than its payload). A packet that would go over is
    // refused unacknowledged, so the sender sends it again later. 0: what one reliable window and
    // one bunch of the largest size need (MaxBunchBytes + ReliableWindow * MaxPacketSize, 512 KiB
    // with the defaults), so the largest bunch always gets through and no more is ever held.
    int64 MaxReceiveBufferBytes = 0;
    // Malformed data scores points against the sender (one for each malformed packet or bunch); the
    // score drains by MisbehaviourDecayPerSecond, and the connection closes (Misbehaving) once it
    // passes MisbehaviourLimit. A well-behaved peer never sends malformed data. 0: no limit.
    int32 MisbehaviourLimit = 64;
    float MisbehaviourDecayPerSecond = 8.0f;
    // Warnings about one connection's bad traffic: at most WarningBurst at once, then one every
    // 1 / WarningsPerSecond seconds; the rest are counted and the count is told with the next one.
    int32 WarningBurst = 10;
    float WarningsPerSecond = 1.0f;
    // Where the handshake nonces come from; empty: a random device. Tests set it to be repeatable.
    std::function<uint64()> NonceSource;
    // Client end: the player identity it proves at the handshake (its public key is the player id
    // the server knows it by). Empty: a fresh one for this connection only.
    std::shared_ptr<const FNetPlayerIdentity> Identity;
};

struct FNetConnectionStats
{
    int64 BytesSent = 0;
    int64 BytesReceived = 0;
    int64 PacketsSent = 0;
    // Packets received and accepted.
    int64 PacketsReceived = 0;
    int64 BunchesSent = 0;
    int64 BunchesReceived = 0;
    // Reliable bunch parts sent again after no acknowledgement came.
    int64 ReliableResends = 0;
    // Sent packets known to be lost: never acknowledged while later ones were.
    int64 PacketsLost = 0;
    // Received packets dropped: malformed, out of window, stale, refused for lack of room.
    int64 PacketsDropped = 0;
    // Received packets that had been received already.
    int64 DuplicatePackets = 0;
    // Reliable bunch parts received again (their acknowledgement had been lost).
    int64 DuplicateBunches = 0;
    // Unreliable bunches that could not be sent (queue full) or not be put together (a part lost).
    int64 UnreliableBunchesDropped = 0;
    // Unreliable bunches sent with a notice tag that are known lost (their owner was told).
    int64 NoticedBunchesLost = 0;
};

// What became of an unreliable bunch sent with a notice tag: delivered (every packet that carried a
// part of it was acknowledged) or lost (one of them is missing from the acknowledgement history,
// which the receiver never takes back). Each tagged bunch gets exactly one notice.
struct FNetBunchNotice
{
    uint64 Tag = 0;
    bool bDelivered = false;
};

// The notices of Count tags in a row, FirstTag, FirstTag + 1 ..., each with the same fate, in the
// order they became known: what Count notices one after another would tell.
struct FNetBunchNoticeRun
{
    uint64 FirstTag = 0;
    uint32 Count = 0;
    bool bDelivered = false;
};

// One message on a channel, as received: its payload bits in order.
struct FNetBunch
{
    uint32 ChannelIndex = 0;
    bool bReliable = false;
    // The payload; the bits past NumBits in the last byte are zero.
    TArray<uint8> Data;
    int64 NumBits = 0;
    // The packet whose arrival delivered it, counted without wrapping. Unreliable bunches go out in
    // the first packet after they are queued, so of two the one queued later never has a lower
    // id; a reliable bunch's is at least that of the packet it was first sent in.
    uint64 PacketId = 0;

    int64 GetNumBytes() const { return (NumBits + 7) >> 3; }
    FBitReader MakeReader() const { return FBitReader(Data.GetData(), NumBits); }
};
