/*
 * Registers the RZSaveLoad module, whose startup and shutdown do nothing.
 */
#include "RZSaveLoadModule.h"

#include "Modules/ModuleManager.h"

void FRZSaveLoadModule::StartupModule()
{
}

void FRZSaveLoadModule::ShutdownModule()
{
}

IMPLEMENT_MODULE(FRZSaveLoadModule, RZSaveLoad)
