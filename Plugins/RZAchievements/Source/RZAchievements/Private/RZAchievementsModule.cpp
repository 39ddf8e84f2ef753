/*
 * Defines the achievement log category and registers the module with the default implementation.
 */
#include "Modules/ModuleManager.h"
#include "RZAchievementsLog.h"

DEFINE_LOG_CATEGORY(LogRZAchievements);

IMPLEMENT_MODULE(FDefaultModuleImpl, RZAchievements)
