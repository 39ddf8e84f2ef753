#include "Map/RZ_WorldDebugImGuiReplay.h"

#include "ProfilingDebugging/CpuProfilerTrace.h"

#include <algorithm>
#include <cfloat>
#include <numeric>
#include <vector>

namespace
{
ImVec2 ToImVec(const FVector2D& Point)
{
    return ImVec2(static_cast<float>(Point.X), static_cast<float>(Point.Y));
}

const ImFont* FontOrCurrent(const ImFont* Font)
{
    return Font ? Font : ImGui::GetFont();
}

// The display colour of the last tint converted: neighbouring elements mostly share their tint, and
// the conversion to display bytes is the costly part of a small element.
struct FReplayTintCache
{
    FLinearColor Tint = FLinearColor(0.f, 0.f, 0.f, 0.f);
    ImU32 Color = RZWorldDebugImGui::ToImColor(FLinearColor(0.f, 0.f, 0.f, 0.f));

    ImU32 operator()(const FLinearColor& Wanted)
    {
        if (!(Wanted == Tint))
        {
            Tint = Wanted;
            Color = RZWorldDebugImGui::ToImColor(Wanted);
        }
        return Color;
    }
};

void ReplayBox(ImDrawList& DrawList, const FRZ_WorldDebugDrawElement& Element, const FRZ_WorldDebugGeometry& Geometry, FReplayTintCache& Tints)
{
    const ImVec2 Min = ToImVec(Geometry.LocalToWindow(Element.Position));
    const ImVec2 Max = ToImVec(Geometry.LocalToWindow(Element.Position + Element.Size));
    // A material cannot be shown through the window's draw list: the map image is left out there.
    if (Element.Brush == ERZ_WorldDebugBrush::Image) return;
    const ImU32 Color = Tints(Element.Tint);
    if (Element.Brush == ERZ_WorldDebugBrush::Disc)
    {
        const float Rounding = std::min(Max.x - Min.x, Max.y - Min.y) * 0.5f;
        DrawList.AddRectFilled(Min, Max, Color, Rounding, ImDrawFlags_RoundCornersAll);
    }
    else
    {
        DrawList.AddRectFilled(Min, Max, Color);
    }
}

void ReplayLines(ImDrawList& DrawList, const FRZ_WorldDebugDrawElement& Element, const FRZ_WorldDebugGeometry& Geometry,
                 std::vector<ImVec2>& Points, FReplayTintCache& Tints)
{
    if (Element.Points.Num() < 2) return;
    Points.clear();
    for (const FVector2D& Point : Element.Points) Points.push_back(ToImVec(Geometry.LocalToWindow(Point)));
    const ImDrawListFlags Saved = DrawList.Flags;
    if (Element.bAntialias) DrawList.Flags |= ImDrawListFlags_AntiAliasedLines;
    else DrawList.Flags &= ~(ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedLinesUseTex);
    DrawList.AddPolyline(Points.data(), static_cast<int>(Points.size()), Tints(Element.Tint), ImDrawFlags_None,
                         static_cast<float>(Element.Thickness * Geometry.Scale));
    DrawList.Flags = Saved;
}

void ReplayText(ImDrawList& DrawList, const FRZ_WorldDebugDrawElement& Element, const FRZ_WorldDebugGeometry& Geometry, const ImFont* Font)
{
    if (Element.Text.IsEmpty() || !Font) return;
    const std::string& Utf8 = Element.Text.ToStdString();
    const float Pixels = static_cast<float>(RZWorldDebugImGui::FontPixels(Element.FontSize) * Geometry.Scale);
    DrawList.AddText(Font, Pixels, ToImVec(Geometry.LocalToWindow(Element.Position)), RZWorldDebugImGui::ToImColor(Element.Tint),
                     Utf8.data(), Utf8.data() + Utf8.size());
}

void ReplayVertices(ImDrawList& DrawList, const FRZ_WorldDebugDrawElement& Element)
{
    const int32 Count = Element.Points.Num();
    if (Count == 0 || Element.Indices.IsEmpty() || Element.VertexColors.Num() != Count) return;
    // One list holds at most what its index type can reach.
    if (sizeof(ImDrawIdx) == 2 && Count > 0xFFFF) return;
    for (const uint32 Index : Element.Indices)
    {
        if (Index >= static_cast<uint32>(Count)) return;
    }
    DrawList.PrimReserve(Element.Indices.Num(), Count);
    const ImDrawIdx Base = static_cast<ImDrawIdx>(DrawList._VtxCurrentIdx);
    const ImVec2 WhiteUv = ImGui::GetFontTexUvWhitePixel();
    for (int32 Vertex = 0; Vertex < Count; ++Vertex)
    {
        DrawList.PrimWriteVtx(ToImVec(Element.Points[Vertex]), WhiteUv, RZWorldDebugImGui::ToImColor(Element.VertexColors[Vertex]));
    }
    for (const uint32 Index : Element.Indices) DrawList.PrimWriteIdx(static_cast<ImDrawIdx>(Base + Index));
}
}

