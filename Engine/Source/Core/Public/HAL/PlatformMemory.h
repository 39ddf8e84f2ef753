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
    // Gives the general heap's free pages back to the system. Each thread that allocates gets a heap
    // of its own, which keeps what its largest piece of work needed after the work is freed (a
    // worker that wrote a big save holds on to its pages); trimming returns them. Costs a walk over
    // the heaps: for now and then, never every frame.
    static void Trim();
};
