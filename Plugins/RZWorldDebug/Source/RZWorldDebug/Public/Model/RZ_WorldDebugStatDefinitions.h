#pragma once

// The statistics-table templates, each built once on its accessor's first call (a function-local
// static) and read-only afterwards, and the registry of the fourteen layer tables the statistics
// capture copies into every rebuild.

#include "Model/RZ_WorldDebugRegistry.h"
#include "Model/RZ_WorldDebugStats.h"

// The shared placement-shortfall comparison `Placement` of Numerator against Denominator: 0 or less
// Error, below 0.5 Warning, below 1 Notice, else Healthy.
FRZ_WorldDebugStatRule PlacementShortfallRule(FName Numerator, FName Denominator);

// The layer tables.
const FRZ_WorldDebugStatGroup& LocationsStatGroup();
const FRZ_WorldDebugStatGroup& MicroBiomesStatGroup();
const FRZ_WorldDebugStatGroup& PCGStatGroup();
const FRZ_WorldDebugStatGroup& PopulationStatGroup();
const FRZ_WorldDebugStatGroup& ConstructionStatGroup();
const FRZ_WorldDebugStatGroup& FoliageReplacementStatGroup();
const FRZ_WorldDebugStatGroup& ReplicationStatGroup();
const FRZ_WorldDebugStatGroup& PlayersStatGroup();
const FRZ_WorldDebugStatGroup& CampsitesStatGroup();
const FRZ_WorldDebugStatGroup& SpawnpointsStatGroup();
const FRZ_WorldDebugStatGroup& IdentitiesStatGroup();
const FRZ_WorldDebugStatGroup& CavesStatGroup();
const FRZ_WorldDebugStatGroup& StreamsStatGroup();
const FRZ_WorldDebugStatGroup& PathsStatGroup();

// The topic tables, filled by the capture code that takes them.
const FRZ_WorldDebugStatGroup& ContentCoverageStatGroup();
const FRZ_WorldDebugStatGroup& ContentMeshesStatGroup();
const FRZ_WorldDebugStatGroup& ContentActorsStatGroup();
const FRZ_WorldDebugStatGroup& ContentResourcesStatGroup();
const FRZ_WorldDebugStatGroup& LocationPlacementStatGroup();
const FRZ_WorldDebugStatGroup& BiomePlacementStatGroup();

TRZ_WorldDebugRegistry<FRZ_WorldDebugStatGroup>& GetWorldDebugStatGroupRegistry();
// Copies of the registered templates in Order, then Id, order.
const TArray<FRZ_WorldDebugStatGroup>& GetWorldDebugStatGroupDefinitions();
