#include "RZDeveloperConsoleModule.h"

#include "Modules/ModuleManager.h"
#include "RZ_ConsoleRegistry.h"

void FRZDeveloperConsoleModule::StartupModule()
{
    // The declared commands (every module's, declared while the program loads) become engine console
    // commands now, so -exec and the engine console reach them.
    URZ_ConsoleRegistry::Get();
}

void FRZDeveloperConsoleModule::ShutdownModule()
{
    URZ_ConsoleRegistry::Reset();
}

IMPLEMENT_MODULE(FRZDeveloperConsoleModule, RZDeveloperConsole)
