#pragma once

#include "Containers/Map.h"
#include "Containers/Set.h"
#include "CoreMinimal.h"
#include "DeveloperSettings/TarnwickNavigationDeveloperSettings.h"
#include "Misc/Optional.h"
#include "Navigation/GridTilePartTypes.h"
#include "Navigation/NavGenerationData.h"

class FWorldCollisionSnapshot;
struct FHitResult;
struct FOverlapResult;

// The surface analysis of one grid tile, as free routines over maps that the analysing worker owns.
// Every routine runs on that worker's thread and queries only the collision snapshot it is given.

using FTileDataMap = TMap<FTarnwickTile, FTarnwickTileData>;

// What the routines read: the collision snapshot (null finds nothing), the worker's own trace profiles
// (null when the generation data names no trace profiles asset) and the generation data.
struct FNavAnalysisContext
{
    const FWorldCollisionSnapshot* Collision = nullptr;
    const FNavTraceProfileSet* Profiles = nullptr;
    const FNavGenerationData* Data = nullptr;

    int32 TileSize() const { return Data->TileSize; }
    int32 GridSize() const { return Data->GridSize; }
};

// One node of the octree of overlap tests.
struct FTarnwickOctreeGrid
{
    FTarnwickOctreeTile OctreeTile;
    int32 Depth = 0;
    // Whether the node's overlap test found blocking geometry.
    bool bOverlaps = false;

    bool operator==(const FTarnwickOctreeGrid& O) const { return OctreeTile == O.OctreeTile && Depth == O.Depth; }
    friend uint32 GetTypeHash(const FTarnwickOctreeGrid& G) { return HashCombine(GetTypeHash(G.OctreeTile), static_cast<uint32>(G.Depth)); }
};

using FOctreeLevels = TMap<int32, TSet<FTarnwickOctreeGrid>>;

// Appends one record to all nine arrays at once.
void AddImpactPoint(FTarnwickTileData& Data, const FTarnwickTile& From, const FTarnwickTile& To, const FTarnwickTile& Hit,
                    const FVector& Point, const FVector& Normal, EImpactPointType Type, ETileSurfaceType Surface,
                    const FVector& TracedFrom, EImpactPointComplexityType Complexity);

namespace TarnwickTileNeighbors
{
// The 18 tiles that share a face or an edge with the tile (no corners), in the analysis order.
void GetSideAndVerticalNeighbors(const FTarnwickTile& Tile, TArray<FTarnwickTile>& Out);
// All 26 neighbours, in the analysis order.
void GetAllNeighbors(const FTarnwickTile& Tile, TArray<FTarnwickTile>& Out);
// A for tiles less than two steps apart, else A plus half the absolute difference per axis.
FTarnwickTile Midpoint(const FTarnwickTile& A, const FTarnwickTile& B);
}

namespace NavGrid
{
// Cubes touching on a face, an edge or a corner count as overlapping.
bool AreCubesOverlapping(const FVector& CentreA, float EdgeA, const FVector& CentreB, float EdgeB);
}

// ---- The octree of overlap tests and the air tiles.
void BuildOctreeLevels(FOctreeLevels& Levels, const FTarnwickTile& RootTile, const FNavAnalysisContext& Context);
void SubdivideOctreeNode(TSet<FTarnwickOctreeGrid>& Children, int32 Depth, const FTarnwickOctreeGrid& Parent, const FNavGenerationData& Data);
void IdentifyFlyingNavigableOctreeNodes(TArray<FTarnwickOctreeTile>& FreeTiles, const FOctreeLevels& Levels);
void ConnectAirTiles(FAirTileMap& AirTiles, const TArray<FTarnwickOctreeTile>& FreeTiles);

// One sweep or line trace of a standing, walking or climbing test, as the debug views show it.
struct FNavTestTrace
{
    FVector Start = FVector::ZeroVector;
    FVector End = FVector::ZeroVector;
    // Where it stopped: the earliest hit's location (the shape's centre at contact), or End.
    FVector StopLocation = FVector::ZeroVector;
    bool bHit = false;
};

// The standing correction of one record (its tile and its index there), try by try: the column sweep
// of each try and the clearance sweeps made during it.
struct FStandingTestTry
{
    FNavTestTrace Sweep;
    TArray<FNavTestTrace> ClearanceTraces;
};
struct FStandingTestRecord
{
    FTarnwickTile Tile;
    int32 ImpactPointIndex = 0;
    TArray<FStandingTestTry> Tries;
};

// The traces of an analysis's tests, kept for the debug views: the standing corrections of the grid
// tile's records, the climb tests' traces and the positions a walk simulation passed through.
struct FNavTestTraceRecords
{
    TArray<FStandingTestRecord> StandingTests;
    TArray<FNavTestTrace> ClimbingTraces;
    // The capsule's centre at the start and after each step of the walk simulations, in order (only
    // while bRecordSimulations is set).
    TArray<FVector> SimulationPositions;
    bool bRecordSimulations = true;
};

