/*
 * Declares the plugin's module class with its start-up and shut-down hooks.
 */
#pragma once

#include "CoreMinimal.h"
#include "Modules/ModuleInterface.h"

class FRZSaveLoadModule : public IModuleInterface
{
public:
    void StartupModule() override;
    void ShutdownModule() override;
};
