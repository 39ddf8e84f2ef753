/*
 * Analyses the collision around one grid tile and turns it into path, border and air tiles grouped
 * into parts. Analyze or AnalyzeLocation binds the inputs, DoWork then runs on a worker thread,
 * and HandOver gives the worker back to its grid. DoWork drives a queue of steps: later steps read
 * maps in State that earlier ones filled, and a step's result tells whether to go on, repeat or
 * stop. ConvertToShareableObjects copies the outcome from State into Results, which WorkerLock
 * guards while it is replaced.
 */
#include "Navigation/PurroSurfaceAnalyzerWorker.h"

#include <optional>

#include "DeveloperSettings/TarnwickNavigationDeveloperSettings.h"
#include "PurroNavTimers.h"

#include "Navigation/GridTilePartBuilding.h"
#include "Navigation/TarnwickNavGrid.h"
#include "Engine/WorldCollisionSnapshot.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTime.h"
#include "Misc/ScopeLock.h"

// An invalid grid returns before bBound is set. AnalyzeLocation's answer is dropped here, because
// DoWork checks that flag itself.
void PurroSurfaceAnalyzerWorker::Analyze(UTarnwickNavGrid* Grid, const FNavGenerationData& Data,
                                         TSharedPtr<const FWorldCollisionSnapshot> InCollision)
{
    if (!IsValid(Grid))
    {
        return;
    }
    WeakGrid = Grid;
    bKeepPassRecords = Grid->ShouldKeepPassRecords();
    AnalyzeLocation(Grid->GetGridLocation(), Data, MoveTemp(InCollision));
}

// Rejected data returns false before a member changes, so an earlier binding would stay in force;
// true means that DoWork has its inputs.
bool PurroSurfaceAnalyzerWorker::AnalyzeLocation(const FVector& InGridLocation, const FNavGenerationData& Data,
                                                 TSharedPtr<const FWorldCollisionSnapshot> InCollision)
{
    // The octree tiles a grid tile's volume only for a power of two up to 64; any other size would
    // leave holes or overlaps in the air and surface data.
    if (!Data.IsValidForAnalysis())
    {
        return false;
    }
    GenerationData = Data;
    // The worker's own profiles: the shared asset is never written while grids are analysed.
    TraceProfiles = Data.MakeWorkerTraceProfiles();
    // TraceProfiles is held by value and cannot show that the data had none; this flag lets
    // MakeContext pass null instead.
    bHasTraceProfiles = Data.TraceProfiles != nullptr;
    // Read here on the game thread: the worker never reads the settings object.
    if (const UTarnwickNavigationDeveloperSettings* Settings = UTarnwickNavigationDeveloperSettings::Get())
    {
        CostConfig = Settings->NavCostConfig;
    }
    Collision = MoveTemp(InCollision);
    GridLocation = InGridLocation;
    GridTile = UTileFunctionLibrary::GetGridTileByWorld(GridLocation, Data.GridSize, Data.TileSize);
    // Set last, since DoWork takes it as the sign that the inputs above are in place.
    bBound = true;
    return true;
}

// Gives the grid shared ownership of this worker along with its results. shared_from_this needs a
// shared_ptr that already owns the worker. An owner of another class gets nothing.
void PurroSurfaceAnalyzerWorker::HandOver(UObject& Owner)
{
    if (UTarnwickNavGrid* Grid = Cast<UTarnwickNavGrid>(&Owner))
    {
        Grid->OnGenerateGridComplete(std::static_pointer_cast<PurroSurfaceAnalyzerWorker>(shared_from_this()));
    }
}

// The context holds raw pointers into this worker, so steps build it anew and it must not outlive
// the worker.
FNavAnalysisContext PurroSurfaceAnalyzerWorker::MakeContext() const
{
    return FNavAnalysisContext{Collision.get(), bHasTraceProfiles ? &TraceProfiles : nullptr, &GenerationData};
}

