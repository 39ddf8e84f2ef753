#pragma once

#include "CoreMinimal.h"
#include "HAL/IConsoleManager.h"

// Console control of the game clock. The defaults force nothing: the clock actor acts only when a
// new value is set.
namespace RZ_TimeOfDayCVars
{
extern TAutoConsoleVariable<float> Hour;           // "tw.time.hour"
extern TAutoConsoleVariable<float> TimeSpeedScale; // "tw.time.timespeedscale"
}
