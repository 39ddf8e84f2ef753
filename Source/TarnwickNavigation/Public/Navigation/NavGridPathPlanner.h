#pragma once

#include "CoreMinimal.h"
#include "Containers/ArrayView.h"
#include "Containers/Map.h"
#include "Containers/Set.h"
#include "Misc/Optional.h"
#include "Navigation/NavGenerationData.h"
#include "Navigation/PathPlanTypes.h"
#include "Navigation/RZ_WorldGridController.h"

#include <functional>

// The two-level planner: a search over tile parts (the chain from the start's part to the goal's part),
// then an A* over the path tiles of that chain, thinned at turns and optionally smoothed by sweeps.
// Everything here runs on the game thread on snapshots copied from the controller.
namespace NavGridPathPlanner
{
using FSnapshots = URZ_WorldGridController::FWorldGridSnapshots;
using FPartRef = TSharedPtr<PurroGridTilePart>;

// ---- Part level.

// A node of the part-level search. G is the largest float until first reached.
struct FGridPartNode
{
    FTarnwickTile RepresentativeTile;
    FTarnwickTile Tile;
    FPartRef Part;
    float G = FLT_MAX;
    float H = 0.0f;
    // The parent node's part; empty for the start node and unreached nodes.
    const PurroGridTilePart* Parent = nullptr;
};
using FGridPartNodeMap = TMap<const PurroGridTilePart*, FGridPartNode>;

// The part and the tile inside it that best stand for Tile: the first part of the grid tile whose path
// tiles hold it, else the closest offered tile; parts of the 26 neighbouring tiles' grid tiles and a
// line trace are tried in turn when the grid tile has none.
TOptional<TPair<FPartRef, FTarnwickTile>> FindClosestGridTilePartAndTile(const FTarnwickTile& Tile, const FSnapshots& Snapshots,
                                                                         const FNavGenerationData& Data);
TOptional<TPair<FPartRef, FTarnwickTile>> SelectClosestGridTilePartAndTile(const FTarnwickTile& Tile, const TArray<FPartRef>& Candidates,
                                                                           int32 TileSize);
// The grid tile of Location and those holding the 26 tiles around it.
TSet<FTarnwickTile> CollectNearbyGridTiles(const FVector& Location, int32 GridSize, int32 TileSize);

// A* over the game-thread neighbour links. Open parts are kept in the order they were opened; the
// smallest G + H is expanded first, then the smaller H, then the part opened first. True when the part
// holding GoalTile was reached (InOutGoalPart becomes that part).
bool FindShortestGridTilePartPath(FRZ_GridTilePathResult& Result, int32 TileSize, const FTarnwickTile& GoalTile, FGridPartNodeMap& Nodes,
                                  TArray<const PurroGridTilePart*>& Open, TSet<const PurroGridTilePart*>& Closed, FPartRef& InOutGoalPart,
                                  TOptional<FTarnwickTile>& OutReachedTile, float Greediness);
// Builds the chain from the goal part back to the start part. False (chain emptied) when the goal part
// has no parent chain back to the start.
bool RetracePath(FRZ_GridTilePathResult& Result, const FGridPartNodeMap& Nodes, const FPartRef& StartPart, const FPartRef& GoalPart);
// Fills Result with the chain from the start part to the goal part; an unreached goal leaves the chain
// empty and ReachedTile unset.
void FindGridPath(FRZ_GridTilePathResult& Result, int32 IslandPartCount, int32 TileSize, float Greediness, const FPartRef& StartPart,
                  const FTarnwickTile& StartTile, const FPartRef& GoalPart, const FTarnwickTile& GoalTile);

// The part-level query on published snapshots: fills the plan's chain and answers
// 0 found, 1 already at the goal (start nearer than AcceptableRadius to the goal tile's centre),
// 2 no chain (no goal, no part near start or goal, different islands, goal part not reached; the plan
// is then left as it was), 3 no plan.
EPathPlanRequestResult TryFindGridTilePartPath(const TWeakPtr<FPathPlan>& Plan, const FTarnwickMoveRequest& Settings,
                                               const FVector& StartLocation, const FSnapshots& Snapshots, const FNavGenerationData& Data);

// ---- Tile level.

// The developer settings the tile search reads.
struct FTileSearchConfig
{
    bool bPreallocateEstimations = false;
    bool bUse2DHeuristics = false;
    // Kept turn angle in degrees; 0 or less keeps every node.
    float PathDirectionDegreeSensitivity = -1.0f;
    float MinVerticalFactor = 0.3f;
    float MinZDistanceToAcknowledge = 50.0f;

