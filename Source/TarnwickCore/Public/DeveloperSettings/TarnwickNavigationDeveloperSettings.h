#pragma once

#include "Containers/Map.h"
#include "CoreMinimal.h"
#include "Engine/DeveloperSettings.h"
#include "Math/Color.h"

// Tile costs and search heuristic values.
struct FNavCostConfig
{
    DECLARE_STRUCT(FNavCostConfig)

    float DefaultSurfaceCost = 2.0f;
    float BorderTileCost = 5.0f;
    float ClimbableTileCost = 10.0f;
    // Base cost of a tile by its dominant surface type (the ETileSurfaceType value); DefaultSurfaceCost
    // for a type without an entry.
    TMap<int32, float> SurfaceBaseCosts;
    int32 TileDirectionsConsideredAsOpenArea = 7;
    TMap<int32, float> DirectionCosts;
    float MinVerticalFactor = 0.3f;
    float MinZDistanceToAcknowledge = 50.0f;
};

// How one navigation debug view draws: its colour, line thickness and the part of a tile's size it
// covers.
struct FNavDebugData_Values
{
    DECLARE_STRUCT(FNavDebugData_Values)

    FNavDebugData_Values() = default;
    FNavDebugData_Values(FColor InColor, float InThickness, float InSizeMultiplier)
        : Color(InColor), Thickness(InThickness), SizeMultiplier(InSizeMultiplier) {}

    FColor Color = FColor(0, 0, 0, 0);
    float Thickness = 0.25f;
    float SizeMultiplier = 0.98f;
};

// A debug view that is shown or not, with how it draws.
struct FNavDebugDataSimple_Values
{
    DECLARE_STRUCT(FNavDebugDataSimple_Values)

    bool Show = false;
    FNavDebugData_Values DebugData;
};

// The views of one kind of analysed tile: the tiles, their impact points and normals (each with an
// arrow) and the traces that found them.
struct FNavDebugData_TileData
{
    DECLARE_STRUCT(FNavDebugData_TileData)

    bool ShowTiles = false;
    FNavDebugData_Values TileColor{FColor(46, 204, 113), 0.5f, 0.98f};
    bool ShowImpactPoints = false;
    FNavDebugData_Values ImpactPointsColor{FColor(46, 204, 113), 8.0f, 1.0f};
    bool ShowImpactPointArrows = false;
    FNavDebugData_Values ImpactPointArrowColor{FColor(46, 204, 113), 0.5f, 5.0f};
    bool ShowNormals = false;
    FNavDebugData_Values NormalColor{FColor(0, 255, 255), 0.2f, 10.0f};
    bool ShowNormalArrows = false;
    FNavDebugData_Values NormalArrowColor{FColor(0, 255, 255), 0.5f, 5.0f};
    bool ShowTraces = false;
    FLinearColor TraceColor = FLinearColor(0.0f, 1.0f, 0.8f, 0.8f);
};

// Project-wide grid navigation settings, configuration file "TarnwickNavigation", shown as "Purro Navigation".
class UTarnwickNavigationDeveloperSettings : public UDeveloperSettings
{
    DECLARE_CLASS(UTarnwickNavigationDeveloperSettings, UDeveloperSettings)

public:
    UTarnwickNavigationDeveloperSettings();

    // The default object; null when it is not of this class.
    static const UTarnwickNavigationDeveloperSettings* Get();

    FNavCostConfig NavCostConfig;
    int32 SurfaceAnalyzeWorkerStartPoolCount = 3;
    int32 WorldGridTaskWorkerStartPoolCount = 1;
    float NavigationInvokerGenerationRadius = 3000.0f;
    float NavigationInvokerRemovalRadius = 7000.0f;
    float VoxelLandscapeNavigationInvokerRadius = 8500.0f;
    float VoxelLandscapeCollisionInvokerRadius = 10000.0f;
    float PathDirectionDegreeSensitivity = -1.0f;
    int32 MarkCountUntilTileRemoval = 5;
    double StuckTeleportTimeThreshold = 5.0;
    int32 MaxAStarLoops = 36;
    bool PopulateClosedSet = false;
    bool Use2DHeuristics = false;
    bool PreallocateEstimations = false;
    bool EnablePurroNav = true;
    // The project defaults of the navigation debug views (UNavDebugData takes them when it is made).
    FNavDebugData_Values LoadedGrids;
    FNavDebugData_Values NonOverlappingOctreeTiles;
    FNavDebugData_Values OverlappingOctreeTiles;
    FNavDebugData_Values OverlappingNeighboringTiles;
    FNavDebugData_Values NavigatableOctreeTileConnections;
    FNavDebugData_Values GroundConnections;
    FNavDebugData_Values GroundConnectionPoints;
    FNavDebugData_Values ClimbingConnections;
    FNavDebugData_Values ClimbingTraces;
    FNavDebugData_Values ClimbingConnectionPoints;
    FNavDebugData_Values GroundAndAirConnections;
    FNavDebugData_Values GroundToAirTileConnections;
    FNavDebugData_Values AirToGroundTileConnections;
    FNavDebugData_Values NavigatableOctreeTiles;
    FNavDebugData_Values OctreeCornerTiles;
    FNavDebugData_Values AirGridTileConnections;
    FNavDebugData_Values AirGridTileAirConnections;
    FNavDebugData_Values NeighborBorderAirTiles;
    FNavDebugData_Values AirTileToGroundFlowField;
    FNavDebugData_Values AirBorderTiles;
    FNavDebugData_Values ClimbToAlgorithm;
};
