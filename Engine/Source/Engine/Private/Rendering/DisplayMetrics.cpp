/*
 * Serves display metrics and screen resolutions from process-wide values that callers set, rather
 * than from the operating system. Both live in function-local statics built on first use: the
 * metrics start with one primary 1920x1080 monitor, the resolution list starts empty.
 */
#include "Rendering/DisplayMetrics.h"

namespace
{
FDisplayMetrics MakeDefaultMetrics()
{
    FDisplayMetrics Metrics;
    Metrics.MonitorInfo.Add({TEXT("Primary"), 1920, 1080, true});
    return Metrics;
}

FDisplayMetrics& FakeMetrics()
{
    static FDisplayMetrics Metrics = MakeDefaultMetrics();
    return Metrics;
}

FScreenResolutionArray& FakeResolutions()
{
    static FScreenResolutionArray Resolutions;
    return Resolutions;
}
}

void FDisplayMetrics::RebuildDisplayMetrics(FDisplayMetrics& OutMetrics)
{
    OutMetrics = FakeMetrics();
}

void FDisplayMetrics::SetFake(const FDisplayMetrics& Metrics)
{
    FakeMetrics() = Metrics;
}

void FDisplayMetrics::ResetFake()
{
    FakeMetrics() = MakeDefaultMetrics();
    FakeResolutions().Reset();
}

bool RHIGetAvailableResolutions(FScreenResolutionArray& OutResolutions, bool bIgnoreRefreshRate)
{
    OutResolutions.Reset();
    for (const FScreenResolutionRHI& Mode : FakeResolutions())
    {
        // With refresh rates ignored, each size keeps one entry, at its first place in the list
        // and with its highest rate: 1920x1080 at 60 and then at 144 gives a single entry at 144.
        FScreenResolutionRHI* Same = bIgnoreRefreshRate ? OutResolutions.FindByPredicate([&](const FScreenResolutionRHI& Kept) {
            return Kept.Width == Mode.Width && Kept.Height == Mode.Height;
        })
                                                        : nullptr;
        if (!Same) OutResolutions.Add(Mode);
        else Same->RefreshRate = FMath::Max(Same->RefreshRate, Mode.RefreshRate);
    }
    return OutResolutions.Num() > 0;
}

void RHISetFakeAvailableResolutions(const FScreenResolutionArray& Resolutions)
{
    FakeResolutions() = Resolutions;
}
