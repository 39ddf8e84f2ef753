/*
 * Runs one end of a packet link. Bunches queued by the owner are cut into parts, packed into
 * sealed packets and watched until acknowledged; incoming packets are checked, put in order and
 * joined back into bunches for the owner to pop. A handshake of hello, welcome and proof comes
 * before data. SendBunchBits fills PendingSends and the channel records, SendPass turns them into
 * packets, and ReceivePacket feeds ProcessAck and ProcessBunch. The timeouts, resends and rate
 * limits run on the clock Now, which Tick advances. CloseWith wipes this state but leaves
 * delivered bunches in Received.
 */
#include "Net/NetPacketConnection.h"

#include "Connection/NetPacketFormat.h"
#include "Connection/NetSessionCrypto.h"
#include "Net/NetLog.h"
#include "Net/NetPlayerIdentity.h"
#include "Serialization/BitReader.h"
#include "Serialization/BitWriter.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>
#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <utility>

namespace
{
// The smallest packet size a connection accepts as a setting: room for a header and some payload.
constexpr int32 MinPacketSize = 128;
// A packet sequence further ahead of the last one received than this is not from our peer.
constexpr int32 MaxSequenceJump = 8192;
// Packets remembered until they are acknowledged or known lost.
constexpr size_t MaxSentPacketRecords = 1024;
// The received-packet history that every packet acknowledges.
constexpr int32 AckHistoryBits = 32;

// Tells how far A is ahead of B across the 16-bit wrap: A = 2 and B = 65535 give 3, and the other
// way round gives -3. The sign can be trusted while the two are less than 32768 apart, so windows
// and jumps are kept well below that.
int32 SequenceDiff(uint16 A, uint16 B)
{
    return static_cast<int16>(static_cast<uint16>(A - B));
}

// Reads the settings after the constructor has clamped them, so the outer packet and the opened
// body are parsed under the same limits.
NetPacket::FPacketLimits LimitsOf(const FNetConnectionSettings& Settings)
{
    NetPacket::FPacketLimits Limits;
    Limits.MaxPacketBytes = Settings.MaxPacketSize;
    Limits.MaxChannels = Settings.MaxChannels;
    return Limits;
}

// The finite check is needed because infinity would pass as positive. NaN, infinity, zero and
// negative values give Default.
float PositiveOr(float Value, float Default)
{
    return std::isfinite(Value) && Value > 0.0f ? Value : Default;
}

// Rounds up to whole bytes: 0 bits need 0 bytes, 8 bits need 1 and 9 bits need 2.
int64 BytesOfBits(int64 Bits)
{
    return (Bits + 7) >> 3;
}

// What a held bunch or part costs beyond its payload, so that empty ones cannot pile up for free.
constexpr int64 HeldBunchOverhead = 32;

// The cost of a payload against MaxReceiveBufferBytes: 32 when empty, 132 for 100 bytes. What is
// added for a payload must be taken off by the same formula, or HeldReceiveBytes drifts.
int64 HeldCost(const TArray<uint8>& Payload)
{
    return Payload.Num() + HeldBunchOverhead;
}
}

// The switch has no default label; a value outside the enumerators leaves it and reaches the last
// return.
const TCHAR* LexToString(ENetConnectionState State)
{
    switch (State)
    {
    case ENetConnectionState::Connecting: return TEXT("Connecting");
    case ENetConnectionState::AwaitingHello: return TEXT("AwaitingHello");
    case ENetConnectionState::Connected: return TEXT("Connected");
    case ENetConnectionState::Closed: return TEXT("Closed");
    }
    return TEXT("Unknown");
}

// Covers the reasons given to CloseWith in this file. A new reason needs a case here, or logs show
// it as Unknown.
const TCHAR* LexToString(ENetCloseReason Reason)
{
    switch (Reason)
    {
    case ENetCloseReason::None: return TEXT("None");
    case ENetCloseReason::LocalClose: return TEXT("LocalClose");
    case ENetCloseReason::RemoteClose: return TEXT("RemoteClose");
    case ENetCloseReason::TimedOut: return TEXT("TimedOut");
    case ENetCloseReason::VersionMismatch: return TEXT("VersionMismatch");
    case ENetCloseReason::Refused: return TEXT("Refused");
    case ENetCloseReason::IdentityRefused: return TEXT("IdentityRefused");
    case ENetCloseReason::ReliableBufferOverflow: return TEXT("ReliableBufferOverflow");
    case ENetCloseReason::TransportDisconnected: return TEXT("TransportDisconnected");
    case ENetCloseReason::Misbehaving: return TEXT("Misbehaving");
    case ENetCloseReason::ProtocolViolation: return TEXT("ProtocolViolation");
    }
    return TEXT("Unknown");
}

// ---------------------------------------------------------------------------------------------
// Book-keeping records

// One reliable part: sent, and sent again, until a packet carrying it is acknowledged.
struct FNetPacketConnection::FOutPiece
{
    // Numbers the part within its channel. A resend keeps this number, while the packet around it
    // gets a new one.
    uint16 Sequence = 0;
    TArray<uint8> Payload;
    // May end inside the last byte of Payload.
    uint32 PayloadBits = 0;
    bool bPartial = false;
    bool bInitial = false;
    bool bFinal = false;
    // An acknowledged part stays in the deque until the older ones are acknowledged too, so that
    // places in the deque keep matching sequence numbers.
    bool bAcked = false;
    // False while the part waits in PendingSends. SendPass takes unsent parts from the queue and
    // sent ones from its resend scan, so this flag keeps a part from being picked twice in one
    // pass.
    bool bSent = false;
    // The packet that last carried it is known lost: resend without waiting for the timeout.
    bool bResendNow = false;
    double LastSendTime = 0.0;
    // Lets the loss of an older packet be ignored when a newer one has carried the part again.
    uint16 LastPacket = 0;
};

// Made on a channel's first reliable or parted bunch. A channel that has sent nothing but whole
// unreliable bunches has no such state, so its slot in OutChannels can be null.
struct FNetPacketConnection::FOutChannel
{
    uint16 NextSequence = 0;
    // Used up by unreliable parted bunches alone; reliable parts are kept together by their
    // sequence.
    uint16 NextPartialId = 0;
    // From the oldest unacknowledged part on, in sequence order.
    std::deque<FOutPiece> Pieces;
};

// An unreliable part goes out once, so its header is finished when it is queued and nothing of it
// is kept for a resend.
struct FNetPacketConnection::FOutUnreliable
{
    NetPacket::FBunchHeader Header;
    // Where its bytes start in the buffer of unreliable parts waiting (UnreliableBytes).
    size_t PayloadOffset = 0;
    uint32 PayloadBits = 0;
};

// Something queued that has not been sent yet, in the order it was queued.
struct FNetPacketConnection::FPendingSend
{
    // Decides which fields count: Channel and Sequence look up a reliable part, while Unreliable
    // and NoticeTag describe the other kind in full.
    bool bReliable = false;
    uint32 Channel = 0;
    uint16 Sequence = 0;
    FOutUnreliable Unreliable;
    // Unreliable: the owner's notice tag (0: none).
    uint64 NoticeTag = 0;
};

// Kept until an acknowledgement settles the packet or newer records push it out. It names parts by
// channel and sequence, not by pointer, since a part may be gone by the time the answer comes.
struct FNetPacketConnection::FSentPacket
{
    uint16 Sequence = 0;
    double SendTime = 0.0;
    // The reliable parts it carried: channel and reliable sequence.
    std::vector<std::pair<uint32, uint16>> Reliable;
    // The notice tags of the unreliable parts it carried, in the order it carried them: runs of
    // whole bunches whose tags follow one another (Count of them from FirstTag), and each part of
    // a bunch of several parts on its own (bParted).
    struct FNoticeRun
    {
        uint64 FirstTag = 0;
        // Whole bunches with tags 7, 8 and 9 in one packet make a single run with FirstTag 7 and
        // Count 3.
        uint32 Count = 0;
        bool bParted = false;
    };
    std::vector<FNoticeRun> NoticeRuns;
    // No acknowledgement came within the resend time: no longer counted as in flight.
    bool bOverdue = false;
};

// A reliable part reduced to what joining needs. Its sequence is not stored here; it is the key in
// FInChannel::Buffered.
struct FNetPacketConnection::FInPiece
{
    TArray<uint8> Payload;
    uint32 PayloadBits = 0;
    bool bPartial = false;
    bool bInitial = false;
    bool bFinal = false;
};

// A part a send pass puts into a packet.
struct FNetPacketConnection::FSendItem
{
    NetPacket::FBunchHeader Header;
    // Points into the part's own bytes or into SendingBytes. Neither moves while a pass is
    // running.
    const uint8* Payload = nullptr;
    uint32 PayloadBits = 0;
    // Null marks an unreliable part; the packing loop tells the two kinds apart by this.
    FOutPiece* Piece = nullptr;
    uint64 NoticeTag = 0;
    // Size on the wire, header included, worked out before packing so that a packet is sent off
    // before it would overflow.
    int64 Bits = 0;
    // Where in the queue it came from (INDEX_NONE: a resend), and whether it went out.
    int32 QueueIndex = INDEX_NONE;
    bool bEmitted = false;
};

// A bunch being put together from its parts.
struct FNetPacketConnection::FAssembly
{
    bool bActive = false;
    // The rest of a discarded bunch is still arriving: ignore it up to its final part.
    bool bSkipping = false;
    // Appends by the bit, because a part may end inside a byte.
    FBitWriter Writer;
    uint16 PartialId = 0;
    // The part index that must come next in an unreliable bunch. The reliable path does not use
    // it, as its parts are already in order.
    uint32 NextIndex = 0;
};

struct FNetPacketConnection::FInChannel
{
    // Starts at 0 to match FOutChannel::NextSequence. A reliable part before it has been delivered
    // already and is a duplicate.
    uint16 NextExpected = 0;
    // Reliable parts that arrived ahead of NextExpected.
    std::map<uint16, FInPiece> Buffered;
    // The two kinds are joined separately, so an unreliable part arriving between two reliable
    // ones does not break either bunch.
    FAssembly Reliable;
    FAssembly Unreliable;
};

// ---------------------------------------------------------------------------------------------

