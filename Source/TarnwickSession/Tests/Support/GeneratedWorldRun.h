#pragma once

// Runs the program's own world in the test process: the headless session creates the world of a seed
// and plays it for some real seconds, calling the test back on every core-ticker tick, with the
// program's output captured. The caller keeps its own saved-data folder (FTempSavedFolder).

#include "CoreMinimal.h"
#include "System/TarnwickHeadlessSession.h"
#include "Templates/Function.h"

#include <string>

struct FGeneratedWorldRun
{
    ETarnwickExitCode ExitCode = ETarnwickExitCode::Success;
    std::string Out;
    std::string Err;
};

FGeneratedWorldRun RunGeneratedWorld(const TCHAR* WorldName, int32 Seed, double Seconds, TFunction<void()> EachFrame);
