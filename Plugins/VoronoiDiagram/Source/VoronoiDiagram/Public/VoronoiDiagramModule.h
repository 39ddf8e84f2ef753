#pragma once

#include "CoreMinimal.h"
#include "Modules/ModuleInterface.h"

// The module object of the Voronoi diagram plugin; it has no start-up or shut-down work.
class FVoronoiDiagramModule : public IModuleInterface
{
public:
    void StartupModule() override;
    void ShutdownModule() override;

private:
    void* Reserved0 = nullptr;
    void* Reserved1 = nullptr;
};