FNetPacketConnection::FNetPacketConnection(INetTransport& InTransport, FNetPeerId InPeerId, ENetConnectionRole InRole,
                                           FNetConnectionSettings InSettings)
    : Transport(InTransport)
    , PeerId(InPeerId)
    , Role(InRole)
    , Settings(std::move(InSettings))
{
    const FNetConnectionSettings Defaults;
    // The minimum is applied to the transport's limit as well, because std::clamp is undefined
    // when its upper bound lies below the lower one. A transport limit of 100 gives a range of 128
    // to 128.
    const int32 TransportMax = std::max(MinPacketSize, Transport.GetMaxDatagramSize());
    Settings.MaxPacketSize = std::clamp(Settings.MaxPacketSize, MinPacketSize, TransportMax);
    Settings.MaxChannels = std::clamp(Settings.MaxChannels, 1, 1 << 20);
    // At most a quarter of the 65536 sequences, so that parts inside the window and late
    // duplicates fall on opposite sides of zero in SequenceDiff.
    Settings.ReliableWindow = std::clamp(Settings.ReliableWindow, 1, 16384);
    Settings.MaxBunchBytes = std::clamp(Settings.MaxBunchBytes, 1, 64 * 1024 * 1024);
    Settings.MaxQueuedSendBytes = std::max<int64>(Settings.MaxQueuedSendBytes, 1);
    // Zero or less asks for a limit worked out from the values clamped above: one bunch of the
    // largest size plus a full window of packets. Bunches of 1000 bytes, a window of 10 and
    // packets of 200 bytes give 3000.
    if (Settings.MaxReceiveBufferBytes <= 0)
    {
        Settings.MaxReceiveBufferBytes = static_cast<int64>(Settings.MaxBunchBytes) +
                                         static_cast<int64>(Settings.ReliableWindow) * Settings.MaxPacketSize;
    }
    // Whichever way the limit was set, it must not be smaller than one packet.
    Settings.MaxReceiveBufferBytes = std::max<int64>(Settings.MaxReceiveBufferBytes, Settings.MaxPacketSize);
    Settings.HelloTimeoutSeconds = PositiveOr(Settings.HelloTimeoutSeconds, Defaults.HelloTimeoutSeconds);
    // Zero turns the scoring off: AddMisbehaviour then returns at once.
    Settings.MisbehaviourLimit = std::max(Settings.MisbehaviourLimit, 0);
    Settings.MisbehaviourDecayPerSecond = std::max(Settings.MisbehaviourDecayPerSecond, 0.0f);
    Settings.WarningBurst = std::max(Settings.WarningBurst, 1);
    Settings.WarningsPerSecond = PositiveOr(Settings.WarningsPerSecond, Defaults.WarningsPerSecond);
    // Starts with a full allowance, so the first WarningBurst warnings need no waiting.
    WarningTokens = static_cast<double>(Settings.WarningBurst);
    // No more packets may be in flight than SentPackets can remember. This has to come before the
    // next clamp, which uses the result as its upper bound.
    Settings.MaxCongestionWindow = std::clamp(Settings.MaxCongestionWindow, 1, static_cast<int32>(MaxSentPacketRecords));
    Settings.InitialCongestionWindow = std::clamp(Settings.InitialCongestionWindow, 1, Settings.MaxCongestionWindow);
    Settings.AckEveryPackets = std::max(Settings.AckEveryPackets, 1);
    CongestionWindow = static_cast<double>(Settings.InitialCongestionWindow);
    // With the threshold at the maximum, the window grows by a whole packet for each acknowledged
    // one until the first loss sets a lower threshold.
    SlowStartThreshold = static_cast<double>(Settings.MaxCongestionWindow);
    Settings.ResendTimeout = PositiveOr(Settings.ResendTimeout, Defaults.ResendTimeout);
    Settings.KeepAliveInterval = PositiveOr(Settings.KeepAliveInterval, Defaults.KeepAliveInterval);
    Settings.TimeoutSeconds = PositiveOr(Settings.TimeoutSeconds, Defaults.TimeoutSeconds);
    Settings.HandshakeResendInterval = PositiveOr(Settings.HandshakeResendInterval, Defaults.HandshakeResendInterval);

    // The body of a data packet: what is left once it is sealed.
    MaxPacketBits = static_cast<int64>(Settings.MaxPacketSize - NetCrypto::SealOverheadBytes) * 8;
    // The largest payload of one part, with room left for the data header, the widest bunch header
    // and one closing bit. A part of this size fits into an otherwise empty packet, which the
    // packing loop in SendPass relies on.
    MaxPartBits = MaxPacketBits - NetPacket::DataHeaderBits - NetPacket::MaxBunchHeaderBits - 1;

    // The public half is copied out because the pair is destroyed once the session keys are
    // agreed, while later handshake packets still have to carry it.
    ExchangeKeys = std::make_unique<NetCrypto::FKxKeyPair>();
    LocalExchangeKey = ExchangeKeys->Public;
    Cipher = std::make_unique<NetCrypto::FSessionCipher>();
    // The client draws its nonce now and sends its hello from Tick. The server waits, and draws
    // its own nonce when a first hello arrives.
    if (Role == ENetConnectionRole::Client)
    {
        State = ENetConnectionState::Connecting;
        LocalNonce = MakeNonce();
        ClientNonce = LocalNonce;
        Identity = Settings.Identity ? Settings.Identity : FNetPlayerIdentity::Generate();
        LocalPlayerId = Identity->GetPlayerId();
    }
    else
    {
        State = ENetConnectionState::AwaitingHello;
    }
}

// Defined in this file because the nested record types held by smart pointers are complete only
// here.
FNetPacketConnection::~FNetPacketConnection() = default;

// A source in the settings takes precedence. Otherwise two draws make up the upper and lower
// halves of the number.
uint64 FNetPacketConnection::MakeNonce()
{
    if (Settings.NonceSource)
    {
        return Settings.NonceSource();
    }
    std::random_device Device;
    return (static_cast<uint64>(Device()) << 32) ^ static_cast<uint64>(Device());
}

FString FNetPacketConnection::Describe() const
{
    const FString Address = Transport.GetPeerAddress(PeerId);
    return Address.IsEmpty() ? FString::Printf(TEXT("peer %u"), PeerId)
                             : FString::Printf(TEXT("peer %u (%s)"), PeerId, *Address);
}

// ---------------------------------------------------------------------------------------------
// Sending bunches

bool FNetPacketConnection::SendBunch(uint32 ChannelIndex, const FBitWriter& Payload, bool bReliable, uint64 NoticeTag)
{
    return SendBunchBits(ChannelIndex, Payload.GetData(), Payload.GetNumBits(), bReliable, NoticeTag);
}

bool FNetPacketConnection::SendBunch(uint32 ChannelIndex, const TArray<uint8>& Payload, bool bReliable, uint64 NoticeTag)
{
    // Whole bytes only. The count is widened before the multiplication, so a large array does not
    // overflow 32 bits.
    return SendBunchBits(ChannelIndex, Payload.GetData(), static_cast<int64>(Payload.Num()) * 8, bReliable, NoticeTag);
}

// Copies a bunch into the send queue, cut into parts if needed; the one packet it may send itself
// is the closing one on overflow. False means that nothing was queued, and for a reliable bunch
// over the queue limit also that the connection is now closed. An empty bunch is valid, even with
// a null pointer, and becomes one part of 0 bits.
bool FNetPacketConnection::SendBunchBits(uint32 ChannelIndex, const uint8* Data, int64 NumBits, bool bReliable, uint64 NoticeTag)
{
    if (IsClosed() || NumBits < 0 || (NumBits > 0 && !Data))
    {
        return false;
    }
    if (ChannelIndex >= static_cast<uint32>(Settings.MaxChannels))
    {
        UE_LOG(LogNet, Warning, TEXT("Cannot send on channel %u to %s: channels run from 0 to %d"), ChannelIndex,
               *Describe(), Settings.MaxChannels - 1);
        return false;
    }
    if (NumBits > static_cast<int64>(Settings.MaxBunchBytes) * 8)
    {
        UE_LOG(LogNet, Warning, TEXT("Cannot send a bunch of %lld bytes to %s: at most %d bytes"),
               static_cast<long long>(BytesOfBits(NumBits)), *Describe(), Settings.MaxBunchBytes);
        return false;
    }

    const int64 TotalBytes = BytesOfBits(NumBits);
    // QueuedSendBytes covers unreliable bytes not yet packed and reliable bytes still held for
    // resending. An unreliable bunch may be dropped when the limit is reached, but a reliable
    // stream cannot have a hole, so there the connection ends.
    if (QueuedSendBytes + TotalBytes > Settings.MaxQueuedSendBytes)
    {
        if (!bReliable)
        {
            ++Stats.UnreliableBunchesDropped;
            UE_LOG(LogNet, Verbose, TEXT("Dropped an unreliable bunch to %s: the send queue is full"), *Describe());
            return false;
        }
        UE_LOG(LogNet, Warning, TEXT("Closing the connection to %s: more than %lld bytes of reliable data are waiting"),
               *Describe(), static_cast<long long>(Settings.MaxQueuedSendBytes));
        // The closing packet has to go first: after CloseWith the state is no longer Connected and
        // SendPass returns at once.
        if (IsConnected())
        {
            SendPass(/*bClosePacket*/ true);
        }
        CloseWith(ENetCloseReason::ReliableBufferOverflow);
        return false;
    }

    // Rounds up: with MaxPartBits at 1000, 1000 bits make one part and 2001 bits make three. Zero
    // bits take the first arm, so the loop below still runs once.
    const int64 NumParts = NumBits <= MaxPartBits ? 1 : (NumBits + MaxPartBits - 1) / MaxPartBits;
    const bool bPartial = NumParts > 1;
    // Only reliable parts and the ids of parted bunches live in the channel's state.
    FOutChannel* Channel = nullptr;
    if (bReliable || bPartial)
    {
        if (ChannelIndex >= OutChannels.size())
        {
            OutChannels.resize(static_cast<size_t>(ChannelIndex) + 1);
        }
        // Taken after the resize, which may move the slots.
        std::unique_ptr<FOutChannel>& ChannelSlot = OutChannels[ChannelIndex];
        if (!ChannelSlot)
        {
            ChannelSlot = std::make_unique<FOutChannel>();
        }
        Channel = ChannelSlot.get();
    }
    // Tested before the loop adds parts: an empty deque means the channel is not listed yet.
    // Inserting at the lower bound keeps the list sorted and free of duplicates, as the binary
    // search in HasUnackedReliable needs.
    if (bReliable && Channel->Pieces.empty())
    {
        ActiveOutChannels.insert(std::lower_bound(ActiveOutChannels.begin(), ActiveOutChannels.end(), ChannelIndex),
                                 ChannelIndex);
    }

    const uint16 PartialId = bPartial && !bReliable ? Channel->NextPartialId++ : 0;
    // An unreliable bunch in several parts is delivered when its last outstanding part is
    // acknowledged and lost with the first lost one, so the number of parts is noted first. A
    // whole bunch shares the fate of its packet and needs no count. Reliable bunches get no
    // notice.
    if (!bReliable && NoticeTag != 0 && bPartial)
    {
        RememberNotice(NoticeTag, static_cast<int32>(NumParts));
    }
    // One part is its bytes as they are (the bits past its end cleared); parts are read out.
    std::optional<FBitReader> Source;
    if (bPartial) Source.emplace(Data, NumBits);
    for (int64 Part = 0; Part < NumParts; ++Part)
    {
        // The last part takes what is left: 2001 bits at 1000 a part give 1000, 1000 and 1.
        const uint32 PartBits = static_cast<uint32>(std::min<int64>(MaxPartBits, NumBits - Part * MaxPartBits));
        // A reliable part keeps its own bytes until acknowledged; unreliable ones wait in one
        // buffer, in the order they go out.
        const size_t PartBytes = static_cast<size_t>(BytesOfBits(PartBits));
        TArray<uint8> Payload;
        uint8* Out = nullptr;
        // Kept as an offset, not a pointer, because the buffer may move as it grows.
        const size_t UnreliableOffset = UnreliableBytes.size();
        if (bReliable)
        {
            Payload.AddZeroed(static_cast<int32>(PartBytes));
            Out = Payload.GetData();
        }
        else if (Source)
        {
            UnreliableBytes.resize(UnreliableOffset + PartBytes);
            Out = UnreliableBytes.data() + UnreliableOffset;
        }
        else
        {
            // A bunch of one part is copied in as it grows the buffer (no zeroing first).
            UnreliableBytes.insert(UnreliableBytes.end(), Data, Data + PartBytes);
            Out = UnreliableBytes.data() + UnreliableOffset;
        }
        if (Source)
        {
            std::memset(Out, 0, PartBytes);
            Source->ReadBitsTo(Out, PartBits);
        }
        else if (PartBytes > 0)
        {
            // An unreliable part was copied by the insert above. The mask below then clears the
            // bits past the end: 13 bits take 2 bytes, 13 & 7 is 5, so the last byte keeps its low
            // 5 bits (mask 0x1F).
            if (bReliable) std::memcpy(Out, Data, PartBytes);
            // Taken from the source, not read back: the copy's lines may still be on their way.
            if ((PartBits & 7) != 0) Out[PartBytes - 1] = static_cast<uint8>(Data[PartBytes - 1] & ((1u << (PartBits & 7)) - 1u));
        }
        // Taken off again in SendPass once an unreliable part is packed, and in PopAckedPieces
        // once a reliable part leaves its channel.
        QueuedSendBytes += static_cast<int64>(PartBytes);

        // Each part gets its own queue entry, so the parts of a large bunch can go out over
        // several passes.
        FPendingSend& Pending = PendingSends.emplace_back();
        Pending.bReliable = bReliable;
        Pending.Channel = ChannelIndex;
        if (bReliable)
        {
            FOutPiece& Piece = Channel->Pieces.emplace_back();
            // Wraps from 65535 to 0 by itself. The parts of a bunch get neighbouring sequences, so
            // the reliable path needs no part index.
            Piece.Sequence = Channel->NextSequence++;
            Piece.Payload = std::move(Payload);
            Piece.PayloadBits = PartBits;
            Piece.bPartial = bPartial;
            Piece.bInitial = bPartial && Part == 0;
            Piece.bFinal = bPartial && Part == NumParts - 1;
            Pending.Sequence = Piece.Sequence;
            ++NumUnackedReliable;
        }
        else
        {
            NetPacket::FBunchHeader& Header = Pending.Unreliable.Header;
            Header.Channel = ChannelIndex;
            Header.bPartial = bPartial;
            Header.bPartialInitial = bPartial && Part == 0;
            Header.bPartialFinal = bPartial && Part == NumParts - 1;
            Header.PartialId = PartialId;
            Header.PartIndex = bPartial ? static_cast<uint32>(Part) : 0;
            Pending.Unreliable.PayloadOffset = UnreliableOffset;
            Pending.Unreliable.PayloadBits = PartBits;
            Pending.NoticeTag = NoticeTag;
        }
    }
    // Counted once for a bunch, however many parts it took.
    ++Stats.BunchesSent;
    return true;
}

