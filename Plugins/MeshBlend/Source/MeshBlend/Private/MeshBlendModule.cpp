#include "MeshBlendModule.h"

#include "Modules/ModuleManager.h"

const FString FMeshBlendModule::ModuleName = TEXT("MeshBlend");

void FMeshBlendModule::StartupModule()
{
}

void FMeshBlendModule::ShutdownModule()
{
}

IMPLEMENT_MODULE(FMeshBlendModule, MeshBlend)
