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

#include <vector>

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

// What one replay of an element list appended to a draw list (its vertices, indices and the clip of
// each of its draw commands), kept so that the same replay into a draw list in the same state is
// appended again instead of tessellated again: the same triangles in the same order under the same
// clips. It is kept from the second replay in the same state on (a list replayed once is not
// copied), and holds while the list (its identity and its pools' sizes: a list changed in
// place otherwise must be let go with Reset), the geometry, the font and its atlas, and the draw
// list's state the replay starts from (its clip and texture, antialiasing flags, fringe scale and
// shared tessellation data) stay what they were. A draw list split into channels is replayed afresh.
class FRZ_WorldDebugKeptReplay
{
public:
    // Appends the kept output when it holds for this replay, else replays the list, and keeps what
    // the replay appended when the last replay was made in the same state.
    void Replay(ImDrawList& DrawList, const FRZ_WorldDebugDrawList& Elements, const FRZ_WorldDebugGeometry& Geometry, const ImFont* Font = nullptr);
    // Lets go of the kept output: the next replay tessellates.
    void Reset();
    // How many replays tessellated the list (the others appended the kept output).
    int32 GetTessellationCount() const { return Tessellations; }
    bool IsKept() const { return bKept; }

private:
    // What the output was made from.
    struct FStamp
    {
        const FRZ_WorldDebugDrawList* List = nullptr;
        const void* ElementData = nullptr;
        const void* PointData = nullptr;
        int32 Counts[6] = {};
        FRZ_WorldDebugGeometry Geometry;
        const ImFont* Font = nullptr;
        float FontSize = 0.f;
        int32 Glyphs = 0;
        ImTextureID FontTexture = nullptr;
        int32 TexWidth = 0;
        int32 TexHeight = 0;
        ImVec2 WhitePixel;
        ImVec2 SharedWhitePixel;
        const void* SharedData = nullptr;
        float CurveTolerance = 0.f;
        float CircleError = 0.f;
        ImVec4 Lines[IM_DRAWLIST_TEX_LINES_WIDTH_MAX + 1] = {};
        ImDrawListFlags Flags = 0;
        float FringeScale = 0.f;
        ImVec4 ClipRect;
        ImTextureID Texture = nullptr;

        bool operator==(const FStamp& Other) const;
    };
    // One draw command of the output: its clip and how many of the kept indices it draws.
    struct FCommand
    {
        ImVec4 ClipRect;
        int32 IndexCount = 0;
    };
    // A run of the kept vertices the indices of its commands count from (one vertex offset of the
    // draw list's): at most what one run of 16-bit indices reaches.
    struct FBlock
    {
        int32 VertexCount = 0;
        int32 FirstCommand = 0;
        int32 CommandCount = 0;
    };

    static FStamp MakeStamp(const ImDrawList& DrawList, const FRZ_WorldDebugDrawList& Elements, const FRZ_WorldDebugGeometry& Geometry, const ImFont* Font);
    // Keeps what the replay appended after the buffers' sizes given; false (nothing kept) when the
    // output is not one this class can append again.
    bool Keep(const ImDrawList& DrawList, int32 FirstVertex, int32 FirstIndex);
    void Append(ImDrawList& DrawList) const;
    void ReleaseOutput();

    FStamp Stamp;
    std::vector<ImDrawVert> Vertices;
    std::vector<ImDrawIdx> Indices;
    std::vector<FCommand> Commands;
    std::vector<FBlock> Blocks;
    bool bKept = false;
    // Stamp holds the state of the last replay.
    bool bStamped = false;
    int32 Tessellations = 0;
};
