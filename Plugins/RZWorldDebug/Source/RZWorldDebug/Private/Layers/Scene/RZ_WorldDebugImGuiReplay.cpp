#include "Map/RZ_WorldDebugImGuiReplay.h"

#include "ProfilingDebugging/CpuProfilerTrace.h"

#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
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

// Display colours of the tints converted so far, one slot per hash of the tint: the conversion to
// display bytes is the costly part of a small element, and a map paint uses a few dozen tints.
struct FReplayTintCache
{
    struct FSlot
    {
        FLinearColor Tint = FLinearColor(0.f, 0.f, 0.f, 0.f);
        ImU32 Color = 0;
        bool bSet = false;
    };
    std::array<FSlot, 64> Slots;

    ImU32 operator()(const FLinearColor& Wanted)
    {
        uint32 Bits[4];
        std::memcpy(Bits, &Wanted.R, sizeof(float));
        std::memcpy(Bits + 1, &Wanted.G, sizeof(float));
        std::memcpy(Bits + 2, &Wanted.B, sizeof(float));
        std::memcpy(Bits + 3, &Wanted.A, sizeof(float));
        const uint32 Hash = (Bits[0] * 0x9E3779B1u) ^ (Bits[1] * 0x85EBCA77u) ^ (Bits[2] * 0xC2B2AE3Du) ^ (Bits[3] * 0x27D4EB2Fu);
        FSlot& Slot = Slots[(Hash >> 26) & 63u];
        if (!Slot.bSet || !(Slot.Tint == Wanted))
        {
            Slot.Tint = Wanted;
            Slot.Color = RZWorldDebugImGui::ToImColor(Wanted);
            Slot.bSet = true;
        }
        return Slot.Color;
    }
};

// A rectangle of the draw list's window pixels (a clip of it): what lies wholly outside it would be cut
// away whole, so it need not be drawn at all.
struct FReplayVisible
{
    ImVec2 Min;
    ImVec2 Max;

    explicit FReplayVisible(const ImDrawList& DrawList) : Min(DrawList.GetClipRectMin()), Max(DrawList.GetClipRectMax()) {}

    // Whether anything of the box [Low, High], grown by Margin on every side, can show.
    bool Touches(const ImVec2& Low, const ImVec2& High, float Margin) const
    {
        return High.x + Margin > Min.x && Low.x - Margin < Max.x && High.y + Margin > Min.y && Low.y - Margin < Max.y;
    }
};

