// One repaint of the map canvas: the background, the map image, the streaming cells, the grid
// darkening, then every paint stage in its fixed order, each on layers above the one before.

#include "Layers/RZ_WorldDebugLayers.h"
#include "Layers/RZ_WorldDebugViewState.h"
#include "Map/RZ_WorldDebugMapLayout.h"
#include "Map/RZ_WorldDebugMapMath.h"
#include "Map/RZ_WorldDebugPainter.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "Session/RZ_WorldDebugSession.h"

#include <algorithm>
#include <cmath>

namespace
{
const FLinearColor MapPaintBackground(0.009f, 0.013f, 0.02f, 1.f);
const FLinearColor MapPaintCellOutline(0.3f, 0.38f, 0.46f, 1.f);
const FLinearColor MapPaintBoundaryShadow(0.05f, 0.f, 0.f, 0.9f);
const FLinearColor MapPaintBoundary(1.f, 0.12f, 0.08f, 1.f);

// The three unfinished states share one amber, and a state without its own case gets the grey that
// the cell outline also uses, so a newly added state still paints.
FLinearColor MapPaintCellColor(ERZ_WorldDebugState State)
{
    switch (State)
    {
    case ERZ_WorldDebugState::Present: return FLinearColor(0.28f, 0.84f, 1.f, 1.f);
    case ERZ_WorldDebugState::Pending:
    case ERZ_WorldDebugState::Generating:
    case ERZ_WorldDebugState::Different: return FLinearColor(1.f, 0.66f, 0.16f, 1.f);
    case ERZ_WorldDebugState::Absent: return FLinearColor(0.8f, 0.25f, 0.28f, 1.f);
    default: return FLinearColor(0.3f, 0.38f, 0.46f, 1.f);
    }
}

// Edges count as touching: in a view 800 wide, a rectangle whose Right is 0 or whose Left is 800
// still passes. The corners have to come ordered, Left <= Right and Top <= Bottom, or a visible
// rectangle can be rejected.
bool MapPaintTouchesView(double Left, double Top, double Right, double Bottom, const FVector2D& View)
{
    return Right >= 0.0 && Left <= View.X && Bottom >= 0.0 && Top <= View.Y;
}
}

// Dims the PCG observations that belong to another original than the focused one. Selection wins
// over the focus, and a PCG observation with a positive radius keeps full opacity because it is
// painted as a range. Originals are matched without regard to case.
double FRZ_WorldDebugScene::GetPCGFocusOpacity(const FRZ_WorldDebugEntry& Entry) const
{
    if (IsSelected(Entry)) return 1.0;
    if (!FocusedPCGOriginal.IsEmpty() && Entry.Layer == ERZ_WorldDebugLayer::PCG && Entry.Radius <= 0.0
        && !Entry.PCG.PCGOriginal.Equals(FocusedPCGOriginal, ESearchCase::IgnoreCase))
    {
        return View->PCGUnfocusedOpacity;
    }
    return 1.0;
}

