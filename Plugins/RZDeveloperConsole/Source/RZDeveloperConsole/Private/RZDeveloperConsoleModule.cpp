#include "RZDeveloperConsoleModule.h"

#include "Modules/ModuleManager.h"

void FRZDeveloperConsoleModule::StartupModule()
{
}

void FRZDeveloperConsoleModule::ShutdownModule()
{
}

IMPLEMENT_MODULE(FRZDeveloperConsoleModule, RZDeveloperConsole)
