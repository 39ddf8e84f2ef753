#include "TarnwickGameModule.h"

#include "Modules/ModuleManager.h"

void FTarnwickGameModule::StartupModule()
{
}

void FTarnwickGameModule::ShutdownModule()
{
}

IMPLEMENT_PRIMARY_GAME_MODULE(FTarnwickGameModule, TarnwickGame, "Tarnwick")
