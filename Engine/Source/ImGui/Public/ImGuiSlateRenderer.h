#pragma once

// The windowing layer's widgets in the program's window: their draw element lists drawn into a
// Dear ImGui draw list, and the window's mouse input routed to them through the application.

#include "CoreMinimal.h"
#include "Layout/Geometry.h"
#include "Rendering/DrawElements.h"
#include "Templates/SharedPointer.h"

#include <imgui.h>

class SWidget;

// A custom element that knows how to draw itself into an ImGui draw list.
class IImGuiCustomSlateElement : public ICustomSlateElement
{
public:
    virtual void DrawImGui(ImDrawList& DrawList, const FSlateDrawElement& Element) const = 0;
};

class FImGuiSlateRenderer
{
public:
    // Draws the elements layer by layer (in list order within a layer), each within its clip:
    // boxes filled with their brush's look (rounded boxes with their outline), polylines, texts
    // (a font size of 9 is 12 pixels) and custom elements that draw themselves. Colours are linear
    // and become display (sRGB) bytes.
    static void DrawElements(ImDrawList& DrawList, const FSlateWindowElementList& Elements);
    static ImU32 ToImColor(const FLinearColor& Color);

    // Within an ImGui window being built: an item of Size at the cursor shows Root. The frame's
    // mouse input over it (and any while a widget of the application holds the capture) is routed
    // to it first, then it is painted and drawn, and an open tool tip's content is drawn beside the
    // cursor. Returns the geometry it was laid out with.
    static FGeometry DrawWidget(const char* Id, const TSharedRef<SWidget>& Root, const ImVec2& Size);
    // Routes this frame's ImGui mouse input to Root at Geometry: presses, releases, moves and the
    // wheel (with the shift keys), while the pointer is over the item or a widget under Root holds
    // the capture (nothing while a widget elsewhere holds it); a pointer that left the item makes
    // the hovered widgets hear OnMouseLeave once.
    static void RouteInput(const TSharedRef<SWidget>& Root, const FGeometry& Geometry, bool bHovered);
};
