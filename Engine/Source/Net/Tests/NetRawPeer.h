#pragma once

// A hand-driven far end of a connection, for the tests and the fuzz target (no test framework here).

#include "Connection/NetPacketFormat.h"
#include "Connection/NetSessionCrypto.h"
#include "Net/LoopbackTransport.h"
#include "Net/NetPacketConnection.h"
#include "Net/NetPlayerIdentity.h"
#include "Serialization/BitWriter.h"

#include <memory>
#include <utility>
#include <vector>

namespace NetTest
{
// A hand-driven far end: raw datagrams in and out through a loopback transport, for packets no
// well-behaved connection would send. It speaks the handshake itself (as a client or as a server,
// with a player identity of its own), so that it can seal whatever bodies it likes with the session
// keys, as a hostile peer that completed the handshake could.
class FRawPeer
{
public:
    FLoopbackTransport& Transport;
    FNetPeerId PeerId = InvalidNetPeerId;
    uint16 NextSequence = 0;
    uint32 Version = FNetConnectionSettings().ProtocolVersion;
    std::shared_ptr<const FNetPlayerIdentity> Identity = FNetPlayerIdentity::Generate();
    NetCrypto::FKxKeyPair Keys;
    NetCrypto::FSessionCipher Cipher;
    uint64 ClientNonce = 0;
    uint64 ServerNonce = 0;
    NetCrypto::FKey PeerKey{};
    NetCrypto::FChallenge Challenge{};

    explicit FRawPeer(FLoopbackTransport& InTransport) : Transport(InTransport) {}

    bool Send(const FBitWriter& Writer) { return Send(Writer.GetBuffer()); }
    bool Send(const TArray<uint8>& Bytes) { return Transport.Send(PeerId, Bytes.GetData(), Bytes.Num()); }

    // Datagrams that arrived, read as packets (unreadable ones skipped); data packets are opened
    // once the session keys are there.
    std::vector<NetPacket::FPacket> Receive()
    {
        std::vector<NetPacket::FPacket> Packets;
        for (FNetTransportEvent Event; Transport.Poll(Event);)
        {
            if (Event.Type != ENetTransportEventType::Datagram)
            {
                continue;
            }
            NetPacket::FPacket Packet;
            FString Error;
            NetPacket::FPacketLimits Limits;
            Limits.MaxPacketBytes = 65536;
            if (!NetPacket::ReadPacket(Event.Data.GetData(), Event.Data.Num(), Limits, Packet, Error))
            {
                continue;
            }
            if (Packet.Type == NetPacket::EPacketType::Data)
            {
                TArray<uint8> Body;
                if (!Cipher.IsReady() || Cipher.Open(Event.Data.GetData(), Event.Data.Num(), Body) != NetCrypto::EOpenResult::Opened ||
                    !NetPacket::ReadDataBody(Body.GetData(), Body.Num(), Limits, Packet, Error))
                {
                    continue;
                }
                Packet.Type = NetPacket::EPacketType::Data;
            }
            Packets.push_back(std::move(Packet));
        }
        return Packets;
    }

    static FBitWriter Handshake(NetPacket::EPacketType Type, uint32 Version, uint64 ClientNonce, uint64 ServerNonce = 0,
                                uint8 Reason = 0)
    {
        NetPacket::FHandshake Handshake;
        Handshake.Version = Version;
        Handshake.ClientNonce = ClientNonce;
        Handshake.ServerNonce = ServerNonce;
        Handshake.RefuseReason = Reason;
        FBitWriter Writer;
        NetPacket::WriteHandshake(Writer, Type, Handshake);
        return Writer;
    }

    // Client side: a hello with this peer's exchange key.
    FBitWriter Hello(uint64 Nonce)
    {
        ClientNonce = Nonce;
        NetPacket::FHandshake Handshake;
        Handshake.Version = Version;
        Handshake.ClientNonce = Nonce;
        Handshake.ExchangeKey = Keys.Public;
        FBitWriter Writer;
        NetPacket::WriteHandshake(Writer, NetPacket::EPacketType::Hello, Handshake);
        return Writer;
    }

