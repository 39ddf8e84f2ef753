#pragma once

#include "Logging/LogMacros.h"

// The spline category of the map code (see TarnwickPCGSplineLog.h).
namespace TarnwickMap
{
DECLARE_LOG_CATEGORY_EXTERN(LogSpline, Log, All);
}
