#pragma once

// The map's view of one session frame at one view position: which observations are shown, where
// their markers sit, which areas are drawn as plain outlines, and three layouts cached per view
// size: the brush layout (corner labels of large PCG bounds, pushed apart), the path layout
// (feature paths in pixels with direction arrows) and the point layout (overlapping markers
// clustered; the cluster holding the selection fanned out into a labelled list). Painting and
// picking read the results. The observation pointers belong to the session's frame: a scene never
// outlives the frame it was built from.
//
// Map pixels: a world point (X, Y) is at ((X - ViewCenter.X) / ViewScale + W / 2,
// (Y - ViewCenter.Y) / ViewScale + H / 2); +Y points down the map.

#include "Containers/Array.h"
#include "Containers/Set.h"
#include "Containers/UnrealString.h"
#include "CoreMinimal.h"
#include "HAL/PlatformMisc.h"
#include "Math/Box2D.h"
#include "Layers/RZ_WorldDebugLayers.h"
#include "Map/RZ_WorldDebugPainter.h"
#include "Math/Vector2D.h"
#include "Model/RZ_WorldDebugTypes.h"
#include "UObject/WeakObjectPtr.h"

#include <cstddef>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class UMaterialInstanceDynamic;
class URZ_WorldDebugSession;
class URZ_WorldDebugViewState;
struct FRZ_WorldDebugGeometry;
struct FRZ_WorldDebugDrawList;
class IRZ_WorldDebugTextMetrics;
struct FRZ_WorldDebugPainter;
struct FRZ_WorldDebugMarkerFocus;

// The brush the background map image is drawn with: its resource is the session's background map
// material (none when the session has none).
struct FRZ_WorldDebugMapBrush
{
    TWeakObjectPtr<UMaterialInstanceDynamic> Resource;
};

// A label broken into lines of at most 36 characters, at the last underscore or space between
// the 17th and the 36th character (the separator ends the line).
FString WrapWorldDebugLabel(const FString& Label);

// The colour of a placement rule kind: 0 origin, 1 start, 2 same location type, 3 own box, 4 overlap;
// kinds above 4 take the colour of kind 3. Alpha 1.
FLinearColor GetWorldDebugRelationColor(uint8 Kind);

// One label of the brush layout.
struct FRZ_WorldDebugBrushRecord
{
    const FRZ_WorldDebugEntry* Entry = nullptr;
    // The observation's marker position.
    FVector2D Anchor = FVector2D(0.0, 0.0);
    // The label's centre-left reference; moves down when displaced.
    FVector2D Position = FVector2D(0.0, 0.0);
    // Text width + 10, text height + 5.
    FVector2D Size = FVector2D(0.0, 0.0);
    // What the marker and label occupy.
    FBox2D Box;
    FString Text;
    bool bDisplaced = false;
};

struct FRZ_WorldDebugPathArrow
{
    FVector2D Position = FVector2D(0.0, 0.0);
    // Unit length.
    FVector2D Direction = FVector2D(0.0, 0.0);
};

// One feature path in pixels.
struct FRZ_WorldDebugPointRecord
{
    const FRZ_WorldDebugEntry* Entry = nullptr;
    TArray<FVector2D> Points;
    TArray<FRZ_WorldDebugPathArrow> Arrows;
    // The points' bounds grown by 8 px.
    FBox2D Bounds;
};

// One label of the fanned-out cluster.
struct FRZ_WorldDebugStackLabel
{
    const FRZ_WorldDebugEntry* Entry = nullptr;
    FString Text;
    FBox2D Box;
};

// What picking needs of one observation, worked out once per scene.
struct FRZ_WorldDebugPickShape
{
    const FRZ_WorldDebugLayerDefinition* Definition = nullptr;
    FRZ_WorldDebugMarkerStyle Style;
    FRZ_WorldDebugShapeOptions Options;
    bool bVisible = false;
};

