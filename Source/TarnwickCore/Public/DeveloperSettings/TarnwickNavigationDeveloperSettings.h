#pragma once

#include "Containers/Map.h"
#include "CoreMinimal.h"
#include "Engine/DeveloperSettings.h"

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
};
