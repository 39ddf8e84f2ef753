#pragma once

#include "CoreMinimal.h"
#include "Containers/SortedMap.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtrTemplates.h"
#include "Navigation/NavGenerationData.h"
#include "Navigation/PurroWorldGridTaskWorker.h"
#include "Navigation/TarnwickTile.h"
#include "HAL/CriticalSection.h"

class ACharacter;
class FPathPlan;
class UTarnwickNavGrid;
enum class EPathPlanRequestResult : uint8;
struct FTarnwickMoveRequest;

// The navigation world of one generation data asset: the grid partitions around the registered
// characters, the order in which they are analysed (lowest priority number first, at most as many at
// once as the analyzer pool has threads) and the partitions waiting to be connected into the world.
class URZ_WorldGridController : public UObject
{
    DECLARE_CLASS(URZ_WorldGridController, UObject)

public:
    URZ_WorldGridController() = default;

    void Initialize(const FNavGenerationData& Data);
    void Tick();

    void RegisterCharacter(ACharacter* Character);
    bool UnregisterCharacter(ACharacter* Character);

    UTarnwickNavGrid* GetOrCreateNavGridByTile(const FTarnwickTile& GridTile, int32 Priority);
    UTarnwickNavGrid* GetOrCreateNavGridByWorld(const FVector& Location, int32 Priority);
    UTarnwickNavGrid* GetNavGridByWorld(const FVector& Location) const;
    void TryAnalyzeGrid_Internal(const FTarnwickTile& GridTile, int32 Priority);
    void OnGridGenerationCompleted(UTarnwickNavGrid* Grid);
    void ClearGrids();

    // Queues the oldest analysed partition's world grid task, one at a time, while navigation is enabled.
    void FireNextWorldGridTask();
    // Game thread: the finished task's snapshots become the published ones, its links the game-thread
    // links; then the next analysis and the next task start.
    void WorldGridTaskWorkerIsFinished(const TSharedPtr<PurroWorldGridTaskWorker>& Worker);
    UTarnwickNavGrid* GetNavGridByGridTile(const FTarnwickTile& GridTile) const;

    // The published snapshots, copied under the controller's lock (any thread).
    struct FWorldGridSnapshots
    {
        TSharedPtr<const FIslandIdByTilePartMap::FSnapshot> IslandIdByTilePart;
        TSharedPtr<const FTilePartsByIslandMap::FSnapshot> TilePartsByIsland;
        TSharedPtr<const FTilePartsByGridTileMap::FSnapshot> TilePartsByGridTile;
    };
    FWorldGridSnapshots GetSnapshots() const;
    // Game thread: replaces the published snapshots (the finished task does so, and so do tests).
    void PublishSnapshots(const FWorldGridSnapshots& InSnapshots);

    // Path queries on the published snapshots (game thread). The part-level query fills the plan's chain;
    // the tile-level queries plan tiles inside it, from a given part and tile or from the part and tile
    // closest to a location (starting afresh).
    EPathPlanRequestResult TryFindGridTilePartPath(const TWeakPtr<FPathPlan>& Plan, const FTarnwickMoveRequest& Settings,
                                                   const FVector& StartLocation) const;
    EPathPlanRequestResult TryFindTilePath(const TWeakPtr<FPathPlan>& Plan, const FTarnwickMoveRequest& Settings,
                                           const TSharedPtr<PurroGridTilePart>& StartPart, const FTarnwickTile& StartTile) const;
    // Closest navigable places (game thread). A partition is usable when it is live, generated and has
    // path tiles.
    bool IsGridTileUnusable(const FTarnwickTile& GridTile) const;
    TOptional<FTarnwickTile> FindNearestUsableGridTile(const FVector& Location) const;
    TOptional<FTarnwickTile> FindClosestNavigableTile(const FVector& Location) const;
    TSharedPtr<PurroGridTilePart> FindGridTilePartForTile(const FTarnwickTile& Tile) const;
    // The walkable impact point nearest to Location on the closest navigable tile.
    TOptional<FVector> FindClosestWalkableLocation(const FVector& Location) const;
    // The walkable impact point of a published tile nearest to Location; none for a tile no part holds.
    TOptional<FVector> FindWalkableLocationOnTile(const FTarnwickTile& Tile, const FVector& Location) const;
    // Takes the tile out of the part that holds it, records it as removed and has its grid tile
    // analysed again; nothing for a tile no live part holds.
    void RemoveTileFromNavigation(const FTarnwickTile& Tile);
    const TSet<FTarnwickTile>& GetRemovedTiles() const { return RemovedTiles; }

