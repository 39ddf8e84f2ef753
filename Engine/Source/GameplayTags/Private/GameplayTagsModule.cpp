/*
 * Defines the log category and registers the GameplayTags module.
 */
#include "GameplayTagsModule.h"

#include "Modules/ModuleManager.h"

DEFINE_LOG_CATEGORY(LogGameplayTags);

IMPLEMENT_MODULE(FDefaultModuleImpl, GameplayTags)
