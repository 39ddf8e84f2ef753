#pragma once

// The world debugger in the program's window: while a local player's debugger is open, its window
// (URZ_WorldDebugWindow: toolbar, panels, map and status bar, drawn through the immediate-mode kit)
// is ticked in an ImGui window at the top right of the screen. The window hosts the map widget and
// the panels' resize handles with their mouse input; Escape while the window has focus closes the
// debugger. Game thread only.

#include "CoreMinimal.h"
#include "Containers/Ticker.h"
#include "Delegates/IDelegateInstance.h"

class URZ_WorldDebugSubsystem;

class FRZ_WorldDebugMapView
{
public:
    static constexpr const char* WindowName = "World Debugger";

    FRZ_WorldDebugMapView();
    ~FRZ_WorldDebugMapView();
    FRZ_WorldDebugMapView(const FRZ_WorldDebugMapView&) = delete;
    FRZ_WorldDebugMapView& operator=(const FRZ_WorldDebugMapView&) = delete;

    // Draws each frame of the window from the end of the engine loop's start-up on, or no longer.
    static void Register();
    static void Unregister();

    // Within an ImGui frame: the open debugger's window with its map.
    void Tick(URZ_WorldDebugSubsystem& Subsystem, float DeltaTime = 0.f);

private:
    static FTSTicker::FDelegateHandle TickerHandle;
    static FDelegateHandle EngineLoopInitHandle;
};
