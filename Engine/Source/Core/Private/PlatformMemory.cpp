/*
 * Reads memory figures of the process and the machine from the text files under /proc, and returns
 * free heap memory to the system on request.
 */
#include "HAL/PlatformMemory.h"

#include <cstdio>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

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
        // The colon test makes the key match whole: "Mem" does not match the line "MemTotal: ...".
        if (std::strncmp(Line, Key, KeyLength) == 0 && Line[KeyLength] == ':')
        {
            unsigned long long Kilobytes = 0;
            // %llu skips the blanks that pad the number. A value of 2048 kB gives 2097152 bytes; a
            // line without a number leaves 0.
            if (std::sscanf(Line + KeyLength + 1, "%llu", &Kilobytes) == 1) Result = static_cast<uint64>(Kilobytes) * 1024ull;
            break;
        }
    }
    std::fclose(File);
    return Result;
}
}

FPlatformMemoryStats FPlatformMemory::GetStats()
{
    FPlatformMemoryStats Stats;
    // The file is read afresh for each figure, so the values may stem from slightly different
    // moments.
    Stats.UsedPhysical = ReadProcKilobytes("/proc/self/status", "VmRSS");
    Stats.PeakUsedPhysical = ReadProcKilobytes("/proc/self/status", "VmHWM");
    Stats.AvailablePhysical = ReadProcKilobytes("/proc/meminfo", "MemAvailable");
    return Stats;
}

void FPlatformMemory::Trim()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
