/*
 * Holds the tuning values of proximity spawning and ties each one to a console variable. The
 * spawning code reads the plain globals directly, so a new console value takes effect the next
 * time that code reads the global.
 */
#include "RZ_DynamicSpawningConsoleVariables.h"

#include "HAL/IConsoleManager.h"

namespace RZ_DynamicSpawningCVars
{
// InitializeForActorType hands this to the record grid, so a change made afterwards does not reach
// a grid that is already set up.
int32 ProximitySpawnManagerCellSize = 30000;
// A radius of 1 samples a 3 by 3 block, nine cells around each player; PopulateCellsNearPlayers
// treats a negative value as 0, the player's own cell.
int32 ProximitySpawnManagerCellSampleRadius = 1;
// A negative value means no limit and 0 allows no attempts. The limit is applied to each archetype
// group of a resolver's answer separately.
int32 ProximitySpawnManagerMaxSpawnAttemptsPerCell = -1;
float ProximitySpawningUpdateIntervalSeconds = 5.0f;
float BudgetStallCheckInterval = 2.0f;
float BudgetStuckRequestThreshold = 10.0f;
bool bBudgetDropStuckRequests = false;

namespace
{
// These objects keep a reference to the globals above, which must therefore live as long as the
// registrations do.
FAutoConsoleVariableRef CVarCellSize(TEXT("RZ.ProximitySpawnManager.CellSize"), ProximitySpawnManagerCellSize,
                                     TEXT("Size of each cell in the proximity spawn manager's grid."), ECVF_Default);
FAutoConsoleVariableRef CVarCellSampleRadius(
    TEXT("RZ.ProximitySpawnManager.CellSampleRadius"), ProximitySpawnManagerCellSampleRadius,
    TEXT("Radius in cells around the player that the proximity spawn manager will sample for spawning."), ECVF_Default);
FAutoConsoleVariableRef CVarMaxSpawnAttemptsPerCell(
    TEXT("RZ.ProximitySpawnManager.MaxSpawnAttemptsPerCell"), ProximitySpawnManagerMaxSpawnAttemptsPerCell,
    TEXT("Maximum number of spawn attempts per cell when filling with actors."), ECVF_Default);
FAutoConsoleVariableRef CVarUpdateIntervalSeconds(
    TEXT("RZ.ProximitySpawning.UpdateIntervalSeconds"), ProximitySpawningUpdateIntervalSeconds,
    TEXT("How often the proximity spawning subsystem updates which actors should be spawned based on player proximity."), ECVF_Default);
FAutoConsoleVariableRef CVarStallCheckInterval(TEXT("RZ.ProximitySpawning.Budget.StallCheckInterval"), BudgetStallCheckInterval,
                                               TEXT("How often the budget subsystem checks for stalled cell budget requests."),
                                               ECVF_Default);
FAutoConsoleVariableRef CVarStuckRequestThreshold(
    TEXT("RZ.ProximitySpawning.Budget.StuckRequestThreshold"), BudgetStuckRequestThreshold,
    TEXT("Cell budget requests still pending after this many seconds are considered stuck."), ECVF_Default);
FAutoConsoleVariableRef CVarDropStuckRequests(TEXT("RZ.ProximitySpawning.Budget.DropStuckRequests"), bBudgetDropStuckRequests,
                                              TEXT("If true, stuck cell budget requests are finalized instead of only being logged."),
                                              ECVF_Default);
}
}
