/*
 * Checks what the spawning module registers with the engine against tables written out by hand:
 * its console variables, its module entry and its log categories. The rows are plain data, and
 * shared helpers look up the live objects and compare. No game world is started here.
 */
#include "CoreMinimal.h"
#include "TarnwickRecordTesting.h"

#include <gtest/gtest.h>

#include <vector>

#include <cctype>
#include <typeinfo>

using namespace TarnwickRecordTesting;

namespace
{
// Defaults are given as text. The spawning fixture's SetUp assigns the same values as numbers
// (30000, 1, -1, 2.0, 10.0, false), so a changed default has to be changed there too.
const FConsoleRow GRZDynamicSpawningRows[] = {
    {"RZ.ProximitySpawnManager.CellSize", EConsoleKind::Int, "30000", ECVF_Default, true, "Size of each cell in the proximity spawn manager's grid."},
    {"RZ.ProximitySpawnManager.CellSampleRadius", EConsoleKind::Int, "1", ECVF_Default, true, "Radius in cells around the player that the proximity spawn manager will sample for spawning."},
    {"RZ.ProximitySpawnManager.MaxSpawnAttemptsPerCell", EConsoleKind::Int, "-1", ECVF_Default, true, "Maximum number of spawn attempts per cell when filling with actors."},
    {"RZ.ProximitySpawning.UpdateIntervalSeconds", EConsoleKind::Float, "5.0", ECVF_Default, true, "How often the proximity spawning subsystem updates which actors should be spawned based on player proximity."},
    {"RZ.ProximitySpawning.Budget.StallCheckInterval", EConsoleKind::Float, "2.0", ECVF_Default, true, "How often the budget subsystem checks for stalled cell budget requests."},
    {"RZ.ProximitySpawning.Budget.StuckRequestThreshold", EConsoleKind::Float, "10.0", ECVF_Default, true, "Cell budget requests still pending after this many seconds are considered stuck."},
    {"RZ.ProximitySpawning.Budget.DropStuckRequests", EConsoleKind::Bool, "false", ECVF_Default, true, "If true, stuck cell budget requests are finalized instead of only being logged."},
};

}

TW_CONSOLE_RECORD_TABLE_TESTS(RZDynamicSpawning, RZDynamicSpawningRecords, GRZDynamicSpawningRows)

TEST(RZDynamicSpawningRecords, TheModuleIsRegisteredAsADefaultModule)
{
    IModuleInterface* Module = ExpectModuleRegistered("RZDynamicSpawning");
    // A fatal check, because the next two lines dereference the pointer.
    ASSERT_NE(Module, nullptr);
    EXPECT_FALSE(Module->IsGameModule());
    // typeid on the dereferenced pointer gives the dynamic type, so a class derived from
    // FDefaultModuleImpl would fail here too.
    EXPECT_TRUE(typeid(*Module) == typeid(FDefaultModuleImpl));
}

TEST(RZDynamicSpawningRecords, LogCategoriesStartAtLogAndCompileUpToVeryVerbose)
{
    // Spelling matters: the first category has no underscore after RZ, while the others do.
    const FLogCategoryRow Rows[] = {
    {"LogRZActorSpawnHandler", ELogVerbosity::Log, 1},
    {"LogRZ_ActorArchetypeSettings", ELogVerbosity::Log, 1},
    {"LogRZ_ActorRecord", ELogVerbosity::Log, 1},
    {"LogRZ_BudgetScaler", ELogVerbosity::Log, 1},
    {"LogRZ_DynamicSpawningBlueprintFunctionLibrary", ELogVerbosity::Log, 1},
    {"LogRZ_ProximitySpawnManager", ELogVerbosity::Log, 1},
    {"LogRZ_SpatialBudgetSubsystem", ELogVerbosity::Log, 1},
    {"LogRZ_SpatialSpawnResolverSubsystem", ELogVerbosity::Log, 1},
    {"LogRZ_SpawnActorHandlerWorldSubsystem", ELogVerbosity::Log, 1},
    };
    for (const FLogCategoryRow& Row : Rows)
    {
        ExpectLogCategoryAsInTable(Row);
    }
}
