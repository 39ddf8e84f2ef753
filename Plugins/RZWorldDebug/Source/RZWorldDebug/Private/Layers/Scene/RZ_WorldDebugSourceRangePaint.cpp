// Sources that act on the world within a distance: PCG generation and cleanup rings, location
// sources with their circles and glyphs, and population sources with their spawn circles, retention
// boxes, icons, request status and links to the cells that asked for them.

#include "Layers/RZ_WorldDebugLayers.h"
#include "Layers/RZ_WorldDebugViewState.h"
#include "Map/RZ_WorldDebugMapLayout.h"
#include "Map/RZ_WorldDebugMapMath.h"
#include "Map/RZ_WorldDebugPainter.h"
#include "Session/RZ_WorldDebugSession.h"

#include "Internationalization/TextCase.h"

#include <algorithm>
#include <string_view>
#include <cmath>
#include <numbers>

using namespace RZWorldDebugMap;

namespace
{
const FLinearColor SourceRangePCGColor(0.65f, 0.39f, 0.68f, 1.f);
const FLinearColor SourceRangePending(1.f, 0.66f, 0.16f, 1.f);
const FLinearColor SourceRangeRequested(0.28f, 0.86f, 0.56f, 1.f);
const FLinearColor SourceRangeIdle(0.28f, 0.64f, 0.75f, 1.f);

// The whole name has to match, so a longer name that merely starts with one of these gets the
// default of 5. The result also sets the radius of the arc drawn round the icon.
double SourceRangeIconSize(const FString& PopulationType)
{
    // Compared in place, as FString's case-insensitive Equals compares: no name is built per source.
    const auto Is = [&PopulationType](std::string_view Name) {
        return PopulationType.View().size() == Name.size() && TW::TextCase::EqualsIgnoreCase(PopulationType.View(), Name);
    };
    if (Is("Character.Troll.Moss")) return 8.25;
    if (Is("Character.Troll.Hasl")) return 6.75;
    if (Is("Character.Vaettir.Lilvaett")) return 3.75;
    return 5.0;
}

// A layer without a definition gets default-constructed options instead of a null dereference.
FRZ_WorldDebugShapeOptions SourceRangeShapeOptions(const FRZ_WorldDebugEntry& Entry, const URZ_WorldDebugViewState& View)
{
    const FRZ_WorldDebugLayerDefinition* Definition = FindWorldDebugLayerDefinition(Entry.Layer);
    return Definition ? GetWorldDebugShapeOptions(*Definition, Entry, View) : FRZ_WorldDebugShapeOptions();
}
}

// Captures all that PaintLocationSource needs, so a record can be made ahead of the paint. It
// borrows the entry by pointer and freezes pixel positions and selection flags, so it is stale
// once the frame, view, selection or hover changes. Drawn and bStacked depend on the layouts,
// which therefore have to run first.
FRZ_WorldDebugSourceRecord FRZ_WorldDebugScene::MakeSourceRecord(const FRZ_WorldDebugEntry& Entry, const FVector2D& ViewSize) const
{
    FRZ_WorldDebugSourceRecord Record;
    Record.Entry = &Entry;
    Record.Centre = WorldToMap(Entry.Position.X, Entry.Position.Y, ViewSize);
    Record.Drawn = GetDrawnPosition(Entry, ViewSize);
    Record.Radius = Entry.Radius;
    Record.LocationDistance = Entry.Location.LocationDistance;
    Record.Layer = Entry.Layer;
    Record.bActive = Entry.bActive;
    Record.bSelected = IsSelected(Entry);
    Record.bHovered = IsHovered(Entry);
    Record.bStacked = FindEntrySlot(Entry).has_value();
    return Record;
}