void ReplayBox(ImDrawList& DrawList, const FRZ_WorldDebugDrawElement& Element, const FRZ_WorldDebugGeometry& Geometry, FReplayTintCache& Tints,
               const FReplayVisible& Visible)
{
    const ImVec2 Min = ToImVec(Geometry.LocalToWindow(Element.Position));
    const ImVec2 Max = ToImVec(Geometry.LocalToWindow(Element.Position + Element.Size));
    // A material cannot be shown through the window's draw list: the map image is left out there.
    if (Element.Brush == ERZ_WorldDebugBrush::Image) return;
    // A rounded box's antialiased edge reaches half a pixel out.
    if (!Visible.Touches(ImVec2(std::min(Min.x, Max.x), std::min(Min.y, Max.y)), ImVec2(std::max(Min.x, Max.x), std::max(Min.y, Max.y)), 1.f)) return;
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
                 const ImVec2* WindowPoints, int32 PointCount, FReplayTintCache& Tints, const FReplayVisible& Visible)
{
    // A run outside the pool (an element not recorded by a painter) draws nothing.
    if (Element.NumPoints < 2 || !FRZ_WorldDebugDrawList::HoldsRun(PointCount, Element.FirstPoint, Element.NumPoints)) return;
    const ImVec2* Points = WindowPoints + Element.FirstPoint;
    int Count = Element.NumPoints;
    const float Thickness = static_cast<float>(Element.Thickness * Geometry.Scale);
    ImVec2 Low = Points[0];
    ImVec2 High = Points[0];
    for (int Point = 1; Point < Count; ++Point)
    {
        Low = ImVec2(std::min(Low.x, Points[Point].x), std::min(Low.y, Points[Point].y));
        High = ImVec2(std::max(High.x, Points[Point].x), std::max(High.y, Points[Point].y));
    }
    // A polyline reaches out from its points by half its thickness and its antialiased fringe, and at
    // a sharp corner by up to ten times that (the join's miter): one wholly further outside the shown
    // rectangle cannot show.
    const float Reach = 10.f * (std::abs(Thickness) * 0.5f + 1.f) + 1.f;
    if (!Visible.Touches(Low, High, Reach)) return;
    // A thin polyline (at most 2 px) within less than a pixel each way is drawn as the one pixel it
    // covers; a thicker one stays the blot ImGui draws.
    if (High.x - Low.x < 1.f && High.y - Low.y < 1.f && std::abs(Thickness) <= 2.f)
    {
        const ImVec2 Pixel(std::floor((Low.x + High.x) * 0.5f), std::floor((Low.y + High.y) * 0.5f));
        DrawList.AddRectFilled(Pixel, ImVec2(Pixel.x + 1.f, Pixel.y + 1.f), Tints(Element.Tint));
        return;
    }
    // A closed outline (rectangle outlines, whole circles: the last point back on the first, to well
    // under a pixel) is drawn as a closed polyline, joined at its first point: no seam where its two
    // ends would overlap, and a point fewer.
    ImDrawFlags Shape = ImDrawFlags_None;
    if (Count >= 4)
    {
        const float Dx = Points[Count - 1].x - Points[0].x;
        const float Dy = Points[Count - 1].y - Points[0].y;
        if (Dx * Dx + Dy * Dy < 1e-6f)
        {
            --Count;
            Shape = ImDrawFlags_Closed;
        }
    }
    const ImDrawListFlags Saved = DrawList.Flags;
    if (Element.bAntialias) DrawList.Flags |= ImDrawListFlags_AntiAliasedLines;
    else DrawList.Flags &= ~(ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedLinesUseTex);
    DrawList.AddPolyline(Points, Count, Tints(Element.Tint), Shape, Thickness);
    DrawList.Flags = Saved;
}

void ReplayText(ImDrawList& DrawList, const FRZ_WorldDebugDrawList& List, const FRZ_WorldDebugDrawElement& Element, const FRZ_WorldDebugGeometry& Geometry,
                const ImFont* Font)
{
    const FString& Text = List.GetText(Element);
    if (Text.IsEmpty() || !Font) return;
    const std::string& Utf8 = Text.ToStdString();
    const float Pixels = static_cast<float>(RZWorldDebugImGui::FontPixels(Element.FontSize) * Geometry.Scale);
    DrawList.AddText(Font, Pixels, ToImVec(Geometry.LocalToWindow(Element.Position)), RZWorldDebugImGui::ToImColor(Element.Tint),
                     Utf8.data(), Utf8.data() + Utf8.size());
}

