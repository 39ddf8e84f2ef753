/*
 * Hooks the debugger into the engine while its module is loaded. Startup adds a script
 * preprocessor flag, listens for new cheat managers, registers the map view and adds a console
 * command; shutdown undoes the last three. The command looks through a world's player controllers
 * and flips the debugger window of the first local one that has a player.
 */
#include "RZWorldDebugModule.h"

#include "AngelscriptSettings.h"
#include "Capture/RZ_WorldDebugCapture.h"
#include "Containers/Ticker.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "HAL/IConsoleManager.h"
#include "Modules/ModuleManager.h"
#include "RZWorldDebugLog.h"
#include "Session/RZ_WorldDebugSession.h"
#include "UI/RZ_WorldDebugMapView.h"

DEFINE_LOG_CATEGORY(LogRZWorldDebugLegend);

namespace
{
TAutoConsoleVariable<int32> GWorldDebugCacheMap(TEXT("tw.WorldDebug.CacheMap"), 1,
                                                TEXT("Retain unchanged map drawing. Set 0 for a repaint-every-frame profiling baseline."), ECVF_Default);
TAutoConsoleVariable<int32> GWorldDebugTraceLegendHover(
    TEXT("tw.WorldDebug.TraceLegendHover"), 0,
    TEXT("Log legend hit paths, matching entries and canvas highlight counts once per second."), ECVF_Default);
}

void FRZWorldDebugModule::StartupModule()
{
    GetMutableDefault<UAngelscriptSettings>()->AddPreprocessorFlag(ScriptDefine);
    RegisterWorldDebugCheatExtension();
    FRZ_WorldDebugMapView::Register();
    // A command that is still held is kept, so a repeated startup doesn't register the name twice.
    // Shutdown clears the pointer, which lets a later startup register it again.
    if (Command) return;
    Command = IConsoleManager::Get().RegisterConsoleCommand(CommandName, TEXT("Toggle the VuduVI world debugger for the local player."),
                                                            FConsoleCommandWithWorldDelegate::CreateStatic(&FRZWorldDebugModule::ToggleForWorld),
                                                            ECVF_Cheat);
}

void FRZWorldDebugModule::ShutdownModule()
{
    UnregisterWorldDebugCheatExtension();
    FRZ_WorldDebugMapView::Unregister();
    if (Command) IConsoleManager::Get().UnregisterConsoleObject(Command, true);
    Command = nullptr;
}

void FRZWorldDebugModule::ToggleForWorld(UWorld* World)
{
    if (!IsWorldDebugEnabled() || !World) return;
    for (const TWeakObjectPtr<AActor>& Weak : World->PlayerControllerList)
    {
        const APlayerController* Controller = Cast<APlayerController>(Weak.Get());
        if (!Controller || !Controller->IsLocalController()) continue;
        const ULocalPlayer* Player = Controller->GetLocalPlayer();
        if (!Player) continue;
        URZ_WorldDebugSubsystem* Subsystem = Player->GetSubsystem<URZ_WorldDebugSubsystem>();
        if (!Subsystem) return;
        TWeakObjectPtr<URZ_WorldDebugSubsystem> WeakSubsystem(Subsystem);
        // The toggle runs from the core ticker, outside the console command's own call. The player
        // may go away in between, hence the weak pointer, and returning false makes the ticker
        // call this once.
        FTSTicker::GetCoreTicker().AddTicker(FTSTicker::FTickerDelegate::CreateLambda([WeakSubsystem](float) {
            if (URZ_WorldDebugSubsystem* Target = WeakSubsystem.Get()) Target->ToggleWindow();
            return false;
        }));
        // Stops at the first match, so further local players in split screen keep their windows as
        // they are.
        return;
    }
}

IMPLEMENT_MODULE(FRZWorldDebugModule, RZWorldDebug)