// Keeps NoticePartsLeft sorted by tag and without duplicates, which FindNotice depends on. A tag
// that is already listed has its count overwritten.
void FNetPacketConnection::RememberNotice(uint64 Tag, int32 NumParts)
{
    // Tags usually grow: the new one goes at the end without a search.
    if (NoticePartsLeft.empty() || NoticePartsLeft.back().Tag < Tag)
    {
        // Made in its place: a copy of a temporary would read its two stores back as one load,
        // which waits for every store before it to reach the cache.
        NoticePartsLeft.emplace_back(Tag, NumParts);
        return;
    }
    const auto It = std::lower_bound(NoticePartsLeft.begin(), NoticePartsLeft.end(), Tag,
                                     [](const FNoticeParts& Entry, uint64 Value) { return Entry.Tag < Value; });
    if (It != NoticePartsLeft.end() && It->Tag == Tag) It->PartsLeft = NumParts;
    else NoticePartsLeft.insert(It, {Tag, NumParts});
}

// Gives the entry that still waits for parts, or null. With tags 10, 11 and 13, tag 13 has MostIn
// = min(3, 2) = 2 and is found at once. Tag 12 starts at the same entry, searches what lies before
// it and ends at 13, which does not match.
FNetPacketConnection::FNoticeParts* FNetPacketConnection::FindNotice(uint64 Tag)
{
    // Besides handling an empty list, this keeps the unsigned subtraction below from wrapping.
    if (NoticePartsLeft.empty() || Tag < NoticePartsLeft.front().Tag) return nullptr;
    // The tags are distinct and in order, so the K-th entry's tag is at least the first's plus K:
    // Tag's entry is no further in than Tag minus the first tag. Tags mostly follow one another,
    // so that place mostly holds it.
    const uint64 MostIn = std::min<uint64>(Tag - NoticePartsLeft.front().Tag, NoticePartsLeft.size() - 1);
    const auto Last = NoticePartsLeft.begin() + static_cast<std::ptrdiff_t>(MostIn);
    // Last is a real entry and not the end, so the result can be read even when nothing before it
    // matches.
    const auto It = Last->Tag == Tag ? Last
                                     : std::lower_bound(NoticePartsLeft.begin(), Last, Tag,
                                                        [](const FNoticeParts& Entry, uint64 Value) { return Entry.Tag < Value; });
    // A count of 0 marks a settled bunch whose entry is still there because an older one stands in
    // front of it.
    return It->Tag == Tag && It->PartsLeft > 0 ? &*It : nullptr;
}

bool FNetPacketConnection::HasUnackedReliable(uint32 ChannelIndex) const
{
    // Exactly the channels holding parts (acknowledged ones leave at once) are listed.
    return std::binary_search(ActiveOutChannels.begin(), ActiveOutChannels.end(), ChannelIndex);
}

// Null for a channel past the end of the list and for one that never needed sending state.
FNetPacketConnection::FOutChannel* FNetPacketConnection::FindOutChannel(uint32 ChannelIndex) const
{
    return ChannelIndex < OutChannels.size() ? OutChannels[ChannelIndex].get() : nullptr;
}

// Takes one tag off the front run: a run of 7 to 9 gives 7 and then starts at 8 with a count of 2.
// A run that reaches 0 must be removed at once, as the front is taken to hold at least one tag.
bool FNetPacketConnection::PopBunchNotice(FNetBunchNotice& OutNotice)
{
    if (Notices.empty())
    {
        return false;
    }
    FNetBunchNoticeRun& Front = Notices.front();
    OutNotice = {Front.FirstTag, Front.bDelivered};
    ++Front.FirstTag;
    if (--Front.Count == 0) Notices.pop_front();
    --NumNotices;
    return true;
}

// Takes the front run as a whole. After some calls of PopBunchNotice that is what is left of the
// run.
bool FNetPacketConnection::PopBunchNoticeRun(FNetBunchNoticeRun& OutRun)
{
    if (Notices.empty())
    {
        return false;
    }
    OutRun = Notices.front();
    Notices.pop_front();
    NumNotices -= OutRun.Count;
    return true;
}

void FNetPacketConnection::AddNotices(uint64 FirstTag, uint32 Count, bool bDelivered)
{
    // A run that carries on the last one, with the same fate, joins it: the notices and their
    // order are the same.
    if (!Notices.empty())
    {
        FNetBunchNoticeRun& Back = Notices.back();
        // Delivered tags 5 and 6 followed by a delivered 7 become one run of three, while a lost 7
        // starts its own. The last test keeps Count from overflowing; a run that full is followed
        // by a new one.
        if (Back.bDelivered == bDelivered && Back.FirstTag + Back.Count == FirstTag && Back.Count <= std::numeric_limits<uint32>::max() - Count)
        {
            Back.Count += Count;
            NumNotices += Count;
            return;
        }
    }
    Notices.push_back({FirstTag, Count, bDelivered});
    NumNotices += Count;
}

// To be called once for a packet, when its fate is known and its record is about to go. A second
// call would take its parts off the counts again.
void FNetPacketConnection::SettleNotices(const FSentPacket& Record, bool bDelivered)
{
    const bool bLost = !bDelivered;
    for (const FSentPacket::FNoticeRun& Run : Record.NoticeRuns)
    {
        if (!Run.bParted)
        {
            // Whole bunches: each went in this packet alone, so its fate is the packet's.
            if (bLost) Stats.NoticedBunchesLost += Run.Count;
            AddNotices(Run.FirstTag, Run.Count, bDelivered);
            continue;
        }
        FNoticeParts* Entry = FindNotice(Run.FirstTag);
        if (!Entry)
        {
            continue;  // already told lost through another of its parts
        }
        // A bunch of three parts counts 3, 2, 1 and is told delivered at 0. One lost part sets the
        // count to 0 at once, so whatever happens to the other parts later finds no entry and adds
        // no second notice.
        if (!bLost && --Entry->PartsLeft > 0) continue;
        Entry->PartsLeft = 0;
        if (bLost) ++Stats.NoticedBunchesLost;
        AddNotices(Run.FirstTag, 1, bDelivered);
    }
    while (!NoticePartsLeft.empty() && NoticePartsLeft.front().PartsLeft == 0) NoticePartsLeft.pop_front();
}

// Sequences in a channel's deque have no gaps, so the distance from the front is the index. Null
// means that the part was acknowledged and popped, or that the channel has nothing waiting. The
// pointer holds until the part is popped.
FNetPacketConnection::FOutPiece* FNetPacketConnection::FindPiece(uint32 ChannelIndex, uint16 Sequence, int32* OutIndex)
{
    FOutChannel* Channel = FindOutChannel(ChannelIndex);
    if (!Channel || Channel->Pieces.empty())
    {
        return nullptr;
    }
    std::deque<FOutPiece>& Pieces = Channel->Pieces;
    // The cast back to 16 bits handles the wrap: with the front at 65534, sequence 1 gives index 3
    // where plain int arithmetic would give -65533.
    const uint16 Index = static_cast<uint16>(Sequence - Pieces.front().Sequence);
    if (Index >= Pieces.size() || Pieces[Index].Sequence != Sequence)
    {
        return nullptr;
    }
    if (OutIndex)
    {
        *OutIndex = Index;
    }
    return &Pieces[Index];
}

// Stops at the first part still unacknowledged, so the window does not move past it. Until they
// are popped here, the bytes of acknowledged parts count against the send queue.
void FNetPacketConnection::PopAckedPieces(FOutChannel& Channel)
{
    while (!Channel.Pieces.empty() && Channel.Pieces.front().bAcked)
    {
        QueuedSendBytes -= Channel.Pieces.front().Payload.Num();
        Channel.Pieces.pop_front();
    }
}

bool FNetPacketConnection::SendDatagram(const FBitWriter& Writer)
{
    return SendDatagram(Writer.GetData(), static_cast<int32>(Writer.GetNumBytes()));
}

bool FNetPacketConnection::SendDatagram(const uint8* Data, int32 NumBytes)
{
    // Set even if the transport then refuses the packet, so the keep-alive interval runs from the
    // last attempt.
    LastSendTime = Now;
    // There is no retry here. For reliable parts the resend timer makes up for a refused packet
    // just as for one lost on the way.
    if (!Transport.Send(PeerId, Data, NumBytes))
    {
        UE_LOG(LogNet, Verbose, TEXT("The transport did not take a packet of %d bytes for %s"), NumBytes, *Describe());
        return false;
    }
    ++Stats.PacketsSent;
    Stats.BytesSent += NumBytes;
    return true;
}

