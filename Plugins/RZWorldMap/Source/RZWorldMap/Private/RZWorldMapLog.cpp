/*
 * Defines the log category that the plugin's messages are written to.
 */
#include "RZWorldMapLog.h"

DEFINE_LOG_CATEGORY(LogRZWorldMap);
