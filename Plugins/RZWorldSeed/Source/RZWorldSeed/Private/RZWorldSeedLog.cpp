/*
 * Defines the log category to which the seed actor writes.
 */
#include "RZWorldSeedLog.h"

DEFINE_LOG_CATEGORY(LogRZWorldSeed);
