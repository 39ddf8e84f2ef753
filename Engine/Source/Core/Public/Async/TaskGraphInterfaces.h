#pragma once

#include "CoreTypes.h"
#include "Async/MoveOnlyFunction.h"

#include <deque>
#include <mutex>

namespace ENamedThreads
{
enum Type : int32
{
    UnusedAnchor = -1,
    RHIThread,
    GameThread,
    ActualRenderingThread,
    AnyThread,
    GameThread_Local,
    AnyHiPriThreadNormalTask,
    AnyHiPriThreadHiPriTask,
    AnyNormalThreadNormalTask,
    AnyNormalThreadHiPriTask,
    AnyBackgroundThreadNormalTask,
    AnyBackgroundHiPriTask,
};

// Whether tasks for this thread run on the game thread's queue (the game thread itself, and
// the render threads, which this program does not have).
inline bool IsGameThreadQueue(Type Thread)
{
    return Thread == GameThread || Thread == GameThread_Local || Thread == ActualRenderingThread || Thread == RHIThread;
}
}

// The game thread's task queue. Any thread posts (AsyncTask(ENamedThreads::GameThread, ...));
// the engine loop runs the queued tasks once per frame on the game thread through
// ProcessGameThreadTasks. Tasks run in the order they were posted.
class FTaskGraphInterface
{
public:
    using FTask = TW::TMoveOnlyFunction<void()>;

    static FTaskGraphInterface& Get();

    // Posts to the game thread's queue (game-thread names) or to the global thread pool (others).
    void QueueTask(ENamedThreads::Type Thread, FTask Task);

    // Runs, on the game thread, the tasks queued before the call, in order; tasks they post run at
    // the next call. Answers how many ran. Called from another thread it runs nothing and warns.
    int32 ProcessGameThreadTasks();
    // Runs game-thread tasks until the queue is empty, including tasks posted meanwhile.
    void ProcessThreadUntilIdle(ENamedThreads::Type CurrentThread);
    int32 GetNumQueuedGameThreadTasks() const;

    // Makes the calling thread the game thread (only GameThread is meaningful here).
    void AttachToThread(ENamedThreads::Type CurrentThread);

private:
    FTaskGraphInterface() = default;

    mutable std::mutex Mutex;
    std::deque<FTask> GameThreadQueue;
};

// The operating system id of the game thread: the thread that started the program (Core's
// static initialization), or the one that attached itself since.
extern uint32 GGameThreadId;
bool IsInGameThread();
void SetGameThreadId(uint32 ThreadId);
