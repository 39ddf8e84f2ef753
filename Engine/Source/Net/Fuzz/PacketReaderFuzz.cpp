// libFuzzer entry point for everything that reads bytes from the network: the bit reader, the
// packet reader (handshakes and data bodies), and connections on both ends of a completed
// handshake. The first input byte chooses the target; the rest is its input. Built by
// scripts/fuzz.sh, which starts from the corpus kept in Engine/Source/Net/Fuzz/corpus with the
// dictionary PacketReader.dict beside it; with TW_FUZZ_WRITE_SEEDS set to a folder it first writes
// the structured seeds there, with TW_FUZZ_WRITE_DICT set to a file the dictionary.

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
    // Small limits, so that short inputs reach them.
    Settings.MaxBunchBytes = 4 * 1024;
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
// bodies for the packet reader, and for the two connection ends runs of packets that take every
// road of the reliable and unreliable paths: in order, ahead of their turn, split into parts (whole,
// broken, too large), duplicated, acknowledging, closing, and handshakes where data is expected.
namespace Seeds
{
using FBunches = std::vector<std::pair<NetPacket::FBunchHeader, TArray<uint8>>>;

TArray<uint8> Bytes(int32 Count, uint8 Salt)
{
    TArray<uint8> Out;
    for (int32 Index = 0; Index < Count; ++Index) Out.Add(static_cast<uint8>(Index * 37 + Salt));
    return Out;
}

NetPacket::FBunchHeader Reliable(uint32 Channel, uint16 Sequence, bool bPartial = false, bool bInitial = false, bool bFinal = false)
{
    NetPacket::FBunchHeader Header = NetTest::FRawPeer::Reliable(Channel, Sequence);
    Header.bPartial = bPartial;
    Header.bPartialInitial = bPartial && bInitial;
    Header.bPartialFinal = bPartial && bFinal;
    return Header;
}

NetPacket::FBunchHeader Unreliable(uint32 Channel, bool bPartial = false, uint16 PartialId = 0, uint32 PartIndex = 0, bool bFinal = false)
{
    NetPacket::FBunchHeader Header;
    Header.Channel = Channel;
    Header.bPartial = bPartial;
    Header.bPartialInitial = bPartial && PartIndex == 0;
    Header.bPartialFinal = bPartial && bFinal;
    Header.PartialId = PartialId;
    Header.PartIndex = PartIndex;
    return Header;
}

// Data bodies with sequences from 1 (a client end has seen the raw server's packet 0 already);
// Sequence, when given, is used once without moving the count.
struct FBodies
{
    NetTest::FRawPeer Peer;
    explicit FBodies(FLoopbackTransport& Transport) : Peer(Transport) { Peer.NextSequence = 1; }
    FBitWriter Body(const FBunches& Bunches, bool bAck = false, bool bClose = false, int32 Sequence = -1)
    {
        const uint16 Next = Peer.NextSequence;
        if (Sequence >= 0) Peer.NextSequence = static_cast<uint16>(Sequence);
        FBitWriter Writer = Peer.DataBody(Bunches, bClose, bAck);
        if (Sequence >= 0) Peer.NextSequence = Next;
        return Writer;
    }
};

// The connection targets' input: each packet after its length, the top bit set for raw ones.
struct FChunks
{
    TArray<uint8> Out;
    void Add(const TArray<uint8>& Packet, bool bRaw)
    {
        const uint32 Prefix = static_cast<uint32>(Packet.Num()) | (bRaw ? 0x8000u : 0u);
        Out.Add(static_cast<uint8>(Prefix & 0xFF));
        Out.Add(static_cast<uint8>(Prefix >> 8));
        Out.Append(Packet);
    }
    void Add(const FBitWriter& Body) { Add(Body.GetBuffer(), false); }
};

void WriteFile(const std::string& Path, const uint8* Prefix, const TArray<uint8>& Data)
{
    if (FILE* File = std::fopen(Path.c_str(), "wb"))
    {
        if (Prefix) std::fputc(*Prefix, File);
        std::fwrite(Data.GetData(), 1, static_cast<size_t>(Data.Num()), File);
        std::fclose(File);
    }
}

void Write(const char* Folder)
{
    auto Seed = [Folder](const char* Name, uint8 Target, const TArray<uint8>& Data)
    { WriteFile(std::string(Folder) + "/" + Name, &Target, Data); };
    // Both connection ends take the same runs.
    auto ConnectionSeed = [&Seed](const std::string& Name, const FChunks& Chunks)
    {
        Seed(("server-" + Name).c_str(), 2, Chunks.Out);
        Seed(("client-" + Name).c_str(), 3, Chunks.Out);
    };
    FLoopbackNetwork Network;
    FLoopbackTransport Transport(Network);
    NetTest::FRawPeer Peer(Transport);
    const TArray<uint8> Small = Bytes(8, 1);

    // The packet reader: every handshake, and bodies of every bunch form.
    Seed("reader-hello", 1, Peer.Hello(7).GetBuffer());
    Seed("reader-welcome", 1, Peer.Welcome(8, 7).GetBuffer());
    Seed("reader-proof", 1, Peer.Proof().GetBuffer());
    Seed("reader-refuse", 1, NetTest::FRawPeer::Handshake(NetPacket::EPacketType::Refuse, Peer.Version, 7, 0, 2).GetBuffer());
    {
        FBodies Bodies(Transport);
        Seed("reader-body-reliable", 1, Bodies.Body({{Reliable(0, 0), Small}}).GetBuffer());
        Seed("reader-body-partial", 1, Bodies.Body({{Reliable(1, 1, true, true), Small}, {Reliable(1, 2, true, false, true), Small}}).GetBuffer());
        Seed("reader-body-unreliable", 1,
             Bodies.Body({{Unreliable(3), Small}, {Unreliable(3, true, 5, 0), Small}, {Unreliable(3, true, 5, 1, true), Small}}).GetBuffer());
        Seed("reader-body-ack-close", 1, Bodies.Body({}, /*bAck*/ true, /*bClose*/ true).GetBuffer());
    }
    // The bit reader: a little of everything.
    Seed("bits-mixed", 0, Bytes(64, 9));

    const TArray<uint8> Hello = Peer.Hello(7).GetBuffer();
    {
        // Each bunch form once, after a raw hello (the original seed).
        FBodies Bodies(Transport);
        FChunks Chunks;
        Chunks.Add(Hello, true);
        Chunks.Add(Bodies.Body({{Reliable(0, 0), Small}}));
        Chunks.Add(Bodies.Body({{Reliable(0, 1, true, true), Small}, {Reliable(0, 2, true, false, true), Small}}));
        Chunks.Add(Bodies.Body({{Unreliable(3), Small}, {Unreliable(3, true, 5, 0), Small}}));
        Chunks.Add(Bodies.Body({}, false, /*bClose*/ true));
        ConnectionSeed("bunches", Chunks);
    }
    {
        // Reliable bunches ahead of their turn: held, then delivered in order when the first comes.
        FBodies Bodies(Transport);
        FChunks Chunks;
        Chunks.Add(Bodies.Body({{Reliable(2, 2), Small}}));
        Chunks.Add(Bodies.Body({{Reliable(2, 1), Small}, {Reliable(4, 1, true, true), Small}}));
        Chunks.Add(Bodies.Body({{Reliable(4, 2, true, false, true), Small}}));
        Chunks.Add(Bodies.Body({{Reliable(2, 0), Small}, {Reliable(4, 0), Small}}));
        Chunks.Add(Bodies.Body({{Reliable(2, 1), Small}}));  // again: a duplicate
        ConnectionSeed("reliable-ahead", Chunks);
    }
    {
        // A bunch in four parts, then one whose first part never came, one cut short by a whole
        // bunch and one by a new first part.
        FBodies Bodies(Transport);
        FChunks Chunks;
        const TArray<uint8> Part = Bytes(200, 3);
        Chunks.Add(Bodies.Body({{Reliable(1, 0, true, true), Part}}));
        Chunks.Add(Bodies.Body({{Reliable(1, 1, true), Part}}));
        Chunks.Add(Bodies.Body({{Reliable(1, 2, true), Part}}));
        Chunks.Add(Bodies.Body({{Reliable(1, 3, true, false, true), Part}}));
        Chunks.Add(Bodies.Body({{Reliable(1, 4, true), Part}, {Reliable(1, 5, true, false, true), Part}}));
        Chunks.Add(Bodies.Body({{Reliable(1, 6, true, true), Part}, {Reliable(1, 7), Small}}));
        Chunks.Add(Bodies.Body({{Reliable(1, 8, true, true), Part}, {Reliable(1, 9, true, true), Part}, {Reliable(1, 10, true, false, true), Part}}));
        ConnectionSeed("reliable-parts", Chunks);
    }
    {
        // Parts past the largest bunch: discarded, the rest skipped up to its final part.
        FBodies Bodies(Transport);
        FChunks Chunks;
        const TArray<uint8> Part = Bytes(900, 5);
        uint16 Sequence = 0;
        Chunks.Add(Bodies.Body({{Reliable(6, Sequence++, true, true), Part}}));
        for (int32 Index = 0; Index < 4; ++Index) Chunks.Add(Bodies.Body({{Reliable(6, Sequence++, true), Part}}));
        Chunks.Add(Bodies.Body({{Reliable(6, Sequence++, true, false, true), Part}}));
        Chunks.Add(Bodies.Body({{Reliable(6, Sequence++), Small}}));
        ConnectionSeed("reliable-oversized", Chunks);
    }
    {
        // Unreliable parts: whole, a part missing, another bunch's part, one started over.
        FBodies Bodies(Transport);
        FChunks Chunks;
        const TArray<uint8> Part = Bytes(300, 7);
        Chunks.Add(Bodies.Body({{Unreliable(5, true, 1, 0), Part}, {Unreliable(5, true, 1, 1), Part}}));
        Chunks.Add(Bodies.Body({{Unreliable(5, true, 1, 2, true), Part}}));
        Chunks.Add(Bodies.Body({{Unreliable(5, true, 2, 0), Part}, {Unreliable(5, true, 2, 2, true), Part}}));
        Chunks.Add(Bodies.Body({{Unreliable(5, true, 3, 0), Part}, {Unreliable(5, true, 4, 1), Part}}));
        Chunks.Add(Bodies.Body({{Unreliable(5, true, 5, 0), Part}, {Unreliable(5, true, 6, 0), Part}, {Unreliable(5), Small}}));
        ConnectionSeed("unreliable-parts", Chunks);
    }
    {
        // Acknowledgements of the target's first packet, old and repeated sequences, and a close.
        FBodies Bodies(Transport);
        FChunks Chunks;
        Chunks.Add(Bodies.Body({{Reliable(0, 0), Small}}, /*bAck*/ true));
        Chunks.Add(Bodies.Body({}, true));
        Chunks.Add(Bodies.Body({{Unreliable(1), Small}}, true, false, /*Sequence*/ 1));
        Bodies.Peer.NextSequence = 40;
        Chunks.Add(Bodies.Body({{Reliable(0, 1), Small}}, true));
        Chunks.Add(Bodies.Body({{Reliable(0, 2), Small}}, true, false, /*Sequence*/ 3));
        Chunks.Add(Bodies.Body({}, true, /*bClose*/ true));
        ConnectionSeed("acks-close", Chunks);
    }
    {
        // Handshakes where data is expected, raw, between data packets.
        FBodies Bodies(Transport);
        FChunks Chunks;
        Chunks.Add(Hello, true);
        Chunks.Add(Peer.Welcome(8, 7).GetBuffer(), true);
        Chunks.Add(Bodies.Body({{Reliable(0, 0), Small}}));
        Chunks.Add(Peer.Proof().GetBuffer(), true);
        Chunks.Add(NetTest::FRawPeer::Handshake(NetPacket::EPacketType::Refuse, Peer.Version, 7, 0, 1).GetBuffer(), true);
        Chunks.Add(Bodies.Body({{Reliable(0, 1), Small}}));
        ConnectionSeed("handshakes", Chunks);
    }
}

// A libFuzzer dictionary of the wire's recurring pieces: the start of each handshake (type, magic,
// version), data bodies of one bunch of each form, and the connection targets' length prefixes.
void WriteDictionary(const char* Path)
{
    FILE* File = std::fopen(Path, "w");
    if (!File) return;
    std::fprintf(File, "# The packet reader fuzz target's dictionary (written by TW_FUZZ_WRITE_DICT=<file> NetPacketReaderFuzz -runs=0).\n");
    auto Entry = [File](const char* Name, const TArray<uint8>& Data, int32 MaxBytes)
    {
        std::fprintf(File, "%s=\"", Name);
        for (int32 Index = 0; Index < Data.Num() && Index < MaxBytes; ++Index) std::fprintf(File, "\\x%02X", Data[Index]);
        std::fprintf(File, "\"\n");
    };
    FLoopbackNetwork Network;
    FLoopbackTransport Transport(Network);
    NetTest::FRawPeer Peer(Transport);
    using NetPacket::EPacketType;
    const struct
    {
        const char* Name;
        EPacketType Type;
    } Handshakes[] = {{"hello", EPacketType::Hello}, {"welcome", EPacketType::Welcome}, {"refuse", EPacketType::Refuse}, {"proof", EPacketType::Proof}};
    for (const auto& Handshake : Handshakes)
    {
        // Type (3 bits), magic and version: the first 9 bytes hold them whole.
        Entry((std::string("handshake_") + Handshake.Name).c_str(),
              NetTest::FRawPeer::Handshake(Handshake.Type, Peer.Version, 0).GetBuffer(), 9);
    }
    const TArray<uint8> Small = Bytes(4, 1);
    FBodies Bodies(Transport);
    Entry("body_reliable", Bodies.Body({{Reliable(0, 0), Small}}, false, false, 1).GetBuffer(), 64);
    Entry("body_reliable_initial", Bodies.Body({{Reliable(1, 0, true, true), Small}}, false, false, 1).GetBuffer(), 64);
    Entry("body_reliable_part", Bodies.Body({{Reliable(1, 1, true), Small}}, false, false, 1).GetBuffer(), 64);
    Entry("body_reliable_final", Bodies.Body({{Reliable(1, 2, true, false, true), Small}}, false, false, 1).GetBuffer(), 64);
    Entry("body_unreliable", Bodies.Body({{Unreliable(2), Small}}, false, false, 1).GetBuffer(), 64);
    Entry("body_unreliable_part", Bodies.Body({{Unreliable(2, true, 1, 1), Small}}, false, false, 1).GetBuffer(), 64);
    Entry("body_ack", Bodies.Body({}, true, false, 1).GetBuffer(), 64);
    Entry("body_close", Bodies.Body({}, false, true, 1).GetBuffer(), 64);
    Entry("chunk_raw", {0x40, 0x80}, 2);
    Entry("chunk_sealed", {0x20, 0x00}, 2);
}
}
}

extern "C" int LLVMFuzzerInitialize(int* /*Argc*/, char*** /*Argv*/)
{
    // Every refused packet would be a warning on stderr; keep the run fast.
    UE_SET_LOG_VERBOSITY(LogNet, Error);
    if (const char* SeedFolder = std::getenv("TW_FUZZ_WRITE_SEEDS"))
    {
        Seeds::Write(SeedFolder);
    }
    if (const char* DictionaryPath = std::getenv("TW_FUZZ_WRITE_DICT"))
    {
        Seeds::WriteDictionary(DictionaryPath);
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
