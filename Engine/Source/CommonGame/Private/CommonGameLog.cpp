/*
 * Defines the log categories that the header makes available to other code.
 */
#include "CommonGameLog.h"

DEFINE_LOG_CATEGORY(LogCommonGame);
DEFINE_LOG_CATEGORY(LogCommonSession);
DEFINE_LOG_CATEGORY(LogCommonUser);