// While one lives, the standing corrections, climb tests and walk simulations of its thread append
// their traces to the given records (nothing is recorded without one; the tests only read a pointer).
class FNavTestTraceRecorder
{
public:
    explicit FNavTestTraceRecorder(FNavTestTraceRecords& InRecords);
    ~FNavTestTraceRecorder();
    FNavTestTraceRecorder(const FNavTestTraceRecorder&) = delete;
    FNavTestTraceRecorder& operator=(const FNavTestTraceRecorder&) = delete;

    // The records of the innermost recorder of this thread, or none.
    static FNavTestTraceRecords* Current();

private:
    FNavTestTraceRecords* Previous = nullptr;
};

namespace PurroNavGrid
{
// ---- Sweeps into impact records and their classification.
FTarnwickTileData IdentifyTileCollisionPoints(const FNavAnalysisContext& Context, const FTarnwickTile& FromTile,
                                              const FTarnwickTile& ToTile, const FTraceProfile& Profile);
void CategorizeImpactPoints(const FNavAnalysisContext& Context, FTileDataMap& Out, const FTarnwickTile& FromTile,
                            const FTarnwickTile& ToTile, const FTraceProfile& Profile);
void TraceForSurfacesFromNeighborTiles(const FNavAnalysisContext& Context, FTileDataMap& Out, const TSet<FTarnwickTile>& SkipTiles,
                                       const FTileDataMap& TraceFrom, const FTraceProfile& Profile);
void SortImpactPointTilesAndNeighbors(const FNavAnalysisContext& Context, FTileDataMap& Out, TArray<FTarnwickTile>& NoImpactTiles,
                                      TSet<FTarnwickTile>& OverlappingTiles, TArray<FTarnwickTile>& OppositeNormalTiles,
                                      const FTileDataMap& In, const FVector& GridLocation);
TSet<FTarnwickTile> GetTilesOnGridFaces(const TSet<FTarnwickTile>& Tiles, const FTarnwickTile& GridTile, const FNavGenerationData& Data);
void FilterInvalidNeighborGridTiles(FTileDataMap& Out, const FTileDataMap& In, const FTarnwickTile& GridTile,
                                    const TSet<FTarnwickTile>& OwnTiles, const FNavGenerationData& Data);
void CombineSimilarImpactPointResults(const FNavAnalysisContext& Context, FTileDataMap& Out, const FTileDataMap& In);
void AnalyzeTileSurfaceTypes(FTileDataMap& Map, const FNavGenerationData& Data);
// The record's surface class by slope; Unknown for an angle exactly at the hanging limit.
ETileSurfaceType ClassifySurface(const FVector& Normal, const FNavGenerationData& Data);
float GetSurfaceSlopeDegrees(const FVector& Normal);

// ---- Standing and walking.
void EvaluateStandingImpactPointsByOverlap(const FNavAnalysisContext& Context, FTileDataMap& Out, const FTileDataMap& In);
void EvaluateStandingImpactPointsByTraces(const FNavAnalysisContext& Context, FTileDataMap& Out, const FTileDataMap& In);

struct FStandingCorrection
{
    bool bResult = false;
    TOptional<FVector> Location;
    TOptional<FVector> Normal;
    bool bFirstTryWalkable = false;
};
FStandingCorrection TryCorrectStandingImpactPoint(const FNavAnalysisContext& Context, const FVector& Point, const FTraceProfile& Profile,
                                                  float MaxSlope, float MaxStep, int32 Tries, float Radius, float HalfHeight);
bool DoVerticalClearanceTrace(const FNavAnalysisContext& Context, const FVector& Point, float HalfHeight, const FTraceProfile& Profile,
                              const FTraceShapeArgs& Shape);
bool CanStepUp(const FHitResult& Hit, float MaxStepHeight, float MaxSlope);
bool CanWalkTo(const FNavAnalysisContext& Context, const FVector& From, const FVector& To, const FTraceProfile& Profile);
bool TryStepTo(const FNavAnalysisContext& Context, const FVector& From, const FVector& To, const FTraceProfile& Profile, float MaxSlope,
               float MaxStep, float Radius, float HalfHeight);
bool HasWalkableGroundBetween(const FNavAnalysisContext& Context, const FVector& A, const FVector& B, const FTraceProfile& Profile,
                              float MaxSlope, float MaxStep, float HalfHeight);
bool TrySideStepTo(const FNavAnalysisContext& Context, const FVector& Start, const FVector& End, const FHitResult& Hit,
                   const FTraceProfile& Profile, float MaxSlope, float MaxStep, float Radius, float HalfHeight);
// Steps -1 derives the step count from the distance. OutSteps (optional) receives the count used.
bool TraceMoveSimulation(const FNavAnalysisContext& Context, const FVector& From, const FVector& To, const FTraceProfile& Profile,
                         float DistanceThreshold, float MaxSlope, float MaxStep, float Radius, float HalfHeight, int32 Steps,
                         int32* OutSteps = nullptr);
FVector GetNextSimulationStep(const FVector& Current, const FVector& Goal, float Radius, bool& bAimAtGoalHeight);
bool SnapSimulationToGround(const FNavAnalysisContext& Context, FVector& Position, float HalfHeight, float MaxSlope, float Ref,
                            const FTraceProfile& Profile, const FTraceShapeArgs& Shape);

// ---- Connections.
// True once the map is finished; Cursor is where the next call resumes.
bool FindAndConnectNeighbors(const FNavAnalysisContext& Context, FPathTileMap& PathTiles, const FTileDataMap& Tiles,
                             TOptional<FTarnwickTile>& Cursor, int32 Budget, bool bIsBorder);
void TryWalkTo(const FNavAnalysisContext& Context, FTarnwickPathTileData& Path, const FTarnwickTile& NeighborTile,
               const FTarnwickTileData& TargetData, const FTarnwickTileData& SourceData, const FTraceProfile& Profile);
TArray<int32> GetWalkableImpactPointIndices(const FTarnwickTileData& Data, ETileSurfaceType SurfaceType);
bool CanClimbTo(const FNavAnalysisContext& Context, const FVector& From, const FVector& To, const FVector& FromNormal,
                const FVector& ToNormal, ETileSurfaceType ToSurfaceType, float HalfHeight, const FTraceProfile& Profile,
                FTraceShapeArgs Shape);
void ConnectBorderTile(const FNavAnalysisContext& Context, const FTarnwickTile& OuterTile, const FTarnwickTileData& OuterData,
                       const TArray<FTarnwickTile>& AdjacentTiles, FPathTileMap& PathTiles, FBorderTileMap& BorderTiles,
                       const FTileDataMap& OwnTiles);
void ConnectClimbableTiles(const FNavAnalysisContext& Context, const FTarnwickTile& TileA, const FTarnwickTileData& DataA,
                           const FTarnwickTile& TileB, const FTarnwickTileData& DataB, FPathTileMap& PathTiles, FBorderTileMap& BorderTiles);
// A link record between two points; false (nothing made) when they are closer than 1e-4.
bool MakeLink(FTarnwickWalkLink& Out, const FVector& From, const FVector& To, const FVector& Normal, EPathConnectionType Type);
}

