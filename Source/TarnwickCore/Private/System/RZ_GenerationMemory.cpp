/*
 * Samples the platform's memory counters, turns them into one labelled line of text and logs it.
 * LogMemoryLine takes a fresh snapshot on each call, while FormatMemoryLine works on a snapshot
 * passed in, so text can be built from an earlier capture.
 */
#include "System/RZ_GenerationMemory.h"

#include "TarnwickGameLog.h"

#include "HAL/PlatformMemory.h"

namespace
{
// The shift by 20 divides by 1,048,576 and drops the remainder, so 1,572,864 bytes print as 1 MB.
uint32 ToMegabytes(uint64 Bytes)
{
    return static_cast<uint32>(Bytes >> 20);
}
}

FRZ_MemorySnapshot FRZ_MemorySnapshot::Capture()
{
    const FPlatformMemoryStats Stats = FPlatformMemory::GetStats();
    FRZ_MemorySnapshot Snapshot;
    Snapshot.UsedPhysical = Stats.UsedPhysical;
    Snapshot.PeakUsedPhysical = Stats.PeakUsedPhysical;
    Snapshot.AvailablePhysical = Stats.AvailablePhysical;
    return Snapshot;
}

FString RZ_GenerationMemory::FormatMemoryLine(const FString& Label, const FRZ_MemorySnapshot& Snapshot)
{
    return FString::Printf(TEXT("Memory '%s': used %u MB, peak %u MB, available %u MB"), *Label, ToMegabytes(Snapshot.UsedPhysical),
                           ToMegabytes(Snapshot.PeakUsedPhysical), ToMegabytes(Snapshot.AvailablePhysical));
}

void RZ_GenerationMemory::LogMemoryLine(const FString& Label)
{
    UE_LOG(LogTarnwick, Display, TEXT("%s"), *FormatMemoryLine(Label, FRZ_MemorySnapshot::Capture()));
}
