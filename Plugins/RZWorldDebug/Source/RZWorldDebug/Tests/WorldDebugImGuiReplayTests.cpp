// The recorded elements drawn into an ImGui draw list of an off-screen context: the vertices, clip
// rectangles and colours each element asks for, layer order, and texts measured with ImGui's font.

#include "ImGuiIntegration.h"
#include "Map/RZ_WorldDebugImGuiReplay.h"
#include "Map/RZ_WorldDebugPainter.h"

#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace
{
// A frame of an off-screen context with an empty draw list that clips to the whole display.
class FWorldDebugReplayTest : public ::testing::Test
{
protected:
    // The order matters: the shared data and the font texture are read from the current context,
    // so the frame begins first. The reset then gives the list its first command, and the two
    // pushes write the texture and the clip into that command before anything is drawn.
    void SetUp() override
    {
        Context.BeginFrame();
        DrawList = std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData());
        DrawList->_ResetForNewFrame();
        DrawList->PushTextureID(ImGui::GetIO().Fonts->TexID);
        DrawList->PushClipRectFullScreen();
    }
    void TearDown() override
    {
        // The list holds a pointer to the context's shared data, so it is released while that
        // context's frame is still open.
        DrawList.reset();
        Context.EndFrame();
    }
    // Appends to what DrawList already holds and leaves List as it is. A test that replays twice
    // must reset the draw list or compare counts from before and after.
    void Replay() { ReplayWorldDebugDrawList(*DrawList, List, Geometry); }
    // The vertices the list holds, in order.
    const ImVector<ImDrawVert>& Vertices() const { return DrawList->VtxBuffer; }
    // Collects the distinct colours of the vertices From up to but not including To, in the order
    // they first appear. The comparison with an expected array therefore checks that order too. To
    // must not exceed the vertex count.
    TArray<ImU32> ColoursOf(int32 From, int32 To) const
    {
        TArray<ImU32> Colours;
        for (int32 Index = From; Index < To; ++Index) Colours.AddUnique(Vertices()[Index].col);
        return Colours;
    }

    // Declared before DrawList, so it is constructed earlier and destroyed later than the list
    // that points into it. Its size is also what the full-screen clip resolves to: (0, 0)-(1280,
    // 720).
    FImGuiOffscreenContext Context{1280.f, 720.f};
    std::unique_ptr<ImDrawList> DrawList;
    // The map's canvas 400 x 300 px at (100, 50) in the window, drawn at scale 2.
    FRZ_WorldDebugGeometry Geometry{FVector2D(400.0, 300.0), FVector2D(100.0, 50.0), 2.0};
    // Painters append their elements here, and ImGui sees none of them until Replay.
    FRZ_WorldDebugDrawList List;
};

// 0 and 1 are the fixed ends of the sRGB curve, so Red becomes exact bytes. The channels of
// HalfGreen lie between the ends and show whether a conversion took place, and on which channels.
const FLinearColor Red(1.f, 0.f, 0.f, 1.f);
const FLinearColor HalfGreen(0.f, 0.5f, 0.f, 0.25f);
}

TEST(WorldDebugReplayColours, LinearColoursBecomeDisplayBytesWithLinearAlpha)
{
    // A quarter of 255 is 63.75 and the byte expected for HalfGreen's alpha is 63, so the fraction
    // is cut rather than rounded up to 64.
    EXPECT_EQ(RZWorldDebugImGui::ToImColor(Red), IM_COL32(255, 0, 0, 255));
    // 0.5 linear is 188 on the display; alpha 0.25 stays linear (63).
    EXPECT_EQ(RZWorldDebugImGui::ToImColor(HalfGreen), IM_COL32(0, 188, 0, 63));
    // The byte 128 is about 0.502 linear, which comes out at the same 188 as 0.5. The alpha is
    // already a byte and passes through as 64, where HalfGreen's 0.25 gives 63.
    EXPECT_EQ(RZWorldDebugImGui::ToImColor(FColor(0, 128, 0, 64)), IM_COL32(0, 188, 0, 64)) << "vertex colours are linear bytes";
    // 9 becomes 12, a ratio of 4 to 3, as between points at 72 to the inch and pixels at 96.
    EXPECT_FLOAT_EQ(RZWorldDebugImGui::FontPixels(9), 12.f);
}

TEST_F(FWorldDebugReplayTest, ABoxBecomesOneRectangleThroughTheGeometry)
{
    FRZ_WorldDebugPainter Painter(Geometry, List);
    Painter.DrawRect(FVector2D(10.0, 20.0), FVector2D(30.0, 40.0), HalfGreen);
    Replay();
    // A filled rectangle without rounding is four vertices in ImGui, clockwise from the top left,
    // so vertex 0 and vertex 2 are opposite corners. The count is asserted because the lines below
    // index into the buffer.
    ASSERT_EQ(Vertices().Size, 4);
    // Position times scale plus offset: 10 * 2 + 100 = 120 and 20 * 2 + 50 = 90. The size is
    // scaled but not offset: 30 x 40 becomes 60 x 80, which puts the far corner at (180, 170).
    EXPECT_FLOAT_EQ(Vertices()[0].pos.x, 120.f);
    EXPECT_FLOAT_EQ(Vertices()[0].pos.y, 90.f);
    EXPECT_FLOAT_EQ(Vertices()[2].pos.x, 180.f);
    EXPECT_FLOAT_EQ(Vertices()[2].pos.y, 170.f);
    EXPECT_EQ(ColoursOf(0, 4), TArray<ImU32>({IM_COL32(0, 188, 0, 63)}));
    // Clipped to the canvas in the window.
    const ImDrawCmd& Command = DrawList->CmdBuffer.back().ElemCount ? DrawList->CmdBuffer.back() : DrawList->CmdBuffer[DrawList->CmdBuffer.Size - 2];
    // ImGui keeps a clip as two corners, so z and w are the right and bottom edges and not a size:
    // 100 + 400 * 2 = 900 and 50 + 300 * 2 = 650.
    EXPECT_FLOAT_EQ(Command.ClipRect.x, 100.f);
    EXPECT_FLOAT_EQ(Command.ClipRect.y, 50.f);
    EXPECT_FLOAT_EQ(Command.ClipRect.z, 900.f);
    EXPECT_FLOAT_EQ(Command.ClipRect.w, 650.f);
}

