#pragma once

#include "CoreMinimal.h"
#include "HAL/IConsoleManager.h"

namespace RZ_BehaviorTreeCVars
{
// Snapshots are emitted only for instances whose owner or component path contains this text; empty
// records every instance.
extern TAutoConsoleVariable<FString> TraceFilter; // "bt.Trace.Filter"
}
