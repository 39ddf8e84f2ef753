#include "DeveloperSettings/TarnwickNavigationDeveloperSettings.h"

#include "UObject/ReflectionBuilder.h"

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
    .Function("Get", &ThisClass::Get, FUNC_BlueprintCallable | FUNC_Static);

UTarnwickNavigationDeveloperSettings::UTarnwickNavigationDeveloperSettings()
{
    SectionName = FName(TEXT("Purro Navigation"));
}

const UTarnwickNavigationDeveloperSettings* UTarnwickNavigationDeveloperSettings::Get()
{
    return Cast<UTarnwickNavigationDeveloperSettings>(StaticClass()->GetDefaultObject(true));
}
