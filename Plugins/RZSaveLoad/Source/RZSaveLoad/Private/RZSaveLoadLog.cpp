/*
 * Defines the log categories used by the plugin's converters and save code.
 */
#include "RZSaveLoadLog.h"

DEFINE_LOG_CATEGORY(LogRZ_JsonProcessors);
DEFINE_LOG_CATEGORY(LogRZ_SaveLoad);
