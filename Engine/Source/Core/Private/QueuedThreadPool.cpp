/*
 * Runs work items on a fixed set of threads and builds the async jobs on top of them.
 * AddQueuedWork puts an item into the queue of its priority; a worker takes it with TakeWork, runs
 * it and reports through WorkDone. One mutex guards the queues, the running count and the state
 * flags, while WorkAvailable wakes workers and Idle wakes WaitForIdle. An item accepted by the
 * pool is either run, abandoned or retracted. Async jobs travel as items that delete themselves,
 * or run on detached threads of their own.
 */
#include "Misc/QueuedThreadPool.h"

#include "Async/Async.h"
#include "HAL/PlatformMisc.h"
#include "HAL/Runnable.h"
#include "Logging/LogMacros.h"

#include <algorithm>
#include <memory>

#include <pthread.h>
#include <sys/resource.h>

DEFINE_LOG_CATEGORY_STATIC(LogQueuedThreadPool, Log, All);

// One pool thread: takes work until the pool stops.
class FQueuedThreadPool::FWorker : public FRunnable
{
public:
    explicit FWorker(FQueuedThreadPool& InPool) : Pool(InPool) {}

    uint32 Run() override
    {
        // TakeWork returns null when the pool stops, which ends the thread. The item must not be
        // touched after DoThreadedWork, because it may have deleted itself, as FAsyncQueuedWork
        // does.
        while (IQueuedWork* Work = Pool.TakeWork())
        {
            Work->DoThreadedWork();
            Pool.WorkDone();
        }
        return 0;
    }

private:
    FQueuedThreadPool& Pool;
};

TUniquePtr<FQueuedThreadPool> FQueuedThreadPool::Allocate()
{
    return MakeUnique<FQueuedThreadPool>();
}

FQueuedThreadPool::~FQueuedThreadPool()
{
    // The threads must be joined before the members go, since each worker holds a reference to the
    // pool.
    Destroy();
}

bool FQueuedThreadPool::Create(uint32 InNumQueuedThreads, uint32 StackSize, EThreadPriority ThreadPriority, const TCHAR* Name)
{
    {
        std::lock_guard Lock(Mutex);
        // Both are tested because Destroy clears bRunning early, while its threads are still being
        // joined.
        if (bRunning || !Threads.empty())
        {
            UE_LOG(LogQueuedThreadPool, Warning, TEXT("Thread pool '%s' is already created."), *PoolName);
            return false;
        }
        if (InNumQueuedThreads == 0)
        {
            UE_LOG(LogQueuedThreadPool, Warning, TEXT("Thread pool '%s' needs at least one thread."), Name ? Name : "");
            return false;
        }
        PoolName = Name ? FString(Name) : FString("UnknownThreadPool");
        ThreadStackSize = FRunnableThread::AdjustStackSize(StackSize);
        Priority = ThreadPriority;
        // Set before the first thread starts, so work can be queued while the others are still
        // being created.
        bRunning = true;
        bStopping = false;
    }

    for (uint32 Index = 0; Index < InNumQueuedThreads; ++Index)
    {
        // The thread is given a raw pointer to the worker, so the worker must outlive it. Growth
        // of the vector moves the owning pointers, not the workers.
        Workers.push_back(MakeUnique<FWorker>(*this));
        const FString ThreadName = FString::Printf(TEXT("%s #%u"), *PoolName, Index);
        TUniquePtr<FRunnableThread> Thread = FRunnableThread::Create(Workers.back().get(), *ThreadName, StackSize, ThreadPriority);
        if (!Thread)
        {
            // This worker never got a thread. Destroy then joins the threads that did start and
            // abandons what was queued meanwhile.
            Workers.pop_back();
            UE_LOG(LogQueuedThreadPool, Error, TEXT("Thread pool '%s' could not start thread %u."), *PoolName, Index);
            Destroy();
            return false;
        }
        Threads.push_back(std::move(Thread));
    }
    return true;
}

void FQueuedThreadPool::Destroy()
{
    // Items are collected under the lock but abandoned after it is released: Abandon runs foreign
    // code, here even whole async jobs, which may call the pool again and need the mutex.
    std::vector<IQueuedWork*> Abandoned;
    {
        std::lock_guard Lock(Mutex);
        for (std::deque<IQueuedWork*>& Queue : Queues)
        {
            Abandoned.insert(Abandoned.end(), Queue.begin(), Queue.end());
            Queue.clear();
        }
        bStopping = true;
        bRunning = false;
    }
    // Wakes all sleeping workers so that they see bStopping. Items already running are finished;
    // the queues are empty by now.
    WorkAvailable.notify_all();
    for (IQueuedWork* Work : Abandoned) Work->Abandon();

    // Joining comes before Workers.clear(), because the threads are still executing inside those
    // objects.
    for (TUniquePtr<FRunnableThread>& Thread : Threads) Thread->WaitForCompletion();
    Threads.clear();
    Workers.clear();

    std::lock_guard Lock(Mutex);
    // Makes the pool ready for another Create.
    bStopping = false;
}

