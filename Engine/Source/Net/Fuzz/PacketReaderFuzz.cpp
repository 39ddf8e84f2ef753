// libFuzzer entry point for everything that reads bytes from the network: the bit reader, the
// packet reader, and connections on both ends of a completed handshake. The first input byte
// chooses the target; the rest is its input. Built by scripts/fuzz.sh.

#include "Connection/NetPacketFormat.h"
#include "Logging/LogMacros.h"
#include "Net/LoopbackTransport.h"
#include "Net/NetLog.h"
#include "Net/NetPacketConnection.h"
#include "Serialization/BitReader.h"
#include "Serialization/BitWriter.h"

#include <cstddef>
#include <cstdint>
#include <memory>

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

// A readable packet, written out again, reads back the same.
void FuzzPacketReader(const uint8* Data, size_t Size)
{
    NetPacket::FPacketLimits Limits;
    NetPacket::FPacket Packet;
    FString Error;
    if (!NetPacket::ReadPacket(Data, static_cast<int32>(Size > 2048 ? 2048 : Size), Limits, Packet, Error))
    {
        return;
    }
    FBitWriter Writer;
    if (Packet.Type == NetPacket::EPacketType::Data)
    {
        NetPacket::WriteDataHeader(Writer, Packet.Data);
        for (const NetPacket::FWireBunch& Bunch : Packet.Bunches)
        {
            NetPacket::WriteBunch(Writer, Bunch.Header, Bunch.Payload.GetData(), Bunch.PayloadBits);
        }
        NetPacket::WriteEnd(Writer);
    }
    else
    {
        NetPacket::WriteHandshake(Writer, Packet.Type, Packet.Handshake);
    }
    NetPacket::FPacket Again;
    if (Writer.GetNumBytes() > Limits.MaxPacketBytes ||
        !NetPacket::ReadPacket(Writer.GetData(), static_cast<int32>(Writer.GetNumBytes()), Limits, Again, Error) ||
        Again.Type != Packet.Type || Again.Bunches.Num() != Packet.Bunches.Num())
    {
        Fail();
    }
    for (int32 Index = 0; Index < Packet.Bunches.Num(); ++Index)
    {
        if (Again.Bunches[Index].Payload != Packet.Bunches[Index].Payload ||
            Again.Bunches[Index].PayloadBits != Packet.Bunches[Index].PayloadBits)
        {
            Fail();
        }
    }
}

// Writes the session tag into a data packet, so that the fuzzer's packets get past that check.
TArray<uint8> WithSessionTag(const uint8* Data, int32 Size, uint32 Tag)
{
    TArray<uint8> Bytes(Data, Size);
    if (Size >= 5 && (Bytes[0] & 0x3) == static_cast<uint8>(NetPacket::EPacketType::Data))
    {
        for (int32 Bit = 0; Bit < 32; ++Bit)
        {
            const int32 At = 2 + Bit;
            const uint8 Mask = static_cast<uint8>(1u << (At & 7));
            Bytes[At >> 3] = static_cast<uint8>(((Tag >> Bit) & 1u) ? (Bytes[At >> 3] | Mask) : (Bytes[At >> 3] & ~Mask));
        }
    }
    return Bytes;
}

// Both ends connected over a loopback network; one of them then receives the fuzzer's packets,
// each preceded by a length byte pair, with a tick between them.
void FuzzConnection(const uint8* Data, size_t Size, bool bServerReceives)
{
    FLoopbackNetwork Network;
    FLoopbackTransport ServerTransport(Network);
    FLoopbackTransport ClientTransport(Network);
    ServerTransport.Listen(7777);
    FNetConnectionSettings Settings;
    Settings.NonceSource = [Next = uint64(1)]() mutable { return Next++; };
    Settings.MaxBunchBytes = 16 * 1024;
    Settings.MaxReceiveBufferBytes = 64 * 1024;
    auto Client = std::make_unique<FNetPacketConnection>(ClientTransport, ClientTransport.Connect(TEXT("x"), 7777),
                                                         ENetConnectionRole::Client, Settings);
    std::unique_ptr<FNetPacketConnection> Server;
    for (int32 Step = 0; Step < 10 && !(Server && Server->IsConnected() && Client->IsConnected()); ++Step)
    {
        Network.Pump();
        for (FNetTransportEvent Event; ServerTransport.Poll(Event);)
        {
            if (Event.Type == ENetTransportEventType::Connected)
            {
                Server = std::make_unique<FNetPacketConnection>(ServerTransport, Event.PeerId, ENetConnectionRole::Server,
                                                                Settings);
            }
            else if (Server && Event.Type == ENetTransportEventType::Datagram)
            {
                Server->ReceivePacket(Event.Data.GetData(), Event.Data.Num());
            }
        }
        for (FNetTransportEvent Event; ClientTransport.Poll(Event);)
        {
            if (Event.Type == ENetTransportEventType::Datagram)
            {
                Client->ReceivePacket(Event.Data.GetData(), Event.Data.Num());
            }
        }
        if (Server)
        {
            Server->Tick(0.02f);
        }
        Client->Tick(0.02f);
    }
    if (!Server || !Server->IsConnected() || !Client->IsConnected())
    {
        Fail();
    }
    // Something in flight each way, so acknowledgements have packets to refer to.
    const TArray<uint8> Payload{1, 2, 3, 4};
    Server->SendBunch(0, Payload, true);
    Client->SendBunch(0, Payload, true);
    Server->Flush();
    Client->Flush();

    FNetPacketConnection& Target = bServerReceives ? *Server : *Client;
    size_t Pos = 0;
    while (Pos + 2 <= Size && !Target.IsClosed())
    {
        const size_t Length = (static_cast<size_t>(Data[Pos]) | (static_cast<size_t>(Data[Pos + 1]) << 8)) % 1400;
        Pos += 2;
        const size_t Take = Length < Size - Pos ? Length : Size - Pos;
        const TArray<uint8> Packet = WithSessionTag(Data + Pos, static_cast<int32>(Take), Target.GetSessionTag());
        Pos += Take;
        Target.ReceivePacket(Packet.GetData(), Packet.Num());
        Target.Tick(0.01f);
        for (FNetBunch Bunch; Target.PopReceivedBunch(Bunch);)
        {
            if (Bunch.GetNumBytes() > Settings.MaxBunchBytes || Bunch.Data.Num() != Bunch.GetNumBytes())
            {
                Fail();
            }
        }
    }
}
}

extern "C" int LLVMFuzzerInitialize(int* /*Argc*/, char*** /*Argv*/)
{
    // Every refused packet would be a warning on stderr; keep the run fast.
    UE_SET_LOG_VERBOSITY(LogNet, Error);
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
