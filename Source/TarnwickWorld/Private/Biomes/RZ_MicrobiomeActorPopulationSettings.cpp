/*
 * Registers a populator entry that extends a base entry with a density, and the settings class
 * holding Populators; both properties are editable but not exposed to Blueprint.
 */
#include "Biomes/RZ_MicrobiomeActorPopulationSettings.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FRZ_MicrobiomePopulatorEntry)
    .Super<FRZ_PopulatorArchetypeEntry>()
    .Property("ActorsPerKilometerSquared", &FRZ_MicrobiomePopulatorEntry::ActorsPerKilometerSquared, CPF_Edit);
IMPLEMENT_CLASS(URZ_MicrobiomeActorPopulationSettings).Property("Populators", &ThisClass::Populators, CPF_Edit);
