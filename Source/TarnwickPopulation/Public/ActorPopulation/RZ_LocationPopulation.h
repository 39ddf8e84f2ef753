#pragma once

#include "CoreMinimal.h"
#include "RZ_ActorArchetypeSettings.h"
#include "RZ_LocationFragment.h"
#include "RZ_SpawnRules.h"
#include "UObject/WeakObjectPtrTemplates.h"

class URZ_Location;

// The number of actors a populator asks for: from LowerBound to UpperBound, both included.
struct FRZ_PopulatorCountRange
{
    DECLARE_STRUCT(FRZ_PopulatorCountRange)

    int32 LowerBound = 1;
    int32 UpperBound = 1;
};

// One populator of a location type: an archetype and how many of it a location holds.
struct FRZ_POIPopulatorEntry : FRZ_PopulatorArchetypeEntry
{
    DECLARE_STRUCT(FRZ_POIPopulatorEntry)

    FRZ_PopulatorCountRange CountRange;
};

// The population of a location type.
class URZ_POIActorPopulationSettings : public URZ_ActorPopulationSettings
{
    DECLARE_CLASS(URZ_POIActorPopulationSettings, URZ_ActorPopulationSettings)

public:
    URZ_POIActorPopulationSettings() = default;

    TArray<FRZ_POIPopulatorEntry> Populators;
};

// Gives a location type its population.
class URZ_PopulationDensity_LocationFragment : public URZ_LocationFragment
{
    DECLARE_CLASS(URZ_PopulationDensity_LocationFragment, URZ_LocationFragment)

public:
    URZ_PopulationDensity_LocationFragment() = default;

    // Not read by population.
    TSubclassOf<UObject> Difficulty;
    TObjectPtr<URZ_POIActorPopulationSettings> PopulationSettings;
};

// The location a location budget entry came from.
struct FRZ_Location_BudgetSourcePayload
{
    DECLARE_STRUCT(FRZ_Location_BudgetSourcePayload)

    TWeakObjectPtr<URZ_Location> Location;
};

// Budgets a cell by the locations standing in it: each populator of a location's population counts
// a number drawn from its range, the same for the same location and cell in every run. A location
// belongs to the cell whose square [min, max) holds its position.
class URZ_Location_ActorBudgetProvider : public URZ_ActorBudgetProvider
{
    DECLARE_CLASS(URZ_Location_ActorBudgetProvider, URZ_ActorBudgetProvider)

public:
    URZ_Location_ActorBudgetProvider();

    void ResolveCellBudget(FIntPoint Cell, URZ_ActorTypeSettings* ActorType, FOnProviderBudgetResolved OnResolved) override;
    // The count of one populator of the location in the cell.
    static int32 DrawCount(const FRZ_PopulatorCountRange& Range, FIntPoint Cell, const FVector& LocationPosition);
};

// Candidate transforms of a location's entries: the spatial points inside the location's bounds,
// once per matching populator.
class URZ_Location_SpawnPointResolver : public URZ_SpawnPointResolver
{
    DECLARE_CLASS(URZ_Location_SpawnPointResolver, URZ_SpawnPointResolver)

public:
    URZ_Location_SpawnPointResolver();

    void ResolveSpawnTransforms(const FRZ_SpawnTransformRequest& Request) override;
};