// Decides whether the paint lists can be kept for another repaint. Whatever BuildPaintLists or its
// record makers read has to be compared here; an input left out would let a repaint show lists
// made from its old value.
bool FRZ_WorldDebugPaintListsStamp::operator==(const FRZ_WorldDebugPaintListsStamp& Other) const
{
    // FString's own == ignores case, so the comparison is spelled out: two keys differing only in
    // case make the lists anew.
    const auto SameText = [](const FString& A, const FString& B) { return A.Equals(B, ESearchCase::CaseSensitive); };
    // The entries are compared by address, not by content. A frame refilled in the same allocation
    // is told apart by its count or by the session's revision.
    if (Entries != Other.Entries || Count != Other.Count || FrameRevision != Other.FrameRevision || View != Other.View) return false;
    if (ViewSize != Other.ViewSize || ViewCenter != Other.ViewCenter || ViewScale != Other.ViewScale) return false;
    if (CellMinPixels != Other.CellMinPixels || SimplifyAboveMetersPerPixel != Other.SimplifyAboveMetersPerPixel
        || CampDetailMaxMetersPerPixel != Other.CampDetailMaxMetersPerPixel)
    {
        return false;
    }
    if (bShowEmptyCells != Other.bShowEmptyCells || bCampMarkersAtAllZooms != Other.bCampMarkersAtAllZooms || bPCGRanges != Other.bPCGRanges
        || bPopulationRanges != Other.bPopulationRanges || bPopulationCells != Other.bPopulationCells)
    {
        return false;
    }
    if (PCGCornerMinPixels != Other.PCGCornerMinPixels || LayerRevision != Other.LayerRevision) return false;
    if (BrushLayoutRun != Other.BrushLayoutRun || PointLayoutRun != Other.PointLayoutRun || MarkerSize != Other.MarkerSize || !std::equal(std::begin(VisibleLayers), std::end(VisibleLayers), std::begin(Other.VisibleLayers))) return false;
    // The key counts are compared here so that the loop below can index both arrays with one
    // index.
    if (!SameText(SelectedLocation, Other.SelectedLocation) || !SameText(HoveredKey, Other.HoveredKey) || !SameText(PCGProfile, Other.PCGProfile)
        || !SameText(Grid, Other.Grid) || SelectedKeys.Num() != Other.SelectedKeys.Num())
    {
        return false;
    }
    // Order matters: the same keys selected in another order compare as different, which costs one
    // rebuild and nothing else.
    for (int32 Index = 0; Index < SelectedKeys.Num(); ++Index)
    {
        if (!SameText(SelectedKeys[Index], Other.SelectedKeys[Index])) return false;
    }
    return true;
}

// Projects a cell to map pixels once, so that the paint can walk small records instead of whole
// observations. ViewScale is world units per pixel and must not be zero: an extent of 12800 at a
// scale of 100 gives a half width of 128 and a box 256 pixels wide.
FRZ_WorldDebugCellRecord FRZ_WorldDebugScene::MakeCellRecord(const FRZ_WorldDebugEntry& Entry, const FVector2D& ViewSize) const
{
    FRZ_WorldDebugCellRecord Record;
    const FVector2D Centre = WorldToMap(Entry.Position.X, Entry.Position.Y, ViewSize);
    // The absolute value keeps Left <= Right for a negative extent, which the view test relies on.
    const double HalfX = std::abs(Entry.Extent.X) / Session->ViewScale;
    const double HalfY = std::abs(Entry.Extent.Y) / Session->ViewScale;
    Record.Left = Centre.X - HalfX;
    Record.Top = Centre.Y - HalfY;
    Record.Right = Centre.X + HalfX;
    Record.Bottom = Centre.Y + HalfY;
    Record.NativeTargets = Entry.Spatial.NativeTargets;
    Record.NativeLoaded = Entry.Spatial.NativeLoaded;
    Record.bTargetsObserved = Entry.Spatial.bTargetsObserved;
    // Selection and hover are frozen into the record, which is why the stamp carries the selected
    // keys, the selected location and the hovered key.
    Record.bEmphasised = IsSelected(Entry) || IsHovered(Entry);
    Record.Layer = Entry.Layer;
    Record.State = Entry.State;
    return Record;
}