void ReplayVertices(ImDrawList& DrawList, const FRZ_WorldDebugDrawList& List, const FRZ_WorldDebugDrawElement& Element, const FReplayVisible& Visible)
{
    const TConstArrayView<FVector2D> Points = List.GetPoints(Element);
    const TConstArrayView<FColor> Colors = List.GetVertexColors(Element);
    const TConstArrayView<uint32> Indices = List.GetIndices(Element);
    const int32 Count = Points.Num();
    if (Count == 0 || Indices.IsEmpty() || Colors.Num() != Count) return;
    // One list holds at most what its index type can reach.
    if (sizeof(ImDrawIdx) == 2 && Count > 0xFFFF) return;
    for (const uint32 Index : Indices)
    {
        if (Index >= static_cast<uint32>(Count)) return;
    }
    FVector2D Low = Points[0];
    FVector2D High = Points[0];
    for (const FVector2D& Point : Points)
    {
        Low = Low.ComponentMin(Point);
        High = High.ComponentMax(Point);
    }
    if (!Visible.Touches(ToImVec(Low), ToImVec(High), 1.f)) return;
    DrawList.PrimReserve(Indices.Num(), Count);
    const ImDrawIdx Base = static_cast<ImDrawIdx>(DrawList._VtxCurrentIdx);
    const ImVec2 WhiteUv = ImGui::GetFontTexUvWhitePixel();
    // A fill's vertices mostly share one colour: it is converted once.
    FColor Last = Colors[0];
    ImU32 LastDisplay = RZWorldDebugImGui::ToImColor(Last);
    for (int32 Vertex = 0; Vertex < Count; ++Vertex)
    {
        if (!(Colors[Vertex] == Last))
        {
            Last = Colors[Vertex];
            LastDisplay = RZWorldDebugImGui::ToImColor(Last);
        }
        DrawList.PrimWriteVtx(ToImVec(Points[Vertex]), WhiteUv, LastDisplay);
    }
    for (const uint32 Index : Indices) DrawList.PrimWriteIdx(static_cast<ImDrawIdx>(Base + Index));
}

