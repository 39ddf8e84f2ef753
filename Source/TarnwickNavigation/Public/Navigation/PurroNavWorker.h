#pragma once

#include "CoreMinimal.h"
#include "HAL/CriticalSection.h"
#include "Misc/IQueuedWork.h"
#include "Templates/SharedPointer.h"

#include <atomic>

class UObject;

// The two kinds of navigation work, each on its own pool.
enum class EPurroWorkerKind : uint8
{
    SurfaceAnalyzer = 0,
    WorldGridTask = 1,
};

// A unit of navigation work on a pool thread. It fills its own containers on the pool thread; the game
// thread reads them only once IsRunning() has turned false, and hands them to their owner through
// HandOver. The worker never touches objects.
//
// Alive and working counts are kept per kind for the debug page: alive from construction to
// destruction, working while the thread work runs. They are never reset, so they never go negative.
class FPurroNavWorker : public IQueuedWork, public TSharedFromThis<FPurroNavWorker>
{
public:
    explicit FPurroNavWorker(EPurroWorkerKind InKind);
    ~FPurroNavWorker() override;
    FPurroNavWorker(const FPurroNavWorker&) = delete;
    FPurroNavWorker& operator=(const FPurroNavWorker&) = delete;

    EPurroWorkerKind GetKind() const { return Kind; }

    // Game thread, before the worker is queued: marks it running and allowed to run.
    void MarkQueued();
    // Game thread: asks the work to stop at its next check (under the worker's lock).
    void RequestStop();
    // False once the work has finished, stopped or was abandoned (read from any thread).
    bool IsRunning() const { return bIsRunning.load(std::memory_order_acquire); }
    // Polled by the work body between its steps.
    bool ShouldRun() const { return bShouldRun.load(std::memory_order_acquire); }

    // Game thread: gives the finished result to its owner (the object the worker was queued for, alive).
    virtual void HandOver(UObject& Owner) = 0;

    bool bFinishHandled = false;

    static int32 GetAliveCount(EPurroWorkerKind Kind);
    static int32 GetWorkingCount(EPurroWorkerKind Kind);

    void DoThreadedWork() final;
    void Abandon() final;

protected:
    // The thread work; runs only while ShouldRun() held when the pool picked the worker up.
    virtual void DoWork() = 0;

    // Guards the stop request and whatever the subclass shares with the game thread.
    FCriticalSection WorkerLock;

private:
    EPurroWorkerKind Kind;
    std::atomic<bool> bIsRunning{false};
    std::atomic<bool> bShouldRun{false};
};
