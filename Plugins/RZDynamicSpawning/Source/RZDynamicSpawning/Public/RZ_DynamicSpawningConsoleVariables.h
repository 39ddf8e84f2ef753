#pragma once

#include "CoreMinimal.h"

// Settings of proximity spawning, bound to console variables: console and configuration changes
// write these variables directly, and the spawning code reads them.
namespace RZ_DynamicSpawningCVars
{
// "RZ.ProximitySpawnManager.CellSize": edge of a grid cell in world units (cm).
extern int32 ProximitySpawnManagerCellSize;
// "RZ.ProximitySpawnManager.CellSampleRadius": cells around the player's cell that are sampled.
extern int32 ProximitySpawnManagerCellSampleRadius;
// "RZ.ProximitySpawnManager.MaxSpawnAttemptsPerCell": negative puts no cap on a cell's attempts.
extern int32 ProximitySpawnManagerMaxSpawnAttemptsPerCell;
// "RZ.ProximitySpawning.UpdateIntervalSeconds".
extern float ProximitySpawningUpdateIntervalSeconds;
// "RZ.ProximitySpawning.Budget.StallCheckInterval" (seconds).
extern float BudgetStallCheckInterval;
// "RZ.ProximitySpawning.Budget.StuckRequestThreshold" (seconds).
extern float BudgetStuckRequestThreshold;
// "RZ.ProximitySpawning.Budget.DropStuckRequests": finalize stuck requests instead of only logging them.
extern bool bBudgetDropStuckRequests;
}
