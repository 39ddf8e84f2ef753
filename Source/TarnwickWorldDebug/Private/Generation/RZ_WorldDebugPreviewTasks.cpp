/*
 * Implements the preview versions of garbage collection, voxel generation and the waits for
 * terrain, streaming and locations. A task does its work in OnStartTask or polls in TickTask, and
 * ends through FinishOnce or Fail. Tasks that change the world remember what was there before, so
 * that CleanupStep or Release can undo just their own changes. Cleanup may take several calls:
 * CleanupStep returns false while work is still going on.
 */
#include "Generation/RZ_WorldDebugPreviewTasks.h"

#include "DefaultTasks/RZ_RunGarbageCollection_Task.h"
#include "Engine/LevelStreaming.h"
#include "Engine/LevelStreamingDynamic.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "GameFlow/RZ_GameFlowTasks.h"
#include "HAL/IConsoleManager.h"
#include "HAL/PlatformTime.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "RZ_Location.h"
#include "RZ_LocationPrimaryDataAsset.h"
#include "RZ_LocationsWorldSubsystem.h"
#include "UObject/GarbageCollection.h"
#include "VoxelWorld.h"

DEFINE_LOG_CATEGORY(LogRZ_WorldDebugPreviewVoxel);

IMPLEMENT_CLASS(URZ_WorldDebugPreviewGC)
    .Property("bPerformFullPurge", &ThisClass::bPerformFullPurge, CPF_Transient);
IMPLEMENT_CLASS(URZ_WorldDebugPreviewVoxel)
    .Abstract()
    .Property("Worlds", &ThisClass::Worlds, CPF_Transient);
IMPLEMENT_CLASS(URZ_WorldDebugPreviewGenerateVoxel);
IMPLEMENT_CLASS(URZ_WorldDebugPreviewWaitVoxel);
IMPLEMENT_CLASS(URZ_WorldDebugPreviewWaitStreaming);
IMPLEMENT_CLASS(URZ_WorldDebugPreviewWaitLocations)
    .Property("bPinLegacyLocations", &ThisClass::bPinLegacyLocations, CPF_Transient)
    .Property("PendingCount", &ThisClass::PendingCount, CPF_Transient);

namespace RZ_PreviewTasks
{
// A world that no game runs in streams only when told to.
void StreamOnceOutsideGame(UWorld& World)
{
    if (!World.IsGameWorld()) World.UpdateLevelStreaming();
}

// Whether the streaming level is where it was asked to be: loaded or not, shown or not.
bool IsStreamingLevelSettled(const ULevelStreaming& Level)
{
    // A pending unload request overrides ShouldBeLoaded, and a level that should not be loaded
    // should not be visible either. A loaded, hidden level whose visible flag is set is therefore
    // not settled yet.
    const bool bWantLoaded = Level.ShouldBeLoaded() && !Level.GetIsRequestingUnloadAndRemoval();
    const bool bWantVisible = bWantLoaded && Level.GetShouldBeVisibleFlag();
    return Level.IsLevelLoaded() == bWantLoaded && Level.IsLevelVisible() == bWantVisible;
}

// Nothing of the world is being shown, hidden or loaded, and no streaming level is left to consider.
bool IsStreamingDone(const UWorld& World)
{
    for (const ULevelStreaming* Level : World.GetStreamingLevels())
    {
        if (!IsValid(Level)) continue;
        if (Level->GetLevelStreamingState() == ELevelStreamingState::Loading) return false;
        // A level that failed to load but is still wanted stays unsettled, so callers must look
        // for failures themselves or they would wait forever.
        if (!IsStreamingLevelSettled(*Level)) return false;
    }
    return true;
}

bool IsVoxelWorldBusy(const AVoxelWorld* VoxelWorld)
{
    // Null or destroyed actors count as idle, so they cannot hold up a wait.
    return IsValid(VoxelWorld) && VoxelWorld->IsProcessingNewState();
}

bool IsVoxelWorldTearingDown(const AVoxelWorld& VoxelWorld)
{
    const UWorld* World = VoxelWorld.GetWorld();
    // An actor with no world is treated as tearing down, which keeps cleanup from creating a
    // runtime for it.
    return !World || World->IsTearingDown();
}
} // namespace RZ_PreviewTasks

