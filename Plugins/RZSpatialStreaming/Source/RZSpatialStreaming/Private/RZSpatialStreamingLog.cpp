/*
 * Defines the log category that the spatial streaming code logs under.
 */
#include "RZSpatialStreamingLog.h"

DEFINE_LOG_CATEGORY(LogRZSpatialStreaming);
