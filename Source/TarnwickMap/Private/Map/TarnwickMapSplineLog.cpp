/*
 * Defines the LogSpline log category inside the TarnwickMap namespace.
 */
#include "Map/TarnwickMapSplineLog.h"

namespace TarnwickMap
{
DEFINE_LOG_CATEGORY(LogSpline);
}
