/*
 * Declares the log categories for the JSON converters and for saving and loading.
 */
#pragma once

#include "Logging/LogMacros.h"

DECLARE_LOG_CATEGORY_EXTERN(LogRZ_JsonProcessors, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogRZ_SaveLoad, Log, All);