// Within one map paint: the frame's observations each paint stage can draw (by index, in frame order),
// sorted out by their own flags and their visibility in one walk over the frame, so a stage walks its
// own few instead of reading every observation again. Each list holds only what its stage's first
// test (the flags, then the visibility) lets through; the marker list only what the marker paint
// admits (not drawn as a plain outline either).
// Everything the paint's lists are worked out from besides the observations themselves: the frame
// (which observations, and its revision), the selection and hover, the view size and position, and
// the view settings visibility and outlines read. Lists made under an equal stamp are equal.
struct FRZ_WorldDebugPaintListsStamp
{
    const FRZ_WorldDebugEntry* Entries = nullptr;
    int32 Count = 0;
    uint64 FrameRevision = 0;
    FVector2D ViewSize = FVector2D(0.0, 0.0);
    FVector2D ViewCenter = FVector2D(0.0, 0.0);
    double ViewScale = 0.0;
    TArray<FString> SelectedKeys;
    FString SelectedLocation;
    FString HoveredKey;
    const void* View = nullptr;
    double CellMinPixels = 0.0;
    double SimplifyAboveMetersPerPixel = 0.0;
    double CampDetailMaxMetersPerPixel = 0.0;
    bool bShowEmptyCells = false;
    bool bCampMarkersAtAllZooms = false;
    bool bPCGRanges = false;
    bool bPopulationRanges = false;
    bool bPopulationCells = false;
    FString PCGProfile;
    FString Grid;
    // IsLayerVisible of every layer id.
    uint64 VisibleLayers[4] = {};
    // Which runs of the brush layout (the displaced brushes) and the point layout (the fanned-out
    // cluster).
    uint64 BrushLayoutRun = 0;
    uint64 PointLayoutRun = 0;
    double MarkerSize = 0.0;
    double PCGCornerMinPixels = 0.0;
    // The layer definitions' registry (the marker records keep their layers' definitions and styles).
    uint64 LayerRevision = 0;

    bool operator==(const FRZ_WorldDebugPaintListsStamp& Other) const;
};

// Picking's grid of the view: for each 32 px square, the frame's observations (by index, in frame
// order) whose marker, ring, outline or fill reaches into it closely enough to be picked there. A
// pick inside the view tests only the observations of its square, as a pick over all of them would
// find them; made once per stamp (as the paint's lists are).
struct FRZ_WorldDebugPickGrid
{
    static constexpr double CellPixels = 32.0;
    enum EShape : int32
    {
        Marker = 0,
        Ring = 1,
        Outline = 2,
        Fill = 3,
        ShapeCount = 4,
    };
    bool bMade = false;
    FRZ_WorldDebugPaintListsStamp Stamp;
    int32 Columns = 0;
    int32 Rows = 0;
    // Per shape: where each square's run starts in Indices (Columns x Rows + 1 of them), and the
    // observations reaching over most of the view, kept once instead of in every square.
    TArray<int32> Starts[ShapeCount];
    TArray<int32> Indices[ShapeCount];
    TArray<int32> Everywhere[ShapeCount];
    // At most this many squares (a larger view picks by walking the frame).
    static constexpr int64 MaxSquares = int64(1) << 18;
    bool IsUsable() const { return static_cast<int64>(Columns) * Rows <= MaxSquares; }

    // The square of a view point, clamped into the grid.
    int32 Column(double X) const;
    int32 Row(double Y) const;
    TConstArrayView<int32> At(EShape Shape, int32 Column, int32 Row) const
    {
        const int32 Square = Row * Columns + Column;
        return TConstArrayView<int32>(Indices[Shape].GetData() + Starts[Shape][Square], Starts[Shape][Square + 1] - Starts[Shape][Square]);
    }
};

