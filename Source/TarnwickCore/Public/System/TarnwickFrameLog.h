#pragma once

#include "Logging/LogMacros.h"

// Log categories of the game frame's shared pieces that the engine would otherwise own (LogTemp) or
// that belong to small modules of their own (achievements, the data coordinator). Kept in a namespace
// so that the symbols never clash with an engine-side LogTemp.
namespace TarnwickFrameLog
{
DECLARE_LOG_CATEGORY_EXTERN(LogTemp, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogRZAchievements, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogRZDataCoordinatorSubsystem, Log, All);
}
