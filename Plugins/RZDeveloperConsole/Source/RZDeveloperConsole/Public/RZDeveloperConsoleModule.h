#pragma once

#include "CoreMinimal.h"
#include "Delegates/IDelegateInstance.h"
#include "Modules/ModuleInterface.h"

class FScriptHost;
class UWorld;

class FRZDeveloperConsoleModule : public IModuleInterface
{
public:
    void StartupModule() override;
    void ShutdownModule() override;

private:
    static void HandleScriptReload(FScriptHost& Host);
    static void HandleWorldTearDown(UWorld* World);

    FDelegateHandle ScriptReloadHandle;
    FDelegateHandle WorldTearDownHandle;
};
