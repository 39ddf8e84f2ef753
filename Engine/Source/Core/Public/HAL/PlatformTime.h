#pragma once

#include "CoreTypes.h"

// The monotonic clock. Seconds() counts from an arbitrary start and never goes backwards; the
// cycle counters tick in nanoseconds.
struct FPlatformTime
{
    static double Seconds();
    static uint32 Cycles();
    static uint64 Cycles64();
    static double GetSecondsPerCycle() { return 1e-9; }
    static double GetSecondsPerCycle64() { return 1e-9; }
    static double ToSeconds(uint32 Cycles) { return static_cast<double>(Cycles) * GetSecondsPerCycle(); }
    static double ToSeconds64(uint64 Cycles) { return static_cast<double>(Cycles) * GetSecondsPerCycle64(); }
    static float ToMilliseconds(uint32 Cycles) { return static_cast<float>(ToSeconds(Cycles) * 1000.0); }
    static double ToMilliseconds64(uint64 Cycles) { return ToSeconds64(Cycles) * 1000.0; }
};
