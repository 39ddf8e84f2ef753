/*
 * Checks chunks of a report against fixed limits and joins them in strict order, one map entry per
 * transfer. A chunk at offset 0 opens the entry, then goes through the same matching and append
 * steps as later chunks, and the last chunk hands the bytes out and removes the entry.
 */
#include "TransportPacketReassembly.h"

bool RZWorldDebugTransport::IsPacketInBounds(const FRZ_WorldDebugPacket& Packet)
{
    const int32 Payload = Packet.Bytes.Num();
    // Comparing with Total - Payload avoids an overflowing Offset + Payload and also rejects a
    // payload longer than the report. With Total 1500, a 476-byte chunk may start at 1024 at the
    // latest.
    return Packet.Transfer != FGuid() && Payload >= 1 && Payload <= MaxPacketBytes && Packet.Total >= 1 && Packet.Total <= MaxReportBytes &&
           Packet.Offset >= 0 && Packet.Offset <= Packet.Total - Payload;
}

RZWorldDebugTransport::EReassembly RZWorldDebugTransport::ReassemblePacket(TMap<FGuid, FRZ_WorldDebugIncomingTransfer>& Incoming,
                                                                         const FRZ_WorldDebugPacket& Packet, double Now,
                                                                         TArray<uint8>& OutReport)
{
    OutReport.Reset();
    if (!IsPacketInBounds(Packet)) return EReassembly::Ignored;
    if (Packet.Offset == 0)
    {
        if (Incoming.Num() >= MaxIncoming || Incoming.Contains(Packet.Transfer)) return EReassembly::Ignored;
        FRZ_WorldDebugIncomingTransfer& Started = Incoming.Add(Packet.Transfer);
        Started.Header.Transfer = Packet.Transfer;
        Started.Header.Request = Packet.Request;
        Started.Header.bAuthority = Packet.bAuthority;
        Started.Header.Total = Packet.Total;
        Started.Deadline = Now + TransferLifetime;
    }
    FRZ_WorldDebugIncomingTransfer* Transfer = Incoming.Find(Packet.Transfer);
    if (!Transfer || Transfer->Header.Request != Packet.Request || Transfer->Header.Total != Packet.Total ||
        Transfer->Header.bAuthority != Packet.bAuthority || Packet.Offset != Transfer->Received.Num())
    {
        return EReassembly::Ignored;
    }
    // Memory grows with what arrived, not with the length a peer claims.
    Transfer->Received.Append(Packet.Bytes);
    if (Transfer->Received.Num() < Packet.Total) return EReassembly::Taken;
    // The bytes must be moved out before Remove destroys the entry that holds them.
    OutReport = MoveTemp(Transfer->Received);
    Incoming.Remove(Packet.Transfer);
    return EReassembly::Complete;
}