    static FTileSearchConfig FromDeveloperSettings();
};

// True when a sphere sweep from A to B hits something.
using FFunnelSweep = std::function<bool(const FVector& A, const FVector& B)>;
// A sphere sweep of Radius on Channel in the navigation world (query tag "FunnelTrace", complex
// collision); without a navigation world nothing is hit.
FFunnelSweep MakeNavigationWorldSweep(float Radius, uint8 Channel);

int32 CalculateHeuristic(const FVector& Point, const FVector& Target, double HeightSpan, const FTileSearchConfig& Config);

// The search state of a tile-search node. A node stands for a (tile, part) pair: Part is the index of
// the part in the search's part slots (the chain's parts in chain order, then the start part when it
// is not one of them). Parent is the index of the parent node in the search's node array, -1 for the
// start node and nodes not yet reached; G is the largest float until first reached.
struct FTileSearchNodeState
{
    FTarnwickTile Tile;
    int32 Part = 0;
    int32 Parent = -1;
    float G = FLT_MAX;
    float H = 0.0f;
    bool bClosed = false;
};

// A node of the tile search with the point the character steers to on its tile.
struct FTileSearchNode : FTileSearchNodeState
{
    FVector Location = FVector::ZeroVector;
};

// Walks from the node at EndIndex back to the one at StartIndex, keeping the end, the start and the
// nodes where the direction turns by more than the sensitivity; a tile may be kept twice, each entry
// with its own point.
void RetraceTilePath(FRZ_TilePathResult& Result, TArrayView<const FTileSearchNode> Nodes, int32 StartIndex, int32 EndIndex,
                     float PathDirectionDegreeSensitivity);
// Drops every middle point whose neighbours see each other (repeating until every sweep of a pass hits)
// and rebuilds the path's tiles from the remaining points.
void FunnelTrace(FRZ_TilePathResult& Result, const FFunnelSweep& Sweep);

// A* over the walk links of the chain's path tiles from StartTile to TargetTile; an unreached target
// ends at the expanded tile with the best estimate (partial), or nowhere when none beat the start.
// The search reads each part's path tiles as they were when it began, through a compact copy of the
// walk links made once per snapshot and thread; its nodes and heap are the calling thread's storage,
// reused from search to search.
void FindPath(const FRZ_GridTilePartPath& Chain, FRZ_TilePathResult& Result, const FTarnwickTile& StartTile, const FTarnwickTile& TargetTile,
              const FPartRef& StartPart, int32 TileSize, const FTarnwickMoveRequest& Settings, const FTileSearchConfig& Config,
              const FFunnelSweep& Sweep);

// While one lives, the tile searches of its thread append each tile they close to the given array, in
// the order they close them (a debug view of the search; nothing is recorded without one).
class FTileSearchClosedSetRecorder
{
public:
    explicit FTileSearchClosedSetRecorder(TArray<FTarnwickTile>& InTiles);
    ~FTileSearchClosedSetRecorder();
    FTileSearchClosedSetRecorder(const FTileSearchClosedSetRecorder&) = delete;
    FTileSearchClosedSetRecorder& operator=(const FTileSearchClosedSetRecorder&) = delete;

    // The array of the innermost recorder of this thread, or none.
    static TArray<FTarnwickTile>* Current();

private:
    TArray<FTarnwickTile>* Previous = nullptr;
};

// The tile-level query on a plan: 3 no plan, 2 no start part or one off the chain, 5 empty chain,
// 4 nothing found (the empty path is stored), else 0; a partial path answers 0 and is stored with
// bIsCompletePath false.
EPathPlanRequestResult FindPathForPlan(const TSharedPtr<FPathPlan>& Plan, const FTarnwickMoveRequest& Settings, const FTarnwickTile& StartTile,
                                       const FPartRef& StartPart, int32 TileSize, bool bStartAfresh, const FTileSearchConfig& Config,
                                       const FFunnelSweep& Sweep);
// From the part and tile closest to StartLocation, starting afresh.
EPathPlanRequestResult TryFindTilePathToClosestTile(const TWeakPtr<FPathPlan>& Plan, const FTarnwickMoveRequest& Settings,
                                                    const FVector& StartLocation, const FSnapshots& Snapshots, const FNavGenerationData& Data,
                                                    const FTileSearchConfig& Config, const FFunnelSweep& Sweep);
}