float RZWorldDebugImGui::FontPixels(int32 FontSize)
{
    return static_cast<float>(FontSize) * 96.f / 72.f;
}

ImU32 RZWorldDebugImGui::ToImColor(const FLinearColor& Color)
{
    const FColor Bytes = Color.ToFColor(true);
    return IM_COL32(Bytes.R, Bytes.G, Bytes.B, Bytes.A);
}

ImU32 RZWorldDebugImGui::ToImColor(const FColor& Color)
{
    const FLinearColor Linear(Color.R / 255.f, Color.G / 255.f, Color.B / 255.f, Color.A / 255.f);
    return ToImColor(Linear);
}

FVector2D FRZ_WorldDebugImGuiTextMetrics::Measure(const FString& Text, int32 FontSize) const
{
    const ImFont* Used = FontOrCurrent(Font);
    const float Pixels = RZWorldDebugImGui::FontPixels(FontSize);
    if (!Used) return FVector2D(0.0, 0.0);
    const std::string& Utf8 = Text.ToStdString();
    const ImVec2 Size = Used->CalcTextSizeA(Pixels, FLT_MAX, 0.f, Utf8.data(), Utf8.data() + Utf8.size());
    return FVector2D(Size.x, Size.y);
}

void ReplayWorldDebugDrawList(ImDrawList& DrawList, const FRZ_WorldDebugDrawList& Elements, const FRZ_WorldDebugGeometry& Geometry,
                              const ImFont* Font)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_Replay");
    const TArray<FRZ_WorldDebugDrawElement>& List = Elements.Elements;
    std::vector<int32> Order(static_cast<size_t>(List.Num()));
    std::iota(Order.begin(), Order.end(), 0);
    const auto ByLayer = [&List](int32 A, int32 B) { return List[A].LayerId < List[B].LayerId; };
    if (!std::is_sorted(Order.begin(), Order.end(), ByLayer)) std::stable_sort(Order.begin(), Order.end(), ByLayer);

    const ImFont* TextFont = FontOrCurrent(Font);
    std::vector<ImVec2> Points;
    FReplayTintCache Tints;
    // Runs of elements with the same clip share one pushed clip rectangle: popping and pushing it
    // again between them would only open and merge empty draw commands.
    bool bClipPushed = false;
    FBox2D PushedClip;
    for (const int32 Index : Order)
    {
        const FRZ_WorldDebugDrawElement& Element = List[Index];
        const bool bClipped = Element.Clip.bIsValid;
        if (bClipPushed && (!bClipped || Element.Clip.Min != PushedClip.Min || Element.Clip.Max != PushedClip.Max))
        {
            DrawList.PopClipRect();
            bClipPushed = false;
        }
        if (bClipped && !bClipPushed)
        {
            DrawList.PushClipRect(ToImVec(Element.Clip.Min), ToImVec(Element.Clip.Max), true);
            PushedClip = Element.Clip;
            bClipPushed = true;
        }
        switch (Element.Kind)
        {
        case ERZ_WorldDebugDrawKind::Box: ReplayBox(DrawList, Element, Geometry, Tints); break;
        case ERZ_WorldDebugDrawKind::Lines: ReplayLines(DrawList, Element, Geometry, Points, Tints); break;
        case ERZ_WorldDebugDrawKind::Text: ReplayText(DrawList, Element, Geometry, TextFont); break;
        case ERZ_WorldDebugDrawKind::CustomVerts: ReplayVertices(DrawList, Element); break;
        }
    }
    if (bClipPushed) DrawList.PopClipRect();
}
