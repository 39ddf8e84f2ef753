#pragma once

#include "CoreMinimal.h"

// Bound to "RZ.FogOfWar.RevealFogOfWar": console and configuration changes write it directly.
namespace RZ_FogOfWarCVars
{
// When true, the entire fog of war is revealed.
extern bool bRevealFogOfWar;
}
