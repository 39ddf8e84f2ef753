#pragma once

// The drawing layer of one map repaint: primitives in map pixels (origin at the canvas's top-left corner,
// +X right, +Y down) recorded as draw elements with their layer, tint and clip, the label queue with its
// decluttered placement, and the glyphs every layer, character kind, net kind and PCG scope or trigger is
// drawn with. The recorded elements are what the window replays into its draw list.

#include "Containers/Array.h"
#include "Containers/ArrayView.h"
#include "Containers/UnrealString.h"
#include "Math/Box2D.h"
#include "Math/Color.h"
#include "Math/Vector2D.h"
#include "Misc/Optional.h"
#include "Model/RZ_WorldDebugEnums.h"

#include <initializer_list>

class UObject;

// What one draw element is: a box, a polyline, a text or a list of coloured vertices (fans, fills).
enum class ERZ_WorldDebugDrawKind : uint8
{
    Box = 0,
    Lines = 1,
    Text = 2,
    CustomVerts = 3,
};

// The brush a box or a vertex list is drawn with: the plain white brush, or the shared disc brush
// (a rounded box whose rounding is half its height, so a square box renders as a disc).
enum class ERZ_WorldDebugBrush : uint8
{
    None = 0,
    White = 1,
    Disc = 2,
    // An image: the element's Resource (a material) stretched over the box.
    Image = 3,
};

// One recorded draw element. Boxes and texts keep their position and size; polylines and vertex lists
// name their run of the list's shared point pool (vertex lists also their runs of the colour and
// index pools), so an element owns no array of its own: read them through the list's GetPoints,
// GetVertexColors, GetIndices, GetClip and GetText.
struct FRZ_WorldDebugDrawElement
{
    ERZ_WorldDebugDrawKind Kind = ERZ_WorldDebugDrawKind::Box;
    ERZ_WorldDebugBrush Brush = ERZ_WorldDebugBrush::None;
    bool bAntialias = true;
    uint32 LayerId = 0;
    FLinearColor Tint = FLinearColor(1.f, 1.f, 1.f, 1.f);
    FVector2D Position = FVector2D(0.0, 0.0);
    FVector2D Size = FVector2D(0.0, 0.0);
    float Thickness = 1.f;
    int32 FontSize = 0;
    // Polylines: their points, map pixels. Vertex lists: their vertex positions, already in the space
    // of the clip; their colours at FirstColor (one per point) and their triangle indices.
    int32 FirstPoint = 0;
    int32 NumPoints = 0;
    int32 FirstColor = 0;
    int32 FirstIndex = 0;
    int32 NumIndices = 0;
    // The clip rectangle of the allotted geometry (an index into the list's clips; none when negative).
    int32 ClipIndex = -1;
    // Texts: the text (an index into the list's texts; none when negative).
    int32 TextIndex = -1;
    // The image brush's resource object; valid for the paint that recorded it.
    const UObject* Resource = nullptr;
};

// The element list of one paint with the pools its elements' runs live in. A window keeps its list
// from frame to frame and empties it with Reset, so the element array and the pools keep their
// storage instead of growing again each frame.
struct FRZ_WorldDebugDrawList
{
    TArray<FRZ_WorldDebugDrawElement> Elements;
    TArray<FVector2D> Points;
    TArray<FColor> VertexColors;
    TArray<uint32> Indices;
    // The distinct clip rectangles of the painters that recorded into the list.
    TArray<FBox2D> Clips;
    TArray<FString> Texts;

    void Reset()
    {
        Elements.Reset();
        Points.Reset();
        VertexColors.Reset();
        Indices.Reset();
        Clips.Reset();
        Texts.Reset();
    }

    // The text element's text; empty for any other element.
    const FString& GetText(const FRZ_WorldDebugDrawElement& Element) const
    {
        static const FString None;
        return Texts.IsValidIndex(Element.TextIndex) ? Texts[Element.TextIndex] : None;
    }

