/*
 * Registers the module on the engine's default implementation, adding no startup or shutdown code.
 */
#include "Modules/ModuleManager.h"

IMPLEMENT_MODULE(FDefaultModuleImpl, TarnwickWorldDebug)
