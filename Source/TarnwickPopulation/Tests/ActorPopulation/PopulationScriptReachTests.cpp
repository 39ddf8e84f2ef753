// What scripts reach of the game's population: the spawn-blocking volumes, the campsite occupants'
// and the Diraz anchor's script events, and the encounter spawner's spawn call and events.

#include "ScriptHost.h"
#include "ScriptReach.h"

#include <gtest/gtest.h>

namespace
{
// The spawn-blocking registry's three calls, the events the two occupant kinds and the Diraz
// anchor declare for scripts, and the encounter spawner's spawn and its two events.
const FScriptNameEntry PopulationNames[] = {
    {"URZ_SpawnBlockingVolumeWorldSubsystem", "RegisterSpawnBlockingVolume", EScriptName::Function},
    {"URZ_SpawnBlockingVolumeWorldSubsystem", "UnregisterSpawnBlockingVolume", EScriptName::Function},
    {"URZ_SpawnBlockingVolumeWorldSubsystem", "IsLocationBlockedForSpawning", EScriptName::Function},
    {"URZ_CampsiteOccupantSpec_ActorPerSocket", "K2_OnActorSpawned", EScriptName::Override},
    {"URZ_CampsiteOccupantSpec_SpawnIdentity", "K2_OnActorSpawned", EScriptName::Override},
    {"ARZ_CampsiteAnchorActor_Diraz", "RestoreCampfireState", EScriptName::Override},
    {"ARZ_EncounterSpawner", "SpawnEncounter", EScriptName::Function},
    {"ARZ_EncounterSpawner", "BP_OnCharacterSpawned", EScriptName::Override},
    {"ARZ_EncounterSpawner", "BP_OnEncounterFullySpawned", EScriptName::Override},
};
const FScriptReachEntry PopulationReach[] = {
    {"URZ_SpawnBlockingVolumeWorldSubsystem", "Self.RegisterSpawnBlockingVolume(null); Self.UnregisterSpawnBlockingVolume(null); bool B = Self.IsLocationBlockedForSpawning(FVector());"},
    {"ARZ_EncounterSpawner", "Self.SpawnEncounter();"},
};
}

TEST(PopulationScripts, EveryNamePopulationGivesScriptsIsReachable)
{
    EXPECT_EQ(FindNamesScriptsCannotReach(PopulationNames), TArray<FString>());
}

TEST(PopulationScripts, EveryNamePopulationGivesScriptsCompiles)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("PopulationReach"), PopulationReach));
}
