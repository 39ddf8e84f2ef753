#include "DeveloperSettings/TarnwickNavigationDeveloperSettings.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FNavDebugData_Values)
    .Property("Color", &FNavDebugData_Values::Color, CPF_Config | CPF_Edit | CPF_BlueprintVisible)
    .Property("Thickness", &FNavDebugData_Values::Thickness, CPF_Config | CPF_Edit | CPF_BlueprintVisible)
    .Property("SizeMultiplier", &FNavDebugData_Values::SizeMultiplier, CPF_Config | CPF_Edit | CPF_BlueprintVisible);

IMPLEMENT_STRUCT(FNavDebugDataSimple_Values)
    .Property("Show", &FNavDebugDataSimple_Values::Show, CPF_Edit | CPF_BlueprintVisible)
    .Property("DebugData", &FNavDebugDataSimple_Values::DebugData, CPF_Edit | CPF_BlueprintVisible);

IMPLEMENT_STRUCT(FNavDebugData_TileData)
    .Property("ShowTiles", &FNavDebugData_TileData::ShowTiles, CPF_Edit | CPF_BlueprintVisible)
    .Property("TileColor", &FNavDebugData_TileData::TileColor, CPF_Edit | CPF_BlueprintVisible)
    .Property("ShowImpactPoints", &FNavDebugData_TileData::ShowImpactPoints, CPF_Edit | CPF_BlueprintVisible)
    .Property("ImpactPointsColor", &FNavDebugData_TileData::ImpactPointsColor, CPF_Edit | CPF_BlueprintVisible)
    .Property("ShowImpactPointArrows", &FNavDebugData_TileData::ShowImpactPointArrows, CPF_Edit | CPF_BlueprintVisible)
    .Property("ImpactPointArrowColor", &FNavDebugData_TileData::ImpactPointArrowColor, CPF_Edit | CPF_BlueprintVisible)
    .Property("ShowNormals", &FNavDebugData_TileData::ShowNormals, CPF_Edit | CPF_BlueprintVisible)
    .Property("NormalColor", &FNavDebugData_TileData::NormalColor, CPF_Edit | CPF_BlueprintVisible)
    .Property("ShowNormalArrows", &FNavDebugData_TileData::ShowNormalArrows, CPF_Edit | CPF_BlueprintVisible)
    .Property("NormalArrowColor", &FNavDebugData_TileData::NormalArrowColor, CPF_Edit | CPF_BlueprintVisible)
    .Property("ShowTraces", &FNavDebugData_TileData::ShowTraces, CPF_Edit | CPF_BlueprintVisible)
    .Property("TraceColor", &FNavDebugData_TileData::TraceColor, CPF_Edit | CPF_BlueprintVisible);

IMPLEMENT_STRUCT(FNavCostConfig)
    .Property("DefaultSurfaceCost", &FNavCostConfig::DefaultSurfaceCost, CPF_Config | CPF_Edit)
    .Property("BorderTileCost", &FNavCostConfig::BorderTileCost, CPF_Config | CPF_Edit)
    .Property("ClimbableTileCost", &FNavCostConfig::ClimbableTileCost, CPF_Config | CPF_Edit)
    .Property("SurfaceBaseCosts", &FNavCostConfig::SurfaceBaseCosts, CPF_Config | CPF_Edit)
    .Property("TileDirectionsConsideredAsOpenArea", &FNavCostConfig::TileDirectionsConsideredAsOpenArea, CPF_Config | CPF_Edit)
    .Property("DirectionCosts", &FNavCostConfig::DirectionCosts, CPF_Config | CPF_Edit)
    .Property("MinVerticalFactor", &FNavCostConfig::MinVerticalFactor, CPF_Config | CPF_Edit)
    .Property("MinZDistanceToAcknowledge", &FNavCostConfig::MinZDistanceToAcknowledge, CPF_Config | CPF_Edit);

