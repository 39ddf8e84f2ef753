#include "VorbyWixletCommandsModule.h"

#include "Modules/ModuleManager.h"

void FVorbyWixletCommandsModule::StartupModule()
{
}

void FVorbyWixletCommandsModule::ShutdownModule()
{
}

IMPLEMENT_MODULE(FVorbyWixletCommandsModule, VorbyWixletCommands)