// Gathers what is due into SendItems, packs it in order and puts back what did not go. Bunches
// queued during the handshake wait, as nothing is sent before the connection is established. With
// bClosePacket the congestion limit is lifted, and a last packet with the close flag goes out even
// when there is nothing to carry.
void FNetPacketConnection::SendPass(bool bClosePacket)
{
    if (!IsConnected())
    {
        return;
    }

    using FItem = FSendItem;
    // Kept from one pass to the next with their memory.
    std::vector<FItem>& Items = SendItems;
    Items.clear();
    auto AddPiece = [&Items](uint32 ChannelIndex, FOutPiece& Piece)
    {
        FItem& Item = Items.emplace_back();
        Item.Header.Channel = ChannelIndex;
        Item.Header.bReliable = true;
        Item.Header.ReliableSequence = Piece.Sequence;
        Item.Header.bPartial = Piece.bPartial;
        Item.Header.bPartialInitial = Piece.bInitial;
        Item.Header.bPartialFinal = Piece.bFinal;
        Item.Payload = Piece.Payload.GetData();
        Item.PayloadBits = Piece.PayloadBits;
        Item.Piece = &Piece;
        Item.Bits = NetPacket::BunchBits(Item.Header, Item.PayloadBits);
    };

    // Reliable parts due again come first, channel by channel.
    for (const uint32 ChannelIndex : ActiveOutChannels)
    {
        int32 Index = 0;
        for (FOutPiece& Piece : OutChannels[ChannelIndex]->Pieces)
        {
            // The index counts acknowledged parts too, because the window is a span of sequences
            // that starts at the oldest unacknowledged part. HandleData on the receiving end
            // refuses a packet with a part beyond its own window.
            if (Index++ >= Settings.ReliableWindow)
            {
                break;
            }
            // Parts that have not been sent yet are left to the queue loop below.
            if (Piece.bSent && !Piece.bAcked &&
                (Piece.bResendNow || Now - Piece.LastSendTime >= static_cast<double>(Settings.ResendTimeout)))
            {
                AddPiece(ChannelIndex, Piece);
            }
        }
    }

    // Then what was queued, in the order it was queued; reliable parts beyond their channel's
    // window wait for the window to move.
    std::vector<FPendingSend>& Queue = SendingNow;
    Queue.clear();
    // Swapping leaves PendingSends and UnreliableBytes empty for what must wait, and passes the
    // memory to and fro between passes. QueueBytes does not grow afterwards, so payload pointers
    // into it hold for the whole pass.
    Queue.swap(PendingSends);
    std::vector<uint8>& QueueBytes = SendingBytes;
    QueueBytes.clear();
    QueueBytes.swap(UnreliableBytes);
    std::vector<bool>& Taken = SendTaken;
    Taken.assign(Queue.size(), false);
    for (size_t QueueIndex = 0; QueueIndex < Queue.size(); ++QueueIndex)
    {
        FPendingSend& Pending = Queue[QueueIndex];
        if (Pending.bReliable)
        {
            int32 Index = 0;
            FOutPiece* Piece = FindPiece(Pending.Channel, Pending.Sequence, &Index);
            if (!Piece)
            {
                Taken[QueueIndex] = true;  // Gone (the channel was reset): nothing to send.
                continue;
            }
            if (Index >= Settings.ReliableWindow)
            {
                continue;
            }
            AddPiece(Pending.Channel, *Piece);
        }
        else
        {
            FItem& Item = Items.emplace_back();
            Item.Header = Pending.Unreliable.Header;
            Item.Payload = QueueBytes.data() + Pending.Unreliable.PayloadOffset;
            Item.PayloadBits = Pending.Unreliable.PayloadBits;
            Item.NoticeTag = Pending.NoticeTag;
            Item.Bits = NetPacket::BunchBits(Item.Header, Item.PayloadBits);
        }
        // Both arms have added an item at the back by now. Resends gathered earlier keep
        // INDEX_NONE and so are not matched with a queue entry later.
        Items.back().QueueIndex = static_cast<int32>(QueueIndex);
    }

    // The congestion window bounds the packets with reliable parts in flight; a close sends all.
    // A packet unacknowledged past the resend time is taken as lost (its parts go again on their
    // own timers) and leaves the window, so losses never wedge it.
    int32 InFlight = 0;
    for (const std::unique_ptr<FSentPacket>& Record : SentPackets)
    {
        if (Record->Reliable.empty() || Record->bOverdue)
        {
            continue;
        }
        // The record stays in SentPackets, so a late acknowledgement can still settle it.
        // ProcessAck does not report the loss of an overdue packet to the congestion window again.
        if (Now - Record->SendTime >= static_cast<double>(Settings.ResendTimeout))
        {
            Record->bOverdue = true;
            OnReliablePacketLost();
            continue;
        }
        ++InFlight;
    }
    // A window of 10.7 allows 10 packets. With 12 in flight after a cut the budget is 0 and not
    // negative.
    int32 PacketBudget = bClosePacket ? std::numeric_limits<int32>::max()
                                      : std::max(0, static_cast<int32>(CongestionWindow) - InFlight);

    // Builds, seals and sends one packet and records what it carried. An empty item list is valid
    // and makes a bare acknowledgement, keep-alive or close.
    auto Emit = [this](const std::vector<FItem*>& PacketItems, bool bClose)
    {
        NetPacket::FDataHeader Header;
        // The sequence is used up even if sealing or sending fails, and the record is kept; both
        // ends then see an ordinary lost packet.
        Header.Sequence = NextSendSequence++;
        // The acknowledgement fields count only when this flag is set. Later packets repeat the
        // current history, so an acknowledgement lost with one packet is made good by the next.
        Header.bHasAck = bHaveReceivedData;
        Header.AckSequence = LastReceivedSequence;
        Header.AckBits = ReceivedHistory;
        Header.bClose = bClose;

        if (!PacketWriter)
        {
            PacketWriter = std::make_unique<FBitWriter>(MaxPacketBits);
            PacketWriter->ReserveBytes((MaxPacketBits + 7) >> 3);
        }
        FBitWriter& Writer = *PacketWriter;
        Writer.Reset();
        NetPacket::WriteDataHeader(Writer, Header);
        auto Record = std::make_unique<FSentPacket>();
        Record->Sequence = Header.Sequence;
        Record->SendTime = Now;
        for (FItem* Item : PacketItems)
        {
            Item->bEmitted = true;
            NetPacket::WriteBunch(Writer, Item->Header, Item->Payload, Item->PayloadBits);
            if (FOutPiece* Piece = Item->Piece)
            {
                if (Piece->bSent)
                {
                    ++Stats.ReliableResends;
                }
                // Marked when packed, whatever becomes of the packet: from here on the part
                // belongs to the resend scan and its timer is running.
                Piece->bSent = true;
                Piece->bResendNow = false;
                Piece->LastSendTime = Now;
                Piece->LastPacket = Header.Sequence;
                Record->Reliable.emplace_back(Item->Header.Channel, Piece->Sequence);
            }
            else if (Item->NoticeTag != 0)
            {
                std::vector<FSentPacket::FNoticeRun>& Runs = Record->NoticeRuns;
                const bool bParted = Item->Header.bPartial;
                // A whole bunch joins the last run when its tag carries on from it. A part of a
                // parted bunch gets its own entry, because SettleNotices takes one off the count
                // for each entry.
                if (!bParted && !Runs.empty() && !Runs.back().bParted && Runs.back().FirstTag + Runs.back().Count == Item->NoticeTag)
                {
                    ++Runs.back().Count;
                }
                else
                {
                    Runs.push_back({Item->NoticeTag, 1, bParted});
                }
            }
        }
        NetPacket::WriteEnd(Writer);
        // Holds as long as Item.Bits agrees with what WriteBunch writes and the packing loop keeps
        // within MaxPacketBits.
        check(!Writer.IsError());
        TArray<uint8>& Sealed = SealedPacket;
        if (Cipher->Seal(NetPacket::DataTypeByte, Writer.GetData(), static_cast<int32>(Writer.GetNumBytes()), Sealed))
        {
            SendDatagram(Sealed.GetData(), Sealed.Num());
        }

        bHaveSentData = true;
        // The sender counts whatever this acknowledgement leaves out as lost. HandleData must
        // therefore refuse such a packet if it arrives later, and AckedHorizon marks up to where.
        if (Header.bHasAck)
        {
            AckedHorizon = Header.AckSequence;
            bHaveAckedHorizon = true;
        }
        // Outgoing data settles an owed acknowledgement, so a bare one is needed only when nothing
        // else goes out.
        bAckOwed = false;
        PacketsSinceAck = 0;
        SentPackets.push_back(std::move(Record));
        while (SentPackets.size() > MaxSentPacketRecords)
        {
            // Never acknowledged and long gone: count it lost and resend what it carried.
            ++Stats.PacketsLost;
            SettleNotices(*SentPackets.front(), /*bDelivered*/ false);
            if (!SentPackets.front()->Reliable.empty())
            {
                OnReliablePacketLost();
            }
            for (const auto& [ChannelIndex, Sequence] : SentPackets.front()->Reliable)
            {
                FOutPiece* Piece = FindPiece(ChannelIndex, Sequence);
                // If a newer packet has carried the part since, LastPacket differs and that
                // packet's fate decides.
                if (Piece && !Piece->bAcked && Piece->LastPacket == SentPackets.front()->Sequence)
                {
                    Piece->bResendNow = true;
                }
            }
            SentPackets.pop_front();
        }
    };

    const int64 EmptyPacketBits = NetPacket::DataHeaderBits + 1;
    // Pointers to items are collected from here on, when Items no longer grows and cannot move
    // them.
    std::vector<FItem*>& Current = SendPacketItems;
    Current.clear();
    int64 CurrentBits = EmptyPacketBits;
    bool bCurrentReliable = false;
    bool bSentPacket = false;
    for (FItem& Item : Items)
    {
        const bool bReliable = Item.Piece != nullptr;
        // The packet is sent off before an item that would overflow it. The first item of a packet
        // is not tested, since MaxPartBits lets any part fit on its own.
        if (!Current.empty() && CurrentBits + Item.Bits > MaxPacketBits)
        {
            Emit(Current, false);
            // Only packets with a reliable part use up the budget, the same kind that was counted
            // as in flight above.
            if (bCurrentReliable)
            {
                --PacketBudget;
            }
            bSentPacket = true;
            Current.clear();
            CurrentBits = EmptyPacketBits;
            bCurrentReliable = false;
        }
        // A packet that already holds a reliable part may take more, as it costs one unit of the
        // budget either way.
        if (bReliable && !bCurrentReliable && PacketBudget <= 0)
        {
            // The window is full: reliable parts wait; unreliable ones still go.
            continue;
        }
        Current.push_back(&Item);
        CurrentBits += Item.Bits;
        bCurrentReliable |= bReliable;
    }
    const bool bKeepAliveDue = Now - LastSendTime >= static_cast<double>(Settings.KeepAliveInterval);
    // The last packet goes out for remaining items, for the close flag, for an acknowledgement
    // still owed or to keep the link alive. Emit clears bAckOwed, so no bare acknowledgement
    // follows if an earlier packet of this pass carried it.
    if (!Current.empty() || bClosePacket || bAckOwed || (!bSentPacket && bKeepAliveDue))
    {
        Emit(Current, bClosePacket);
    }

    // What did not go out stays queued, in its order.
    std::vector<bool>& Emitted = SendEmitted;
    Emitted.assign(Queue.size(), false);
    for (const FItem& Item : Items)
    {
        if (Item.QueueIndex != INDEX_NONE && Item.bEmitted)
        {
            Emitted[static_cast<size_t>(Item.QueueIndex)] = true;
        }
    }
    for (size_t QueueIndex = 0; QueueIndex < Queue.size(); ++QueueIndex)
    {
        if (Taken[QueueIndex])
        {
            continue;
        }
        FPendingSend& Pending = Queue[QueueIndex];
        if (Emitted[QueueIndex])
        {
            // Unreliable bytes are done with once packed. Reliable ones stay counted until
            // PopAckedPieces.
            if (!Pending.bReliable) QueuedSendBytes -= BytesOfBits(Pending.Unreliable.PayloadBits);
            continue;
        }
        if (!Pending.bReliable)
        {
            // Its bytes move to the buffer of what waits.
            const size_t Offset = UnreliableBytes.size();
            const size_t Bytes = static_cast<size_t>(BytesOfBits(Pending.Unreliable.PayloadBits));
            UnreliableBytes.insert(UnreliableBytes.end(), QueueBytes.begin() + static_cast<std::ptrdiff_t>(Pending.Unreliable.PayloadOffset),
                                   QueueBytes.begin() + static_cast<std::ptrdiff_t>(Pending.Unreliable.PayloadOffset + Bytes));
            Pending.Unreliable.PayloadOffset = Offset;
        }
        PendingSends.push_back(std::move(Pending));
    }
    Queue.clear();
    QueueBytes.clear();
}

