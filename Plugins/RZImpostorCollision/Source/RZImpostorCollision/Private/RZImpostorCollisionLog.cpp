/*
 * Defines the log category that the collision pool's messages go through.
 */
#include "RZImpostorCollisionLog.h"

DEFINE_LOG_CATEGORY(LogImpostorCollision);
