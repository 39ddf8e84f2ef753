/*
 * Shares one integer console variable among the sources that read it.
 */
#pragma once

#include "CoreMinimal.h"
#include "HAL/IConsoleManager.h"

namespace RZ_SpatialStreamingCVars
{
extern TAutoConsoleVariable<int32> DebugGrid; // "SpatialLoading.DebugGrid"
}
