/*
 * Sends a snapshot to the trace as a run of events sharing one packet number. Each event carries
 * its offset and the packet's total size, enough to join the pieces again and to notice an
 * incomplete packet.
 */
#include "BehaviorTree/BtSnapshot.h"

#include "HAL/PlatformTime.h"
#include "ProfilingDebugging/ObjectTrace.h"
#include "ProfilingDebugging/TraceEvents.h"
#include "RZBehaviorTreeTrace.h"
#include "RZ_BehaviorTreeConsoleVariables.h"

#include <atomic>

namespace BtSnapshotPacket
{
namespace
{
// Only the uniqueness of the numbers matters, not their order against other memory, so a relaxed
// increment is enough.
std::atomic<uint64> GNextPacket{1};
}

bool PassesTraceFilter(const FBtDebugSnapshot& Snapshot)
{
    // The variable is read through its game thread accessor, which ties Emit to that thread as
    // well.
    const FString Filter = RZ_BehaviorTreeCVars::TraceFilter.GetValueOnGameThread();
    return Filter.IsEmpty() || Snapshot.OwnerName.Contains(Filter, ESearchCase::IgnoreCase) ||
           Snapshot.ComponentName.Contains(Filter, ESearchCase::IgnoreCase);
}

// Returns the number of chunks sent: zero if the channel is off, the filter does not match or the
// packet cannot be written, and fewer than the packet has if sending stops midway.
int32 Emit(const FBtDebugSnapshot& Snapshot, const UObject* Owner, const UObject* Component)
{
    if (!RZBehaviorTreeChannel.IsEnabled() || !PassesTraceFilter(Snapshot)) return 0;
    UE::Trace::OutputObject(Owner);
    UE::Trace::OutputObject(Component);
    TArray<uint8> Bytes;
    if (!WriteBounded(Snapshot, Bytes)) return 0;
    const uint64 Packet = GNextPacket.fetch_add(1, std::memory_order_relaxed);
    const uint64 Cycle = FPlatformTime::Cycles64();
    const uint64 OwnerId = UE::Trace::GetObjectId(Owner);
    const uint64 ComponentId = UE::Trace::GetObjectId(Component);
    int32 Written = 0;
    for (const FChunk& Chunk : Chunks(Bytes.Num()))
    {
        const bool bSent = UE::Trace::FEventWriter(RZBehaviorTreeChannel, "RZBehaviorTree", "Snapshot")
                               .UInt64("Cycle", Cycle)
                               .UInt64("OwnerId", OwnerId)
                               .UInt64("ComponentId", ComponentId)
                               .UInt64("Packet", Packet)
                               .UInt32("Offset", Chunk.Offset)
                               .UInt32("Total", static_cast<uint32>(Bytes.Num()))
                               .Bytes("Data", Bytes.GetData() + Chunk.Offset, static_cast<int32>(Chunk.Size))
                               .Send();
        // The channel was switched off: the rest of the packet is not written.
        if (!bSent) break;
        ++Written;
    }
    return Written;
}
}
