#pragma once

#include "CoreMinimal.h"
#include "RZ_ActorArchetypeSettings.h"

// One populator of a microbiome: an archetype and how densely it lives there.
struct FRZ_MicrobiomePopulatorEntry : FRZ_PopulatorArchetypeEntry
{
    DECLARE_STRUCT(FRZ_MicrobiomePopulatorEntry)

    // Actors per square kilometre of the microbiome's share of a spawn cell.
    float ActorsPerKilometerSquared = 0.0f;
};

// The wildlife of a microbiome, read by the biome budgets of proximity spawning.
class URZ_MicrobiomeActorPopulationSettings : public URZ_ActorPopulationSettings
{
    DECLARE_CLASS(URZ_MicrobiomeActorPopulationSettings, URZ_ActorPopulationSettings)

public:
    URZ_MicrobiomeActorPopulationSettings() = default;

    TArray<FRZ_MicrobiomePopulatorEntry> Populators;
};