// Replaces the full step sequence. With only AnalyzeOverlappingOctreeGrid listed, that step runs,
// TakeNextTask finds the queue empty, and the run is done. A run uses up the list while
// bTasksPreset stays set, so another run needs another call.
void PurroSurfaceAnalyzerWorker::SetTasksForTest(const TArray<ESurfaceAnalyzeTask>& Tasks)
{
    TaskQueue = Tasks;
    bTasksPreset = true;
}

// ShouldRun is asked only between steps, so a stop waits for the current step to return.
// FindAndConnectNeighbors returns early by its budget, which adds such points.
void PurroSurfaceAnalyzerWorker::DoWork()
{
    if (!bBound)
    {
        return;
    }
    const FPurroNavTimerScope Everything(TEXT("Everything"));
    BeginAnalyze();
    while (ShouldRun() && CurrentTask != ESurfaceAnalyzeTask::Done)
    {
        ExecuteCurrentTask();
        // Gives the pool's low-priority thread a chance to let other work in between steps.
        FPlatformProcess::YieldThread();
    }
    if (bKeepPassRecords)
    {
        // Copies: the state stays as the analysis left it.
        auto Records = std::make_shared<FSurfacePassRecords>();
        Records->OctreeLevels = State.OctreeLevels;
        Records->FirstPassTiles = State.FirstPassTiles;
        Records->SecondPassTiles = State.SecondPassTiles;
        Records->OverlapNeighborTiles = State.OverlapNeighborTiles;
        Records->GridTraceTiles = State.GridTraceTiles;
        Records->NeighborTraceTiles = State.NeighborTraceTiles;
        Records->FilteredNeighborTiles = State.FilteredNeighborTiles;
        Records->CombinedGridTiles = State.CombinedGridTiles;
        Records->CombinedNeighborTiles = State.CombinedNeighborTiles;
        Records->StandingGridTiles = State.StandingGridTiles;
        Records->StandingNeighborTiles = State.StandingNeighborTiles;
        Records->GridSurfaceTiles = State.GridSurfaceTiles;
        Records->NeighborSurfaceTiles = State.NeighborSurfaceTiles;
        Records->TestTraces = State.TestTraces;
        // Taken after the copying, so other users of the lock wait only for a pointer move. This
        // must also follow the steps, because ConvertToShareableObjects replaces Results as a
        // whole.
        FScopeLock Lock(&WorkerLock);
        Results.PassRecords = MoveTemp(Records);
    }
}

// Queues the steps by enum value, so the values must run from 0 to Done without gaps and in the
// order of the data flow. A worker stopped beforehand gets no new queue; a preset list is kept.
void PurroSurfaceAnalyzerWorker::BeginAnalyze()
{
    if (ShouldRun() && !bTasksPreset)
    {
        TaskQueue.Reset();
        for (int32 Task = 0; Task <= static_cast<int32>(ESurfaceAnalyzeTask::Done); ++Task)
        {
            TaskQueue.Add(static_cast<ESurfaceAnalyzeTask>(Task));
        }
    }
    State = FSurfaceAnalysisState();
    Results = FSurfaceAnalysisResults();
    TakeNextTask();
}

const TCHAR* PurroSurfaceAnalyzerWorker::GetStepTimerName(ESurfaceAnalyzeTask Task)
{
    switch (Task)
    {
    case ESurfaceAnalyzeTask::AnalyzeOverlappingOctreeGrid: return TEXT("AnalyzeOverlappingOctreeGrid");
    case ESurfaceAnalyzeTask::AnalyzeNeighboringTiles: return TEXT("AnalyzeNeighboringTilesConnectivity Second Pass");
    case ESurfaceAnalyzeTask::TraceToSurfaces: return TEXT("TraceToSurfaceFromNeighboringTiles");
    case ESurfaceAnalyzeTask::FloodFillNavigableIslands: return TEXT("FloodFillPerformance");
    // Connecting neighbours is timed by the process-wide timers of its passes.
    default: return nullptr;
    }
}

// An empty queue counts as Done, so a preset list needs no Done at its end.
void PurroSurfaceAnalyzerWorker::TakeNextTask()
{
    if (TaskQueue.IsEmpty())
    {
        CurrentTask = ESurfaceAnalyzeTask::Done;
        return;
    }
    CurrentTask = TaskQueue[0];
    TaskQueue.RemoveAt(0);
}

