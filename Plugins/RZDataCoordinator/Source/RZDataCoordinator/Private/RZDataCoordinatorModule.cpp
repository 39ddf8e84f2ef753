/*
 * Defines the plugin's log category and registers its default module.
 */
#include "Modules/ModuleManager.h"
#include "RZDataCoordinatorLog.h"

DEFINE_LOG_CATEGORY(LogRZDataCoordinatorSubsystem);

IMPLEMENT_MODULE(FDefaultModuleImpl, RZDataCoordinator)
