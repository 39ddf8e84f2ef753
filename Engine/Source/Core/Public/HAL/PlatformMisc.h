#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"

struct FPlatformMisc
{
    // Hardware threads this process may run on: its CPU affinity (at least 1).
    static int32 NumberOfCoresIncludingHyperthreads();
    static int32 NumberOfCores() { return NumberOfCoresIncludingHyperthreads(); }
    // Threads a general worker pool should have: the cores less one for the game thread, at least 1.
    static int32 NumberOfWorkerThreadsToSpawn();
    // The value of an environment variable; empty when it is not set.
    static FString GetEnvironmentVariable(const TCHAR* VariableName);

    // The machine's power and display, as a fake platform: there is no battery or display to ask
    // here, so hosts and tests say what they are. On mains and 60 Hz at start.
    static bool IsRunningOnBattery();
    static void SetFakeRunningOnBattery(bool bOnBattery);
    // The highest refresh rate the primary display offers, in hertz (0: unknown).
    static int32 GetMaxRefreshRate();
    static void SetFakeMaxRefreshRate(int32 RefreshRate);

    // Asks for the cache line holding Address, toward the core's nearest caches. GCC drops
    // __builtin_prefetch where it finds the address otherwise unused (as in walks that read ahead),
    // so on x86 the instruction is written out where the optimiser keeps it.
    static void Prefetch(const void* Address)
    {
#if defined(__x86_64__) || defined(__i386__)
        asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(Address)));
#else
        __builtin_prefetch(Address);
#endif
    }
    // The same for a line about to be written: it arrives ready to take stores.
    static void PrefetchForWrite(const void* Address)
    {
#if defined(__x86_64__) || defined(__i386__)
        asm volatile("prefetchw %0" : : "m"(*static_cast<const char*>(Address)));
#else
        __builtin_prefetch(Address, 1);
#endif
    }
    // Prefetch for each 64-byte step of Bytes bytes from Data (the lines a block of that size
    // starting on a line takes).
    static void PrefetchLines(const void* Data, size_t Bytes)
    {
        const char* Begin = static_cast<const char*>(Data);
        for (size_t Offset = 0; Offset < Bytes; Offset += 64) Prefetch(Begin + Offset);
    }
};
