/*
 * Shows a Slate widget tree as one item of an ImGui window. DrawWidget reserves the item, turns
 * its rectangle into the root geometry, passes ImGui's mouse state to the Slate application, then
 * paints the tree into an element list and replays that list on the window's draw list. Input is
 * routed before painting, so the picture already shows what the input changed. The active tooltip
 * takes the same paint and replay path inside an ImGui tooltip. DrawWidget needs a current ImGui
 * context with a frame and a window open.
 */
#include "ImGuiSlateRenderer.h"

#include "Framework/Application/SlateApplication.h"
#include "ImGuiIntegration.h"
#include "InputCoreTypes.h"
#include "Widgets/SToolTip.h"
#include "Widgets/SWidget.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace
{
// The sRGB transfer curve: Slate colors are linear, while ImGui's packed colors are written as
// display values.
float SlateRenderer_ToDisplay(float Linear)
{
    const float C = std::clamp(Linear, 0.0f, 1.0f);
    return C <= 0.0031308f ? C * 12.92f : 1.055f * std::pow(C, 1.0f / 2.4f) - 0.055f;
}

ImVec2 SlateRenderer_ToIm(const FVector2D& V)
{
    return ImVec2(static_cast<float>(V.X), static_cast<float>(V.Y));
}

FLinearColor SlateRenderer_Multiply(const FLinearColor& A, const FLinearColor& B)
{
    return FLinearColor(A.R * B.R, A.G * B.G, A.B * B.B, A.A * B.A);
}

void SlateRenderer_DrawOne(ImDrawList& DrawList, const FSlateDrawElement& Element)
{
    switch (Element.Type)
    {
    case ESlateDrawElementType::Box: {
        if (Element.Brush.DrawAs == ESlateBrushDrawType::NoDrawType) break;
        // Position and size are used unscaled, as screen coordinates. The corner radius, outline
        // width, line thickness and font size are multiplied by Element.Scale.
        const ImVec2 Min = SlateRenderer_ToIm(Element.Position);
        const ImVec2 Max = SlateRenderer_ToIm(Element.Position + Element.Size);
        const FLinearColor Fill = SlateRenderer_Multiply(Element.Brush.TintColor, Element.Tint);
        const bool bRounded = Element.Brush.DrawAs == ESlateBrushDrawType::RoundedBox;
        // Draw types other than RoundedBox become a plain filled rectangle, without rounding or
        // outline.
        const float Rounding = bRounded ? Element.Brush.OutlineSettings.CornerRadius * Element.Scale : 0.0f;
        DrawList.AddRectFilled(Min, Max, FImGuiSlateRenderer::ToImColor(Fill), Rounding);
        if (bRounded && Element.Brush.OutlineSettings.Width > 0.0f)
        {
            DrawList.AddRect(Min, Max, FImGuiSlateRenderer::ToImColor(Element.Brush.OutlineSettings.Color), Rounding, 0,
                             Element.Brush.OutlineSettings.Width * Element.Scale);
        }
        break;
    }
    case ESlateDrawElementType::Lines: {
        if (Element.Points.Num() < 2) break;
        std::vector<ImVec2> Points;
        Points.reserve(Element.Points.Num());
        for (const FVector2D& Point : Element.Points) Points.push_back(SlateRenderer_ToIm(Point));
        // The flags belong to the whole window's draw list, so they are put back after the line or
        // later drawing would lose its smoothing too.
        const ImDrawListFlags Saved = DrawList.Flags;
        if (!Element.bAntialias) DrawList.Flags &= ~(ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedLinesUseTex);
        DrawList.AddPolyline(Points.data(), static_cast<int>(Points.size()), FImGuiSlateRenderer::ToImColor(Element.Tint), ImDrawFlags_None,
                             Element.Thickness * Element.Scale);
        DrawList.Flags = Saved;
        break;
    }
    case ESlateDrawElementType::Text: {
        const FTCHARToUTF8 Utf8(*Element.Text);
        // Font sizes are in points, at 96 pixels to 72 points: size 12 at scale 1.5 gives 12 * 4 /
        // 3 * 1.5 = 24 pixels.
        const float Pixels = Element.FontSize * 4.0f / 3.0f * Element.Scale;
        // A null font makes ImGui use its current font, so the element chooses the size but not
        // the typeface.
        DrawList.AddText(nullptr, Pixels, SlateRenderer_ToIm(Element.Position), FImGuiSlateRenderer::ToImColor(Element.Tint), Utf8.Get());
        break;
    }
    case ESlateDrawElementType::Custom:
        // The cast gives null for an empty pointer or an element without the ImGui interface, and
        // such an element draws nothing.
        if (const IImGuiCustomSlateElement* Custom = dynamic_cast<const IImGuiCustomSlateElement*>(Element.Custom.get())) Custom->DrawImGui(DrawList, Element);
        break;
    }
}

// Follows ImGui's button order of left, right, middle. Callers pass 0 to 2.
FKey SlateRenderer_Button(int32 Index)
{
    return Index == 0 ? EKeys::LeftMouseButton : Index == 1 ? EKeys::RightMouseButton : EKeys::MiddleMouseButton;
}
}

