#include "RZDeveloperConsoleModule.h"

#include "Modules/ModuleManager.h"
#include "RZ_ConsoleRegistry.h"

void FRZDeveloperConsoleModule::StartupModule()
{
}

void FRZDeveloperConsoleModule::ShutdownModule()
{
    URZ_ConsoleRegistry::Reset();
}

IMPLEMENT_MODULE(FRZDeveloperConsoleModule, RZDeveloperConsole)
