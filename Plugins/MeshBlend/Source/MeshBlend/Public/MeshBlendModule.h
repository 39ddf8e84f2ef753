/*
 * Declares the plugin's module class, which overrides the engine's startup and shutdown hooks.
 */
#pragma once

#include "CoreMinimal.h"
#include "Modules/ModuleInterface.h"

class FMeshBlendModule : public IModuleInterface
{
public:
    void StartupModule() override;
    void ShutdownModule() override;

    // "MeshBlend".
    static const FString ModuleName;
};
