/*
 * Declares four log categories whose default runtime verbosity is Log.
 */
#pragma once

#include "Logging/LogMacros.h"

DECLARE_LOG_CATEGORY_EXTERN(LogWorld, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogSpawn, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogActor, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogLoad, Log, All);
