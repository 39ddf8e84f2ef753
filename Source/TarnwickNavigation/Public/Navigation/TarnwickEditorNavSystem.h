#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "Containers/Map.h"
#include "Navigation/TarnwickTile.h"

class UNavDebugData;
struct FRZ_DebugDrawer;
class UNavGenerationDataAsset;
class URZ_WorldGridController;
class UTarnwickNavGridSystemController;

// A tester dropped into a level to run grid navigation without a game: keeps the grid tile it stands in
// and the 26 around it created and analysed through the world grid controller of its generation data
// (the game mode's, when the world has the navigation component; else a system controller of its own).
// Grids are kept updated only while Activated is set, at most every GridUpdateInterval seconds.
// With NavDebugData it draws, every DebugTickInterval seconds and for that long, the navigation debug views
// (NavDebugDrawing): its grid tile's extent and (ShowMainGridNeighborTiles) the 26 around it, the loaded
// grids of its controller and the views of the grids it looks at (its own grid tile; with ShowGridTiles
// every grid within ShowGridTileRange grid tiles on each axis; with IncludeNeighborGrid at least the
// neighbouring ones), the grids' memory as an on-screen line (ShowNavMemory), the focused tile (ShowFocusedLocationAsTile), the random
// point (ShowRandomPoint) and the test path between StartPathLocation and EndPathLocation (offsets from
// the tester) when TryCalculatePath or TestPath is set. PerformanceTrackers sets the report flags of
// the navigation's performance timers (RefreshPerformanceTrackers lists them).
class ATarnwickEditorNavSystem : public AActor
{
    DECLARE_CLASS(ATarnwickEditorNavSystem, AActor)

public:
    ATarnwickEditorNavSystem();

    void TickActor(float DeltaTime, ELevelTick TickType, FActorTickFunction& ThisTickFunction) override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

    // Places RandomPointActor (when set) at a uniformly random point of the box of half size
    // RandomPointRadius around the tester; the point is not checked against the grids.
    void FindRandomValidPoint();
    // Discards the grids of the tester's own system controller (never the game mode's) and makes the
    // next update queue the neighbours again.
    void ResetGrid();
    void ResetIsolatedLocation() { FocusLocation = FVector::ZeroVector; }
    // One grid update around the tester now, whether Activated is set or not.
    void RunOnce();
    void ResetGridFromAsset() { ResetGrid(); }

    // The world grid controller of NavGenerationData (created on first use), or none.
    URZ_WorldGridController* GetWorldGridController();
    UTarnwickNavGridSystemController* GetOwnSystemController() const { return NavGridSystemController.Get(); }
    const FVector& GetLastRandomPoint() const { return LastRandomPoint; }

    TObjectPtr<USceneComponent> RootSceneComponent;
    bool ForceTickInGame = false;
    FVector FocusLocation = FVector(-25.0, 0.0, 0.0);
    FVector FocusWorldLocation = FVector::ZeroVector;
    int32 OctreeSize = 1;
    FTarnwickTile FocusLocationOctreeTile = FTarnwickTile(0, 0, 0);
    FTarnwickTile FocusLocationTile = FTarnwickTile(0, 0, 0);
    FTarnwickTile FocusLocationGridTile = FTarnwickTile(0, 0, 0);
    bool Activated = false;
    FTarnwickTile Tile = FTarnwickTile(0, 0, 0);
    FTarnwickTile CurrentGridTile = FTarnwickTile(0, 0, 0);
    TObjectPtr<UNavGenerationDataAsset> NavGenerationData;
    float GridUpdateInterval = 0.5f;
    float DebugTickInterval = 0.05f;
    TObjectPtr<UNavDebugData> NavDebugData;
    bool ShowFocusedLocationAsTile = false;
    float RandomPointRadius = 1000.0f;
    TObjectPtr<AActor> RandomPointActor;
    bool ShowRandomPoint = false;

    // The test path. Colours by key: 0 the tile path, 1 the chain of tile parts, 2 the start, 3 the end
    // (green, orange, blue and red when missing; 4 the closed set below). Points are spheres of their point size as radius.
    bool TryCalculatePath = false;
    bool TestPath = false;
    FString TestPathResult = TEXT("No Test");
    FVector StartPathLocation = FVector(0.0, 0.0, -25.0);
    FVector EndPathLocation = FVector(0.0, 0.0, -50.0);
    bool DrawStartAndEndLocation = false;
    bool ShowStart = false;
    bool ShowEnd = false;
    bool ShowPathTiles = false;
    float PathPointPointSize = 2.0f;
    float GridPathPointPointSize = 2.0f;
    float GridPathPointBoxSizeMultiplier = 0.98f;
    float GridPathPointThickness = 1.0f;
    float HeightOffset = 0.0f;
    TMap<int32, FColor> PathColors;

    // With VisualizeRange, circles of MinRange and MaxRange around the tester (in the end colour and the
    // start colour); with ShowTilePosition, the box of the tile the tester stands in (tile path colour).
    bool VisualizeRange = false;
    float MinRange = 500.0f;
    float MaxRange = 2000.0f;
    bool ShowTilePosition = false;

