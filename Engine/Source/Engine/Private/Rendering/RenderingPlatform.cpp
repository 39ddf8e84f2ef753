/*
 * Holds rendering settings for use at run time: console variables with their defaults, a vendor
 * name and an atomic frame pace. Each console variable registers under its quoted name when its
 * static object is constructed, so code elsewhere finds it through the console manager and not
 * through these file-local objects.
 */
#include "Rendering/RenderingPlatform.h"

#include "HAL/IConsoleManager.h"

#include <atomic>

// Outside the unnamed namespace, so other files can refer to it directly; it starts empty.
FString GRHIVendorName;

namespace
{
// Atomic so that one thread can set the pace while another reads it. It starts at 0, the same
// value that negative requests end up as.
std::atomic<int32> GFramePace{0};

// The default of 4 selects TSR. Unlike the variables below, this one is flagged for reading on the
// rendering thread too.
TAutoConsoleVariable<int32> CVarAntiAliasingMethod(TEXT("r.AntiAliasingMethod"), 4,
                                                   TEXT("Selects the anti-aliasing method: 0 none, 1 FXAA, 2 TAA, 3 MSAA, 4 TSR, 5 SMAA."),
                                                   ECVF_RenderThreadSafe);
TAutoConsoleVariable<float> CVarScreenPercentage(TEXT("r.ScreenPercentage"), 100.0f,
                                                 TEXT("The percentage of the output resolution the scene is rendered at."), ECVF_Default);
TAutoConsoleVariable<int32> CVarFullScreenMode(TEXT("r.FullScreenMode"), 1,
                                               TEXT("Fullscreen mode: 0 exclusive fullscreen, 1 windowed fullscreen, 2 windowed."), ECVF_Default);
TAutoConsoleVariable<int32> CVarVSync(TEXT("r.VSync"), 0, TEXT("0: VSync is disabled, 1: VSync is enabled."), ECVF_Default);
TAutoConsoleVariable<int32> CVarGTSyncType(TEXT("r.GTSyncType"), 0,
                                           TEXT("How the game thread syncs with the rendering thread and the GPU: 0, 1 or 2."), ECVF_Default);
// The default of 33.3 ms corresponds to about 30 frames per second.
TAutoConsoleVariable<float> CVarFrameTimeBudget(TEXT("r.DynamicRes.FrameTimeBudget"), 33.3f,
                                                TEXT("Frame's time budget in milliseconds for dynamic resolution."), ECVF_Default);
TAutoConsoleVariable<int32> CVarRayTracing(TEXT("r.RayTracing.Enable"), 1, TEXT("Whether ray tracing is enabled at run time."), ECVF_Default);
TAutoConsoleVariable<float> CVarCullingAngle(TEXT("r.RayTracing.Culling.Angle"), 1.0f, TEXT("Culling angle of ray-traced objects, degrees."), ECVF_Default);
TAutoConsoleVariable<float> CVarCullingRadius(TEXT("r.RayTracing.Culling.Radius"), 10000.0f, TEXT("Culling radius of ray-traced objects."), ECVF_Default);
TAutoConsoleVariable<int32> CVarAcceptFirstHit(TEXT("r.RayTracing.Shadows.AcceptFirstHit"), 0,
                                               TEXT("Whether shadow rays end at the first hit."), ECVF_Default);
TAutoConsoleVariable<int32> CVarLumenLightingMode(TEXT("r.Lumen.HardwareRayTracing.LightingMode"), 0,
                                                  TEXT("Lighting mode of Lumen's hardware ray tracing: 0, 1 or 2."), ECVF_Default);
TAutoConsoleVariable<int32> CVarMegaLightsSamples(TEXT("r.MegaLights.NumSamplesPerPixel"), 4, TEXT("MegaLights samples per pixel."), ECVF_Default);
TAutoConsoleVariable<int32> CVarLumenReflections(TEXT("r.Lumen.Reflections.HardwareRayTracing"), 1,
                                                 TEXT("Whether Lumen's reflections use hardware ray tracing."), ECVF_Default);
TAutoConsoleVariable<int32> CVarStaticMeshWPO(TEXT("r.RayTracing.Geometry.StaticMeshes.WPO"), 1,
                                              TEXT("World position offset of static meshes in ray tracing."), ECVF_Default);
// The name is a negative: 0 leaves binaural spatialization on, and 1 turns it off.
TAutoConsoleVariable<int32> CVarDisableBinaural(TEXT("au.DisableBinauralSpatialization"), 0,
                                                TEXT("Disables binaural spatialization."), ECVF_Default);
}

void FPlatformRHIFramePacer::SetFramePace(int32 FramePace)
{
    // Negative paces are stored as 0, so -1 reads back as 0 and 60 as 60. Relaxed order is enough
    // because the number stands alone and no other data is published with it.
    GFramePace.store(FramePace < 0 ? 0 : FramePace, std::memory_order_relaxed);
}

int32 FPlatformRHIFramePacer::GetFramePace()
{
    return GFramePace.load(std::memory_order_relaxed);
}
