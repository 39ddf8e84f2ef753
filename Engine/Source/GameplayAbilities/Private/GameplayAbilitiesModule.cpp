/*
 * Defines the shared log category and registers the module.
 */
#include "AbilitySystemLog.h"

#include "Modules/ModuleManager.h"

DEFINE_LOG_CATEGORY(LogAbilitySystemComponent);

IMPLEMENT_MODULE(FDefaultModuleImpl, GameplayAbilities)
