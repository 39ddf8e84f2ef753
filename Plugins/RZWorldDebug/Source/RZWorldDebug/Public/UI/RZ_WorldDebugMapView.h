#pragma once

// The world debugger in the program's window: while a local player's debugger is open, its window
// (URZ_WorldDebugWindow: toolbar, panels, map and status bar, drawn through the immediate-mode kit)
// is ticked in an ImGui window at the top right of the screen, and the map of its session's frame is
// painted through the painter into the map's place and replayed into the window's draw list each
// frame with the live overlay on top. A left click on the map selects what is under it; Escape
// while the window has focus closes the debugger. Game thread only.

#include "CoreMinimal.h"
#include "Containers/Ticker.h"
#include "Delegates/IDelegateInstance.h"
#include "Math/Vector2D.h"
#include "UObject/WeakObjectPtr.h"

#include <memory>
#include <optional>

class FRZ_WorldDebugScene;
class IRZ_WorldDebugTextMetrics;
class URZ_WorldDebugSession;
class URZ_WorldDebugSubsystem;
struct FRZ_WorldDebugDrawList;
struct FRZ_WorldDebugGeometry;

class FRZ_WorldDebugMapView
{
public:
    static constexpr const char* WindowName = "World Debugger";
    // A press and release within this many pixels is a click.
    static constexpr float ClickSlop = 4.f;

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
    // The scene points into its session's frame: it is made again for another session or frame.
    TWeakObjectPtr<URZ_WorldDebugSession> SceneSession;
    const void* SceneEntries = nullptr;
    int32 SceneEntryCount = 0;
    uint64 SceneRevision = 0;
    std::unique_ptr<FRZ_WorldDebugScene> Scene;
    // Kept from frame to frame and emptied before each paint, so its storage stays.
    std::unique_ptr<FRZ_WorldDebugDrawList> Elements;
    // Where the left button went down on the map, while it is down.
    std::optional<FVector2D> PressedAt;
};