// Paints PCG rings first and location sources a layer above them. Within each group the opacity
// tells focus: entries unrelated to what the user points at or has selected fade but do not
// vanish.
void FRZ_WorldDebugScene::PaintSourceRanges(FRZ_WorldDebugPainter& Painter, const FVector2D& ViewSize) const
{
    const double Scale = Session->ViewScale;
    // Also true when nothing is selected. It governs labels only; circles and glyphs are drawn for
    // any number of selected entries.
    const bool bSingleSelection = Session->SelectedKeys.Num() <= 1;

    Painter.LayerId += 1;
    const FString FocusKey = GetWorldDebugFocusKey(*Session);
    for (const FRZ_WorldDebugEntry& Entry : PaintEntries(Session->CurrentFrame.Entries, &FRZ_WorldDebugPaintLists::PCGRanges))
    {
        // Writing the radius test as a negated comparison rejects NaN along with zero and negative
        // values.
        if (Entry.Layer != ERZ_WorldDebugLayer::PCG || !(Entry.Radius > 0.0) || !IsPaintVisible(Entry)) continue;
        const bool bSelected = IsSelected(Entry);
        const bool bHovered = IsHovered(Entry);
        double Alpha = (bSelected || bHovered) ? 1.0 : View->PCGRangeOpacity;
        // The dimming factors multiply. An opacity of 0.5 falls to 0.15 for a range whose parent
        // is not the focus, and to 0.024 if its layer is out of focus as well. Even a selected or
        // hovered range is dimmed this way.
        if (!FocusKey.IsEmpty() && !FocusKey.Equals(Entry.Parent, ESearchCase::IgnoreCase)) Alpha *= 0.3;
        if (!Session->IsInFocusedLayer(Entry)) Alpha *= 0.16;
        const FVector2D Centre = WorldToMap(Entry.Position.X, Entry.Position.Y, ViewSize);

        const FRZ_WorldDebugShapeOptions Options = SourceRangeShapeOptions(Entry, *View);
        // The outer ring is skipped when it would coincide with the inner one, and is otherwise
        // fainter and thinner, so that the generation radius stays dominant.
        if (Options.bOuterRange && Entry.OuterRadius > 0.0 && Entry.OuterRadius != Entry.Radius)
        {
            Painter.DrawArc(Centre, Entry.OuterRadius / Scale, WithAlpha(SourceRangePCGColor, 0.55 * Alpha), 0.75f, true);
        }
        const double Width = View->PCGRangeWidth + ((bSelected || bHovered) ? 1.0 : 0.0);
        Painter.DrawArc(Centre, Entry.Radius / Scale, WithAlpha(SourceRangePCGColor, Alpha), static_cast<float>(Width), false);
        if (bSingleSelection && (bSelected || bHovered || View->bLabels))
        {
            Painter.AddLabel(Centre + FVector2D(12.0, 18.0), Entry.Label, WithAlpha(SourceRangePCGColor, Alpha), bHovered ? 3 : (bSelected ? 2 : 1));
        }
    }

    Painter.LayerId += 1;
    // Hover wins over selection outright. While the pointer is on an entry of another layer, a
    // selected location loses its focus role too, because the layer test below then clears
    // Focused.
    const FString& FocusedKey = Session->HoveredKey.IsEmpty() ? Session->SelectedKey : Session->HoveredKey;
    const FRZ_WorldDebugEntry* Focused = FocusedKey.IsEmpty() ? nullptr : Session->FindEntry(FocusedKey);
    if (Focused && Focused->Layer != ERZ_WorldDebugLayer::Locations) Focused = nullptr;
    const FLinearColor LocationColor = GetWorldDebugDistanceThresholdColor();
    // Both the recorded and the direct route below go through this lambda, so a source looks the
    // same whichever one is taken.
    const auto PaintLocationSource = [&](const FRZ_WorldDebugSourceRecord& Source) {
        const bool bSelected = Source.bSelected;
        const bool bHovered = Source.bHovered;
        // A source matches when its distance is exactly equal to the focused location's, with no
        // tolerance, so both values must come through unrounded. A location that is always loaded
        // depends on no distance and matches no source, which leaves every source faint.
        const bool bMatched = Focused && !Focused->Location.bLocationAlwaysLoaded && Source.LocationDistance == Focused->Location.LocationDistance;
        const bool bEmphasised = bSelected || bHovered || bMatched;
        const bool bInFocus = !Session->FocusedLayer || *Session->FocusedLayer == Source.Layer;
        // The order of the tests matters: with a focused location, a source that does not match is
        // faint even if it is selected. The second value of each pair is the first times 0.16, the
        // same factor used for other layers out of focus, as in 0.8 * 0.16 = 0.128.
        double Alpha = 0.0;
        if (Focused && !bMatched) Alpha = bInFocus ? 0.06 : 0.0096;
        else if (bEmphasised) Alpha = bInFocus ? 0.8 : 0.128;
        else if (Source.bActive) Alpha = bInFocus ? 0.45 : 0.072;
        else Alpha = bInFocus ? 0.18 : 0.0288;
        const FLinearColor Color = WithAlpha(LocationColor, Alpha);
        const FVector2D Centre = Source.Centre;

        if (bMatched)
        {
            const FRZ_WorldDebugEntry& Entry = *Source.Entry;
            // Tests in world units and on the ground plane, so height is ignored. A location
            // exactly on the circle counts as inside and gets its link.
            if (std::hypot(Focused->Position.X - Entry.Position.X, Focused->Position.Y - Entry.Position.Y) <= Entry.Radius)
            {
                Painter.DrawDashedLine(Centre, WorldToMap(Focused->Position.X, Focused->Position.Y, ViewSize), WithAlpha(LocationColor, 0.5), 1.f);
            }
        }
        // The circle is centred on the true position because it shows real reach, while the glyph
        // below goes where the marker was moved to.
        Painter.DrawArc(Centre, Source.Radius / Scale, Color, bEmphasised ? 1.75f : 1.f, false);
        const FVector2D Drawn = Source.Drawn;
        Painter.DrawLayerGlyph(Drawn, ERZ_WorldDebugLayer::LocationSources, 5.0, Color, 1.5f);
        // A stacked source already has its label in the stack that PaintTags draws, so a second
        // one here would repeat it.
        if (!bSingleSelection || Source.bStacked || !(bEmphasised || View->bLabels)) return;
        const FVector2D LabelAt = Drawn + FVector2D(12.0, -10.0);
        if (InsideView(LabelAt, ViewSize)) Painter.AddLabel(LabelAt, Source.Entry->Label, Color, bEmphasised ? 3 : 1);
    };
    // The paint's records (made with its lists for this view), else what they hold read here.
    const bool bRecords = PaintLists.bValid && PaintLists.LocationSourceRecords.Num() == PaintLists.LocationSources.Num()
                          && PaintLists.Stamp.ViewSize == ViewSize;
    if (bRecords)
    {
        for (const FRZ_WorldDebugSourceRecord& Source : PaintLists.LocationSourceRecords) PaintLocationSource(Source);
        return;
    }
    // This route has to filter by layer and visibility itself and builds each record just before
    // painting it.
    for (const FRZ_WorldDebugEntry& Entry : PaintEntries(Session->CurrentFrame.Entries, &FRZ_WorldDebugPaintLists::LocationSources))
    {
        if (Entry.Layer != ERZ_WorldDebugLayer::LocationSources || !IsPaintVisible(Entry)) continue;
        PaintLocationSource(MakeSourceRecord(Entry, ViewSize));
    }
}

