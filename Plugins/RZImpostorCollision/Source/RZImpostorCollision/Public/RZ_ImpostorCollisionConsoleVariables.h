#pragma once

#include "CoreMinimal.h"
#include "HAL/IConsoleManager.h"

namespace RZ_ImpostorCollisionCVars
{
// "ImpostorCollision.DrawDebug": draw the impostor collision pool's grid query box.
extern TAutoConsoleVariable<bool> DrawDebug;
}