ImU32 FImGuiSlateRenderer::ToImColor(const FLinearColor& Color)
{
    // Alpha is not put through the display curve: a linear 0.5 in a color channel becomes 188,
    // while an alpha of 0.5 becomes 128.
    auto Byte = [](float Value) { return static_cast<int>(std::lround(std::clamp(Value, 0.0f, 1.0f) * 255.0f)); };
    return IM_COL32(Byte(SlateRenderer_ToDisplay(Color.R)), Byte(SlateRenderer_ToDisplay(Color.G)), Byte(SlateRenderer_ToDisplay(Color.B)), Byte(Color.A));
}

void FImGuiSlateRenderer::DrawElements(ImDrawList& DrawList, const FSlateWindowElementList& List)
{
    const TArray<FSlateDrawElement>& Elements = List.GetElements();
    std::vector<int32> Order(Elements.Num());
    std::iota(Order.begin(), Order.end(), 0);
    // Sorting indices avoids copying elements, and the stable sort keeps paint order within a
    // layer: layers 1, 0, 1 are drawn in the order 1, 0, 2.
    std::stable_sort(Order.begin(), Order.end(), [&Elements](int32 A, int32 B) { return Elements[A].Layer < Elements[B].Layer; });
    for (const int32 Index : Order)
    {
        const FSlateDrawElement& Element = Elements[Index];
        if (Element.bClipped)
        {
            // Nothing of the element would be visible. Leaving before the push keeps the push and
            // pop calls paired.
            if (Element.Clip.IsEmpty()) continue;
            // The last argument intersects the clip with the current one, so an element cannot
            // draw outside the ImGui window's own clip.
            DrawList.PushClipRect(SlateRenderer_ToIm(Element.Clip.GetTopLeft()), SlateRenderer_ToIm(Element.Clip.GetBottomRight()), true);
        }
        SlateRenderer_DrawOne(DrawList, Element);
        if (Element.bClipped) DrawList.PopClipRect();
    }
}

