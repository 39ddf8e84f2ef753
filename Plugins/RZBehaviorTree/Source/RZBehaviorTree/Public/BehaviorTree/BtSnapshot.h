#pragma once

#include "BehaviorTree/BtTypes.h"
#include "CoreMinimal.h"
#include "Misc/Guid.h"

// The records a behaviour-tree instance keeps about itself for debugging, and the bounded binary
// packet in which a snapshot travels on the trace stream to an external debugger.

struct FBtTraceEvent
{
    DECLARE_STRUCT(FBtTraceEvent)

    FBtActivationToken Token;
    int64 TickNumber = 0;
    double GameTime = 0.0;
    EBtTraceKind Kind = EBtTraceKind::CanEnter;
    EBtResult Result = EBtResult::Running;
    EBtExitReason Reason = EBtExitReason::Succeeded;
    FString Detail;
};

struct FBtDebugValue
{
    DECLARE_STRUCT(FBtDebugValue)

    FString Name;
    FString Value;
    // -1 for a plain value.
    double Deadline = -1.0;
    double Duration = 0.0;
    int64 SampleTick = 0;
    int64 Activation = 0;
    double SampleTime = 0.0;
};

struct FBtDebugNode
{
    DECLARE_STRUCT(FBtDebugNode)

    int32 Index = -1;
    int32 Parent = -1;
    int32 Scope = -1;
    FString Label;
    FString Path;
    FString ClassPath;
    FString SourceFile;
    int32 SourceLine = 1;
    FString ProtectionReason;
    FString Bindings;
    EBtPhase Phase = EBtPhase::Inactive;
    EBtResult Result = EBtResult::Running;
    EBtExitReason ExitReason = EBtExitReason::Succeeded;
    int64 Activation = 0;
    bool bProtected = false;
    bool bAwaitingAcknowledgement = false;
    double CancellationAge = 0.0;
    double WorkMilliseconds = 0.0;
    FString Resource;
    TArray<FBtDebugValue> Values;
    TArray<FBtTraceEvent> Decisions;
    TArray<FBtTraceEvent> Observations;
};

struct FBtDebugSnapshot
{
    DECLARE_STRUCT(FBtDebugSnapshot)

    int32 SchemaVersion = 1;
    FGuid Instance;
    FGuid DefinitionVersion;
    int64 Revision = 0;
    int64 TickNumber = 0;
    double GameTime = 0.0;
    double TickMilliseconds = 0.0;
    double SnapshotMilliseconds = 0.0;
    EBtInstanceState State = EBtInstanceState::Uninitialized;
    FString OwnerName;
    FString WorldName;
    FString ComponentName;
    FString Error;
    int32 TotalNodes = 0;
    int32 DroppedNodes = 0;
    int32 DroppedEvents = 0;
    int32 DroppedValues = 0;
    bool bCapturedValues = false;
    TArray<FBtDebugNode> Nodes;
    TArray<FBtTraceEvent> Events;
};

// The binary form of a snapshot (little-endian, strings as a byte count and UTF-8 bytes). The reader
// takes bytes from a trace stream: every count and length is checked against its bound and against the
// bytes that remain, and a packet over the size limit is refused whole.
namespace BtSnapshotPacket
{
inline constexpr uint32 Magic = 0x42545331u;
inline constexpr int32 SchemaVersion = 1;
inline constexpr int32 MaxPacketBytes = 2097152;
inline constexpr int32 ChunkBytes = 48000;
inline constexpr int32 MaxNodes = 512;
inline constexpr int32 MaxEvents = 256;
inline constexpr int32 MaxNodeEntries = 16;

// Appends the packet to Out; false (Out unchanged) when a string is longer than its bound or a list
// longer than its limit.
bool Write(const FBtDebugSnapshot& Snapshot, TArray<uint8>& Out);
// Reads one whole packet; false (Out unspecified) for anything malformed or over MaxPacketBytes.
bool Read(const uint8* Data, int64 Size, FBtDebugSnapshot& Out);
// The packet to send: the snapshot's own, or when that fails or is too large, the reduced copy
// without node data; false when even that cannot be written.
bool WriteBounded(const FBtDebugSnapshot& Snapshot, TArray<uint8>& Out);
// The copy sent in place of an oversize snapshot: nodes and events dropped and counted, the error cut
// and explained.
FBtDebugSnapshot Reduce(const FBtDebugSnapshot& Snapshot);

// One piece of a packet as the trace stream carries it.
struct FChunk
{
    uint32 Offset = 0;
    uint32 Size = 0;
};
// The pieces of a packet of TotalBytes: ChunkBytes each, the last one shorter.
TArray<FChunk> Chunks(int32 TotalBytes);

// Writes a snapshot into the trace stream while the channel "RZBehaviorTreeChannel" is enabled and
// the owner or component path contains "bt.Trace.Filter" (ignoring case; empty passes all): the
// object records of Owner and Component, then the bounded packet in its chunks, each one event
// "Snapshot" of the logger "RZBehaviorTree" with the fields "Cycle", "OwnerId", "ComponentId",
// "Packet" (numbered over the process from 1), "Offset", "Total" and "Data". Component is the brain
// component, or the instance when it has none. Returns the number of chunks written.
int32 Emit(const FBtDebugSnapshot& Snapshot, const UObject* Owner, const UObject* Component);
// Whether "bt.Trace.Filter" lets the snapshot's packets through.
bool PassesTraceFilter(const FBtDebugSnapshot& Snapshot);
}