// The elements' indices by layer, in recording order within a layer; false, and no order made, when
// the list is in layer order already (as a map's paint mostly records it). The layer ids are read from
// the elements once, into a compact array the later passes scan (an element is a cache line of its
// own). Layers span a small range (a paint raises its layer id a few dozen times), so the indices are
// counted into per-layer buckets; a list whose layers span more than the buckets allow is sorted. The
// arrays only grow (the first Count entries are this list's): a window replays lists of different
// sizes each frame, and shrinking and growing them again would clear their storage every time.
bool ReplayLayerOrder(const TArray<FRZ_WorldDebugDrawElement>& List, std::vector<int32>& Order, std::vector<uint32>& Layers,
                      std::vector<int32>& LayerStarts)
{
    constexpr uint32 MaxBuckets = 4096;
    const int32 Count = List.Num();
    if (Count == 0) return false;
    if (Layers.size() < static_cast<size_t>(Count)) Layers.resize(static_cast<size_t>(Count));
    uint32 Low = List[0].LayerId;
    uint32 High = Low;
    bool bSorted = true;
    uint32 Previous = Low;
    for (int32 Index = 0; Index < Count; ++Index)
    {
        const uint32 Layer = List[Index].LayerId;
        Layers[static_cast<size_t>(Index)] = Layer;
        bSorted = bSorted && Layer >= Previous;
        Previous = Layer;
        Low = std::min(Low, Layer);
        High = std::max(High, Layer);
    }
    if (bSorted) return false;
    if (Order.size() < static_cast<size_t>(Count)) Order.resize(static_cast<size_t>(Count));
    const auto First = Order.begin();
    const auto Last = Order.begin() + Count;
    if (High - Low >= MaxBuckets)
    {
        std::iota(First, Last, 0);
        std::stable_sort(First, Last, [&Layers](int32 A, int32 B) { return Layers[static_cast<size_t>(A)] < Layers[static_cast<size_t>(B)]; });
        return true;
    }
    LayerStarts.assign(static_cast<size_t>(High - Low) + 2, 0);
    for (int32 Index = 0; Index < Count; ++Index) ++LayerStarts[Layers[static_cast<size_t>(Index)] - Low + 1];
    for (size_t Bucket = 1; Bucket < LayerStarts.size(); ++Bucket) LayerStarts[Bucket] += LayerStarts[Bucket - 1];
    for (int32 Index = 0; Index < Count; ++Index) Order[static_cast<size_t>(LayerStarts[Layers[static_cast<size_t>(Index)] - Low]++)] = Index;
    return true;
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
    // The drawing order and the points in window space are scratch kept by the thread from replay to
    // replay: a map's replay needs megabytes of them, and allocating them anew would map fresh pages
    // every frame.
    thread_local std::vector<int32> Order;
    thread_local std::vector<uint32> Layers;
    thread_local std::vector<int32> LayerStarts;
    thread_local std::vector<ImVec2> WindowPoints;
    const bool bReordered = ReplayLayerOrder(List, Order, Layers, LayerStarts);
    // Every point of the pool once through the transform; polylines draw straight from their run.
    const TArray<FVector2D>& Pool = Elements.Points;
    const int32 PointCount = Pool.Num();
    if (WindowPoints.size() < static_cast<size_t>(PointCount)) WindowPoints.resize(static_cast<size_t>(PointCount));
    for (int32 Index = 0; Index < PointCount; ++Index) WindowPoints[static_cast<size_t>(Index)] = ToImVec(Geometry.LocalToWindow(Pool[Index]));

    const ImFont* TextFont = FontOrCurrent(Font);
    FReplayTintCache Tints;
    // Runs of elements with the same clip share one pushed clip rectangle: popping and pushing it
    // again between them would only open and merge empty draw commands.
    bool bClipPushed = false;
    FBox2D PushedClip;
    // The clip index of the last element (none yet: no element has a clip index below -1); neighbours
    // mostly share it, and then nothing changes.
    int32 PushedIndex = -2;
    // What lies wholly outside the rectangle the list shows into (its clip as the replay begins: the
    // map's place in a window) is left out.
    const FReplayVisible Visible(DrawList);
    for (int32 Drawn = 0; Drawn < List.Num(); ++Drawn)
    {
        const FRZ_WorldDebugDrawElement& Element = List[bReordered ? Order[static_cast<size_t>(Drawn)] : Drawn];
        if (Element.ClipIndex != PushedIndex)
        {
            const FBox2D Clip = Elements.GetClip(Element);
            const bool bClipped = Clip.bIsValid;
            if (bClipPushed && (!bClipped || Clip.Min != PushedClip.Min || Clip.Max != PushedClip.Max))
            {
                DrawList.PopClipRect();
                bClipPushed = false;
            }
            if (bClipped && !bClipPushed)
            {
                DrawList.PushClipRect(ToImVec(Clip.Min), ToImVec(Clip.Max), true);
                PushedClip = Clip;
                bClipPushed = true;
            }
            PushedIndex = Element.ClipIndex;
        }
        switch (Element.Kind)
        {
        case ERZ_WorldDebugDrawKind::Box: ReplayBox(DrawList, Element, Geometry, Tints, Visible); break;
        case ERZ_WorldDebugDrawKind::Lines: ReplayLines(DrawList, Element, Geometry, WindowPoints.data(), PointCount, Tints, Visible); break;
        case ERZ_WorldDebugDrawKind::Text: ReplayText(DrawList, Elements, Element, Geometry, TextFont); break;
        case ERZ_WorldDebugDrawKind::CustomVerts: ReplayVertices(DrawList, Elements, Element, Visible); break;
        }
    }
    if (bClipPushed) DrawList.PopClipRect();
}

// ---- The kept replay

namespace
{
// Count indices from In to Out, each raised by Base. A block's indices and its base stay within what
// the index type holds (the block fits the vertex run it is appended to), so eight bytes of indices
// at a time take Base in every lane at once without a carry from one lane into the next.
void RebaseIndices(ImDrawIdx* Out, const ImDrawIdx* In, int32 Count, unsigned int Base)
{
    const size_t Bytes = sizeof(ImDrawIdx) * static_cast<size_t>(Count);
    if (Base == 0)
    {
        std::memcpy(Out, In, Bytes);
        return;
    }
    constexpr int32 Lanes = static_cast<int32>(sizeof(uint64) / sizeof(ImDrawIdx));
    const uint64 Lane = sizeof(ImDrawIdx) == 2 ? 0x0001000100010001ull : 0x0000000100000001ull;
    const uint64 Add = Lane * static_cast<uint64>(Base);
    int32 At = 0;
    for (; At + Lanes <= Count; At += Lanes)
    {
        uint64 Word;
        std::memcpy(&Word, In + At, sizeof(Word));
        Word += Add;
        std::memcpy(Out + At, &Word, sizeof(Word));
    }
    for (; At < Count; ++At) Out[At] = static_cast<ImDrawIdx>(In[At] + Base);
}
}

