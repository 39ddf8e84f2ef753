/*
 * Decides which thread counts as the game thread and sends tasks either there or to the global
 * pool. Game-thread tasks wait in a locked queue until that thread calls ProcessGameThreadTasks;
 * others become async jobs at once.
 */
#include "Async/TaskGraphInterfaces.h"

#include "Async/Async.h"
#include "HAL/PlatformTLS.h"
#include "Logging/LogMacros.h"

#include <atomic>

DEFINE_LOG_CATEGORY_STATIC(LogTaskGraph, Log, All);

namespace
{
// A function-local static, so static initializers elsewhere can ask for the id before this one has
// run.
std::atomic<uint32>& GameThreadIdStorage()
{
    static std::atomic<uint32> Id{FPlatformTLS::GetCurrentThreadId()};
    return Id;
}
// The thread that runs Core's static initialization is the game thread until one attaches.
const uint32 GInitialGameThreadId = GameThreadIdStorage().load();
}

// A plain copy for direct readers, kept in step by SetGameThreadId. IsInGameThread reads the
// atomic instead.
uint32 GGameThreadId = GInitialGameThreadId;

bool IsInGameThread()
{
    return FPlatformTLS::GetCurrentThreadId() == GameThreadIdStorage().load();
}

void SetGameThreadId(uint32 ThreadId)
{
    GameThreadIdStorage().store(ThreadId);
    GGameThreadId = ThreadId;
}

FTaskGraphInterface& FTaskGraphInterface::Get()
{
    static FTaskGraphInterface Instance;
    return Instance;
}

void FTaskGraphInterface::QueueTask(ENamedThreads::Type Thread, FTask Task)
{
    // Empty tasks are dropped here, so the processing loop can call what it finds without a test.
    if (!Task) return;
    if (ENamedThreads::IsGameThreadQueue(Thread))
    {
        std::lock_guard Lock(Mutex);
        GameThreadQueue.push_back(std::move(Task));
        return;
    }
    TW::Private::QueueAsyncJobOnGlobalPool(std::move(Task), EQueuedWorkPriority::Normal);
}

int32 FTaskGraphInterface::ProcessGameThreadTasks()
{
    if (!IsInGameThread())
    {
        UE_LOG(LogTaskGraph, Warning, TEXT("Game-thread tasks can only be run on the game thread."));
        return 0;
    }
    std::deque<FTask> Batch;
    {
        std::lock_guard Lock(Mutex);
        // The queue is taken in one swap and run without the lock, so tasks may queue further
        // ones. Those go into the next batch, which keeps this call finite.
        Batch.swap(GameThreadQueue);
    }
    int32 Count = 0;
    while (!Batch.empty())
    {
        FTask Task = std::move(Batch.front());
        Batch.pop_front();
        Task();
        ++Count;
    }
    return Count;
}

void FTaskGraphInterface::ProcessThreadUntilIdle(ENamedThreads::Type CurrentThread)
{
    if (!ENamedThreads::IsGameThreadQueue(CurrentThread)) return;
    // Repeats until a batch is empty, including tasks queued by tasks; one that always queues
    // another keeps this going. Off the game thread the first call returns 0 and the loop ends.
    while (ProcessGameThreadTasks() > 0)
    {
    }
}

int32 FTaskGraphInterface::GetNumQueuedGameThreadTasks() const
{
    std::lock_guard Lock(Mutex);
    return static_cast<int32>(GameThreadQueue.size());
}

void FTaskGraphInterface::AttachToThread(ENamedThreads::Type CurrentThread)
{
    if (ENamedThreads::IsGameThreadQueue(CurrentThread)) SetGameThreadId(FPlatformTLS::GetCurrentThreadId());
}
