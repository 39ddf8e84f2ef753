/*
 * Runs navigation work for a world on two thread pools, one per worker kind, and hands the results
 * back from Tick. Queueing marks a worker as running, records it with a weak reference to its
 * owner and gives it to its pool. Tick later hands finished workers to their owners and passes
 * them to a background job that releases them. Shutdown takes back unstarted work, asks the rest
 * to stop and destroys the pools before the workers go. Separately, it can hold navigation
 * building behind a lock until a timer ends.
 */
#include "Navigation/TarnwickPurroNavigationSubsystem.h"

#include "DeveloperSettings/TarnwickNavigationDeveloperSettings.h"
#include "Navigation/PurroNavigationLocks.h"

#include "Navigation/NavGenerationData.h"
#include "Navigation/PurroSurfaceAnalyzerWorker.h"
#include "Navigation/PurroWorldGridTaskWorker.h"
#include "Navigation/RZ_WorldGridController.h"
#include "Navigation/PurroTrace.h"
#include "Navigation/TarnwickNavGrid.h"
#include "AI/NavigationSystem.h"
#include "Engine/World.h"
#include "World/TarnwickWorldSettings.h"
#include "PCGSubsystem.h"
#include "TimerManager.h"
#include "Engine/WorldCollisionSnapshot.h"
#include "Async/Async.h"
#include "Async/TaskGraphInterfaces.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTime.h"
#include "Misc/QueuedThreadPool.h"
#include "Misc/ScopeLock.h"
#include "UObject/Class.h"
#include "UObject/ReflectionBuilder.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// Workers and their counts.
namespace
{
struct FWorkerCounts
{
    int32 Alive = 0;
    int32 Working = 0;
};

FWorkerCounts GCounts[2];

FCriticalSection& CountLock(EPurroWorkerKind Kind)
{
    return Kind == EPurroWorkerKind::SurfaceAnalyzer ? PurroNavigation::GetSurfaceAnalysisWorkerLock()
                                                     : PurroNavigation::GetWorldGridTaskLock();
}

// The member pointer picks the counter, so one locked update serves both. The enum value is the
// array index, which holds only while the two kinds are numbered 0 and 1.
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

void FPurroNavWorker::RequestStop()
{
    FScopeLock Lock(&WorkerLock);
    bShouldRun.store(false, std::memory_order_release);
}

// A worker asked to stop before a thread reached it skips DoWork but still passes through both
// count changes, so the working count stays balanced.
void FPurroNavWorker::DoThreadedWork()
{
    AddCount(Kind, &FWorkerCounts::Working, 1);
    if (ShouldRun())
    {
        DoWork();
    }
    AddCount(Kind, &FWorkerCounts::Working, -1);
    // Cleared last: once this is false the game thread may hand the worker over and let it be
    // destroyed, so nothing after it may touch the object.
    bIsRunning.store(false, std::memory_order_release);
}

// Clears the running flag for work that no thread will execute, so a caller waiting on IsRunning
// is not held up.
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

// ---------------------------------------------------------------------------------------------
// The subsystem.
namespace PurroNavigationDebug
{
bool bGenerate = true;
bool bAllowedToMove = true;
bool bDrawNavigationState = false;
}

namespace
{
constexpr uint32 SurfaceAnalyzeStackSize = 269312;
constexpr uint32 WorldGridTaskStackSize = 22528;

TUniquePtr<FQueuedThreadPool> MakePool(int32 NumThreads, uint32 StackSize, const TCHAR* Name)
{
    TUniquePtr<FQueuedThreadPool> Pool = FQueuedThreadPool::Allocate();
    // A setting of 0 or below still gives one thread, since a pool without threads would never run
    // its queue.
    Pool->Create(static_cast<uint32>(FMath::Max(NumThreads, 1)), StackSize, TPri_BelowNormal, Name);
    return Pool;
}
}

UTarnwickPurroNavigationSubsystem::UTarnwickPurroNavigationSubsystem()
    : DestroyJobsInFlight(std::make_shared<std::atomic<int32>>(0))
{
}

UTarnwickPurroNavigationSubsystem::~UTarnwickPurroNavigationSubsystem()
{
    // A subsystem destroyed without Deinitialize: the pools must let go of the workers before the
    // records that own them go.
    ForceStopWorkers();
    SurfaceAnalyzeWorkerPool.reset();
    WorldGridTaskWorkerPool.reset();
}

void UTarnwickPurroNavigationSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    const UWorld* World = GetWorld();
    // Game worlds bind this before the client check below, so clients can take the navigation
    // build lock too.
    if (World && World->IsGameWorld())
    {
        NavigationInitDoneHandle = UNavigationSystemBase::OnNavigationInitDone().AddUObject(this, &ThisClass::OnNavigationInitDone);
    }
    if (!World || World->IsNetMode(NM_Client))
    {
        return;
    }
    const UTarnwickNavigationDeveloperSettings* Settings = UTarnwickNavigationDeveloperSettings::Get();
    const int32 AnalyzeThreads = Settings ? Settings->SurfaceAnalyzeWorkerStartPoolCount : 3;
    const int32 TaskThreads = Settings ? Settings->WorldGridTaskWorkerStartPoolCount : 1;
    SurfaceAnalyzeWorkerPool = MakePool(AnalyzeThreads, SurfaceAnalyzeStackSize, TEXT("PurroSurfaceAnalyzerWorker Pool"));
    WorldGridTaskWorkerPool = MakePool(TaskThreads, WorldGridTaskStackSize, TEXT("PurroGridTaskThread Pool"));
    if (World->IsGameWorld())
    {
        bEnablePurroNav = Settings ? Settings->EnablePurroNav : true;
    }
}