IMPLEMENT_CLASS(UTarnwickNavigationDeveloperSettings)
    .Config("TarnwickNavigation")
    .DefaultConfig()
    .Property("NavCostConfig", &ThisClass::NavCostConfig, CPF_Config | CPF_Edit)
    .Property("SurfaceAnalyzeWorkerStartPoolCount", &ThisClass::SurfaceAnalyzeWorkerStartPoolCount, CPF_Config | CPF_Edit)
    .Property("WorldGridTaskWorkerStartPoolCount", &ThisClass::WorldGridTaskWorkerStartPoolCount, CPF_Config | CPF_Edit)
    .Property("NavigationInvokerGenerationRadius", &ThisClass::NavigationInvokerGenerationRadius, CPF_Config | CPF_Edit)
    .Property("NavigationInvokerRemovalRadius", &ThisClass::NavigationInvokerRemovalRadius, CPF_Config | CPF_Edit)
    .Property("VoxelLandscapeNavigationInvokerRadius", &ThisClass::VoxelLandscapeNavigationInvokerRadius, CPF_Config | CPF_Edit)
    .Property("VoxelLandscapeCollisionInvokerRadius", &ThisClass::VoxelLandscapeCollisionInvokerRadius, CPF_Config | CPF_Edit)
    .Property("PathDirectionDegreeSensitivity", &ThisClass::PathDirectionDegreeSensitivity, CPF_Config | CPF_Edit)
    .Property("MarkCountUntilTileRemoval", &ThisClass::MarkCountUntilTileRemoval, CPF_Config | CPF_Edit)
    .Property("StuckTeleportTimeThreshold", &ThisClass::StuckTeleportTimeThreshold, CPF_Config | CPF_Edit)
    .Property("MaxAStarLoops", &ThisClass::MaxAStarLoops, CPF_Config | CPF_Edit)
    .Property("PopulateClosedSet", &ThisClass::PopulateClosedSet, CPF_Config | CPF_Edit)
    .Property("Use2DHeuristics", &ThisClass::Use2DHeuristics, CPF_Config | CPF_Edit)
    .Property("PreallocateEstimations", &ThisClass::PreallocateEstimations, CPF_Config | CPF_Edit)
    .Property("EnablePurroNav", &ThisClass::EnablePurroNav, CPF_Config | CPF_Edit)
    .Property("LoadedGrids", &ThisClass::LoadedGrids, CPF_Config | CPF_Edit)
    .Property("NonOverlappingOctreeTiles", &ThisClass::NonOverlappingOctreeTiles, CPF_Config | CPF_Edit)
    .Property("OverlappingOctreeTiles", &ThisClass::OverlappingOctreeTiles, CPF_Config | CPF_Edit)
    .Property("OverlappingNeighboringTiles", &ThisClass::OverlappingNeighboringTiles, CPF_Config | CPF_Edit)
    .Property("NavigatableOctreeTileConnections", &ThisClass::NavigatableOctreeTileConnections, CPF_Config | CPF_Edit)
    .Property("GroundConnections", &ThisClass::GroundConnections, CPF_Config | CPF_Edit)
    .Property("GroundConnectionPoints", &ThisClass::GroundConnectionPoints, CPF_Config | CPF_Edit)
    .Property("ClimbingConnections", &ThisClass::ClimbingConnections, CPF_Config | CPF_Edit)
    .Property("ClimbingTraces", &ThisClass::ClimbingTraces, CPF_Config | CPF_Edit)
    .Property("ClimbingConnectionPoints", &ThisClass::ClimbingConnectionPoints, CPF_Config | CPF_Edit)
    .Property("GroundAndAirConnections", &ThisClass::GroundAndAirConnections, CPF_Config | CPF_Edit)
    .Property("GroundToAirTileConnections", &ThisClass::GroundToAirTileConnections, CPF_Config | CPF_Edit)
    .Property("AirToGroundTileConnections", &ThisClass::AirToGroundTileConnections, CPF_Config | CPF_Edit)
    .Property("NavigatableOctreeTiles", &ThisClass::NavigatableOctreeTiles, CPF_Config | CPF_Edit)
    .Property("OctreeCornerTiles", &ThisClass::OctreeCornerTiles, CPF_Config | CPF_Edit)
    .Property("AirGridTileConnections", &ThisClass::AirGridTileConnections, CPF_Config | CPF_Edit)
    .Property("AirGridTileAirConnections", &ThisClass::AirGridTileAirConnections, CPF_Config | CPF_Edit)
    .Property("NeighborBorderAirTiles", &ThisClass::NeighborBorderAirTiles, CPF_Config | CPF_Edit)
    .Property("AirTileToGroundFlowField", &ThisClass::AirTileToGroundFlowField, CPF_Config | CPF_Edit)
    .Property("AirBorderTiles", &ThisClass::AirBorderTiles, CPF_Config | CPF_Edit)
    .Property("ClimbToAlgorithm", &ThisClass::ClimbToAlgorithm, CPF_Config | CPF_Edit)
    .Function("Get", &ThisClass::Get, FUNC_BlueprintCallable | FUNC_Static);

UTarnwickNavigationDeveloperSettings::UTarnwickNavigationDeveloperSettings()
{
    SectionName = FName(TEXT("Purro Navigation"));
}

const UTarnwickNavigationDeveloperSettings* UTarnwickNavigationDeveloperSettings::Get()
{
    return Cast<UTarnwickNavigationDeveloperSettings>(StaticClass()->GetDefaultObject(true));
}
