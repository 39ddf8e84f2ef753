/*
 * Holds the navigation data of one grid cell and takes it through generation. GenerateGrid queues
 * an analysis task with the navigation subsystem, and OnGenerateGridComplete later moves or shares
 * the worker's results into the grid. bIsGenerating spans the two and stops a second task from
 * being queued. GridLock guards the tile parts and step timers, while the worker's result lock
 * guards some of the fields taken from it. Listeners are told through GenerationCompleted, also
 * when nothing was queued.
 */
#include "Navigation/TarnwickNavGrid.h"

#include "Navigation/PurroSurfaceAnalyzerWorker.h"
#include "Navigation/RZ_WorldGridController.h"
#include "Navigation/TarnwickPurroNavigationSubsystem.h"
#include "Engine/World.h"
#include "Engine/WorldCollisionSnapshot.h"
#include "HAL/PlatformTime.h"
#include "Misc/ScopeLock.h"
#include "UObject/Class.h"
#include "UObject/ReflectionBuilder.h"

void UTarnwickNavGrid::Initialize(UObject* Controller, const FIntVector& GridCentre, const FNavGenerationData& Data, const FString& InLabel)
{
    // The controller is held weakly, so the grid does not keep it alive, and each use has to cope
    // with it being gone.
    WeakController = Controller;
    GridLocation = FVector(GridCentre.X, GridCentre.Y, GridCentre.Z);
    NavGenerationData = Data;
    Label = InLabel;
}

UWorld* UTarnwickNavGrid::GetWorld() const
{
    // Found by walking up the outer chain, so a grid created outside a world's chain gets null and
    // cannot queue work.
    return GetTypedOuter<UWorld>();
}

FTarnwickTile UTarnwickNavGrid::GetGridTile() const
{
    return UTileFunctionLibrary::GetGridTileByWorld(GridLocation, NavGenerationData.GridSize, NavGenerationData.TileSize);
}

void UTarnwickNavGrid::NotifyCompleted()
{
    GenerationCompleted.ExecuteIfBound(this);
}

const TCHAR* const UTarnwickNavGrid::TotalTimeTimerName = TEXT("Total Time");
const TCHAR* const UTarnwickNavGrid::CopyAllValuesTimerName = TEXT("CopyAllValues");

void UTarnwickNavGrid::StartStepTimer(FName TimerName)
{
    if (!IsValid(this))
    {
        return;
    }
    FScopeLock Lock(&GridLock);
    // The name is registered with the controller if there is one; the grid's own timer starts
    // either way.
    if (URZ_WorldGridController* Controller = Cast<URZ_WorldGridController>(WeakController.Get()))
    {
        Controller->AddTimerName(TimerName);
    }
    FNavGridStepTimer& Timer = StepTimers.FindOrAdd(TimerName);
    Timer.bRunning = true;
    Timer.bFinished = false;
    Timer.StartSeconds = FPlatformTime::Seconds();
}

void UTarnwickNavGrid::StopStepTimer(FName TimerName)
{
    if (!IsValid(this))
    {
        return;
    }
    FScopeLock Lock(&GridLock);
    const URZ_WorldGridController* Controller = Cast<URZ_WorldGridController>(WeakController.Get());
    // A controller that does not know the name makes the stop do nothing, and the timer stays as
    // it was. With no controller this check is skipped and the time is still recorded.
    if (Controller && !Controller->HasTimerName(TimerName))
    {
        return;
    }
    FNavGridStepTimer* Timer = StepTimers.Find(TimerName);
    if (!Timer)
    {
        return;
    }
    Timer->bRunning = false;
    // Seconds become milliseconds: a step that took 0.25 s is recorded as 250.
    Timer->Record((FPlatformTime::Seconds() - Timer->StartSeconds) * 1000.0);
    Timer->bFinished = true;
}

TOptional<FNavGridStepTimer> UTarnwickNavGrid::GetStepTimer(FName TimerName) const
{
    // Returns a copy made under the lock, so the caller never holds a pointer into the map while
    // another thread changes it.
    FScopeLock Lock(&GridLock);
    const FNavGridStepTimer* Timer = StepTimers.Find(TimerName);
    return Timer ? TOptional<FNavGridStepTimer>(*Timer) : TOptional<FNavGridStepTimer>();
}

bool UTarnwickNavGrid::ShouldKeepPassRecords() const
{
    const URZ_WorldGridController* Controller = Cast<URZ_WorldGridController>(WeakController.Get());
    return Controller && Controller->ShouldKeepPassRecords();
}

void UTarnwickNavGrid::GenerateGrid(const FNavGenerationData& Data)
{
    // The trace profiles are not written here: each worker takes its own copy with this data's
    // collision profile (FNavGenerationData::MakeWorkerTraceProfiles).
    NavGenerationData = Data;
    // A request that arrives during generation queues nothing, but its completion is still
    // announced at once.
    if (bIsGenerating)
    {
        NotifyCompleted();
        return;
    }
    bIsGenerating = true;
    StartStepTimer(FName(TotalTimeTimerName));
    UWorld* World = GetWorld();
    UTarnwickPurroNavigationSubsystem* Subsystem = World ? World->GetSubsystem<UTarnwickPurroNavigationSubsystem>() : nullptr;
    // Evaluated left to right, so without a valid subsystem nothing is queued and the request
    // counts as refused.
    const bool bQueued = IsValid(Subsystem) && Subsystem->QueueSurfaceAnalyzerTask(this, NavGenerationData);
    if (!bQueued)
    {
        // Nothing runs for this request: the grid is not generating, so a later request can queue.
        bIsGenerating = false;
        NotifyCompleted();
    }
}

