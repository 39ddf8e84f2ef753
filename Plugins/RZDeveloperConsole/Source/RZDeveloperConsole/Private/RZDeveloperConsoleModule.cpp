#include "RZDeveloperConsoleModule.h"

#include "Engine/World.h"
#include "Framework/Application/SlateApplication.h"
#include "Misc/OutputDeviceRedirector.h"
#include "Modules/ModuleManager.h"
#include "RZ_ConsoleCVarInventory.h"
#include "RZ_ConsoleCommands.h"
#include "RZ_ConsoleImGuiView.h"
#include "RZ_ConsoleLifecycle.h"
#include "RZ_ConsolePersistence.h"
#include "RZ_ConsoleRegistry.h"
#include "RZ_ConsoleSubsystem.h"
#include "RZ_DeveloperConsoleToggle.h"
#include "ScriptHost.h"

void FRZDeveloperConsoleModule::StartupModule()
{
    FRZ_DeveloperConsoleToggle::OnIsEnabled().BindStatic(&RZ_DeveloperConsole::IsEnabled);
    FRZ_DeveloperConsoleToggle::OnToggle().BindStatic(&URZ_ConsoleSubsystem::ToggleForWorld);
    RZ_DeveloperConsole::ApplyScriptDefine(RZ_DeveloperConsole::IsEnabled());
    // The native defaults are read once, before the first rebuild needs them.
    RZ_Console::LoadNativeDefaults();
    // The declared commands (every module's, declared while the program loads) become engine console
    // commands now, so -exec and the engine console reach them.
    RZConsole_RebuildDefinitions(TEXT("Startup"));
    // The console's keyboard shortcuts and its drawn view, for a console that exists outside a
    // commandlet and a windowing application to type into (a server or a headless run has none, so
    // it has no command set and every shortcut lookup is empty).
    if (RZ_DeveloperConsole::IsEnabled() && !IsRunningCommandlet() && FSlateApplication::IsInitialized())
    {
        FRZ_ConsoleCommands::RegisterConsoleCommands();
        FRZ_ConsoleImGuiView::Register();
    }
    // A script reload replaces script classes, their declarations among them: everything is built anew.
    ScriptReloadHandle = FScriptHost::OnReloadAccepted().AddStatic(&FRZDeveloperConsoleModule::HandleScriptReload);
    WorldTearDownHandle = FWorldDelegates::OnWorldBeginTearDown.AddStatic(&FRZDeveloperConsoleModule::HandleWorldTearDown);
    LogCapture = std::make_unique<FRZ_ConsoleLogCapture>();
    GLog->AddOutputDevice(LogCapture.get());
}

void FRZDeveloperConsoleModule::ShutdownModule()
{
    FScriptHost::OnReloadAccepted().Remove(ScriptReloadHandle);
    FWorldDelegates::OnWorldBeginTearDown.Remove(WorldTearDownHandle);
    FRZ_DeveloperConsoleToggle::OnIsEnabled().Unbind();
    FRZ_DeveloperConsoleToggle::OnToggle().Unbind();
    FRZ_ConsoleImGuiView::Unregister();
    FRZ_ConsoleCommands::UnregisterConsoleCommands();
    if (URZ_ConsoleRegistry* Registry = URZ_ConsoleRegistry::GetIfBuilt()) Registry->InterruptExecutions(nullptr);
    URZ_ConsoleRegistry::Reset();
    // History still being written reaches the disk before the program ends.
    FRZ_ConsoleStorageQueue::Get().WaitUntilIdle();
    if (LogCapture) GLog->RemoveOutputDevice(LogCapture.get());
    LogCapture.reset();
}

void FRZDeveloperConsoleModule::HandleScriptReload(FScriptHost& Host)
{
    // The host's reload drops and loads every module of its folder again.
    RZConsole_RebuildDefinitions(TEXT("FullReload"));
}

void FRZDeveloperConsoleModule::HandleWorldTearDown(UWorld* World)
{
    // Commands of the world that ends can never finish.
    if (URZ_ConsoleRegistry* Registry = URZ_ConsoleRegistry::GetIfBuilt()) Registry->InterruptExecutions(World);
}

IMPLEMENT_MODULE(FRZDeveloperConsoleModule, RZDeveloperConsole)