// Gathers the current value of everything the lists depend on. A field added to the stamp has to
// be filled here and compared in its operator==, otherwise it has no effect on reuse.
FRZ_WorldDebugPaintListsStamp FRZ_WorldDebugScene::MakePaintListsStamp(const FVector2D& ViewSize) const
{
    FRZ_WorldDebugPaintListsStamp Stamp;
    const TArray<FRZ_WorldDebugEntry>& Entries = Session->CurrentFrame.Entries;
    Stamp.Entries = Entries.GetData();
    Stamp.Count = Entries.Num();
    Stamp.FrameRevision = Session->Revision;
    Stamp.ViewSize = ViewSize;
    Stamp.ViewCenter = Session->ViewCenter;
    Stamp.ViewScale = Session->ViewScale;
    Stamp.SelectedKeys = Session->SelectedKeys;
    Stamp.SelectedLocation = Session->SelectedLocation;
    Stamp.HoveredKey = Session->HoveredKey;
    Stamp.View = View;
    Stamp.CellMinPixels = View->CellMinPixels;
    Stamp.SimplifyAboveMetersPerPixel = View->SimplifyAboveMetersPerPixel;
    Stamp.CampDetailMaxMetersPerPixel = View->CampDetailMaxMetersPerPixel;
    Stamp.bShowEmptyCells = View->bShowEmptyCells;
    Stamp.bCampMarkersAtAllZooms = View->bCampMarkersAtAllZooms;
    Stamp.bPCGRanges = View->bPCGRanges;
    Stamp.bPopulationRanges = View->bPopulationRanges;
    Stamp.bPopulationCells = View->bPopulationCells;
    Stamp.PCGProfile = View->PCGProfile;
    Stamp.Grid = View->Grid;
    for (int32 Layer = 0; Layer < 256; ++Layer)
    {
        // One bit for each possible layer value, 64 to a word: layer 70 sets bit 6 of word 1. Bits
        // are only ever set here, so the words have to start at zero.
        if (View->IsLayerVisible(static_cast<ERZ_WorldDebugLayer>(Layer))) Stamp.VisibleLayers[Layer / 64] |= uint64(1) << (Layer % 64);
    }
    // The records hold positions that come out of the brush and point layouts, so a new layout run
    // must make the lists stale even when the view itself has not moved.
    Stamp.BrushLayoutRun = BrushLayoutRuns;
    Stamp.PointLayoutRun = PointLayoutRuns;
    Stamp.MarkerSize = View->MarkerSize;
    Stamp.PCGCornerMinPixels = View->PCGCornerMinPixels;
    Stamp.LayerRevision = GetWorldDebugLayerRegistry().GetRevision();
    return Stamp;
}

