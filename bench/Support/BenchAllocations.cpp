/*
 * Replaces the global operator new and delete with malloc and free, and counts allocations while
 * at least one FAllocationCount is alive. The total is shared by the whole process, so a count
 * also includes what other threads allocate meanwhile; direct malloc calls are missed.
 */
#include "../BenchAllocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
// How many counts are open, and the allocations made while any was.
std::atomic<int32_t> GOpenCounts{0};
std::atomic<int64_t> GAllocations{0};
}

TW::Bench::FAllocationCount::FAllocationCount() : Start(GAllocations.load(std::memory_order_relaxed))
{
    GOpenCounts.fetch_add(1, std::memory_order_relaxed);
}

TW::Bench::FAllocationCount::~FAllocationCount()
{
    GOpenCounts.fetch_sub(1, std::memory_order_relaxed);
}

int64_t TW::Bench::FAllocationCount::Get() const
{
    // The total is never reset, so overlapping counts work: opened at 40 and read at 43, this
    // gives 3.
    return GAllocations.load(std::memory_order_relaxed) - Start;
}

// The frees match the mallocs below.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t Size)
{
    if (GOpenCounts.load(std::memory_order_relaxed) > 0) GAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be mistaken for running out of memory.
    if (void* Block = std::malloc(Size ? Size : 1)) return Block;
    throw std::bad_alloc();
}
void* operator new[](std::size_t Size) { return operator new(Size); }
void operator delete(void* Block) noexcept { std::free(Block); }
void operator delete[](void* Block) noexcept { std::free(Block); }
void operator delete(void* Block, std::size_t) noexcept { std::free(Block); }
void operator delete[](void* Block, std::size_t) noexcept { std::free(Block); }
#pragma GCC diagnostic pop