// ---- Memory release

void URZ_WorldDebugPreviewGC::ConfigureFromTask(const URZ_Task* SourceTask)
{
    Super::ConfigureFromTask(SourceTask);
    if (const URZ_RunGarbageCollection_Task* Source = Cast<URZ_RunGarbageCollection_Task>(SourceTask))
    {
        bPerformFullPurge = Source->PerformFullPurge;
    }
}

void URZ_WorldDebugPreviewGC::OnStartTask()
{
    TRACE_CPUPROFILER_EVENT_SCOPE(WorldDebug_PreviewGC);
    bStarted = true;
    // The collection runs inside this call, so the task can finish at once without ticking.
    CollectGarbage(RF_NoFlags, bPerformFullPurge);
    FinishOnce();
}

// ---- Voxel worlds

void URZ_WorldDebugPreviewVoxel::OnTaskCreated()
{
    // The list is taken when the task is created; voxel worlds spawned later are neither
    // regenerated nor waited for.
    for (TActorIterator<AVoxelWorld> It(GetWorld()); It; ++It)
    {
        Worlds.Add(*It);
    }
}

bool URZ_WorldDebugPreviewVoxel::AreWorldsSettled() const
{
    for (const AVoxelWorld* VoxelWorld : Worlds)
    {
        if (RZ_PreviewTasks::IsVoxelWorldBusy(VoxelWorld)) return false;
    }
    return true;
}

void URZ_WorldDebugPreviewGenerateVoxel::OnStartTask()
{
    TRACE_CPUPROFILER_EVENT_SCOPE(WorldDebug_PreviewGenerateVoxel);
    bStarted = true;
    // Set even when no world is found; CleanupStep then has nothing to loop over and returns true.
    bRuntimesRecreated = true;
    if (Worlds.IsEmpty())
    {
        UE_LOG(LogRZ_WorldDebugPreviewVoxel, Warning, TEXT("URZ_WorldDebugPreviewGenerateVoxel::OnStartTask: No VoxelWorld found in the current world."));
    }
    else
    {
        for (AVoxelWorld* VoxelWorld : Worlds)
        {
            if (!IsValid(VoxelWorld)) continue;
            // Must be recorded before DestroyRuntime, since afterwards nothing shows which worlds
            // had a runtime of their own.
            if (VoxelWorld->IsRuntimeCreated()) PreviousRuntimes.Add(VoxelWorld);
            // Every world regenerates from scratch.
            VoxelWorld->DestroyRuntime();
            VoxelWorld->CreateRuntime();
        }
    }
    // Finishes once the runtimes are created, though they may still be processing; Settle reports
    // when that work is over.
    FinishOnce();
}

FRZ_WorldDebugPreviewProgress URZ_WorldDebugPreviewGenerateVoxel::GetProgress() const
{
    FRZ_WorldDebugPreviewProgress Progress;
    if (!bRuntimesRecreated && !bRestoring) return Progress;
    // Example: with three valid worlds, all recreated, one of which had a runtime before,
    // Completed is 3 and Retained is 1. During restoring, when bRuntimesRecreated is false, just
    // InProgress is counted.
    for (const AVoxelWorld* VoxelWorld : Worlds)
    {
        if (!IsValid(VoxelWorld)) continue;
        if (bRuntimesRecreated)
        {
            const bool bHadRuntime = PreviousRuntimes.Contains(VoxelWorld);
            if (VoxelWorld->IsRuntimeCreated() || bHadRuntime) ++Progress.Completed;
            if (bHadRuntime) ++Progress.Retained;
        }
        if (VoxelWorld->IsProcessingNewState()) ++Progress.InProgress;
    }
    return Progress;
}

bool URZ_WorldDebugPreviewGenerateVoxel::Settle()
{
    return !bRuntimesRecreated || AreWorldsSettled();
}