// Null before Initialize, on clients and after Deinitialize; callers must test it.
FQueuedThreadPool* UTarnwickPurroNavigationSubsystem::GetPool(EPurroWorkerKind Kind) const
{
    return Kind == EPurroWorkerKind::SurfaceAnalyzer ? SurfaceAnalyzeWorkerPool.get() : WorldGridTaskWorkerPool.get();
}

bool UTarnwickPurroNavigationSubsystem::HasPool(EPurroWorkerKind Kind) const
{
    return GetPool(Kind) != nullptr;
}

int32 UTarnwickPurroNavigationSubsystem::GetNumRecordedWorkers(EPurroWorkerKind Kind) const
{
    return (Kind == EPurroWorkerKind::SurfaceAnalyzer ? SurfaceAnalyzerWorkers : WorldGridTaskWorkers).Num();
}

// False means nothing was recorded or queued, and the worker lives only as long as the caller's
// own reference.
bool UTarnwickPurroNavigationSubsystem::QueueWorker(const FWorkerRef& Worker, UObject* Owner, EQueuedWorkPriority Priority)
{
    FQueuedThreadPool* Pool = Worker ? GetPool(Worker->GetKind()) : nullptr;
    if (!Pool || !bEnablePurroNav)
    {
        return false;
    }
    // Must come before AddQueuedWork: a fast thread could otherwise finish and clear the running
    // flag first, and setting it afterwards would leave the worker looking busy for good.
    Worker->MarkQueued();
    // Recorded before it is queued: the subsystem's reference keeps the work alive while the pool runs it.
    Recorded(Worker->GetKind()).Add(FRecordedWorker{Worker, TWeakObjectPtr<UObject>(Owner)});
    Pool->AddQueuedWork(Worker.get(), Priority);
    return true;
}

bool UTarnwickPurroNavigationSubsystem::QueueSurfaceAnalyzerTask(UTarnwickNavGrid* Grid, const FNavGenerationData& Data)
{
    // Checked here as well as in QueueWorker, so that no worker is built and no collision captured
    // when the work would be refused.
    if (!SurfaceAnalyzeWorkerPool || !bEnablePurroNav)
    {
        return false;
    }
    TSharedPtr<PurroSurfaceAnalyzerWorker> Worker = std::make_shared<PurroSurfaceAnalyzerWorker>();
    Worker->Analyze(Grid, Data, PurroTrace::CaptureNavigationCollision());
    return QueueWorker(Worker, Grid, EQueuedWorkPriority::Lowest);
}

bool UTarnwickPurroNavigationSubsystem::QueueWorldGridTask(URZ_WorldGridController* Controller, UTarnwickNavGrid* Grid,
                                                           const TSharedPtr<FWorldGridData>& Data)
{
    if (!WorldGridTaskWorkerPool || !bEnablePurroNav)
    {
        return false;
    }
    TSharedPtr<PurroWorldGridTaskWorker> Worker = std::make_shared<PurroWorldGridTaskWorker>();
    if (!Worker->Initialize(Controller, Grid, Data))
    {
        return false;
    }
    return QueueWorker(Worker, Controller, EQueuedWorkPriority::Normal);
}

// Release starts before collection, so a worker collected in this tick is released from the next
// tick at the earliest. One batch is released at a time; workers finishing meanwhile gather for
// the next one.
void UTarnwickPurroNavigationSubsystem::Tick()
{
    if (!WorkersToDestroy.IsEmpty() && !bIsDestroyingWorkers)
    {
        StartDestroyJob();
    }
    if (SurfaceAnalyzeWorkerPool && WorldGridTaskWorkerPool)
    {
        HandleCompletedWorkers();
    }
}

