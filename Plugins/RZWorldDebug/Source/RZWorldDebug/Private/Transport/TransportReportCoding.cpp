// How the transport turns frames into report bytes and back.
//
// A small interim form until the report codec joins the module: the frame's observer, timings,
// coverage, availability facts and each observation's key, label, layer and position. Bounded like
// everything that comes from a peer.

#include "Serialization/BoundedBinary.h"
#include "Transport/RZ_WorldDebugTransport.h"

#include <cmath>

namespace
{
constexpr uint32 TransportCoding_Magic = 0x54424457u; // "WDBT"
constexpr int32 TransportCoding_MaxEntries = 1537;
constexpr int32 TransportCoding_MaxFacts = 4096;
constexpr int32 TransportCoding_MaxText = 4096;

bool TransportCoding_WriteText(FBoundedBinaryWriter& Writer, const FString& Text)
{
    const FString Cut = Text.Left(TransportCoding_MaxText / 4);
    return Writer.WriteString(std::string_view(*Cut, static_cast<size_t>(Cut.NumBytes())), TransportCoding_MaxText);
}
}

bool URZ_WorldDebugTransport::EncodeReport(FRZ_WorldDebugFrame& Frame, TArray<uint8>& OutBytes, bool bClientReport, FString& OutFailure)
{
    OutBytes.Reset();
    if (Frame.Entries.Num() > TransportCoding_MaxEntries - 1) Frame.Entries.SetNum(TransportCoding_MaxEntries - 1);
    FBoundedBinaryWriter Writer(OutBytes, RZWorldDebugTransport::MaxReportBytes);
    Writer.WriteUInt32(TransportCoding_Magic);
    TransportCoding_WriteText(Writer, Frame.Observer);
    Writer.WriteFiniteDouble(Frame.CapturedAt);
    Writer.WriteFiniteDouble(Frame.WorldSize);
    Writer.WriteInt32(Frame.Omitted);
    Writer.WriteCount(Frame.Availability.Num(), TransportCoding_MaxFacts);
    for (const FRZ_WorldDebugFact& Fact : Frame.Availability)
    {
        TransportCoding_WriteText(Writer, Fact.Id.ToString());
        TransportCoding_WriteText(Writer, Fact.Label);
        TransportCoding_WriteText(Writer, Fact.Value);
    }
    Writer.WriteCount(Frame.Entries.Num(), TransportCoding_MaxEntries);
    for (const FRZ_WorldDebugEntry& Entry : Frame.Entries)
    {
        TransportCoding_WriteText(Writer, Entry.Key);
        TransportCoding_WriteText(Writer, Entry.Label);
        Writer.WriteUInt8(static_cast<uint8>(Entry.Layer));
        Writer.WriteFiniteDouble(Entry.Position.X);
        Writer.WriteFiniteDouble(Entry.Position.Y);
        Writer.WriteFiniteDouble(Entry.Position.Z);
        Writer.WriteBool(Entry.bHasPosition);
    }
    if (!Writer.IsOk())
    {
        OutFailure = TEXT("report exceeds the byte limit or holds a value out of range");
        OutBytes.Reset();
        return false;
    }
    return true;
}

bool URZ_WorldDebugTransport::DecodeReport(const TArray<uint8>& Bytes, FRZ_WorldDebugFrame& OutFrame)
{
    if (Bytes.Num() > RZWorldDebugTransport::MaxReportBytes) return false;
    FBoundedBinaryReader Reader(Bytes);
    if (Reader.ReadUInt32() != TransportCoding_Magic) return false;
    FRZ_WorldDebugFrame Frame;
    Frame.Observer = Reader.ReadString(TransportCoding_MaxText);
    Frame.CapturedAt = Reader.ReadFiniteDouble();
    Frame.WorldSize = Reader.ReadFiniteDouble();
    Frame.Omitted = FMath::Max(0, Reader.ReadInt32());
    const int32 Facts = Reader.ReadCount(TransportCoding_MaxFacts, 3);
    for (int32 Index = 0; Index < Facts && Reader.IsOk(); ++Index)
    {
        FRZ_WorldDebugFact& Fact = Frame.Availability.AddDefaulted_GetRef();
        const FString Id = Reader.ReadString(TransportCoding_MaxText);
        Fact.Id = Id.IsEmpty() ? FName() : FName(*Id);
        Fact.Label = Reader.ReadString(TransportCoding_MaxText);
        Fact.Value = Reader.ReadString(TransportCoding_MaxText);
    }
    const int32 Entries = Reader.ReadCount(TransportCoding_MaxEntries, 28);
    for (int32 Index = 0; Index < Entries && Reader.IsOk(); ++Index)
    {
        FRZ_WorldDebugEntry& Entry = Frame.Entries.AddDefaulted_GetRef();
        Entry.Key = Reader.ReadString(TransportCoding_MaxText);
        Entry.Label = Reader.ReadString(TransportCoding_MaxText);
        Entry.Layer = Reader.ReadEnum(static_cast<ERZ_WorldDebugLayer>(RZWorldDebug::LayerCount - 1));
        Entry.Position.X = Reader.ReadFiniteDouble();
        Entry.Position.Y = Reader.ReadFiniteDouble();
        Entry.Position.Z = Reader.ReadFiniteDouble();
        Entry.bHasPosition = Reader.ReadBool();
    }
    if (!Reader.Finish()) return false;
    OutFrame = MoveTemp(Frame);
    return true;
}
