#pragma once

#include "CoreMinimal.h"
#include "DeveloperSettings/TarnwickNavigationDeveloperSettings.h"
#include "Navigation/NavGenerationData.h"
#include "Navigation/PurroGridTilePart.h"
#include "Navigation/PurroNavGridSurface.h"
#include "Navigation/PurroNavWorker.h"
#include "UObject/WeakObjectPtrTemplates.h"

class FWorldCollisionSnapshot;
class UTarnwickNavGrid;

// The intermediate records of one analysis's passes, in the order the passes make them. Kept with a
// grid's results only when its controller asks for them (the debug views of those passes).
struct FSurfacePassRecords
{
    // The octree of overlap tests, by depth (-1 the root).
    FOctreeLevels OctreeLevels;
    // The first traces toward the solid unit tiles, by the tile they are filed under.
    FTileDataMap FirstPassTiles;
    // The traces again from the sorted trace-from tiles, and around overlapping neighbouring-grid tiles.
    FTileDataMap SecondPassTiles;
    FTileDataMap OverlapNeighborTiles;
    // The surface traces, the neighbouring grids' ones, and those left once filtered.
    FTileDataMap GridTraceTiles;
    FTileDataMap NeighborTraceTiles;
    FTileDataMap FilteredNeighborTiles;
    // Merged and classified by slope.
    FTileDataMap CombinedGridTiles;
    FTileDataMap CombinedNeighborTiles;
    // After the capsule standing test.
    FTileDataMap StandingGridTiles;
    FTileDataMap StandingNeighborTiles;
    // After the standing traces, classified again: what the path tiles are built from.
    FTileDataMap GridSurfaceTiles;
    FTileDataMap NeighborSurfaceTiles;
    // The standing corrections of the grid tile's records, try by try, and the climb tests' traces.
    FNavTestTraceRecords TestTraces;
};

// What the analysis of one grid tile hands to its grid partition. Filled on the worker's thread; read by
// the game thread only once the worker has stopped running.
struct FSurfaceAnalysisResults
{
    TSharedPtr<const FPathTileMap> SharedPathTiles = std::make_shared<const FPathTileMap>();
    TSharedPtr<const FBorderTileMap> SharedBorderTiles = std::make_shared<const FBorderTileMap>();
    TSharedPtr<const FAirTileMap> SharedAirTiles = std::make_shared<const FAirTileMap>();
    // The published parts.
    TArray<TSharedPtr<PurroGridTilePart>> TileParts;
    // Per neighbouring grid tile, the islands of this grid tile that reach it.
    TMap<FTarnwickTile, TArray<int32>> OutsideGridConnections;
    TArray<FTarnwickOctreeTile> FreeOctreeTiles;
    // (step timer name, milliseconds) of every timed step, in the order the steps ran; measured on the
    // worker and handed to the grid's step timers with the results.
    TArray<TPair<FName, double>> StepTimings;
    // Only when the worker was asked to keep them.
    TSharedPtr<const FSurfacePassRecords> PassRecords;
};

// The steps of one analysis, run in this order.
enum class ESurfaceAnalyzeTask : int32
{
    AnalyzeOverlappingOctreeGrid = 0,
    AnalyzeNeighboringTiles = 1,
    TraceToSurfaces = 2,
    FindAndConnectNeighbors = 3,
    FloodFillNavigableIslands = 4,
    Done = 5,
};

enum class ESurfaceAnalyzeStepResult : uint8
{
    NextTask = 0,
    Finished = 1,
    Repeat = 2,
    Abort = 3,
};

// The working maps of one analysis, owned by the worker's thread while it runs.
struct FSurfaceAnalysisState
{
    FPathTileMap PathTiles;
    FAirTileMap AirTiles;
    FBorderTileMap BorderTiles;
    TArray<FTarnwickOctreeTile> FreeOctreeTiles;
    FOctreeLevels OctreeLevels;
    FTileDataMap FirstPassTiles;
    FTileDataMap SecondPassTiles;
    FTileDataMap GridTraceTiles;
    TSet<FTarnwickTile> OverlappingFromTiles;
    TArray<FTarnwickTile> NoImpactTiles;
    TArray<FTarnwickTile> OppositeNormalTiles;
    FTileDataMap StandingGridTiles;
    FTileDataMap GridSurfaceTiles;
    FTileDataMap CombinedGridTiles;
    FTileDataMap OverlapNeighborTiles;
    FTileDataMap NeighborTraceTiles;
    FTileDataMap FilteredNeighborTiles;
    FTileDataMap CombinedNeighborTiles;
    FTileDataMap StandingNeighborTiles;
    FTileDataMap NeighborSurfaceTiles;
    TOptional<FTarnwickTile> GridTileCursor;
    TOptional<FTarnwickTile> NeighborTileCursor;
    TMap<int32, TArray<FTarnwickTile>> IslandBorderTiles;
    TMap<int32, FPathTileMap> IslandPathTiles;
    TMap<int32, TArray<FTarnwickTile>> IslandOutsideTiles;
    TMap<FTarnwickTile, TArray<int32>> OutsideGridConnections;
    TArray<PurroGridTilePart> BuiltTileParts;
    // Only while the passes' records are kept; the many walk simulations of the connections are not.
    FNavTestTraceRecords TestTraces = [] {
        FNavTestTraceRecords Records;
        Records.bRecordSimulations = false;
        return Records;
    }();
};

