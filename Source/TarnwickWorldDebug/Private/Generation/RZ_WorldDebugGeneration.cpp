/*
 * Reports the state of a world preview in the editor and tears that preview down. The controller
 * builds one status snapshot from its own message and queue flag, the run's flags and the progress
 * of the run's tasks, while the run turns its current step into a line of text. Both read the same
 * flags on the run (running, preparing, cancelling, cleaning up), so these have to change
 * together. Shutdown removes the tickers before it stops the run and releases the tasks, and gives
 * back the seed and the navigation lock last.
 */
#include "Generation/RZ_WorldDebugGeneration.h"

#include "Engine/World.h"
#include "Generation/RZ_ManualPCGSource.h"
#include "Generation/RZ_WorldDebugPreviewTask.h"
#include "HAL/IConsoleManager.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "RZ_VoxelWorldSettings.h"
#include "RZ_WorldSeedSubsystemActor.h"

IMPLEMENT_CLASS(URZ_ManualTasksRun)
    .Property("Tasks", &ThisClass::Tasks, CPF_Transient)
    .Property("Record", &ThisClass::Record, CPF_Transient);

IMPLEMENT_CLASS(URZ_WorldDebugGeneration)
    .Property("Run", &ThisClass::Run, CPF_Transient)
    .Property("Source", &ThisClass::Source, CPF_Transient);

// Weak, so it does not keep a controller alive; Shutdown clears it if it still points at the
// controller being shut down.
TWeakObjectPtr<URZ_WorldDebugGeneration> URZ_WorldDebugGeneration::ActivePreview;

namespace RZ_PreviewGeneration
{
FText Join(const FText& Text, const TCHAR* Suffix)
{
    return FText::FromString(Text.ToString() + Suffix);
}

bool IsTaskCollectionConfigured()
{
    const URZ_VoxelWorldSettings* Settings = GetDefault<URZ_VoxelWorldSettings>();
    return Settings && Settings->VoxelTaskCollectionId.IsValid();
}

bool IsEditorRuntimeGenerationPaused()
{
    const IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(TEXT("pcg.RuntimeGeneration.Enable"));
    // A console variable that is not registered counts as not paused.
    return Variable && Variable->GetInt() == 0;
}
} // namespace RZ_PreviewGeneration

// ---- The run

UWorld* URZ_ManualTasksRun::GetWorld() const
{
    const UObject* Outer = GetOuter();
    return Outer ? Outer->GetWorld() : nullptr;
}

FText URZ_ManualTasksRun::GetStatusText() const
{
    if (!bRunning) return StatusText;
    // A cancel during preparation skips this text, so that the line below can show "Cancelling: ".
    if (bPreparing && !bCancelling) return FText::FromString(TEXT("Preparing generation stages"));
    const int32 N = Tasks.Num();
    if (bCleaningUp)
    {
        // CleanupIndex is read as one more than the index of the task being cleaned up, so the
        // shown number rises as the index falls. With 5 tasks, index 5 gives "Cleanup 1/5" and
        // names Tasks[4], and index 1 gives "Cleanup 5/5" and names Tasks[0].
        const int32 C = CleanupIndex;
        FString Name = TEXT("Finishing");
        if (C >= 1)
        {
            const URZ_WorldDebugPreviewTask* Task = Tasks.IsValidIndex(C - 1) ? Tasks[C - 1].Get() : nullptr;
            Name = Task ? Task->GetTaskName().ToString() : FString(TEXT("None"));
        }
        return FText::FromString(FString::Printf(TEXT("Cleanup %d/%d - %s"), N - C + 1, N, *Name));
    }
    const int32 I = Record.CurrentTaskIndex;
    const int32 R = Record.Tasks.Num();
    const URZ_WorldDebugPreviewTask* Current = (I >= 0 && I < R) ? Cast<URZ_WorldDebugPreviewTask>(Record.Tasks[I].Get()) : nullptr;
    const FString Name = Current ? Current->GetTaskName().ToString() : FString(TEXT("Prepared"));
    // Record may hold fewer tasks than Tasks, and the difference counts as already passed. With N
    // = 6, R = 4 and I = 0 the text starts "3/6"; with I = -1 it reads "2/6 - Prepared".
    FString Text = FString::Printf(TEXT("%s%d/%d - %s"), bCancelling ? TEXT("Cancelling: ") : TEXT(""), I + 1 + (N - R), N, *Name);
    if (Current)
    {
        const FString TaskText = Current->GetStatusText().ToString();
        if (!TaskText.IsEmpty()) Text += TEXT(" - ") + TaskText;
    }
    return FText::FromString(Text);
}