// What the marker paint reads of one observation it draws, made in the walk that sorts the paint's
// lists and kept with them: the observation's flags, style and positions, and the scene's answers for
// it that the lists' stamp covers (selection, hover, relation, the stack and displaced brushes), in
// one dense array the marker passes walk instead of the observations (each spanning many cache lines).
// The marker paint reads the observation itself only for what few of them need (a focus's sources,
// a cell's frame, its label, an icon hook other than the PCG and Population layers' own).
struct FRZ_WorldDebugMarkerRecord
{
    enum EFlag : uint32
    {
        Cell = 1u << 0,
        Active = 1u << 1,
        NativeSource = 1u << 2,
        NativeTarget = 1u << 3,
        // Its targets observed and none of them there.
        NoTargets = 1u << 4,
        HasParent = 1u << 5,
        // A location out of every location source's range (the dashed ring).
        OutOfSourceRange = 1u << 6,
        RequestedBySelection = 1u << 7,
        CampDetail = 1u << 8,
        Selected = 1u << 9,
        Hovered = 1u << 10,
        Related = 1u << 11,
        // In the fanned-out cluster.
        Stacked = 1u << 12,
        Displaced = 1u << 13,
        PCGBoundsVisible = 1u << 14,
        Emphasized = 1u << 15,
        // A PCG observation whose icon gets the square of generated output.
        PCGOutput = 1u << 16,
    };
    const FRZ_WorldDebugEntry* Entry = nullptr;
    const FRZ_WorldDebugLayerDefinition* Definition = nullptr;
    // The marker style's outline colour and scale.
    FLinearColor Outline;
    double Scale = 1.0;
    // The drawn position (GetDrawnPosition) and the plain one (the observation's position on the map).
    FVector2D Drawn = FVector2D(0.0, 0.0);
    FVector2D Plain = FVector2D(0.0, 0.0);
    double Radius = 0.0;
    int32 Index = 0;
    uint32 Flags = 0;
    ERZ_WorldDebugLayer Layer = ERZ_WorldDebugLayer::Streaming;
    // What the PCG and Population icons read: the PCG scope, the population type's character icon.
    ERZ_WorldDebugPCGScope PCGScope = ERZ_WorldDebugPCGScope::Unknown;
    ERZ_WorldDebugCharacterIcon CharacterIcon = ERZ_WorldDebugCharacterIcon::Person;

    bool Has(EFlag Flag) const { return (Flags & Flag) != 0; }
};

// What the source range paint reads of one location source it draws, made and kept with the paint's
// lists as the marker records are: its positions, range and flags, and the scene's answers for it
// that the lists' stamp covers, so that the paint walks them instead of the observations.
struct FRZ_WorldDebugSourceRecord
{
    const FRZ_WorldDebugEntry* Entry = nullptr;
    // Its position on the map and its drawn position (GetDrawnPosition).
    FVector2D Centre = FVector2D(0.0, 0.0);
    FVector2D Drawn = FVector2D(0.0, 0.0);
    double Radius = 0.0;
    int32 LocationDistance = 0;
    ERZ_WorldDebugLayer Layer = ERZ_WorldDebugLayer::LocationSources;
    bool bActive = false;
    bool bSelected = false;
    bool bHovered = false;
    // In the fanned-out cluster.
    bool bStacked = false;
};

// What the map paint's cell pass reads of one streaming cell, made and kept with the paint's lists.
struct FRZ_WorldDebugCellRecord
{
    // The cell's rectangle on the map.
    double Left = 0.0;
    double Top = 0.0;
    double Right = 0.0;
    double Bottom = 0.0;
    int32 NativeTargets = 0;
    int32 NativeLoaded = 0;
    bool bTargetsObserved = false;
    // Selected or hovered.
    bool bEmphasised = false;
    ERZ_WorldDebugLayer Layer = ERZ_WorldDebugLayer::Streaming;
    ERZ_WorldDebugState State = ERZ_WorldDebugState::Unknown;
};

struct FRZ_WorldDebugPaintLists
{
    // Within a paint: the lists are the paint's.
    bool bValid = false;
    // The lists were made, under Stamp: a paint under an equal stamp keeps them.
    bool bMade = false;
    FRZ_WorldDebugPaintListsStamp Stamp;
    // Per observation of the frame: whether it is visible (IsEntryVisible), worked out once a paint.
    TArray<uint8> Visible;
    TArray<int32> Cells;
    // One per Cells entry, in the same order.
    TArray<FRZ_WorldDebugCellRecord> CellRecords;
    // PCG sources with a range (the overlap preview and the PCG range rings).
    TArray<int32> PCGRanges;
    TArray<int32> Areas;
    TArray<int32> Markers;
    // One per Markers entry, in the same order.
    TArray<FRZ_WorldDebugMarkerRecord> MarkerRecords;
    TArray<int32> LocationSources;
    // One per LocationSources entry, in the same order.
    TArray<FRZ_WorldDebugSourceRecord> LocationSourceRecords;
    TArray<int32> PopulationSources;
    TArray<int32> NetActors;
};

