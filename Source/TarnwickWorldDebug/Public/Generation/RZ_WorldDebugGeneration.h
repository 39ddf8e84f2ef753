#pragma once

// The generation preview: runs the world-creation task list inside an editor world, step by step,
// through preview tasks that stand in for the world-creation tasks. The controller belongs to the
// game's action provider of its world and reports the preview's status; the run holds one run's
// preview tasks. The editor front end starts, advances, cancels and cleans up runs and keeps the
// fields below up to date; this side reads them for the status and tears the preview down when its
// world goes away.

#include "Capture/RZ_WorldDebugServices.h"
#include "Containers/Ticker.h"
#include "CoreMinimal.h"
#include "Misc/Optional.h"
#include "RZ_TasksSubsystem.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtr.h"

class URZ_ManualPCGSource;
class URZ_WorldDebugPreviewTask;

// One run's preview tasks and where the run stands.
class URZ_ManualTasksRun : public UObject
{
    DECLARE_CLASS(URZ_ManualTasksRun, UObject)

public:
    URZ_ManualTasksRun() = default;

    // The world of the outer (the controller).
    UWorld* GetWorld() const override;

    // The last outcome while no run is active; otherwise the current stage ("3/7 - <task>").
    FText GetStatusText() const;
    // The world goes away: stops every task and lets go of what the tasks hold (a retained run
    // keeps its results). Nothing while the run does not run.
    void StopForWorldChange();
    // The run ended and keeps its results in the world.
    bool IsRetained() const { return bRetainResults && bHasResults && !bCancelling; }

    // In run order.
    TArray<TObjectPtr<URZ_WorldDebugPreviewTask>> Tasks;
    // The task runner's record of the run. Its list may be shorter than Tasks; step numbers count so
    // that the record's last task is the run's last.
    FRZ_TasksRecord Record;
    bool bRunning = false;
    bool bCancelling = false;
    // Set by the front end; not read here.
    bool bFrontEndFlag = false;
    bool bRetainResults = false;
    bool bCleaningUp = false;
    bool bHasResults = false;
    bool bPreparing = false;
    // During cleanup: the tasks still to clean, counting down to 0.
    int32 CleanupIndex = 0;
    FText StatusText;
    // Why the run failed; empty when it did not.
    FText ErrorText;
};

// The generation preview of one world.
class URZ_WorldDebugGeneration : public UObject
{
    DECLARE_CLASS(URZ_WorldDebugGeneration, UObject)

public:
    URZ_WorldDebugGeneration() = default;

    // The world of the outer (the action provider).
    UWorld* GetWorld() const override;

    FRZ_WorldDebugGenerationStatus GetStatus() const;
    // The world goes away: tickers removed, the run stopped, every task and the manual source
    // released, the world seed put back and the preview lock let go.
    void Shutdown();
    // Leaves the manual source inactive and out of the runtime scheduler.
    void ReleaseManualSource();

    // Whether World can host the preview: only an editor world can, no world of the game ever does.
    static bool CanHostPreview(const UWorld* World);

    bool bPreviewOption = false;
    TObjectPtr<URZ_ManualTasksRun> Run;
    TObjectPtr<URZ_ManualPCGSource> Source;
    FTSTicker::FDelegateHandle RunTicker;
    FTSTicker::FDelegateHandle QueueTicker;
    bool bQueued = false;
    // A failure or notice: when not empty, the status label, and the state is Failed.
    FText Message;
    FText Detail;
    FText SecondaryDetail;
    TArray<FRZ_WorldDebugGenerationStepRow> Steps;
    // Copied into the status unchanged.
    TOptional<int32> ReportedNumber;
    // The world seed to put back at teardown.
    TOptional<int32> PreviousSeed;
    // Set while editor navigation builds are paused for a retained preview.
    TWeakObjectPtr<UObject> NavigationLock;

    // The controller that holds the preview lock: at most one in the process.
    static TWeakObjectPtr<URZ_WorldDebugGeneration> ActivePreview;
};
