#include "TarnwickGameModule.h"

#include "Misc/App.h"
#include "Modules/ModuleManager.h"

void FTarnwickGameModule::StartupModule()
{
}

void FTarnwickGameModule::ShutdownModule()
{
}

namespace
{
// The primary game module names the project while the program loads, before any module starts.
struct FTarnwickProjectNameInstaller
{
    FTarnwickProjectNameInstaller() { FApp::SetProjectName(TEXT("Tarnwick")); }
};
const FTarnwickProjectNameInstaller GTarnwickProjectNameInstaller;
}

IMPLEMENT_PRIMARY_GAME_MODULE(FTarnwickGameModule, TarnwickGame, "Tarnwick")
