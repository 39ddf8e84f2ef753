// libFuzzer entry point for everything that reads bytes from the network: the bit reader, the
// packet reader (handshakes and data bodies), and connections on both ends of a completed
// handshake. The first input byte chooses the target; the rest is its input. Built by
// scripts/fuzz.sh; with TW_FUZZ_WRITE_SEEDS set to a folder it first writes seeds there.

#include "Connection/NetPacketFormat.h"
#include "Logging/LogMacros.h"
#include "Net/LoopbackTransport.h"
#include "Net/NetLog.h"
#include "Net/NetPacketConnection.h"
#include "NetRawPeer.h"
#include "Serialization/BitReader.h"
#include "Serialization/BitWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{
[[noreturn]] void Fail()
{
    __builtin_trap();
}

// Reads whatever the data says to read next, until it runs out.
void FuzzBitReader(const uint8* Data, size_t Size)
{
    FBitReader Reader(Data, static_cast<int64>(Size) * 8);
    Reader.SetMaxStringLength(4096);
    for (int32 Step = 0; Step < 4096 && !Reader.AtEnd(); ++Step)
    {
        const int64 PosBefore = Reader.GetPosBits();
        switch (Reader.ReadBits(4))
        {
        case 0: Reader.ReadBit(); break;
        case 1: Reader.ReadBits(static_cast<int32>(Reader.ReadBits(7))); break;
        case 2:
        {
            const uint32 Max = static_cast<uint32>(Reader.ReadBits(32));
            const uint32 Value = Reader.ReadInt(Max);
            if (!Reader.IsError() && Value >= Max)
            {
                Fail();
            }
            break;
        }
        case 3: Reader.ReadIntPacked(); break;
        case 4: Reader.ReadIntPacked64(); break;
        case 5: { FString Text; Reader << Text; break; }
        case 6: { FName Name; Reader << Name; break; }
        case 7: Reader.ReadAlign(); break;
        case 8:
        {
            uint8 Buffer[64];
            Reader.ReadBitsTo(Buffer, static_cast<int64>(Reader.ReadBits(9)));
            break;
        }
        case 9: { float F; double D; Reader << F << D; break; }
        case 10: { int64 A; uint16 B; int8 C; bool E; Reader << A << B << C << E; break; }
        default: Reader.ReadBits(static_cast<int32>(Reader.ReadBits(6)) + 1); break;
        }
        if (Reader.GetPosBits() < PosBefore || Reader.GetPosBits() > Reader.GetNumBits())
        {
            Fail();
        }
    }
}

// A readable handshake, written out again, reads back the same; so does a readable data body.
void FuzzPacketReader(const uint8* Data, size_t Size)
{
    NetPacket::FPacketLimits Limits;
    const int32 NumBytes = static_cast<int32>(Size > 2048 ? 2048 : Size);
    NetPacket::FPacket Packet;
    FString Error;
    if (NetPacket::ReadPacket(Data, NumBytes, Limits, Packet, Error) && Packet.Type != NetPacket::EPacketType::Data)
    {
        FBitWriter Writer;
        NetPacket::WriteHandshake(Writer, Packet.Type, Packet.Handshake);
        NetPacket::FPacket Again;
        const NetPacket::FHandshake& A = Packet.Handshake;
        const NetPacket::FHandshake& B = Again.Handshake;
        if (!NetPacket::ReadPacket(Writer.GetData(), static_cast<int32>(Writer.GetNumBytes()), Limits, Again, Error) ||
            Again.Type != Packet.Type || A.Version != B.Version || A.ClientNonce != B.ClientNonce ||
            A.ServerNonce != B.ServerNonce || A.RefuseReason != B.RefuseReason || A.ExchangeKey != B.ExchangeKey ||
            A.Challenge != B.Challenge || A.IdentityKey != B.IdentityKey || A.Signature != B.Signature)
        {
            Fail();
        }
    }

    NetPacket::FPacket Body;
    if (!NetPacket::ReadDataBody(Data, NumBytes, Limits, Body, Error))
    {
        return;
    }
    FBitWriter Writer;
    NetPacket::WriteDataHeader(Writer, Body.Data);
    for (const NetPacket::FWireBunch& Bunch : Body.Bunches)
    {
        NetPacket::WriteBunch(Writer, Bunch.Header, Bunch.Payload.GetData(), Bunch.PayloadBits);
    }
    NetPacket::WriteEnd(Writer);
    NetPacket::FPacket Again;
    if (Writer.GetNumBytes() > Limits.MaxPacketBytes ||
        !NetPacket::ReadDataBody(Writer.GetData(), static_cast<int32>(Writer.GetNumBytes()), Limits, Again, Error) ||
        Again.Bunches.Num() != Body.Bunches.Num())
    {
        Fail();
    }
    for (int32 Index = 0; Index < Body.Bunches.Num(); ++Index)
    {
        if (Again.Bunches[Index].Payload != Body.Bunches[Index].Payload ||
            Again.Bunches[Index].PayloadBits != Body.Bunches[Index].PayloadBits)
        {
            Fail();
        }
    }
}