    // An element's runs; empty when a run does not lie within its pool.
    TConstArrayView<FVector2D> GetPoints(const FRZ_WorldDebugDrawElement& Element) const
    {
        return Run(Points, Element.FirstPoint, Element.NumPoints);
    }
    TConstArrayView<FColor> GetVertexColors(const FRZ_WorldDebugDrawElement& Element) const
    {
        if (Element.Kind != ERZ_WorldDebugDrawKind::CustomVerts) return TConstArrayView<FColor>();
        return Run(VertexColors, Element.FirstColor, Element.NumPoints);
    }
    TConstArrayView<uint32> GetIndices(const FRZ_WorldDebugDrawElement& Element) const
    {
        return Run(Indices, Element.FirstIndex, Element.NumIndices);
    }
    TArrayView<uint32> GetIndices(const FRZ_WorldDebugDrawElement& Element)
    {
        if (!HoldsRun(Indices.Num(), Element.FirstIndex, Element.NumIndices)) return TArrayView<uint32>();
        return TArrayView<uint32>(Indices.GetData() + Element.FirstIndex, Element.NumIndices);
    }
    static bool HoldsRun(int32 PoolSize, int32 First, int32 Count)
    {
        return First >= 0 && Count >= 0 && First <= PoolSize && Count <= PoolSize - First;
    }
    // The element's clip; an invalid box when it has none.
    FBox2D GetClip(const FRZ_WorldDebugDrawElement& Element) const
    {
        return Clips.IsValidIndex(Element.ClipIndex) ? Clips[Element.ClipIndex] : FBox2D();
    }
    template <typename T>
    static TConstArrayView<T> Run(const TArray<T>& Pool, int32 First, int32 Count)
    {
        if (!HoldsRun(Pool.Num(), First, Count)) return TConstArrayView<T>();
        return TConstArrayView<T>(Pool.GetData() + First, Count);
    }
    // The index of a clip rectangle in Clips, added when it differs from the last one.
    int32 FindOrAddClip(const FBox2D& Clip)
    {
        if (Clips.IsEmpty() || !(Clips.Last().Min == Clip.Min && Clips.Last().Max == Clip.Max && Clips.Last().bIsValid == Clip.bIsValid))
        {
            Clips.Add(Clip);
        }
        return Clips.Num() - 1;
    }
};

// The allotted geometry of the map widget: its local size (the view used for culling) and the render
// transform from local pixels to the window (a uniform scale, then an offset).
struct FRZ_WorldDebugGeometry
{
    FVector2D LocalSize = FVector2D(0.0, 0.0);
    FVector2D Offset = FVector2D(0.0, 0.0);
    double Scale = 1.0;

    FVector2D LocalToWindow(const FVector2D& Local) const { return Offset + Local * Scale; }
    FBox2D WindowClip() const { return FBox2D(Offset, Offset + LocalSize * Scale); }
};

// How texts are measured: the window's font, or a fixed metric for tests. Measure gives the size of a
// text (lines separated by '\n') at a font size in pixels, at scale 1.
class IRZ_WorldDebugTextMetrics
{
public:
    virtual ~IRZ_WorldDebugTextMetrics() = default;
    virtual FVector2D Measure(const FString& Text, int32 FontSize) const = 0;
};

// A deterministic metric: every character advances 0.75 of the font size, every line is the font size
// plus 4 high; the width is that of the longest line.
class FRZ_WorldDebugFixedTextMetrics final : public IRZ_WorldDebugTextMetrics
{
public:
    FVector2D Measure(const FString& Text, int32 FontSize) const override;
    static const FRZ_WorldDebugFixedTextMetrics& Get();
};

// The character icon a population type is drawn with (DrawCharacterIcon's name rules, in their order).
enum class ERZ_WorldDebugCharacterIcon : uint8
{
    // Neither of the kinds below: the Population glyph.
    Person = 0,
    Flower,
    TrollMoss,
    TrollHasl,
    TrollSkoug,
    Faerie,
    FaerieLilje,
    FaerieFire,
    FaerieSpin,
    FaerieTjarn,
    Lilvaett,
    Animal,
    Moose,
    WoodMouse,
    Hedgehog,
    Owl,
    RedFox,
    Lynx,
    Blackbird,
    WoodPecker,
    // The Population glyph with a hat.
    Gnome,
};

struct FRZ_WorldDebugMarkerRecord;

// One queued label.
struct FRZ_WorldDebugLabelRecord
{
    FVector2D Position = FVector2D(0.0, 0.0);
    FString Text;
    FLinearColor Color = FLinearColor(1.f, 1.f, 1.f, 1.f);
    int32 Priority = 0;
    TOptional<FVector2D> Anchor;
};

namespace RZWorldDebugPaint
{
inline constexpr int32 FontSize = 9;
inline constexpr int32 MaxDashes = 256;
inline constexpr int32 MinArcSegments = 8;
inline constexpr int32 MaxArcSegments = 96;
inline constexpr int32 MaxLabels = 256;
inline constexpr int32 LabelWrapWidth = 36;
inline constexpr int32 LabelCandidates = 18;
// A full circle's sweep, as a single-precision 2π, so that its last point falls on its first.
inline constexpr double FullSweep = static_cast<double>(6.2831855f);

// How many dashes a dashed line of this length draws (one per 12 px, 1 to 256), and how many segments an
// arc of this radius has (0.6 per pixel, 8 to 96). Both clamp before converting, so a huge or non-finite
// length cannot overflow the count.
int32 DashCount(double Length);
int32 ArcSegmentCount(double Radius);
// A label text wrapped into lines of at most 36 characters, breaking after the last '_' or ' ' between
// indices 16 and 35, else after the 36th character; lines joined with "\n".
FString WrapLabelText(const FString& Text);
}