// Below the threshold each acknowledged packet adds a whole one, which about doubles the window in
// a round trip. Above it the growth is about one packet in a round trip: at 10, each
// acknowledgement adds 0.1.
void FNetPacketConnection::OnReliablePacketAcked()
{
    const double Max = static_cast<double>(Settings.MaxCongestionWindow);
    CongestionWindow += CongestionWindow < SlowStartThreshold ? 1.0 : 1.0 / CongestionWindow;
    CongestionWindow = std::min(CongestionWindow, Max);
}

// Halves the window with a floor of 4: 16 becomes 8 and 6 becomes 4. The threshold follows, so
// growth goes on at the slow rate from there. A negative LastWindowCutTime lets a cut through
// without the interval test.
void FNetPacketConnection::OnReliablePacketLost()
{
    // One cut for each resend interval: a burst of losses is one congestion event.
    if (LastWindowCutTime >= 0.0 && Now - LastWindowCutTime < static_cast<double>(Settings.ResendTimeout))
    {
        return;
    }
    LastWindowCutTime = Now;
    CongestionWindow = std::max(4.0, CongestionWindow / 2.0);
    SlowStartThreshold = CongestionWindow;
}

// ---------------------------------------------------------------------------------------------
// Ticking and closing

void FNetPacketConnection::Tick(float DeltaSeconds)
{
    if (IsClosed())
    {
        return;
    }
    if (std::isfinite(DeltaSeconds) && DeltaSeconds > 0.0f)
    {
        // A zero, negative or non-finite step leaves the clock where it is, and the rest of the
        // tick still runs.
        Now += DeltaSeconds;
    }
    // Compared with the clock itself and not with LastReceiveTime, so repeated hellos do not buy
    // an unfinished link more time.
    if (State == ENetConnectionState::AwaitingHello && Now > static_cast<double>(Settings.HelloTimeoutSeconds))
    {
        // Links on their way in come and go by the thousand in a flood: their owner tells of them
        // at a bounded rate.
        UE_LOG(LogNet, Verbose, TEXT("Dropping %s: no handshake within %.1f seconds"), *Describe(),
               static_cast<double>(Settings.HelloTimeoutSeconds));
        CloseWith(ENetCloseReason::TimedOut);
        return;
    }
    if (Now - LastReceiveTime > static_cast<double>(Settings.TimeoutSeconds))
    {
        UE_LOG(LogNet, Warning, TEXT("Connection to %s timed out: no packet for %.2f seconds"), *Describe(),
               Now - LastReceiveTime);
        CloseWith(ENetCloseReason::TimedOut);
        return;
    }
    if (State == ENetConnectionState::Connecting && Now >= NextHelloTime)
    {
        // The hello until the welcome comes, then the proof until the server's first data packet.
        SendHandshake(static_cast<uint8>(bWelcomed ? NetPacket::EPacketType::Proof : NetPacket::EPacketType::Hello));
        // HandleHandshake moves this on as well when the welcome arrives, so the proof it sends is
        // not doubled by the next tick.
        NextHelloTime = Now + Settings.HandshakeResendInterval;
    }
    SendPass(/*bClosePacket*/ false);
}

// Sends what is queued without waiting for a tick. The clock stands still.
void FNetPacketConnection::Flush()
{
    SendPass(/*bClosePacket*/ false);
}

// Makes one last pass whose final packet carries the close flag. Parts beyond a channel's window
// are not in it, and nothing is sent again afterwards, so an owner that needs its reliable data
// delivered has to wait for the acknowledgements first.
void FNetPacketConnection::Close()
{
    if (IsClosed())
    {
        return;
    }
    if (IsConnected())
    {
        SendPass(/*bClosePacket*/ true);
    }
    if (Role == ENetConnectionRole::Server) UE_LOG(LogNet, Verbose, TEXT("Closed the connection to %s"), *Describe());
    else UE_LOG(LogNet, Log, TEXT("Closed the connection to %s"), *Describe());
    CloseWith(ENetCloseReason::LocalClose);
}

// Skips the closing packet, as there is no link left to carry it.
void FNetPacketConnection::NotifyTransportDisconnected()
{
    if (IsClosed())
    {
        return;
    }
    if (Role == ENetConnectionRole::Server) UE_LOG(LogNet, Verbose, TEXT("The link to %s is gone"), *Describe());
    else UE_LOG(LogNet, Log, TEXT("The link to %s is gone"), *Describe());
    CloseWith(ENetCloseReason::TransportDisconnected);
}

// To tell the other end, a caller must have sent the closing packet before this. Afterwards it
// must not touch a channel, part or packet record it still points to, since they are destroyed
// here.
void FNetPacketConnection::CloseWith(ENetCloseReason Reason)
{
    State = ENetConnectionState::Closed;
    CloseReason = Reason;
    // Nothing more goes out or comes in; what was delivered stays for the owner to take.
    PendingSends.clear();
    UnreliableBytes.clear();
    OutChannels.clear();
    ActiveOutChannels.clear();
    SentPackets.clear();
    NoticePartsLeft.clear();
    Notices.clear();
    NumNotices = 0;
    InChannels.clear();
    QueuedSendBytes = 0;
    NumUnackedReliable = 0;
    HeldReceiveBytes = 0;
    BufferedAheadBytes = 0;
    // Parts held ahead and unfinished assemblies are gone, so the count is built up again from the
    // bunches that can still be popped. PopReceivedBunch takes the same costs off.
    for (const FNetBunch& Bunch : Received)
    {
        HeldReceiveBytes += HeldCost(Bunch.Data);
    }
}

// ---------------------------------------------------------------------------------------------
// Handshake

void FNetPacketConnection::SendHandshake(uint8 Type, uint8 RefuseReason)
{
    // Filled from the members, so nonces, keys and challenge must be set before the call.
    NetPacket::FHandshake Handshake;
    Handshake.Version = Settings.ProtocolVersion;
    Handshake.ClientNonce = ClientNonce;
    Handshake.ServerNonce = ServerNonce;
    Handshake.RefuseReason = RefuseReason;
    Handshake.ExchangeKey = LocalExchangeKey;
    Handshake.Challenge = Challenge;
    if (Type == static_cast<uint8>(NetPacket::EPacketType::Proof) && Identity)
    {
        Handshake.IdentityKey = Identity->GetPublicKey();
        // The client's exchange key comes before the server's: here that is the local key and then
        // the peer's, while HandleProof passes its peer's and then its own. Both ends must build
        // the same bytes, or the signature does not verify.
        const TArray<uint8> Transcript = NetCrypto::MakeTranscript(Settings.ProtocolVersion, ClientNonce, ServerNonce,
                                                                   LocalExchangeKey, PeerExchangeKey, Challenge,
                                                                   Handshake.IdentityKey);
        Handshake.Signature = Identity->Sign(Transcript.GetData(), Transcript.Num());
    }
    FBitWriter Writer;
    NetPacket::WriteHandshake(Writer, static_cast<NetPacket::EPacketType>(Type), Handshake);
    // Goes out unsealed, as the handshake is what agrees the session keys.
    SendDatagram(Writer);
}

void FNetPacketConnection::EnterConnected()
{
    State = ENetConnectionState::Connected;
    // The silence allowed by TimeoutSeconds is counted from the moment the connection is
    // established.
    LastReceiveTime = Now;
    if (Role == ENetConnectionRole::Server)
    {
        // The server's owner tells of the player when it joins.
        UE_LOG(LogNet, Verbose, TEXT("Connection to %s established: player %s"), *Describe(), *RemotePlayerId);
    }
    else
    {
        UE_LOG(LogNet, Log, TEXT("Connection to %s established as player %s"), *Describe(), *LocalPlayerId);
    }
}

// Raises PacketsDropped so that ReceivePacket reports the handshake packet as not accepted. The
// refusal is sent once, before CloseWith, and is not repeated.
void FNetPacketConnection::Refuse(NetPacket::ERefuseReason Reason, ENetCloseReason InCloseReason)
{
    ++Stats.PacketsDropped;
    SendHandshake(static_cast<uint8>(NetPacket::EPacketType::Refuse), static_cast<uint8>(Reason));
    CloseWith(InCloseReason);
}

