/*
 * Registers the RZ.FogOfWar.RevealFogOfWar console variable and binds it to a plain bool that
 * other code reads directly.
 */
#include "RZ_FogOfWarConsoleVariables.h"

#include "HAL/IConsoleManager.h"

namespace RZ_FogOfWarCVars
{
bool bRevealFogOfWar = false;

namespace
{
FAutoConsoleVariableRef CVarRevealFogOfWar(TEXT("RZ.FogOfWar.RevealFogOfWar"), bRevealFogOfWar,
                                           TEXT("If true, the entire fog of war will be revealed."), ECVF_Default);
}
}
