/*
 * Registers the module class under the name VoronoiDiagram; both of its hooks are empty.
 */
#include "VoronoiDiagramModule.h"

#include "Modules/ModuleManager.h"

void FVoronoiDiagramModule::StartupModule()
{
}

void FVoronoiDiagramModule::ShutdownModule()
{
}

IMPLEMENT_MODULE(FVoronoiDiagramModule, VoronoiDiagram)