// A packet turned away here must raise PacketsDropped, through Drop, Refuse or directly, because
// ReceivePacket compares that counter to tell whether it was accepted. The nonces, keys and
// challenge that each end stores on first contact decide what counts as a repeat later.
void FNetPacketConnection::HandleHandshake(const NetPacket::FPacket& Packet)
{
    using NetPacket::EPacketType;
    const NetPacket::FHandshake& Handshake = Packet.Handshake;
    switch (Packet.Type)
    {
    case EPacketType::Hello:
        if (Role != ENetConnectionRole::Server)
        {
            Drop(TEXT("a hello sent to a client"));
            return;
        }
        if (Handshake.Version != Settings.ProtocolVersion)
        {
            UE_LOG(LogNet, Warning, TEXT("Refused the connection from %s: it speaks protocol version %u, this end %u"),
                   *Describe(), Handshake.Version, Settings.ProtocolVersion);
            // Stored for the refusal to echo; the client ignores a refusal that does not carry its
            // own nonce.
            ClientNonce = Handshake.ClientNonce;
            Refuse(NetPacket::ERefuseReason::VersionMismatch, ENetCloseReason::VersionMismatch);
            return;
        }
        // The first hello fixes nonce, key and challenge for this connection, so a repeated hello
        // is answered with the same welcome. They are set before SendHandshake, which reads them
        // from the members.
        if (!bWelcomed)
        {
            ClientNonce = Handshake.ClientNonce;
            PeerExchangeKey = Handshake.ExchangeKey;
            ServerNonce = MakeNonce();
            LocalNonce = ServerNonce;
            NetCrypto::RandomBytes(Challenge.data(), static_cast<int32>(Challenge.size()));
            bWelcomed = true;
            LastReceiveTime = Now;
            LastWelcomeTime = Now;
            SendHandshake(static_cast<uint8>(EPacketType::Welcome));
            return;
        }
        if (Handshake.ClientNonce == ClientNonce && Handshake.ExchangeKey == PeerExchangeKey)
        {
            // Our welcome was lost: the client is still asking. It asks once an interval; more
            // often than that, the hellos are a flood, and the welcome is not sent for each.
            if (Now - LastWelcomeTime < static_cast<double>(Settings.HandshakeResendInterval) * 0.5)
            {
                // With an interval of 1 second, this is a repeat less than 0.5 seconds after the
                // last welcome. It does not refresh LastReceiveTime either.
                ++Stats.PacketsDropped;
                return;
            }
            LastReceiveTime = Now;
            LastWelcomeTime = Now;
            SendHandshake(static_cast<uint8>(EPacketType::Welcome));
            return;
        }
        Drop(TEXT("a hello with another nonce (stale or forged peer)"));
        return;

    case EPacketType::Proof:
        HandleProof(Packet);
        return;

    case EPacketType::Welcome:
        if (Role != ENetConnectionRole::Client)
        {
            Drop(TEXT("a welcome sent to a server"));
            return;
        }
        // The echoed nonce ties the welcome to this client's own hello.
        if (Handshake.ClientNonce != LocalNonce)
        {
            Drop(TEXT("a welcome for another hello (stale or forged peer)"));
            return;
        }
        if (Handshake.Version != Settings.ProtocolVersion)
        {
            ++Stats.PacketsDropped;
            UE_LOG(LogNet, Warning, TEXT("Refused the welcome of %s: it speaks protocol version %u, this end %u"),
                   *Describe(), Handshake.Version, Settings.ProtocolVersion);
            CloseWith(ENetCloseReason::VersionMismatch);
            return;
        }
        if (!bWelcomed)
        {
            // On failure bWelcomed stays false. Unless the added point closes the connection, the
            // client goes on sending hellos and a later welcome can still be taken.
            if (!Cipher->InitClient(*ExchangeKeys, Handshake.ExchangeKey))
            {
                Drop(TEXT("a welcome with an unusable exchange key"), /*bWarn*/ true, /*MisbehaviourPoints*/ 1);
                return;
            }
            // The session keys are agreed: the exchange secret is wiped.
            ExchangeKeys.reset();
            ServerNonce = Handshake.ServerNonce;
            PeerExchangeKey = Handshake.ExchangeKey;
            Challenge = Handshake.Challenge;
            bWelcomed = true;
            LastReceiveTime = Now;
            // The proof goes now and again with each hello interval until the server's first data packet.
            SendHandshake(static_cast<uint8>(EPacketType::Proof));
            NextHelloTime = Now + Settings.HandshakeResendInterval;
            return;
        }
        // The proof is not sent again in answer to a repeat; Tick repeats it at its own pace.
        if (Handshake.ServerNonce == ServerNonce && Handshake.ExchangeKey == PeerExchangeKey &&
            Handshake.Challenge == Challenge)
        {
            LastReceiveTime = Now; // a repeated welcome
            return;
        }
        Drop(TEXT("a welcome with another nonce (stale or forged peer)"));
        return;

    case EPacketType::Refuse:
        // Heeded only while connecting, so a refusal that arrives late does not end an established
        // connection.
        if (Role != ENetConnectionRole::Client || State != ENetConnectionState::Connecting)
        {
            Drop(TEXT("an unexpected refusal"));
            return;
        }
        if (Handshake.ClientNonce != LocalNonce)
        {
            Drop(TEXT("a refusal of another hello (stale or forged peer)"));
            return;
        }
        if (Handshake.RefuseReason == static_cast<uint8>(NetPacket::ERefuseReason::VersionMismatch))
        {
            UE_LOG(LogNet, Warning, TEXT("Connection to %s refused: it speaks protocol version %u, this end %u"),
                   *Describe(), Handshake.Version, Settings.ProtocolVersion);
            CloseWith(ENetCloseReason::VersionMismatch);
        }
        else if (Handshake.RefuseReason == static_cast<uint8>(NetPacket::ERefuseReason::IdentityNotProven))
        {
            UE_LOG(LogNet, Warning, TEXT("Connection to %s refused: it did not accept the proof of player %s"), *Describe(),
                   *LocalPlayerId);
            CloseWith(ENetCloseReason::IdentityRefused);
        }
        else
        {
            UE_LOG(LogNet, Warning, TEXT("Connection to %s refused (reason %u)"), *Describe(),
                   static_cast<uint32>(Handshake.RefuseReason));
            CloseWith(ENetCloseReason::Refused);
        }
        return;

    // ReceivePacket hands data packets to ReceiveData, so they do not come this way; the case
    // completes the switch.
    case EPacketType::Data:
        break;
    }
}

// Compares the proof with the stored handshake, then handles repeats, then checks the signature
// and sets up the keys. The player id and the Connected state are set after all of that has
// succeeded.
void FNetPacketConnection::HandleProof(const NetPacket::FPacket& Packet)
{
    const NetPacket::FHandshake& Handshake = Packet.Handshake;
    if (Role != ENetConnectionRole::Server)
    {
        Drop(TEXT("a proof sent to a client"));
        return;
    }
    if (!bWelcomed || Handshake.ClientNonce != ClientNonce || Handshake.ServerNonce != ServerNonce ||
        Handshake.Version != Settings.ProtocolVersion)
    {
        Drop(TEXT("a proof for another handshake (stale or forged peer)"));
        return;
    }
    if (IsConnected())
    {
        // The client repeats its proof until our first data packet reaches it.
        if (Proof && Handshake.IdentityKey == Proof->Handshake.IdentityKey && Handshake.Signature == Proof->Handshake.Signature)
        {
            // A repeat is compared with the stored proof and not verified again. The owed
            // acknowledgement makes the next pass send a data packet, which is what the client is
            // waiting for.
            LastReceiveTime = Now;
            bAckOwed = true;
            return;
        }
        Drop(TEXT("a second, different proof"), /*bWarn*/ true, /*MisbehaviourPoints*/ 1);
        return;
    }
    // Built from the values this end stored during the handshake. The identity key is the one
    // input taken from the proof itself.
    const TArray<uint8> Transcript = NetCrypto::MakeTranscript(Settings.ProtocolVersion, ClientNonce, ServerNonce,
                                                               PeerExchangeKey, LocalExchangeKey, Challenge,
                                                               Handshake.IdentityKey);
    // Derived from the key in the proof, not from a name sent along. Before verification it is
    // used for the log alone; RemotePlayerId is set afterwards.
    const FString ClaimedId = FNetPlayerIdentity::PlayerIdOf(Handshake.IdentityKey);
    if (!FNetPlayerIdentity::Verify(Handshake.IdentityKey, Transcript.GetData(), Transcript.Num(), Handshake.Signature))
    {
        UE_LOG(LogNet, Warning, TEXT("Refused the connection from %s: its proof of being player %s does not verify"),
               *Describe(), *ClaimedId);
        Refuse(NetPacket::ERefuseReason::IdentityNotProven, ENetCloseReason::IdentityRefused);
        return;
    }
    // Needs the secret half of the key pair, so ExchangeKeys can be released only after this.
    if (!Cipher->InitServer(*ExchangeKeys, PeerExchangeKey))
    {
        UE_LOG(LogNet, Warning, TEXT("Refused the connection from %s: its exchange key is unusable"), *Describe());
        Refuse(NetPacket::ERefuseReason::IdentityNotProven, ENetCloseReason::IdentityRefused);
        return;
    }
    ExchangeKeys.reset();
    Proof = std::make_unique<NetPacket::FPacket>(Packet);
    RemotePlayerId = ClaimedId;
    EnterConnected();
    // A first data packet tells the client it is in.
    bAckOwed = true;
    // Goes out at once instead of with the next tick. It acknowledges nothing yet, because a
    // server takes no data before it is connected.
    SendPass(/*bClosePacket*/ false);
}

// ---------------------------------------------------------------------------------------------
// Receiving

void FNetPacketConnection::Drop(const FString& Reason, bool bWarn, int32 MisbehaviourPoints)
{
    // Counts the packet whether or not a warning is shown; ReceivePacket reads this counter to
    // judge handshake packets.
    ++Stats.PacketsDropped;
    int32 Suppressed = 0;
    if (bWarn && ShouldWarn(Suppressed))
    {
        if (Suppressed > 0)
        {
            UE_LOG(LogNet, Warning, TEXT("Dropped a packet from %s: %s (%d more warnings about it held back)"), *Describe(),
                   *Reason, Suppressed);
        }
        else
        {
            UE_LOG(LogNet, Warning, TEXT("Dropped a packet from %s: %s"), *Describe(), *Reason);
        }
    }
    else
    {
        UE_LOG(LogNet, Verbose, TEXT("Dropped a packet from %s: %s"), *Describe(), *Reason);
    }
    // The points may push the score over the limit and close the connection inside this call, so
    // callers return right after Drop.
    if (MisbehaviourPoints > 0)
    {
        AddMisbehaviour(MisbehaviourPoints, TEXT("malformed packets"));
    }
}

// A token allowance refilled over time. With a burst of 5 and a rate of 2 a second, 0.5 tokens
// left one second ago are 2.5 now, so a warning goes out and 1.5 remain. Quiet time does not save
// up more than the burst.
bool FNetPacketConnection::ShouldWarn(int32& OutSuppressed)
{
    OutSuppressed = 0;
    const double Burst = static_cast<double>(Settings.WarningBurst);
    WarningTokens = std::min(Burst, WarningTokens + (Now - LastWarningTime) * static_cast<double>(Settings.WarningsPerSecond));
    LastWarningTime = Now;
    if (WarningTokens < 1.0)
    {
        ++SuppressedWarnings;
        return false;
    }
    WarningTokens -= 1.0;
    // Handed out once and reset, so the next warning reports those held back since this one.
    OutSuppressed = SuppressedWarnings;
    SuppressedWarnings = 0;
    return true;
}

// The decay is worked out when points are added, which needs no timer: a score of 8 with a decay
// of 1 a second is 5 after three seconds, and one more point makes 6.
void FNetPacketConnection::AddMisbehaviour(int32 Points, const TCHAR* What)
{
    if (IsClosed() || Points <= 0 || Settings.MisbehaviourLimit <= 0)
    {
        return;
    }
    MisbehaviourScore = std::max(0.0, MisbehaviourScore - (Now - LastMisbehaviourTime) *
                                                              static_cast<double>(Settings.MisbehaviourDecayPerSecond));
    LastMisbehaviourTime = Now;
    MisbehaviourScore += static_cast<double>(Points);
    // The limit itself is still tolerated: with a limit of 10, a score of exactly 10 does not
    // close the connection.
    if (MisbehaviourScore > static_cast<double>(Settings.MisbehaviourLimit))
    {
        UE_LOG(LogNet, Warning, TEXT("Closing the connection to %s: too much bad traffic (%s)"), *Describe(), What);
        if (IsConnected())
        {
            SendPass(/*bClosePacket*/ true);
        }
        CloseWith(ENetCloseReason::Misbehaving);
    }
}

// Does nothing on a closed connection, so the first close reason stays.
void FNetPacketConnection::CloseForViolation(const FString& Why)
{
    if (IsClosed())
    {
        return;
    }
    UE_LOG(LogNet, Warning, TEXT("Closing the connection to %s: %s"), *Describe(), *Why);
    if (IsConnected())
    {
        SendPass(/*bClosePacket*/ true);
    }
    CloseWith(ENetCloseReason::ProtocolViolation);
}

// ReadPacket settles what kind of packet this is. A data packet is still sealed at that point, so
// its raw bytes are handed on to be opened. True means that the packet was accepted and counted as
// received.
bool FNetPacketConnection::ReceivePacket(const uint8* Data, int32 NumBytes)
{
    if (IsClosed())
    {
        return false;
    }
    const NetPacket::FPacketLimits Limits = LimitsOf(Settings);
    NetPacket::FPacket Packet;
    FString Error;
    if (!NetPacket::ReadPacket(Data, NumBytes, Limits, Packet, Error))
    {
        Drop(Error, /*bWarn*/ true, /*MisbehaviourPoints*/ 1);
        return false;
    }
    if (Packet.Type == NetPacket::EPacketType::Data)
    {
        return ReceiveData(Data, NumBytes);
    }
    {
        const int64 DroppedBefore = Stats.PacketsDropped;
        HandleHandshake(Packet);
        const bool bAccepted = Stats.PacketsDropped == DroppedBefore;
        if (bAccepted)
        {
            ++Stats.PacketsReceived;
            Stats.BytesReceived += NumBytes;
        }
        return bAccepted;
    }
}

