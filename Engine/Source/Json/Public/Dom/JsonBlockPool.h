#pragma once

#include "CoreMinimal.h"

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

namespace TW::Json
{
// Small blocks for the values, objects and members of JSON documents. A save or a load makes
// and drops millions of blocks of a few sizes; the general heap spends more time on them than
// the rest of the work together. Each thread keeps lists of free blocks by size (multiples of
// 16 bytes up to MaxBlockSize) and hands surplus blocks to a shared depot, so a document may be
// built on one thread and released on another.
//
// Memory given to the pool stays with it for the life of the process and serves the next
// documents: the pool holds as much as the largest set of documents alive at one time, and each
// thread's lists a few hundred free blocks of each size at most. Under the
// address sanitizer every block comes from the general heap, so that it still sees every misuse.
class FJsonBlockPool
{
public:
    static constexpr size_t MaxBlockSize = 256;
    static constexpr size_t Granule = 16;

    // Bytes must be at least 1 and at most MaxBlockSize; the block is aligned to Granule.
    static void* Allocate(size_t Bytes);
    // Bytes must be what the block was allocated with.
    static void Free(void* Block, size_t Bytes) noexcept;
    // False when every block comes from the general heap (sanitizer builds).
    static bool IsPooling();
};

// A standard allocator over the pool: blocks it cannot serve (larger or more aligned) come from
// the general heap.
template <typename T>
class TJsonPoolAllocator
{
public:
    using value_type = T;

    TJsonPoolAllocator() noexcept = default;
    template <typename U>
    TJsonPoolAllocator(const TJsonPoolAllocator<U>&) noexcept
    {
    }

    T* allocate(size_t Count)
    {
        if (Count <= FJsonBlockPool::MaxBlockSize / sizeof(T) && Fits())
        {
            return static_cast<T*>(FJsonBlockPool::Allocate(Count * sizeof(T)));
        }
        return std::allocator<T>().allocate(Count);
    }

    void deallocate(T* Pointer, size_t Count) noexcept
    {
        if (Count <= FJsonBlockPool::MaxBlockSize / sizeof(T) && Fits())
        {
            FJsonBlockPool::Free(Pointer, Count * sizeof(T));
            return;
        }
        std::allocator<T>().deallocate(Pointer, Count);
    }

    template <typename U>
    bool operator==(const TJsonPoolAllocator<U>&) const noexcept
    {
        return true;
    }

private:
    static constexpr bool Fits() { return alignof(T) <= FJsonBlockPool::Granule && sizeof(T) <= FJsonBlockPool::MaxBlockSize; }
};

// MakeShared for JSON values and objects: the value and its reference counts in one pool block.
template <typename T, typename... ArgTypes>
TSharedPtr<T> MakeJsonShared(ArgTypes&&... Args)
{
    return std::allocate_shared<T>(TJsonPoolAllocator<T>(), std::forward<ArgTypes>(Args)...);
}
}
