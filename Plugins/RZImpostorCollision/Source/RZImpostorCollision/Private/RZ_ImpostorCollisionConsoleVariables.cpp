/*
 * Registers one console switch for debug drawing, which is off by default.
 */
#include "RZ_ImpostorCollisionConsoleVariables.h"

namespace RZ_ImpostorCollisionCVars
{
TAutoConsoleVariable<bool> DrawDebug(TEXT("ImpostorCollision.DrawDebug"), false, TEXT("Enable to draw debug info for grid query box."),
                                     ECVF_Default);
}
