/*
 * Defines the log category under which the foliage actor pool writes its state.
 */
#include "RZInteractionLog.h"

DEFINE_LOG_CATEGORY(LogInteractableFoliageActorPool);