    // More of the test path (with TryCalculatePath): ShowTargetTiles boxes the chain's start and target
    // tiles (start and end colours); ShowAllBorderTiles boxes every border tile of the chain's parts
    // (part colour); VisualizeClosedSet puts a point of ClosedSetPathPointPointSize at the centre of
    // every tile the tile search closed (closed-set colour).
    bool VisualizeClosedSet = false;
    bool ShowTargetTiles = false;
    bool ShowAllBorderTiles = false;
    // The grid tile searches the test path's query settings carry (GridTileSearches).
    int32 GridSearches = 2;
    float ClosedSetPathPointPointSize = 1.0f;
    // Tests at the focused location. FindClosestGridTilePartAndTile looks up the tile part and tile
    // that stand for the focused tile, as path queries do, and boxes the tile found (tile path colour)
    // and, unless ShowOnlyFoundTile, every path tile of its part (part colour); with FindOnlyOpenArea
    // only the part's open-area tiles count, the one nearest the focused tile being the one found.
    // VisualizeSearchedGridTiles boxes the grid tiles the lookup searches (start colour),
    // ShowFindNearbyGridsThreshold the tiles around the focused one whose grid tiles join the search
    // (end colour). FindClosestGroundDirection draws an arrow from the focused location along the flow
    // field of the air cube holding it (tile path colour); GetAllOctreeTileSizesByLocation boxes every
    // free octree cube of the loaded grids that holds it, whatever its size (part colour).
    bool FindClosestGridTilePartAndTile = false;
    bool ShowOnlyFoundTile = false;
    bool FindOnlyOpenArea = false;
    bool VisualizeSearchedGridTiles = false;
    bool ShowFindNearbyGridsThreshold = false;
    bool FindClosestGroundDirection = false;
    bool GetAllOctreeTileSizesByLocation = false;
    // With ShowOnlySpecificTile the views of the grids' tiles show only the focused tile.
    bool ShowOnlySpecificTile = false;

    // The walk test (with the debug data's ShowWalkToAlgorithm tiles on): from the impact point of
    // UseImpactPointIndexStartTile of the StartTile actor's path tile to the one of
    // UseImpactPointIndexEndTile of the EndTile actor's (the first for a negative index), a line in the
    // view's tile colour when the walk test of the analysis passes, in the end colour when it fails;
    // with OnlyUseDetailedCanWalkTo only its move simulation is tried, not the direct step first.
    // The climb test (TryClimbToDebug): the climb test of the analysis from the first impact point of
    // the path tile at the tester plus ClimbFrom to that of the tile at the tester plus ClimbTo, a line
    // in Show_ClimbToAlgorithm's values (the tile path colour without debug data) when it passes, in
    // the end colour when it fails. The walk test's simulation steps are drawn with the view's
    // ShowTraces (each step's line in its trace colour) and ShowImpactPoints (where each step ended);
    // the debug data's ShowTraceStep N > 0 shows step N alone. Both need the generation data's trace profiles and path tiles at
    // both ends; they trace the navigation world as it is at each drawing.
    bool OnlyUseDetailedCanWalkTo = false;
    bool TryClimbToDebug = false;
    FVector ClimbFrom = FVector(-55.0, 0.0, 0.0);
    FVector ClimbTo = FVector(-55.0, 0.0, 0.0);
    // Island ids for the tests: when not empty, the closest part and tile lookup at the focused
    // location considers only the parts of these world islands.
    TArray<int32> ValidWorldGridIslandIds;

    static constexpr int32 TilePathColorKey = 0;
    static constexpr int32 PartPathColorKey = 1;
    static constexpr int32 StartColorKey = 2;
    static constexpr int32 EndColorKey = 3;
    // The closed set's points (grey when missing).
    static constexpr int32 ClosedSetColorKey = 4;
    // The memory view's on-screen message key, plus the tester's unique id.
    static constexpr uint64 NavMemoryMessageKey = 7300000;
    FColor GetPathColor(int32 Key) const;

private:
    UTarnwickNavGridSystemController* GetNavGridSystemController();
    void UpdateGrids(URZ_WorldGridController& Controller, const FTarnwickTile& GridTile, float DeltaTime);

    TObjectPtr<UTarnwickNavGridSystemController> NavGridSystemController;
    void DrawDebugViews(const URZ_WorldGridController& Controller, float DeltaTime);
    void DrawTestPath(const URZ_WorldGridController& Controller, const FRZ_DebugDrawer& Drawer);
    void DrawLocationTests(const URZ_WorldGridController& Controller, const FRZ_DebugDrawer& Drawer);
    void DrawWalkAndClimbTests(const URZ_WorldGridController& Controller, const FRZ_DebugDrawer& Drawer);
    // The navigation timers' report flags as PerformanceTrackers has them (refreshed on request).
    void UpdatePerformanceTrackers(UNavDebugData& Views);

    float TimeSinceGridUpdate = 0.0f;
    float TimeSinceDebugDraw = 0.0f;
    FTarnwickTile LastUpdatedGridTile = FTarnwickTile(0, 0, 0);
    FVector LastRandomPoint = FVector::ZeroVector;
};
