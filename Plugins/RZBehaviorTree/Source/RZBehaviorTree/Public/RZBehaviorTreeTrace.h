#pragma once

#include "ProfilingDebugging/TraceChannel.h"

// The profiling trace channel of behaviour-tree snapshots. While it is enabled, the runner
// records its debug snapshots into the trace stream.
UE_TRACE_CHANNEL_EXTERN(RZBehaviorTreeChannel);
