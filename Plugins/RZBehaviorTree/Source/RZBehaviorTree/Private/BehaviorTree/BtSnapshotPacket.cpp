#include "BehaviorTree/BtSnapshot.h"

#include <cstring>
#include <string>
#include <type_traits>

namespace
{
constexpr int32 NameBound = 1024;
constexpr int32 ReasonBound = 512;
constexpr int32 BindingsBound = 2048;
constexpr int32 ValueNameBound = 128;
constexpr int32 ValueBound = 512;
constexpr int32 DetailBound = 512;

// Characters of UTF-8 text: the bytes that do not continue a sequence.
int64 CountCharacters(const char* Text, int64 Bytes)
{
    int64 Characters = 0;
    for (int64 Index = 0; Index < Bytes; ++Index) Characters += (static_cast<uint8>(Text[Index]) & 0xC0) != 0x80;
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
        if ((static_cast<uint8>(Bytes[Index]) & 0xC0) != 0x80 && Seen++ == Characters) return FString(Bytes, static_cast<int32>(Index));
    }
    return Text;
}

class FPacketWriter
{
public:
    explicit FPacketWriter(TArray<uint8>& InBytes) : Bytes(InBytes) {}

    template <typename T>
    void Raw(T Value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        uint8 Buffer[sizeof(T)];
        std::memcpy(Buffer, &Value, sizeof(T));
        Append(Buffer, sizeof(T));
    }
    void Bool(bool Value) { Raw<uint32>(Value ? 1u : 0u); }
    void Guid(const FGuid& Value)
    {
        Raw(Value.A);
        Raw(Value.B);
        Raw(Value.C);
        Raw(Value.D);
    }
    template <typename E>
    void Enum(E Value)
    {
        Raw(static_cast<uint8>(Value));
    }
    void String(const FString& Value, int32 Bound)
    {
        const char* Text = *Value;
        const int64 Length = static_cast<int64>(std::strlen(Text));
        if (CountCharacters(Text, Length) > Bound) bOk = false;
        if (!bOk) return;
        Raw(static_cast<int32>(Length));
        Append(reinterpret_cast<const uint8*>(Text), static_cast<int32>(Length));
    }
    void Count(int32 Value, int32 Bound)
    {
        if (Value > Bound) bOk = false;
        Raw(Value);
    }

    bool bOk = true;

private:
    // Appends with geometric growth: a packet is written a few bytes at a time.
    void Append(const uint8* Data, int32 Count)
    {
        if (Bytes.Num() + Count > Bytes.Max()) Bytes.Reserve(FMath::Max(Bytes.Num() + Count, 2 * Bytes.Max() + 256));
        Bytes.Append(Data, Count);
    }

    TArray<uint8>& Bytes;
};

class FPacketReader
{
public:
    FPacketReader(const uint8* InData, int64 InSize) : Data(InData), Size(InSize) {}

    template <typename T>
    T Raw()
    {
        T Value{};
        if (!bOk || Size - Position < static_cast<int64>(sizeof(T)))
        {
            bOk = false;
            return Value;
        }
        std::memcpy(&Value, Data + Position, sizeof(T));
        Position += sizeof(T);
        return Value;
    }
    bool Bool()
    {
        const uint32 Value = Raw<uint32>();
        if (Value > 1) bOk = false;
        return Value == 1;
    }
    FGuid Guid()
    {
        FGuid Value;
        Value.A = Raw<uint32>();
        Value.B = Raw<uint32>();
        Value.C = Raw<uint32>();
        Value.D = Raw<uint32>();
        return Value;
    }
    template <typename E>
    E Enum()
    {
        return static_cast<E>(Raw<uint8>());
    }
    FString String(int32 Bound)
    {
        const int32 Bytes = Raw<int32>();
        if (!bOk || Bytes < 0 || static_cast<int64>(Bytes) > 4 * static_cast<int64>(Bound) || Bytes > Size - Position)
        {
            bOk = false;
            return FString();
        }
        const char* Text = reinterpret_cast<const char*>(Data + Position);
        Position += Bytes;
        // A NUL inside would cut the text short of its byte count.
        if (std::memchr(Text, 0, static_cast<size_t>(Bytes)) || CountCharacters(Text, Bytes) > Bound)
        {
            bOk = false;
            return FString();
        }
        return FString(std::string(Text, static_cast<size_t>(Bytes)));
    }
    // A list length within its bound; 0 once the packet has failed.
    int32 Count(int32 Bound)
    {
        const int32 Value = Raw<int32>();
        if (Value < 0 || Value > Bound) bOk = false;
        return bOk ? Value : 0;
    }

    bool AtEnd() const { return Position == Size; }

    bool bOk = true;

private:
    const uint8* Data;
    int64 Size;
    int64 Position = 0;
};

