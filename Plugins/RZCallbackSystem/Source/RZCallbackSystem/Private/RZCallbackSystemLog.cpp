/*
 * Defines the log category the plugin's sources write to.
 */
#include "RZCallbackSystemLog.h"

DEFINE_LOG_CATEGORY(LogRZCallbackSubsystem);