bool FNetPacketConnection::ReceiveData(const uint8* Data, int32 NumBytes)
{
    // A client's cipher is ready once the welcome is taken, so data may come while it is still
    // Connecting. A server must have accepted the proof first.
    if (!Cipher->IsReady() || (Role == ENetConnectionRole::Server && !IsConnected()))
    {
        // A client whose welcome was lost sees the server's first packets; they are sent again.
        const bool bExpected = State == ENetConnectionState::Connecting && Role == ENetConnectionRole::Client;
        Drop(TEXT("data before the handshake completed"), /*bWarn*/ !bExpected);
        return false;
    }
    TArray<uint8> Body;
    // No bunch or header is read before the seal has been checked. A packet that does not
    // authenticate costs the peer a point, while a repeated one costs none, since networks
    // duplicate packets by themselves.
    switch (Cipher->Open(Data, NumBytes, Body))
    {
    case NetCrypto::EOpenResult::Opened:
        break;
    case NetCrypto::EOpenResult::Forged:
        Drop(TEXT("it does not authenticate (forged, damaged or of another session)"), /*bWarn*/ true, /*MisbehaviourPoints*/ 1);
        return false;
    case NetCrypto::EOpenResult::Replayed:
        ++Stats.DuplicatePackets;
        Drop(TEXT("a replayed packet"), /*bWarn*/ false);
        return false;
    }
    const NetPacket::FPacketLimits Limits = LimitsOf(Settings);
    NetPacket::FPacket Packet;
    FString Error;
    if (!NetPacket::ReadDataBody(Body.GetData(), Body.Num(), Limits, Packet, Error))
    {
        Drop(Error, /*bWarn*/ true, /*MisbehaviourPoints*/ 1);
        return false;
    }
    // Comes after opening and parsing, so an unreadable packet does not complete the handshake.
    // Leaving Connecting also stops Tick from repeating the proof.
    if (State == ENetConnectionState::Connecting)
    {
        // The server's first data packet: it accepted our proof.
        EnterConnected();
    }
    if (!HandleData(Packet))
    {
        return false;
    }
    ++Stats.PacketsReceived;
    Stats.BytesReceived += NumBytes;
    return true;
}

// Checks the sequence, the acknowledgement, the reliable windows and the room left, in that order.
// RecordSequence commits to the packet, because from then on it is acknowledged and the sender
// will not send its parts again.
bool FNetPacketConnection::HandleData(NetPacket::FPacket& Packet)
{
    const NetPacket::FDataHeader& Header = Packet.Data;

    // Everything is checked before anything changes, so a bad packet leaves no trace.
    if (bHaveReceivedData)
    {
        const int32 Diff = SequenceDiff(Header.Sequence, LastReceivedSequence);
        // Only jumps ahead are tested here; late packets are sorted out below. The first data
        // packet may carry any sequence.
        if (Diff > MaxSequenceJump)
        {
            Drop(FString::Printf(TEXT("sequence %u is out of window (last received %u)"), Header.Sequence,
                                 LastReceivedSequence));
            return false;
        }
        // With 100 received last, packet 98 has Diff -2 and is looked up in bit 1. The range test
        // in front keeps the shift below 32.
        if (Diff == 0 || (Diff < 0 && -Diff <= AckHistoryBits && ((ReceivedHistory >> (-Diff - 1)) & 1u)))
        {
            ++Stats.DuplicatePackets;
            UE_LOG(LogNet, Verbose, TEXT("Ignored a duplicate of packet %u from %s"), Header.Sequence, *Describe());
            return false;
        }
        // Further back than the history reaches, a late packet cannot be told from a duplicate, so
        // both are refused.
        if (Diff < -AckHistoryBits)
        {
            Drop(FString::Printf(TEXT("packet %u is too old"), Header.Sequence), /*bWarn*/ false);
            return false;
        }
        // If 100 was acknowledged with 99 missing, the sender has already written 99 off. Taking
        // it now could deliver an unreliable bunch that was reported lost.
        if (bHaveAckedHorizon && SequenceDiff(Header.Sequence, AckedHorizon) <= 0)
        {
            // Our acknowledgement told the sender it was lost; it has sent again what mattered.
            Drop(FString::Printf(TEXT("packet %u came after it was reported lost"), Header.Sequence), /*bWarn*/ false);
            return false;
        }
    }
    if (Header.bHasAck)
    {
        if (!bHaveSentData)
        {
            Drop(TEXT("it acknowledges a packet that was never sent"));
            return false;
        }
        // NextSendSequence has not been used yet, so the last one sent is one before it. The cast
        // turns 0 - 1 into 65535.
        const uint16 LastSent = static_cast<uint16>(NextSendSequence - 1);
        if (SequenceDiff(Header.AckSequence, LastSent) > 0)
        {
            Drop(FString::Printf(TEXT("it acknowledges packet %u, beyond the last one sent (%u)"), Header.AckSequence,
                                 LastSent));
            return false;
        }
    }
    int64 Growth = 0;
    bool bCarriesNextExpected = false;
    for (const NetPacket::FWireBunch& Bunch : Packet.Bunches)
    {
        if (Bunch.Header.bReliable)
        {
            const auto It = InChannels.find(Bunch.Header.Channel);
            // A lookup that does not insert, so a refused packet creates no channel. A channel not
            // seen before expects sequence 0.
            const uint16 NextExpected = It != InChannels.end() ? It->second->NextExpected : 0;
            const int32 Diff = SequenceDiff(Bunch.Header.ReliableSequence, NextExpected);
            if (Diff >= Settings.ReliableWindow)
            {
                Drop(FString::Printf(TEXT("reliable bunch %u on channel %u is out of window (expected %u)"),
                                     Bunch.Header.ReliableSequence, Bunch.Header.Channel, NextExpected));
                return false;
            }
            // Already delivered: ProcessBunch will throw it away, so it needs no room.
            if (Diff < 0)
            {
                continue;
            }
            bCarriesNextExpected |= Diff == 0;
        }
        // An upper estimate: a part that is already in Buffered is counted here although it will
        // not be stored again.
        Growth += HeldCost(Bunch.Payload);
    }
    // Parts that arrived ahead never keep out the part they wait for: a packet with a channel's next
    // part is taken when what is held besides them leaves room (so at most twice the limit is held).
    const bool bUnblocks =
        bCarriesNextExpected && HeldReceiveBytes - BufferedAheadBytes + Growth <= Settings.MaxReceiveBufferBytes;
    // Say the limit is 1000, 900 bytes are held, 700 of them parts that arrived ahead, and the
    // packet adds 200. The total of 1100 is too much, but 900 - 700 + 200 = 400 fits, so the
    // packet is taken if it brings a next expected part.
    if (HeldReceiveBytes + Growth > Settings.MaxReceiveBufferBytes && !bUnblocks)
    {
        // Not acknowledged: the sender tries again once the owner has taken what is waiting. The
        // warning comes once for each time the buffer fills up.
        Drop(FString::Printf(TEXT("no room to hold it (%lld bytes held)"), static_cast<long long>(HeldReceiveBytes)),
             /*bWarn*/ !bReceiveBufferFull);
        bReceiveBufferFull = true;
        return false;
    }
    bReceiveBufferFull = false;

    // Has to come before the packet id is worked out and before any SendPass below, whose
    // acknowledgement should include this packet.
    RecordSequence(Header.Sequence);
    LastReceiveTime = Now;
    // After recording, the difference is zero or negative. For a packet two behind the newest,
    // adding -2 as an unsigned value wraps to a subtraction, so ids follow the sending order
    // across the 16-bit wrap.
    CurrentPacketId = LastReceivedPacketId + static_cast<uint64>(static_cast<int64>(SequenceDiff(Header.Sequence, LastReceivedSequence)));
    if (Header.bHasAck)
    {
        ProcessAck(Header.AckSequence, Header.AckBits);
    }
    for (NetPacket::FWireBunch& Bunch : Packet.Bunches)
    {
        ProcessBunch(Bunch);
    }
    // Packets without bunches are not acknowledged on their own account; otherwise two idle ends
    // would answer each other's acknowledgements without end.
    if (!Packet.Bunches.IsEmpty())
    {
        bAckOwed = true;
        if (++PacketsSinceAck >= Settings.AckEveryPackets && !Header.bClose)
        {
            SendPass(/*bClosePacket*/ false);
        }
    }
    // Done last, so that bunches in the closing packet still reach Received, which CloseWith
    // leaves alone.
    if (Header.bClose)
    {
        UE_LOG(LogNet, Log, TEXT("Connection to %s closed by the remote end"), *Describe());
        CloseWith(ENetCloseReason::RemoteClose);
    }
    return true;
}

// Bit N of ReceivedHistory stands for the packet N + 1 before LastReceivedSequence. The caller has
// already ruled out duplicates and packets older than the history.
void FNetPacketConnection::RecordSequence(uint16 Sequence)
{
    if (!bHaveReceivedData)
    {
        bHaveReceivedData = true;
        LastReceivedSequence = Sequence;
        // Far enough from 0 that the packets just before it count below it.
        LastReceivedPacketId = (uint64(1) << 32) + Sequence;
        ReceivedHistory = 0;
        return;
    }
    const int32 Diff = SequenceDiff(Sequence, LastReceivedSequence);
    if (Diff > 0)
    {
        // The history moves up by Diff, and bit Diff - 1 marks the packet that was newest before.
        // Going from 10 to 13 sets bit 2 for packet 10 and leaves bits 1 and 0 clear for 11 and
        // 12. The 64-bit type keeps a shift by 32 defined.
        const uint64 Shifted = Diff > AckHistoryBits ? 0 : ((static_cast<uint64>(ReceivedHistory) << Diff) |
                                                            (1ull << (Diff - 1)));
        ReceivedHistory = static_cast<uint32>(Shifted);
        LastReceivedSequence = Sequence;
        LastReceivedPacketId += static_cast<uint64>(Diff);
    }
    else if (Diff < 0)
    {
        // Fills a gap: with 13 as the newest, a late 12 sets bit 0.
        ReceivedHistory |= 1u << (-Diff - 1);
    }
}

