#pragma once

#include "CoreMinimal.h"
#include "Modules/ModuleInterface.h"

// The primary game module of the project.
class FTarnwickGameModule : public FDefaultGameModuleImpl
{
public:
    void StartupModule() override;
    void ShutdownModule() override;
};