void PurroSurfaceAnalyzerWorker::ExecuteCurrentTask()
{
    ++TaskCalls;
    const ESurfaceAnalyzeTask Task = CurrentTask;
    const double StepStart = FPlatformTime::Seconds();
    ESurfaceAnalyzeStepResult Result = ESurfaceAnalyzeStepResult::Abort;
    switch (CurrentTask)
    {
    case ESurfaceAnalyzeTask::AnalyzeOverlappingOctreeGrid: Result = AnalyzeOverlappingOctreeGrid(); break;
    case ESurfaceAnalyzeTask::AnalyzeNeighboringTiles: Result = AnalyzeNeighboringTiles(); break;
    case ESurfaceAnalyzeTask::TraceToSurfaces: Result = TraceToSurfaces(); break;
    case ESurfaceAnalyzeTask::FindAndConnectNeighbors: Result = FindAndConnectNeighbors(); break;
    case ESurfaceAnalyzeTask::FloodFillNavigableIslands: Result = FloodFillNavigableIslands(); break;
    default: Result = ESurfaceAnalyzeStepResult::Abort; break;
    }
    // Added after the step returns: a step may replace Results through ConvertToShareableObjects,
    // and its own time then goes into the new one. Seconds become milliseconds, so 0.25 is stored
    // as 250.
    if (const TCHAR* StepName = GetStepTimerName(Task))
    {
        Results.StepTimings.Add({FName(StepName), (FPlatformTime::Seconds() - StepStart) * 1000.0});
    }
    switch (Result)
    {
    case ESurfaceAnalyzeStepResult::NextTask: TakeNextTask(); break;
    // Both drop the remaining steps; what a step has already put into Results stays there.
    case ESurfaceAnalyzeStepResult::Finished:
    case ESurfaceAnalyzeStepResult::Abort:
        TaskQueue.Reset();
        CurrentTask = ESurfaceAnalyzeTask::Done;
        break;
    // CurrentTask stays, so DoWork's next turn calls the same step again, with its progress kept
    // in State.
    case ESurfaceAnalyzeStepResult::Repeat: break;
    }
}

// Builds the octree, takes its free nodes for the air tiles and its finest level for the first
// surface pass. Ends the job early when the trace steps would have no input.
ESurfaceAnalyzeStepResult PurroSurfaceAnalyzerWorker::AnalyzeOverlappingOctreeGrid()
{
    if (IsGridGone())
    {
        return ESurfaceAnalyzeStepResult::Abort;
    }
    const FNavAnalysisContext Context = MakeContext();
    BuildOctreeLevels(State.OctreeLevels, GridTile, Context);
    const int32 N = State.OctreeLevels.Num();
    // The key is the level count minus two: 7 levels look up key 5. The pointer leads into
    // OctreeLevels, so levels must not be added or removed before its last use below.
    const TSet<FTarnwickOctreeGrid>* Finest = N > 0 ? State.OctreeLevels.Find(N - 2) : nullptr;
    if (!Finest)
    {
        return ESurfaceAnalyzeStepResult::Abort;
    }
    IdentifyFlyingNavigableOctreeNodes(State.FreeOctreeTiles, State.OctreeLevels);
    if (Finest->IsEmpty())
    {
        return ESurfaceAnalyzeStepResult::Finished;
    }
    AnalyzeNeighboringTilesConnectivity(Context, State.FirstPassTiles, *Finest, GridLocation);
    ConnectAirTiles(State.AirTiles, State.FreeOctreeTiles);
    if (State.FirstPassTiles.IsEmpty())
    {
        // Nothing to trace: the grid tile is air only.
        CreateGridTileParts();
        // Publishes the BuiltTileParts filled by the call above. PathTiles is still empty at this
        // stage, so no shared path or border map is made.
        ConvertToShareableObjects();
        return ESurfaceAnalyzeStepResult::Finished;
    }
    return ESurfaceAnalyzeStepResult::NextTask;
}

