#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "Net/NetConnectionTypes.h"
#include "Net/NetTransport.h"

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <vector>

class FBitWriter;

namespace NetPacket
{
struct FPacket;
struct FWireBunch;
enum class ERefuseReason : uint8;
}
namespace NetCrypto
{
struct FKxKeyPair;
class FSessionCipher;
}

// One end of a connection over one transport peer: a handshake, then channels of bunches both
// ways.
//
// The handshake agrees session keys and proves who the player is: the client's hello carries an
// ephemeral exchange key; the server's welcome its own, a nonce and a random challenge; the
// client's proof its identity key (FNetConnectionSettings::Identity) and its signature over the
// transcript of the handshake (both nonces, both exchange keys, the challenge). The server admits
// the client once the signature verifies, and refuses it (IdentityNotProven) otherwise; from then
// on GetRemotePlayerId() is the id the client proved. Every data packet after it is sealed with the
// session keys: one that fails to open is dropped as malformed, one seen before as a replay.
//
// Each channel carries
//   - reliable bunches: delivered exactly once, in the order they were sent on that channel,
//     however packets are lost, duplicated or reordered; parts not acknowledged within
//     ResendTimeout are sent again;
//   - unreliable bunches: delivered at most once; a lost one stays lost (its owner may ask to be
//     told, and send its latest state again).
// Several bunches share a packet up to MaxPacketSize; a bunch too large for one packet travels as
// numbered parts and is put together again before delivery. An unreliable bunch is not ordered
// against the reliable ones of its channel; FNetBunch::PacketId orders them all.
//
// Every packet acknowledges the last one received and the 32 before it. A packet that an
// acknowledgement shows missing is lost for good: the receiver refuses it if it arrives later.
//
// The connection neither owns nor polls its transport, which must outlive it. Its owner (the net
// driver) creates the client end after Connect() and the server end on the transport's Connected
// event, and routes:
//
//     // for each transport event
//     case Datagram:     Connection.ReceivePacket(Event.Data.GetData(), Event.Data.Num()); break;
//     case Disconnected: Connection.NotifyTransportDisconnected(); break;
//     // each frame
//     Connection.SendBunch(Channel, Writer, /*bReliable*/ true);
//     Connection.Tick(DeltaSeconds);           // handshake, resends, acks, keep-alive, timeout
//     Transport.Flush();
//     for (FNetBunch Bunch; Connection.PopReceivedBunch(Bunch);) { ... }
//
// Time only moves through Tick(): resends, keep-alives and the timeout all count in the seconds
// passed there. Malformed, stale or out-of-window packets are dropped with a LogNet warning and
// change nothing; every buffer has a limit from FNetConnectionSettings.
class FNetPacketConnection
{
public:
    FNetPacketConnection(INetTransport& InTransport, FNetPeerId InPeerId, ENetConnectionRole InRole,
                         FNetConnectionSettings InSettings = FNetConnectionSettings());
    ~FNetPacketConnection();
    FNetPacketConnection(const FNetPacketConnection&) = delete;
    FNetPacketConnection& operator=(const FNetPacketConnection&) = delete;

    ENetConnectionRole GetRole() const { return Role; }
    ENetConnectionState GetState() const { return State; }
    ENetCloseReason GetCloseReason() const { return CloseReason; }
    bool IsConnected() const { return State == ENetConnectionState::Connected; }
    bool IsClosed() const { return State == ENetConnectionState::Closed; }
    FNetPeerId GetPeerId() const { return PeerId; }
    INetTransport& GetTransport() const { return Transport; }
    const FNetConnectionSettings& GetSettings() const { return Settings; }
    const FNetConnectionStats& GetStats() const { return Stats; }
    // The connection's clock: the sum of the seconds passed to Tick().
    double GetTime() const { return Now; }
    // Server end: the player id the client proved (FNetPlayerIdentity::GetPlayerId); empty until
    // the handshake completed. Client end: the id this end proves.
    const FString& GetRemotePlayerId() const { return RemotePlayerId; }
    const FString& GetLocalPlayerId() const { return LocalPlayerId; }
    // Server end: whether the client's hello arrived (a link that never said it reads nothing this
    // end sends). Client end: whether the server's welcome arrived.
    bool HasExchangedHello() const { return bWelcomed; }
    // The most payload bits one packet carries; larger bunches are split.
    int64 GetMaxPartBits() const { return MaxPartBits; }

