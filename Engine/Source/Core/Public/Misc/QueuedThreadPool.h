#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"
#include "HAL/RunnableThread.h"
#include "Misc/IQueuedWork.h"
#include "Templates/SharedPointer.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

// A fixed set of named threads that take queued work in priority order:
//
//     TUniquePtr<FQueuedThreadPool> Pool = FQueuedThreadPool::Allocate();
//     Pool->Create(3, 269312, TPri_BelowNormal, TEXT("Worker Pool"));
//     Pool->AddQueuedWork(&Work);
//     ...
//     Pool->Destroy();   // abandons work still queued, waits for running work
//
// Threads are named "<Name> #<n>" (cut to the platform's limit). Work added to a pool that is
// not running (before Create or after Destroy) is abandoned at once.
class FQueuedThreadPool
{
public:
    static TUniquePtr<FQueuedThreadPool> Allocate();

    FQueuedThreadPool() = default;
    virtual ~FQueuedThreadPool();
    FQueuedThreadPool(const FQueuedThreadPool&) = delete;
    FQueuedThreadPool& operator=(const FQueuedThreadPool&) = delete;

    // Starts the threads. Fails (false) when already created, when NumQueuedThreads is 0 or when
    // a thread cannot be started (the pool is then left without threads).
    bool Create(uint32 InNumQueuedThreads, uint32 StackSize = 32 * 1024, EThreadPriority ThreadPriority = TPri_Normal,
                const TCHAR* Name = TEXT("UnknownThreadPool"));
    // Abandons every queued work (Abandon, in queue order), lets running work finish and joins
    // the threads. The pool may be created again afterwards.
    void Destroy();

    void AddQueuedWork(IQueuedWork* InQueuedWork, EQueuedWorkPriority InPriority = EQueuedWorkPriority::Normal);
    // Takes work out of the queue if no thread has started it; answers whether it did.
    bool RetractQueuedWork(IQueuedWork* InQueuedWork);

    int32 GetNumThreads() const;
    // Work waiting in the queue (not the work that is running).
    int32 GetNumQueuedJobs() const;
    const FString& GetName() const { return PoolName; }
    uint32 GetStackSize() const { return ThreadStackSize; }
    EThreadPriority GetThreadPriority() const { return Priority; }

    // Blocks until the queue is empty and no work is running. For tests and shutdown.
    void WaitForIdle();

private:
    class FWorker;
    IQueuedWork* TakeWork();
    int32 GetNumQueuedJobsLocked() const;
    void WorkDone();

    mutable std::mutex Mutex;
    std::condition_variable WorkAvailable;
    std::condition_variable Idle;
    std::deque<IQueuedWork*> Queues[static_cast<int32>(EQueuedWorkPriority::Count)];
    std::vector<TUniquePtr<FWorker>> Workers;
    std::vector<TUniquePtr<FRunnableThread>> Threads;
    FString PoolName;
    uint32 ThreadStackSize = 0;
    EThreadPriority Priority = TPri_Normal;
    int32 NumRunning = 0;
    bool bRunning = false;
    bool bStopping = false;
};

// The process's general worker pool, created on first use with one thread per core the process may
// run on (its CPU affinity) less one.
// Use it as a pointer: GThreadPool->AddQueuedWork(&Work).
class FGlobalThreadPoolRef
{
public:
    constexpr FGlobalThreadPoolRef() = default;
    FQueuedThreadPool* Get() const;
    FQueuedThreadPool* operator->() const { return Get(); }
    FQueuedThreadPool& operator*() const { return *Get(); }
    operator FQueuedThreadPool*() const { return Get(); }
};

extern FGlobalThreadPoolRef GThreadPool;