// The drawing layer of one repaint. It borrows the geometry, the element list and the text metrics;
// it owns only the label queue and the label obstacles.
struct FRZ_WorldDebugPainter
{
    const FRZ_WorldDebugGeometry& Geometry;
    FRZ_WorldDebugDrawList& ElementList;
    const IRZ_WorldDebugTextMetrics& Metrics;
    uint32 LayerId = 0;
    TArray<FRZ_WorldDebugLabelRecord> Labels;
    // Screen boxes labels must not cover; every placed label adds its own.
    TArray<FBox2D> LabelObstacles;
    // The view is not simplified: labels and glyphs get their shadows.
    bool bDetailed = true;
    // While the marker paint calls a layer's PaintMarker hook: the record of the observation it paints,
    // when the paint has one. The PCG and Population icons read what it keeps of the observation
    // instead of the observation itself.
    const FRZ_WorldDebugMarkerRecord* MarkerRecord = nullptr;

    FRZ_WorldDebugPainter(const FRZ_WorldDebugGeometry& InGeometry, FRZ_WorldDebugDrawList& InElementList,
                          const IRZ_WorldDebugTextMetrics& InMetrics = FRZ_WorldDebugFixedTextMetrics::Get(),
                          uint32 InLayerId = 0)
        : Geometry(InGeometry), ElementList(InElementList), Metrics(InMetrics), LayerId(InLayerId),
          ClipIndex(InElementList.FindOrAddClip(InGeometry.WindowClip()))
    {
    }
    FRZ_WorldDebugPainter(const FRZ_WorldDebugPainter&) = delete;
    FRZ_WorldDebugPainter& operator=(const FRZ_WorldDebugPainter&) = delete;

    FVector2D ViewSize() const { return Geometry.LocalSize; }

    // Primitives, all on LayerId, antialiased, without draw effects.
    void DrawRect(const FVector2D& Position, const FVector2D& Size, const FLinearColor& Tint);
    void DrawRectOutline(const FVector2D& Position, const FVector2D& Size, const FLinearColor& Color, float Thickness);
    void DrawDisc(const FVector2D& Centre, double Radius, const FLinearColor& Tint);
    // A box drawn with an image brush whose resource is Resource.
    void DrawImage(const FVector2D& Position, const FVector2D& Size, const UObject* Resource, const FLinearColor& Tint);
    // A circle or arc from StartAngle sweeping Sweep radians (angle 0 points right, π/2 down); dashed arcs
    // alternate two segments drawn and two left out. Culled when the ring misses the view.
    void DrawArc(const FVector2D& Centre, double Radius, const FLinearColor& Color, float Thickness, bool bDashed,
                 double StartAngle = 0.0, double Sweep = RZWorldDebugPaint::FullSweep);
    void DrawDashedLine(const FVector2D& From, const FVector2D& To, const FLinearColor& Color, float Thickness);
    // The points go straight into the list's point pool (a braced list of points builds no array).
    void DrawLines(TConstArrayView<FVector2D> Points, const FLinearColor& Color, float Thickness);
    void DrawCrosshairCircle(const FVector2D& Centre, double Radius, const FLinearColor& Color, bool bSolid, float Thickness);
    // A filled convex polygon as a triangle fan; nothing for fewer than 3 points or a clear colour.
    void DrawPolygonFill(TConstArrayView<FVector2D> Points, const FLinearColor& Color);
    void DrawText(const FVector2D& Position, const FString& Text, const FLinearColor& Color);
    // Queues a label unless its position lies outside the view (edges kept), or unless 256 labels of
    // at least its priority are queued already: only the first 256 by priority (then queue order) are
    // ever placed, and nothing queued later can move it among them.
    void AddLabel(const FVector2D& Position, const FString& Text, const FLinearColor& Color, int32 Priority,
                  const TOptional<FVector2D>& Anchor = TOptional<FVector2D>());

