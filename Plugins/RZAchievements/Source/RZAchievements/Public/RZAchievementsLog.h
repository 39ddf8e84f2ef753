/*
 * Declares the log category for the achievement code's warnings.
 */
#pragma once

#include "Logging/LogMacros.h"

DECLARE_LOG_CATEGORY_EXTERN(LogRZAchievements, Log, All);