    // Client side: takes the server's welcome (its nonce, key and challenge) and agrees the session keys.
    bool TakeWelcome(const NetPacket::FPacket& Welcome)
    {
        ServerNonce = Welcome.Handshake.ServerNonce;
        PeerKey = Welcome.Handshake.ExchangeKey;
        Challenge = Welcome.Handshake.Challenge;
        return Cipher.InitClient(Keys, PeerKey);
    }

    // Client side: the proof that SignWith (this peer's identity by default) is the player claimed as
    // Claimed (the signer's own key by default).
    FBitWriter Proof(const FNetPlayerIdentity* SignWith = nullptr, const FNetPlayerIdentity* Claimed = nullptr)
    {
        SignWith = SignWith ? SignWith : Identity.get();
        Claimed = Claimed ? Claimed : SignWith;
        NetPacket::FHandshake Handshake;
        Handshake.Version = Version;
        Handshake.ClientNonce = ClientNonce;
        Handshake.ServerNonce = ServerNonce;
        Handshake.IdentityKey = Claimed->GetPublicKey();
        const TArray<uint8> Transcript = NetCrypto::MakeTranscript(Version, ClientNonce, ServerNonce, Keys.Public, PeerKey,
                                                                   Challenge, Handshake.IdentityKey);
        Handshake.Signature = SignWith->Sign(Transcript.GetData(), Transcript.Num());
        FBitWriter Writer;
        NetPacket::WriteHandshake(Writer, NetPacket::EPacketType::Proof, Handshake);
        return Writer;
    }

    // Server side: takes the client's hello and agrees the session keys.
    bool TakeHello(const NetPacket::FPacket& Hello)
    {
        ClientNonce = Hello.Handshake.ClientNonce;
        PeerKey = Hello.Handshake.ExchangeKey;
        return Cipher.InitServer(Keys, PeerKey);
    }

    // Server side: a welcome with this peer's exchange key and challenge.
    FBitWriter Welcome(uint64 Nonce, uint64 ForClientNonce)
    {
        ServerNonce = Nonce;
        NetPacket::FHandshake Handshake;
        Handshake.Version = Version;
        Handshake.ClientNonce = ForClientNonce;
        Handshake.ServerNonce = Nonce;
        Handshake.ExchangeKey = Keys.Public;
        Handshake.Challenge = Challenge;
        FBitWriter Writer;
        NetPacket::WriteHandshake(Writer, NetPacket::EPacketType::Welcome, Handshake);
        return Writer;
    }

    // A body sealed with the session keys, as the next packet of this end (empty without keys).
    TArray<uint8> Seal(const FBitWriter& Body)
    {
        TArray<uint8> Sealed;
        if (!Cipher.Seal(NetPacket::DataTypeByte, Body.GetData(), static_cast<int32>(Body.GetNumBytes()), Sealed))
        {
            Sealed.Reset();
        }
        return Sealed;
    }

    // The body of a data packet with the next sequence number, these bunches and no acknowledgement
    // (with bAck: one of the far end's first packet, 0).
    FBitWriter DataBody(const std::vector<std::pair<NetPacket::FBunchHeader, TArray<uint8>>>& Bunches, bool bClose = false,
                        bool bAck = false)
    {
        NetPacket::FDataHeader Header;
        Header.Sequence = NextSequence++;
        Header.bClose = bClose;
        Header.bHasAck = bAck;
        FBitWriter Writer;
        NetPacket::WriteDataHeader(Writer, Header);
        for (const auto& [BunchHeader, Payload] : Bunches)
        {
            NetPacket::WriteBunch(Writer, BunchHeader, Payload.GetData(), static_cast<uint32>(Payload.Num() * 8));
        }
        NetPacket::WriteEnd(Writer);
        return Writer;
    }

    // The same, sealed.
    TArray<uint8> Data(const std::vector<std::pair<NetPacket::FBunchHeader, TArray<uint8>>>& Bunches, bool bClose = false)
    {
        return Seal(DataBody(Bunches, bClose));
    }

    static NetPacket::FBunchHeader Reliable(uint32 Channel, uint16 Sequence)
    {
        NetPacket::FBunchHeader Header;
        Header.Channel = Channel;
        Header.bReliable = true;
        Header.ReliableSequence = Sequence;
        return Header;
    }
};
}