    // Glyphs, drawn from lines around a centre; Size scales the glyph's units.
    void DrawLayerGlyph(const FVector2D& Centre, ERZ_WorldDebugLayer Layer, double Size, const FLinearColor& Tint, float Thickness);
    void DrawCharacterIcon(const FVector2D& Centre, const FString& TagName, double Size, const FLinearColor& Tint, float Thickness);
    void DrawCharacterIcon(const FVector2D& Centre, ERZ_WorldDebugCharacterIcon Icon, double Size, const FLinearColor& Tint, float Thickness);
    static ERZ_WorldDebugCharacterIcon GetCharacterIcon(const FString& TagName);
    void DrawNetKindIcon(const FVector2D& Centre, ERZ_WorldDebugNetKind NetKind, double Size, const FLinearColor& Tint, float Thickness);
    void DrawPCGScopeGlyph(const FVector2D& Centre, ERZ_WorldDebugPCGScope Scope, double Size, const FLinearColor& Tint, float Thickness);
    // Fixed pixel size, thickness 2.
    void DrawPCGTriggerGlyph(const FVector2D& Centre, ERZ_WorldDebugPCGTrigger Trigger, const FLinearColor& Tint);
    // The icon code points the default font has no glyph for, drawn from shapes in a Size × Size box
    // centred on Centre: U+F04B play, U+F04C pause, U+F0D8 sort up, U+F0D7 sort down. False (nothing
    // drawn) for any other code point.
    bool DrawIconCodePoint(const FVector2D& Centre, uint32 CodePoint, double Size, const FLinearColor& Tint);
    static bool IsPaintedIconCodePoint(uint32 CodePoint);

private:
    friend struct FRZ_WorldDebugPolyline;

    // The geometry's clip in the list's clips.
    int32 ClipIndex = -1;
    // How many labels of each priority AddLabel has queued (priorities in the order first seen).
    TArray<int32> QueuedPriorities;
    TArray<int32> QueuedCounts;

    // A new element of the kind on the current layer, with the brush, tint and the geometry's clip.
    FRZ_WorldDebugDrawElement& AddElement(ERZ_WorldDebugDrawKind Kind, ERZ_WorldDebugBrush Brush, const FLinearColor& Tint);
    // A box element on the current layer, made with all of its members at once.
    void AddBoxElement(ERZ_WorldDebugBrush Brush, const FVector2D& Position, const FVector2D& Size, const FLinearColor& Tint);
    // Count more points at the end of the list's pool, to be written through the pointer returned.
    FVector2D* GrowPoints(int32 Count);
    // A polyline element on the current layer over Count of the pool's points from First, made with
    // all of its members at once.
    void AddLinesElement(int32 First, int32 Count, const FLinearColor& Color, float Thickness)
    {
        ElementList.Elements.Emplace(ERZ_WorldDebugDrawKind::Lines, ERZ_WorldDebugBrush::None, true, LayerId, Color, FVector2D(0.0, 0.0),
                                     FVector2D(0.0, 0.0), Thickness, 0, First, Count, 0, 0, 0, ClipIndex);
    }
};

// The drawing callable of the glyph painters: maps each glyph-local point p to Origin + Scale·p and draws
// the points as one polyline with the captured tint and thickness.
struct FRZ_WorldDebugPolyline
{
    FRZ_WorldDebugPainter& Painter;
    FVector2D Origin;
    double Scale = 1.0;
    FLinearColor Tint;
    float Thickness = 1.f;

    void operator()(std::initializer_list<FVector2D> LocalPoints) const;
};
FRZ_WorldDebugPolyline DrawWorldDebugPolyline(FRZ_WorldDebugPainter& Painter, const FVector2D& Origin, double Scale,
                                              const FLinearColor& Tint, float Thickness);

// Places and draws every queued label, once per repaint, on one layer above the current one.
void PaintWorldDebugLabels(FRZ_WorldDebugPainter& Painter);

struct FRZ_WorldDebugEntry;

// The PaintMarker hooks of the PCG and Population layers: the icon of one observation at Centre with
// marker radius Radius, in Tint; the shadow goes one layer below the current one.
void PaintWorldDebugPCGMarker(FRZ_WorldDebugPainter& Painter, const FRZ_WorldDebugEntry& Entry, FVector2D Centre, double Radius, FLinearColor Tint);
void PaintWorldDebugPopulationMarker(FRZ_WorldDebugPainter& Painter, const FRZ_WorldDebugEntry& Entry, FVector2D Centre, double Radius,
                                     FLinearColor Tint);

// What a 24 × 24 px glyph widget paints: the glyph kind (a marker style's shape code) and its inputs.
struct FRZ_WorldDebugGlyphSettings
{
    ERZ_WorldDebugLayer Layer = ERZ_WorldDebugLayer::Streaming;
    FLinearColor Color = FLinearColor(0.28f, 0.84f, 1.f, 1.f);
    ERZ_WorldDebugNetKind NetKind = ERZ_WorldDebugNetKind::Other;
    FString Text;
    ERZ_WorldDebugPCGTrigger Trigger = ERZ_WorldDebugPCGTrigger::Unknown;
    FLinearColor SecondColor = FLinearColor(0.f, 0.f, 0.f, 0.f);
    uint8 Kind = 2;
};

// Paints a glyph widget's kind into its 24 × 24 box (centre (12, 12)); queues no labels.
void PaintWorldDebugGlyphKind(FRZ_WorldDebugPainter& Painter, const FRZ_WorldDebugGlyphSettings& Settings);
