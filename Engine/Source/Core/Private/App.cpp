/*
 * Keeps process-wide application settings in file-local variables behind static FApp accessors. A
 * stop request is just a flag: RequestStop raises it, code that polls IsStopRequested has to act
 * on it, and it stays raised until ClearStopRequest. Only that flag is atomic.
 */
#include "Misc/App.h"

#include <atomic>

#include "Misc/ConfigCacheIni.h"

#include <algorithm>
#include <cstring>

namespace
{
// Constant-initialized, so static initializers of any module may read or set it.
constinit TCHAR GInternalProjectName[FApp::MaxProjectNameLength] = TEXT("UnrealGame");
constinit bool GCanEverRender = true;
}

bool FApp::CanEverRender()
{
    return GCanEverRender;
}

void FApp::SetCanEverRender(bool bInCanEverRender)
{
    GCanEverRender = bInCanEverRender;
}

const TCHAR* FApp::GetProjectName()
{
    return GInternalProjectName;
}

void FApp::SetProjectName(const TCHAR* InProjectName)
{
    // Null or empty input leaves the current name in place.
    if (InProjectName == nullptr || InProjectName[0] == 0)
    {
        return;
    }
    size_t Length = std::strlen(InProjectName);
    if (Length > MaxProjectNameLength - 1)
    {
        // Cut at a character boundary of the UTF-8 text.
        Length = MaxProjectNameLength - 1;
        // The byte tested is the first one to be dropped. If a three-byte character's last byte
        // falls there, its two earlier bytes go as well.
        while (Length > 0 && (static_cast<unsigned char>(InProjectName[Length]) & 0xC0) == 0x80)
        {
            --Length;
        }
    }
    std::memcpy(GInternalProjectName, InProjectName, Length);
    GInternalProjectName[Length] = 0;
}

namespace
{
float GUnfocusedVolumeMultiplier = 0.0f;
}

float FApp::GetUnfocusedVolumeMultiplier()
{
    return GUnfocusedVolumeMultiplier;
}

void FApp::SetUnfocusedVolumeMultiplier(float InVolumeMultiplier)
{
    GUnfocusedVolumeMultiplier = InVolumeMultiplier;
    // The value in memory changes even when GConfig is null.
    if (GConfig) GConfig->SetFloat(TEXT("Audio"), TEXT("UnfocusedVolumeMultiplier"), InVolumeMultiplier, GEngineIni);
}

namespace
{
std::atomic<bool> GProcessStopRequested = false;
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
}

void FApp::RequestStop()
{
    // Relaxed order is enough because the flag publishes no other data.
    GProcessStopRequested.store(true, std::memory_order_relaxed);
}

bool FApp::IsStopRequested()
{
    return GProcessStopRequested.load(std::memory_order_relaxed);
}

void FApp::ClearStopRequest()
{
    GProcessStopRequested.store(false, std::memory_order_relaxed);
}
