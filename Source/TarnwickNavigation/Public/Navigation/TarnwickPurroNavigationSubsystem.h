#pragma once

#include "CoreMinimal.h"
#include "Delegates/IDelegateInstance.h"
#include "Engine/TimerHandle.h"
#include "Misc/IQueuedWork.h"
#include "Subsystems/WorldSubsystem.h"
#include "UObject/WeakObjectPtrTemplates.h"
#include "Navigation/PurroNavWorker.h"

#include <atomic>

class FQueuedThreadPool;
struct FNavGenerationData;
class UTarnwickNavGrid;
class URZ_WorldGridController;
struct FWorldGridData;

// Process-wide switches of the navigation debug page (game thread only).
namespace PurroNavigationDebug
{
// While off, finished workers are not handed back.
extern bool bGenerate;
extern bool bAllowedToMove;
extern bool bDrawNavigationState;
}

// Owns the two navigation pools and every queued or running worker; once a frame (driven by the game
// mode's navigation component) hands finished workers to their owners on the game thread and releases
// spent workers in batches on the global pool.
class UTarnwickPurroNavigationSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(UTarnwickPurroNavigationSubsystem, UWorldSubsystem)

public:
    using FWorkerRef = TSharedPtr<FPurroNavWorker>;

    UTarnwickPurroNavigationSubsystem();
    ~UTarnwickPurroNavigationSubsystem() override;

    void Initialize(FSubsystemCollectionBase& Collection) override;
    // Stops every worker (queued ones are taken back, running ones asked to stop and waited for,
    // boundedly), destroys the pools and waits for the release jobs in flight.
    void Deinitialize() override;

    // Releases the last batch of spent workers, then hands finished workers back.
    void Tick();

    // Queues a worker of its kind's pool for the owner (the grid or controller it works for), with the
    // pool priority. False, with nothing queued, without that pool or while navigation is disabled.
    bool QueueWorker(const FWorkerRef& Worker, UObject* Owner, EQueuedWorkPriority Priority);

    // Queues the analysis of the grid's tile at the lowest priority, bound to a snapshot of the navigation
    // world's collision taken now. False when not queued (no pool, navigation disabled).
    bool QueueSurfaceAnalyzerTask(UTarnwickNavGrid* Grid, const FNavGenerationData& Data);
    // Queues the world grid task that connects the analysed grid into the controller's world, handed
    // back to the controller. False when not queued (no pool, navigation disabled, nothing to bind).
    bool QueueWorldGridTask(URZ_WorldGridController* Controller, UTarnwickNavGrid* Grid, const TSharedPtr<FWorldGridData>& Data);

    bool IsNavigationEnabled() const { return bEnablePurroNav; }
    bool HasPool(EPurroWorkerKind Kind) const;
    int32 GetNumRecordedWorkers(EPurroWorkerKind Kind) const;
    int32 GetNumWorkersToDestroy() const { return WorkersToDestroy.Num(); }
    bool IsDestroyingWorkers() const { return bIsDestroyingWorkers; }
    // Release jobs that have not yet finished on the global pool.
    int32 GetNumDestroyJobsInFlight() const { return DestroyJobsInFlight->load(std::memory_order_acquire); }

    // How long Deinitialize waits for running workers to notice their stop before the pools are torn
    // down (the pools still join what runs).
    static constexpr double ForceStopWaitSeconds = 10.0;

    // Bound, in game worlds, to the engine's navigation-initialisation-done event; runs at most once.
    // When the world settings ask to wait for generation (and generation runs), the navigation build
    // is held for WaitWithGenerationTime seconds; a wait of zero or less releases it at once.
    void OnNavigationInitDone();
    // Removes the generation wait's build lock; navigation rebuilds once no lock is left.
    void ReleaseNavigationBuildLock();
    // The build-lock flag of the generation wait.
    static constexpr uint8 GenerationWaitBuildLock = 8;

private:
    FDelegateHandle NavigationInitDoneHandle;
    FTimerHandle NavigationBuildLockTimer;

    struct FRecordedWorker
    {
        FWorkerRef Worker;
        TWeakObjectPtr<UObject> Owner;
    };

    TArray<FRecordedWorker>& Recorded(EPurroWorkerKind Kind) { return Kind == EPurroWorkerKind::SurfaceAnalyzer ? SurfaceAnalyzerWorkers : WorldGridTaskWorkers; }
    FQueuedThreadPool* GetPool(EPurroWorkerKind Kind) const;

    void HandleCompletedWorkers();
    void HandleCompleted(EPurroWorkerKind Kind);
    void ForceStopWorkers();
    void StartDestroyJob();

    TUniquePtr<FQueuedThreadPool> SurfaceAnalyzeWorkerPool;
    TUniquePtr<FQueuedThreadPool> WorldGridTaskWorkerPool;
    TArray<FRecordedWorker> SurfaceAnalyzerWorkers;
    TArray<FRecordedWorker> WorldGridTaskWorkers;
    TArray<FWorkerRef> WorkersToDestroy;
    bool bIsDestroyingWorkers = false;
    bool bEnablePurroNav = false;
    // Shared with the release jobs, which own their batch and touch nothing else of the subsystem.
    TSharedPtr<std::atomic<int32>> DestroyJobsInFlight;
};