// Analyses one grid tile on the surface analyzer pool. It works on copies taken on the game thread when
// it is bound: the generation data, its own trace profiles and a collision snapshot; it keeps only a
// weak reference to its grid and never touches it from its thread.
class PurroSurfaceAnalyzerWorker : public FPurroNavWorker
{
public:
    PurroSurfaceAnalyzerWorker() : FPurroNavWorker(EPurroWorkerKind::SurfaceAnalyzer) {}

    // Game thread: binds the worker to the grid (nothing when the grid is gone).
    void Analyze(UTarnwickNavGrid* Grid, const FNavGenerationData& Data, TSharedPtr<const FWorldCollisionSnapshot> Collision);
    // Game thread: binds the worker to a grid tile's location without a partition (nothing is handed
    // over); the analysis runs the same. Refuses (false) a GridSize the octree cannot tile.
    bool AnalyzeLocation(const FVector& GridLocation, const FNavGenerationData& Data, TSharedPtr<const FWorldCollisionSnapshot> Collision);

    void HandOver(UObject& Owner) override;
    // Game thread, before the worker is queued: keep the passes' records with the results (the grid's
    // controller asks for it through Analyze; off by default).
    void SetKeepPassRecords(bool bKeep) { bKeepPassRecords = bKeep; }

    const FNavGenerationData& GetGenerationData() const { return GenerationData; }
    const FNavTraceProfileSet& GetTraceProfiles() const { return TraceProfiles; }
    const FTarnwickTile& GetGridTile() const { return GridTile; }

    // Results, moved out by the grid on the game thread (under the worker's lock for the air data).
    FSurfaceAnalysisResults Results;
    FCriticalSection& GetResultLock() { return WorkerLock; }

    // Read once the worker has stopped running.
    const FSurfaceAnalysisState& GetState() const { return State; }
    ESurfaceAnalyzeTask GetCurrentTask() const { return CurrentTask; }
    int32 GetNumQueuedTasks() const { return TaskQueue.Num(); }
    // Test access to the task machine: replaces the queue (the first value becomes the current task).
    void SetTasksForTest(const TArray<ESurfaceAnalyzeTask>& Tasks);
    int32 GetTaskCallCount() const { return TaskCalls; }
    // The grid step timer a task is timed with; none for tasks timed otherwise.
    static const TCHAR* GetStepTimerName(ESurfaceAnalyzeTask Task);

protected:
    // The analysis passes of the grid tile.
    void DoWork() override;

private:
    void BeginAnalyze();
    void ExecuteCurrentTask();
    void TakeNextTask();
    ESurfaceAnalyzeStepResult AnalyzeOverlappingOctreeGrid();
    ESurfaceAnalyzeStepResult AnalyzeNeighboringTiles();
    ESurfaceAnalyzeStepResult TraceToSurfaces();
    ESurfaceAnalyzeStepResult FindAndConnectNeighbors();
    ESurfaceAnalyzeStepResult FloodFillNavigableIslands();
    ESurfaceAnalyzeStepResult CreateGridTileParts();
    ESurfaceAnalyzeStepResult ConvertToShareableObjects();
    // The grid counts as gone once the worker was asked to stop (the subsystem asks when the grid
    // dies); the worker never reads the grid object itself.
    bool IsGridGone() const { return !ShouldRun(); }
    FNavAnalysisContext MakeContext() const;

    TWeakObjectPtr<UTarnwickNavGrid> WeakGrid;
    FNavGenerationData GenerationData;
    FNavCostConfig CostConfig;
    FVector GridLocation = FVector::ZeroVector;
    bool bHasTraceProfiles = false;
    bool bBound = false;
    bool bKeepPassRecords = false;
    FSurfaceAnalysisState State;
    ESurfaceAnalyzeTask CurrentTask = ESurfaceAnalyzeTask::Done;
    TArray<ESurfaceAnalyzeTask> TaskQueue;
    bool bTasksPreset = false;
    int32 TaskCalls = 0;
    FNavTraceProfileSet TraceProfiles;
    TSharedPtr<const FWorldCollisionSnapshot> Collision;
    FTarnwickTile GridTile;
};