namespace
{
TSet<FTarnwickTile> AnalyzerKeysOf(const FTileDataMap& Map)
{
    TSet<FTarnwickTile> Keys;
    Keys.Reserve(Map.Num());
    for (const auto& Entry : Map)
    {
        Keys.Add(Entry.Key);
    }
    return Keys;
}

// Start cursor for a budgeted pass: the first key in the map's iteration order, which is no
// spatial order, or unset for an empty map.
TOptional<FTarnwickTile> AnalyzerFirstKey(const FTileDataMap& Map)
{
    for (const auto& Entry : Map)
    {
        return Entry.Key;
    }
    return {};
}
}

// Sorts the first-pass tiles, then traces in two rounds. The first starts from TraceFrom and skips
// the overlapping tiles; the second starts from the neighbours of those tiles and skips what the
// first found, so it has to run second.
ESurfaceAnalyzeStepResult PurroSurfaceAnalyzerWorker::AnalyzeNeighboringTiles()
{
    if (IsGridGone())
    {
        return ESurfaceAnalyzeStepResult::Abort;
    }
    const FNavAnalysisContext Context = MakeContext();
    FTileDataMap TraceFrom;
    PurroNavGrid::SortImpactPointTilesAndNeighbors(Context, TraceFrom, State.NoImpactTiles, State.OverlappingFromTiles,
                                                   State.OppositeNormalTiles, State.FirstPassTiles, GridLocation);
    PurroNavGrid::TraceForSurfacesFromNeighborTiles(Context, State.SecondPassTiles, State.OverlappingFromTiles, TraceFrom,
                                                    TraceProfiles.NeighborTraceProfile);
    FTileDataMap AroundOverlaps;
    for (const FTarnwickTile& T : State.OverlappingFromTiles)
    {
        TarnwickTileNeighbors::GetSideAndVerticalNeighbors(T, AroundOverlaps.FindOrAdd(T).TraceFromTiles);
    }
    PurroNavGrid::TraceForSurfacesFromNeighborTiles(Context, State.OverlapNeighborTiles, AnalyzerKeysOf(State.SecondPassTiles), AroundOverlaps,
                                                    TraceProfiles.NeighborTraceProfile);
    return ESurfaceAnalyzeStepResult::NextTask;
}

// Takes grid tiles and neighbour tiles through the same chain of maps: traced, combined, typed,
// checked by overlap, checked by traces, typed again. A call reads what the one before it wrote,
// so the order is fixed. Neighbour tiles are also filtered against GridTraceTiles, which is why
// the grid trace comes first.
ESurfaceAnalyzeStepResult PurroSurfaceAnalyzerWorker::TraceToSurfaces()
{
    if (IsGridGone())
    {
        return ESurfaceAnalyzeStepResult::Abort;
    }
    const FNavAnalysisContext Context = MakeContext();
    const TSet<FTarnwickTile> NoSkip;
    PurroNavGrid::TraceForSurfacesFromNeighborTiles(Context, State.GridTraceTiles, NoSkip, State.SecondPassTiles,
                                                    TraceProfiles.SurfaceTraceProfile);
    PurroNavGrid::TraceForSurfacesFromNeighborTiles(Context, State.NeighborTraceTiles, NoSkip, State.OverlapNeighborTiles,
                                                    TraceProfiles.SurfaceTraceProfile);
    PurroNavGrid::FilterInvalidNeighborGridTiles(State.FilteredNeighborTiles, State.NeighborTraceTiles, GridTile,
                                                 AnalyzerKeysOf(State.GridTraceTiles), GenerationData);
    PurroNavGrid::CombineSimilarImpactPointResults(Context, State.CombinedGridTiles, State.GridTraceTiles);
    PurroNavGrid::CombineSimilarImpactPointResults(Context, State.CombinedNeighborTiles, State.FilteredNeighborTiles);
    PurroNavGrid::AnalyzeTileSurfaceTypes(State.CombinedGridTiles, GenerationData);
    PurroNavGrid::AnalyzeTileSurfaceTypes(State.CombinedNeighborTiles, GenerationData);
    PurroNavGrid::EvaluateStandingImpactPointsByOverlap(Context, State.StandingGridTiles, State.CombinedGridTiles);
    PurroNavGrid::EvaluateStandingImpactPointsByOverlap(Context, State.StandingNeighborTiles, State.CombinedNeighborTiles);
    {
        // Lives only in this block, so it is gone before the neighbour tiles are evaluated. It is
        // not created unless records are kept.
        std::optional<FNavTestTraceRecorder> Recorder;
        if (bKeepPassRecords) Recorder.emplace(State.TestTraces);
        PurroNavGrid::EvaluateStandingImpactPointsByTraces(Context, State.GridSurfaceTiles, State.StandingGridTiles);
    }
    PurroNavGrid::EvaluateStandingImpactPointsByTraces(Context, State.NeighborSurfaceTiles, State.StandingNeighborTiles);
    PurroNavGrid::AnalyzeTileSurfaceTypes(State.GridSurfaceTiles, GenerationData);
    PurroNavGrid::AnalyzeTileSurfaceTypes(State.NeighborSurfaceTiles, GenerationData);
    // The cursors are copied keys, set once the surface maps are final; FindAndConnectNeighbors
    // starts from them.
    State.GridTileCursor = AnalyzerFirstKey(State.GridSurfaceTiles);
    State.NeighborTileCursor = AnalyzerFirstKey(State.NeighborSurfaceTiles);
    return ESurfaceAnalyzeStepResult::NextTask;
}