TEST_F(FWorldDebugReplayTest, ADiscIsRoundedWithinItsBox)
{
    FRZ_WorldDebugPainter Painter(Geometry, List);
    // The centre (50, 50) lands on window (200, 150) and the radius 10 becomes 20, so the disc's
    // box is (180, 130)-(220, 170).
    Painter.DrawDisc(FVector2D(50.0, 50.0), 10.0, Red);
    Replay();
    ASSERT_GT(Vertices().Size, 8) << "more than a rectangle";
    // Stays true until a vertex lies too far from the centre. The box bounds in the loop would
    // also pass for a plain square, so this check is the one that tells a disc from it.
    bool bCornerFree = true;
    for (const ImDrawVert& Vertex : Vertices())
    {
        // Within the box and its half-pixel antialiased fringe.
        EXPECT_GE(Vertex.pos.x, 179.4f);
        EXPECT_LE(Vertex.pos.x, 220.6f);
        EXPECT_GE(Vertex.pos.y, 129.4f);
        EXPECT_LE(Vertex.pos.y, 170.6f);
        // Nothing at the box's corners (28 px from the centre): a disc of radius 20 window pixels.
        const float Dx = Vertex.pos.x - 200.f;
        const float Dy = Vertex.pos.y - 150.f;
        // Compares squares and so needs no root: the limit is 21 * 21 = 441, one pixel past the
        // radius for the fringe, while a corner of the box would give 20 * 20 + 20 * 20 = 800.
        if (Dx * Dx + Dy * Dy > 21.f * 21.f) bCornerFree = false;
    }
    EXPECT_TRUE(bCornerFree);
}

TEST_F(FWorldDebugReplayTest, TheMapImageIsLeftOutWhileTheBoxesAroundItAreDrawn)
{
    FRZ_WorldDebugPainter Painter(Geometry, List);
    // A plain object is enough to stand as the image's resource, since the replay draws nothing
    // from it.
    UObject* Material = NewObject<UObject>();
    Painter.DrawRect(FVector2D(0.0, 0.0), FVector2D(10.0, 10.0), Red);
    // The image covers the whole canvas and is recorded between the two boxes, so the test also
    // shows that leaving it out does not stop the element after it.
    Painter.DrawImage(FVector2D(0.0, 0.0), FVector2D(400.0, 300.0), Material, FLinearColor(0.45f, 0.45f, 0.45f, 0.25f));
    Painter.DrawRect(FVector2D(20.0, 0.0), FVector2D(10.0, 10.0), Red);
    // The painter still records the image; it is the replay that passes over it. Were it drawn as
    // a box, the vertex count below would be 12.
    ASSERT_EQ(List.Elements.Num(), 3);
    EXPECT_EQ(List.Elements[1].Brush, ERZ_WorldDebugBrush::Image);
    Replay();
    EXPECT_EQ(Vertices().Size, 8) << "the two boxes only: a material has no picture in the window";
}

TEST_F(FWorldDebugReplayTest, LinesKeepTheirColourThicknessAndAntialiasing)
{
    FRZ_WorldDebugPainter Painter(Geometry, List);
    // The thickness scales with the map: 1.25 * 2 = 2.5. A fractional thickness matters here,
    // because ImGui can draw whole ones from a line texture, and such lines have no transparent
    // vertices for the fringe check to find.
    Painter.DrawLines({FVector2D(10.0, 10.0), FVector2D(110.0, 10.0)}, Red, 1.25f);
    // Antialiasing is set per element while ImGui keeps it as a flag of the whole list, so a flag
    // left changed would alter whatever is drawn into the list afterwards.
    const ImDrawListFlags Before = DrawList->Flags;
    Replay();
    EXPECT_EQ(DrawList->Flags, Before) << "the list's flags come back";
    ASSERT_GT(Vertices().Size, 0);
    // The extremes start far outside the display, so the first vertex replaces all four.
    float MinY = 1e9f, MaxY = -1e9f, MinX = 1e9f, MaxX = -1e9f;
    bool bFringe = false;
    for (const ImDrawVert& Vertex : Vertices())
    {
        MinX = std::min(MinX, Vertex.pos.x);
        MaxX = std::max(MaxX, Vertex.pos.x);
        MinY = std::min(MinY, Vertex.pos.y);
        MaxY = std::max(MaxY, Vertex.pos.y);
        // ImGui fades an antialiased edge by giving its outer vertices the line's colour with zero
        // alpha. One such vertex is enough to show the fringe.
        bFringe |= (Vertex.col & IM_COL32_A_MASK) == 0;
    }
    // From (120, 70) to (320, 70), 2.5 window pixels thick with a pixel of antialiased fringe each side.
    EXPECT_NEAR(MinX, 120.f, 1.5f);
    EXPECT_NEAR(MaxX, 320.f, 1.5f);
    EXPECT_GE(MaxY - MinY, 2.5f);
    EXPECT_LE(MaxY - MinY, 5.f);
    EXPECT_TRUE(bFringe) << "antialiased lines fade out at their edges";
    EXPECT_TRUE(ColoursOf(0, Vertices().Size).Contains(IM_COL32(255, 0, 0, 255)));

    // The reset clears the vertices together with the texture and clip stacks, so both must be
    // pushed again, as in SetUp, before the list can be drawn into.
    DrawList->_ResetForNewFrame();
    DrawList->PushTextureID(ImGui::GetIO().Fonts->TexID);
    DrawList->PushClipRectFullScreen();
    // Edits the recorded element itself, so the second replay differs from the first in this one
    // setting.
    List.Elements[0].bAntialias = false;
    Replay();
    bFringe = false;
    for (const ImDrawVert& Vertex : Vertices()) bFringe |= (Vertex.col & IM_COL32_A_MASK) == 0;
    EXPECT_FALSE(bFringe) << "without antialiasing: no fringe";
}

TEST_F(FWorldDebugReplayTest, TextsAreDrawnInTheFontAtTheirPlace)
{
    FRZ_WorldDebugPainter Painter(Geometry, List);
    // The place (20, 30) becomes window (140, 110). The word has no space, because ImGui emits no
    // vertices for blank glyphs and the count of 20 would not hold.
    Painter.DrawText(FVector2D(20.0, 30.0), TEXT("Gloom"), Red);
    Replay();
    // Five glyphs, four vertices each.
    ASSERT_EQ(Vertices().Size, 20);
    for (const ImDrawVert& Vertex : Vertices())
    {
        // One pixel of slack on each side allows for glyphs that overhang their origin. The right
        // edge is left unchecked, since it depends on the widths of the font's glyphs.
        EXPECT_GE(Vertex.pos.x, 140.f - 1.f);
        EXPECT_GE(Vertex.pos.y, 110.f - 1.f);
        EXPECT_LE(Vertex.pos.y, 110.f + 2.f * 12.f + 1.f) << "at twice the 12 px size";
        EXPECT_EQ(Vertex.col, IM_COL32(255, 0, 0, 255));
    }
}

