#pragma once

// Objects as trace events name them: an id per object, and the object's record on the trace channel
// "ObjectChannel" (logger "Object", event "Object": "Id", "OuterId" and "ClassId" (uint64),
// "Name" and "Path" (strings)), from which a reader of the stream resolves the ids other events carry.

#include "CoreMinimal.h"
#include "ProfilingDebugging/TraceChannel.h"

class UObject;

UE_TRACE_CHANNEL_EXTERN(ObjectChannel);

namespace UE::Trace
{
// Non-zero for a live object, the same for its whole life and never another object's; 0 for null.
uint64 GetObjectId(const UObject* Object);
// Writes the object's record while ObjectChannel is enabled; false when it is not, or for null.
bool OutputObject(const UObject* Object);
}