// Connects surface tiles into PathTiles over as many calls as the budget needs. A cursor still set
// after its pass means that tiles remain, and Repeat brings the step back with PathTiles and
// cursors intact. Neighbour tiles wait until the grid tiles are finished.
ESurfaceAnalyzeStepResult PurroSurfaceAnalyzerWorker::FindAndConnectNeighbors()
{
    if (IsGridGone())
    {
        return ESurfaceAnalyzeStepResult::Abort;
    }
    const FNavAnalysisContext Context = MakeContext();
    const int32 Budget = GenerationData.TileIterationsPerGameFrame;
    std::optional<FNavTestTraceRecorder> Recorder;
    if (bKeepPassRecords) Recorder.emplace(State.TestTraces);
    {
        const FPurroNavTimerScope Timer(TEXT("FindAndConnectNeighbors"));
        PurroNavGrid::FindAndConnectNeighbors(Context, State.PathTiles, State.GridSurfaceTiles, State.GridTileCursor, Budget, false);
    }
    if (State.GridTileCursor)
    {
        return ESurfaceAnalyzeStepResult::Repeat;
    }
    {
        const FPurroNavTimerScope Timer(TEXT("FindAndConnectNeighbors"));
        PurroNavGrid::FindAndConnectNeighbors(Context, State.PathTiles, State.NeighborSurfaceTiles, State.NeighborTileCursor, Budget, true);
    }
    if (State.NeighborTileCursor)
    {
        return ESurfaceAnalyzeStepResult::Repeat;
    }
    // Reached only when both cursors are unset, so the work from here on is done once, on the
    // tiles of both passes.
    NavGrid::FindAndConnectClimbableSurfaces(Context, State.PathTiles, State.GridSurfaceTiles);
    NavGrid::FindAndConnectClimbableSurfaces(Context, State.PathTiles, State.NeighborSurfaceTiles);
    // A copy of the keys as they stand now, which stays fixed while the border call works with
    // PathTiles.
    TSet<FTarnwickTile> PathKeys;
    PathKeys.Reserve(State.PathTiles.Num());
    for (const auto& Entry : State.PathTiles)
    {
        PathKeys.Add(Entry.Key);
    }
    {
        const FPurroNavTimerScope Timer(TEXT("FindAndConnectBorderTiles"));
        FindAndConnectBorderTiles(Context, State.PathTiles, State.BorderTiles, State.NeighborSurfaceTiles, State.GridSurfaceTiles, PathKeys,
                                  GridTile);
    }
    // Has to follow the calls above that work on PathTiles: a tile added later would get no cost
    // here.
    ComputePathTileCosts(State.PathTiles, CostConfig);
    ConnectPathTilesToAirTiles(State.PathTiles, State.AirTiles, GenerationData.TileSize);
    return ESurfaceAnalyzeStepResult::NextTask;
}