TEST_F(FWorldDebugReplayTest, VertexListsAreSubmittedAsRecorded)
{
    FRZ_WorldDebugPainter Painter(Geometry, List);
    // A convex outline of n points is recorded as a fan of n - 2 triangles around its first point,
    // so these four points need six indices.
    Painter.DrawPolygonFill({FVector2D(0.0, 0.0), FVector2D(10.0, 0.0), FVector2D(10.0, 10.0), FVector2D(0.0, 10.0)}, HalfGreen);
    Replay();
    ASSERT_EQ(Vertices().Size, 4);
    ASSERT_EQ(DrawList->IdxBuffer.Size, 6);
    // Untextured shapes sample the white texel of the font texture, which leaves their vertex
    // colour unchanged. Any other texel would tint or hide them.
    const ImVec2 WhiteUv = ImGui::GetFontTexUvWhitePixel();
    const FVector2D Expected[4] = {FVector2D(100, 50), FVector2D(120, 50), FVector2D(120, 70), FVector2D(100, 70)};
    for (int32 Index = 0; Index < 4; ++Index)
    {
        EXPECT_FLOAT_EQ(Vertices()[Index].pos.x, static_cast<float>(Expected[Index].X));
        EXPECT_FLOAT_EQ(Vertices()[Index].pos.y, static_cast<float>(Expected[Index].Y));
        EXPECT_EQ(Vertices()[Index].uv.x, WhiteUv.x);
        // The expected colour goes through linear bytes first, because vertex colours are recorded
        // as FColor. Converting HalfGreen directly could differ by the rounding of that extra
        // step.
        EXPECT_EQ(Vertices()[Index].col, RZWorldDebugImGui::ToImColor(HalfGreen.ToFColor(false)));
    }
    const ImDrawIdx Fan[6] = {0, 1, 2, 0, 2, 3};
    for (int32 Index = 0; Index < 6; ++Index) EXPECT_EQ(DrawList->IdxBuffer[Index], Fan[Index]);

    // An index past the vertices leaves the list out whole.
    List.GetIndices(List.Elements[0])[5] = 4;
    // The draw list is not reset, so a replay that drew anything would raise this count. The first
    // triangle's indices are still valid, so an unchanged count means it was dropped along with
    // the bad one.
    const int32 Before = Vertices().Size;
    Replay();
    EXPECT_EQ(Vertices().Size, Before);
}

TEST_F(FWorldDebugReplayTest, ElementsAreDrawnLayerByLayerEachInItsClip)
{
    // At scale 1 this canvas covers window (200, 200)-(250, 250), a clip that shares no edge with
    // the outer canvas.
    FRZ_WorldDebugGeometry Inner{FVector2D(50.0, 50.0), FVector2D(200.0, 200.0), 1.0};
    // The higher layer is recorded first on purpose, so that drawing in plain recording order
    // would fail.
    FRZ_WorldDebugPainter Upper(Inner, List, FRZ_WorldDebugFixedTextMetrics::Get(), 5);
    Upper.DrawRect(FVector2D(0.0, 0.0), FVector2D(10.0, 10.0), Red);
    FRZ_WorldDebugPainter Lower(Geometry, List, FRZ_WorldDebugFixedTextMetrics::Get(), 2);
    Lower.DrawRect(FVector2D(0.0, 0.0), FVector2D(10.0, 10.0), HalfGreen);
    Lower.DrawRect(FVector2D(20.0, 0.0), FVector2D(10.0, 10.0), HalfGreen);
    Replay();
    ASSERT_EQ(Vertices().Size, 12);
    EXPECT_EQ(ColoursOf(0, 8), TArray<ImU32>({IM_COL32(0, 188, 0, 63)})) << "layer 2 first, in its recording order";
    // The two lower boxes have the same colour, so their left edges tell them apart: x = 100 for
    // the first and 140 for the second.
    EXPECT_LT(Vertices()[0].pos.x, Vertices()[4].pos.x);
    EXPECT_EQ(ColoursOf(8, 12), TArray<ImU32>({IM_COL32(255, 0, 0, 255)}));

    TArray<ImVec4> Clips;
    for (const ImDrawCmd& Command : DrawList->CmdBuffer)
    {
        // ImGui may leave an empty command behind when the clip changes. Such a command draws
        // nothing and would upset the count of clips.
        if (Command.ElemCount > 0) Clips.Add(Command.ClipRect);
    }
    ASSERT_EQ(Clips.Num(), 2) << "one command per clip";
    EXPECT_FLOAT_EQ(Clips[0].z, 900.f);
    EXPECT_FLOAT_EQ(Clips[1].x, 200.f);
    EXPECT_FLOAT_EQ(Clips[1].y, 200.f);
    EXPECT_FLOAT_EQ(Clips[1].z, 250.f);
    EXPECT_FLOAT_EQ(Clips[1].w, 250.f);
}

TEST_F(FWorldDebugReplayTest, EveryElementKeepsItsOwnClipWhenClipsAlternateAndTheClipStackIsLeftAsFound)
{
    FRZ_WorldDebugGeometry Inner{FVector2D(50.0, 50.0), FVector2D(200.0, 200.0), 1.0};
    // Neither painter is given a layer, so both record on the same default one, and the clips
    // alternate exactly as the boxes are recorded: outer, outer, inner, outer.
    FRZ_WorldDebugPainter Outer(Geometry, List);
    FRZ_WorldDebugPainter Small(Inner, List);
    Outer.DrawRect(FVector2D(0.0, 0.0), FVector2D(10.0, 10.0), Red);
    Outer.DrawRect(FVector2D(20.0, 0.0), FVector2D(10.0, 10.0), Red);
    Small.DrawRect(FVector2D(0.0, 0.0), FVector2D(10.0, 10.0), HalfGreen);
    Outer.DrawRect(FVector2D(40.0, 0.0), FVector2D(10.0, 10.0), Red);
    // An element without a clip draws in the list's own clip.
    FRZ_WorldDebugDrawElement& Unclipped = List.Elements.AddDefaulted_GetRef();
    // Built by hand because the painters above give their elements a clip. The reference points
    // into the element array and would dangle once the array grows, so nothing is recorded after
    // this.
    Unclipped.Brush = ERZ_WorldDebugBrush::White;
    Unclipped.Position = FVector2D(0.0, 100.0);
    Unclipped.Size = FVector2D(10.0, 10.0);
    const int32 StackBefore = DrawList->_ClipRectStack.Size;
    Replay();
    EXPECT_EQ(DrawList->_ClipRectStack.Size, StackBefore);

    // Per drawn rectangle (6 indices each), the clip its command has.
    TArray<ImVec4> ClipPerRect;
    for (const ImDrawCmd& Command : DrawList->CmdBuffer)
    {
        // Neighbouring boxes with the same clip can share a command, so commands cannot be counted
        // as boxes. A command of 12 indices adds its clip twice.
        for (uint32 Rect = 0; Rect < Command.ElemCount / 6; ++Rect) ClipPerRect.Add(Command.ClipRect);
    }
    ASSERT_EQ(ClipPerRect.Num(), 5);
    const ImVec4 Canvas(100.f, 50.f, 900.f, 650.f);
    const ImVec4 Box(200.f, 200.f, 250.f, 250.f);
    // The clip SetUp pushed, which is the list's current one when the replay begins.
    const ImVec4 Display(0.f, 0.f, 1280.f, 720.f);
    const ImVec4 Expected[5] = {Canvas, Canvas, Box, Canvas, Display};
    for (int32 Index = 0; Index < 5; ++Index)
    {
        EXPECT_FLOAT_EQ(ClipPerRect[Index].x, Expected[Index].x) << Index;
        EXPECT_FLOAT_EQ(ClipPerRect[Index].y, Expected[Index].y) << Index;
        EXPECT_FLOAT_EQ(ClipPerRect[Index].z, Expected[Index].z) << Index;
        EXPECT_FLOAT_EQ(ClipPerRect[Index].w, Expected[Index].w) << Index;
    }
}

