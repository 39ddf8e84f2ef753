/*
 * Connects accepted script reloads to a rebuild of the running behaviour trees. Startup binds a
 * static handler to the host's reload event and keeps the handle that shutdown needs to unbind it.
 * The handler and the console command meet in RebuildTrees, but only the handler asks the console
 * variable first, so the command rebuilds whatever the variable says.
 */
#include "RZBehaviorTreeAngelscriptModule.h"

#include "BehaviorTree/BtRuntimeSubsystem.h"
#include "HAL/IConsoleManager.h"
#include "Modules/ModuleManager.h"
#include "ScriptHost.h"

DEFINE_LOG_CATEGORY(LogRZBehaviorTree);

namespace
{
TAutoConsoleVariable<bool> GRebuildOnScriptReload(
    TEXT("bt.RebuildOnScriptReload"), true,
    TEXT("Rebuild every behavior tree definition and restart the running trees after an accepted script reload. 0 keeps the cached definitions "
         "and running trees until bt.RebuildTrees."),
    ECVF_Default);

FAutoConsoleCommand GRebuildTreesCommand(TEXT("bt.RebuildTrees"),
                                         TEXT("Rebuild every behavior tree definition and restart the running trees on the new build."),
                                         FConsoleCommandDelegate::CreateStatic(&FRZBehaviorTreeAngelscriptModule::RebuildTrees));
}

void FRZBehaviorTreeAngelscriptModule::StartupModule()
{
    ReloadHandle = FScriptHost::OnReloadAccepted().AddStatic(&FRZBehaviorTreeAngelscriptModule::HandleScriptReload);
}

void FRZBehaviorTreeAngelscriptModule::ShutdownModule()
{
    // The event belongs to the host, not to this module, so the binding has to go before the
    // module does. Resetting the handle makes IsReloadHandlerBound false again.
    FScriptHost::OnReloadAccepted().Remove(ReloadHandle);
    ReloadHandle.Reset();
}

void FRZBehaviorTreeAngelscriptModule::HandleScriptReload(FScriptHost&)
{
    if (GRebuildOnScriptReload.GetValueOnGameThread())
    {
        RebuildTrees();
        return;
    }
    UE_LOG(LogRZBehaviorTree, Display, TEXT("Script reload: behavior trees kept (bt.RebuildOnScriptReload 0); run bt.RebuildTrees."));
}

void FRZBehaviorTreeAngelscriptModule::RebuildTrees()
{
    if (UBtRuntimeSubsystem* Runtime = UBtRuntimeSubsystem::Get()) Runtime->InvalidateDefinitions();
}

IMPLEMENT_MODULE(FRZBehaviorTreeAngelscriptModule, RZBehaviorTreeAngelscript)