void FQueuedThreadPool::AddQueuedWork(IQueuedWork* InQueuedWork, EQueuedWorkPriority InPriority)
{
    if (!InQueuedWork) return;
    {
        std::lock_guard Lock(Mutex);
        if (bRunning)
        {
            // Priorities outside the enum land in the nearest queue: -1 goes to queue 0, and
            // values from Count upwards go to the last.
            const int32 Index = std::clamp(static_cast<int32>(InPriority), 0, static_cast<int32>(EQueuedWorkPriority::Count) - 1);
            Queues[Index].push_back(InQueuedWork);
            WorkAvailable.notify_one();
            return;
        }
    }
    UE_LOG(LogQueuedThreadPool, Warning, TEXT("Thread pool '%s' is not running; work abandoned."), *PoolName);
    // Called without the lock, on the caller's thread. For an async job this means that it runs
    // right here, before AddQueuedWork returns.
    InQueuedWork->Abandon();
}

// True means that the item was still queued and will not be run by this entry, so the caller is
// responsible for it again. False means that it was not in a queue: already taken, finished or
// never added.
bool FQueuedThreadPool::RetractQueuedWork(IQueuedWork* InQueuedWork)
{
    std::lock_guard Lock(Mutex);
    for (std::deque<IQueuedWork*>& Queue : Queues)
    {
        const auto Found = std::find(Queue.begin(), Queue.end(), InQueuedWork);
        if (Found != Queue.end())
        {
            Queue.erase(Found);
            // Removing the last queued item can make the pool idle with no worker left to report
            // it, so waiters are woken from here.
            if (NumRunning == 0 && GetNumQueuedJobsLocked() == 0) Idle.notify_all();
            return true;
        }
    }
    return false;
}

int32 FQueuedThreadPool::GetNumThreads() const
{
    std::lock_guard Lock(Mutex);
    return static_cast<int32>(Threads.size());
}

int32 FQueuedThreadPool::GetNumQueuedJobs() const
{
    std::lock_guard Lock(Mutex);
    return GetNumQueuedJobsLocked();
}

// The caller must hold Mutex. WaitForIdle, WorkDone and RetractQueuedWork use this form because
// they already do.
int32 FQueuedThreadPool::GetNumQueuedJobsLocked() const
{
    size_t Count = 0;
    for (const std::deque<IQueuedWork*>& Queue : Queues) Count += Queue.size();
    return static_cast<int32>(Count);
}

void FQueuedThreadPool::WaitForIdle()
{
    std::unique_lock Lock(Mutex);
    // A stopped pool counts as idle once nothing is running. A work item that calls this would
    // wait for itself, as it is included in NumRunning.
    Idle.wait(Lock, [this] { return NumRunning == 0 && (GetNumQueuedJobsLocked() == 0 || !bRunning); });
}

IQueuedWork* FQueuedThreadPool::TakeWork()
{
    std::unique_lock Lock(Mutex);
    for (;;)
    {
        // Tested before the queues, so a stopping pool starts nothing new.
        if (bStopping) return nullptr;
        // The scan begins at queue 0 each time, so a new item there goes ahead of older ones in
        // later queues. Within a queue the order is first in, first out.
        for (std::deque<IQueuedWork*>& Queue : Queues)
        {
            if (!Queue.empty())
            {
                IQueuedWork* Work = Queue.front();
                Queue.pop_front();
                // Counted under the same lock as the removal; otherwise WaitForIdle could see
                // empty queues and no running work while this item is about to start.
                ++NumRunning;
                return Work;
            }
        }
        // The wait needs no predicate, because the loop checks the stop flag and the queues again
        // after any wake-up. The lock is held from those checks until the wait, so no notification
        // is lost between them.
        WorkAvailable.wait(Lock);
    }
}

void FQueuedThreadPool::WorkDone()
{
    std::lock_guard Lock(Mutex);
    --NumRunning;
    if (NumRunning == 0 && GetNumQueuedJobsLocked() == 0) Idle.notify_all();
}

// --- The global pool ----------------------------------------------------------------------------

FGlobalThreadPoolRef GThreadPool;

