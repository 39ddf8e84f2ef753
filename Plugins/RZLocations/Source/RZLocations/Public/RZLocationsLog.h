/*
 * Declares the plugin's two log categories, each with Log as default verbosity.
 */
#pragma once

#include "Logging/LogMacros.h"

DECLARE_LOG_CATEGORY_EXTERN(LogRZLocations, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogSpline, Log, All);
