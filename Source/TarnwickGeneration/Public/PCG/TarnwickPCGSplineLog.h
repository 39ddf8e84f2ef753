#pragma once

#include "Logging/LogMacros.h"

// The spline category of the procedural-generation code. The map code and the locations plugin
// keep categories of the same name; the log treats them as one name.
namespace TarnwickPCG
{
DECLARE_LOG_CATEGORY_EXTERN(LogSpline, Log, All);
}