void UTarnwickPurroNavigationSubsystem::StartDestroyJob()
{
    bIsDestroyingWorkers = true;
    // The job owns its batch outright: it never reaches back into the subsystem, which may be gone
    // by the time it runs. Its completion reaches the game thread through a weak reference.
    TArray<FWorkerRef> Batch = MoveTemp(WorkersToDestroy);
    WorkersToDestroy.Reset();
    // Counted before the job is posted, so Deinitialize cannot read zero while a batch is still on
    // its way. The counter is shared by pointer and outlives the subsystem if a job does.
    DestroyJobsInFlight->fetch_add(1, std::memory_order_acq_rel);
    AsyncPool(*GThreadPool, [Batch = MoveTemp(Batch), InFlight = DestroyJobsInFlight,
                             WeakThis = TWeakObjectPtr<UTarnwickPurroNavigationSubsystem>(this)]() mutable {
        // The worker destructors run here, off the game thread, where the batch holds the last
        // reference.
        Batch.Empty();
        AsyncTask(ENamedThreads::GameThread, [WeakThis] {
            if (UTarnwickPurroNavigationSubsystem* Subsystem = WeakThis.Get())
            {
                Subsystem->bIsDestroyingWorkers = false;
            }
        });
        // Lowered only after the batch is gone: zero tells Deinitialize that no worker is left in
        // a job.
        InFlight->fetch_sub(1, std::memory_order_acq_rel);
    });
}

void UTarnwickPurroNavigationSubsystem::HandleCompletedWorkers()
{
    // While generation is off, finished workers stay recorded and their results wait; release of
    // those already collected goes on.
    if (!PurroNavigationDebug::bGenerate)
    {
        return;
    }
    HandleCompleted(EPurroWorkerKind::SurfaceAnalyzer);
    HandleCompleted(EPurroWorkerKind::WorldGridTask);
}

// Compacts the list in place while walking it. With five entries where 1 and 3 are finished and
// one more is queued during a hand-over, entries 0, 2 and 4 move to slots 0 to 2, the new one goes
// from 5 to 3, and the list is cut to four.
void UTarnwickPurroNavigationSubsystem::HandleCompleted(EPurroWorkerKind Kind)
{
    TArray<FRecordedWorker>& Workers = Recorded(Kind);
    // A hand-back may queue new work of the same kind (the controller fires its next task): that work
    // is appended behind the walk and, still running, waits for a later tick.
    const int32 NumToVisit = Workers.Num();
    int32 Kept = 0;
    for (int32 Index = 0; Index < NumToVisit; ++Index)
    {
        // Moved out first because HandOver may append to this array and reallocate it, which would
        // leave a reference into it dangling.
        FRecordedWorker Entry = MoveTemp(Workers[Index]);
        // True from MarkQueued on, so this also covers work still waiting in the pool's queue.
        if (Entry.Worker && Entry.Worker->IsRunning())
        {
            // The worker never reads its owner: it learns here that the owner is gone, and stops at
            // its next step.
            if (!Entry.Owner.IsValid())
            {
                Entry.Worker->RequestStop();
            }
            Workers[Kept++] = MoveTemp(Entry);
            continue;
        }
        if (Entry.Worker)
        {
            if (UObject* Owner = Entry.Owner.Get())
            {
                Entry.Worker->HandOver(*Owner);
            }
            Entry.Worker->bFinishHandled = true;
            WorkersToDestroy.Add(MoveTemp(Entry.Worker));
        }
    }
    // Entries queued during the walk move down behind the kept ones.
    for (int32 Index = NumToVisit; Index < Workers.Num(); ++Index)
    {
        Workers[Kept++] = MoveTemp(Workers[Index]);
    }
    Workers.SetNum(Kept);
}

