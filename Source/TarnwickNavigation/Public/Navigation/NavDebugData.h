#pragma once

#include "Containers/Map.h"
#include "CoreMinimal.h"
#include "DeveloperSettings/TarnwickNavigationDeveloperSettings.h"
#include "Math/IntVector.h"
#include "Navigation/TarnwickTile.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"

class AActor;

// The switches and colours of the navigation debug views, an instanced sub-object of the editor
// navigation tester, grouped by the analysis pass they show. A new one takes the project defaults of
// its simple views from the navigation settings and then the default palette of the tile views.
// Game thread only.
class UNavDebugData : public UObject
{
    DECLARE_CLASS(UNavDebugData, UObject)

public:
    UNavDebugData();
    void PostInitProperties() override;

    // Writes the default palette of the tile views (their show switches stay as they are).
    void SetDefaultDebugValues();

    // The values a simple view of this object draws with: its own, or with UseDebugValues off the
    // project's settings entry it was first copied from (a view without such an entry keeps its own).
    const FNavDebugData_Values& GetDrawValues(const FNavDebugDataSimple_Values& View) const;

    // General
    bool UseDebugValues = true;
    bool ShowGridTiles = false;
    FIntVector ShowGridTileRange = FIntVector(1, 1, 1);
    bool ShowTiles = false;
    bool ShowConnections = false;
    FNavDebugData_TileData ShowMainGridExtent;
    FNavDebugDataSimple_Values ShowLoadedGrids;
    bool ShowGridConnections = false;
    bool ShowTileBorderDirection = false;
    ETileDirection TileBorderDirection = ETileDirection::Left;
    FNavDebugData_TileData ShowValidBorderTiles;
    FNavDebugData_TileData ShowGridTilePartConnections;
    FNavDebugData_TileData ShowGridTilePartIslands;
    TMap<int32, FColor> GridTilePartIslandColors;
    bool IncludeNeighborGrid = false;
    // Octree
    FNavDebugDataSimple_Values ShowOctree;
    FNavDebugDataSimple_Values ShowOnlyOverlappingOctree;
    int32 ShowOctreeDepth = 0;
    // Air tiles
    FNavDebugDataSimple_Values AirTiles_ShowNavigatableOctreeTiles;
    FNavDebugDataSimple_Values AirTiles_ShowCornerTiles;
    FNavDebugDataSimple_Values AirTiles_ShowNavigatableOctreeTileConnections;
    FNavDebugDataSimple_Values AirTiles_ShowGroundToAirTileConnections;
    FNavDebugDataSimple_Values AirTiles_ShowAirToGroundTileConnections;
    FNavDebugDataSimple_Values AirTiles_ShowAirBorderTiles;
    FNavDebugDataSimple_Values AirTiles_ShowAirGridTileConnections;
    FNavDebugDataSimple_Values AirTiles_ShowAirGridTileAirConnections;
    FNavDebugDataSimple_Values AirTiles_ShowNeighborBorderAirTiles;
    FNavDebugDataSimple_Values AirTiles_ShowAirTileToGroundFlowField;
    // First pass
    FNavDebugDataSimple_Values FirstPass_ShowOverlappingOctreeTiles;
    FNavDebugDataSimple_Values FirstPass_ShowNonOverlappingOctreeTiles;
    // Second pass
    FNavDebugData_TileData SecondPass_FoundImpactPoint;
    FNavDebugData_TileData SecondPass_FoundImpactPointOppositeNormal;
    FNavDebugData_TileData SecondPass_FoundImpactPointWrongTile;
    FNavDebugData_TileData SecondPass_NoImpactPoint;
    FNavDebugData_TileData SecondPass_IsOverlapping;
    // Third pass
    FNavDebugData_TileData ThirdPass_ShowImpactPoints;
    FNavDebugData_TileData ThirdPass_FoundImpactPointOppositeNormal;
    FNavDebugData_TileData ThirdPass_FoundImpactPointWrongTile;
    FNavDebugData_TileData ThirdPass_NoImpactPoint;
    FNavDebugData_TileData ThirdPass_IsOverlappingNeighborGrid;
    FNavDebugData_TileData ThirdPass_NeighborGrid_ImpactPoints;
    FNavDebugData_TileData ThirdPass_NeighborGrid_ImpactPointsOppositeNormal;
    FNavDebugData_TileData ThirdPass_NeighborGrid_ImpactPointsWrongTile;
    FNavDebugData_TileData ThirdPass_NeighborGrid_NoImpactPoints;
    // Fourth pass
    FNavDebugData_TileData FourthPass_ShowImpactPoints;
    FNavDebugData_TileData FourthPass_NeighborGrid_ShowImpactPoints;
    FNavDebugData_TileData FourthPass_NeighborGrid_ShowSortedImpactPoints;
    bool ShowMainGridNeighborTiles = false;
    // Fifth pass
    FNavDebugData_TileData FifthPass_ShowImpactPoints;
    FNavDebugData_TileData FifthPass_ShowWalkableTiles;
    FNavDebugData_TileData FifthPass_ShowClimbableTiles;
    FNavDebugData_TileData FifthPass_ShowHangingTiles;
    FNavDebugData_TileData FifthPass_NeighborGrid_ShowImpactPoints;
    FNavDebugData_TileData FifthPass_NeighborGrid_ShowWalkableTiles;
    FNavDebugData_TileData FifthPass_NeighborGrid_ShowClimbableTiles;
    FNavDebugData_TileData FifthPass_NeighborGrid_ShowHangingTiles;
    // Sixth pass
    FNavDebugData_TileData SixthPass_ShowAllWalkableTiles;
    FNavDebugData_TileData SixthPass_ShowWalkableTiles;
    FNavDebugData_TileData SixthPass_ShowUnwalkableTiles;
    FNavDebugData_TileData SixthPas_NeighborGrids_ShowAllWalkableTiles;
    FNavDebugData_TileData SixthPass_NeighborGrid_ShowWalkableTiles;
    FNavDebugData_TileData SixthPass_NeighborGrid_ShowUnwalkableTiles;
    // Seventh pass
    int32 UseImpactPointIndex = 0;
    int32 ShowTraceTestTry = 0;
    FNavDebugData_TileData SeventhPass_TraceTest;
    FNavDebugData_TileData SeventhPass_TraceOverlapTest;
    FNavDebugData_TileData SeventhPass_ShowResult;
    FNavDebugData_TileData SeventhPass_ShowAllProcessedTiles;
    FNavDebugData_TileData SeventhPass_TileTraceComplexity;
    FNavDebugData_TileData SeventhPass_ShowWalkableTiles;
    FNavDebugData_TileData SeventhPass_ShowClimbableTiles;
    FNavDebugData_TileData SeventhPass_NeighborGrid_ShowClimbableTiles;
    FNavDebugData_TileData SeventhPass_ShowStillOverlappingTiles;
    FNavDebugData_TileData SeventhPass_ShowFoundImpactPointWrongTile;
    FNavDebugData_TileData SeventhPass_NeighborGrid_ShowAllProcessedTiles;
    FNavDebugData_TileData SeventhPass_NeighborGrid_ShowWalkableTiles;
    FNavDebugData_TileData SeventhPass_NeighborGrid_ShowStillOverlappingTiles;
    FNavDebugData_TileData SeventhPass_NeighborGrid_ShowFoundImpactPointWrongTile;
    // Walk and climb tests
    int32 ShowTraceStep = 0;
    FNavDebugData_TileData ShowWalkToAlgorithm;
    FNavDebugData_TileData ShowSelectedTiles;
    TObjectPtr<AActor> StartTile;
    int32 UseImpactPointIndexStartTile = 0;
    TObjectPtr<AActor> EndTile;
    int32 UseImpactPointIndexEndTile = -1;
    FNavDebugDataSimple_Values Show_ClimbToAlgorithm;
    // Eighth pass
    FNavDebugDataSimple_Values EighthPass_ShowGroundConnections;
    FNavDebugDataSimple_Values EighthPass_ShowGroundConnectionPoints;
    FNavDebugDataSimple_Values EighthPass_ShowClimbingConnections;
    FNavDebugDataSimple_Values EighthPass_ShowClimbingConnectionPoints;
    FNavDebugDataSimple_Values EighthPass_ShowClimbingTraces;
    FNavDebugDataSimple_Values EighthPass_ShowGroundAndAirConnections;
    FNavDebugData_TileData EighthPass_ShowOneWayConnections;
    float HeightOffsetForConnectionLines = 50.0f;
    // Ninth pass
    FNavDebugData_TileData NinthPass_ShowFloodFill;
    TMap<int32, FColor> FloodFillColors;
    FNavDebugDataSimple_Values NinthPass_ShowBorderTiles;
    // Memory and performance
    bool ShowNavMemory = false;
    bool RefreshPerformanceTrackers = false;
    TMap<FName, bool> PerformanceTrackers;
};