bool FRZ_WorldDebugKeptReplay::FStamp::operator==(const FStamp& Other) const
{
    auto SameVec2 = [](const ImVec2& A, const ImVec2& B) { return A.x == B.x && A.y == B.y; };
    auto SameVec4 = [](const ImVec4& A, const ImVec4& B) { return A.x == B.x && A.y == B.y && A.z == B.z && A.w == B.w; };
    for (int32 Index = 0; Index < 6; ++Index)
    {
        if (Counts[Index] != Other.Counts[Index]) return false;
    }
    for (int32 Index = 0; Index <= IM_DRAWLIST_TEX_LINES_WIDTH_MAX; ++Index)
    {
        if (!SameVec4(Lines[Index], Other.Lines[Index])) return false;
    }
    return List == Other.List && ElementData == Other.ElementData && PointData == Other.PointData && Geometry.LocalSize == Other.Geometry.LocalSize
           && Geometry.Offset == Other.Geometry.Offset && Geometry.Scale == Other.Geometry.Scale && Font == Other.Font && FontSize == Other.FontSize
           && Glyphs == Other.Glyphs && FontTexture == Other.FontTexture && TexWidth == Other.TexWidth && TexHeight == Other.TexHeight
           && SameVec2(WhitePixel, Other.WhitePixel) && SameVec2(SharedWhitePixel, Other.SharedWhitePixel) && SharedData == Other.SharedData
           && CurveTolerance == Other.CurveTolerance && CircleError == Other.CircleError && Flags == Other.Flags && FringeScale == Other.FringeScale
           && SameVec4(ClipRect, Other.ClipRect) && Texture == Other.Texture;
}

FRZ_WorldDebugKeptReplay::FStamp FRZ_WorldDebugKeptReplay::MakeStamp(const ImDrawList& DrawList, const FRZ_WorldDebugDrawList& Elements,
                                                                     const FRZ_WorldDebugGeometry& Geometry, const ImFont* Font)
{
    FStamp Made;
    Made.List = &Elements;
    Made.ElementData = Elements.Elements.GetData();
    Made.PointData = Elements.Points.GetData();
    const int32 Counts[6] = {Elements.Elements.Num(), Elements.Points.Num(), Elements.VertexColors.Num(),
                             Elements.Indices.Num(), Elements.Clips.Num(),  Elements.Texts.Num()};
    std::copy(std::begin(Counts), std::end(Counts), std::begin(Made.Counts));
    Made.Geometry = Geometry;
    // The font the replay's texts are drawn in, and the atlas its glyphs and white pixel come from.
    Made.Font = FontOrCurrent(Font);
    if (Made.Font)
    {
        Made.FontSize = Made.Font->FontSize;
        Made.Glyphs = Made.Font->Glyphs.Size;
        if (const ImFontAtlas* Atlas = Made.Font->ContainerAtlas)
        {
            Made.FontTexture = Atlas->TexID;
            Made.TexWidth = Atlas->TexWidth;
            Made.TexHeight = Atlas->TexHeight;
            Made.WhitePixel = Atlas->TexUvWhitePixel;
        }
    }
    if (ImGui::GetCurrentContext()) Made.SharedWhitePixel = ImGui::GetFontTexUvWhitePixel();
    // The draw list's tessellation settings and the state its commands start from.
    if (const ImDrawListSharedData* Data = DrawList._Data)
    {
        Made.SharedData = Data;
        Made.CurveTolerance = Data->CurveTessellationTol;
        Made.CircleError = Data->CircleSegmentMaxError;
        if (Data->TexUvLines) std::copy(Data->TexUvLines, Data->TexUvLines + IM_DRAWLIST_TEX_LINES_WIDTH_MAX + 1, std::begin(Made.Lines));
    }
    Made.Flags = DrawList.Flags;
    Made.FringeScale = DrawList._FringeScale;
    Made.ClipRect = DrawList._CmdHeader.ClipRect;
    Made.Texture = DrawList._CmdHeader.TextureId;
    return Made;
}

