#pragma once

#include "HAL/CriticalSection.h"

namespace TarnwickPerformance
{
inline constexpr uint32 TimersLockSpinCount = 4000;

// The lock over the performance debug menu's named timers, which the game thread and the
// grid-navigation workers both use. Created while the program loads.
FCriticalSection& GetTimersLock();
}
