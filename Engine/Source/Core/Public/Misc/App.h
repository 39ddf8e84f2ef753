#pragma once

#include "CoreTypes.h"

// Facts about the running application.
class FApp
{
public:
    // The project's name. Until the primary game module installs its own at load, the engine's
    // built-in "UnrealGame".
    static const TCHAR* GetProjectName();
    // Copies the name into the project-name buffer; a name longer than the buffer is cut short.
    // Null or empty names are ignored.
    static void SetProjectName(const TCHAR* InProjectName);

    // Whether this process can ever show anything: false in a headless program, which has no
    // renderer and no UI, so materials, textures and widgets it is not given are no fault.
    static bool CanEverRender();
    static void SetCanEverRender(bool bInCanEverRender);

    // The volume multiplier of the application's sound while its window is not in front (0 at
    // start). Setting it also records it as "UnfocusedVolumeMultiplier" in the "Audio" section of the
    // engine configuration.
    static float GetUnfocusedVolumeMultiplier();
    static void SetUnfocusedVolumeMultiplier(float InVolumeMultiplier);

    // A stop the user asked the process for (SIGINT or SIGTERM, the window closing): the program's
    // loops end when they see it, and long steps of a frame look at it as they go and end early, so
    // that the process stays responsive to it. Safe to call from a signal handler.
    static void RequestStop();
    static bool IsStopRequested();
    // Forgets a stop asked for before (a new run of the program's loop starts).
    static void ClearStopRequest();

    // The capacity of the project-name buffer, terminator included.
    static constexpr int32 MaxProjectNameLength = 64;
};