// Asks the memory for the members of an observation the paint and picking read of most observations:
// the location, population and spatial parts with the key after them, and the flags, position,
// grid, parent and requesters. An observation spans many cache lines, and a walk over tens of
// thousands of them otherwise waits for each of those lines in turn; the rest (the PCG and
// replication parts, the label) are read of few and left to the walk.
// The two runs of members are asked for at offsets known when compiling, each line by an
// instruction of its own: GCC's dead code pass drops __builtin_prefetch from many of these walks
// (all of them in the marker paint), so on x86 the prefetch is written out where the optimiser keeps it.
namespace RZWorldDebugPrefetch
{
inline void Line(const void* Address)
{
    FPlatformMisc::Prefetch(Address);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
inline constexpr size_t PartsFrom = offsetof(FRZ_WorldDebugEntry, Location.LocationType);
inline constexpr size_t PartsTo = offsetof(FRZ_WorldDebugEntry, Key) + sizeof(FString);
inline constexpr size_t FlagsFrom = offsetof(FRZ_WorldDebugEntry, Layer);
inline constexpr size_t FlagsTo = offsetof(FRZ_WorldDebugEntry, Requesters) + sizeof(TArray<FString>);
#pragma GCC diagnostic pop
static_assert(PartsFrom < PartsTo && FlagsFrom < FlagsTo, "the prefetched members are in this order");

// Every cache line of [From, To) of the observation at Base (one prefetch a line, and the last byte's).
template <size_t From, size_t To>
inline void Lines(const char* Base)
{
    [Base]<size_t... Step>(std::index_sequence<Step...>) {
        (Line(Base + From + 64 * Step), ...);
    }(std::make_index_sequence<(To - From + 63) / 64>{});
    Line(Base + To - 1);
}
} // namespace RZWorldDebugPrefetch

inline void PrefetchWorldDebugEntry(const FRZ_WorldDebugEntry& Entry)
{
    const char* const Base = reinterpret_cast<const char*>(&Entry);
    RZWorldDebugPrefetch::Lines<RZWorldDebugPrefetch::PartsFrom, RZWorldDebugPrefetch::PartsTo>(Base);
    RZWorldDebugPrefetch::Lines<RZWorldDebugPrefetch::FlagsFrom, RZWorldDebugPrefetch::FlagsTo>(Base);
}

// How many observations ahead a walk asks for them.
inline constexpr int32 WorldDebugPrefetchDistance = 12;

// The observations a stage walks: a list of the paint's (when the paint has one for those entries),
// else every observation of the entries.
class FRZ_WorldDebugPaintEntries
{
public:
    FRZ_WorldDebugPaintEntries(const TArray<FRZ_WorldDebugEntry>& InEntries, const TArray<int32>* InIndices)
        : Entries(InEntries.GetData()), Indices(InIndices ? InIndices->GetData() : nullptr), Count(InIndices ? InIndices->Num() : InEntries.Num())
    {
    }
    struct FIterator
    {
        const FRZ_WorldDebugEntry* Entries;
        const int32* Indices;
        int32 Position;
        int32 Count;
        const FRZ_WorldDebugEntry& operator*() const { return Indices ? Entries[Indices[Position]] : Entries[Position]; }
        FIterator& operator++()
        {
            ++Position;
            const int32 Ahead = Position + WorldDebugPrefetchDistance;
            if (Ahead < Count) PrefetchWorldDebugEntry(Indices ? Entries[Indices[Ahead]] : Entries[Ahead]);
            return *this;
        }
        bool operator!=(const FIterator& Other) const { return Position != Other.Position; }
    };
    FIterator begin() const
    {
        for (int32 Ahead = 0; Ahead < WorldDebugPrefetchDistance && Ahead < Count; ++Ahead) PrefetchWorldDebugEntry(Indices ? Entries[Indices[Ahead]] : Entries[Ahead]);
        return FIterator{Entries, Indices, 0, Count};
    }
    FIterator end() const { return FIterator{Entries, Indices, Count, Count}; }

private:
    const FRZ_WorldDebugEntry* Entries = nullptr;
    const int32* Indices = nullptr;
    int32 Count = 0;
};

class FRZ_WorldDebugScene
{
public:
    // Reads the session's frame and selection; the view settings default to the preferences.
    explicit FRZ_WorldDebugScene(const URZ_WorldDebugSession& Session);
    FRZ_WorldDebugScene(const URZ_WorldDebugSession& Session, const URZ_WorldDebugViewState& View);

