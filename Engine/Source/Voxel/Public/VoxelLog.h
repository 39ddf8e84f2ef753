#pragma once

#include "HAL/IConsoleManager.h"
#include "Logging/LogMacros.h"

DECLARE_LOG_CATEGORY_EXTERN(LogVoxel, Log, All);

// The terrain kit's switches.
// "voxel.HoldNewStates": while not 0, voxel worlds start and advance no new state (mesh, collision,
// navigation); the layers themselves (and so queries and traces) follow stamp edits at once.
extern TAutoConsoleVariable<int32> CVarVoxelHoldNewStates;
// "voxel.FreezeCamera": while not 0, voxel worlds keep building around the view they last saw.
extern TAutoConsoleVariable<int32> CVarVoxelFreezeCamera;
