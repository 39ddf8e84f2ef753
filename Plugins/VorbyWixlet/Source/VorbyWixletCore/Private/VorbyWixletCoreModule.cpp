#include "VorbyWixletCoreModule.h"

#include "Modules/ModuleManager.h"

void FVorbyWixletCoreModule::StartupModule()
{
}

void FVorbyWixletCoreModule::ShutdownModule()
{
}

IMPLEMENT_MODULE(FVorbyWixletCoreModule, VorbyWixletCore)
