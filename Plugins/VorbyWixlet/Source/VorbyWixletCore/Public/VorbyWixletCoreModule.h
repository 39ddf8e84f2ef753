#pragma once

#include "Containers/Ticker.h"
#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "Modules/ModuleInterface.h"

// The core of the debug-window framework. Once the engine loop has started, each module of the
// framework ticks every frame on the game thread: inside the ImGui context, it calls Tick (the core
// module also shows ImGui's demo window while "Vorby.Wixlet.ShowImGuiDemoWindow" is set).
class FVorbyWixletCoreModule : public IModuleInterface
{
public:
    void StartupModule() override;
    void ShutdownModule() override;

    // The per-frame work of the module; empty in the core.
    virtual void Tick(float DeltaSeconds);
    // One frame as the ticker runs it (tests call it inside a frame of their own).
    void TickFrame(float DeltaSeconds);
    bool IsTicking() const { return TickerHandle.IsValid(); }

protected:
    // Only the core module itself draws the demo window, once a frame.
    virtual bool DrawsDemoWindow() const { return true; }

private:
    void OnEngineLoopInitComplete();

    FDelegateHandle EngineLoopInitHandle;
    FTSTicker::FDelegateHandle TickerHandle;
};
