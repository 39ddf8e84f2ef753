#pragma once

// The trace event stream. Code that traces writes events, each named by its logger and its event
// name and carrying named fields, on one of the trace channels (TraceChannel.h); an event is written
// only while its channel is enabled, and goes to every sink connected to the stream at that moment
// (a trace file writer, a debugger's reader, a test). Events are numbered in the order they were
// written, over the whole process, from 1.
//
//   UE::Trace::FEventWriter(MyChannel, "MyLogger", "Sample").UInt64("Cycle", Now).Bytes("Data", Bytes).Send();

#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "CoreTypes.h"
#include "ProfilingDebugging/TraceChannel.h"

#include <string>

namespace UE::Trace
{
enum class EFieldType : uint8
{
    UInt32,
    UInt64,
    // An array of uint8.
    Bytes,
    String,
};

struct FEventField
{
    std::string Name;
    EFieldType Type = EFieldType::UInt64;
    // The value of UInt32 and UInt64 fields.
    uint64 Value = 0;
    // The value of Bytes fields.
    TArray<uint8> Bytes;
    // The value of String fields.
    FString Text;
};

struct FEventRecord
{
    std::string Logger;
    std::string Event;
    // The stream's number of the event; 0 until written.
    uint64 Serial = 0;
    TArray<FEventField> Fields;

    // The field of that name, or null.
    const FEventField* FindField(const ANSICHAR* Name) const;
};

// What reads the stream. Sinks are called on the thread that writes, one event at a time (the stream
// holds a lock while it delivers), and must not write events themselves.
class IEventSink
{
public:
    virtual ~IEventSink() = default;
    virtual void OnTraceEvent(const FEventRecord& Event) = 0;
};

// Connects a sink to the stream until it is removed; a sink connected twice is called once.
void AddEventSink(IEventSink* Sink);
void RemoveEventSink(IEventSink* Sink);
bool IsEventSinkConnected(const IEventSink* Sink);

// Builds one event and writes it. Fields are kept in the order they were added; nothing is kept
// while the channel is disabled.
class FEventWriter
{
public:
    FEventWriter(const FChannel& InChannel, const ANSICHAR* Logger, const ANSICHAR* Event);

    FEventWriter& UInt32(const ANSICHAR* Name, uint32 Value);
    FEventWriter& UInt64(const ANSICHAR* Name, uint64 Value);
    FEventWriter& Bytes(const ANSICHAR* Name, const uint8* Data, int32 Num);
    FEventWriter& String(const ANSICHAR* Name, const FString& Text);
    // Writes the event: true when the channel was enabled (whether or not a sink was connected).
    bool Send();

private:
    FEventWriter& Add(FEventField&& Field);

    const FChannel& Channel;
    FEventRecord Record;
    bool bEnabled = false;
};
}