    const URZ_WorldDebugSession& GetSession() const { return *Session; }
    const URZ_WorldDebugViewState& GetView() const { return *View; }
    // Labels are measured in the map's font size through these metrics: the window's font, else the
    // fixed metric (the default, which tests rely on). Borrowed: they must outlive the scene. Null
    // goes back to the fixed metric. The brush and point layouts are redone at their next call.
    void SetTextMetrics(const IRZ_WorldDebugTextMetrics* Metrics);
    const IRZ_WorldDebugTextMetrics& GetTextMetrics() const { return *Metrics; }

    // ---- Questions painting and picking share
    bool IsEntryVisible(const FRZ_WorldDebugEntry& Entry) const;
    // IsEntryVisible, read from the paint's per-observation record within a map paint (for the frame's
    // observations), else worked out.
    bool IsPaintVisible(const FRZ_WorldDebugEntry& Entry) const;
    FVector2D GetMarkerPosition(const FRZ_WorldDebugEntry& Entry, const FVector2D& ViewSize) const;
    // The displaced brush label's position, else the fanned-out position, else the marker position.
    FVector2D GetDrawnPosition(const FRZ_WorldDebugEntry& Entry, const FVector2D& ViewSize) const;
    bool IsPCGBoundsVisible(const FRZ_WorldDebugEntry& Entry) const;
    bool ShouldSimplify() const;
    bool ShouldDrawOutline(const FRZ_WorldDebugEntry& Entry) const;
    std::optional<int32> FindEntrySlot(const FRZ_WorldDebugEntry& Entry) const;
    bool IsSelected(const FRZ_WorldDebugEntry& Entry) const;
    bool IsHovered(const FRZ_WorldDebugEntry& Entry) const;
    double MetersPerPixel() const;
    FVector2D WorldToMap(double X, double Y, const FVector2D& ViewSize) const;

    // ---- Layouts: computed once per view size
    void LayoutBrushes(const FVector2D& ViewSize);
    void LayoutPaths(const FVector2D& ViewSize);
    void LayoutPoints(const FVector2D& ViewSize);

    // ---- Picking (Private/Map/RZ_WorldDebugPicking.cpp)
    // The key of the observation under the point; empty when none. Within the view it tests only the
    // observations the pick grid holds for the point's square; SetPickGrid(false) walks the whole
    // frame instead (the same answers; the tests hold the grid against it).
    FString HitTest(const FVector2D& Point, const FVector2D& ViewSize);
    void SetPickGrid(bool bEnabled) { bPickGrid = bEnabled; }
    // The generated content item of a selected observation within 8 px, and that observation's key.
    std::optional<int32> HitSelectedContent(const FVector2D& Point, const FVector2D& ViewSize, FString& OutKey) const;
    // Keys of the observations whose drawn shapes touch the rectangle, in pick order.
    TArray<FString> CollectHitKeys(const FBox2D& Rect, const FVector2D& ViewSize);
    bool IsEntryHit(const FRZ_WorldDebugEntry& Entry, const FBox2D& Rect, const FVector2D& ViewSize, double Scale) const;
    // Keys of the population cells holding the point, sorted (case ignored).
    TArray<FString> CollectPopulationCellKeysAt(const FVector2D& Point, const FVector2D& ViewSize) const;
    // The observations overlapping the selected one's marker, in frame order.
    TArray<FString> OverlapChoices(const FRZ_WorldDebugEntry& Selected, const FVector2D& ViewSize);
    double GetPathOpacity(const FRZ_WorldDebugEntry& Entry) const;
    FVector MapToWorld(const FVector2D& Point, const FVector2D& ViewSize) const;

