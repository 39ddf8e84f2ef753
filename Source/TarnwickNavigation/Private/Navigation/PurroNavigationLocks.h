#pragma once

#include "HAL/CriticalSection.h"

// Locks of the grid-navigation workers, each created while the program loads with a spin count
// of 4000: the world-grid task workers', and the surface-analysis workers' bookkeeping.
namespace PurroNavigation
{
inline constexpr uint32 NavigationLockSpinCount = 4000;

FCriticalSection& GetWorldGridTaskLock();
FCriticalSection& GetSurfaceAnalysisWorkerLock();
}
