/*
 * Declares the plugin's log categories so that output can be filtered by source; each needs
 * exactly one matching DEFINE_LOG_CATEGORY in a source file to link.
 */
#pragma once

#include "Logging/LogMacros.h"

/* With Log as the default verbosity, Verbose messages stay hidden until the category is raised at
   run time; All strips no level at compile time. */
DECLARE_LOG_CATEGORY_EXTERN(LogRZActorSpawnHandler, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogRZ_ActorArchetypeSettings, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogRZ_ActorRecord, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogRZ_BudgetScaler, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogRZ_DynamicSpawningBlueprintFunctionLibrary, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogRZ_ProximitySpawnManager, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogRZ_SpatialBudgetSubsystem, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogRZ_SpatialSpawnResolverSubsystem, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogRZ_SpawnActorHandlerWorldSubsystem, Log, All);
