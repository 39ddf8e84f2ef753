#pragma once

#include "CoreMinimal.h"

// The displays and the fullscreen modes the renderer offers, as a fake platform: nothing is
// attached headless, so hosts and tests describe them. The default is one primary 1920 x 1080
// display and no fullscreen modes.
struct FMonitorInfo
{
    FString Name;
    int32 NativeWidth = 0;
    int32 NativeHeight = 0;
    bool bIsPrimary = false;
};

struct FDisplayMetrics
{
    int32 PrimaryDisplayWidth = 1920;
    int32 PrimaryDisplayHeight = 1080;
    TArray<FMonitorInfo> MonitorInfo;

    // The displays as they are now.
    static void RebuildDisplayMetrics(FDisplayMetrics& OutMetrics);
    // Replaces the fake displays (ResetFake puts the default back).
    static void SetFake(const FDisplayMetrics& Metrics);
    static void ResetFake();
};

// One fullscreen mode of the display.
struct FScreenResolutionRHI
{
    uint32 Width = 0;
    uint32 Height = 0;
    uint32 RefreshRate = 0;
};
using FScreenResolutionArray = TArray<FScreenResolutionRHI>;

// The fullscreen modes, collapsed to the highest refresh rate of each size when bIgnoreRefreshRate;
// false when there are none.
bool RHIGetAvailableResolutions(FScreenResolutionArray& OutResolutions, bool bIgnoreRefreshRate);
void RHISetFakeAvailableResolutions(const FScreenResolutionArray& Resolutions);
