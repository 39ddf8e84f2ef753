#pragma once

#include "HAL/IConsoleManager.h"

// The light director's console variables ("ld.").
namespace LightDirectorConsole
{
extern TAutoConsoleVariable<int32> CVarDebugTracking;
extern TAutoConsoleVariable<int32> CVarOverridePostProcessExposure;
extern TAutoConsoleVariable<float> CVarExposureMinEV100;
extern TAutoConsoleVariable<float> CVarExposureMaxEV100;
extern TAutoConsoleVariable<int32> CVarDisableDOF;

// The debug output the director's texts go to (on screen, one line per key).
void ShowDebugText(const void* Key, const FString& Text);
}
