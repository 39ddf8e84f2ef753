/*
 * Takes a snapshot of the process's current and peak memory and of the memory available on the
 * system, read from Linux's /proc files, and formats it as a log line. A value that cannot be read
 * becomes 0 and does not stop the others.
 */
#include "Debug/RZ_GenerationMemory.h"

#include "TarnwickGameLog.h"

#include <cstdio>
#include <cstring>

namespace
{
// The value in kB of "<Key>: <value> kB" in a /proc file, in bytes; 0 when absent.
uint64 ReadProcKilobytes(const char* Path, const char* Key)
{
    FILE* File = std::fopen(Path, "r");
    if (!File) return 0;
    char Line[256];
    uint64 Result = 0;
    const size_t KeyLength = std::strlen(Key);
    while (std::fgets(Line, sizeof(Line), File))
    {
        // The colon check demands the full key, so a longer name that merely starts with Key does
        // not match.
        if (std::strncmp(Line, Key, KeyLength) == 0 && Line[KeyLength] == ':')
        {
            unsigned long long Kilobytes = 0;
            // The kernel reports kB in units of 1024 bytes: 2048 kB becomes 2097152 bytes.
            if (std::sscanf(Line + KeyLength + 1, "%llu", &Kilobytes) == 1) Result = static_cast<uint64>(Kilobytes) * 1024ull;
            break;
        }
    }
    std::fclose(File);
    return Result;
}

uint32 ToMegabytes(uint64 Bytes)
{
    // Shifting by 20 divides by 1048576 and rounds down, so 1900 kB shows as 1 MB and anything
    // under 1 MB as 0.
    return static_cast<uint32>(Bytes >> 20);
}
}

FRZ_MemorySnapshot FRZ_MemorySnapshot::Capture()
{
    FRZ_MemorySnapshot Snapshot;
    Snapshot.UsedPhysical = ReadProcKilobytes("/proc/self/status", "VmRSS");
    Snapshot.PeakUsedPhysical = ReadProcKilobytes("/proc/self/status", "VmHWM");
    Snapshot.AvailablePhysical = ReadProcKilobytes("/proc/meminfo", "MemAvailable");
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
