/*
 * Defines the text button's log category and registers the module.
 */
#include "Modules/ModuleManager.h"
#include "RZWidgetLibraryLog.h"

DEFINE_LOG_CATEGORY(LogCommonTextButtonBase);

IMPLEMENT_MODULE(FDefaultModuleImpl, RZWidgetLibrary)