    EPathPlanRequestResult TryFindTilePathToClosestTile(const TWeakPtr<FPathPlan>& Plan, const FTarnwickMoveRequest& Settings,
                                                        const FVector& StartLocation) const;
    bool IsWorldGridTaskRunning() const { return bWorldGridTaskRunning; }

    // Every step timer name its partitions used (any thread, under the controller's lock).
    void AddTimerName(FName TimerName);
    bool HasTimerName(FName TimerName) const;
    TArray<FName> GetTimerNames() const;

    // Whether the analyses started from now on keep their passes' intermediate records with their
    // grids (for the debug views of those passes; set by an editor tester that shows them).
    void SetKeepPassRecords(bool bKeep) { bKeepPassRecords = bKeep; }
    bool ShouldKeepPassRecords() const { return bKeepPassRecords; }

    const FNavGenerationData& GetNavGenerationData() const { return NavGenerationData; }
    const TMap<FTarnwickTile, TObjectPtr<UTarnwickNavGrid>>& GetGrids() const { return Grids; }
    const TMap<FTarnwickTile, int32>& GetQueuedTilesPriority() const { return QueuedTilesPriority; }
    // The partitions being analysed, in the order their analyses started.
    TArray<UTarnwickNavGrid*> GetActiveGrids() const;
    int32 GetAnalysisLimit() const { return AnalysisLimit; }
    int32 GetNumGridTasksQueued() const { return GridTaskQueue.Num(); }

    // The world of the outer chain.
    UWorld* GetWorld() const override;
    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

private:
    UTarnwickNavGrid* CreateGridPartition(const FVector& Location, int32 Priority);
    void AnalyzeNextGrid();
    bool StartNextAnalysis();
    void RemoveFromQueue(const FTarnwickTile& GridTile);
    bool IsNavigationEnabled() const;
    FVector GetGridCentre(const FTarnwickTile& GridTile) const;

    FNavGenerationData NavGenerationData;
    // Tiles taken out by RemoveTileFromNavigation, for the controller's lifetime.
    TSet<FTarnwickTile> RemovedTiles;
    TMap<TObjectPtr<ACharacter>, FTarnwickTile> RegisteredCharacters;
    TMap<FTarnwickTile, TObjectPtr<UTarnwickNavGrid>> Grids;
    TMap<FTarnwickTile, int32> QueuedTilesPriority;
    TSortedMap<int32, TArray<FTarnwickTile>> PriorityBuckets;
    TArray<TWeakObjectPtr<UTarnwickNavGrid>> ActiveGrids;
    // Analysed partitions waiting for the task that connects them into the world.
    TArray<TWeakObjectPtr<UTarnwickNavGrid>> GridTaskQueue;
    int32 AnalysisLimit = 3;
    // Immediate completions re-enter the analysis step; they are run as a loop instead.
    bool bAnalyzing = false;
    bool bAnalyzeAgain = false;
    bool bWorldGridTaskRunning = false;
    bool bKeepPassRecords = false;
    // Written only by the one running world grid task.
    TSharedPtr<FWorldGridData> WorldGridData;
    mutable FCriticalSection SnapshotLock{4000};
    TSet<FName> TimerNames;
    FWorldGridSnapshots Snapshots;
};