void WriteEvent(FPacketWriter& Writer, const FBtTraceEvent& Event)
{
    Writer.Guid(Event.Token.Instance);
    Writer.Raw(Event.Token.Occurrence);
    Writer.Raw(Event.Token.Activation);
    Writer.Raw(Event.TickNumber);
    Writer.Raw(Event.GameTime);
    Writer.Enum(Event.Kind);
    Writer.Enum(Event.Result);
    Writer.Enum(Event.Reason);
    Writer.String(Event.Detail, DetailBound);
}

void ReadEvent(FPacketReader& Reader, FBtTraceEvent& Event)
{
    Event.Token.Instance = Reader.Guid();
    Event.Token.Occurrence = Reader.Raw<int32>();
    Event.Token.Activation = Reader.Raw<int64>();
    Event.TickNumber = Reader.Raw<int64>();
    Event.GameTime = Reader.Raw<double>();
    Event.Kind = Reader.Enum<EBtTraceKind>();
    Event.Result = Reader.Enum<EBtResult>();
    Event.Reason = Reader.Enum<EBtExitReason>();
    Event.Detail = Reader.String(DetailBound);
}

void WriteEvents(FPacketWriter& Writer, const TArray<FBtTraceEvent>& Events, int32 Bound)
{
    Writer.Count(Events.Num(), Bound);
    for (const FBtTraceEvent& Event : Events) WriteEvent(Writer, Event);
}

void ReadEvents(FPacketReader& Reader, TArray<FBtTraceEvent>& Events, int32 Bound)
{
    const int32 Count = Reader.Count(Bound);
    Events.SetNum(Count);
    for (int32 Index = 0; Index < Count && Reader.bOk; ++Index) ReadEvent(Reader, Events[Index]);
}

void WriteNode(FPacketWriter& Writer, const FBtDebugNode& Node)
{
    Writer.Raw(Node.Index);
    Writer.Raw(Node.Parent);
    Writer.Raw(Node.Scope);
    for (const FString* Text : {&Node.Label, &Node.Path, &Node.ClassPath, &Node.SourceFile}) Writer.String(*Text, NameBound);
    Writer.Raw(Node.SourceLine);
    Writer.String(Node.ProtectionReason, ReasonBound);
    Writer.String(Node.Bindings, BindingsBound);
    Writer.Enum(Node.Phase);
    Writer.Enum(Node.Result);
    Writer.Enum(Node.ExitReason);
    Writer.Raw(Node.Activation);
    Writer.Bool(Node.bProtected);
    Writer.Bool(Node.bAwaitingAcknowledgement);
    Writer.Raw(Node.CancellationAge);
    Writer.Raw(Node.WorkMilliseconds);
    Writer.String(Node.Resource, NameBound);
    Writer.Count(Node.Values.Num(), BtSnapshotPacket::MaxNodeEntries);
    for (const FBtDebugValue& Value : Node.Values)
    {
        Writer.String(Value.Name, ValueNameBound);
        Writer.String(Value.Value, ValueBound);
        Writer.Raw(Value.Deadline);
        Writer.Raw(Value.Duration);
        Writer.Raw(Value.SampleTick);
        Writer.Raw(Value.Activation);
        Writer.Raw(Value.SampleTime);
    }
    WriteEvents(Writer, Node.Decisions, BtSnapshotPacket::MaxNodeEntries);
    WriteEvents(Writer, Node.Observations, BtSnapshotPacket::MaxNodeEntries);
}

void ReadNode(FPacketReader& Reader, FBtDebugNode& Node)
{
    Node.Index = Reader.Raw<int32>();
    Node.Parent = Reader.Raw<int32>();
    Node.Scope = Reader.Raw<int32>();
    for (FString* Text : {&Node.Label, &Node.Path, &Node.ClassPath, &Node.SourceFile}) *Text = Reader.String(NameBound);
    Node.SourceLine = Reader.Raw<int32>();
    Node.ProtectionReason = Reader.String(ReasonBound);
    Node.Bindings = Reader.String(BindingsBound);
    Node.Phase = Reader.Enum<EBtPhase>();
    Node.Result = Reader.Enum<EBtResult>();
    Node.ExitReason = Reader.Enum<EBtExitReason>();
    Node.Activation = Reader.Raw<int64>();
    Node.bProtected = Reader.Bool();
    Node.bAwaitingAcknowledgement = Reader.Bool();
    Node.CancellationAge = Reader.Raw<double>();
    Node.WorkMilliseconds = Reader.Raw<double>();
    Node.Resource = Reader.String(NameBound);
    const int32 ValueCount = Reader.Count(BtSnapshotPacket::MaxNodeEntries);
    Node.Values.SetNum(ValueCount);
    for (int32 Index = 0; Index < ValueCount && Reader.bOk; ++Index)
    {
        FBtDebugValue& Value = Node.Values[Index];
        Value.Name = Reader.String(ValueNameBound);
        Value.Value = Reader.String(ValueBound);
        Value.Deadline = Reader.Raw<double>();
        Value.Duration = Reader.Raw<double>();
        Value.SampleTick = Reader.Raw<int64>();
        Value.Activation = Reader.Raw<int64>();
        Value.SampleTime = Reader.Raw<double>();
    }
    ReadEvents(Reader, Node.Decisions, BtSnapshotPacket::MaxNodeEntries);
    ReadEvents(Reader, Node.Observations, BtSnapshotPacket::MaxNodeEntries);
}
}

