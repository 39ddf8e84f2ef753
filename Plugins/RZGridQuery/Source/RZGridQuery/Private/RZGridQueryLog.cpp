/*
 * Defines the log category that the grid instance component writes to.
 */
#include "RZGridQueryLog.h"

DEFINE_LOG_CATEGORY(LogRZGridQuery);
