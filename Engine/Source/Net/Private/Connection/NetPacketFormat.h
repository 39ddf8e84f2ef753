#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "Serialization/BitWriter.h"

#include <array>

// The layout of the datagrams FNetPacketConnection exchanges, as bits (least significant first):
//
//   type            3 bits: Hello, Welcome, Refuse, Data or Proof
//   Hello           magic 32, protocol version 32, client nonce 64, client exchange key 256
//   Welcome         magic 32, protocol version 32, client nonce 64, server nonce 64,
//                   server exchange key 256, challenge 256
//   Refuse          magic 32, protocol version 32, client nonce 64, reason 8
//   Proof           magic 32, protocol version 32, client nonce 64, server nonce 64,
//                   identity key 256, signature 512 (of the transcript, NetCrypto::MakeTranscript)
//   Data            the type, zero bits to the end of the first byte, the packet counter (64 bits),
//                   then the body sealed with the session keys and its tag (NetCrypto::FSessionCipher).
//
// The body of a data packet, once opened:
//                   sequence 16, has-ack 1, ack sequence 16, ack bits 32, close 1,
//                   then bunches, each preceded by a 1 bit, and a final 0 bit:
//     channel       packed
//     reliable      1, and when set the reliable sequence 16
//     partial       1, and when set: initial 1, final 1, and for unreliable parts the partial id 16
//                   and the part index (packed)
//     payload       its length in bits (packed), then the bits
//   zero bits up to the end of the last byte.
//
// ReadPacket and ReadDataBody only check the structure; what a packet means to a connection
// (session, windows, acknowledgements) is the connection's to judge.
namespace NetPacket
{
inline constexpr uint32 HandshakeMagic = 0x544E5754u;

enum class EPacketType : uint8
{
    Hello = 0,
    Welcome = 1,
    Refuse = 2,
    Data = 3,
    Proof = 4,
};
inline constexpr uint32 NumPacketTypes = 5;
// The first byte of every data packet.
inline constexpr uint8 DataTypeByte = static_cast<uint8>(EPacketType::Data);

enum class ERefuseReason : uint8
{
    VersionMismatch = 1,
    // The proof of identity did not verify.
    IdentityNotProven = 2,
};

struct FHandshake
{
    uint32 Version = 0;
    uint64 ClientNonce = 0;
    uint64 ServerNonce = 0;
    uint8 RefuseReason = 0;
    // Hello: the client's exchange key; Welcome: the server's.
    std::array<uint8, 32> ExchangeKey{};
    std::array<uint8, 32> Challenge{};
    std::array<uint8, 32> IdentityKey{};
    std::array<uint8, 64> Signature{};
};

struct FDataHeader
{
    uint16 Sequence = 0;
    bool bHasAck = false;
    uint16 AckSequence = 0;
    uint32 AckBits = 0;
    bool bClose = false;
};

struct FBunchHeader
{
    uint32 Channel = 0;
    bool bReliable = false;
    uint16 ReliableSequence = 0;
    bool bPartial = false;
    bool bPartialInitial = false;
    bool bPartialFinal = false;
    uint16 PartialId = 0;
    uint32 PartIndex = 0;
};

struct FWireBunch
{
    FBunchHeader Header;
    TArray<uint8> Payload;
    uint32 PayloadBits = 0;
};

struct FPacketLimits
{
    int32 MaxPacketBytes = 1024;
    int32 MaxChannels = 4096;
};

struct FPacket
{
    EPacketType Type = EPacketType::Data;
    FHandshake Handshake;
    FDataHeader Data;
    TArray<FWireBunch> Bunches;
};

// The fixed part of a data packet's body.
inline constexpr int64 DataHeaderBits = 16 + 1 + 16 + 32 + 1;
// The most a bunch header can take, the bit announcing it included.
inline constexpr int64 MaxBunchHeaderBits = 1 + 40 + 1 + 16 + 1 + 2 + 16 + 40 + 40;

// The bits of a packed value.
int64 PackedBits(uint64 Value);
// The bits a bunch takes in a packet, the bit announcing it and its payload included.
int64 BunchBits(const FBunchHeader& Header, uint32 PayloadBits);

// Reads one datagram. False, with the reason, when it is malformed. Of a data packet only the type
// is read (Out.Type): its body is read by ReadDataBody once it is opened.
bool ReadPacket(const uint8* Bytes, int32 NumBytes, const FPacketLimits& Limits, FPacket& Out, FString& OutError);
// Reads the opened body of a data packet into Out.Data and Out.Bunches.
bool ReadDataBody(const uint8* Bytes, int32 NumBytes, const FPacketLimits& Limits, FPacket& Out, FString& OutError);

void WriteHandshake(FBitWriter& Writer, EPacketType Type, const FHandshake& Handshake);
void WriteDataHeader(FBitWriter& Writer, const FDataHeader& Header);
void WriteBunch(FBitWriter& Writer, const FBunchHeader& Header, const uint8* Payload, uint32 PayloadBits);
// The same bunch, its header's fields written one by one (WriteBunch writes most headers at once).
void WriteBunchByFields(FBitWriter& Writer, const FBunchHeader& Header, const uint8* Payload, uint32 PayloadBits);
// The 0 bit after the last bunch and the padding of the last byte.
void WriteEnd(FBitWriter& Writer);
}
