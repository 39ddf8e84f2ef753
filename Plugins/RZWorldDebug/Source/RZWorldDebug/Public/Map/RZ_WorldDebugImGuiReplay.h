#pragma once

// The recorded draw elements of a map paint drawn into a Dear ImGui draw list, and texts measured with
// an ImGui font. Elements are drawn layer by layer (in recording order within a layer), each within
// its clip rectangle (cut to the list's current one): boxes as filled rectangles (the disc brush's
// rounded by half their height), polylines with their thickness (antialiased when asked), texts in
// the given font and vertex lists as they are, on the font atlas's white pixel. Box, line and text
// positions are map pixels and go through the geometry's transform; vertex positions are already in
// window space. Colours are linear and become display (sRGB) bytes; alpha stays linear.

#include "Map/RZ_WorldDebugPainter.h"

#include <imgui.h>

namespace RZWorldDebugImGui
{
// A font size of the painter (points at 96 dpi) in pixels: 9 -> 12.
float FontPixels(int32 FontSize);
ImU32 ToImColor(const FLinearColor& Color);
// A vertex colour recorded as linear bytes.
ImU32 ToImColor(const FColor& Color);
}

// Measures texts with an ImGui font (the context's current font when none is given), lines
// separated by '\n', at the painter's font size in pixels.
class FRZ_WorldDebugImGuiTextMetrics final : public IRZ_WorldDebugTextMetrics
{
public:
    explicit FRZ_WorldDebugImGuiTextMetrics(const ImFont* InFont = nullptr) : Font(InFont) {}
    FVector2D Measure(const FString& Text, int32 FontSize) const override;

private:
    const ImFont* Font = nullptr;
};

// Draws every element of the list into the draw list (see above). Font null: the context's
// current font. A vertex list with an index beyond its vertices is left out whole.
void ReplayWorldDebugDrawList(ImDrawList& DrawList, const FRZ_WorldDebugDrawList& Elements, const FRZ_WorldDebugGeometry& Geometry,
                              const ImFont* Font = nullptr);
