/*
 * Defines the ld console variables for debug text, exposure and depth of field, and a helper that
 * prints on-screen text. The components shown read the debug and depth of field switches on the
 * game thread each tick, so a change takes effect without a restart.
 */
#include "LD_ConsoleVariables.h"

#include "Engine/Engine.h"

namespace LightDirectorConsole
{
TAutoConsoleVariable<int32> CVarDebugTracking(
    TEXT("ld.DebugTracking"), 0,
    TEXT("If 1, draws debug info for the LightDirector tracking source (tracked location, ground query) and target followers (target vs current location)."));
TAutoConsoleVariable<int32> CVarOverridePostProcessExposure(TEXT("ld.OverridePostProcessExposure"), 0,
                                                            TEXT("If 1, LightDirector overrides exposure (MinEV100/MaxEV100) every frame."));
TAutoConsoleVariable<float> CVarExposureMinEV100(TEXT("ld.ExposureMinEV100"), -2.0f, TEXT("Min EV100 used when ld.OverridePostProcessExposure=1."));
TAutoConsoleVariable<float> CVarExposureMaxEV100(TEXT("ld.ExposureMaxEV100"), -2.0f, TEXT("Max EV100 used when ld.OverridePostProcessExposure=1."));
TAutoConsoleVariable<int32> CVarDisableDOF(
    TEXT("ld.DisableDOF"), 0,
    TEXT("If 1, LightDirector stops overriding DOF focal distance and sensor width. Other post-process sources may still apply DOF."));

void ShowDebugText(const void* Key, const FString& Text)
{
    // The key makes a new message replace the caller's previous one, and a display time of 0 lasts
    // one frame, so callers repeat it each tick.
    if (GEngine) GEngine->AddOnScreenDebugMessage(static_cast<uint64>(reinterpret_cast<uintptr_t>(Key)), 0.0f, FColor::White, Text);
}
}
