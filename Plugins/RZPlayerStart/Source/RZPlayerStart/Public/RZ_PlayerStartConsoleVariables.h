/*
 * Declares the spawn-flow simulation switch so other source files can read it.
 */
#pragma once

#include "CoreMinimal.h"
#include "HAL/IConsoleManager.h"

namespace RZ_PlayerStartCVars
{
extern TAutoConsoleVariable<bool> SimulateSpawnFlow; // "PlayerStart.SimulateSpawnFlow"
}
