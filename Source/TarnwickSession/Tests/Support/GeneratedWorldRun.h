#pragma once

// Runs the program's headless session in the test process with its output captured. The caller keeps
// its own saved-data folder (FTempSavedFolder).

#include "CoreMinimal.h"
#include "System/TarnwickHeadlessSession.h"
#include "Templates/Function.h"

#include <string>

// What a run printed, and how it ended.
struct FGeneratedWorldRun
{
    ETarnwickExitCode ExitCode = ETarnwickExitCode::Success;
    std::string Out;
    std::string Err;
};

// The session of these options, run to its end.
FGeneratedWorldRun RunHeadlessSession(FTarnwickSessionOptions Options);

// The world of a seed created and played for some real seconds, calling the test back on every
// core-ticker tick.
FGeneratedWorldRun RunGeneratedWorld(const TCHAR* WorldName, int32 Seed, double Seconds, TFunction<void()> EachFrame);
