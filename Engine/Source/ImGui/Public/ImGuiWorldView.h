#pragma once

#include "CoreMinimal.h"
#include "Math/Rotator.h"
#include "Math/Vector.h"
#include "Math/Vector2D.h"

#include <imgui.h>

class AHUD;
class UDebugDrawSubsystem;
class UEngine;
class UWorld;

// How a player's view puts the world on the window: a pin-hole camera at the view point looking
// along the view rotation (X forward, Y right, Z up), with the horizontal field of view over the
// viewport's width.
struct FImGuiViewProjection
{
    FVector Origin = FVector::ZeroVector;
    FVector Forward = FVector(1.0, 0.0, 0.0);
    FVector Right = FVector(0.0, 1.0, 0.0);
    FVector Up = FVector(0.0, 0.0, 1.0);
    FVector2D Center = FVector2D(640.0, 360.0);
    // Pixels per unit of lateral distance at unit depth.
    double Focal = 640.0;
    // Nothing nearer than this (cm) along the view direction is drawn.
    double NearPlane = 1.0;

    static FImGuiViewProjection Make(const FVector& Location, const FRotator& Rotation, float FOVDegrees, const FVector2D& ViewportSize);
    // The window position of a world point; false for a point behind the near plane.
    bool Project(const FVector& World, ImVec2& OutScreen) const;
    // Cuts a segment to its part in front of the near plane; false when none of it is.
    bool ClipToNearPlane(FVector& A, FVector& B) const;
    // The depth of a world point along the view direction.
    double Depth(const FVector& World) const { return (World - Origin) | Forward; }
};

// Draws what the worlds show of their debug output into ImGui draw lists while the window is open:
// the debug shapes of the world (lines, boxes, points), the debug texts of the viewing player's
// HUD at their places in the world and the engine's on-screen messages, all through the player's
// view. Nothing is allocated per frame beyond what ImGui's draw list keeps. Game thread only.
class FImGuiWorldView
{
public:
    // Lines and boxes as lines (at least one pixel wide), points as squares of their size.
    static void DrawDebugShapes(ImDrawList& List, const UDebugDrawSubsystem& Shapes, const FImGuiViewProjection& View);
    // The HUD's texts (at their actor plus offset, or at their place), each with a shadow when asked.
    static void DrawDebugTexts(ImDrawList& List, const AHUD& HUD, const FImGuiViewProjection& View);
    // The engine's on-screen messages, top left, one line each.
    static void DrawOnScreenMessages(ImDrawList& List, const UEngine& Engine);

    // The projection of the first local player of the world, for a viewport of that size; false
    // without one.
    static bool MakeViewOfFirstPlayer(const UWorld& World, const FVector2D& ViewportSize, FImGuiViewProjection& OutView);

    // One frame of every game world's first local player, into the background of the frame in
    // progress (nothing without one); the player's HUD ends its drawing (its texts' time counts down).
    static void DrawFrame();
    // Draws each frame of the window from now on (the window host's opening) or no longer.
    static void Start();
    static void Stop();
};