// Fills the lists that the paint stages walk, in a single pass over the frame. Two flags describe
// them: bMade says that the contents belong to Stamp, bValid that a paint may use them now. The
// end of a paint clears bValid alone, which lets the next one take the same lists up again.
void FRZ_WorldDebugScene::BuildPaintLists(const FVector2D& ViewSize)
{
    FRZ_WorldDebugPaintLists& Lists = PaintLists;
    // The scene reads one frame at one view: repaints of it make the same lists, unless something
    // they are made from has changed since.
    FRZ_WorldDebugPaintListsStamp Stamp = MakePaintListsStamp(ViewSize);
    if (Lists.bMade && Lists.Stamp == Stamp)
    {
        Lists.bValid = true;
        return;
    }
    Lists.Stamp = MoveTemp(Stamp);
    Lists.bMade = true;
    // Reset keeps the allocations, so rebuilding lists of about the same length does not allocate
    // again.
    Lists.Cells.Reset();
    Lists.CellRecords.Reset();
    Lists.PCGRanges.Reset();
    Lists.Areas.Reset();
    Lists.Markers.Reset();
    Lists.MarkerRecords.Reset();
    Lists.LocationSources.Reset();
    Lists.LocationSourceRecords.Reset();
    Lists.PopulationSources.Reset();
    Lists.NetActors.Reset();
    const TArray<FRZ_WorldDebugEntry>& Entries = Session->CurrentFrame.Entries;
    // The slots start uninitialised; the loop writes each of them before it skips an invisible
    // observation, so none is left unset.
    Lists.Visible.SetNumUninitialized(Entries.Num());
    // Warms up the first few observations. From there on the loop asks for the one a fixed
    // distance ahead of the one it is reading.
    for (int32 Ahead = 0; Ahead < WorldDebugPrefetchDistance && Ahead < Entries.Num(); ++Ahead) PrefetchWorldDebugEntry(Entries[Ahead]);
    for (int32 Index = 0; Index < Entries.Num(); ++Index)
    {
        if (Index + WorldDebugPrefetchDistance < Entries.Num()) PrefetchWorldDebugEntry(Entries[Index + WorldDebugPrefetchDistance]);
        // Each list holds what its stage's own first test lets through: the observation's flags, then
        // its visibility (the same for every stage within a paint).
        const FRZ_WorldDebugEntry& Entry = Entries[Index];
        const bool bVisible = IsEntryVisible(Entry);
        Lists.Visible[Index] = bVisible ? 1 : 0;
        if (!bVisible) continue;
        const bool bPCG = Entry.Layer == ERZ_WorldDebugLayer::PCG;
        // A PCG observation with a positive radius goes to the ranges and is kept out of the
        // markers, yet it can still be listed as an area if it has extents.
        const bool bPCGRange = bPCG && Entry.Radius > 0.0;
        const bool bNetActor = Entry.Replication.bNetActor;
        const bool bPopulationSource = Entry.Population.bPopulationSource;
        const bool bPopulationCell = Entry.Population.bPopulationCell;
        const bool bLocationSource = Entry.Layer == ERZ_WorldDebugLayer::LocationSources;
        // A cell can be in both the cells and the markers: its fill is painted from here, its
        // frame by PaintCellFrame in the marker passes.
        if (Entry.bCell)
        {
            Lists.Cells.Add(Index);
            Lists.CellRecords.Add(MakeCellRecord(Entry, ViewSize));
        }
        if (bPCGRange) Lists.PCGRanges.Add(Index);
        if ((bPCG || Entry.Layer == ERZ_WorldDebugLayer::Biomes || bPopulationCell) && Entry.Extent.X > 0.0 && Entry.Extent.Y > 0.0) Lists.Areas.Add(Index);
        // This is the same test as MarkerPaintAdmits, which serves the marker paint when no
        // records are at hand. Change both together, or the two routes will draw different
        // markers.
        if (!bNetActor && !bPopulationSource && !bPopulationCell && !bPCGRange && !bLocationSource && !ShouldDrawOutline(Entry))
        {
            // Index and record are added as a pair. PaintMarkers compares the two counts before it
            // trusts the records, and so does the cell paint with its own pair.
            Lists.Markers.Add(Index);
            Lists.MarkerRecords.Add(MakeMarkerRecord(Entry, Index, ViewSize));
        }
        if (bLocationSource)
        {
            Lists.LocationSources.Add(Index);
            Lists.LocationSourceRecords.Add(MakeSourceRecord(Entry, ViewSize));
        }
        if (bPopulationSource) Lists.PopulationSources.Add(Index);
        if (bNetActor) Lists.NetActors.Add(Index);
    }
    Lists.bValid = true;
}

// Answers from the visibility computed for this paint when the observation is an element of the
// current frame, and works it out afresh for any other, such as a copy.
bool FRZ_WorldDebugScene::IsPaintVisible(const FRZ_WorldDebugEntry& Entry) const
{
    if (PaintLists.bValid && Session)
    {
        const TArray<FRZ_WorldDebugEntry>& Entries = Session->CurrentFrame.Entries;
        const FRZ_WorldDebugEntry* First = Entries.GetData();
        // The address range shows whether the observation lies in the frame's array, and its
        // offset from the first element is then its index. The count test guards against a Visible
        // array made for a frame of another length.
        if (!Entries.IsEmpty() && &Entry >= First && &Entry < First + Entries.Num() && PaintLists.Visible.Num() == Entries.Num())
        {
            return PaintLists.Visible[static_cast<int32>(&Entry - First)] != 0;
        }
    }
    return IsEntryVisible(Entry);
}

