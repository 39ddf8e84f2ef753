/*
 * Gives objects 64-bit ids for tracing and sends one event per object, linking it to its outer and
 * class by their ids. Nothing is sent while the object channel is off.
 */
#include "ProfilingDebugging/ObjectTrace.h"

#include "ProfilingDebugging/TraceEvents.h"
#include "UObject/Class.h"
#include "UObject/Object.h"
#include "UObject/UObjectArray.h"

UE_TRACE_CHANNEL_DEFINE(ObjectChannel);

namespace UE::Trace
{
uint64 GetObjectId(const UObject* Object)
{
    if (!Object) return 0;
    const int32 Index = GUObjectArray.ObjectToIndex(Object);
    if (Index < 0) return 0;
    // The slot's serial number tells apart the objects that use one slot in turn.
    const uint32 Serial = static_cast<uint32>(GUObjectArray.AllocateSerialNumber(Index));
    // With serial 5 and index 7 the id is 0x500000008; adding one to the index leaves 0 free for
    // no object.
    return (static_cast<uint64>(Serial) << 32) | static_cast<uint32>(Index + 1);
}

bool OutputObject(const UObject* Object)
{
    if (!Object || !ObjectChannel.IsEnabled()) return false;
    return FEventWriter(ObjectChannel, "Object", "Object")
        .UInt64("Id", GetObjectId(Object))
        .UInt64("OuterId", GetObjectId(Object->GetOuter()))
        .UInt64("ClassId", GetObjectId(Object->GetClass()))
        .String("Name", Object->GetName())
        .String("Path", Object->GetPathName())
        .Send();
}
}