// The leading :: on the fill call picks the free function, which this member's name would
// otherwise hide. The grid is checked again after the fill, since it may go away while the worker
// is busy.
ESurfaceAnalyzeStepResult PurroSurfaceAnalyzerWorker::FloodFillNavigableIslands()
{
    if (IsGridGone())
    {
        return ESurfaceAnalyzeStepResult::Abort;
    }
    ::FloodFillNavigableIslands(State.PathTiles, State.BorderTiles, State.IslandBorderTiles, State.IslandPathTiles);
    if (IsGridGone())
    {
        return ESurfaceAnalyzeStepResult::Abort;
    }
    DetermineOutsideGridConnections(State.OutsideGridConnections, State.IslandOutsideTiles, State.PathTiles, State.NeighborSurfaceTiles,
                                    GenerationData);
    if (CreateGridTileParts() == ESurfaceAnalyzeStepResult::Abort)
    {
        return ESurfaceAnalyzeStepResult::Abort;
    }
    return ConvertToShareableObjects();
}

// Lends the maps to SetPathTiles by moving them into Islands and back, which avoids copying them.
// Each one must return to State, because ConvertToShareableObjects and the pass records still read
// them; a return between the two groups of moves would leave State without them.
ESurfaceAnalyzeStepResult PurroSurfaceAnalyzerWorker::CreateGridTileParts()
{
    if (IsGridGone())
    {
        return ESurfaceAnalyzeStepResult::Abort;
    }
    GridTilePart::FIslandResults Islands;
    Islands.IslandsWithOutsideLinks = MoveTemp(State.IslandOutsideTiles);
    Islands.IslandBorderTiles = MoveTemp(State.IslandBorderTiles);
    Islands.IslandPathTiles = MoveTemp(State.IslandPathTiles);
    Islands.AllAirTiles = MoveTemp(State.AirTiles);
    Islands.AllBorderTiles = MoveTemp(State.BorderTiles);
    GridTilePart::SetPathTiles(State.BuiltTileParts, Islands, GridTile, GenerationData.TileSize, GenerationData.GridSize);
    State.IslandOutsideTiles = MoveTemp(Islands.IslandsWithOutsideLinks);
    State.IslandBorderTiles = MoveTemp(Islands.IslandBorderTiles);
    State.IslandPathTiles = MoveTemp(Islands.IslandPathTiles);
    State.AirTiles = MoveTemp(Islands.AllAirTiles);
    State.BorderTiles = MoveTemp(Islands.AllBorderTiles);
    return ESurfaceAnalyzeStepResult::NextTask;
}

// Builds the new results from copies before taking the lock, so the lock covers only the swap and
// State stays whole for the pass records.
ESurfaceAnalyzeStepResult PurroSurfaceAnalyzerWorker::ConvertToShareableObjects()
{
    FSurfaceAnalysisResults Out;
    Out.TileParts.Reserve(State.BuiltTileParts.Num());
    for (const PurroGridTilePart& Part : State.BuiltTileParts)
    {
        Out.TileParts.Add(PurroGridTilePart::Publish(Part));
    }
    // Without path tiles both shared pointers stay null, and users of the results must allow for
    // that. The air map is made even when empty.
    if (!State.PathTiles.IsEmpty())
    {
        Out.SharedPathTiles = std::make_shared<const FPathTileMap>(State.PathTiles);
        Out.SharedBorderTiles = std::make_shared<const FBorderTileMap>(State.BorderTiles);
    }
    Out.SharedAirTiles = std::make_shared<const FAirTileMap>(State.AirTiles);
    Out.OutsideGridConnections = State.OutsideGridConnections;
    Out.FreeOctreeTiles = State.FreeOctreeTiles;
    FScopeLock Lock(&WorkerLock);
    // The steps timed so far stay with the results.
    Out.StepTimings = MoveTemp(Results.StepTimings);
    Results = MoveTemp(Out);
    return ESurfaceAnalyzeStepResult::NextTask;
}
