#pragma once

#include "CoreMinimal.h"
#include "HAL/IConsoleManager.h"

// Debug switches of characters, cameras, navigation and AI, and of the debug displays, the world
// and the loading screen. All are held by the console registry.
namespace TarnwickDebugCVars
{
extern TAutoConsoleVariable<bool> ShowSmartObject;                // "tw.stt.ShowSmartObject"
extern TAutoConsoleVariable<float> ShowSmartObjectDistance;       // "tw.stt.ShowSmartObjectDistance"
extern TAutoConsoleVariable<bool> DebugCamera;                    // "tw.DebugCamera"
extern TAutoConsoleVariable<bool> SpringArmDebug;                 // "tw.camera.springarm.debug"
extern TAutoConsoleVariable<bool> DebugNavGrid;                   // "tw.DebugNavGrid"
extern TAutoConsoleVariable<bool> DebugMovementTrailCapsule;      // "tw.DebugMovementTrailCapsule"
extern TAutoConsoleVariable<float> DebugMovementTrailLength;      // "tw.DebugMovementTrailLength"

extern TAutoConsoleVariable<float> DebugTextDistanceRenderThreshold; // "tw.DebugText.DistanceRenderThreshold"
extern TAutoConsoleVariable<float> DebugTextDesiredPixelOffset;      // "tw.DebugText.DesiredPixelOffset"
extern TAutoConsoleVariable<bool> FoliageDrawDuplicateInstanceLocations; // "tw.foliage.DrawDuplicateInstanceLocations"
extern TAutoConsoleVariable<bool> DebugWorldBounds;               // "rz.DebugWorldBounds"
// True: the interaction library converts foliage instances in parallel even for small inputs.
extern TAutoConsoleVariable<bool> FoliageParallelFor;             // "FoliageParallelFor"
extern TAutoConsoleVariable<bool> ShowLoadingScreenReason;        // "RZ.ShowLoadingScreenReason"
}
