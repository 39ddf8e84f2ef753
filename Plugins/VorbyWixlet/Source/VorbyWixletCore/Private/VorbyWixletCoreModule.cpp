/*
 * Runs the life cycle the framework's modules share: startup loads the user's settings and waits
 * for the engine loop, whose start adds a ticker that calls the virtual Tick inside an ImGui
 * context scope. A derived module that overrides startup or shutdown must call these versions too,
 * or its ticker is not added or not removed.
 */
#include "VorbyWixletCoreModule.h"

#include "ImGuiIntegration.h"
#include "Misc/CoreDelegates.h"
#include "Modules/ModuleManager.h"
#include "VorbyWixletConsoleVariables.h"
#include "VorbyWixletHandle.h"
#include "VorbyWixletSettings.h"

#include <atomic>

void FVorbyWixletCoreModule::StartupModule()
{
    GetMutableDefault<UVorbyWixletSettings>()->LoadFromUserFile();
    EngineLoopInitHandle = FCoreDelegates::GetOnFEngineLoopInitComplete().AddLambda([this] { OnEngineLoopInitComplete(); });
}

void FVorbyWixletCoreModule::ShutdownModule()
{
    // Both callbacks capture this, so both must be gone before the module is destroyed. The ticker
    // handle is still invalid if no engine loop has started.
    if (TickerHandle.IsValid()) FTSTicker::GetCoreTicker().RemoveTicker(TickerHandle);
    TickerHandle.Reset();
    FCoreDelegates::GetOnFEngineLoopInitComplete().Remove(EngineLoopInitHandle);
}

void FVorbyWixletCoreModule::Tick(float /*DeltaSeconds*/)
{
}

void FVorbyWixletCoreModule::OnEngineLoopInitComplete()
{
    // Every engine loop of the process reports its start; the ticker is added once.
    if (TickerHandle.IsValid()) return;
    TickerHandle = FTSTicker::GetCoreTicker().AddTicker(FTSTicker::FTickerDelegate::CreateLambda([this](float DeltaSeconds) {
        TickFrame(DeltaSeconds);
        // Returning true keeps the ticker; false would remove it after one call.
        return true;
    }));
}

void FVorbyWixletCoreModule::TickFrame(float DeltaSeconds)
{
    const FImGuiContextScope Scope;
    if (DrawsDemoWindow() && Scope.HasFrameInProgress() && VorbyWixletCVars::ShowImGuiDemoWindow.GetValueOnGameThread())
    {
        ImGui::ShowDemoWindow();
    }
    Tick(DeltaSeconds);
}

FVorbyWixletHandle FVorbyWixletHandle::MakeNew()
{
    static std::atomic<int32> Counter = 0;
    // Post-increment makes the first handle 0, clear of the -1 that marks an invalid one.
    return FVorbyWixletHandle{Counter++};
}

IMPLEMENT_MODULE(FVorbyWixletCoreModule, VorbyWixletCore)