void URZ_ManualTasksRun::StopForWorldChange()
{
    if (!bRunning) return;
    // Tasks are stopped last to first, the reverse of their order in the array.
    for (int32 Index = Tasks.Num() - 1; Index >= 0; --Index)
    {
        if (URZ_WorldDebugPreviewTask* Task = Tasks[Index]) Task->Stop();
    }
    StatusText = FText::FromString(TEXT("Stopped: world changing"));
    // Saved before the flags are cleared, because the loop below depends on it: when cleanup was
    // already under way, tasks that are not retained are not released here.
    const bool bWasCleaningUp = bCleaningUp;
    bRunning = false;
    bPreparing = false;
    bCleaningUp = false;
    const bool bRetained = IsRetained();
    for (URZ_WorldDebugPreviewTask* Task : Tasks)
    {
        if (!Task) continue;
        // The binding of whoever started the run: the run's end must not start another task.
        Task->OnTaskFinishedDelegate.Unbind();
        if (bRetained) Task->ReleaseRetained();
        else if (!bWasCleaningUp) Task->Release();
    }
}

// ---- The controller

UWorld* URZ_WorldDebugGeneration::GetWorld() const
{
    const UObject* Outer = GetOuter();
    return Outer ? Outer->GetWorld() : nullptr;
}

bool URZ_WorldDebugGeneration::CanHostPreview(const UWorld* World)
{
    return World && World->WorldType == EWorldType::Editor;
}

// The method is const and fills a copy of the step rows, so polling it leaves the controller's own
// rows unchanged.
FRZ_WorldDebugGenerationStatus URZ_WorldDebugGeneration::GetStatus() const
{
    TRACE_CPUPROFILER_EVENT_SCOPE(WorldDebug_GenerationStatus);
    FRZ_WorldDebugGenerationStatus Status;
    const UWorld* World = GetWorld();
    const bool bRunning = Run && Run->bRunning;
    Status.bRunning = bRunning;
    Status.bCanCancel = bRunning && !Run->bCleaningUp && !Run->bCancelling;
    // A running run is always shown, wherever it runs.
    const bool bEditorOnly = !bRunning && !CanHostPreview(World);
    const bool bConfigured = RZ_PreviewGeneration::IsTaskCollectionConfigured();
    Status.bHasResults = Run && Run->bHasResults;
    Status.bCanCleanup = !bRunning && !bEditorOnly && Status.bHasResults;
    // Old results block a new run, so Cleanup and Generate are never offered together.
    Status.bCanGenerate = !bRunning && !bEditorOnly && !Status.bHasResults && bConfigured;

    if (bEditorOnly) Status.Label = FText::FromString(TEXT("Editor only"));
    else if (!Message.IsEmpty()) Status.Label = Message;
    else if (Run) Status.Label = Run->GetStatusText();
    else Status.Label = FText::FromString(TEXT("Ready"));

    Status.Detail = Detail;
    Status.SecondaryDetail = SecondaryDetail;
    Status.ReportedNumber = ReportedNumber;
    Status.bPreviewOption = bPreviewOption;
    Status.Steps = Steps;
    if (Run)
    {
        for (FRZ_WorldDebugGenerationStepRow& Row : Status.Steps)
        {
            // Rows with no task, or with an index outside the run's tasks, keep the values copied
            // from Steps.
            if (!Row.TaskIndex.IsSet() || !Run->Tasks.IsValidIndex(Row.TaskIndex.GetValue())) continue;
            const URZ_WorldDebugPreviewTask* Task = Run->Tasks[Row.TaskIndex.GetValue()];
            if (!Task) continue;
            const FRZ_WorldDebugPreviewProgress Progress = Task->GetProgress();
            Row.Completed = Progress.Completed;
            Row.InProgress = Progress.InProgress;
            Row.Retained = Progress.Retained;
            Row.bStarted = Task->bStarted;
            Row.bFinished = Task->bFinished;
            // Tasks that have not started stop counting as pending once the run ends or cleanup
            // begins.
            Row.bPending = Run->bRunning && !Run->bCleaningUp && !Task->bStarted;
        }
    }

    if (Source && Source->bControlsScheduling && RZ_PreviewGeneration::IsEditorRuntimeGenerationPaused())
    {
        Status.Label = RZ_PreviewGeneration::Join(Status.Label, TEXT(" - editor PCG scheduling paused"));
        Status.Detail = RZ_PreviewGeneration::Join(Status.Detail, TEXT("\nNative runtime PCG scheduling is paused globally in this editor session. Cleanup World or starting PIE restores the prior switches."));
    }
    if (NavigationLock.IsValid())
    {
        Status.Detail = RZ_PreviewGeneration::Join(Status.Detail, TEXT("\nEditor navmesh builds are paused for the retained preview. Cleanup World or start PIE to release the preview lock."));
    }
    if (Status.bHasResults && !bRunning) Status.Detail = RZ_PreviewGeneration::Join(Status.Detail, TEXT("\nCleanup World before generating again."));
    if (!bConfigured) Status.Detail = RZ_PreviewGeneration::Join(Status.Detail, TEXT("\nGeneration unavailable: VoxelTaskCollectionId is not configured."));

    using EState = ERZ_WorldDebugGenerationState;
    // Later writes replace earlier ones from here on: the run's state, then Paused, then Failed
    // for a controller message, then Unavailable outside an editor world, and finally Queued.
    Status.State = Status.bCanGenerate ? EState::Ready : EState::Unavailable;
    if (Run)
    {
        if (bRunning)
        {
            Status.State = Run->bCleaningUp ? EState::CleaningUp
                           : Run->bCancelling ? EState::Cancelling
                           : Run->bPreparing  ? EState::Preparing
                                              : EState::Generating;
        }
        else if (Status.bHasResults)
        {
            // An error outranks retention, so a failed run that still holds its results shows
            // Failed.
            Status.State = !Run->ErrorText.IsEmpty() ? EState::Failed : Run->IsRetained() ? EState::Retained : EState::Completed;
        }
        else
        {
            // A run that is over and has no results reads Idle even when bCanGenerate is true;
            // Ready appears when there is no run object.
            Status.State = EState::Idle;
        }
    }
    if (bRunning && World && World->IsPaused())
    {
        Status.State = EState::Paused;
        Status.Label = FText::FromString(TEXT("Paused - resume PIE"));
    }
    if (!Message.IsEmpty()) Status.State = EState::Failed;
    if (bEditorOnly) Status.State = EState::Unavailable;
    // A queued request counts as running, so it can be cancelled but neither generated again nor
    // cleaned up.
    if (bQueued)
    {
        Status.State = EState::Queued;
        Status.bRunning = true;
        Status.bCanCancel = true;
        Status.bCanGenerate = false;
        Status.bCanCleanup = false;
        Status.Label = FText::FromString(TEXT("Queued"));
    }
    return Status;
}

