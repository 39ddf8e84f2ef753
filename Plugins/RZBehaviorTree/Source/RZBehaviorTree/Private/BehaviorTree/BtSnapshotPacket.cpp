/*
 * Packs a debug snapshot into a bounded binary packet, reads such a packet back, and splits its
 * bytes into chunks. Fields carry no tags, so each write function and its read partner must visit
 * the same fields in the same order, and the least wire sizes below have to follow any change.
 * Errors are remembered by the writer or reader instead of being returned from each call, and the
 * outcome is judged at the end. A snapshot that does not fit can be sent in a reduced form without
 * nodes and events.
 */
#include "BehaviorTree/BtSnapshot.h"
#include "Serialization/BoundedBinary.h"

#include <cstring>
#include <string_view>

namespace
{
// These bounds count characters, not bytes: a name of 1024 characters may take up to 4096 bytes of
// UTF-8.
constexpr int32 NameBound = 1024;
constexpr int32 ReasonBound = 512;
constexpr int32 BindingsBound = 2048;
constexpr int32 ValueNameBound = 128;
constexpr int32 ValueBound = 512;
constexpr int32 DetailBound = 512;

// The last value of each enum the packet carries; a byte above it is refused.
constexpr EBtInstanceState LastInstanceState = EBtInstanceState::Faulted;
constexpr EBtPhase LastPhase = EBtPhase::Complete;
constexpr EBtResult LastResult = EBtResult::Failure;
constexpr EBtExitReason LastExitReason = EBtExitReason::Faulted;
constexpr EBtTraceKind LastTraceKind = EBtTraceKind::PreemptionFailed;

// The least bytes of each list entry on the wire: its texts empty and its own lists empty.
constexpr int64 GuidBytes = 16;
// An empty text is not free: it still takes four bytes, which the sums below count for each text
// field.
constexpr int64 EmptyTextBytes = 4;
constexpr int64 CountBytes = 4;
// Token (instance, occurrence, activation), tick, time, kind, result, reason, detail.
constexpr int64 EventWireBytes = GuidBytes + 4 + 8 + 8 + 8 + 3 + EmptyTextBytes;
// Name, value, deadline, duration, sample tick, activation, sample time.
constexpr int64 ValueWireBytes = 2 * EmptyTextBytes + 5 * 8;
// Index, parent, scope, four names, source line, reason, bindings, three enums, activation, two flags,
// two times, resource, and the counts of values, decisions and observations.
constexpr int64 NodeWireBytes = 3 * 4 + 4 * EmptyTextBytes + 4 + 2 * EmptyTextBytes + 3 + 8 + 2 * 4 + 2 * 8 + EmptyTextBytes + 3 * CountBytes;

// What reading one packet may allocate: its texts' bytes and each list entry at its size in memory. No
// entry is larger in memory than MemoryPerWireByte times its least size on the wire, and a wire byte lies
// inside at most two entries (a node's value or event inside the node), so no packet of at most
// MaxPacketBytes needs more than this.
constexpr int64 MemoryPerWireByte = 8;
// The sums come to 91 bytes for a node, 48 for a value and 51 for an event, so these structs may
// take up to 728, 384 and 408 bytes in memory. A struct that outgrows its limit stops the build
// here, because the decode budget would no longer cover the largest packet.
static_assert(sizeof(FBtDebugNode) <= MemoryPerWireByte * NodeWireBytes);
static_assert(sizeof(FBtDebugValue) <= MemoryPerWireByte * ValueWireBytes);
static_assert(sizeof(FBtTraceEvent) <= MemoryPerWireByte * EventWireBytes);
// One share of the packet size pays for text bytes and two shares of eight pay for entries nested
// in entries, 17 times the packet size in all.
constexpr int64 DecodeBudgetBytes = int64{BtSnapshotPacket::MaxPacketBytes} * (1 + 2 * MemoryPerWireByte);

// Characters of UTF-8 text: the bytes that do not continue a sequence.
int64 CountCharacters(std::string_view Text)
{
    int64 Characters = 0;
    // Continuation bytes have the top bits 10. The two bytes C3 A9 are one character: C3 masked
    // gives C0 and is counted, A9 masked gives 80 and is not.
    for (const char Byte : Text) Characters += (static_cast<uint8>(Byte) & 0xC0) != 0x80;
    return Characters;
}

// The first Characters characters of Text, cut on a character boundary.
FString FirstCharacters(const FString& Text, int64 Characters)
{
    const char* Bytes = *Text;
    const int64 Length = static_cast<int64>(std::strlen(Bytes));
    int64 Seen = 0;
    for (int64 Index = 0; Index < Length; ++Index)
    {
        // Seen rises at each byte that begins a character, and the cut falls on the first one past
        // the limit. For "abc" and a limit of 2, a and b bring Seen to 2, c at index 2 matches,
        // and "ab" is returned. A text within the limit never matches and comes back whole.
        if ((static_cast<uint8>(Bytes[Index]) & 0xC0) != 0x80 && Seen++ == Characters) return FString(Bytes, static_cast<int32>(Index));
    }
    return Text;
}

void WriteGuid(FBoundedBinaryWriter& Writer, const FGuid& Value)
{
    Writer.WriteUInt32(Value.A);
    Writer.WriteUInt32(Value.B);
    Writer.WriteUInt32(Value.C);
    Writer.WriteUInt32(Value.D);
}

FGuid ReadGuid(FBoundedBinaryReader& Reader)
{
    FGuid Value;
    Value.A = Reader.ReadUInt32();
    Value.B = Reader.ReadUInt32();
    Value.C = Reader.ReadUInt32();
    Value.D = Reader.ReadUInt32();
    return Value;
}

// A text of at most Bound characters (so at most four bytes each), up to its first NUL.
void WriteText(FBoundedBinaryWriter& Writer, const FString& Value, int32 Bound)
{
    const std::string_view Text(*Value);
    // Writing goes on after the error is set; WritePacket sees it at the end and takes the bytes
    // back.
    if (CountCharacters(Text) > Bound) Writer.SetError();
    Writer.WriteString(Text, 4 * int64{Bound});
}

FString ReadText(FBoundedBinaryReader& Reader, int32 Bound)
{
    const std::string_view Text = Reader.ReadStringView(4 * Bound);
    // The byte limit alone would let plain ASCII through at four times the bound, so the
    // characters are counted as well.
    if (CountCharacters(Text) > Bound) Reader.SetError();
    // The view is copied into a string of its own here; after an error the result is an empty
    // text.
    return Reader.IsOk() && !Text.empty() ? FString(Text) : FString();
}

// These fields make up the 51 bytes of EventWireBytes when the detail is empty.
void WriteEvent(FBoundedBinaryWriter& Writer, const FBtTraceEvent& Event)
{
    WriteGuid(Writer, Event.Token.Instance);
    Writer.WriteInt32(Event.Token.Occurrence);
    Writer.WriteInt64(Event.Token.Activation);
    Writer.WriteInt64(Event.TickNumber);
    Writer.WriteDouble(Event.GameTime);
    Writer.WriteEnum(Event.Kind, LastTraceKind);
    Writer.WriteEnum(Event.Result, LastResult);
    Writer.WriteEnum(Event.Reason, LastExitReason);
    WriteText(Writer, Event.Detail, DetailBound);
}

void ReadEvent(FBoundedBinaryReader& Reader, FBtTraceEvent& Event)
{
    Event.Token.Instance = ReadGuid(Reader);
    Event.Token.Occurrence = Reader.ReadInt32();
    Event.Token.Activation = Reader.ReadInt64();
    Event.TickNumber = Reader.ReadInt64();
    Event.GameTime = Reader.ReadDouble();
    Event.Kind = Reader.ReadEnum(LastTraceKind);
    Event.Result = Reader.ReadEnum(LastResult);
    Event.Reason = Reader.ReadEnum(LastExitReason);
    Event.Detail = ReadText(Reader, DetailBound);
}

void WriteEvents(FBoundedBinaryWriter& Writer, const TArray<FBtTraceEvent>& Events, int32 Bound)
{
    Writer.WriteCount(Events.Num(), Bound);
    for (const FBtTraceEvent& Event : Events) WriteEvent(Writer, Event);
}

void ReadEvents(FBoundedBinaryReader& Reader, TArray<FBtTraceEvent>& Events, int32 Bound)
{
    // The least wire size and the memory size of an entry go in with the bound, because the next
    // line allocates by this count without a check of its own.
    const int32 Count = Reader.ReadCount(Bound, EventWireBytes, sizeof(FBtTraceEvent));
    Events.SetNum(Count);
    // An error ends the loop early, leaving the remaining entries as SetNum made them.
    for (int32 Index = 0; Index < Count && Reader.IsOk(); ++Index) ReadEvent(Reader, Events[Index]);
}

void WriteNode(FBoundedBinaryWriter& Writer, const FBtDebugNode& Node)
{
    Writer.WriteInt32(Node.Index);
    Writer.WriteInt32(Node.Parent);
    Writer.WriteInt32(Node.Scope);
    // The order inside this list is part of the format; ReadNode goes through the same four fields
    // in the same order.
    for (const FString* Text : {&Node.Label, &Node.Path, &Node.ClassPath, &Node.SourceFile}) WriteText(Writer, *Text, NameBound);
    Writer.WriteInt32(Node.SourceLine);
    WriteText(Writer, Node.ProtectionReason, ReasonBound);
    WriteText(Writer, Node.Bindings, BindingsBound);
    Writer.WriteEnum(Node.Phase, LastPhase);
    Writer.WriteEnum(Node.Result, LastResult);
    Writer.WriteEnum(Node.ExitReason, LastExitReason);
    Writer.WriteInt64(Node.Activation);
    Writer.WriteBool32(Node.bProtected);
    Writer.WriteBool32(Node.bAwaitingAcknowledgement);
    Writer.WriteDouble(Node.CancellationAge);
    Writer.WriteDouble(Node.WorkMilliseconds);
    WriteText(Writer, Node.Resource, NameBound);
    Writer.WriteCount(Node.Values.Num(), BtSnapshotPacket::MaxNodeEntries);
    // Two texts and five fields of eight bytes each, as ValueWireBytes assumes.
    for (const FBtDebugValue& Value : Node.Values)
    {
        WriteText(Writer, Value.Name, ValueNameBound);
        WriteText(Writer, Value.Value, ValueBound);
        Writer.WriteDouble(Value.Deadline);
        Writer.WriteDouble(Value.Duration);
        Writer.WriteInt64(Value.SampleTick);
        Writer.WriteInt64(Value.Activation);
        Writer.WriteDouble(Value.SampleTime);
    }
    WriteEvents(Writer, Node.Decisions, BtSnapshotPacket::MaxNodeEntries);
    WriteEvents(Writer, Node.Observations, BtSnapshotPacket::MaxNodeEntries);
}

// Mirrors WriteNode field by field. Nothing is returned: a bad field leaves the error in the
// reader, where the caller's loop condition finds it.
void ReadNode(FBoundedBinaryReader& Reader, FBtDebugNode& Node)
{
    Node.Index = Reader.ReadInt32();
    Node.Parent = Reader.ReadInt32();
    Node.Scope = Reader.ReadInt32();
    for (FString* Text : {&Node.Label, &Node.Path, &Node.ClassPath, &Node.SourceFile}) *Text = ReadText(Reader, NameBound);
    Node.SourceLine = Reader.ReadInt32();
    Node.ProtectionReason = ReadText(Reader, ReasonBound);
    Node.Bindings = ReadText(Reader, BindingsBound);
    Node.Phase = Reader.ReadEnum(LastPhase);
    Node.Result = Reader.ReadEnum(LastResult);
    Node.ExitReason = Reader.ReadEnum(LastExitReason);
    Node.Activation = Reader.ReadInt64();
    Node.bProtected = Reader.ReadBool32();
    Node.bAwaitingAcknowledgement = Reader.ReadBool32();
    Node.CancellationAge = Reader.ReadDouble();
    Node.WorkMilliseconds = Reader.ReadDouble();
    Node.Resource = ReadText(Reader, NameBound);
    // The node's own lists draw on the same reader, and so on the same decode budget, as the node
    // list that contains them.
    const int32 ValueCount = Reader.ReadCount(BtSnapshotPacket::MaxNodeEntries, ValueWireBytes, sizeof(FBtDebugValue));
    Node.Values.SetNum(ValueCount);
    for (int32 Index = 0; Index < ValueCount && Reader.IsOk(); ++Index)
    {
        FBtDebugValue& Value = Node.Values[Index];
        Value.Name = ReadText(Reader, ValueNameBound);
        Value.Value = ReadText(Reader, ValueBound);
        Value.Deadline = Reader.ReadDouble();
        Value.Duration = Reader.ReadDouble();
        Value.SampleTick = Reader.ReadInt64();
        Value.Activation = Reader.ReadInt64();
        Value.SampleTime = Reader.ReadDouble();
    }
    ReadEvents(Reader, Node.Decisions, BtSnapshotPacket::MaxNodeEntries);
    ReadEvents(Reader, Node.Observations, BtSnapshotPacket::MaxNodeEntries);
}

// Appends the packet to Out, at most MaxBytes of it; false (Out as it was) when it does not fit or a
// text or list is over its bound.
bool WritePacket(const FBtDebugSnapshot& Snapshot, TArray<uint8>& Out, int64 MaxBytes)
{
    // Out may already hold other bytes. Remembering where this packet begins lets a failure cut
    // off just its own part.
    const int32 Start = Out.Num();
    FBoundedBinaryWriter Writer(Out, MaxBytes);
    Writer.WriteUInt32(BtSnapshotPacket::Magic);
    // The snapshot's own version is written, not the constant; Read accepts the packet only if the
    // two agree.
    Writer.WriteInt32(Snapshot.SchemaVersion);
    WriteGuid(Writer, Snapshot.Instance);
    WriteGuid(Writer, Snapshot.DefinitionVersion);
    Writer.WriteInt64(Snapshot.Revision);
    Writer.WriteInt64(Snapshot.TickNumber);
    Writer.WriteDouble(Snapshot.GameTime);
    Writer.WriteDouble(Snapshot.TickMilliseconds);
    Writer.WriteDouble(Snapshot.SnapshotMilliseconds);
    Writer.WriteEnum(Snapshot.State, LastInstanceState);
    for (const FString* Text : {&Snapshot.OwnerName, &Snapshot.WorldName, &Snapshot.ComponentName, &Snapshot.Error})
    {
        WriteText(Writer, *Text, NameBound);
    }
    for (int32 Count : {Snapshot.TotalNodes, Snapshot.DroppedNodes, Snapshot.DroppedEvents, Snapshot.DroppedValues}) Writer.WriteInt32(Count);
    Writer.WriteBool32(Snapshot.bCapturedValues);
    Writer.WriteCount(Snapshot.Nodes.Num(), BtSnapshotPacket::MaxNodes);
    for (const FBtDebugNode& Node : Snapshot.Nodes)
    {
        // Once the writer has failed the packet is lost anyway, so the remaining nodes are not
        // walked.
        if (!Writer.IsOk()) break;
        WriteNode(Writer, Node);
    }
    WriteEvents(Writer, Snapshot.Events, BtSnapshotPacket::MaxEvents);
    if (Writer.IsOk()) return true;
    Out.SetNum(Start);
    return false;
}
}

