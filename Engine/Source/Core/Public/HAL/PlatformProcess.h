#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"
#include "HAL/Event.h"

struct FPlatformProcess
{
    // Blocks the calling thread for the time (seconds; 0 yields).
    static void Sleep(float Seconds);
    static void SleepNoStats(float Seconds) { Sleep(Seconds); }
    static void YieldThread();
    static bool SupportsMultithreading() { return true; }

    // The running program's file and folder (the folder ends with '/').
    static FString ExecutablePath();
    static FString BaseDir();
    static FString GetCurrentWorkingDirectory();
    static uint32 GetCurrentProcessId();
    // The user's settings folder, ending with '/': $XDG_CONFIG_HOME, else $HOME/.config, unless a
    // program or a test chose another (an empty folder goes back to the user's).
    static FString UserSettingsDir();
    static void SetUserSettingsDir(const FString& Dir);

    // An event owned by the caller until ReturnSynchEventToPool.
    static FEvent* GetSynchEventFromPool(bool bIsManualReset = false);
    static void ReturnSynchEventToPool(FEvent* Event);
};
