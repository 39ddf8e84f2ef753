/*
 * Defines the LogSpline log category inside the TarnwickPCG namespace.
 */
#include "PCG/TarnwickPCGSplineLog.h"

namespace TarnwickPCG
{
DEFINE_LOG_CATEGORY(LogSpline);
}