    // Queues a bunch of NumBits bits. Bunches queued before the handshake completes go out once it
    // has. False when the connection is closed, the channel is out of range, the bunch is larger
    // than MaxBunchBytes, or the send queue is full: an unreliable bunch is then dropped, and a
    // reliable one closes the connection (ReliableBufferOverflow), as its loss would break the
    // channel's order.
    //
    // An unreliable bunch with a NoticeTag other than 0 gets one notice (PopBunchNotice) once its
    // fate is known: delivered, or lost. A bunch that is not queued (false) gets none. Tags are the
    // owner's; it should not reuse one while its notice is outstanding.
    bool SendBunchBits(uint32 ChannelIndex, const uint8* Data, int64 NumBits, bool bReliable, uint64 NoticeTag = 0);
    bool SendBunch(uint32 ChannelIndex, const FBitWriter& Payload, bool bReliable, uint64 NoticeTag = 0);
    bool SendBunch(uint32 ChannelIndex, const TArray<uint8>& Payload, bool bReliable, uint64 NoticeTag = 0);

    // The fates of tagged unreliable bunches, in the order they became known. The owner takes them
    // (they wait here until it does); none come once the connection is closed.
    bool PopBunchNotice(FNetBunchNotice& OutNotice);
    // The same notices, taken a run at a time: the tags of a run follow one another and share
    // their fate (the whole bunches of one packet, mostly).
    bool PopBunchNoticeRun(FNetBunchNoticeRun& OutRun);
    int32 GetNumBunchNotices() const { return static_cast<int32>(NumNotices); }
    // Whether reliable bunches queued on the channel are not all acknowledged yet. Once they are,
    // everything reliable sent on it has been delivered to the remote end (not merely received),
    // so a bunch sent now arrives after all of it.
    bool HasUnackedReliable(uint32 ChannelIndex) const;

    // Takes one datagram from the transport peer. False when it was dropped (malformed, stale,
    // duplicate, out of window, or no room to hold it).
    bool ReceivePacket(const uint8* Data, int32 NumBytes);

    // Advances the clock, then times out, repeats the hello, or sends: resends due, queued
    // bunches, an acknowledgement owed, a keep-alive.
    void Tick(float DeltaSeconds);
    // Sends what is due now without advancing the clock.
    void Flush();

    // Sends what is queued, then a close packet, and closes. Bunches still unacknowledged may be
    // lost: the remote end closes when the close packet arrives, or times out.
    void Close();
    // The transport reported the peer gone.
    void NotifyTransportDisconnected();

    // Bad traffic from the remote end. A warning about it is written only when this allows (a
    // burst, then a steady trickle: FNetConnectionSettings::WarningBurst, WarningsPerSecond);
    // OutSuppressed is how many were held back since the last one allowed.
    bool ShouldWarn(int32& OutSuppressed);
    // Scores malformed data against the remote end; past the limit the connection sends its close
    // packet and closes (Misbehaving).
    void AddMisbehaviour(int32 Points, const TCHAR* What);
    double GetMisbehaviourScore() const { return MisbehaviourScore; }
    // Closes for a broken protocol rule found by the owner (ProtocolViolation), telling the remote end.
    void CloseForViolation(const FString& Why);

    // Received bunches, in delivery order.
    bool PopReceivedBunch(FNetBunch& OutBunch);
    int32 GetNumReceivedBunches() const { return static_cast<int32>(Received.size()); }
    // Payload bytes queued to go out or waiting for an acknowledgement.
    int64 GetQueuedSendBytes() const { return QueuedSendBytes; }
    // Reliable parts queued or sent and not yet acknowledged.
    int32 GetNumUnackedReliable() const { return NumUnackedReliable; }
    // How many packets carrying reliable parts may be unacknowledged at once now.
    int32 GetCongestionWindow() const { return static_cast<int32>(CongestionWindow); }

private:
    struct FOutPiece;
    struct FOutChannel;
    struct FOutUnreliable;
    struct FPendingSend;
    struct FSentPacket;
    struct FInPiece;
    struct FAssembly;
    struct FInChannel;

