#pragma once

#include "Logging/LogMacros.h"

// The log category of the game frame's shared pieces that the engine would otherwise own (LogTemp).
// Kept in a namespace so that the symbol never clashes with an engine-side LogTemp.
namespace TarnwickFrameLog
{
DECLARE_LOG_CATEGORY_EXTERN(LogTemp, Log, All);
}
