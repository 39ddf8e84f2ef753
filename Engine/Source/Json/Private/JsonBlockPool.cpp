#include "Dom/JsonBlockPool.h"

#include "Logging/LogNeverDestroyed.h"

#include <mutex>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define TW_JSON_POOL_BLOCKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TW_JSON_POOL_BLOCKS 0
#endif
#endif
#ifndef TW_JSON_POOL_BLOCKS
#define TW_JSON_POOL_BLOCKS 1
#endif

namespace TW::Json
{
#if TW_JSON_POOL_BLOCKS
namespace
{
constexpr size_t NumClasses = FJsonBlockPool::MaxBlockSize / FJsonBlockPool::Granule;
// Fresh blocks are cut from chunks of this size, one size per chunk.
constexpr size_t ChunkBytes = 64 * 1024;
// A thread keeps at most this many free blocks of one size; beyond it, they go back to the depot
// for other threads. Documents are often built on one thread and released on another (a save's on
// a worker, a load's on the game thread): what a thread frees and does not take again waits in
// its cache, so the caches are kept small, and the pool holds about what the documents alive at
// one time need (a few hundred kilobytes more for each thread at most), however many come and go.
constexpr size_t ThreadCacheLimit = 256;

// Free blocks of one size, as a stack of their addresses: taking a block reads this array, which
// is warm, rather than a link inside the block, which seldom is.
using FFreeList = std::vector<void*>;

// The blocks no thread holds, and the chunks they were cut from.
struct FDepot
{
    std::mutex Mutex;
    std::vector<FFreeList> Batches[NumClasses];
    std::vector<std::unique_ptr<std::byte[]>> Chunks;

    // A list of free blocks of the class: a list handed back by some thread, or a new chunk.
    FFreeList Take(size_t Class)
    {
        std::lock_guard Lock(Mutex);
        std::vector<FFreeList>& Free = Batches[Class];
        while (!Free.empty())
        {
            FFreeList List = std::move(Free.back());
            Free.pop_back();
            if (!List.empty())
            {
                return List;
            }
        }
        const size_t BlockBytes = (Class + 1) * FJsonBlockPool::Granule;
        // operator new[] of std::byte aligns to the default new alignment (16), as blocks need.
        Chunks.push_back(std::make_unique_for_overwrite<std::byte[]>(ChunkBytes));
        std::byte* Chunk = Chunks.back().get();
        FFreeList List;
        List.reserve(ChunkBytes / BlockBytes);
        // Last block first, so that the blocks are handed out in address order.
        for (size_t Offset = ChunkBytes - ChunkBytes % BlockBytes; Offset >= BlockBytes; Offset -= BlockBytes)
        {
            List.push_back(Chunk + Offset - BlockBytes);
        }
        return List;
    }

    void Give(size_t Class, FFreeList&& List)
    {
        if (List.empty())
        {
            return;
        }
        std::lock_guard Lock(Mutex);
        Batches[Class].push_back(std::move(List));
    }

    // For a thread whose own lists are gone (it is exiting): one block at a time, under the lock.
    void* AllocateOne(size_t Class)
    {
        FFreeList List = Take(Class);
        void* Block = List.back();
        List.pop_back();
        Give(Class, std::move(List));
        return Block;
    }
    void FreeOne(size_t Class, void* Block)
    {
        std::lock_guard Lock(Mutex);
        std::vector<FFreeList>& Free = Batches[Class];
        if (Free.empty() || Free.back().size() >= ThreadCacheLimit)
        {
            Free.emplace_back();
        }
        Free.back().push_back(Block);
    }
};

FDepot& GetDepot()
{
    // Never destroyed: documents released by static destructors still hand their blocks back.
    static TLogNeverDestroyed<FDepot> Depot;
    return Depot.Value;
}

struct FThreadCache
{
    FFreeList Lists[NumClasses];

    ~FThreadCache();
};

// Set once the thread's cache is destroyed (the thread is exiting); blocks then go straight to
// the depot.
thread_local bool bThreadCacheGone = false;
thread_local FThreadCache ThreadCache;

FThreadCache::~FThreadCache()
{
    bThreadCacheGone = true;
    FDepot& Depot = GetDepot();
    for (size_t Class = 0; Class < NumClasses; ++Class)
    {
        Depot.Give(Class, std::move(Lists[Class]));
        Lists[Class] = FFreeList();
    }
}

size_t ClassOf(size_t Bytes)
{
    return (Bytes == 0 ? 0 : Bytes - 1) / FJsonBlockPool::Granule;
}
}
#endif

void* FJsonBlockPool::Allocate(size_t Bytes)
{
#if TW_JSON_POOL_BLOCKS
    const size_t Class = ClassOf(Bytes);
    if (bThreadCacheGone)
    {
        return GetDepot().AllocateOne(Class);
    }
    FFreeList& List = ThreadCache.Lists[Class];
    if (List.empty())
    {
        List = GetDepot().Take(Class);
    }
    void* Block = List.back();
    List.pop_back();
    return Block;
#else
    return ::operator new(Bytes == 0 ? 1 : Bytes);
#endif
}

void FJsonBlockPool::Free(void* Block, size_t Bytes) noexcept
{
    if (Block == nullptr)
    {
        return;
    }
#if TW_JSON_POOL_BLOCKS
    const size_t Class = ClassOf(Bytes);
    if (bThreadCacheGone)
    {
        GetDepot().FreeOne(Class, Block);
        return;
    }
    FFreeList& List = ThreadCache.Lists[Class];
    if (List.size() >= ThreadCacheLimit)
    {
        GetDepot().Give(Class, std::move(List));
        List = FFreeList();
        List.reserve(ThreadCacheLimit);
    }
    List.push_back(Block);
#else
    ::operator delete(Block);
#endif
}

bool FJsonBlockPool::IsPooling()
{
    return TW_JSON_POOL_BLOCKS != 0;
}
}
