/*
 * Defines the log category that the placement code warns through.
 */
#include "RZUtilsLog.h"

DEFINE_LOG_CATEGORY(LogRZCharacterPlacement);
