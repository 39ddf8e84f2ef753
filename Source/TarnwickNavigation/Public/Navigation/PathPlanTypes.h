#pragma once

#include "CoreMinimal.h"
#include "Containers/Array.h"
#include "Misc/Optional.h"
#include "Templates/SharedPointer.h"
#include "UObject/WeakObjectPtrTemplates.h"
#include "Navigation/TarnwickTile.h"

class AActor;
class PurroGridTilePart;

// The answer of every path query.
enum class EPathPlanRequestResult : uint8
{
    Success_PathFound = 0,
    Success_AlreadyAtGoal = 1,
    Failed_InvalidGridTilePart = 2,
    Failed_Invalid = 3,
    Failed_NoValidPath = 4,
    Failed_NoPathTiles = 5,
    Failed_StuckOnTileWithoutConnections = 6,
};

const TCHAR* LexToString(EPathPlanRequestResult Result);

// First level of a plan: the chain of tile parts from the part holding the start to the part holding
// the goal. The shared references keep the parts alive while a plan refers to them.
struct FRZ_GridTilePartPath
{
    TArray<TSharedPtr<PurroGridTilePart>> GridTileParts;
    FTarnwickTile StartTile;
    // The goal tile once the goal part was reached.
    FTarnwickTile TargetTile;

    // The part at Index, empty outside the chain.
    TWeakPtr<PurroGridTilePart> GetPartAtIndex(int32 Index) const;
};

// One kept point of a tile path: the tile and the world location the character steers to there.
// A tile may appear more than once (two kept points in one tile), each with its own point.
struct FTilePathPoint
{
    FTarnwickTile Tile;
    FVector Location;

    bool operator==(const FTilePathPoint&) const = default;
};

struct FRZ_TilePathResult;

// Second level of a plan: the kept points in walking order, start first.
struct FRZ_TilePath
{
    TArray<FTilePathPoint> Points;
    FTarnwickTile TargetTile;
    // Edge of a tile, for turning smoothed points back into tiles; a plan's tile path keeps 0.
    int32 TileSize = 0;
    // False when the path ends short of TargetTile (the best partial end of the search).
    bool bIsCompletePath = false;

    int32 Num() const { return Points.Num(); }
    bool IsEmpty() const { return Points.IsEmpty(); }
    // The tiles in walking order.
    TArray<FTarnwickTile> GetTileOrder() const;
    // The point of the tile's first entry; the missing-location sentinel for a tile not on the path.
    FVector GetTileLocation(const FTarnwickTile& Tile) const;
    FVector GetLastTileLocation() const;
    // The world point of each kept entry, in walking order.
    TArray<FVector> GetPathPoints() const;
    TOptional<FTarnwickTile> GetTileAtIndex(int32 Index) const;
    TOptional<FTarnwickTile> GetLastPathPoint() const;
    void Append(const FTarnwickTile& Tile, const FVector& Location) { Points.Add(FTilePathPoint{Tile, Location}); }
    // Copies the result's points, target and completeness; TileSize is left as it was.
    void SetFromResult(const FRZ_TilePathResult& Result);
    void Reset();
};

// The missing world location (the largest single-precision value on each axis).
inline constexpr double NavMissingLocationValue = 3.4028234663852886e+38;
FVector GetNavMissingLocation();

// A move plan shared by its users (query, follower, task).
class FPathPlan : public TSharedFromThis<FPathPlan>
{
public:
    // Copies take everything but the self reference (a copy made shared gets its own).
    FPathPlan() = default;

    FRZ_GridTilePartPath GridTilePartPath;
    FRZ_TilePath TilePath;
    // True until a tile path has been stored.
    bool bTilePathPending = true;

    // Parts and points: at least one of each.
    bool IsValid() const;
    void Reset();
};

// Output of the part-level search.
struct FRZ_GridTilePathResult
{
    FRZ_GridTilePartPath TilePath;
    FTarnwickTile StartTile;
    // The goal tile, set when the search reached the goal part.
    TOptional<FTarnwickTile> ReachedTile;
    // Every expanded part, in expansion order.
    TArray<TSharedPtr<PurroGridTilePart>> ExploredGridTileParts;
    bool IsCompletePath = false;
};

// Output of the tile-level search.
struct FRZ_TilePathResult
{
    FRZ_TilePath TilePath;
    FTarnwickTile StartTile;
    FTarnwickTile TargetTile;
    // The target, or the best partial end.
    TOptional<FTarnwickTile> ReachedTile;
    bool IsCompletePath = false;
};

// The goal and options of one path query.
struct FTarnwickMoveRequest
{
    TWeakObjectPtr<AActor> GoalActor;
    TOptional<FVector> GoalLocation;
    int32 GridTileSearches = 2;
    int32 HierarchicalRefinementPasses = 1;
    float LOSCheckRadius = 50.0f;
    float AcceptableRadius = 5.0f;
    float GridTilePartPathfindingGreediness = 0.0f;
    float TilePathfindingGreediness = 0.0f;
    bool FlagA = false;
    bool OptionByte = false;
    bool FlagB = false;
    bool UseFunnelSmoothing = true;
    bool UseHierarchicalSearch = false;
    // The engine's visibility channel.
    uint8 LOSCollisionChannel = 3;

    void SetGoalActor(AActor* Actor);
    void SetGoalLocation(const FVector& Location) { GoalLocation = Location; }
    void SetGridTileSearches(int32 V) { GridTileSearches = V; }
    void SetHierarchicalRefinementPasses(int32 V) { HierarchicalRefinementPasses = V; }
    void SetLOSCheckRadius(float V) { LOSCheckRadius = V; }
    void SetAcceptableRadius(float V) { AcceptableRadius = V; }
    void SetGridTilePartPathfindingGreediness(float V) { GridTilePartPathfindingGreediness = V; }
    void SetTilePathfindingGreediness(float V) { TilePathfindingGreediness = V; }
    // Store true only for the value 1.
    void SetFlagFromEnumA(int32 V) { FlagA = V == 1; }
    void SetFlagFromEnumB(int32 V) { FlagB = V == 1; }
    void SetOptionByte(bool V) { OptionByte = V; }
    void SetUseFunnelSmoothing(bool V) { UseFunnelSmoothing = V; }
    void SetUseHierarchicalSearch(bool V) { UseHierarchicalSearch = V; }
    void SetLOSCollisionChannel(uint8 V) { LOSCollisionChannel = V; }
};
