#pragma once

#include "CoreMinimal.h"
#include "Delegates/IDelegateInstance.h"
#include "Modules/ModuleInterface.h"

class FScriptHost;

DECLARE_LOG_CATEGORY_EXTERN(LogRZBehaviorTree, Log, All);

// The script side of the behaviour-tree runner: the builder's script vocabulary (the "bt" namespace,
// the two Add overloads, the argument structures' constructors and conversions, Private/
// BtScriptBindings.cpp) and the rebuild of every tree after an accepted script reload, with the
// console command "bt.RebuildTrees" and the variable "bt.RebuildOnScriptReload".
class FRZBehaviorTreeAngelscriptModule : public IModuleInterface
{
public:
    void StartupModule() override;
    void ShutdownModule() override;

    bool IsReloadHandlerBound() const { return ReloadHandle.IsValid(); }

    // After each accepted script reload: every definition is rebuilt unless the variable is 0.
    static void HandleScriptReload(FScriptHost& Host);
    // Drops every cached definition and rebuilds every registered brain; nothing without a runtime.
    static void RebuildTrees();

private:
    FDelegateHandle ReloadHandle;
};