TEST_F(FWorldDebugReplayTest, TheFontMetricMeasuresNonZeroAndGrowsWithTheText)
{
    // Measures with the font of the current context, so it needs the frame that SetUp began.
    const FRZ_WorldDebugImGuiTextMetrics Metrics;
    const FVector2D Short = Metrics.Measure(TEXT("Camp"), 9);
    const FVector2D Long = Metrics.Measure(TEXT("Campsite anchor"), 9);
    // The same words broken in two: the width is that of the wider line and so less than the
    // unbroken text, while the height grows by a line.
    const FVector2D TwoLines = Metrics.Measure(TEXT("Campsite\nanchor"), 9);
    EXPECT_GT(Short.X, 0.0);
    EXPECT_GT(Short.Y, 0.0);
    EXPECT_GT(Long.X, Short.X);
    EXPECT_DOUBLE_EQ(Long.Y, Short.Y);
    EXPECT_GT(TwoLines.Y, Long.Y);
    EXPECT_LT(TwoLines.X, Long.X);
    EXPECT_GT(Metrics.Measure(TEXT("Camp"), 18).X, Short.X) << "a larger size is wider";

    // The painter's labels are sized by it.
    FRZ_WorldDebugPainter Painter(Geometry, List, Metrics);
    // A label is held back until PaintWorldDebugLabels runs, so the elements looked up below do
    // not exist before that call.
    Painter.AddLabel(FVector2D(10.0, 10.0), TEXT("Camp"), Red, 0);
    PaintWorldDebugLabels(Painter);
    // A label is recorded as a background followed by its text, which makes the background the
    // last element but one.
    const FRZ_WorldDebugDrawElement& Background = List.Elements[List.Elements.Num() - 2];
    // The background is 10 units wider than the measured text. A painter still using another
    // metric would give a different width here.
    EXPECT_DOUBLE_EQ(Background.Size.X, Short.X + 10.0);
}

TEST_F(FWorldDebugReplayTest, LayersOutOfOrderAreDrawnLowestFirstEachInItsRecordingOrder)
{
    // Rectangles at x = 0, 10, 20, ... on the given layers; drawn in layer order, and in recording
    // order within a layer, however far apart the layers lie.
    struct FCase
    {
        const char* Name;
        // The layer of each rectangle, by the order of recording.
        TArray<uint32> Layers;
        // Recording indices in the order they should be drawn; it must be as long as Layers.
        TArray<int32> DrawnOrder;
    };
    const FCase Cases[] = {
        {"in order", {1, 1, 2, 5}, {0, 1, 2, 3}},
        {"a few layers out of order", {3, 1, 2, 1, 3}, {1, 3, 2, 0, 4}},
        {"layers far apart", {100000, 7, 50000, 7, 0}, {4, 1, 3, 2, 0}},
        {"the largest layer ids", {0xFFFFFFFFu, 0, 0xFFFFFFFEu}, {1, 2, 0}},
    };
    // In the second case the layers 3, 1, 2, 1, 3 give 1 and 3 from layer 1, then 2, then 0 and 4
    // from layer 3. The last case guards against signed comparison: 0xFFFFFFFF would read as -1
    // and be drawn before layer 0.
    for (const FCase& Case : Cases)
    {
        // Both lists are emptied for each case; otherwise the earlier rectangles would be drawn
        // again and the vertex count would be too high.
        List.Reset();
        DrawList->_ResetForNewFrame();
        DrawList->PushTextureID(ImGui::GetIO().Fonts->TexID);
        DrawList->PushClipRectFullScreen();
        FRZ_WorldDebugPainter Painter(Geometry, List);
        for (int32 Index = 0; Index < Case.Layers.Num(); ++Index)
        {
            // The layer is read when an element is recorded, so changing it between calls puts
            // each rectangle on its own layer with a single painter.
            Painter.LayerId = Case.Layers[Index];
            Painter.DrawRect(FVector2D(10.0 * Index, 0.0), FVector2D(5.0, 5.0), Red);
        }
        Replay();
        ASSERT_EQ(Vertices().Size, 4 * Case.Layers.Num()) << Case.Name;
        // Each rectangle takes four vertices, so vertex 4 * Drawn opens the one drawn in that
        // place. In the second case the second one drawn has index 3, and vertex 4 must be at x =
        // 160.
        for (int32 Drawn = 0; Drawn < Case.DrawnOrder.Num(); ++Drawn)
        {
            // The first vertex of a rectangle is its top-left corner: x = 100 + 2 * 10 * index.
            EXPECT_FLOAT_EQ(Vertices()[4 * Drawn].pos.x, 100.f + 20.f * Case.DrawnOrder[Drawn]) << Case.Name << ", rectangle " << Drawn;
        }
    }
}

