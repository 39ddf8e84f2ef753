/*
 * Declares log categories for use across source files; each needs one definition.
 */
#pragma once

#include "CoreMinimal.h"

DECLARE_LOG_CATEGORY_EXTERN(LogCommonGame, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogCommonSession, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogCommonUser, Log, All);
