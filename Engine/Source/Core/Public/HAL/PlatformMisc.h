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
};
