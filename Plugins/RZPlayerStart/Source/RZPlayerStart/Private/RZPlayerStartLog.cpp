/*
 * Defines the log category that the spawn point code writes to.
 */
#include "RZPlayerStartLog.h"

DEFINE_LOG_CATEGORY(LogRZPlayerStart);