TEST_F(FWorldDebugReplayTest, ClosedOutlinesAreDrawnAsClosedPolylinesAndOpenOnesStayOpen)
{
    // What ImGui draws for the given window points as one polyline, on a list of the same flags.
    const auto Drawn = [this](std::initializer_list<ImVec2> Points, ImDrawFlags Shape) {
        // A separate list serves as the reference, so the test follows ImGui's own joins and
        // fringe instead of spelling out vertex positions.
        ImDrawList Expected(ImGui::GetDrawListSharedData());
        Expected._ResetForNewFrame();
        // Set after the reset, which puts the flags back to the shared defaults. Antialiasing is
        // forced on because the recorded lines ask for it.
        Expected.Flags = DrawList->Flags | ImDrawListFlags_AntiAliasedLines;
        Expected.PushTextureID(ImGui::GetIO().Fonts->TexID);
        Expected.PushClipRectFullScreen();
        const std::vector<ImVec2> Copy(Points);
        // The thickness is already in window pixels: 1 on the map at scale 2.
        Expected.AddPolyline(Copy.data(), static_cast<int>(Copy.size()), IM_COL32(255, 0, 0, 255), Shape, 2.f);
        std::vector<ImVec2> Positions;
        // The positions are copied out, as the temporary list and its buffer end with this call.
        for (const ImDrawVert& Vertex : Expected.VtxBuffer) Positions.push_back(Vertex.pos);
        return Positions;
    };
    const auto Replayed = [this] {
        std::vector<ImVec2> Positions;
        for (const ImDrawVert& Vertex : Vertices()) Positions.push_back(Vertex.pos);
        return Positions;
    };
    const auto Same = [](const std::vector<ImVec2>& A, const std::vector<ImVec2>& B) {
        if (A.size() != B.size()) return false;
        for (size_t Index = 0; Index < A.size(); ++Index)
        {
            // The tolerance absorbs the float rounding between points computed through the
            // geometry and those written out here.
            if (std::abs(A[Index].x - B[Index].x) > 1e-4f || std::abs(A[Index].y - B[Index].y) > 1e-4f) return false;
        }
        return true;
    };
    // The canvas is at (100, 50) at scale 2: map (10, 10) is window (120, 70).
    FRZ_WorldDebugPainter Painter(Geometry, List);
    // The corners map to (120, 70), (160, 70), (160, 90) and (120, 90). The reference has these
    // four points and the closed flag; repeating the first corner as a fifth point would leave two
    // loose ends there and give other vertices.
    Painter.DrawRectOutline(FVector2D(10.0, 10.0), FVector2D(20.0, 10.0), Red, 1.f);
    Replay();
    EXPECT_TRUE(Same(Replayed(), Drawn({ImVec2(120, 70), ImVec2(160, 70), ImVec2(160, 90), ImVec2(120, 90)}, ImDrawFlags_Closed)))
        << "the outline joined at its first corner";

    List.Reset();
    DrawList->_ResetForNewFrame();
    DrawList->PushTextureID(ImGui::GetIO().Fonts->TexID);
    DrawList->PushClipRectFullScreen();
    FRZ_WorldDebugPainter Open(Geometry, List);
    // The last point shares its x with the first but not its y, so the polyline is not closed. Its
    // y of 20.1 becomes 50 + 40.2 = 90.2.
    Open.DrawLines({FVector2D(10.0, 10.0), FVector2D(30.0, 10.0), FVector2D(30.0, 20.0), FVector2D(10.0, 20.1)}, Red, 1.f);
    Replay();
    EXPECT_TRUE(Same(Replayed(), Drawn({ImVec2(120, 70), ImVec2(160, 70), ImVec2(160, 90), ImVec2(120, 90.2f)}, ImDrawFlags_None)))
        << "a polyline that does not come back to its start stays open";
}

TEST_F(FWorldDebugReplayTest, ElementsWhoseRunsLieOutsideTheListsPoolsAreLeftOut)
{
    // A polyline and a fan recorded by a painter, then elements made by hand whose runs reach past the
    // pools or start before them: those draw nothing and the recorded ones draw as before.
    FRZ_WorldDebugPainter Painter(Geometry, List);
    Painter.DrawLines({FVector2D(10.0, 10.0), FVector2D(50.0, 10.0)}, Red, 1.f);
    // The pools now hold five points, 0 and 1 for the line and 2 to 4 for the fan, and three
    // indices. The cases below are measured against these sizes.
    Painter.DrawPolygonFill({FVector2D(0, 0), FVector2D(10, 0), FVector2D(10, 10)}, HalfGreen);
    Replay();
    // The vertices of the two sound elements alone, which every case must reproduce.
    const int32 Recorded = Vertices().Size;
    ASSERT_GT(Recorded, 0);

    struct FCase
    {
        const char* Name;
        ERZ_WorldDebugDrawKind Kind;
        int32 FirstPoint;
        int32 NumPoints;
        int32 FirstIndex;
        int32 NumIndices;
    };
    const FCase Cases[] = {
        {"a polyline past the pool's end", ERZ_WorldDebugDrawKind::Lines, 4, 3, 0, 0},
        {"a polyline before the pool's start", ERZ_WorldDebugDrawKind::Lines, -1, 2, 0, 0},
        {"a polyline of a negative count", ERZ_WorldDebugDrawKind::Lines, 0, -2, 0, 0},
        {"a fan past the points", ERZ_WorldDebugDrawKind::CustomVerts, 3, 3, 0, 3},
        {"a fan past the indices", ERZ_WorldDebugDrawKind::CustomVerts, 2, 3, 1, 3},
    };
    // The first case asks for points 4 to 6 where 4 is the last. The last case has sound points 2
    // to 4 but asks for indices 1 to 3 where 2 is the last, so the point and index runs need
    // separate checks.
    for (const FCase& Case : Cases)
    {
        // The reference stays valid because nothing is added to the array before the element is
        // popped again.
        FRZ_WorldDebugDrawElement& Made = List.Elements.AddDefaulted_GetRef();
        Made.Kind = Case.Kind;
        Made.FirstPoint = Case.FirstPoint;
        Made.NumPoints = Case.NumPoints;
        Made.FirstColor = 0;
        Made.FirstIndex = Case.FirstIndex;
        Made.NumIndices = Case.NumIndices;
        EXPECT_TRUE(List.GetPoints(Made).IsEmpty() || List.GetIndices(Made).IsEmpty() || List.GetVertexColors(Made).IsEmpty()) << Case.Name;
        DrawList->_ResetForNewFrame();
        DrawList->PushTextureID(ImGui::GetIO().Fonts->TexID);
        DrawList->PushClipRectFullScreen();
        Replay();
        EXPECT_EQ(Vertices().Size, Recorded) << Case.Name;
        // Takes the made element away, so that each case is judged alone beside the two recorded
        // ones.
        List.Elements.Pop();
    }
}

