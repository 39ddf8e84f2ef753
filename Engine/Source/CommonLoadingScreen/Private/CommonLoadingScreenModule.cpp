/*
 * Defines the module's log category and registers it with the default implementation.
 */
#include "CommonLoadingScreenLog.h"
#include "Modules/ModuleManager.h"

DEFINE_LOG_CATEGORY(LogLoadingScreen);

IMPLEMENT_MODULE(FDefaultModuleImpl, CommonLoadingScreen)