FQueuedThreadPool* FGlobalThreadPoolRef::Get() const
{
    // Created on first use; C++ makes concurrent first calls wait for one initialization. If
    // Create fails, the pool is returned anyway but is not running, so async jobs run on the
    // thread that queues them.
    static const TUniquePtr<FQueuedThreadPool> Pool = []
    {
        TUniquePtr<FQueuedThreadPool> Created = FQueuedThreadPool::Allocate();
        Created->Create(static_cast<uint32>(FPlatformMisc::NumberOfWorkerThreadsToSpawn()), 128 * 1024, TPri_Normal,
                        TEXT("ThreadPool"));
        return Created;
    }();
    return Pool.get();
}

// --- Async jobs ---------------------------------------------------------------------------------

namespace
{
// Owns itself from AddQueuedWork until the pool runs or abandons it.
class FAsyncQueuedWork final : public IQueuedWork
{
public:
    explicit FAsyncQueuedWork(TW::Private::FAsyncJob InJob) : Job(std::move(InJob)) {}

    void DoThreadedWork() override { RunAndRelease(); }
    // The job still runs, on the abandoning thread, so that its future completes.
    void Abandon() override { RunAndRelease(); }
    const TCHAR* GetDebugName() const override { return TEXT("Async"); }

private:
    void RunAndRelease()
    {
        // Takes ownership first, so the object is deleted when this returns, even if the job
        // throws. Nothing may use the item afterwards.
        std::unique_ptr<FAsyncQueuedWork> Self(this);
        if (Job) Job();
    }

    TW::Private::FAsyncJob Job;
};

// Carries the job and its priority through the single void* argument of pthread_create.
struct FAsyncThreadStart
{
    TW::Private::FAsyncJob Job;
    EThreadPriority Priority;
};

void* AsyncThreadEntry(void* Arg)
{
    // Takes over the object that StartAsyncThread lets go of after a successful start.
    std::unique_ptr<FAsyncThreadStart> Start(static_cast<FAsyncThreadStart*>(Arg));
    pthread_setname_np(pthread_self(), "AsyncThread");
    // On Linux, PRIO_PROCESS with id 0 affects just the calling thread. Lowest gives nice 10,
    // below normal 5 and slightly below 1; other priorities keep the inherited value.
    if (Start->Priority == TPri_BelowNormal || Start->Priority == TPri_Lowest || Start->Priority == TPri_SlightlyBelowNormal)
    {
        ::setpriority(PRIO_PROCESS, 0, Start->Priority == TPri_Lowest ? 10 : (Start->Priority == TPri_BelowNormal ? 5 : 1));
    }
    if (Start->Job) Start->Job();
    return nullptr;
}
}

void TW::Private::QueueAsyncJob(FQueuedThreadPool& Pool, FAsyncJob Job, EQueuedWorkPriority Priority)
{
    // The raw pointer hands ownership to the item itself, which ends it in RunAndRelease whether
    // the pool runs or abandons it.
    Pool.AddQueuedWork(std::make_unique<FAsyncQueuedWork>(std::move(Job)).release(), Priority);
}

void TW::Private::QueueAsyncJobOnGlobalPool(FAsyncJob Job, EQueuedWorkPriority Priority)
{
    QueueAsyncJob(*GThreadPool, std::move(Job), Priority);
}

void TW::Private::StartAsyncThread(FAsyncJob Job, uint32 StackSize, EThreadPriority Priority)
{
    // A detached thread that owns its job and ends with it.
    auto Start = std::make_unique<FAsyncThreadStart>(FAsyncThreadStart{std::move(Job), Priority});
    pthread_attr_t Attributes;
    pthread_attr_init(&Attributes);
    pthread_attr_setdetachstate(&Attributes, PTHREAD_CREATE_DETACHED);
    // A stack size of 0 yields no reservation, and the thread gets the system's default stack.
    if (const uint64 Reserved = FRunnableThread::GetStackReservation(StackSize)) pthread_attr_setstacksize(&Attributes, static_cast<size_t>(Reserved));
    pthread_t Handle;
    // Passes get() rather than release(), so that on failure the job still belongs to this
    // function.
    const int Result = pthread_create(&Handle, &Attributes, &AsyncThreadEntry, Start.get());
    pthread_attr_destroy(&Attributes);
    if (Result == 0)
    {
        // The new thread owns the object now and may already have deleted it, so the pointer is
        // dropped without being followed.
        Start.release();
        return;
    }
    UE_LOG(LogQueuedThreadPool, Warning, TEXT("Could not start a thread (error %d); running the job here."), Result);
    // The job runs on the caller instead, which blocks until it ends, so that whoever waits for
    // its result is not left hanging.
    if (Start->Job) Start->Job();
}
