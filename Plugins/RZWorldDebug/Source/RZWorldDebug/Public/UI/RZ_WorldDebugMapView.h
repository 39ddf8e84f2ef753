#pragma once

// The world debugger's map in the program's window: while a local player's debugger is open, an
// ImGui window shows the map of its session's frame, captured around the map's view once a second,
// painted through the painter and replayed into the window's draw list each frame with the live
// overlay on top. Game thread only.

#include "CoreMinimal.h"
#include "Containers/Ticker.h"
#include "Delegates/IDelegateInstance.h"
#include "Math/Vector2D.h"
#include "UObject/WeakObjectPtr.h"

#include <memory>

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
    // Where the window first opens and its first size, in window pixels.
    static constexpr float WindowX = 40.f;
    static constexpr float WindowY = 40.f;
    static constexpr float WindowWidth = 640.f;
    static constexpr float WindowHeight = 480.f;
    static constexpr double CaptureInterval = 1.0;

    FRZ_WorldDebugMapView();
    ~FRZ_WorldDebugMapView();
    FRZ_WorldDebugMapView(const FRZ_WorldDebugMapView&) = delete;
    FRZ_WorldDebugMapView& operator=(const FRZ_WorldDebugMapView&) = delete;

    // Draws each frame of the window from the end of the engine loop's start-up on, or no longer.
    static void Register();
    static void Unregister();

    // Captures the session's world around the map's view into its frame when the capture is due
    // (NextCaptureTime reached); true when it captured.
    static bool CaptureIfDue(URZ_WorldDebugSession& Session, const FVector2D& ViewSize, double Now);

    // Within an ImGui frame: the map window of the open debugger (its close button closes it).
    void Tick(URZ_WorldDebugSubsystem& Subsystem);

private:
    static FTSTicker::FDelegateHandle TickerHandle;
    static FDelegateHandle EngineLoopInitHandle;
    // The scene points into its session's frame: it is made again for another session or frame.
    TWeakObjectPtr<URZ_WorldDebugSession> SceneSession;
    const void* SceneEntries = nullptr;
    int32 SceneEntryCount = 0;
    double SceneCapturedAt = 0.0;
    std::unique_ptr<FRZ_WorldDebugScene> Scene;
    // Kept from frame to frame and emptied before each paint, so its storage stays.
    std::unique_ptr<FRZ_WorldDebugDrawList> Elements;
};