bool FRZ_WorldDebugKeptReplay::Keep(const ImDrawList& DrawList, int32 FirstVertex, int32 FirstIndex)
{
    Vertices.clear();
    Indices.clear();
    Commands.clear();
    Blocks.clear();
    const int64 LastVertex = DrawList.VtxBuffer.Size;
    const int64 LastIndex = DrawList.IdxBuffer.Size;
    // The replay's indices are in the commands from the last one that ended before it (or that it
    // continued: the command current when it began) on.
    int32 First = DrawList.CmdBuffer.Size;
    while (First > 0)
    {
        const ImDrawCmd& Command = DrawList.CmdBuffer[First - 1];
        if (Command.ElemCount != 0 && static_cast<int64>(Command.IdxOffset) + Command.ElemCount <= FirstIndex) break;
        --First;
    }
    // The first kept vertex of each block, and the largest index its commands use.
    std::vector<int64> BlockStarts;
    std::vector<int64> BlockReach;
    unsigned int BlockVertexOffset = 0;
    for (int32 Index = First; Index < DrawList.CmdBuffer.Size; ++Index)
    {
        const ImDrawCmd& Command = DrawList.CmdBuffer[Index];
        if (Command.ElemCount == 0) continue;
        if (Command.UserCallback || Command.TextureId != Stamp.Texture) return false;
        const int64 From = std::max<int64>(Command.IdxOffset, FirstIndex);
        const int64 To = static_cast<int64>(Command.IdxOffset) + Command.ElemCount;
        if (To > LastIndex) return false;
        if (To <= From) continue;
        const int64 Start = std::max<int64>(Command.VtxOffset, FirstVertex);
        if (Blocks.empty() || Command.VtxOffset != BlockVertexOffset)
        {
            if (!BlockStarts.empty() && Start <= BlockStarts.back()) return false;
            Blocks.push_back({0, static_cast<int32>(Commands.size()), 0});
            BlockStarts.push_back(Start);
            BlockReach.push_back(-1);
            BlockVertexOffset = Command.VtxOffset;
        }
        // Indices count from the block's first vertex.
        const int64 Shift = Start - Command.VtxOffset;
        for (int64 At = From; At < To; ++At)
        {
            const int64 Local = static_cast<int64>(DrawList.IdxBuffer[static_cast<int>(At)]) - Shift;
            if (Local < 0) return false;
            BlockReach.back() = std::max(BlockReach.back(), Local);
            Indices.push_back(static_cast<ImDrawIdx>(Local));
        }
        Commands.push_back({Command.ClipRect, static_cast<int32>(To - From)});
        ++Blocks.back().CommandCount;
    }
    // The blocks cover the replay's vertices one after the other, each within its indices' reach.
    if (Blocks.empty()) return LastVertex == FirstVertex;
    if (BlockStarts.front() != FirstVertex) return false;
    for (size_t Block = 0; Block < Blocks.size(); ++Block)
    {
        const int64 End = Block + 1 < Blocks.size() ? BlockStarts[Block + 1] : LastVertex;
        const int64 Count = End - BlockStarts[Block];
        if (BlockReach[Block] >= Count || (sizeof(ImDrawIdx) == 2 && Count > 0xFFFF)) return false;
        Blocks[Block].VertexCount = static_cast<int32>(Count);
    }
    Vertices.assign(DrawList.VtxBuffer.Data + FirstVertex, DrawList.VtxBuffer.Data + LastVertex);
    return true;
}