namespace BtSnapshotPacket
{
// Holds the packet to the array limit and not to MaxPacketBytes, above which Read refuses it;
// WriteBounded keeps to that one.
bool Write(const FBtDebugSnapshot& Snapshot, TArray<uint8>& Out)
{
    return WritePacket(Snapshot, Out, BoundedBinary::MaxArrayBytes);
}

// Fills Out as it goes, so after false Out may hold part of a packet and is not to be used. Null
// data, a negative size and an oversized packet are turned down before a byte is read.
bool Read(const uint8* Data, int64 Size, FBtDebugSnapshot& Out)
{
    if (!Data || Size < 0 || Size > MaxPacketBytes) return false;
    FBinaryDecodeBudget Budget(DecodeBudgetBytes);
    FBoundedBinaryReader Reader(Data, Size, &Budget);
    if (Reader.ReadUInt32() != Magic) return false;
    Out.SchemaVersion = Reader.ReadInt32();
    // The layout of what follows depends on the version, so a different one ends the reading here.
    if (!Reader.IsOk() || Out.SchemaVersion != SchemaVersion) return false;
    Out.Instance = ReadGuid(Reader);
    Out.DefinitionVersion = ReadGuid(Reader);
    Out.Revision = Reader.ReadInt64();
    Out.TickNumber = Reader.ReadInt64();
    Out.GameTime = Reader.ReadDouble();
    Out.TickMilliseconds = Reader.ReadDouble();
    Out.SnapshotMilliseconds = Reader.ReadDouble();
    Out.State = Reader.ReadEnum(LastInstanceState);
    for (FString* Text : {&Out.OwnerName, &Out.WorldName, &Out.ComponentName, &Out.Error}) *Text = ReadText(Reader, NameBound);
    for (int32* Count : {&Out.TotalNodes, &Out.DroppedNodes, &Out.DroppedEvents, &Out.DroppedValues}) *Count = Reader.ReadInt32();
    Out.bCapturedValues = Reader.ReadBool32();
    const int32 NodeCount = Reader.ReadCount(MaxNodes, NodeWireBytes, sizeof(FBtDebugNode));
    Out.Nodes.SetNum(NodeCount);
    for (int32 Index = 0; Index < NodeCount && Reader.IsOk(); ++Index) ReadNode(Reader, Out.Nodes[Index]);
    ReadEvents(Reader, Out.Events, MaxEvents);
    // Bytes behind the last event belong to no field of this schema.
    return Reader.Finish();
}

// Keeps the header and gives up the lists. As every node goes, DroppedNodes becomes the total,
// while events add up: 3 dropped earlier and 40 still present give 43.
FBtDebugSnapshot Reduce(const FBtDebugSnapshot& Snapshot)
{
    FBtDebugSnapshot Reduced = Snapshot;
    Reduced.DroppedNodes = Snapshot.TotalNodes;
    Reduced.DroppedEvents = Snapshot.DroppedEvents + Snapshot.Events.Num();
    Reduced.Nodes.Empty();
    Reduced.Events.Empty();
    // The added sentence is 58 characters long, so with at most 900 in front the text stays at
    // 958, below the 1024 that WritePacket allows. This also shortens an error text that was
    // itself too long.
    Reduced.Error = FirstCharacters(Snapshot.Error, 900) + TEXT(" Diagnostic packet exceeded its bounds; node data omitted.");
    return Reduced;
}

bool WriteBounded(const FBtDebugSnapshot& Snapshot, TArray<uint8>& Out)
{
    // The second attempt can append to the same array because a failed first one restores it. It
    // can fail too, for example on an owner name over its bound, which Reduce leaves alone.
    return WritePacket(Snapshot, Out, MaxPacketBytes) || WritePacket(Reduce(Snapshot), Out, MaxPacketBytes);
}

// Gives offset and size of each piece, in order and without gaps. Two and a half times ChunkBytes
// becomes two full chunks and a last one of half the size; a total of zero gives an empty list.
TArray<FChunk> Chunks(int32 TotalBytes)
{
    TArray<FChunk> Result;
    for (int32 Offset = 0; Offset < TotalBytes; Offset += ChunkBytes)
    {
        Result.Add({static_cast<uint32>(Offset), static_cast<uint32>(FMath::Min(ChunkBytes, TotalBytes - Offset))});
    }
    return Result;
}
}
