#include "RZDeveloperConsoleModule.h"

#include "Modules/ModuleManager.h"
#include "RZ_ConsolePersistence.h"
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
    // History still being written reaches the disk before the program ends.
    FRZ_ConsoleStorageQueue::Get().WaitUntilIdle();
}

IMPLEMENT_MODULE(FRZDeveloperConsoleModule, RZDeveloperConsole)
