/*
 * Gives the console plugin's log category its one definition.
 */
#include "RZDeveloperConsoleLog.h"

DEFINE_LOG_CATEGORY(LogRZDeveloperConsole);
