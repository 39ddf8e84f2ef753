#include "Delegates/IDelegateInstance.h"

#include <atomic>

uint64 FDelegateHandle::GenerateNewID()
{
    static std::atomic<uint64> NextID{1};
    uint64 Result = NextID.fetch_add(1, std::memory_order_relaxed);
    // Zero means "no handle"; it would take 2^64 bindings to wrap, but stay correct regardless.
    if (Result == 0)
    {
        Result = NextID.fetch_add(1, std::memory_order_relaxed);
    }
    return Result;
}
