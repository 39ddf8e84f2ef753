/*
 * Tracks the life of background navigation workers: how many of each kind exist, how many are
 * inside their work, and whether a single worker is queued or told to stop. MarkQueued raises both
 * flags, DoThreadedWork or Abandon lowers bIsRunning at the end, and RequestStop lowers
 * bShouldRun.
 */
#include "AISystem/Navigation/PurroNavWorker.h"

#include "AISystem/Navigation/PurroNavigationLocks.h"
#include "Misc/ScopeLock.h"

namespace
{
struct FWorkerCounts
{
    int32 Alive = 0;
    int32 Working = 0;
};

// Indexed by the worker kind; each element is guarded by the lock CountLock returns for that kind.
FWorkerCounts GCounts[2];

FCriticalSection& CountLock(EPurroWorkerKind Kind)
{
    return Kind == EPurroWorkerKind::SurfaceAnalyzer ? PurroNavigation::GetSurfaceAnalysisWorkerLock()
                                                     : PurroNavigation::GetWorldGridTaskLock();
}

void AddCount(EPurroWorkerKind Kind, int32 FWorkerCounts::*Member, int32 Delta)
{
    FScopeLock Lock(&CountLock(Kind));
    GCounts[static_cast<int32>(Kind)].*Member += Delta;
}

int32 ReadCount(EPurroWorkerKind Kind, int32 FWorkerCounts::*Member)
{
    FScopeLock Lock(&CountLock(Kind));
    return GCounts[static_cast<int32>(Kind)].*Member;
}
}

FPurroNavWorker::FPurroNavWorker(EPurroWorkerKind InKind) : Kind(InKind)
{
    AddCount(Kind, &FWorkerCounts::Alive, 1);
}

FPurroNavWorker::~FPurroNavWorker()
{
    AddCount(Kind, &FWorkerCounts::Alive, -1);
}

void FPurroNavWorker::MarkQueued()
{
    FScopeLock Lock(&WorkerLock);
    bShouldRun.store(true, std::memory_order_release);
    bIsRunning.store(true, std::memory_order_release);
}

// Does not wait. A worker that has not reached its ShouldRun check skips DoWork.
void FPurroNavWorker::RequestStop()
{
    FScopeLock Lock(&WorkerLock);
    bShouldRun.store(false, std::memory_order_release);
}

void FPurroNavWorker::DoThreadedWork()
{
    AddCount(Kind, &FWorkerCounts::Working, 1);
    if (ShouldRun())
    {
        DoWork();
    }
    AddCount(Kind, &FWorkerCounts::Working, -1);
    // Comes last, since whoever sees bIsRunning false may take the worker as finished.
    bIsRunning.store(false, std::memory_order_release);
}

// Ends a worker that never ran; the working count was not raised, so it is left alone.
void FPurroNavWorker::Abandon()
{
    bIsRunning.store(false, std::memory_order_release);
}

int32 FPurroNavWorker::GetAliveCount(EPurroWorkerKind Kind)
{
    return ReadCount(Kind, &FWorkerCounts::Alive);
}

int32 FPurroNavWorker::GetWorkingCount(EPurroWorkerKind Kind)
{
    return ReadCount(Kind, &FWorkerCounts::Working);
}