void FRZ_WorldDebugKeptReplay::Append(ImDrawList& DrawList) const
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_KeptReplay");
    const ImDrawVert* Vertex = Vertices.data();
    const ImDrawIdx* Index = Indices.data();
    for (const FBlock& Block : Blocks)
    {
        // Each command under its own clip, through the draw list's own calls: they open, merge and
        // close commands as the replay's primitives did, and start a new vertex offset where the
        // block's vertices would not fit the current one.
        unsigned int Base = 0;
        for (int32 Within = 0; Within < Block.CommandCount; ++Within)
        {
            const FCommand& Command = Commands[static_cast<size_t>(Block.FirstCommand + Within)];
            DrawList.PushClipRect(ImVec2(Command.ClipRect.x, Command.ClipRect.y), ImVec2(Command.ClipRect.z, Command.ClipRect.w), false);
            DrawList.PrimReserve(Command.IndexCount, Within == 0 ? Block.VertexCount : 0);
            if (Within == 0)
            {
                Base = DrawList._VtxCurrentIdx;
                std::memcpy(DrawList._VtxWritePtr, Vertex, sizeof(ImDrawVert) * static_cast<size_t>(Block.VertexCount));
                DrawList._VtxWritePtr += Block.VertexCount;
                DrawList._VtxCurrentIdx += static_cast<unsigned int>(Block.VertexCount);
                Vertex += Block.VertexCount;
            }
            RebaseIndices(DrawList._IdxWritePtr, Index, Command.IndexCount, Base);
            DrawList._IdxWritePtr += Command.IndexCount;
            Index += Command.IndexCount;
            DrawList.PopClipRect();
        }
    }
}

void FRZ_WorldDebugKeptReplay::Replay(ImDrawList& DrawList, const FRZ_WorldDebugDrawList& Elements, const FRZ_WorldDebugGeometry& Geometry,
                                      const ImFont* Font)
{
    FStamp Now = MakeStamp(DrawList, Elements, Geometry, Font);
    // A split list's commands and indices are its channel's; and without vertex offsets 16-bit
    // indices reach only so far from the list's start.
    const bool bSplit = DrawList._Splitter._Count > 1;
    const bool bFits = sizeof(ImDrawIdx) > 2 || (DrawList.Flags & ImDrawListFlags_AllowVtxOffset) != 0
                       || static_cast<size_t>(DrawList._VtxCurrentIdx) + Vertices.size() <= 0xFFFF;
    const bool bSame = bStamped && Now == Stamp;
    if (bKept && bSame && !bSplit && bFits)
    {
        Append(DrawList);
        return;
    }
    // The output is kept from the second replay in the same state on: a list drawn once (the map
    // repainted frame after frame while it is dragged) costs no copy of its output.
    const bool bKeep = bSame && !bSplit;
    bKept = false;
    const int32 FirstVertex = DrawList.VtxBuffer.Size;
    const int32 FirstIndex = DrawList.IdxBuffer.Size;
    ReplayWorldDebugDrawList(DrawList, Elements, Geometry, Font);
    ++Tessellations;
    Stamp = MoveTemp(Now);
    bStamped = true;
    bKept = bKeep && Keep(DrawList, FirstVertex, FirstIndex);
    if (!bKept) ReleaseOutput();
}

void FRZ_WorldDebugKeptReplay::Reset()
{
    bKept = false;
    bStamped = false;
    ReleaseOutput();
}

void FRZ_WorldDebugKeptReplay::ReleaseOutput()
{
    if (Vertices.capacity() != 0) std::vector<ImDrawVert>().swap(Vertices);
    if (Indices.capacity() != 0) std::vector<ImDrawIdx>().swap(Indices);
    Commands.clear();
    Blocks.clear();
}
