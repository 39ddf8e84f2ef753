#pragma once

#include "CoreMinimal.h"

// What the renderer and the display's frame pacing would be told. Nothing is drawn: the renderer's
// console variables exist with their engine defaults ("r.AntiAliasingMethod", "r.ScreenPercentage",
// "r.FullScreenMode", "r.VSync", "r.GTSyncType", "r.DynamicRes.FrameTimeBudget",
// "r.RayTracing.Enable", the ray-tracing quality variables, "au.DisableBinauralSpatialization"),
// and the platform's frame pace is kept here.
struct FPlatformRHIFramePacer
{
    // The pace in hertz (0: the display's own).
    static void SetFramePace(int32 FramePace);
    static int32 GetFramePace();
};

// The graphics adapter's vendor name as the renderer reports it (empty headless; hosts and tests
// may set it).
extern FString GRHIVendorName;

// No rays are traced here: there is no renderer.
inline bool IsRayTracingEnabled() { return false; }