// Works in two phases across calls. The first call destroys the preview runtimes and recreates the
// earlier ones; clearing bRuntimesRecreated keeps later calls from doing so again. Those calls
// return false until the restored worlds stop processing.
bool URZ_WorldDebugPreviewGenerateVoxel::CleanupStep()
{
    if (bRuntimesRecreated)
    {
        for (AVoxelWorld* VoxelWorld : Worlds)
        {
            if (!IsValid(VoxelWorld)) continue;
            VoxelWorld->DestroyRuntime();
            // A world without a runtime before the preview stays without one.
            if (PreviousRuntimes.Contains(VoxelWorld) && !RZ_PreviewTasks::IsVoxelWorldTearingDown(*VoxelWorld)) VoxelWorld->CreateRuntime();
        }
        bRuntimesRecreated = false;
        bRestoring = true;
    }
    if (bRestoring)
    {
        for (const TWeakObjectPtr<AVoxelWorld>& Weak : PreviousRuntimes)
        {
            const AVoxelWorld* VoxelWorld = Weak.Get();
            // Worlds that were destroyed or are tearing down are not waited for, so cleanup can
            // still end during a world change.
            if (IsValid(VoxelWorld) && !RZ_PreviewTasks::IsVoxelWorldTearingDown(*VoxelWorld) && VoxelWorld->IsProcessingNewState()) return false;
        }
        PreviousRuntimes.Reset();
        bRestoring = false;
    }
    return true;
}

void URZ_WorldDebugPreviewWaitVoxel::TickTask()
{
    if (Settle()) FinishOnce();
}

// ---- Level streaming

void URZ_WorldDebugPreviewWaitStreaming::TickTask()
{
    UWorld* World = GetWorld();
    if (!World)
    {
        FinishOnce();
        return;
    }
    RZ_PreviewTasks::StreamOnceOutsideGame(*World);
    // Failures are checked before IsStreamingDone, which would keep returning false for a failed
    // level that is still wanted.
    for (const ULevelStreaming* Level : World->GetStreamingLevels())
    {
        if (IsValid(Level) && Level->GetLevelStreamingState() == ELevelStreamingState::FailedToLoad)
        {
            Fail(FText::FromString(TEXT("Level failed to load: ") + Level->GetWorldAssetPackageName()));
            return;
        }
    }
    if (RZ_PreviewTasks::IsStreamingDone(*World)) FinishOnce();
}

// ---- Locations

void URZ_WorldDebugPreviewWaitLocations::ConfigureFromTask(const URZ_Task* SourceTask)
{
    Super::ConfigureFromTask(SourceTask);
    if (const URZ_WaitForLocations_Task* Source = Cast<URZ_WaitForLocations_Task>(SourceTask))
    {
        bPinLegacyLocations = Source->PinLegacyLocations;
    }
}

void URZ_WorldDebugPreviewWaitLocations::OnStartTask()
{
    TRACE_CPUPROFILER_EVENT_SCOPE(WorldDebug_PreviewWaitLocations);
    bStarted = true;
    const IConsoleVariable* Mode = IConsoleManager::Get().FindConsoleVariable(TEXT("tw.Tasks.WaitForLocations.Mode"));
    URZ_LocationsWorldSubsystem* Locations = URZ_LocationsWorldSubsystem::Get(this);
    // Finishing here leaves StartTime unset, and TickTask uses that to do nothing.
    if (!Locations || (Mode && Mode->GetInt() == 1))
    {
        FinishOnce();
        return;
    }
    TArray<URZ_Location*> All;
    Locations->GetAllLocations(All);
    if (bPinLegacyLocations)
    {
        for (URZ_Location* Location : All)
        {
            // Locations that are already pinned are left out, so Release does not unpin what
            // someone else pinned. The list has to be built before PinLegacyLocations, after which
            // the earlier state can no longer be told apart.
            if (!IsValid(Location) || Location->IsPinned()) continue;
            const URZ_LocationPrimaryDataAsset* Asset = Location->GetLocationAsset();
            if (!IsValid(Asset) || Asset->UsesSplitLevels() || Asset->Level.IsNull() || Asset->AlwaysLoaded) continue;
            PinnedLocations.Add(Location);
        }
        Locations->PinLegacyLocations();
    }
    for (URZ_Location* Location : All)
    {
        if (!IsValid(Location)) continue;
        // Locations pinned by this task are tracked even if they have no streaming level yet;
        // TickTask treats a level still missing by then as a failure.
        if (Location->GetGenerationStreamingLevel() || PinnedLocations.Contains(TWeakObjectPtr<URZ_Location>(Location)))
        {
            TrackedLocations.Add(Location);
        }
    }
    StartTime = FPlatformTime::Seconds();
    PendingCount = Locations->GetPendingGenerationLoadCount();
}