// The scale, focus and entries are read from InSession, but WorldToMap, IsSelected and
// GetDrawnPosition read the scene's own session. Both must be the same one, or radii and positions
// would disagree.
void FRZ_WorldDebugScene::PaintPopulationSources(const URZ_WorldDebugSession& InSession, FRZ_WorldDebugPainter& Painter) const
{
    Painter.LayerId += 1;
    const FVector2D ViewSize = Painter.ViewSize();
    const double Scale = InSession.ViewScale;
    const FRZ_WorldDebugEntry* Hovered = InSession.HoveredKey.IsEmpty() ? nullptr : InSession.FindEntry(InSession.HoveredKey);
    // Unlike in PaintSourceRanges, hovering something that is not a population source leaves the
    // selection in charge.
    const FRZ_WorldDebugEntry* Focus = (Hovered && Hovered->Population.bPopulationSource) ? Hovered : InSession.GetSelectedEntry();
    const bool bFocusIsSource = Focus && Focus->Population.bPopulationSource;

    for (const FRZ_WorldDebugEntry& Entry : PaintEntries(InSession.CurrentFrame.Entries, &FRZ_WorldDebugPaintLists::PopulationSources))
    {
        if (!Entry.Population.bPopulationSource || !IsPaintVisible(Entry)) continue;
        const bool bHighlighted = IsSelected(Entry) || (Focus && Focus->Key.Equals(Entry.Key, ESearchCase::IgnoreCase));

        const FRZ_WorldDebugLayerDefinition* Definition = FindWorldDebugLayerDefinition(Entry.Layer);
        const FLinearColor Fill = Definition ? GetWorldDebugMarkerStyle(*Definition, Entry).Fill : FRZ_WorldDebugMarkerStyle().Fill;
        double Alpha = bHighlighted ? 1.0 : View->PopulationRangeOpacity;
        // This test and the next exclude each other, so 0.22 is applied at most once. With a
        // client selected, the sources whose parent is that client keep their opacity. An opacity
        // of 0.5 becomes 0.11, and 0.0176 if the layer is also out of focus.
        if (bFocusIsSource && !bHighlighted) Alpha *= 0.22;
        if (Focus && !bFocusIsSource && Focus->Layer == ERZ_WorldDebugLayer::Clients && !bHighlighted
            && !Focus->Key.Equals(Entry.Parent, ESearchCase::IgnoreCase))
        {
            Alpha *= 0.22;
        }
        if (!InSession.IsInFocusedLayer(Entry)) Alpha *= 0.16;
        const FLinearColor Color = WithAlpha(Fill, Alpha);
        const FVector2D Centre = WorldToMap(Entry.Position.X, Entry.Position.Y, ViewSize);
        const FRZ_WorldDebugShapeOptions Options = SourceRangeShapeOptions(Entry, *View);

        if (Options.bRange && Entry.Radius > 0.0)
        {
            const double R = Entry.Radius / Scale;
            const float Width = static_cast<float>(View->PopulationRangeWidth + (bHighlighted ? 0.5 : 0.0));
            Painter.DrawArc(Centre, R, Color, Width, false);
            // The four ticks reach 5 px inward from the ring. The clamp matters for small rings:
            // at a radius of 3 px the ticks start in the centre instead of crossing 2 px beyond
            // it.
            const double Inner = std::max(R - 5.0, 0.0);
            for (int32 Tick = 0; Tick < 4; ++Tick)
            {
                const double Angle = Tick * std::numbers::pi / 2.0;
                const FVector2D Direction(std::cos(Angle), std::sin(Angle));
                Painter.DrawLines({Centre + Direction * Inner, Centre + Direction * R}, Color, Width);
            }
        }

        if (Options.bOutline)
        {
            // The retention box stays aligned with the map axes and ignores the entry's yaw.
            const FVector2D Half(std::abs(Entry.Extent.X) / Scale, std::abs(Entry.Extent.Y) / Scale);
            const FVector2D TopLeft = Centre - Half;
            const FVector2D TopRight(Centre.X + Half.X, Centre.Y - Half.Y);
            const FVector2D BottomRight = Centre + Half;
            const FVector2D BottomLeft(Centre.X - Half.X, Centre.Y + Half.Y);
            const FLinearColor Retention = WithAlpha(Fill, 0.45 * Alpha);
            Painter.DrawDashedLine(TopLeft, TopRight, Retention, 1.f);
            Painter.DrawDashedLine(TopRight, BottomRight, Retention, 1.f);
            Painter.DrawDashedLine(BottomRight, BottomLeft, Retention, 1.f);
            Painter.DrawDashedLine(BottomLeft, TopLeft, Retention, 1.f);
        }

        const FVector2D Drawn = GetDrawnPosition(Entry, ViewSize);
        const double IconSize = SourceRangeIconSize(Entry.Population.PopulationType);
        if (Painter.bDetailed)
        {
            // The black backing goes one layer down so that it cannot cover the coloured icon of a
            // neighbouring source. The layer must be raised again straight after, or everything
            // that follows would be painted too low.
            Painter.LayerId -= 1;
            Painter.DrawCharacterIcon(Drawn + FVector2D(0.0, 2.0), Entry.Population.PopulationType, IconSize, FLinearColor(0.f, 0.f, 0.f, 1.f), 3.f);
            Painter.LayerId += 1;
        }
        Painter.DrawCharacterIcon(Drawn, Entry.Population.PopulationType, IconSize, Color, 1.5f);
        Painter.DrawArc(Drawn, IconSize + 4.0, Color, 1.f, false, std::numbers::pi, std::numbers::pi);

        // Pending is tested first, so a pending source shows that colour even when it already has
        // requests. Without any request it falls through to idle.
        const FLinearColor Status = Entry.State == ERZ_WorldDebugState::Pending ? SourceRangePending
                                    : Entry.Population.PopulationRequests >= 1   ? SourceRangeRequested
                                                                                 : SourceRangeIdle;
        Painter.DrawRect(Drawn + FVector2D(9.0, -3.0), FVector2D(4.0, 4.0), WithAlpha(Status, Alpha));

        // The search runs through the whole frame for every highlighted source, which stays
        // affordable because few sources are highlighted at a time.
        if (bHighlighted)
        {
            for (const FRZ_WorldDebugEntry& Cell : InSession.CurrentFrame.Entries)
            {
                // The link is stored on the cell's side: a cell lists the keys of its requesters,
                // so it has to be found by looking for this source's key there.
                if (Cell.Layer != ERZ_WorldDebugLayer::Population || !ContainsKey(Cell.Requesters, Entry.Key) || !IsPaintVisible(Cell)) continue;
                const FVector2D CellAt = GetDrawnPosition(Cell, ViewSize);
                Painter.DrawDashedLine(Centre, CellAt, WithAlpha(Fill, 0.4), 1.f);
                // The cell's ring repeats the status colour of the source at full strength,
                // without the dimming applied to the source itself.
                Painter.DrawArc(CellAt, 10.0, WithAlpha(Status, 1.0), 2.f, false);
            }
        }

        // Stacked sources have their label in the stack; the others need a highlight or the label
        // setting.
        if (FindEntrySlot(Entry).has_value() || !(bHighlighted || View->bLabels)) continue;
        const FVector2D LabelAt = Drawn + FVector2D(16.0, 12.0);
        if (InsideView(LabelAt, ViewSize)) Painter.AddLabel(LabelAt, Entry.Population.PopulationType, Color, bHighlighted ? 3 : 0);
    }
}
