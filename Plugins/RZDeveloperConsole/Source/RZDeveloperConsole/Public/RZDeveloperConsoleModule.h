#pragma once

#include "CoreMinimal.h"
#include "Delegates/IDelegateInstance.h"
#include "Modules/ModuleInterface.h"
#include "RZ_ConsoleExecution.h"

#include <memory>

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
    // Copies what is logged while a command runs into the command's output.
    std::unique_ptr<FRZ_ConsoleLogCapture> LogCapture;
};