void FImGuiSlateRenderer::RouteInput(const TSharedRef<SWidget>& Root, const FGeometry& Geometry, bool bHovered)
{
    FSlateApplication& Application = FSlateApplication::Get();
    const ImGuiIO& IO = ImGui::GetIO();
    // A capture held under another root is that root's to route.
    const TSharedPtr<SWidget> Captor = Application.GetMouseCaptor();
    // While a widget under this root holds the capture, events are routed even with the pointer
    // outside, so a drag still gets its moves and its release.
    const bool bCaptured = Captor && Root->IsSelfOrAncestorOf(*Captor);
    if (Captor && !bCaptured) return;
    if (!bHovered && !bCaptured)
    {
        // The root hears the leave once: it stops being hovered then.
        if (Root->IsHovered()) Application.RouteMouseLeave(FPointerEvent(FVector2D(IO.MousePos.x, IO.MousePos.y), {}, FKey(), 0.0f, FModifierKeysState()));
        return;
    }
    FModifierKeysState Modifiers;
    Modifiers.bIsLeftShiftDown = IO.KeyShift;
    Modifiers.bIsLeftControlDown = IO.KeyCtrl;
    Modifiers.bIsLeftAltDown = IO.KeyAlt;
    TArray<FKey> Pressed;
    for (int32 Index = 0; Index < 3; ++Index)
    {
        // This is the state after the frame's changes: a button released in this frame is no
        // longer in Pressed when its ButtonUp is routed.
        if (IO.MouseDown[Index]) Pressed.Add(SlateRenderer_Button(Index));
    }
    const FVector2D Position(IO.MousePos.x, IO.MousePos.y);
    auto Route = [&](ESlateMouseEventType Type, FKey Button, float Wheel) {
        Application.RouteMouseEvent(Type, Root, Geometry, FPointerEvent(Position, Pressed, Button, Wheel, Modifiers));
    };
    // The move goes first, so the widgets know the pointer's new position before a press, release
    // or wheel at that place.
    if (IO.MouseDelta.x != 0.0f || IO.MouseDelta.y != 0.0f) Route(ESlateMouseEventType::Move, FKey(), 0.0f);
    for (int32 Index = 0; Index < 3; ++Index)
    {
        if (IO.MouseClicked[Index]) Route(ESlateMouseEventType::ButtonDown, SlateRenderer_Button(Index), 0.0f);
        if (IO.MouseReleased[Index]) Route(ESlateMouseEventType::ButtonUp, SlateRenderer_Button(Index), 0.0f);
    }
    if (IO.MouseWheel != 0.0f) Route(ESlateMouseEventType::Wheel, FKey(), IO.MouseWheel);
}

FGeometry FImGuiSlateRenderer::DrawWidget(const char* Id, const TSharedRef<SWidget>& Root, const ImVec2& Size)
{
    const ImVec2 Origin = ImGui::GetCursorScreenPos();
    // ImGui asserts on an invisible button of zero size, so each side is at least one pixel.
    const ImVec2 ItemSize(std::max(1.0f, Size.x), std::max(1.0f, Size.y));
    // Claiming the three buttons makes the item active on a press, which keeps a drag inside the
    // widget from moving the ImGui window.
    ImGui::InvisibleButton(Id, ItemSize, ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight | ImGuiButtonFlags_MouseButtonMiddle);
    // The flag keeps the item hovered while another ImGui item is active, such as during a drag
    // that began elsewhere.
    const bool bHovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
    const FGeometry Geometry = FGeometry::MakeRoot(FVector2D(ItemSize.x, ItemSize.y), FVector2D(Origin.x, Origin.y));
    RouteInput(Root, Geometry, bHovered);

    FSlateWindowElementList Elements;
    Root->Paint(Geometry, Elements, 0);
    DrawElements(*ImGui::GetWindowDrawList(), Elements);

    const TSharedPtr<SToolTip>& ToolTip = FSlateApplication::Get().GetActiveToolTip();
    // The active tooltip belongs to the whole application, so the hover test keeps other roots
    // drawn in the same frame from showing it too.
    if (bHovered && ToolTip && ToolTip->GetContentWidget())
    {
        ImGui::BeginTooltip();
        const ImVec2 TipOrigin = ImGui::GetCursorScreenPos();
        const TSharedPtr<SWidget>& Content = ToolTip->GetContentWidget();
        const FVector2D Desired = Content->GetDesiredSize();
        FSlateWindowElementList TipElements;
        Content->Paint(FGeometry::MakeRoot(Desired, FVector2D(TipOrigin.x, TipOrigin.y)), TipElements, 0);
        DrawElements(*ImGui::GetWindowDrawList(), TipElements);
        // Drawing on the draw list does not advance ImGui's layout. The dummy reserves the
        // content's size so that the tooltip window fits around it.
        ImGui::Dummy(ImVec2(static_cast<float>(Desired.X), static_cast<float>(Desired.Y)));
        ImGui::EndTooltip();
    }
    return Geometry;
}
