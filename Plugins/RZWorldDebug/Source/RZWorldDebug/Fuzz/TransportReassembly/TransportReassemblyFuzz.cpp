// libFuzzer target over the report transport's reassembly: the chunks of a report come from a peer,
// so any sequence of them must neither crash nor grow memory beyond the limits (at most 8 reports
// being received, none beyond its announced length of at most 786,432 bytes), and a report that
// completes holds exactly its announced length.
//
// The input is a sequence of chunks, each an 11-byte head and its bytes:
//   byte 0     bits 0-3 the transfer (0: no id), bits 4-5 the request, bit 6 bAuthority, bit 7 half a
//              minute passes first (transfers past their deadline expire, as the transport's tick does)
//   bytes 1-4  Offset (little-endian int32)
//   bytes 5-8  Total (little-endian int32)
//   bytes 9-10 the number of bytes that follow (little-endian, at most 1,100; cut at the input's end)

#include "TransportPacketReassembly.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
int32 TransportFuzz_ReadInt32(const uint8_t* Data)
{
    uint32 Value = 0;
    for (int32 Index = 3; Index >= 0; --Index) Value = (Value << 8) | Data[Index];
    return static_cast<int32>(Value);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    TMap<FGuid, FRZ_WorldDebugIncomingTransfer> Incoming;
    TArray<uint8> Report;
    double Now = 0.0;
    size_t At = 0;
    while (At + 11 <= Size)
    {
        const uint8 Head = Data[At];
        FRZ_WorldDebugPacket Packet;
        Packet.Transfer = (Head & 0x0F) == 0 ? FGuid() : FGuid(1, 2, 3, Head & 0x0F);
        Packet.Request = FGuid(4, 5, 6, (Head >> 4) & 0x03);
        Packet.bAuthority = (Head & 0x40) != 0;
        Packet.Offset = TransportFuzz_ReadInt32(Data + At + 1);
        Packet.Total = TransportFuzz_ReadInt32(Data + At + 5);
        size_t Length = static_cast<size_t>(Data[At + 9]) | (static_cast<size_t>(Data[At + 10]) << 8);
        At += 11;
        Length = std::min({Length, static_cast<size_t>(1100), Size - At});
        Packet.Bytes.Append(Data + At, static_cast<int32>(Length));
        At += Length;
        if (Head & 0x80)
        {
            Now += 30.0;
            for (auto It = Incoming.CreateIterator(); It; ++It)
            {
                if (It.Value().Deadline <= Now) It.RemoveCurrent();
            }
        }

        const RZWorldDebugTransport::EReassembly Result = RZWorldDebugTransport::ReassemblePacket(Incoming, Packet, Now, Report);
        const bool bInBounds = RZWorldDebugTransport::IsPacketInBounds(Packet);
        if (!bInBounds && Result != RZWorldDebugTransport::EReassembly::Ignored) std::abort();
        if (Incoming.Num() > RZWorldDebugTransport::MaxIncoming) std::abort();
        for (const auto& Pair : Incoming)
        {
            const FRZ_WorldDebugIncomingTransfer& Transfer = Pair.Value;
            if (Transfer.Header.Total < 1 || Transfer.Header.Total > RZWorldDebugTransport::MaxReportBytes) std::abort();
            if (Transfer.Received.Num() >= Transfer.Header.Total) std::abort();
            if (!Transfer.Header.Bytes.IsEmpty()) std::abort();
        }
        if (Result == RZWorldDebugTransport::EReassembly::Complete)
        {
            if (Report.Num() != Packet.Total || Incoming.Contains(Packet.Transfer)) std::abort();
            // The last chunk's bytes end the report.
            if (std::memcmp(Report.GetData() + Packet.Offset, Packet.Bytes.GetData(), static_cast<size_t>(Packet.Bytes.Num())) != 0) std::abort();
        }
        else if (!Report.IsEmpty())
        {
            std::abort();
        }
    }
    return 0;
}
