#pragma once

#include "Connection/NetPacketFormat.h"
#include "Connection/NetSessionCrypto.h"
#include "Logging/LogCapture.h"
#include "Net/LoopbackTransport.h"
#include "Net/NetPacketConnection.h"
#include "Net/NetPlayerIdentity.h"
#include "Serialization/BitWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace NetTest
{
inline constexpr uint16 ServerPort = 7777;
inline constexpr float FrameSeconds = 1.0f / 60.0f;

// Nonces that are the same on every run.
inline std::function<uint64()> CountingNonces(uint64 Start)
{
    return [Next = Start]() mutable { return Next++; };
}

// A payload that names its channel and its place in the channel's order, padded to Size bytes
// with a pattern that depends on both, so any mix-up shows.
inline TArray<uint8> MakePayload(uint32 Channel, uint32 Index, int32 Size)
{
    TArray<uint8> Bytes;
    Bytes.AddZeroed(Size < 8 ? 8 : Size);
    for (int32 I = 0; I < 4; ++I)
    {
        Bytes[I] = static_cast<uint8>(Channel >> (8 * I));
        Bytes[4 + I] = static_cast<uint8>(Index >> (8 * I));
    }
    for (int32 I = 8; I < Bytes.Num(); ++I)
    {
        Bytes[I] = static_cast<uint8>(I * 31 + Channel * 7 + Index * 13);
    }
    return Bytes;
}

inline uint32 PayloadIndex(const FNetBunch& Bunch)
{
    uint32 Index = 0;
    for (int32 I = 0; I < 4 && 4 + I < Bunch.Data.Num(); ++I)
    {
        Index |= static_cast<uint32>(Bunch.Data[4 + I]) << (8 * I);
    }
    return Index;
}

inline int32 CountLogNetWarnings(const FLogCapture& Capture)
{
    int32 Count = 0;
    for (const FCapturedLogMessage& Message : Capture.GetMessages(FName(TEXT("LogNet"))))
    {
        Count += Message.Verbosity == ELogVerbosity::Warning ? 1 : 0;
    }
    return Count;
}

// A client and a server connection over one loopback network, stepped frame by frame: each step
// pumps the network, hands the datagrams to the connections, ticks both and collects what they
// received.
class FConnectionPair
{
public:
    FLoopbackNetwork Network;
    FLoopbackTransport ServerTransport{Network};
    FLoopbackTransport ClientTransport{Network};
    FNetConnectionSettings ServerSettings;
    FNetConnectionSettings ClientSettings;
    std::unique_ptr<FNetPacketConnection> Server;
    std::unique_ptr<FNetPacketConnection> Client;
    std::vector<FNetBunch> ServerReceived;
    std::vector<FNetBunch> ClientReceived;
    // When false, received bunches stay queued in the connections.
    bool bDrain = true;

    FConnectionPair()
    {
        ServerSettings.NonceSource = CountingNonces(1000);
        ClientSettings.NonceSource = CountingNonces(2000);
    }

    // Starts the client; the server connection appears when the link comes up.
    void Start()
    {
        EXPECT_TRUE(ServerTransport.Listen(ServerPort));
        const FNetPeerId Peer = ClientTransport.Connect(TEXT("127.0.0.1"), ServerPort);
        Client = std::make_unique<FNetPacketConnection>(ClientTransport, Peer, ENetConnectionRole::Client, ClientSettings);
    }

    // Starts and steps until both ends are connected.
    void Connect()
    {
        Start();
        ASSERT_TRUE(StepUntil([this] { return Server && Server->IsConnected() && Client->IsConnected(); }, 200));
    }

    void Step(float DeltaSeconds = FrameSeconds)
    {
        Network.Pump();
        Route(ServerTransport, /*bServer*/ true);
        Route(ClientTransport, /*bServer*/ false);
        if (Server)
        {
            Server->Tick(DeltaSeconds);
        }
        if (Client)
        {
            Client->Tick(DeltaSeconds);
        }
        if (bDrain)
        {
            Drain();
        }
    }

    void Drain()
    {
        for (FNetBunch Bunch; Server && Server->PopReceivedBunch(Bunch);)
        {
            ServerReceived.push_back(std::move(Bunch));
        }
        for (FNetBunch Bunch; Client && Client->PopReceivedBunch(Bunch);)
        {
            ClientReceived.push_back(std::move(Bunch));
        }
    }

    bool StepUntil(const std::function<bool()>& Done, int32 MaxSteps, float DeltaSeconds = FrameSeconds)
    {
        for (int32 StepIndex = 0; StepIndex < MaxSteps; ++StepIndex)
        {
            if (Done())
            {
                return true;
            }
            Step(DeltaSeconds);
        }
        return Done();
    }

    void Steps(int32 Count, float DeltaSeconds = FrameSeconds)
    {
        for (int32 StepIndex = 0; StepIndex < Count; ++StepIndex)
        {
            Step(DeltaSeconds);
        }
    }

private:
    void Route(FLoopbackTransport& Transport, bool bServer)
    {
        for (FNetTransportEvent Event; Transport.Poll(Event);)
        {
            std::unique_ptr<FNetPacketConnection>& Connection = bServer ? Server : Client;
            switch (Event.Type)
            {
            case ENetTransportEventType::Connected:
                if (bServer && !Server)
                {
                    Server = std::make_unique<FNetPacketConnection>(ServerTransport, Event.PeerId,
                                                                    ENetConnectionRole::Server, ServerSettings);
                }
                break;
            case ENetTransportEventType::Datagram:
                if (Connection)
                {
                    Connection->ReceivePacket(Event.Data.GetData(), Event.Data.Num());
                }
                break;
            case ENetTransportEventType::Disconnected:
                if (Connection)
                {
                    Connection->NotifyTransportDisconnected();
                }
                break;
            }
        }
    }
};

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

    // A body sealed with the session keys, as the next packet of this end.
    TArray<uint8> Seal(const FBitWriter& Body)
    {
        TArray<uint8> Sealed;
        EXPECT_TRUE(Cipher.Seal(NetPacket::DataTypeByte, Body.GetData(), static_cast<int32>(Body.GetNumBytes()), Sealed));
        return Sealed;
    }

    // The body of a data packet with the next sequence number, no acknowledgement, and these bunches.
    FBitWriter DataBody(const std::vector<std::pair<NetPacket::FBunchHeader, TArray<uint8>>>& Bunches, bool bClose = false)
    {
        NetPacket::FDataHeader Header;
        Header.Sequence = NextSequence++;
        Header.bClose = bClose;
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