    // Handshake.
    void SendHandshake(uint8 Type, uint8 RefuseReason = 0);
    void HandleHandshake(const NetPacket::FPacket& Packet);
    void HandleProof(const NetPacket::FPacket& Packet);
    void Refuse(NetPacket::ERefuseReason Reason, ENetCloseReason CloseReason);
    uint64 MakeNonce();
    void EnterConnected();

    // Receiving.
    bool ReceiveData(const uint8* Data, int32 NumBytes);
    bool HandleData(NetPacket::FPacket& Packet);
    void RecordSequence(uint16 Sequence);
    void ProcessAck(uint16 AckSequence, uint32 AckBits);
    void ProcessBunch(NetPacket::FWireBunch& Bunch);
    void DeliverReliablePiece(uint32 ChannelIndex, FInChannel& Channel, FInPiece&& Piece);
    void ReceiveUnreliable(uint32 ChannelIndex, FInChannel& Channel, NetPacket::FWireBunch& Bunch);
    void Enqueue(uint32 ChannelIndex, bool bReliable, TArray<uint8>&& Data, int64 NumBits);
    void DiscardAssembly(FAssembly& Assembly);
    void Drop(const FString& Reason, bool bWarn = true, int32 MisbehaviourPoints = 0);

    // Sending.
    void SendPass(bool bClosePacket);
    void PopAckedPieces(FOutChannel& Channel);
    FOutChannel* FindOutChannel(uint32 ChannelIndex) const;
    FOutPiece* FindPiece(uint32 ChannelIndex, uint16 Sequence, int32* OutIndex = nullptr);
    bool SendDatagram(const FBitWriter& Writer);
    bool SendDatagram(const uint8* Data, int32 NumBytes);

    void CloseWith(ENetCloseReason Reason);
    FString Describe() const;

    INetTransport& Transport;
    FNetPeerId PeerId = InvalidNetPeerId;
    ENetConnectionRole Role = ENetConnectionRole::Client;
    FNetConnectionSettings Settings;
    FNetConnectionStats Stats;
    ENetConnectionState State = ENetConnectionState::Connecting;
    ENetCloseReason CloseReason = ENetCloseReason::None;

    double Now = 0.0;
    double LastReceiveTime = 0.0;
    double LastSendTime = 0.0;
    double NextHelloTime = 0.0;
    // Server end: when the welcome last went out.
    double LastWelcomeTime = 0.0;

    uint64 LocalNonce = 0;
    uint64 ClientNonce = 0;
    uint64 ServerNonce = 0;
    // The handshake: this end's exchange keys (the secret wiped once the session keys are agreed),
    // the peer's, the challenge; the proof (server: accepted) and the session's sealing.
    std::unique_ptr<NetCrypto::FKxKeyPair> ExchangeKeys;
    std::array<uint8, 32> LocalExchangeKey{};
    std::array<uint8, 32> PeerExchangeKey{};
    std::array<uint8, 32> Challenge{};
    bool bWelcomed = false;
    std::unique_ptr<NetPacket::FPacket> Proof;
    std::unique_ptr<NetCrypto::FSessionCipher> Cipher;
    std::shared_ptr<const FNetPlayerIdentity> Identity;
    FString LocalPlayerId;
    FString RemotePlayerId;
    int64 MaxPacketBits = 0;
    int64 MaxPartBits = 0;

