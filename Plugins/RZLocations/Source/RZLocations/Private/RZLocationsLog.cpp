/*
 * Defines the two log categories that RZLocationsLog.h declares.
 */
#include "RZLocationsLog.h"

DEFINE_LOG_CATEGORY(LogRZLocations);
DEFINE_LOG_CATEGORY(LogSpline);