TEST_F(FWorldDebugReplayTest, ElementsWhollyOutsideTheRectangleTheListShowsIntoAreLeftOut)
{
    // The list shows into the canvas (100, 50)-(900, 650), as a window's map clips it; map x 400 is
    // window x 900. A polyline 2 px thick reaches 21 px past its points (its fringe and a sharp
    // corner's join), a box one pixel.
    struct FCase
    {
        const char* Name;
        ERZ_WorldDebugDrawKind Kind;
        // From and To are opposite corners or line ends in map units.
        FVector2D From;
        FVector2D To;
        bool bDrawn;
    };
    const FCase Cases[] = {
        {"a box inside", ERZ_WorldDebugDrawKind::Box, FVector2D(10, 10), FVector2D(20, 20), true},
        {"a box across the edge", ERZ_WorldDebugDrawKind::Box, FVector2D(395, 10), FVector2D(420, 20), true},
        {"a box right of it", ERZ_WorldDebugDrawKind::Box, FVector2D(401, 10), FVector2D(420, 20), false},
        {"a box above it", ERZ_WorldDebugDrawKind::Box, FVector2D(10, -40), FVector2D(20, -1), false},
        {"a line inside", ERZ_WorldDebugDrawKind::Lines, FVector2D(10, 10), FVector2D(50, 10), true},
        {"a line 2 px outside, within its reach", ERZ_WorldDebugDrawKind::Lines, FVector2D(401, 10), FVector2D(405, 10), true},
        {"a line 100 px outside", ERZ_WorldDebugDrawKind::Lines, FVector2D(450, 10), FVector2D(460, 10), false},
        {"a line far below", ERZ_WorldDebugDrawKind::Lines, FVector2D(10, 400), FVector2D(50, 420), false},
        {"a fan inside", ERZ_WorldDebugDrawKind::CustomVerts, FVector2D(10, 10), FVector2D(20, 20), true},
        {"a fan left of it", ERZ_WorldDebugDrawKind::CustomVerts, FVector2D(-40, 10), FVector2D(-1, 20), false},
    };
    // Map 401 is window 902, two pixels past the right edge: beyond the reach of a box, so it is
    // left out, but within that of a line, so the line is drawn. At map 450 the line starts at
    // 1000, 100 pixels out, and is dropped.
    for (const FCase& Case : Cases)
    {
        List.Reset();
        DrawList->_ResetForNewFrame();
        DrawList->PushTextureID(ImGui::GetIO().Fonts->TexID);
        // The canvas is pushed in place of the full screen, because elements are judged by the
        // list's current clip. Under the display's clip the line at window x 1000 would still be
        // in view.
        DrawList->PushClipRect(ImVec2(100.f, 50.f), ImVec2(900.f, 650.f));
        FRZ_WorldDebugPainter Painter(Geometry, List);
        switch (Case.Kind)
        {
        case ERZ_WorldDebugDrawKind::Box: Painter.DrawRect(Case.From, Case.To - Case.From, Red); break;
        case ERZ_WorldDebugDrawKind::Lines: Painter.DrawLines({Case.From, Case.To}, Red, 1.f); break;
        // A right triangle with From and To as its ends, so its bounds are the same as those of
        // the box case.
        default: Painter.DrawPolygonFill({Case.From, FVector2D(Case.To.X, Case.From.Y), Case.To}, HalfGreen); break;
        }
        Replay();
        if (Case.bDrawn) EXPECT_GT(Vertices().Size, 0) << Case.Name;
        else EXPECT_EQ(Vertices().Size, 0) << Case.Name;
        // The one clip pushed above must remain, also when the element was left out.
        EXPECT_EQ(DrawList->_ClipRectStack.Size, 1) << Case.Name;
    }
}

TEST_F(FWorldDebugReplayTest, AThinPolylineWithinAPixelIsDrawnAsThePixelItCovers)
{
    // Map (10.1, 10.1) to (10.3, 10.35) at scale 2 is window (120.2, 70.2) to (120.6, 70.7): the pixel
    // (120, 70).
    FRZ_WorldDebugPainter Painter(Geometry, List);
    // All three points fall within 0.4 by 0.5 window pixels, and the thickness of 1 becomes 2. The
    // quad takes the whole pixel, from the rounded-down corner (120, 70) to (121, 71).
    Painter.DrawLines({FVector2D(10.1, 10.1), FVector2D(10.3, 10.35), FVector2D(10.2, 10.1)}, Red, 1.f);
    Replay();
    ASSERT_EQ(Vertices().Size, 4);
    EXPECT_FLOAT_EQ(Vertices()[0].pos.x, 120.f);
    EXPECT_FLOAT_EQ(Vertices()[0].pos.y, 70.f);
    EXPECT_FLOAT_EQ(Vertices()[2].pos.x, 121.f);
    EXPECT_FLOAT_EQ(Vertices()[2].pos.y, 71.f);
    EXPECT_EQ(ColoursOf(0, 4), TArray<ImU32>({IM_COL32(255, 0, 0, 255)}));

    // A pixel long (three points): drawn as the polyline it is, more than a quad.
    List.Reset();
    DrawList->_ResetForNewFrame();
    DrawList->PushTextureID(ImGui::GetIO().Fonts->TexID);
    DrawList->PushClipRectFullScreen();
    FRZ_WorldDebugPainter Longer(Geometry, List);
    // In the window x runs from 120 to 121, a full pixel, which is already too long for the
    // shortcut.
    Longer.DrawLines({FVector2D(10.0, 10.0), FVector2D(10.5, 10.0), FVector2D(10.5, 10.2)}, Red, 1.f);
    Replay();
    EXPECT_GT(Vertices().Size, 4);

    // Thicker than 2 px (1.5 at scale 2 is 3 px): the blot ImGui draws, more than a quad.
    List.Reset();
    DrawList->_ResetForNewFrame();
    DrawList->PushTextureID(ImGui::GetIO().Fonts->TexID);
    DrawList->PushClipRectFullScreen();
    FRZ_WorldDebugPainter Thick(Geometry, List);
    // The same points as in the first part, so the thickness alone decides that the shortcut is
    // not taken.
    Thick.DrawLines({FVector2D(10.1, 10.1), FVector2D(10.3, 10.35), FVector2D(10.2, 10.1)}, Red, 1.5f);
    Replay();
    EXPECT_GT(Vertices().Size, 4);
}

namespace
{
// What a draw list shows: every triangle corner in drawing order with the clip and texture of its
// command (the pixels, whatever the commands' split and the indices' bases).
struct FDrawnCorner
{
    ImVec4 Clip;
    ImTextureID Texture;
    ImDrawVert Vertex;

    // The clip is compared byte by byte, which works because ImVec4 is four floats without
    // padding. Everything is compared exactly, with no tolerance, since appended output must equal
    // a fresh replay.
    bool operator==(const FDrawnCorner& Other) const
    {
        return std::memcmp(&Clip, &Other.Clip, sizeof(Clip)) == 0 && Texture == Other.Texture && Vertex.pos.x == Other.Vertex.pos.x
               && Vertex.pos.y == Other.Vertex.pos.y && Vertex.uv.x == Other.Vertex.uv.x && Vertex.uv.y == Other.Vertex.uv.y
               && Vertex.col == Other.Vertex.col;
    }
};

// Resolves each index to its vertex through the command's own offsets, so two lists that split
// their commands differently still compare equal. Index 3 in a command with vertex offset 65536
// stands for vertex 65539.
std::vector<FDrawnCorner> DrawnCorners(const ImDrawList& DrawList)
{
    std::vector<FDrawnCorner> Corners;
    for (const ImDrawCmd& Command : DrawList.CmdBuffer)
    {
        for (unsigned int Index = 0; Index < Command.ElemCount; ++Index)
        {
            const unsigned int Vertex = Command.VtxOffset + DrawList.IdxBuffer[static_cast<int>(Command.IdxOffset + Index)];
            Corners.push_back({Command.ClipRect, Command.TextureId, DrawList.VtxBuffer[static_cast<int>(Vertex)]});
        }
    }
    return Corners;
}

// The raw vertex buffer, for a comparison that also covers the order of the vertices and those no
// index refers to, which DrawnCorners cannot see. An empty list gives an empty result.
std::vector<unsigned char> VertexBytes(const ImDrawList& DrawList)
{
    const unsigned char* Data = reinterpret_cast<const unsigned char*>(DrawList.VtxBuffer.Data);
    return std::vector<unsigned char>(Data, Data + sizeof(ImDrawVert) * static_cast<size_t>(DrawList.VtxBuffer.Size));
}

// A window's draw list as the map finds it: drawn into before (Before rectangles) and clipped to the
// map's place, allowing vertex offsets as the window's lists do.
struct FWindowDrawList
{
    ImDrawList List{ImGui::GetDrawListSharedData()};

