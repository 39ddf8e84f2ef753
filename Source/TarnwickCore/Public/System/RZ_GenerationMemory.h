#pragma once

#include "CoreMinimal.h"

// The process's and the machine's physical memory, in bytes (0 where the platform does not say).
struct FRZ_MemorySnapshot
{
    uint64 UsedPhysical = 0;
    uint64 PeakUsedPhysical = 0;
    uint64 AvailablePhysical = 0;

    static FRZ_MemorySnapshot Capture();
};

namespace RZ_GenerationMemory
{
// Logs "Memory '<label>': used %u MB, peak %u MB, available %u MB" (display) to LogTarnwick.
void LogMemoryLine(const FString& Label);
FString FormatMemoryLine(const FString& Label, const FRZ_MemorySnapshot& Snapshot);
}