    // ---- Paint: every stage draws through the painter on its own layers, in the map's fixed order
    // One repaint of the map canvas: lays the scene out for the geometry's local size, then the
    // background, the map image, the cells, the grid darkening and every stage above them. Returns
    // the layer id after the last stage; layer ids only increase.
    uint32 PaintMap(const FRZ_WorldDebugGeometry& Geometry, FRZ_WorldDebugDrawList& ElementList, uint32 LayerId);
    // 1 for a selected observation; a PCG area outside the focused original fades to the view's
    // unfocused opacity; else 1.
    double GetPCGFocusOpacity(const FRZ_WorldDebugEntry& Entry) const;
    // Faint dashed squares over the partition cells each PCG source's range reaches.
    void PaintPCGPreview(const URZ_WorldDebugSession& InSession, FRZ_WorldDebugPainter& Painter) const;
    // Rotated, filled and outlined areas: PCG bounds and cells, biome stamps, population cells.
    void PaintAreas(FRZ_WorldDebugPainter& Painter, const FVector2D& ViewSize) const;
    // Replicated actors: net-kind glyphs, channel badges for the selected client, cull ranges, labels.
    void PaintReplication(const URZ_WorldDebugSession& InSession, FRZ_WorldDebugPainter& Painter) const;
    // PCG generation and cleanup rings, then location source circles and glyphs (two layers).
    void PaintSourceRanges(FRZ_WorldDebugPainter& Painter, const FVector2D& ViewSize) const;
    // Population sources: spawn circles, retention boxes, icons, status boxes and requester links.
    void PaintPopulationSources(const URZ_WorldDebugSession& InSession, FRZ_WorldDebugPainter& Painter) const;
    // ---- The live overlay (Private/Layers/Scene/RZ_WorldDebugLivePaint.cpp)
    // Draws what moves between captures on top of the map: PCG completion flashes and generating
    // arcs, the player's camera, pawn and camera footprint. Returns the layer id after its labels.
    // Texts are measured with Metrics (the fixed metric when null); Now is the platform clock's
    // seconds when unset.
    uint32 PaintLiveMap(const FRZ_WorldDebugGeometry& Geometry, FRZ_WorldDebugDrawList& ElementList, uint32 LayerId,
                        const IRZ_WorldDebugTextMetrics* Metrics = nullptr, std::optional<double> Now = std::nullopt);
    // ---- Paint stages (through the painter, in map pixels of a map of MapSize)
    // Markers, cell frames, feature paths and stack leader lines. Pass 0 draws the unemphasised
    // observations with the paths and leader lines, pass 1 the emphasised ones; raises the layer once.
    void PaintMarkers(FRZ_WorldDebugPainter& Painter, const FVector2D& MapSize, uint8 Pass);
    // The selected PCG observations' generated outputs and the selected location's placement rules.
    void PaintSelectionOverlays(FRZ_WorldDebugPainter& Painter, const FVector2D& MapSize) const;
    // Every observation the legend row under the cursor matches, in light cyan.
    void PaintLegendHighlight(FRZ_WorldDebugPainter& Painter, const FVector2D& MapSize) const;
    // Tag boxes of displaced brush labels and of the fanned-out stack labels; no layer change.
    void PaintTags(FRZ_WorldDebugPainter& Painter) const;