// Leaves both record lists empty and both pools destroyed. After Deinitialize it finds nothing to
// do, so the destructor may call it again.
void UTarnwickPurroNavigationSubsystem::ForceStopWorkers()
{
    TArray<FWorkerRef> Stopping;
    // Work no thread has started is taken back first, so that stopping a running worker cannot let
    // its thread pick up the next one; then the running ones are asked to stop.
    for (EPurroWorkerKind Kind : {EPurroWorkerKind::SurfaceAnalyzer, EPurroWorkerKind::WorldGridTask})
    {
        FQueuedThreadPool* Pool = GetPool(Kind);
        for (FRecordedWorker& Entry : Recorded(Kind))
        {
            // A successful retract means no thread will ever run this work, so its flag is cleared
            // by hand; otherwise the wait below would last until its deadline.
            if (Entry.Worker && Pool && Entry.Worker->IsRunning() && Pool->RetractQueuedWork(Entry.Worker.get()))
            {
                Entry.Worker->Abandon();
            }
        }
    }
    for (EPurroWorkerKind Kind : {EPurroWorkerKind::SurfaceAnalyzer, EPurroWorkerKind::WorldGridTask})
    {
        for (FRecordedWorker& Entry : Recorded(Kind))
        {
            if (Entry.Worker)
            {
                Entry.Worker->RequestStop();
                Stopping.Add(MoveTemp(Entry.Worker));
            }
        }
        Recorded(Kind).Empty();
    }

    // Yield while the running ones notice; the wait is bounded, and the pools' teardown joins whatever
    // still runs, so no worker is released while a thread uses it.
    const double Deadline = FPlatformTime::Seconds() + ForceStopWaitSeconds;
    while (std::any_of(Stopping.begin(), Stopping.end(), [](const FWorkerRef& W) { return W->IsRunning(); }) &&
           FPlatformTime::Seconds() < Deadline)
    {
        FPlatformProcess::YieldThread();
    }
    for (EPurroWorkerKind Kind : {EPurroWorkerKind::SurfaceAnalyzer, EPurroWorkerKind::WorldGridTask})
    {
        if (FQueuedThreadPool* Pool = GetPool(Kind))
        {
            Pool->Destroy();
        }
    }
    Stopping.Empty();
}

// Runs once: with a valid world it unbinds itself before anything else, then takes the lock only
// if the world settings ask for it and both a PCG subsystem and a navigation system exist.
void UTarnwickPurroNavigationSubsystem::OnNavigationInitDone()
{
    UWorld* World = GetWorld();
    if (!IsValid(World)) return;
    UNavigationSystemBase::OnNavigationInitDone().Remove(NavigationInitDoneHandle);
    NavigationInitDoneHandle.Reset();

    const ATarnwickWorldSettings* Settings = Cast<ATarnwickWorldSettings>(World->GetWorldSettings(false, false));
    if (!IsValid(Settings) || !Settings->ForceWaitNavigationGeneration) return;
    if (!UPCGSubsystem::GetInstance(World)) return;
    UNavigationSystemV1* NavigationSystem = UNavigationSystemV1::GetCurrent(World);
    if (!IsValid(NavigationSystem)) return;

    NavigationSystem->bInitialBuildingLocked = true;
    NavigationSystem->AddNavigationBuildLock(GenerationWaitBuildLock);
    if (Settings->WaitWithGenerationTime <= 0.0f)
    {
        // The timer manager sets no timer for such a rate: the lock would stay for ever.
        ReleaseNavigationBuildLock();
        return;
    }
    // Fires once, with the negative first delay meaning the rate itself is used: a wait of 5.0
    // releases the lock after five seconds of world time.
    World->GetTimerManager().SetTimer(NavigationBuildLockTimer, this, &ThisClass::ReleaseNavigationBuildLock,
                                      Settings->WaitWithGenerationTime, false, -1.0f);
}

void UTarnwickPurroNavigationSubsystem::ReleaseNavigationBuildLock()
{
    NavigationBuildLockTimer.Invalidate();
    if (UNavigationSystemV1* NavigationSystem = UNavigationSystemV1::GetCurrent(GetWorld()))
    {
        NavigationSystem->RemoveNavigationBuildLock(GenerationWaitBuildLock, true);
    }
}

// The order matters: callbacks are removed first, then workers stopped, pools freed and release
// jobs waited for, with the base class last.
void UTarnwickPurroNavigationSubsystem::Deinitialize()
{
    if (NavigationInitDoneHandle.IsValid())
    {
        UNavigationSystemBase::OnNavigationInitDone().Remove(NavigationInitDoneHandle);
        NavigationInitDoneHandle.Reset();
    }
    if (UWorld* World = GetWorld(); World && NavigationBuildLockTimer.IsValid())
    {
        World->GetTimerManager().ClearTimer(NavigationBuildLockTimer);
    }
    ForceStopWorkers();
    SurfaceAnalyzeWorkerPool.reset();
    WorldGridTaskWorkerPool.reset();
    // Release jobs own their batches and need nothing of the game thread: wait for them so that no
    // worker outlives the world it was made for.
    while (DestroyJobsInFlight->load(std::memory_order_acquire) > 0)
    {
        FPlatformProcess::YieldThread();
    }
    WorkersToDestroy.Empty();
    bEnablePurroNav = false;
    Super::Deinitialize();
}

IMPLEMENT_CLASS(UTarnwickPurroNavigationSubsystem);