namespace NavGrid
{
void FindAndConnectClimbableSurfaces(const FNavAnalysisContext& Context, FPathTileMap& PathTiles, const FTileDataMap& Tiles);
}

void FindAndConnectBorderTiles(const FNavAnalysisContext& Context, FPathTileMap& PathTiles, FBorderTileMap& BorderTiles,
                               const FTileDataMap& OuterTiles, const FTileDataMap& OwnTiles, const TSet<FTarnwickTile>& PathTileKeys,
                               const FTarnwickTile& GridTile);

// ---- Sampling, costs and air contacts.
void AnalyzeNeighboringTilesConnectivity(const FNavAnalysisContext& Context, FTileDataMap& Out, const TSet<FTarnwickOctreeGrid>& FinestLevel,
                                         const FVector& GridLocation);
void ComputePathTileCosts(FPathTileMap& PathTiles, const FNavCostConfig& CostConfig);
float GetPathTileCost(const FTarnwickPathTileData& Data, const FNavCostConfig& CostConfig);
ETileSurfaceType GetDominantSurfaceType(const FTarnwickPathTileData& Data);
int32 CountLinkedHorizontalDirections(const FTarnwickPathTileData& Data);
void ConnectPathTilesToAirTiles(FPathTileMap& PathTiles, FAirTileMap& AirTiles, int32 TileSize);

// ---- Islands and outside connections.
void FloodFillNavigableIslands(FPathTileMap& PathTiles, FBorderTileMap& BorderTiles, TMap<int32, TArray<FTarnwickTile>>& IslandBorderTiles,
                               TMap<int32, FPathTileMap>& IslandPathTiles);
void DetermineOutsideGridConnections(TMap<FTarnwickTile, TArray<int32>>& OutsideGridConnections,
                                     TMap<int32, TArray<FTarnwickTile>>& IslandOutsideTiles, const FPathTileMap& PathTiles,
                                     const FTileDataMap& NeighborSurfaceTiles, const FNavGenerationData& Data);