FNetConnectionSettings FuzzSettings()
{
    FNetConnectionSettings Settings;
    Settings.NonceSource = [Next = uint64(1)]() mutable { return Next++; };
    Settings.MaxBunchBytes = 16 * 1024;
    Settings.MaxReceiveBufferBytes = 64 * 1024;
    return Settings;
}

void DeliverTo(FLoopbackTransport& Transport, FNetPacketConnection& Connection)
{
    for (FNetTransportEvent Event; Transport.Poll(Event);)
    {
        if (Event.Type == ENetTransportEventType::Datagram)
        {
            Connection.ReceivePacket(Event.Data.GetData(), Event.Data.Num());
        }
    }
}

// One end of a completed handshake, whose far end is a hand-driven peer that seals what it is given.
struct FFuzzLink
{
    FLoopbackNetwork Network;
    FLoopbackTransport ServerTransport{Network};
    FLoopbackTransport ClientTransport{Network};
    std::unique_ptr<NetTest::FRawPeer> Raw;
    std::unique_ptr<FNetPacketConnection> Target;

    // The server end, with a hand-driven client.
    bool StartServer(const FNetConnectionSettings& Settings)
    {
        ServerTransport.Listen(7777);
        Raw = std::make_unique<NetTest::FRawPeer>(ClientTransport);
        Raw->PeerId = ClientTransport.Connect(TEXT("x"), 7777);
        Network.Pump();
        FNetTransportEvent Event;
        if (!ServerTransport.Poll(Event))
        {
            return false;
        }
        Target = std::make_unique<FNetPacketConnection>(ServerTransport, Event.PeerId, ENetConnectionRole::Server, Settings);
        while (ClientTransport.Poll(Event)) {}
        Raw->Send(Raw->Hello(1));
        Network.Pump();
        DeliverTo(ServerTransport, *Target);
        Network.Pump();
        const std::vector<NetPacket::FPacket> Welcome = Raw->Receive();
        if (Welcome.size() != 1 || !Raw->TakeWelcome(Welcome[0]))
        {
            return false;
        }
        Raw->Send(Raw->Proof());
        Network.Pump();
        DeliverTo(ServerTransport, *Target);
        Network.Pump();
        Raw->Receive();
        return Target->IsConnected();
    }

    // The client end, with a hand-driven server.
    bool StartClient(const FNetConnectionSettings& Settings)
    {
        ServerTransport.Listen(7777);
        Target = std::make_unique<FNetPacketConnection>(ClientTransport, ClientTransport.Connect(TEXT("x"), 7777),
                                                        ENetConnectionRole::Client, Settings);
        Network.Pump();
        FNetTransportEvent Event;
        if (!ServerTransport.Poll(Event))
        {
            return false;
        }
        Raw = std::make_unique<NetTest::FRawPeer>(ServerTransport);
        Raw->PeerId = Event.PeerId;
        Target->Tick(0.02f);
        Network.Pump();
        const std::vector<NetPacket::FPacket> Hello = Raw->Receive();
        if (Hello.size() != 1 || !Raw->TakeHello(Hello[0]))
        {
            return false;
        }
        Raw->Send(Raw->Welcome(9, Hello[0].Handshake.ClientNonce));
        Network.Pump();
        DeliverTo(ClientTransport, *Target);
        Network.Pump();
        Raw->Receive();
        // The server's first data packet admits the client.
        Raw->Send(Raw->Data({}));
        Network.Pump();
        DeliverTo(ClientTransport, *Target);
        return Target->IsConnected();
    }
};

// One end of a completed handshake receives the fuzzer's datagrams, each preceded by a length
// byte pair, with a tick between them: sealed by the far end as data bodies, or (the length's top
// bit set) handed over as they are (handshakes and anything else).
void FuzzConnection(const uint8* Data, size_t Size, bool bServerReceives)
{
    const FNetConnectionSettings Settings = FuzzSettings();
    FFuzzLink Link;
    if (!(bServerReceives ? Link.StartServer(Settings) : Link.StartClient(Settings)))
    {
        Fail();
    }
    FNetPacketConnection& Target = *Link.Target;
    // Something in flight, so acknowledgements have packets to refer to.
    const TArray<uint8> Payload{1, 2, 3, 4};
    Target.SendBunch(0, Payload, true);
    Target.Flush();

    size_t Pos = 0;
    while (Pos + 2 <= Size && !Target.IsClosed())
    {
        const size_t Prefix = static_cast<size_t>(Data[Pos]) | (static_cast<size_t>(Data[Pos + 1]) << 8);
        const bool bRaw = (Prefix & 0x8000) != 0;
        const size_t Length = (Prefix & 0x7FFF) % 1400;
        Pos += 2;
        const size_t Take = Length < Size - Pos ? Length : Size - Pos;
        TArray<uint8> Packet(Data + Pos, static_cast<int32>(Take));
        Pos += Take;
        if (!bRaw)
        {
            FBitWriter Body;
            Body.WriteBitsFrom(Packet.GetData(), static_cast<int64>(Packet.Num()) * 8);
            Packet = Link.Raw->Seal(Body);
        }
        Target.ReceivePacket(Packet.GetData(), Packet.Num());
        Target.Tick(0.01f);
        for (FNetBunch Bunch; Target.PopReceivedBunch(Bunch);)
        {
            if (Bunch.GetNumBytes() > Settings.MaxBunchBytes || Bunch.Data.Num() != Bunch.GetNumBytes())
            {
                Fail();
            }
        }
        Link.Network.Pump();
        Link.Raw->Receive();
    }
}