    // ---- Scene data
    FRZ_WorldDebugMapBrush MapBrush;
    TArray<FRZ_WorldDebugPointRecord> PathRecords;
    TArray<FRZ_WorldDebugBrushRecord> BrushRecords;
    std::unordered_map<const FRZ_WorldDebugEntry*, int32> DisplacedBrushes;
    // Marker positions of the fanned-out cluster, in member order.
    TArray<const FRZ_WorldDebugEntry*> StackEntries;
    TArray<FVector2D> StackPositions;
    TArray<FRZ_WorldDebugStackLabel> StackLabels;
    // Indexes into the frame's entries: PCG activity to animate.
    TArray<int32> ActivePCGEntries;
    // Lower case.
    TSet<FString> RelatedLocationTypes;
    FString StampPrefix;
    FString FocusedPCGOriginal;
    std::unordered_set<const FRZ_WorldDebugEntry*> StampSiblings;

private:
    void PaintCellFrame(FRZ_WorldDebugPainter& Painter, const FRZ_WorldDebugMarkerFocus& Focus) const;
    void PaintPointMarker(FRZ_WorldDebugPainter& Painter, FRZ_WorldDebugMarkerFocus& Focus) const;

    // The corner rule: a large PCG box's marker sits inside its top-left corner.
    bool UsesCornerRule(const FRZ_WorldDebugEntry& Entry) const;
    FVector2D MeasureText(const FString& Text) const;
    // Scales of a layer's markers.
    double BaseMarkerSize(ERZ_WorldDebugLayer Layer) const;
    // The observation's pick shape (cached for the frame's observations); null without a layer definition.
    const FRZ_WorldDebugPickShape* GetPickShape(const FRZ_WorldDebugEntry& Entry) const;

    const URZ_WorldDebugSession* Session = nullptr;
    const URZ_WorldDebugViewState* View = nullptr;
    const IRZ_WorldDebugTextMetrics* Metrics = &FRZ_WorldDebugFixedTextMetrics::Get();
    std::optional<FVector2D> PathLayoutSize;
    std::optional<FVector2D> BrushLayoutSize;
    // Count the brush and point layouts' runs.
    uint64 BrushLayoutRuns = 0;
    uint64 PointLayoutRuns = 0;
    std::optional<FVector2D> PointLayoutSize;
    std::unordered_map<const FRZ_WorldDebugEntry*, int32> StackSlots;
    mutable std::vector<FRZ_WorldDebugPickShape> PickShapes;
    FRZ_WorldDebugPickGrid PickGrid;
    bool bPickGrid = true;
    // Makes the pick grid for the view size unless it is made under the current stamp already.
    void MakePickGrid(const FVector2D& ViewSize);
    mutable FRZ_WorldDebugPickShape LoosePickShape;
    // How many elements and points the last paint recorded: the next one reserves as many up front.
    int32 LastPaintElementCount = 0;
    int32 LastPaintPointCount = 0;
    // Within one map paint: the first marker pass lists the frame's observations the second pass
    // draws (indices in frame order), so the second walks only those.
    // Positions in the paint's marker records when the first pass walked them, else frame indices.
    TArray<int32> SecondPassMarkers;
    // The marker paint's record of an observation of the frame (at Index).
    FRZ_WorldDebugMarkerRecord MakeMarkerRecord(const FRZ_WorldDebugEntry& Entry, int32 Index, const FVector2D& ViewSize) const;
    // The cell pass's record of a cell at this view size.
    FRZ_WorldDebugCellRecord MakeCellRecord(const FRZ_WorldDebugEntry& Entry, const FVector2D& ViewSize) const;
    // The source range paint's record of a location source at this view size.
    FRZ_WorldDebugSourceRecord MakeSourceRecord(const FRZ_WorldDebugEntry& Entry, const FVector2D& ViewSize) const;
    FRZ_WorldDebugPaintLists PaintLists;
    // Sorts the frame's observations into the paint's lists (kept from the last paint while its
    // stamp holds).
    void BuildPaintLists(const FVector2D& ViewSize);
    FRZ_WorldDebugPaintListsStamp MakePaintListsStamp(const FVector2D& ViewSize) const;
    // The observations of Entries a stage walks: its list of the paint's when the paint has them for
    // these entries, else all of them.
    FRZ_WorldDebugPaintEntries PaintEntries(const TArray<FRZ_WorldDebugEntry>& Entries, const TArray<int32> FRZ_WorldDebugPaintLists::*List) const;
    bool bListSecondPassMarkers = false;
    bool bSecondPassMarkersListed = false;
    // The first pass listed positions in the paint's marker records (not frame indices).
    bool bSecondPassListsRecords = false;
};
