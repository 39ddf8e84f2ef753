#pragma once

// Counts the heap allocations of the whole process while an FAllocationCount lives: Support/BenchAllocations.cpp
// replaces the global operator new of the benches that link it (bench/CMakeLists.txt names them).
#include <cstdint>

namespace TW::Bench
{
class FAllocationCount
{
public:
    FAllocationCount();
    ~FAllocationCount();
    FAllocationCount(const FAllocationCount&) = delete;
    FAllocationCount& operator=(const FAllocationCount&) = delete;

    // The allocations since this count began.
    int64_t Get() const;

private:
    int64_t Start = 0;
};
}