// Seeds that reach each target's structures from the first run: handshakes of every kind and data
// bodies for the packet reader, and bunches of every kind for the two connection ends.
void WriteSeeds(const char* Folder)
{
    auto Write = [Folder](const char* Name, uint8 Target, const TArray<uint8>& Bytes)
    {
        const std::string Path = std::string(Folder) + "/" + Name;
        if (FILE* File = std::fopen(Path.c_str(), "wb"))
        {
            std::fputc(Target, File);
            std::fwrite(Bytes.GetData(), 1, static_cast<size_t>(Bytes.Num()), File);
            std::fclose(File);
        }
    };
    FLoopbackNetwork Network;
    FLoopbackTransport Transport(Network);
    NetTest::FRawPeer Peer(Transport);
    Write("seed-hello", 1, Peer.Hello(7).GetBuffer());
    Write("seed-welcome", 1, Peer.Welcome(8, 7).GetBuffer());
    Write("seed-proof", 1, Peer.Proof().GetBuffer());
    Write("seed-refuse", 1, NetTest::FRawPeer::Handshake(NetPacket::EPacketType::Refuse, Peer.Version, 7, 0, 2).GetBuffer());

    NetPacket::FBunchHeader Partial = NetTest::FRawPeer::Reliable(0, 1);
    Partial.bPartial = true;
    Partial.bPartialInitial = true;
    NetPacket::FBunchHeader PartialEnd = NetTest::FRawPeer::Reliable(0, 2);
    PartialEnd.bPartial = true;
    PartialEnd.bPartialFinal = true;
    NetPacket::FBunchHeader Unreliable;
    Unreliable.Channel = 3;
    NetPacket::FBunchHeader UnreliablePart;
    UnreliablePart.Channel = 3;
    UnreliablePart.bPartial = true;
    UnreliablePart.bPartialInitial = true;
    UnreliablePart.PartialId = 5;
    const TArray<uint8> Bytes{1, 2, 3, 4, 5, 6, 7, 8};
    const FBitWriter Bodies[] = {
        Peer.DataBody({{NetTest::FRawPeer::Reliable(0, 0), Bytes}}),
        Peer.DataBody({{Partial, Bytes}, {PartialEnd, Bytes}}),
        Peer.DataBody({{Unreliable, Bytes}, {UnreliablePart, Bytes}}),
        Peer.DataBody({}, /*bClose*/ true),
    };
    Write("seed-body", 1, Bodies[0].GetBuffer());
    TArray<uint8> Chunks;
    for (const FBitWriter& Body : Bodies)
    {
        const TArray<uint8> Buffer = Body.GetBuffer();
        Chunks.Add(static_cast<uint8>(Buffer.Num()));
        Chunks.Add(0);
        Chunks.Append(Buffer);
    }
    // And a raw hello, handed over unsealed.
    const TArray<uint8> Hello = Peer.Hello(7).GetBuffer();
    TArray<uint8> WithHandshake;
    WithHandshake.Add(static_cast<uint8>(Hello.Num()));
    WithHandshake.Add(0x80);
    WithHandshake.Append(Hello);
    WithHandshake.Append(Chunks);
    Write("seed-server-bunches", 2, WithHandshake);
    Write("seed-client-bunches", 3, WithHandshake);
}
}

extern "C" int LLVMFuzzerInitialize(int* /*Argc*/, char*** /*Argv*/)
{
    // Every refused packet would be a warning on stderr; keep the run fast.
    UE_SET_LOG_VERBOSITY(LogNet, Error);
    if (const char* SeedFolder = std::getenv("TW_FUZZ_WRITE_SEEDS"))
    {
        WriteSeeds(SeedFolder);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size < 1)
    {
        return 0;
    }
    const uint8 Target = Data[0];
    ++Data;
    --Size;
    switch (Target % 4)
    {
    case 0: FuzzBitReader(Data, Size); break;
    case 1: FuzzPacketReader(Data, Size); break;
    case 2: FuzzConnection(Data, Size, /*bServerReceives*/ true); break;
    default: FuzzConnection(Data, Size, /*bServerReceives*/ false); break;
    }
    return 0;
}
