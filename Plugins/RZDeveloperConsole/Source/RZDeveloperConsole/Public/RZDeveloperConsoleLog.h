#pragma once

#include "Logging/LogMacros.h"

// What the developer console and the commands it runs report.
DECLARE_LOG_CATEGORY_EXTERN(LogRZDeveloperConsole, Log, All);