void URZ_WorldDebugPreviewWaitLocations::TickTask()
{
    if (!StartTime.IsSet()) return;
    UWorld* World = GetWorld();
    if (World) RZ_PreviewTasks::StreamOnceOutsideGame(*World);
    for (const TWeakObjectPtr<URZ_Location>& Weak : TrackedLocations)
    {
        const URZ_Location* Location = Weak.Get();
        // A location that no longer exists is skipped and does not fail the task.
        if (!Location) continue;
        const ULevelStreaming* Level = Location->GetGenerationStreamingLevel();
        if (!IsValid(Level) || Level->GetLevelStreamingState() == ELevelStreamingState::FailedToLoad)
        {
            Fail(FText::FromString(TEXT("Location generation level failed to load: ") + Location->GetLocationName()));
            return;
        }
    }
    if (URZ_LocationsWorldSubsystem* Locations = URZ_LocationsWorldSubsystem::Get(this))
    {
        PendingCount = Locations->GetPendingGenerationLoadCount();
        if (PendingCount != 0)
        {
            const IConsoleVariable* Timeout = IConsoleManager::Get().FindConsoleVariable(TEXT("tw.Tasks.WaitForLocations.TimeoutSeconds"));
            const float Limit = Timeout ? Timeout->GetFloat() : 0.0f;
            // A missing variable or a limit of zero or less means no timeout. With a limit of 30
            // and a start at 100.0, the task fails on the first tick at or after 130.0 if loads
            // are still pending.
            if (Limit > 0.0f && FPlatformTime::Seconds() - StartTime.GetValue() >= Limit)
            {
                Fail(FText::FromString(FString::Printf(TEXT("Timed out waiting for %d location generation levels"), PendingCount)));
            }
            // Leaves in both cases, still waiting or just failed, so FinishOnce below is reached
            // only when nothing is pending.
            return;
        }
    }
    else
    {
        PendingCount = 0;
    }
    FinishOnce();
}

FText URZ_WorldDebugPreviewWaitLocations::GetStatusText() const
{
    return FText::FromString(FString::Printf(TEXT("Waiting for %d location generation levels"), PendingCount));
}

FRZ_WorldDebugPreviewProgress URZ_WorldDebugPreviewWaitLocations::GetProgress() const
{
    FRZ_WorldDebugPreviewProgress Progress;
    for (const TWeakObjectPtr<URZ_Location>& Weak : PinnedLocations)
    {
        // Counts pins that still hold; a location unpinned elsewhere drops out of the number.
        if (const URZ_Location* Location = Weak.Get(); Location && Location->IsPinned()) ++Progress.Retained;
    }
    return Progress;
}

void URZ_WorldDebugPreviewWaitLocations::Release()
{
    for (const TWeakObjectPtr<URZ_Location>& Weak : PinnedLocations)
    {
        if (URZ_Location* Location = Weak.Get()) Location->Unpin();
    }
    // Emptying the list means a second Release unpins nothing, which matters because CleanupStep
    // and Shutdown can both lead here. Resetting StartTime also stops TickTask from polling.
    PinnedLocations.Reset();
    TrackedLocations.Reset();
    StartTime.Reset();
    PendingCount = 0;
}

bool URZ_WorldDebugPreviewWaitLocations::CleanupStep()
{
    Release();
    return true;
}