namespace BtSnapshotPacket
{
bool Write(const FBtDebugSnapshot& Snapshot, TArray<uint8>& Out)
{
    TArray<uint8> Bytes;
    FPacketWriter Writer(Bytes);
    Writer.Raw(Magic);
    Writer.Raw(Snapshot.SchemaVersion);
    Writer.Guid(Snapshot.Instance);
    Writer.Guid(Snapshot.DefinitionVersion);
    Writer.Raw(Snapshot.Revision);
    Writer.Raw(Snapshot.TickNumber);
    Writer.Raw(Snapshot.GameTime);
    Writer.Raw(Snapshot.TickMilliseconds);
    Writer.Raw(Snapshot.SnapshotMilliseconds);
    Writer.Enum(Snapshot.State);
    for (const FString* Text : {&Snapshot.OwnerName, &Snapshot.WorldName, &Snapshot.ComponentName, &Snapshot.Error})
    {
        Writer.String(*Text, NameBound);
    }
    for (int32 Count : {Snapshot.TotalNodes, Snapshot.DroppedNodes, Snapshot.DroppedEvents, Snapshot.DroppedValues}) Writer.Raw(Count);
    Writer.Bool(Snapshot.bCapturedValues);
    Writer.Count(Snapshot.Nodes.Num(), MaxNodes);
    for (const FBtDebugNode& Node : Snapshot.Nodes)
    {
        if (!Writer.bOk) break;
        WriteNode(Writer, Node);
    }
    WriteEvents(Writer, Snapshot.Events, MaxEvents);
    if (!Writer.bOk) return false;
    Out.Append(Bytes);
    return true;
}

bool Read(const uint8* Data, int64 Size, FBtDebugSnapshot& Out)
{
    if (!Data || Size < 0 || Size > MaxPacketBytes) return false;
    FPacketReader Reader(Data, Size);
    if (Reader.Raw<uint32>() != Magic) return false;
    Out.SchemaVersion = Reader.Raw<int32>();
    if (!Reader.bOk || Out.SchemaVersion != SchemaVersion) return false;
    Out.Instance = Reader.Guid();
    Out.DefinitionVersion = Reader.Guid();
    Out.Revision = Reader.Raw<int64>();
    Out.TickNumber = Reader.Raw<int64>();
    Out.GameTime = Reader.Raw<double>();
    Out.TickMilliseconds = Reader.Raw<double>();
    Out.SnapshotMilliseconds = Reader.Raw<double>();
    Out.State = Reader.Enum<EBtInstanceState>();
    for (FString* Text : {&Out.OwnerName, &Out.WorldName, &Out.ComponentName, &Out.Error}) *Text = Reader.String(NameBound);
    for (int32* Count : {&Out.TotalNodes, &Out.DroppedNodes, &Out.DroppedEvents, &Out.DroppedValues}) *Count = Reader.Raw<int32>();
    Out.bCapturedValues = Reader.Bool();
    const int32 NodeCount = Reader.Count(MaxNodes);
    Out.Nodes.SetNum(NodeCount);
    for (int32 Index = 0; Index < NodeCount && Reader.bOk; ++Index) ReadNode(Reader, Out.Nodes[Index]);
    ReadEvents(Reader, Out.Events, MaxEvents);
    // Bytes behind the last event belong to no field of this schema.
    return Reader.bOk && Reader.AtEnd();
}

FBtDebugSnapshot Reduce(const FBtDebugSnapshot& Snapshot)
{
    FBtDebugSnapshot Reduced = Snapshot;
    Reduced.DroppedNodes = Snapshot.TotalNodes;
    Reduced.DroppedEvents = Snapshot.DroppedEvents + Snapshot.Events.Num();
    Reduced.Nodes.Empty();
    Reduced.Events.Empty();
    Reduced.Error = FirstCharacters(Snapshot.Error, 900) + TEXT(" Diagnostic packet exceeded its bounds; node data omitted.");
    return Reduced;
}

bool WriteBounded(const FBtDebugSnapshot& Snapshot, TArray<uint8>& Out)
{
    TArray<uint8> Bytes;
    if (Write(Snapshot, Bytes) && Bytes.Num() <= MaxPacketBytes)
    {
        Out.Append(Bytes);
        return true;
    }
    Bytes.Reset();
    if (!Write(Reduce(Snapshot), Bytes) || Bytes.Num() > MaxPacketBytes) return false;
    Out.Append(Bytes);
    return true;
}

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