    // Before sets how many vertices precede the map's, four for each rectangle: 4,000 of them
    // shift the map's first vertex to 16000, which changes both its indices and the place where a
    // 16-bit run ends.
    explicit FWindowDrawList(int32 Before)
    {
        List._ResetForNewFrame();
        // Added after the reset, which would overwrite it. With it ImGui can start a command with
        // a new vertex offset once 16-bit indices run out.
        List.Flags |= ImDrawListFlags_AllowVtxOffset;
        List.PushTextureID(ImGui::GetIO().Fonts->TexID);
        List.PushClipRectFullScreen();
        for (int32 Index = 0; Index < Before; ++Index)
        {
            List.AddRectFilled(ImVec2(float(Index % 50), 5.f), ImVec2(float(Index % 50) + 3.f, 9.f), IM_COL32(9, 9, 9, 255));
        }
        // Ten pixels wider than the canvas on each side, so the elements' own clips are narrower
        // than this one. Finish pops it again.
        List.PushClipRect(ImVec2(90.f, 40.f), ImVec2(910.f, 660.f), true);
    }
    // What the window draws after the map: the map's clip popped, one more rectangle.
    void Finish()
    {
        // Matches the push at the end of the constructor. The rectangle after it shows whether the
        // replay left the list fit for further drawing.
        List.PopClipRect();
        List.AddRectFilled(ImVec2(1.f, 1.f), ImVec2(4.f, 4.f), IM_COL32(1, 2, 3, 255));
    }
};

// A list of every kind over two clips and layers out of order (3,000 rings: more vertices than one
// run of 16-bit indices reaches).
void PaintEveryKind(FRZ_WorldDebugDrawList& List, const FRZ_WorldDebugGeometry& Geometry, int32 Rings = 3000)
{
    const FRZ_WorldDebugGeometry Inner{FVector2D(120.0, 90.0), FVector2D(300.0, 200.0), 2.0};
    FRZ_WorldDebugPainter Painter(Geometry, List, FRZ_WorldDebugFixedTextMetrics::Get(), 4);
    FRZ_WorldDebugPainter Small(Inner, List, FRZ_WorldDebugFixedTextMetrics::Get(), 2);
    // The steps 37 and 53 share no factor with 360 and 260, so the centres spread over the canvas,
    // from 20 to 379 across and 20 to 279 down, instead of piling up on a few places.
    for (int32 Index = 0; Index < Rings; ++Index)
    {
        const FVector2D Centre(20.0 + (Index * 37) % 360, 20.0 + (Index * 53) % 260);
        Painter.DrawArc(Centre, 40.0 + Index % 5, Red, 2.5f, false);
        // The factor 0.3 brings the centres into the smaller canvas of 120 x 90: 379 becomes about
        // 114 and 279 about 84.
        if (Index % 7 == 0) Small.DrawDisc(Centre * 0.3, 4.0, HalfGreen);
        if (Index % 11 == 0) Painter.DrawRect(Centre, FVector2D(6.0, 4.0), HalfGreen);
        if (Index % 13 == 0) Painter.DrawLines({Centre, Centre + FVector2D(9.0, 3.0)}, HalfGreen, 1.f);
    }
    // Recorded last on the lowest layer, so the text and the fan must be drawn before everything
    // above. The layers come in as 4, 2 and then 1.
    Painter.LayerId = 1;
    Painter.DrawText(FVector2D(30.0, 40.0), TEXT("Gloomhollow"), Red);
    Painter.DrawPolygonFill({FVector2D(50.0, 50.0), FVector2D(90.0, 50.0), FVector2D(70.0, 90.0)}, HalfGreen);
}
}

TEST_F(FWorldDebugReplayTest, AKeptReplayDrawsWhatItsReplayDrewIntoAListInTheSameState)
{
    PaintEveryKind(List, Geometry);
    // What the replay draws after 5 and after 4,000 rectangles (other vertex bases and splits).
    const auto Fresh = [this](int32 Before) {
        // Each reference comes from a plain replay, with the window's later drawing included, so
        // that the state left behind is compared as well.
        auto Made = std::make_unique<FWindowDrawList>(Before);
        ReplayWorldDebugDrawList(Made->List, List, Geometry);
        Made->Finish();
        return Made;
    };
    const std::unique_ptr<FWindowDrawList> FreshShort = Fresh(5);
    const std::unique_ptr<FWindowDrawList> FreshLong = Fresh(4000);
    ASSERT_GT(FreshShort->List.VtxBuffer.Size, 2 * 0x10000) << "the list spans more than one run of 16-bit indices";

    // Tessellated twice (the first replay in a state is not kept), then appended, whatever came
    // before it in the window's list.
    FRZ_WorldDebugKeptReplay Kept;
    EXPECT_FALSE(Kept.IsKept());
    // The rectangles drawn before the map in each frame. The change from 5 to 4000 in the third
    // frame comes after the output is kept, so the kept indices must be rebased to fit.
    const int32 Befores[] = {5, 5, 4000, 5, 4000};
    // Running totals: the first frame tessellates, the second does so again and keeps the result,
    // and the other three append it, so the total stays at 2.
    const int32 Tessellated[] = {1, 2, 2, 2, 2};
    for (int32 Frame = 0; Frame < 5; ++Frame)
    {
        const int32 Before = Befores[Frame];
        FWindowDrawList Again(Before);
        Kept.Replay(Again.List, List, Geometry);
        Again.Finish();
        // A frame is compared with the reference that has the same number of rectangles before the
        // map, as the indices and splits depend on it.
        const FWindowDrawList& Expected = Before == 5 ? *FreshShort : *FreshLong;
        EXPECT_EQ(Kept.GetTessellationCount(), Tessellated[Frame]) << "frame " << Frame;
        EXPECT_EQ(Kept.IsKept(), Frame > 0) << "frame " << Frame;
        EXPECT_TRUE(VertexBytes(Again.List) == VertexBytes(Expected.List)) << "frame " << Frame;
        EXPECT_TRUE(DrawnCorners(Again.List) == DrawnCorners(Expected.List)) << "frame " << Frame;
        EXPECT_EQ(Again.List._ClipRectStack.Size, Expected.List._ClipRectStack.Size);
    }

    // An empty list keeps its nothing.
    const FRZ_WorldDebugDrawList Empty;
    // Follows the same rule as a full list: two replays are tessellated and the third is answered
    // from what was kept, even though that holds no vertices.
    FRZ_WorldDebugKeptReplay KeptEmpty;
    for (int32 Frame = 0; Frame < 3; ++Frame)
    {
        FWindowDrawList Window(5);
        const int32 Vertices = Window.List.VtxBuffer.Size;
        KeptEmpty.Replay(Window.List, Empty, Geometry);
        EXPECT_EQ(Window.List.VtxBuffer.Size, Vertices);
    }
    EXPECT_EQ(KeptEmpty.GetTessellationCount(), 2);
}