// Settles each record up to AckSequence as arrived or lost. With AckSequence 50 and AckBits 101 in
// binary, packets 50, 49 and 47 arrived, 48 is lost and 51 goes on waiting. An older
// acknowledgement that comes late finds those records gone.
void FNetPacketConnection::ProcessAck(uint16 AckSequence, uint32 AckBits)
{
    // Collects the channels to trim, so one touched by several packets is trimmed once at the end.
    std::set<uint32> Touched;
    // The records still waiting keep their order and move to the front, the others are dropped.
    size_t NumWaiting = 0;
    for (size_t Index = 0; Index < SentPackets.size(); ++Index)
    {
        std::unique_ptr<FSentPacket>& Record = SentPackets[Index];
        const int32 Diff = SequenceDiff(AckSequence, Record->Sequence);
        if (Diff < 0)
        {
            if (NumWaiting != Index) SentPackets[NumWaiting] = std::move(Record);
            ++NumWaiting;
            continue;
        }
        const bool bAcked = Diff == 0 || (Diff <= AckHistoryBits && ((AckBits >> (Diff - 1)) & 1u));
        if (bAcked)
        {
            if (!Record->Reliable.empty())
            {
                OnReliablePacketAcked();
            }
            SettleNotices(*Record, /*bDelivered*/ true);
            for (const auto& [ChannelIndex, Sequence] : Record->Reliable)
            {
                FOutPiece* Piece = FindPiece(ChannelIndex, Sequence);
                // A part may have gone out in several packets. The first acknowledgement counts,
                // so NumUnackedReliable goes down once for it.
                if (Piece && !Piece->bAcked)
                {
                    Piece->bAcked = true;
                    --NumUnackedReliable;
                    Touched.insert(ChannelIndex);
                }
            }
        }
        else
        {
            // A later packet arrived and this one did not: lost (the receiver refuses it from now on).
            // Its reliable parts go again on their own timers, or at once when it fell out of the
            // history long ago.
            ++Stats.PacketsLost;
            SettleNotices(*Record, /*bDelivered*/ false);
            if (!Record->Reliable.empty() && !Record->bOverdue)
            {
                OnReliablePacketLost();
            }
            for (const auto& [ChannelIndex, Sequence] : Record->Reliable)
            {
                FOutPiece* Piece = FindPiece(ChannelIndex, Sequence);
                if (Piece && !Piece->bAcked && Piece->LastPacket == Record->Sequence && Diff > AckHistoryBits)
                {
                    Piece->bResendNow = true;
                }
            }
        }
    }
    // The first NumWaiting slots hold the records kept; those after them are settled or have been
    // moved from.
    SentPackets.erase(SentPackets.begin() + static_cast<std::ptrdiff_t>(NumWaiting), SentPackets.end());
    bool bAnyEmptied = false;
    for (const uint32 ChannelIndex : Touched)
    {
        FOutChannel& Channel = *OutChannels[ChannelIndex];
        PopAckedPieces(Channel);
        bAnyEmptied |= Channel.Pieces.empty();
    }
    if (bAnyEmptied)
    {
        // A channel without parts must leave the list, since HasUnackedReliable takes being listed
        // as proof of waiting parts.
        std::erase_if(ActiveOutChannels, [this](uint32 ChannelIndex) { return OutChannels[ChannelIndex]->Pieces.empty(); });
    }
}

// Unreliable bunches are passed on as they come. Reliable parts are delivered strictly by
// sequence, with those that arrive early held in Buffered.
void FNetPacketConnection::ProcessBunch(NetPacket::FWireBunch& Bunch)
{
    if (IsClosed())
    {
        return;
    }
    std::unique_ptr<FInChannel>& Slot = InChannels[Bunch.Header.Channel];
    if (!Slot)
    {
        Slot = std::make_unique<FInChannel>();
    }
    FInChannel& Channel = *Slot;
    if (!Bunch.Header.bReliable)
    {
        ReceiveUnreliable(Bunch.Header.Channel, Channel, Bunch);
        return;
    }

    const uint16 Sequence = Bunch.Header.ReliableSequence;
    const int32 Diff = SequenceDiff(Sequence, Channel.NextExpected);
    if (Diff < 0 || (Diff > 0 && Channel.Buffered.count(Sequence)))
    {
        ++Stats.DuplicateBunches;
        return;
    }
    FInPiece Piece;
    Piece.Payload = std::move(Bunch.Payload);
    Piece.PayloadBits = Bunch.PayloadBits;
    Piece.bPartial = Bunch.Header.bPartial;
    Piece.bInitial = Bunch.Header.bPartialInitial;
    Piece.bFinal = Bunch.Header.bPartialFinal;
    if (Diff > 0)
    {
        // BufferedAheadBytes is the share of HeldReceiveBytes that HandleData may leave out when a
        // missing part arrives, so the two must change together.
        HeldReceiveBytes += HeldCost(Piece.Payload);
        BufferedAheadBytes += HeldCost(Piece.Payload);
        Channel.Buffered.emplace(Sequence, std::move(Piece));
        return;
    }

    DeliverReliablePiece(Bunch.Header.Channel, Channel, std::move(Piece));
    ++Channel.NextExpected;
    // Looked up by sequence and not taken from the front of the map, which sorts 0 before 65535
    // when the numbers wrap. With 5 expected and 6 and 7 held, the arrival of 5 delivers all three
    // and leaves 8 expected.
    for (auto It = Channel.Buffered.find(Channel.NextExpected); It != Channel.Buffered.end();
         It = Channel.Buffered.find(Channel.NextExpected))
    {
        FInPiece Next = std::move(It->second);
        Channel.Buffered.erase(It);
        HeldReceiveBytes -= HeldCost(Next.Payload);
        BufferedAheadBytes -= HeldCost(Next.Payload);
        DeliverReliablePiece(Bunch.Header.Channel, Channel, std::move(Next));
        ++Channel.NextExpected;
    }
}

// Also used when a bunch is complete, after its bytes have been copied out. The size has to be
// read before Reset. bSkipping is left to the caller.
void FNetPacketConnection::DiscardAssembly(FAssembly& Assembly)
{
    HeldReceiveBytes -= Assembly.Writer.GetNumBytes();
    Assembly.Writer.Reset();
    Assembly.bActive = false;
}

// Parts arrive here in sequence order without gaps, so the initial and final flags are enough to
// join them.
void FNetPacketConnection::DeliverReliablePiece(uint32 ChannelIndex, FInChannel& Channel, FInPiece&& Piece)
{
    FAssembly& Assembly = Channel.Reliable;
    if (!Piece.bPartial)
    {
        if (Assembly.bActive)
        {
            UE_LOG(LogNet, Warning, TEXT("Discarded an unfinished partial bunch on channel %u from %s: a whole bunch followed"),
                   ChannelIndex, *Describe());
            DiscardAssembly(Assembly);
        }
        Assembly.bSkipping = false;
        Enqueue(ChannelIndex, true, std::move(Piece.Payload), Piece.PayloadBits);
        return;
    }
    if (Piece.bInitial)
    {
        if (Assembly.bActive)
        {
            UE_LOG(LogNet, Warning, TEXT("Discarded an unfinished partial bunch on channel %u from %s: a new one began"),
                   ChannelIndex, *Describe());
            DiscardAssembly(Assembly);
        }
        Assembly.bSkipping = false;
        Assembly.bActive = true;
    }
    else if (!Assembly.bActive)
    {
        // The rest of a bunch that was discarded for its size passes quietly; a stray part outside
        // such a bunch is worth a warning.
        if (!Assembly.bSkipping)
        {
            UE_LOG(LogNet, Warning, TEXT("Dropped a partial bunch part on channel %u from %s: its first part never came"),
                   ChannelIndex, *Describe());
        }
        // Skipping ends with the final part of the discarded bunch. A part that was not being
        // skipped does not start it.
        Assembly.bSkipping = Assembly.bSkipping && !Piece.bFinal;
        return;
    }

    // Tested before writing, so the writer does not grow past the limit. A bunch of exactly
    // MaxBunchBytes still passes.
    if (Assembly.Writer.GetNumBits() + Piece.PayloadBits > static_cast<int64>(Settings.MaxBunchBytes) * 8)
    {
        UE_LOG(LogNet, Warning, TEXT("Discarded a partial bunch on channel %u from %s: larger than %d bytes"),
               ChannelIndex, *Describe(), Settings.MaxBunchBytes);
        DiscardAssembly(Assembly);
        // If the part that went over the limit was the final one, nothing is left to skip.
        Assembly.bSkipping = !Piece.bFinal;
        return;
    }
    const int64 BytesBefore = Assembly.Writer.GetNumBytes();
    Assembly.Writer.WriteBitsFrom(Piece.Payload.GetData(), Piece.PayloadBits);
    // Counts how much the writer grew, not the payload's size, because parts can share a byte: 3
    // bits and then 4 bits come to 1 byte in all.
    HeldReceiveBytes += Assembly.Writer.GetNumBytes() - BytesBefore;
    if (Piece.bFinal)
    {
        // Both the bytes and the bit count must be taken before DiscardAssembly resets the writer.
        TArray<uint8> Whole = Assembly.Writer.GetBuffer();
        const int64 Bits = Assembly.Writer.GetNumBits();
        DiscardAssembly(Assembly);
        Enqueue(ChannelIndex, true, std::move(Whole), Bits);
    }
}

// Lost parts are not sent again, so a bunch is completed only if its parts arrive one after
// another under the same PartialId. If part 2 follows part 0, the bunch is given up, and its later
// parts find no open assembly and are dropped too.
void FNetPacketConnection::ReceiveUnreliable(uint32 ChannelIndex, FInChannel& Channel, NetPacket::FWireBunch& Bunch)
{
    const NetPacket::FBunchHeader& Header = Bunch.Header;
    if (!Header.bPartial)
    {
        Enqueue(ChannelIndex, false, std::move(Bunch.Payload), Bunch.PayloadBits);
        return;
    }
    FAssembly& Assembly = Channel.Unreliable;
    if (Header.bPartialInitial)
    {
        if (Assembly.bActive)
        {
            // The bunch that was open cannot be finished any more, since a channel has a single
            // unreliable assembly.
            ++Stats.UnreliableBunchesDropped;
            DiscardAssembly(Assembly);
        }
        Assembly.bActive = true;
        Assembly.PartialId = Header.PartialId;
        Assembly.NextIndex = 0;
    }
    else if (!Assembly.bActive || Assembly.PartialId != Header.PartialId || Assembly.NextIndex != Header.PartIndex)
    {
        // A part went missing on the way: the whole bunch is lost.
        if (Assembly.bActive)
        {
            // Counted when the open bunch is given up, so its remaining parts do not count it
            // again.
            ++Stats.UnreliableBunchesDropped;
            DiscardAssembly(Assembly);
        }
        UE_LOG(LogNet, Verbose, TEXT("Dropped an unreliable partial bunch on channel %u from %s: a part is missing"),
               ChannelIndex, *Describe());
        return;
    }
    if (Assembly.Writer.GetNumBits() + Bunch.PayloadBits > static_cast<int64>(Settings.MaxBunchBytes) * 8)
    {
        UE_LOG(LogNet, Warning, TEXT("Discarded a partial bunch on channel %u from %s: larger than %d bytes"),
               ChannelIndex, *Describe(), Settings.MaxBunchBytes);
        ++Stats.UnreliableBunchesDropped;
        DiscardAssembly(Assembly);
        return;
    }
    const int64 BytesBefore = Assembly.Writer.GetNumBytes();
    Assembly.Writer.WriteBitsFrom(Bunch.Payload.GetData(), Bunch.PayloadBits);
    HeldReceiveBytes += Assembly.Writer.GetNumBytes() - BytesBefore;
    ++Assembly.NextIndex;
    if (Header.bPartialFinal)
    {
        TArray<uint8> Whole = Assembly.Writer.GetBuffer();
        const int64 Bits = Assembly.Writer.GetNumBits();
        DiscardAssembly(Assembly);
        Enqueue(ChannelIndex, false, std::move(Whole), Bits);
    }
}

void FNetPacketConnection::Enqueue(uint32 ChannelIndex, bool bReliable, TArray<uint8>&& Data, int64 NumBits)
{
    FNetBunch& Bunch = Received.emplace_back();
    Bunch.ChannelIndex = ChannelIndex;
    Bunch.bReliable = bReliable;
    // The packet being handled now. For a bunch joined from parts that is the packet which
    // completed it, and for a part held ahead it is the one that filled the gap.
    Bunch.PacketId = CurrentPacketId;
    Bunch.Data = std::move(Data);
    Bunch.NumBits = NumBits;
    HeldReceiveBytes += HeldCost(Bunch.Data);
    ++Stats.BunchesReceived;
}

// Goes on working after the connection has closed. Taking a bunch makes room for packets that
// HandleData would otherwise refuse. The cost is read from OutBunch, where the data has just
// moved.
bool FNetPacketConnection::PopReceivedBunch(FNetBunch& OutBunch)
{
    if (Received.empty())
    {
        return false;
    }
    OutBunch = std::move(Received.front());
    Received.pop_front();
    HeldReceiveBytes -= HeldCost(OutBunch.Data);
    return true;
}

