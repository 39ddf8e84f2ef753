/*
 * Builds trace events field by field and hands each one to the connected sinks. A writer notes at
 * construction whether its channel is enabled, gathers fields in Record, and Send delivers it
 * under the stream's mutex. The same mutex guards the sink list and the serial counter, so a sink
 * must not add, remove or send from within OnTraceEvent.
 */
#include "ProfilingDebugging/TraceEvents.h"

#include "Templates/UnrealTemplate.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace UE::Trace
{
namespace
{
struct FEventStream
{
    std::mutex Mutex;
    std::vector<IEventSink*> Sinks;
    uint64 NextSerial = 1;
};

FEventStream& GetStream()
{
    static FEventStream Stream;
    return Stream;
}
}

const FEventField* FEventRecord::FindField(const ANSICHAR* Name) const
{
    for (const FEventField& Field : Fields)
    {
        if (Field.Name == Name) return &Field;
    }
    return nullptr;
}

void AddEventSink(IEventSink* Sink)
{
    if (!Sink) return;
    FEventStream& Stream = GetStream();
    std::lock_guard Lock(Stream.Mutex);
    // A sink added twice is stored once, so it gets each event once and a single removal
    // disconnects it.
    if (std::find(Stream.Sinks.begin(), Stream.Sinks.end(), Sink) == Stream.Sinks.end()) Stream.Sinks.push_back(Sink);
}

void RemoveEventSink(IEventSink* Sink)
{
    FEventStream& Stream = GetStream();
    std::lock_guard Lock(Stream.Mutex);
    // Send holds this lock while it calls the sinks, so no delivery to Sink is still running on
    // another thread once this returns.
    std::erase(Stream.Sinks, Sink);
}

bool IsEventSinkConnected(const IEventSink* Sink)
{
    FEventStream& Stream = GetStream();
    std::lock_guard Lock(Stream.Mutex);
    return std::find(Stream.Sinks.begin(), Stream.Sinks.end(), Sink) != Stream.Sinks.end();
}

FEventWriter::FEventWriter(const FChannel& InChannel, const ANSICHAR* Logger, const ANSICHAR* Event)
    : Channel(InChannel)
    , bEnabled(InChannel.IsEnabled())
{
    Record.Logger = Logger ? Logger : "";
    Record.Event = Event ? Event : "";
}

FEventWriter& FEventWriter::Add(FEventField&& Field)
{
    // Fields are dropped while disabled, so callers can chain calls without testing the channel.
    if (bEnabled) Record.Fields.Add(MoveTemp(Field));
    return *this;
}

FEventWriter& FEventWriter::UInt32(const ANSICHAR* Name, uint32 Value)
{
    FEventField Field;
    Field.Name = Name;
    Field.Type = EFieldType::UInt32;
    Field.Value = Value;
    return Add(MoveTemp(Field));
}

FEventWriter& FEventWriter::UInt64(const ANSICHAR* Name, uint64 Value)
{
    FEventField Field;
    Field.Name = Name;
    Field.Type = EFieldType::UInt64;
    Field.Value = Value;
    return Add(MoveTemp(Field));
}

FEventWriter& FEventWriter::Bytes(const ANSICHAR* Name, const uint8* Data, int32 Num)
{
    // Leaving early avoids copying the bytes for an event that will not be sent.
    if (!bEnabled) return *this;
    FEventField Field;
    Field.Name = Name;
    Field.Type = EFieldType::Bytes;
    if (Data && Num > 0) Field.Bytes.Append(Data, Num);
    return Add(MoveTemp(Field));
}

FEventWriter& FEventWriter::String(const ANSICHAR* Name, const FString& Text)
{
    if (!bEnabled) return *this;
    FEventField Field;
    Field.Name = Name;
    Field.Type = EFieldType::String;
    Field.Text = Text;
    return Add(MoveTemp(Field));
}

bool FEventWriter::Send()
{
    // The channel may have been switched off while the event was being built.
    if (!bEnabled || !Channel.IsEnabled()) return false;
    FEventStream& Stream = GetStream();
    std::lock_guard Lock(Stream.Mutex);
    // Numbered under the same lock as the delivery, so sinks see serials in rising order; an event
    // refused above uses up no number.
    Record.Serial = Stream.NextSerial++;
    for (IEventSink* Sink : Stream.Sinks) Sink->OnTraceEvent(Record);
    // Makes a second Send return false, and later fields are ignored.
    bEnabled = false;
    return true;
}
}