TEST_F(FWorldDebugReplayTest, AKeptReplayIsDrawnAfreshWhenWhatItWasMadeFromChanges)
{
    PaintEveryKind(List, Geometry, 300);
    // A copy of the shared data with a larger permitted error, which gives circles fewer segments.
    // The context's own data stays unchanged for the other cases.
    ImDrawListSharedData CoarseCircles = *ImGui::GetDrawListSharedData();
    CoarseCircles.SetCircleTessellationMaxError(3.f);
    const FRZ_WorldDebugGeometry Moved{Geometry.LocalSize, Geometry.Offset + FVector2D(3.0, 0.0), Geometry.Scale};
    const FRZ_WorldDebugGeometry Scaled{Geometry.LocalSize, Geometry.Offset, 1.5};
    // Copied before the extra box is added, so List itself keeps its content for the first two
    // frames of each case.
    FRZ_WorldDebugDrawList Grown = List;
    FRZ_WorldDebugPainter(Geometry, Grown).DrawRect(FVector2D(5.0, 5.0), FVector2D(4.0, 4.0), Red);
    // Equal to List in content but a different object. The case that uses it expects fresh
    // tessellation, so which list is passed counts as well as what it holds.
    const FRZ_WorldDebugDrawList Copy = List;
    // Texts are drawn from the font's own texture: a list under another texture holds none.
    FRZ_WorldDebugDrawList Shapes;
    FRZ_WorldDebugPainter ShapePainter(Geometry, Shapes);
    for (int32 Index = 0; Index < 40; ++Index) ShapePainter.DrawArc(FVector2D(10.0 * Index, 50.0), 12.0, Red, 2.5f, false);
    struct FCase
    {
        const char* Name;
        // Readies the window's list after its earlier drawing, before the map.
        std::function<void(ImDrawList&)> Ready;
        // A pointer, so that the case passes the very object and not a copy of it.
        const FRZ_WorldDebugDrawList* Elements;
        const FRZ_WorldDebugGeometry* Drawn;
        bool bShared = false;
    };
    const FCase Cases[] = {
        {"the draw list's clip", [](ImDrawList& Window) { Window.PushClipRect(ImVec2(150.f, 100.f), ImVec2(500.f, 400.f), true); }, &List, &Geometry},
        {"the draw list's texture", [](ImDrawList& Window) { Window.PushTextureID(reinterpret_cast<ImTextureID>(uintptr_t(77))); }, &Shapes, &Geometry},
        {"thin lines without antialiasing", [](ImDrawList& Window) { Window.Flags &= ~ImDrawListFlags_AntiAliasedLines; }, &List, &Geometry},
        {"lines without the texture's lines", [](ImDrawList& Window) { Window.Flags &= ~ImDrawListFlags_AntiAliasedLinesUseTex; }, &List, &Geometry},
        {"the fringe scale", [](ImDrawList& Window) { Window._FringeScale = 2.f; }, &List, &Geometry},
        {"the circles' tessellation", [](ImDrawList&) {}, &List, &Geometry, true},
        {"the geometry moved", [](ImDrawList&) {}, &List, &Moved},
        {"the geometry's scale", [](ImDrawList&) {}, &List, &Scaled},
        {"an element more", [](ImDrawList&) {}, &Grown, &Geometry},
        {"another list", [](ImDrawList&) {}, &Copy, &Geometry},
    };
    for (const FCase& Case : Cases)
    {
        FRZ_WorldDebugKeptReplay Kept;
        // Two replays in the unchanged state bring the object to the point where it would append.
        // The texture case starts from Shapes, so that the texture is the one thing that changes.
        for (int32 Frame = 0; Frame < 2; ++Frame)
        {
            FWindowDrawList Window(5);
            Kept.Replay(Window.List, Case.Elements == &Shapes ? Shapes : List, Geometry);
        }
        ASSERT_TRUE(Kept.IsKept()) << Case.Name;
        // The changed replay, three times: tessellated twice (kept the second time), then appended;
        // each as a replay of its own draws.
        const int32 Tessellated[] = {3, 4, 4};
        // The totals go on from the two replays above: the change makes 3, the repeat makes 4 and
        // is kept, and the last frame appends.
        for (int32 Frame = 0; Frame < 3; ++Frame)
        {
            FWindowDrawList Window(5);
            FWindowDrawList Expected(5);
            // Both lists get the coarse data, and after their construction, so that their earlier
            // rectangles are made alike. CoarseCircles is declared outside the loop and outlives
            // them.
            if (Case.bShared) Window.List._Data = Expected.List._Data = &CoarseCircles;
            Case.Ready(Window.List);
            Case.Ready(Expected.List);
            Kept.Replay(Window.List, *Case.Elements, *Case.Drawn);
            // The reference is readied in the same way and replayed without keeping, so a stale
            // output would show as a difference in vertices or corners, not just in the count.
            ReplayWorldDebugDrawList(Expected.List, *Case.Elements, *Case.Drawn);
            EXPECT_EQ(Kept.GetTessellationCount(), Tessellated[Frame]) << Case.Name << ", frame " << Frame;
            EXPECT_TRUE(VertexBytes(Window.List) == VertexBytes(Expected.List)) << Case.Name << ", frame " << Frame;
            EXPECT_TRUE(DrawnCorners(Window.List) == DrawnCorners(Expected.List)) << Case.Name << ", frame " << Frame;
        }
    }

    // A list split into channels is drawn afresh every time; Reset lets the output go.
    FRZ_WorldDebugKeptReplay Kept;
    for (int32 Frame = 0; Frame < 2; ++Frame)
    {
        FWindowDrawList Window(5);
        // While a list is split, its commands and indices are spread over channels. They are
        // merged again before the list goes out of scope.
        Window.List.ChannelsSplit(2);
        Kept.Replay(Window.List, List, Geometry);
        Window.List.ChannelsMerge();
        EXPECT_FALSE(Kept.IsKept());
    }
    EXPECT_EQ(Kept.GetTessellationCount(), 2);
    {
        // One unsplit replay is enough for the output to be kept, so the two split ones counted as
        // earlier replays in this state. It is the third tessellation.
        FWindowDrawList Window(5);
        Kept.Replay(Window.List, List, Geometry);
    }
    EXPECT_TRUE(Kept.IsKept());
    // Drops the output and the remembered state but not the count, which goes on from 3 to 4 with
    // the next replay.
    Kept.Reset();
    FWindowDrawList Window(5);
    Kept.Replay(Window.List, List, Geometry);
    EXPECT_FALSE(Kept.IsKept()) << "a replay after Reset is the first in its state";
    EXPECT_EQ(Kept.GetTessellationCount(), 4);
}
