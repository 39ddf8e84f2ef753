#pragma once

#include "Logging/LogMacros.h"

// The log category of the game frame's shared pieces: the engine's general one.
namespace TarnwickFrameLog
{
using ::LogTemp;
}
