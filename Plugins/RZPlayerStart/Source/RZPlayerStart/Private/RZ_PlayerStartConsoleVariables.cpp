/*
 * Registers a console switch, off by default, for the spawn flow.
 */
#include "RZ_PlayerStartConsoleVariables.h"

namespace RZ_PlayerStartCVars
{
TAutoConsoleVariable<bool> SimulateSpawnFlow(TEXT("PlayerStart.SimulateSpawnFlow"), false, TEXT("Simulate spawn flow"), ECVF_Default);
}
