/*
 * Defines the log category LogRZFogOfWar, which needs one definition to link.
 */
#include "RZFogOfWarLog.h"

DEFINE_LOG_CATEGORY(LogRZFogOfWar);