    // Outgoing packets.
    uint16 NextSendSequence = 0;
    bool bHaveSentData = false;
    std::deque<std::unique_ptr<FSentPacket>> SentPackets;
    // By channel index, up to the highest channel sent on reliably or in parts (an unreliable
    // bunch of one part needs no state of its channel).
    std::vector<std::unique_ptr<FOutChannel>> OutChannels;
    // The channels with reliable parts not yet acknowledged, in index order: the only ones a send
    // pass looks at for resends, so idle channels cost nothing, and what HasUnackedReliable
    // searches (it reads no channel's state).
    std::vector<uint32> ActiveOutChannels;
    std::vector<FPendingSend> PendingSends;
    // The bytes of the unreliable parts queued, one after another in the order queued (a send pass
    // reads them in that order); a send pass takes them as it takes the queue.
    std::vector<uint8> UnreliableBytes;
    std::vector<uint8> SendingBytes;
    // A send pass takes the queue here and empties it when done, so both keep their memory.
    std::vector<FPendingSend> SendingNow;
    // Each data packet is written and sealed in these, room for a whole packet made once.
    std::unique_ptr<FBitWriter> PacketWriter;
    TArray<uint8> SealedPacket;
    // A send pass's parts, a packet's parts and its marks, kept from one pass to the next.
    struct FSendItem;
    std::vector<FSendItem> SendItems;
    std::vector<FSendItem*> SendPacketItems;
    std::vector<bool> SendTaken;
    std::vector<bool> SendEmitted;
    int64 QueuedSendBytes = 0;
    int32 NumUnackedReliable = 0;
    // Congestion control (see FNetConnectionSettings::InitialCongestionWindow).
    double CongestionWindow = 0.0;
    double SlowStartThreshold = 0.0;
    double LastWindowCutTime = -1.0;
    int32 PacketsSinceAck = 0;
    void OnReliablePacketAcked();
    void OnReliablePacketLost();
    // A packet is known acknowledged or lost: what it carried is settled.
    void SettleNotices(const FSentPacket& Record, bool bDelivered);
    // Tagged unreliable bunches of several parts in flight, by tag (tags usually grow, so a new
    // one goes at the end): the parts of each not yet acknowledged, 0 once its fate is told. Told
    // entries leave from the front, so the queue holds no more than the bunches of the packets in
    // flight. A whole bunch has no entry: it goes in one packet, whose fate is its own.
    struct FNoticeParts
    {
        FNoticeParts() = default;
        FNoticeParts(uint64 InTag, int32 InPartsLeft) : Tag(InTag), PartsLeft(InPartsLeft) {}
        uint64 Tag = 0;
        int32 PartsLeft = 0;
    };
    std::deque<FNoticeParts> NoticePartsLeft;
    // The entry of a tag still waiting for its fate (null when none).
    FNoticeParts* FindNotice(uint64 Tag);
    void RememberNotice(uint64 Tag, int32 NumParts);
    // The notices not yet taken, as runs (a run's tags follow one another and share their fate),
    // and how many notices they hold.
    void AddNotices(uint64 FirstTag, uint32 Count, bool bDelivered);
    std::deque<FNetBunchNoticeRun> Notices;
    int64 NumNotices = 0;

    // Incoming packets.
    bool bHaveReceivedData = false;
    uint16 LastReceivedSequence = 0;
    uint32 ReceivedHistory = 0;
    // LastReceivedSequence without wrapping (FNetBunch::PacketId), and the packet being taken now.
    uint64 LastReceivedPacketId = 0;
    uint64 CurrentPacketId = 0;
    // The last received sequence this end acknowledged: a packet at or before it that was not
    // received then was told to the sender as lost, and is refused if it comes after all.
    uint16 AckedHorizon = 0;
    bool bHaveAckedHorizon = false;
    bool bAckOwed = false;
    std::map<uint32, std::unique_ptr<FInChannel>> InChannels;
    std::deque<FNetBunch> Received;
    int64 HeldReceiveBytes = 0;
    // The part of it that is reliable parts which arrived ahead of their channel's next one.
    int64 BufferedAheadBytes = 0;
    bool bReceiveBufferFull = false;

    // Bad traffic.
    double WarningTokens = 0.0;
    double LastWarningTime = 0.0;
    int32 SuppressedWarnings = 0;
    double MisbehaviourScore = 0.0;
    double LastMisbehaviourTime = 0.0;
};
