#include "RZDeveloperConsoleModule.h"

#include "Modules/ModuleManager.h"
#include "RZ_ConsolePersistence.h"
#include "RZ_ConsoleRegistry.h"
#include "RZ_ConsoleSubsystem.h"
#include "RZ_DeveloperConsoleToggle.h"

void FRZDeveloperConsoleModule::StartupModule()
{
    FRZ_DeveloperConsoleToggle::OnIsEnabled().BindStatic(&RZ_DeveloperConsole::IsEnabled);
    FRZ_DeveloperConsoleToggle::OnToggle().BindStatic(&URZ_ConsoleSubsystem::ToggleForWorld);
    // The declared commands (every module's, declared while the program loads) become engine console
    // commands now, so -exec and the engine console reach them.
    URZ_ConsoleRegistry::Get();
}

void FRZDeveloperConsoleModule::ShutdownModule()
{
    FRZ_DeveloperConsoleToggle::OnIsEnabled().Unbind();
    FRZ_DeveloperConsoleToggle::OnToggle().Unbind();
    URZ_ConsoleRegistry::Reset();
    // History still being written reaches the disk before the program ends.
    FRZ_ConsoleStorageQueue::Get().WaitUntilIdle();
}

IMPLEMENT_MODULE(FRZDeveloperConsoleModule, RZDeveloperConsole)
