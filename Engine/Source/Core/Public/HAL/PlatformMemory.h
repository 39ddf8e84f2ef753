#pragma once

#include "CoreTypes.h"

// The process's and the machine's physical memory, in bytes (0 where the platform does not say).
struct FPlatformMemoryStats
{
    uint64 UsedPhysical = 0;
    uint64 PeakUsedPhysical = 0;
    uint64 AvailablePhysical = 0;
};

struct FPlatformMemory
{
    // Read afresh on every call (resident set, its high-water mark, and what the machine has free).
    static FPlatformMemoryStats GetStats();
};