void URZ_WorldDebugGeneration::Shutdown()
{
    TRACE_CPUPROFILER_EVENT_SCOPE(WorldDebug_GenerationShutdown);
    FTSTicker& Ticker = FTSTicker::GetCoreTicker();
    // The tickers go first so that neither callback can fire on a run that is half torn down.
    if (QueueTicker.IsValid()) Ticker.RemoveTicker(QueueTicker);
    QueueTicker.Reset();
    bQueued = false;
    if (RunTicker.IsValid()) Ticker.RemoveTicker(RunTicker);
    RunTicker.Reset();

    ReleaseManualSource();
    if (Run)
    {
        // Returns at once if the run is not running, which is why the loop below releases the
        // tasks separately.
        Run->StopForWorldChange();
        // Every task, whatever the run's state: a task's release gives back only what it still holds.
        for (URZ_WorldDebugPreviewTask* Task : Run->Tasks)
        {
            if (Task) Task->Release();
        }
    }
    // The first call leaves Source set, so this one reaches it again after the tasks have been
    // released; only then is the pointer dropped.
    ReleaseManualSource();
    Source = nullptr;

    // The seed is a static shared by all users of the actor class. Resetting the optional keeps a
    // second Shutdown from overwriting a newer seed.
    if (PreviousSeed.IsSet())
    {
        ARZ_WorldSeedSubsystemActor::CurrentWorldSeed = PreviousSeed.GetValue();
        PreviousSeed.Reset();
    }
    if (ActivePreview.Get() == this) ActivePreview.Reset();
    NavigationLock.Reset();
}

void URZ_WorldDebugGeneration::ReleaseManualSource()
{
    // The source gives the engine's scheduling back once and leaves the world's scheduler.
    if (Source) Source->Release(GetWorld());
}
