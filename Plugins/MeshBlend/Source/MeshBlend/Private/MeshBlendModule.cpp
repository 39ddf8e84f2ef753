#include "MeshBlendModule.h"

#include "Modules/ModuleManager.h"

void FMeshBlendModule::StartupModule()
{
}

void FMeshBlendModule::ShutdownModule()
{
}

IMPLEMENT_MODULE(FMeshBlendModule, MeshBlend)