// Hands out a list only for the session's own entry array, recognised by address, because the
// listed indices mean nothing in another array. With no list the pointer is null, so a stage has
// to keep its own tests, as the cell loop in PaintMap does.
FRZ_WorldDebugPaintEntries FRZ_WorldDebugScene::PaintEntries(const TArray<FRZ_WorldDebugEntry>& Entries,
                                                            const TArray<int32> FRZ_WorldDebugPaintLists::*List) const
{
    const bool bListed = PaintLists.bValid && Session && &Entries == &Session->CurrentFrame.Entries;
    return FRZ_WorldDebugPaintEntries(Entries, bListed ? &(PaintLists.*List) : nullptr);
}

uint32 FRZ_WorldDebugScene::PaintMap(const FRZ_WorldDebugGeometry& Geometry, FRZ_WorldDebugDrawList& ElementList, uint32 LayerId)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_MapPaint");
    const FVector2D ViewSize = Geometry.LocalSize;
    // Both layouts come before the lists are built: the stamp records their run counters, and the
    // marker records take their drawn positions from them.
    LayoutBrushes(ViewSize);
    LayoutPoints(ViewSize);

    // For this paint only: the stages' lists of observations, and the second marker pass drawing what
    // the first one listed.
    struct FSecondPassListing
    {
        FRZ_WorldDebugScene& Scene;
        FSecondPassListing(FRZ_WorldDebugScene& InScene, const FVector2D& ViewSize) : Scene(InScene)
        {
            // Tells marker pass 0 to note the emphasised markers it meets, which pass 1 then draws
            // without walking the rest.
            Scene.bListSecondPassMarkers = true;
            Scene.BuildPaintLists(ViewSize);
        }
        // Runs on every way out of the paint. If these flags stayed set, a later marker paint
        // outside PaintMap could walk the lists of a finished paint.
        ~FSecondPassListing()
        {
            Scene.bListSecondPassMarkers = false;
            Scene.bSecondPassMarkersListed = false;
            Scene.PaintLists.bValid = false;
        }
        // Copying is ruled out because a copy's destructor would switch the lists off in the
        // middle of the paint.
        FSecondPassListing(const FSecondPassListing&) = delete;
        FSecondPassListing& operator=(const FSecondPassListing&) = delete;
    } SecondPassListing(*this, ViewSize);

    // The draw list may already hold elements from the caller, so both the reservation and the
    // counts kept at the end are relative to this start.
    const int32 FirstElement = ElementList.Elements.Num();
    const int32 FirstPoint = ElementList.Points.Num();
    ElementList.Elements.Reserve(FirstElement + LastPaintElementCount);
    ElementList.Points.Reserve(FirstPoint + LastPaintPointCount);
    FRZ_WorldDebugPainter Painter(Geometry, ElementList, *Metrics, LayerId);
    Painter.bDetailed = !ShouldSimplify();

    Painter.DrawRect(FVector2D(0.0, 0.0), ViewSize, MapPaintBackground);
    Painter.LayerId += 1;

    const UMaterialInstanceDynamic* MapMaterial = Session->BackgroundMapMaterial.Get();
    // The dynamic material decides whether there is a background at all, while the image is drawn
    // from the brush's resource, which is tested separately below.
    if (View->bMapBackground && IsValid(MapMaterial) && Session->MapBounds.bIsValid)
    {
        const FVector2D Min = WorldToMap(Session->MapBounds.Min.X, Session->MapBounds.Min.Y, ViewSize);
        const FVector2D Max = WorldToMap(Session->MapBounds.Max.X, Session->MapBounds.Max.Y, ViewSize);
        const UMaterialInstanceDynamic* BrushResource = MapBrush.Resource.Get();
        if (BrushResource && MapPaintTouchesView(Min.X, Min.Y, Max.X, Max.Y, ViewSize))
        {
            const float Brightness = static_cast<float>(FMath::Clamp(View->MapBackgroundBrightness, 0.0, 1.0));
            const float Opacity = static_cast<float>(FMath::Clamp(View->MapBackgroundOpacity, 0.0, 1.0));
            // Brightness scales the colour and opacity goes into the alpha. Both are clamped, so a
            // setting of 1.4 paints like 1.
            Painter.DrawImage(Min, Max - Min, BrushResource, FLinearColor(Brightness, Brightness, Brightness, Opacity));
        }
        Painter.LayerId += 1;
    }

    // Obstacles are registered before the stages run, so they are known by the time the labels are
    // painted near the end. Brushes that were not displaced add none.
    for (const FRZ_WorldDebugBrushRecord& Record : BrushRecords)
    {
        if (Record.bDisplaced) Painter.LabelObstacles.Add(Record.Box);
    }
    for (const FRZ_WorldDebugStackLabel& Label : StackLabels) Painter.LabelObstacles.Add(Label.Box);

    const auto PaintCell = [&](const FRZ_WorldDebugCellRecord& Cell) {
        const double Left = Cell.Left;
        const double Top = Cell.Top;
        const double Right = Cell.Right;
        const double Bottom = Cell.Bottom;
        if (!MapPaintTouchesView(Left, Top, Right, Bottom, ViewSize)) return;

        double Opacity = 1.0;
        if (!Cell.bEmphasised)
        {
            const int32 Targets = Cell.NativeTargets;
            const int32 Loaded = Cell.NativeLoaded;
            // An unobserved count of 0 says nothing about the cell, so it stays at full opacity.
            // With 5 targets and none loaded the unloaded opacity applies; one loaded target
            // brings the cell back to 1.
            if (Cell.bTargetsObserved && Targets == 0) Opacity = View->EmptyCellOpacity;
            else if (Targets > 0 && Loaded == 0) Opacity = View->UnloadedCellOpacity;
        }
        // This multiplies the opacity above and also hits emphasised cells: an unloaded opacity of
        // 0.5 outside the focused layer ends at 0.08.
        if (Session->FocusedLayer && *Session->FocusedLayer != Cell.Layer) Opacity *= 0.16;

        FLinearColor Fill = MapPaintCellColor(Cell.State);
        Fill.A = static_cast<float>(Opacity * View->AreaOpacity);
        Painter.DrawRect(FVector2D(Left, Top), FVector2D(Right - Left, Bottom - Top), Fill);
        FLinearColor Outline = MapPaintCellOutline;
        // The outline follows the cell's opacity but not AreaOpacity, so cells keep a faint edge
        // when their fill is turned down to nothing.
        Outline.A = static_cast<float>(0.18 * Opacity);
        Painter.DrawLines({FVector2D(Left, Top), FVector2D(Right, Top), FVector2D(Right, Bottom), FVector2D(Left, Bottom), FVector2D(Left, Top)},
                          Outline, 0.5f);
    };
    // The paint's cell records (made with its lists for this view), else what they hold read here.
    if (PaintLists.bValid && PaintLists.CellRecords.Num() == PaintLists.Cells.Num() && PaintLists.Stamp.ViewSize == ViewSize)
    {
        for (const FRZ_WorldDebugCellRecord& Cell : PaintLists.CellRecords) PaintCell(Cell);
    }
    else
    {
        for (const FRZ_WorldDebugEntry& Entry : PaintEntries(Session->CurrentFrame.Entries, &FRZ_WorldDebugPaintLists::Cells))
        {
            // The tests are repeated because, without a valid list, this loop is given the whole
            // frame.
            if (Entry.bCell && IsPaintVisible(Entry)) PaintCell(MakeCellRecord(Entry, ViewSize));
        }
    }
    Painter.LayerId += 1;

    // Painted after the cells and before all other stages, so it darkens the background, the map
    // image and the cells and leaves the markers at full strength.
    Painter.DrawRect(FVector2D(0.0, 0.0), ViewSize, FLinearColor(0.f, 0.f, 0.f, static_cast<float>(View->GridDarkening)));
    Painter.LayerId += 1;

    PaintPCGPreview(*Session, Painter);
    Painter.LayerId += 1;

    PaintAreas(Painter, ViewSize);
    Painter.LayerId += 1;

    // The first marker pass raises the layer itself.
    PaintMarkers(Painter, ViewSize, 0);

    PaintSourceRanges(Painter, ViewSize);
    Painter.LayerId += 1;

    PaintPopulationSources(*Session, Painter);
    Painter.LayerId += 1;

    PaintReplication(*Session, Painter);

    if (View->bWorldBounds && Session->CurrentFrame.WorldSize > 0.0)
    {
        Painter.LayerId += 1;
        // The world is taken as centred on the origin: a size of 10000 runs from -5000 to 5000 on
        // both axes.
        const double Half = Session->CurrentFrame.WorldSize / 2.0;
        const FVector2D A = WorldToMap(-Half, -Half, ViewSize);
        const FVector2D B = WorldToMap(Half, Half, ViewSize);
        // The corners are sorted after projection, since an axis may run the other way on the map
        // and the outline needs a positive size.
        const FVector2D Min(std::min(A.X, B.X), std::min(A.Y, B.Y));
        const FVector2D Max(std::max(A.X, B.X), std::max(A.Y, B.Y));
        // The dark line is twice as wide as the red one drawn over it, leaving 1.75 pixels of
        // shadow on each side.
        Painter.DrawRectOutline(Min, Max - Min, MapPaintBoundaryShadow, 7.f);
        Painter.DrawRectOutline(Min, Max - Min, MapPaintBoundary, 3.5f);

        const double W = ViewSize.X;
        const double H = ViewSize.Y;
        // Top, right, bottom, left.
        const FVector2D Edges[4][2] = {{Min, FVector2D(Max.X, Min.Y)}, {FVector2D(Max.X, Min.Y), Max}, {FVector2D(Min.X, Max.Y), Max}, {Min, FVector2D(Min.X, Max.Y)}};
        // One label is enough: the first edge in this order that reaches the view gets it, and the
        // loop ends there.
        for (const auto& Edge : Edges)
        {
            const double LowX = std::min(Edge[0].X, Edge[1].X);
            const double HighX = std::max(Edge[0].X, Edge[1].X);
            const double LowY = std::min(Edge[0].Y, Edge[1].Y);
            const double HighY = std::max(Edge[0].Y, Edge[1].Y);
            // The edge has to reach the view shrunk by 16 pixels on each side. An edge lying
            // entirely outside or just along the rim is passed over for the next.
            if (HighX < 16.0 || LowX > W - 16.0 || HighY < 16.0 || LowY > H - 16.0) continue;
            const FVector2D Mid = (Edge[0] + Edge[1]) / 2.0;
            // The edge's middle is pulled into the view with room left for the text. In a view 800
            // wide a middle at 2000 is held to 640 and the label starts at 648; in a view too
            // narrow for that, the lower limit of 16 wins and it starts at 24.
            const double X = std::max(std::min(std::max(W - 160.0, 16.0), Mid.X), 16.0) + 8.0;
            const double Y = std::max(std::min(std::max(H - 32.0, 16.0), Mid.Y), 16.0) + 8.0;
            Painter.AddLabel(FVector2D(X, Y), TEXT("Gloom boundary"), MapPaintBoundary, 4);
            break;
        }
    }

    PaintSelectionOverlays(Painter, ViewSize);
    Painter.LayerId += 1;

    // The second marker pass raises the layer itself.
    PaintMarkers(Painter, ViewSize, 1);

    PaintLegendHighlight(Painter, ViewSize);

    // Comes after the boundary and both marker passes, because these add labels to the same
    // painter.
    PaintWorldDebugLabels(Painter);
    Painter.LayerId += 1;

    // On top of everything.
    PaintTags(Painter);

    // What this paint added becomes the reservation of the next one.
    LastPaintElementCount = ElementList.Elements.Num() - FirstElement;
    LastPaintPointCount = ElementList.Points.Num() - FirstPoint;
    return Painter.LayerId;
}
