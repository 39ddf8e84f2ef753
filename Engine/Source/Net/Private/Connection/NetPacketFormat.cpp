/*
 * Turns handshake and data packets into bits and back. A data body is built by WriteDataHeader,
 * then WriteBunch for each bunch, then WriteEnd; BunchBits tells beforehand how much room a bunch
 * needs. Reading takes two steps because a data packet is sealed: ReadPacket parses a handshake
 * whole but only recognises a data packet, and ReadDataBody parses the body once the caller has
 * opened it. Writers and readers repeat the same field order and conditions, so a change on one
 * side has to be made on the other, and for bunches in BunchBits too.
 */
#include "Connection/NetPacketFormat.h"

#include "Connection/NetSessionCrypto.h"
#include "Serialization/BitReader.h"

#include <algorithm>

namespace NetPacket
{
// Each 8-bit group carries 7 bits of the value, so 127 takes 8 bits and 128 takes 16. The count
// starts at one because zero still takes a group.
int64 PackedBits(uint64 Value)
{
    int64 Groups = 1;
    while (Value >>= 7)
    {
        ++Groups;
    }
    return Groups * 8;
}

// Follows the branches of WriteBunchByFields without writing. A whole reliable bunch on channel 3
// with 100 payload bits takes 1 + 8 + 1 + 1 + 16 + 8 + 100 = 135 bits.
int64 BunchBits(const FBunchHeader& Header, uint32 PayloadBits)
{
    int64 Bits = 1 + PackedBits(Header.Channel) + 1 + 1;
    if (Header.bReliable)
    {
        Bits += 16;
    }
    if (Header.bPartial)
    {
        Bits += 2;
        // Only unreliable parts carry a partial id and an index; a reliable part has its 16-bit
        // sequence instead, counted above.
        if (!Header.bReliable)
        {
            Bits += 16 + PackedBits(Header.PartIndex);
        }
    }
    return Bits + PackedBits(PayloadBits) + PayloadBits;
}

// The order within each case is the one ReadHandshake expects. A Hello comes to 3 + 32 + 32 + 64 +
// 256 = 387 bits, which the final alignment pads to 49 bytes.
void WriteHandshake(FBitWriter& Writer, EPacketType Type, const FHandshake& Handshake)
{
    Writer.WriteInt(static_cast<uint32>(Type), NumPacketTypes);
    Writer.WriteBits(HandshakeMagic, 32);
    Writer.WriteBits(Handshake.Version, 32);
    Writer.WriteBits(Handshake.ClientNonce, 64);
    switch (Type)
    {
    case EPacketType::Hello:
        Writer.WriteBitsFrom(Handshake.ExchangeKey.data(), 256);
        break;
    case EPacketType::Welcome:
        Writer.WriteBits(Handshake.ServerNonce, 64);
        Writer.WriteBitsFrom(Handshake.ExchangeKey.data(), 256);
        Writer.WriteBitsFrom(Handshake.Challenge.data(), 256);
        break;
    case EPacketType::Refuse:
        Writer.WriteBits(Handshake.RefuseReason, 8);
        break;
    case EPacketType::Proof:
        Writer.WriteBits(Handshake.ServerNonce, 64);
        Writer.WriteBitsFrom(Handshake.IdentityKey.data(), 256);
        Writer.WriteBitsFrom(Handshake.Signature.data(), 512);
        break;
    case EPacketType::Data:
        break;
    }
    Writer.WriteAlign();
}

// The ack fields are written even when bHasAck is false, which keeps the header at the fixed 66
// bits that DataHeaderBits states.
void WriteDataHeader(FBitWriter& Writer, const FDataHeader& Header)
{
    Writer.WriteBits(Header.Sequence, 16);
    Writer.WriteBit(Header.bHasAck);
    Writer.WriteBits(Header.AckSequence, 16);
    Writer.WriteBits(Header.AckBits, 32);
    Writer.WriteBit(Header.bClose);
}

namespace
{
// The values whose packed form (FBitWriter::PackInt) takes at most two bytes.
constexpr uint32 TwoBytePackedLimit = 1u << 14;
}

void WriteBunch(FBitWriter& Writer, const FBunchHeader& Header, const uint8* Payload, uint32 PayloadBits)
{
    // Most bunches: whole, on a channel and of a size below 2^14. Their header (at most 51 bits) is
    // put together and written at once: the same bits as WriteBunchByFields writes.
    if (!Header.bPartial && Header.Channel < TwoBytePackedLimit && PayloadBits < TwoBytePackedLimit)
    {
        uint64 Bits = 1;
        // Both the count so far and the position of the next field. For an unreliable bunch on
        // channel 3 with 100 payload bits, the channel goes to bits 1 to 8, the reliable flag to
        // bit 9, the partial flag to bit 10 and the length to bits 11 to 18, 19 bits in all.
        int32 NumBits = 1;
        // Set by each PackInt call to the bytes its value took, one or two here, so it must be
        // added to NumBits before the next call.
        int32 FieldBytes = 0;
        Bits |= FBitWriter::PackInt(Header.Channel, FieldBytes) << NumBits;
        NumBits += 8 * FieldBytes;
        Bits |= static_cast<uint64>(Header.bReliable ? 1 : 0) << NumBits;
        ++NumBits;
        if (Header.bReliable)
        {
            Bits |= static_cast<uint64>(Header.ReliableSequence) << NumBits;
            NumBits += 16;
        }
        // Not partial: a zero bit.
        ++NumBits;
        Bits |= FBitWriter::PackInt(PayloadBits, FieldBytes) << NumBits;
        NumBits += 8 * FieldBytes;
        Writer.WriteBits(Bits, NumBits);
        Writer.WriteBitsFrom(Payload, PayloadBits);
        return;
    }
    WriteBunchByFields(Writer, Header, Payload, PayloadBits);
}

// Can write any bunch, and gets from WriteBunch the partial ones and those whose channel or length
// is 2^14 or more. Both paths must give the same bits, since ReadData has a single way of reading
// them.
void WriteBunchByFields(FBitWriter& Writer, const FBunchHeader& Header, const uint8* Payload, uint32 PayloadBits)
{
    Writer.WriteBit(true);
    Writer.WriteIntPacked(Header.Channel);
    Writer.WriteBit(Header.bReliable);
    if (Header.bReliable)
    {
        Writer.WriteBits(Header.ReliableSequence, 16);
    }
    Writer.WriteBit(Header.bPartial);
    if (Header.bPartial)
    {
        Writer.WriteBit(Header.bPartialInitial);
        Writer.WriteBit(Header.bPartialFinal);
        if (!Header.bReliable)
        {
            Writer.WriteBits(Header.PartialId, 16);
            Writer.WriteIntPacked(Header.PartIndex);
        }
    }
    Writer.WriteIntPacked(PayloadBits);
    Writer.WriteBitsFrom(Payload, PayloadBits);
}

// Call it once, after the last bunch: without the 0 bit ReadData would take what follows for
// another bunch. A body with no bunches is 66 + 1 = 67 bits, padded to 9 bytes.
void WriteEnd(FBitWriter& Writer)
{
    Writer.WriteBit(false);
    Writer.WriteAlign();
}

namespace
{
// Whatever follows the last field must be the zero padding of the last byte, and nothing more.
bool CheckTail(FBitReader& Reader, FString& OutError)
{
    // Padding is at most 7 bits, so a whole byte left over is refused even if it is zero. A 9-byte
    // body with no bunches leaves 72 - 67 = 5 bits, which must read as zero.
    const int64 Left = Reader.GetBitsLeft();
    if (Left >= 8 || (Left > 0 && Reader.ReadBits(static_cast<int32>(Left)) != 0))
    {
        OutError = TEXT("data after the end of the packet");
        return false;
    }
    return true;
}

// The version is stored but not compared, so judging it is left to the caller; the remaining
// fields are read by the same layout whatever it says.
bool ReadHandshake(FBitReader& Reader, EPacketType Type, FPacket& Out, FString& OutError)
{
    if (static_cast<uint32>(Reader.ReadBits(32)) != HandshakeMagic)
    {
        // A packet that ends within the magic can land here too, so the reader's error state
        // chooses the message.
        OutError = Reader.IsError() ? TEXT("truncated handshake") : TEXT("not a handshake of this protocol");
        return false;
    }
    Out.Handshake.Version = static_cast<uint32>(Reader.ReadBits(32));
    FHandshake& Handshake = Out.Handshake;
    Handshake.ClientNonce = Reader.ReadBits(64);
    switch (Type)
    {
    case EPacketType::Hello:
        Reader.ReadBitsTo(Handshake.ExchangeKey.data(), 256);
        break;
    case EPacketType::Welcome:
        Handshake.ServerNonce = Reader.ReadBits(64);
        Reader.ReadBitsTo(Handshake.ExchangeKey.data(), 256);
        Reader.ReadBitsTo(Handshake.Challenge.data(), 256);
        break;
    case EPacketType::Refuse:
        Handshake.RefuseReason = static_cast<uint8>(Reader.ReadBits(8));
        break;
    case EPacketType::Proof:
        Handshake.ServerNonce = Reader.ReadBits(64);
        Reader.ReadBitsTo(Handshake.IdentityKey.data(), 256);
        Reader.ReadBitsTo(Handshake.Signature.data(), 512);
        break;
    case EPacketType::Data:
        break;
    }
    // The reads above are not checked one by one: running out of bits leaves the reader in error,
    // which is tested once here before success can be reported.
    if (Reader.IsError())
    {
        OutError = TEXT("truncated handshake");
        return false;
    }
    return CheckTail(Reader, OutError);
}

// Fills Out as it goes, so after a failure Out may hold the header and the bunches that came
// before the bad one. Use it only when the result is true.
bool ReadData(FBitReader& Reader, const FPacketLimits& Limits, FPacket& Out, FString& OutError)
{
    FDataHeader& Header = Out.Data;
    Header.Sequence = static_cast<uint16>(Reader.ReadBits(16));
    Header.bHasAck = Reader.ReadBit();
    Header.AckSequence = static_cast<uint16>(Reader.ReadBits(16));
    Header.AckBits = static_cast<uint32>(Reader.ReadBits(32));
    Header.bClose = Reader.ReadBit();
    if (Reader.IsError())
    {
        OutError = TEXT("truncated header");
        return false;
    }

    // Each bunch takes at least a dozen bits, so the packet's own size bounds their number.
    while (Reader.ReadBit())
    {
        FWireBunch Bunch;
        FBunchHeader& BunchHeader = Bunch.Header;
        BunchHeader.Channel = Reader.ReadIntPacked();
        BunchHeader.bReliable = Reader.ReadBit();
        if (BunchHeader.bReliable)
        {
            BunchHeader.ReliableSequence = static_cast<uint16>(Reader.ReadBits(16));
        }
        BunchHeader.bPartial = Reader.ReadBit();
        if (BunchHeader.bPartial)
        {
            BunchHeader.bPartialInitial = Reader.ReadBit();
            BunchHeader.bPartialFinal = Reader.ReadBit();
            if (!BunchHeader.bReliable)
            {
                BunchHeader.PartialId = static_cast<uint16>(Reader.ReadBits(16));
                BunchHeader.PartIndex = Reader.ReadIntPacked();
            }
        }
        Bunch.PayloadBits = Reader.ReadIntPacked();
        // Tested before any field is judged, so that a header cut short is reported as such and
        // not as a bad channel or length.
        if (Reader.IsError())
        {
            OutError = TEXT("truncated bunch header");
            return false;
        }
        // Channels run from 0 to MaxChannels - 1: with the default of 4096, channel 4095 passes
        // and 4096 is refused.
        if (BunchHeader.Channel >= static_cast<uint32>(Limits.MaxChannels))
        {
            OutError = FString::Printf(TEXT("channel %u is out of range"), BunchHeader.Channel);
            return false;
        }
        // An unreliable part must be marked initial exactly when its index is 0. Reliable parts
        // carry no index, so there is nothing to compare for them.
        if (BunchHeader.bPartial && !BunchHeader.bReliable &&
            BunchHeader.bPartialInitial != (BunchHeader.PartIndex == 0))
        {
            OutError = TEXT("inconsistent partial bunch");
            return false;
        }
        // Must come before the allocation, so that the array is bounded by the bits really present
        // and not by the length the packet claims.
        if (static_cast<int64>(Bunch.PayloadBits) > Reader.GetBitsLeft())
        {
            OutError = FString::Printf(TEXT("a bunch of %u bits runs past the end of the packet"), Bunch.PayloadBits);
            return false;
        }
        // Rounds up to whole bytes: 10 bits take (10 + 7) / 8 = 2 bytes, and 0 bits take none.
        Bunch.Payload.AddZeroed(static_cast<int32>((Bunch.PayloadBits + 7) / 8));
        Reader.ReadBitsTo(Bunch.Payload.GetData(), Bunch.PayloadBits);
        Out.Bunches.Add(std::move(Bunch));
    }
    // The loop also ends when the bits run out where the next announcing bit was due; the error
    // state tells that from a real final 0 bit.
    if (Reader.IsError())
    {
        OutError = TEXT("truncated bunch list");
        return false;
    }
    return CheckTail(Reader, OutError);
}
}

// For a data packet, true means only that the first byte and the minimum length fit: the counter,
// the tag and the body have not been looked at, and Out.Data keeps its defaults.
bool ReadPacket(const uint8* Bytes, int32 NumBytes, const FPacketLimits& Limits, FPacket& Out, FString& OutError)
{
    Out = FPacket();
    if (!Bytes || NumBytes <= 0)
    {
        OutError = TEXT("empty packet");
        return false;
    }
    if (NumBytes > Limits.MaxPacketBytes)
    {
        OutError = FString::Printf(TEXT("oversized packet of %d bytes (at most %d)"), NumBytes, Limits.MaxPacketBytes);
        return false;
    }
    FBitReader Reader(Bytes, static_cast<int64>(NumBytes) * 8);
    Out.Type = static_cast<EPacketType>(Reader.ReadInt(NumPacketTypes));
    if (Out.Type == EPacketType::Data)
    {
        // The smallest sealed packet is 1 + 8 + 16 = 25 bytes, with an empty body.
        if (NumBytes < NetCrypto::SealOverheadBytes)
        {
            OutError = TEXT("truncated header");
            return false;
        }
        // The type fills only the low bits of the byte. 0x0B also reads as Data, since its low
        // bits are 3, but it is refused because the rest of the byte must be zero.
        if (Bytes[0] != DataTypeByte)
        {
            OutError = TEXT("data after the type of a data packet");
            return false;
        }
        return true;
    }
    return ReadHandshake(Reader, Out.Type, Out, OutError);
}

// Expects the plain body that FSessionCipher::Open gives, not the datagram. Out is reset, which
// leaves its type at the default, Data. A negative NumBytes counts as empty and fails as a
// truncated header.
bool ReadDataBody(const uint8* Bytes, int32 NumBytes, const FPacketLimits& Limits, FPacket& Out, FString& OutError)
{
    Out = FPacket();
    FBitReader Reader(Bytes, static_cast<int64>(std::max(NumBytes, 0)) * 8);
    return ReadData(Reader, Limits, Out, OutError);
}
}
