/*
 * Runs render commands one at a time, in the order they were queued, on a dedicated thread.
 * Enqueue and Run share the queue and its counters under one mutex; one condition variable wakes
 * the worker, the other wakes callers waiting in Flush. The free functions at the end forward to
 * the single instance.
 */
#include "Rendering/RenderingThread.h"

#include "HAL/PlatformTLS.h"
#include "HAL/Runnable.h"
#include "HAL/RunnableThread.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace
{
// The rendering thread: one queue, one thread, started on the first command and stopped at exit after
// running what is left.
class FRenderingThread final : public FRunnable
{
public:
    static FRenderingThread& Get()
    {
        static FRenderingThread Instance;
        return Instance;
    }

    ~FRenderingThread() override
    {
        {
            std::lock_guard Lock(Mutex);
            bStopping = true;
        }
        WorkAvailable.notify_all();
        Thread.reset();
    }

    void Enqueue(const TCHAR* Name, FRenderCommandFunction Command)
    {
        {
            std::lock_guard Lock(Mutex);
            // Created under the lock that Run takes first, so Thread is set before the first
            // command can run and ask IsCurrentThread.
            if (!Thread) Thread = FRunnableThread::Create(this, TEXT("RenderThread"));
            Queue.push_back({FString(Name), std::move(Command)});
            ++NumQueued;
        }
        WorkAvailable.notify_one();
    }

    void Flush()
    {
        // The rendering thread would otherwise wait for itself. This comes before the lock because
        // IsCurrentThread takes the same non-recursive mutex.
        if (IsCurrentThread()) return;
        std::unique_lock Lock(Mutex);
        // Waits just for what was queued before the call: with 5 queued and 3 run it returns once
        // 5 have run, even if a sixth arrives meanwhile.
        const uint64 Target = NumQueued;
        Done.wait(Lock, [&] { return NumRun >= Target; });
    }

    bool IsCurrentThread() const
    {
        std::lock_guard Lock(Mutex);
        return Thread && Thread->GetThreadID() == FPlatformTLS::GetCurrentThreadId();
    }

    int32 GetNumRun(const TCHAR* Name) const
    {
        std::lock_guard Lock(Mutex);
        const auto Found = RunByName.find(std::string(TCHAR_TO_UTF8(Name)));
        return Found == RunByName.end() ? 0 : Found->second;
    }

    uint32 Run() override
    {
        FRHICommandListImmediate CommandList;
        std::unique_lock Lock(Mutex);
        for (;;)
        {
            WorkAvailable.wait(Lock, [&] { return bStopping || !Queue.empty(); });
            // Checks the queue and not bStopping, so commands left at shutdown still run.
            if (Queue.empty()) return 0;
            FCommand Command = std::move(Queue.front());
            Queue.pop_front();
            // Run unlocked, so a command may itself enqueue others.
            Lock.unlock();
            if (Command.Function) Command.Function(CommandList);
            // Destroys the captures before the command counts as run, so they are gone when Flush
            // returns.
            Command.Function = nullptr;
            Lock.lock();
            ++RunByName[std::string(TCHAR_TO_UTF8(*Command.Name))];
            ++NumRun;
            Done.notify_all();
        }
    }

private:
    struct FCommand
    {
        FString Name;
        FRenderCommandFunction Function;
    };

    mutable std::mutex Mutex;
    std::condition_variable WorkAvailable;
    std::condition_variable Done;
    std::deque<FCommand> Queue;
    std::map<std::string, int32> RunByName;
    uint64 NumQueued = 0;
    uint64 NumRun = 0;
    bool bStopping = false;
    TUniquePtr<FRunnableThread> Thread;
};
}

void EnqueueRenderCommand(const TCHAR* CommandName, FRenderCommandFunction Command)
{
    FRenderingThread::Get().Enqueue(CommandName, std::move(Command));
}

void FlushRenderingCommands() { FRenderingThread::Get().Flush(); }

bool IsInRenderingThread() { return FRenderingThread::Get().IsCurrentThread(); }

int32 GetNumRenderCommandsRun(const TCHAR* CommandName) { return FRenderingThread::Get().GetNumRun(CommandName); }