// Takes over a finished worker's results and then announces them. Path and border tiles are
// assigned without a lock, air tiles, octree tiles and pass records under the worker's result
// lock, and tile parts under GridLock. The worker's step times are merged into this grid's timers.
// The completion call comes last, when all the results are in place.
void UTarnwickNavGrid::OnGenerateGridComplete(const TSharedPtr<PurroSurfaceAnalyzerWorker>& Worker)
{
    if (!Worker)
    {
        return;
    }
    const FName CopyAllValues(CopyAllValuesTimerName);
    StartStepTimer(CopyAllValues);
    FSurfaceAnalysisResults& Results = Worker->Results;
    SharedPathTiles = Results.SharedPathTiles;
    SharedBorderTiles = Results.SharedBorderTiles;
    {
        FScopeLock Lock(&Worker->GetResultLock());
        SharedAirTiles = Results.SharedAirTiles;
    }
    {
        FScopeLock Lock(&GridLock);
        // The old parts are marked before they leave the array, since others may still hold shared
        // pointers to them and could not otherwise tell that they were replaced.
        for (const TSharedPtr<PurroGridTilePart>& Part : TileParts)
        {
            if (Part)
            {
                Part->MarkReplaced();
            }
        }
        TileParts = MoveTemp(Results.TileParts);
        Results.TileParts.Reset();
    }
    OutsideGridConnections = MoveTemp(Results.OutsideGridConnections);
    {
        FScopeLock Lock(&Worker->GetResultLock());
        FreeOctreeTiles = MoveTemp(Results.FreeOctreeTiles);
        PassRecords = MoveTemp(Results.PassRecords);
    }
    // The worker timed its steps; record them as this grid's step timers.
    for (const TPair<FName, double>& Step : Results.StepTimings)
    {
        if (URZ_WorldGridController* Controller = Cast<URZ_WorldGridController>(WeakController.Get()))
        {
            Controller->AddTimerName(Step.Key);
        }
        FScopeLock Lock(&GridLock);
        FNavGridStepTimer& Timer = StepTimers.FindOrAdd(Step.Key);
        Timer.Record(Step.Value);
        Timer.bRunning = false;
        Timer.bFinished = true;
    }
    StopStepTimer(CopyAllValues);
    // Cleared before NotifyCompleted, so a listener that calls GenerateGrid again can queue a new
    // task.
    bIsGenerating = false;
    bIsGenerated = true;
    StopStepTimer(FName(TotalTimeTimerName));
    NotifyCompleted();
}

// Cuts the links from this grid's parts to those lying in the other grid's tile. Ground and air
// neighbors are gathered first and removed afterwards. Each non-null part is appended to
// OutTileParts, whether or not it had such a link, and earlier entries in the array stay.
void UTarnwickNavGrid::ResetConnectionsToGridTile(const UTarnwickNavGrid* OtherGrid, TArray<TSharedPtr<PurroGridTilePart>>& OutTileParts) const
{
    if (!IsValid(OtherGrid))
    {
        return;
    }
    // Works on a copy of the list, so GridLock is not held while the parts are read and changed.
    const TArray<TSharedPtr<PurroGridTilePart>> Parts = CopyTileParts();
    const FTarnwickTile OtherTile = OtherGrid->GetGridTile();
    for (const TSharedPtr<PurroGridTilePart>& Part : Parts)
    {
        if (!Part)
        {
            continue;
        }
        TArray<TSharedPtr<PurroGridTilePart>> Linked;
        for (const auto& Pair : Part->CopyWorkerNeighborGridTileParts())
        {
            // Neighbors are weak references; one whose part is already gone fails to lock and is
            // skipped.
            TSharedPtr<PurroGridTilePart> Neighbor = Pair.Value.Part.lock();
            if (Neighbor && Neighbor->GridTile == OtherTile)
            {
                Linked.Add(MoveTemp(Neighbor));
            }
        }
        for (const auto& Pair : Part->CopyWorkerNeighborAirGridTileParts())
        {
            TSharedPtr<PurroGridTilePart> Neighbor = Pair.Value.Part.lock();
            if (Neighbor && Neighbor->GridTile == OtherTile)
            {
                Linked.Add(MoveTemp(Neighbor));
            }
        }
        for (const TSharedPtr<PurroGridTilePart>& Neighbor : Linked)
        {
            Part->RemoveNeighborGridTilePart(*Neighbor);
        }
        OutTileParts.Add(Part);
    }
}

void UTarnwickNavGrid::ReleaseTileParts()
{
    // Unbound first, so a generation that finishes later no longer calls the old listener.
    GenerationCompleted.Unbind();
    FScopeLock Lock(&GridLock);
    TileParts.Empty();
}

bool UTarnwickNavGrid::HasPathTiles() const
{
    // The local shared pointer keeps the map alive between the null check and the emptiness check.
    const TSharedPtr<const FPathTileMap> Tiles = SharedPathTiles;
    return Tiles && !Tiles->IsEmpty();
}

TArray<TSharedPtr<PurroGridTilePart>> UTarnwickNavGrid::CopyTileParts() const
{
    FScopeLock Lock(&GridLock);
    // Copies the shared pointers, not the parts: the list is the caller's own, but its parts are
    // shared with the grid.
    return TileParts;
}

IMPLEMENT_CLASS(UTarnwickNavGrid);
