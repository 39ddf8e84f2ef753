#pragma once

// Putting a report back together from the chunks a peer sends: plain data, no objects, so that it
// can be driven with any bytes.

#include "Transport/RZ_WorldDebugTransport.h"

namespace RZWorldDebugTransport
{
// A chunk within the limits: a transfer id, 1 to 1,024 bytes, a report of 1 to 786,432 bytes, and
// the chunk's bytes inside it.
bool IsPacketInBounds(const FRZ_WorldDebugPacket& Packet);

enum class EReassembly : uint8
{
    // Not taken and not to be acknowledged: a duplicate, a chunk out of order, one that does not
    // match its transfer, a first chunk over the incoming limit.
    Ignored,
    // Appended to its transfer.
    Taken,
    // The transfer's last chunk: the report is in OutReport and the transfer removed.
    Complete,
};

// Takes a chunk that IsPacketInBounds accepts. A chunk at offset 0 starts a transfer (at most
// MaxIncoming at once, each until Now + TransferLifetime); any other must continue its transfer
// exactly where it stands, with the transfer's request, length and kind.
EReassembly ReassemblePacket(TMap<FGuid, FRZ_WorldDebugIncomingTransfer>& Incoming, const FRZ_WorldDebugPacket& Packet, double Now,
                             TArray<uint8>& OutReport);
}
