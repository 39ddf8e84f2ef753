// The marker paint: its frame (focus, the observation filter, emphasis and the colour rules), the
// stack leader lines and feature paths of pass 0, and the cell frames. Point markers are in
// RZ_WorldDebugPointMarkers.cpp.

#include "Layers/Scene/RZ_WorldDebugMarkerPaint.h"

#include "Layers/RZ_WorldDebugLayers.h"
#include "Layers/RZ_WorldDebugViewState.h"
#include "Map/RZ_WorldDebugMapLayout.h"
#include "Map/RZ_WorldDebugMapMath.h"
#include "Map/RZ_WorldDebugPainter.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "Session/RZ_WorldDebugSession.h"

#include <algorithm>
#include <cmath>

using namespace RZWorldDebugMarkers;

namespace
{
// Gives a default definition for a layer that is not registered, so callers can use the result
// without a null test. The fallback is static because marker records keep a pointer to the
// definition they were given.
const FRZ_WorldDebugLayerDefinition& MarkerPaintDefinition(ERZ_WorldDebugLayer Layer)
{
    static const FRZ_WorldDebugLayerDefinition Fallback;
    const FRZ_WorldDebugLayerDefinition* Definition = FindWorldDebugLayerDefinition(Layer);
    return Definition ? *Definition : Fallback;
}

// Whether the marker paint draws the observation at all, in either pass (the observation's own flags
// first: they are cheaper to read than the scene's visibility).
bool MarkerPaintAdmits(const FRZ_WorldDebugScene& Scene, const FRZ_WorldDebugEntry& Entry)
{
    // These kinds are painted by stages of their own. The test has to stay equal to the one that
    // fills the marker list in BuildPaintLists.
    if (Entry.Replication.bNetActor || Entry.Population.bPopulationSource || Entry.Population.bPopulationCell) return false;
    if (Entry.Layer == ERZ_WorldDebugLayer::PCG && Entry.Radius > 0.0) return false;
    if (Entry.Layer == ERZ_WorldDebugLayer::LocationSources) return false;
    return Scene.IsEntryVisible(Entry) && !Scene.ShouldDrawOutline(Entry);
}

// Draws an open arrow head centred on the arrow's position. The direction is expected to have
// length 1: with a size of 5 the tip lies 2.5 ahead, the arms end 2.5 behind and 3.25 to either
// side.
void MarkerPaintChevron(FRZ_WorldDebugPainter& Painter, const FRZ_WorldDebugPathArrow& Arrow, double Size, const FLinearColor& Color, double Thickness)
{
    const FVector2D D = Arrow.Direction;
    const FVector2D N(-D.Y, D.X);
    const FVector2D Tip = Arrow.Position + D * (Size / 2.0);
    const FVector2D Back = Tip - D * Size;
    Painter.DrawLines({Back + N * (0.65 * Size), Tip, Back - N * (0.65 * Size)}, Color, static_cast<float>(Thickness));
}
} // namespace

// Collects what a marker's paint needs into one record, so that the passes can mostly do without
// the observation. It is called for each listed marker by BuildPaintLists, and marker by marker
// from PaintMarkers when those records cannot be used.
FRZ_WorldDebugMarkerRecord FRZ_WorldDebugScene::MakeMarkerRecord(const FRZ_WorldDebugEntry& Entry, int32 Index, const FVector2D& ViewSize) const
{
    using EFlag = FRZ_WorldDebugMarkerRecord::EFlag;
    const FRZ_WorldDebugLayerDefinition& Definition = MarkerPaintDefinition(Entry.Layer);
    const FRZ_WorldDebugMarkerStyle Style = GetWorldDebugMarkerStyle(Definition, Entry);
    FRZ_WorldDebugMarkerRecord Record;
    // A plain pointer into the frame's entries, good only as long as that array stays in place.
    // The stamp's entry address, count and revision are what keep a reused record from pointing
    // into an older frame.
    Record.Entry = &Entry;
    Record.Definition = &Definition;
    Record.Outline = Style.Outline;
    Record.Scale = Style.Scale;
    // Drawn is where the layout puts the marker, Plain the bare projection of its world position;
    // the two can differ once a marker has been moved aside.
    Record.Drawn = GetDrawnPosition(Entry, ViewSize);
    Record.Plain = WorldToMap(Entry.Position.X, Entry.Position.Y, ViewSize);
    Record.Radius = Entry.Radius;
    Record.Index = Index;
    Record.Layer = Entry.Layer;

    const bool bSelected = IsSelected(Entry);
    const FRZ_WorldDebugSpatialData& Spatial = Entry.Spatial;
    const FRZ_WorldDebugLocationData& Location = Entry.Location;
    const FString& Type = Location.LocationType;
    // Selecting an observation takes it out of the relation by location type, but not out of the
    // one by stamp, which is looked up by the observation's address.
    const bool bRelated = (!Type.IsEmpty() && RelatedLocationTypes.Contains(Type.ToLower()) && !bSelected) || StampSiblings.contains(&Entry);
    // Flags a present location that no location source reaches. Locations that are always loaded
    // are left out, and so are those without a distance, for which a count of 0 proves nothing.
    const bool bOutOfSourceRange = Entry.Layer == ERZ_WorldDebugLayer::Locations && !Location.bLocationAlwaysLoaded && Location.bHasDistance
                                   && Entry.State == ERZ_WorldDebugState::Present && Location.LocationSourcesInRange == 0;
    // True when at least one requester is among the selected keys; the search ends at the first
    // match.
    const bool bRequestedBySelection = Entry.Requesters.ContainsByPredicate(
        [this](const FString& Requester) { return RZWorldDebugMap::ContainsKey(Session->SelectedKeys, Requester); });
    uint32 Flags = 0;
    const auto Set = [&Flags](bool bSet, EFlag Flag) {
        if (bSet) Flags |= Flag;
    };
    Set(Entry.bCell, EFlag::Cell);
    Set(Entry.bActive, EFlag::Active);
    Set(Spatial.bNativeSource, EFlag::NativeSource);
    Set(Spatial.bNativeTarget, EFlag::NativeTarget);
    Set(Spatial.bTargetsObserved && Spatial.NativeTargets == 0, EFlag::NoTargets);
    Set(!Entry.Parent.IsEmpty(), EFlag::HasParent);
    Set(bOutOfSourceRange, EFlag::OutOfSourceRange);
    Set(bRequestedBySelection, EFlag::RequestedBySelection);
    Set(Entry.bCampDetail, EFlag::CampDetail);
    Set(bSelected, EFlag::Selected);
    Set(IsHovered(Entry), EFlag::Hovered);
    Set(bRelated, EFlag::Related);
    Set(FindEntrySlot(Entry).has_value(), EFlag::Stacked);
    Set(DisplacedBrushes.contains(&Entry), EFlag::Displaced);
    Set(IsPCGBoundsVisible(Entry), EFlag::PCGBoundsVisible);
    Set(Style.bEmphasized, EFlag::Emphasized);
    if (Entry.Layer == ERZ_WorldDebugLayer::PCG)
    {
        const FRZ_WorldDebugPCGData& PCG = Entry.PCG;
        Record.PCGScope = PCG.PCGScope;
        // Counts as output only for a generated observation that is neither a domain nor mere
        // partition bounds, and one output or one resource is enough.
        Set(!PCG.bPCGDomain && !PCG.bPCGPartitionBoundsOnly && PCG.bPCGGenerated && (PCG.PCGOutputs >= 1 || PCG.PCGResources >= 1), EFlag::PCGOutput);
    }
    else if (Entry.Layer == ERZ_WorldDebugLayer::Population)
    {
        Record.CharacterIcon = FRZ_WorldDebugPainter::GetCharacterIcon(Entry.Population.PopulationType);
    }
    Record.Flags = Flags;
    return Record;
}

// Runs twice in a map paint: pass 0 draws the leader lines, the paths and the plain markers, pass
// 1 the emphasised markers above them and above the stages in between. Within PaintMap pass 0 must
// come first, as it leaves behind the list that pass 1 walks.
void FRZ_WorldDebugScene::PaintMarkers(FRZ_WorldDebugPainter& Painter, const FVector2D& MapSize, uint8 Pass)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_MarkerPaint");
    ++Painter.LayerId;

    FRZ_WorldDebugMarkerFocus Focus;
    Focus.MapSize = MapSize;
    Focus.Pass = Pass;
    const FRZ_WorldDebugEntry* Hovered = Session->GetHoveredEntry();
    // A hovered native source takes the focus from the selection for as long as it is hovered.
    // Hovering anything else leaves the focus with the selected observation, which may be null.
    Focus.Focused = Hovered && Hovered->Spatial.bNativeSource ? Hovered : Session->GetSelectedEntry();
    Focus.FocusKey = GetWorldDebugFocusKey(*Session);
    // Stays empty unless the focus is a native source, and PaintCellFrame reads that as no source
    // being in focus.
    if (Focus.Focused && Focus.Focused->Spatial.bNativeSource) Focus.FocusedSource = Focus.Focused->Key;

    if (Pass == 0)
    {
        // Fills PathRecords for this map size, so it has to precede the path loop below.
        LayoutPaths(MapSize);
        // Member and position share an index across two arrays, and the loop stops at the shorter
        // one.
        for (int32 Index = 0; Index < StackEntries.Num() && Index < StackPositions.Num(); ++Index)
        {
            const FRZ_WorldDebugEntry& Member = *StackEntries[Index];
            // The line ties a stacked icon to the place it stands for, and the dot marks that
            // place.
            const FVector2D Marker = GetMarkerPosition(Member, MapSize);
            Painter.DrawLines({Marker, StackPositions[Index]}, WithAlpha(MarkerPaintDefinition(Member.Layer).Color, 0.35), 1.f);
            Painter.DrawDisc(Marker, 2.0, Muted);
        }

        const double LineWidth = View->TerrainLineWidth;
        const FLinearColor Halo(1.f, 1.f, 1.f, 0.65f);
        for (const FRZ_WorldDebugPointRecord& Record : PathRecords)
        {
            const FRZ_WorldDebugEntry& Path = *Record.Entry;
            const bool bSelected = IsSelected(Path);
            const bool bEmphasis = bSelected || IsHovered(Path);
            const double Opacity = GetPathOpacity(Path) * (Session->IsInFocusedLayer(Path) ? 1.0 : 0.16);
            const FLinearColor Color = WithAlpha(MarkerPaintDefinition(Path.Layer).Color, Opacity);
            const double Extra = bEmphasis ? 1.0 : 0.0;
            if (bSelected) Painter.DrawLines(Record.Points, Halo, static_cast<float>(LineWidth + 3.0));
            Painter.DrawLines(Record.Points, Color, static_cast<float>(LineWidth + Extra));
            const double ChevronSize = bEmphasis ? 7.0 : 5.0;
            for (const FRZ_WorldDebugPathArrow& Arrow : Record.Arrows)
            {
                // The chevrons repeat the order and widths of the line, halo first, so that they
                // look like part of it.
                if (bSelected) MarkerPaintChevron(Painter, Arrow, ChevronSize, Halo, LineWidth + 3.0);
                MarkerPaintChevron(Painter, Arrow, ChevronSize, Color, LineWidth + Extra);
            }
            if (bSelected && View->bTerrainSamples)
            {
                for (const FVector2D& Point : Record.Points) Painter.DrawDisc(Point, 2.0, Color);
            }
        }
    }

    const bool bRelatedTypes = RelatedLocationTypes.Num() > 0;
    const bool bStamp = !StampPrefix.IsEmpty();
    const FRZ_WorldDebugEntry* L = Focus.Focused;
    const TArray<FRZ_WorldDebugEntry>& Entries = Session->CurrentFrame.Entries;
    // Within a map paint the first pass lists what the second draws, and the second walks only that.
    const bool bListing = Pass == 0 && bListSecondPassMarkers;
    // Once the list has been made, pass 1 trusts it even if it is empty. Without one it walks
    // everything and picks out the emphasised markers itself.
    const bool bListed = Pass == 1 && bSecondPassMarkersListed;
    if (bListing) SecondPassMarkers.Reset();
    // The paint's marker records (made with its lists for this map size), else records made here.
    const bool bPaintRecords = PaintLists.bValid && PaintLists.MarkerRecords.Num() == PaintLists.Markers.Num() && PaintLists.Stamp.ViewSize == MapSize;
    // SecondPassMarkers holds positions in the records or indices of entries, depending on how
    // pass 0 walked. Pass 1 therefore follows pass 0's choice instead of deciding again, or it
    // would read one kind of number as the other.
    const bool bRecords = bListed ? bSecondPassListsRecords : bPaintRecords;
    if (bListing) bSecondPassListsRecords = bRecords;

    // Turns a record into a final colour and alpha, then hands it to the cell or point painter.
    // One Focus object serves all markers, so each field that belongs to a single marker has to be
    // set again here. The rules are ordered: later ones scale or replace the result of earlier
    // ones.
    const auto PaintRecord = [&](const FRZ_WorldDebugMarkerRecord& Record) {
        using EFlag = FRZ_WorldDebugMarkerRecord::EFlag;
        const FRZ_WorldDebugEntry& Entry = *Record.Entry;
        Focus.Entry = &Entry;
        Focus.Definition = Record.Definition;
        Focus.Record = &Record;
        Focus.Drawn = Record.Drawn;
        Focus.bSelected = Record.Has(EFlag::Selected);
        Focus.bHovered = Record.Has(EFlag::Hovered);
        Focus.bRelated = Record.Has(EFlag::Related);
        Focus.bInFocusLayer = !Session->FocusedLayer || *Session->FocusedLayer == Record.Layer;
        const bool bEmphasis = Focus.bSelected || Focus.bHovered;
        const bool bNativeSource = Record.Has(EFlag::NativeSource);

        FLinearColor Color = Record.Outline;
        double Alpha = Record.Outline.A;
        // A native source known to have no targets goes grey, and 0.45 replaces the alpha of its
        // style instead of scaling it.
        if (bNativeSource && Record.Has(EFlag::NoTargets) && !bEmphasis)
        {
            Color = Muted;
            Alpha = 0.45;
        }
        // With a native target in focus, the sources it does not list fade to a fifth. A grey
        // source from the rule above ends at 0.09.
        if (bNativeSource && !Focus.bSelected && L && L->Spatial.bNativeTarget && !RZWorldDebugMap::ContainsKey(L->Spatial.NativeSources, Entry.Key))
        {
            Alpha *= 0.2;
        }
        if (Record.Layer == ERZ_WorldDebugLayer::PCG)
        {
            // GetPCGFocusOpacity is 1 for a selected observation and while no PCG original is focused.
            if (!Focus.bSelected && !FocusedPCGOriginal.IsEmpty()) Alpha *= PCGFocusFactor(*this, Entry);
            // Placed after the focus factor so that hovering brings a dimmed PCG marker back to
            // full strength.
            if (bEmphasis) Alpha = 1.0;
        }
        if (Record.Layer == ERZ_WorldDebugLayer::Locations && bRelatedTypes)
        {
            // Once a location type is in focus, related and emphasised locations are set to full
            // strength and the others keep 30 percent of what they had.
            Alpha = bEmphasis || Focus.bRelated ? 1.0 : Alpha * 0.3;
        }
        if (Record.Layer == ERZ_WorldDebugLayer::Biomes)
        {
            // Biomes discard the colour and alpha reached so far. With a darkening of 0.4 a biome
            // gets 0.6, and while a stamp prefix is set an unrelated one drops to 0.18.
            Color = FLinearColor(0.65f, 0.42f, 0.9f, 1.f);
            Alpha = 1.0 - View->BiomeDarkening;
            if (bStamp)
            {
                if (bEmphasis || Focus.bRelated)
                {
                    // The colour is derived from the label, so biomes with the same label look the
                    // same from one paint to the next.
                    Color = MakeWorldDebugHashColor(WorldDebugTextCrc32(Entry.Label), 180, 230);
                    Alpha = 1.0;
                }
                else
                {
                    Alpha *= 0.3;
                }
            }
        }
        // Comes after the rules that set the alpha to 1, so even a selected marker outside the
        // focused layer is dimmed to 0.16.
        if (!Focus.bInFocusLayer) Alpha *= 0.16;
        // With a focus key set, clients and native sources fade unless they are the focus itself
        // or its direct children. This multiplies the layer dimming: 0.16 becomes 0.04.
        if (!Focus.bSelected && (Record.Layer == ERZ_WorldDebugLayer::Clients || bNativeSource) && !Focus.FocusKey.IsEmpty()
            && !RZWorldDebug::KeysEqual(Entry.Key, Focus.FocusKey) && !RZWorldDebug::KeysEqual(Entry.Parent, Focus.FocusKey))
        {
            Alpha *= 0.25;
        }
        Focus.Color = Color;
        Focus.Alpha = Alpha;

        if (Record.Has(EFlag::Cell)) PaintCellFrame(Painter, Focus);
        else PaintPointMarker(Painter, Focus);
    };
    // Splits the markers between the passes, so that each is drawn once: plain ones in pass 0,
    // emphasised ones in pass 1. Another pass number draws none.
    const auto Drawn = [&](bool bEmphasized) { return bEmphasized == (Pass == 1) && Pass <= 1; };

    if (bRecords)
    {
        // The dense records: the observations are read only where a marker needs more of them.
        const TArray<FRZ_WorldDebugMarkerRecord>& Records = PaintLists.MarkerRecords;
        const int32 Count = bListed ? SecondPassMarkers.Num() : Records.Num();
        // Maps a step of the walk to its record, through the second pass list if there is one, and
        // gives null for a position outside the records.
        const auto At = [&](int32 Walked) -> const FRZ_WorldDebugMarkerRecord* {
            const int32 Position = bListed ? SecondPassMarkers[Walked] : Walked;
            return Records.IsValidIndex(Position) ? &Records[Position] : nullptr;
        };
        // Those that read their observation (a cell's frame) ask for it ahead. The PCG and
        // Population icons paint from their records.
        const auto PrefetchFar = [&](int32 Walked) {
            const FRZ_WorldDebugMarkerRecord* Next = At(Walked);
            if (Next && Next->Has(FRZ_WorldDebugMarkerRecord::Cell)) PrefetchWorldDebugEntry(*Next->Entry);
        };
        // Twice the usual distance, as the records are small and the walk moves through them
        // faster than through whole observations.
        constexpr int32 Far = 2 * WorldDebugPrefetchDistance;
        for (int32 Ahead = 0; Ahead < Far && Ahead < Count; ++Ahead) PrefetchFar(Ahead);
        for (int32 Walked = 0; Walked < Count; ++Walked)
        {
            if (Walked + Far < Count) PrefetchFar(Walked + Far);
            const int32 Position = bListed ? SecondPassMarkers[Walked] : Walked;
            if (!Records.IsValidIndex(Position)) continue;
            const FRZ_WorldDebugMarkerRecord& Record = Records[Position];
            const bool bEmphasized = Record.Has(FRZ_WorldDebugMarkerRecord::Emphasized);
            // Listed even though pass 0 does not draw it. What is stored is the position in the
            // records, not the index of the entry.
            if (bListing && bEmphasized) SecondPassMarkers.Add(Position);
            if (Drawn(bEmphasized)) PaintRecord(Record);
        }
    }
    else
    {
        // The listed second pass' observations were all admitted by the first.
        const TArray<int32>* Walk = bListed ? &SecondPassMarkers : nullptr;
        // Without usable records this is the number of listed entries in pass 1, or of all the
        // frame's entries, each of which must then be tested.
        const int32 Count = Walk ? Walk->Num() : Entries.Num();
        const auto Prefetch = [&](int32 Walked) {
            const int32 EntryIndex = Walk ? (*Walk)[Walked] : Walked;
            if (Entries.IsValidIndex(EntryIndex)) PrefetchWorldDebugEntry(Entries[EntryIndex]);
        };
        for (int32 Ahead = 0; Ahead < WorldDebugPrefetchDistance && Ahead < Count; ++Ahead) Prefetch(Ahead);
        for (int32 Walked = 0; Walked < Count; ++Walked)
        {
            if (Walked + WorldDebugPrefetchDistance < Count) Prefetch(Walked + WorldDebugPrefetchDistance);
            const int32 EntryIndex = Walk ? (*Walk)[Walked] : Walked;
            if (!Entries.IsValidIndex(EntryIndex)) continue;
            const FRZ_WorldDebugEntry& Entry = Entries[EntryIndex];
            if (!Walk && !MarkerPaintAdmits(*this, Entry)) continue;
            // The record lives for this one step, so the pointer that Focus takes to it must not
            // be used after PaintRecord returns.
            const FRZ_WorldDebugMarkerRecord Record = MakeMarkerRecord(Entry, EntryIndex, MapSize);
            const bool bEmphasized = Record.Has(FRZ_WorldDebugMarkerRecord::Emphasized);
            // Here it is the entry's index that is stored, in contrast to the record walk above.
            if (bListing && bEmphasized) SecondPassMarkers.Add(EntryIndex);
            if (Drawn(bEmphasized)) PaintRecord(Record);
        }
    }
    // Set even when nothing was listed, so that pass 1 walks an empty list and not the whole
    // frame.
    if (bListing) bSecondPassMarkersListed = true;
}

// Draws a cell's border, its demand frame, its state indicators, its target count and its
// selection outline, from the outside facts down to the emphasis. Q and P are half the cell's
// width and height in pixels, and its centre is the drawn position in Focus.
void FRZ_WorldDebugScene::PaintCellFrame(FRZ_WorldDebugPainter& Painter, const FRZ_WorldDebugMarkerFocus& Focus) const
{
    const FRZ_WorldDebugEntry& Entry = *Focus.Entry;
    const FRZ_WorldDebugSpatialData& Spatial = Entry.Spatial;
    const double X = Focus.Drawn.X;
    const double Y = Focus.Drawn.Y;
    const double Q = std::abs(Entry.Extent.X) / Session->ViewScale;
    const double P = std::abs(Entry.Extent.Y) / Session->ViewScale;
    const FVector2D MapSize = Focus.MapSize;
    if (X + Q < 0.0 || X - Q > MapSize.X || Y + P < 0.0 || Y - P > MapSize.Y) return;

    const bool bEmphasis = Focus.bSelected || Focus.bHovered;
    double CellOpacity = 1.0;
    // These are the rules of the cell fill in PaintMap, so frame and fill fade together.
    if (!bEmphasis)
    {
        if (Spatial.bTargetsObserved && Spatial.NativeTargets == 0) CellOpacity = View->EmptyCellOpacity;
        else if (Spatial.NativeTargets > 0 && Spatial.NativeLoaded == 0) CellOpacity = View->UnloadedCellOpacity;
    }
    const double Alpha = Focus.Alpha * CellOpacity;
    // The demand frame leaves out the marker rules gathered in Focus.Alpha and follows just the
    // layer focus and the cell's own opacity.
    const double DemandAlpha = Focus.bInFocusLayer ? CellOpacity : 0.16 * CellOpacity;

    if (Q > 2.0 && P > 2.0)
    {
        double Strength = 1.0;
        double Thickness = 0.75;
        if (Entry.State == ERZ_WorldDebugState::Present) Thickness = View->BorderWidth;
        else if (Entry.State == ERZ_WorldDebugState::Unknown) Strength = 0.3;
        // Drawn 1 pixel inside the cell, so that neighbouring borders do not fall on the same
        // line: a half width of 10 gives an outline 18 wide.
        Painter.DrawRectOutline(FVector2D(X - Q + 1.0, Y - P + 1.0), FVector2D(2.0 * Q - 2.0, 2.0 * P - 2.0), Focus.Tint(Alpha * Strength),
                                static_cast<float>(Thickness));
    }

    const FString& F = Focus.FocusKey;
    // Starts as a copy because it is narrowed next. A focus key leaves at most that one requester,
    // and a focused source then replaces the answer with whether the cell lists that source,
    // coloured by the focus key.
    TArray<FString> Demand = Entry.Requesters;
    if (!F.IsEmpty())
    {
        Demand.Reset();
        if (RZWorldDebugMap::ContainsKey(Entry.Requesters, F)) Demand.Add(F);
    }
    if (!Focus.FocusedSource.IsEmpty())
    {
        Demand.Reset();
        if (RZWorldDebugMap::ContainsKey(Spatial.NativeSources, Focus.FocusedSource)) Demand.Add(F);
    }
    // A cell that is demanded without a known requester gets one blank key, so that Demand is not
    // empty and the frame is still drawn.
    if (F.IsEmpty() && Demand.IsEmpty() && Entry.bDemanded) Demand.Add(FString());

    if (View->bDemand && !Demand.IsEmpty())
    {
        const double Smaller = std::min(Q, P);
        // A quarter of the smaller half size, up to 5 pixels: a cell with both halves at 12 is
        // inset by 3 and keeps a frame 18 wide.
        const double Inset = std::min(Smaller * 0.25, 5.0);
        const FVector2D Origin(X - Q + Inset, Y - P + Inset);
        const FVector2D Size(2.0 * Q - 2.0 * Inset, 2.0 * P - 2.0 * Inset);
        if (Size.X > 0.0 && Size.Y > 0.0)
        {
            const double FrameAlpha = DemandAlpha * (F.IsEmpty() ? View->DemandOpacity : 1.0);
            // With a focus the line grows with the cell: a smaller half of 12 gives 2.4, and from
            // 17.5 on it stays at 3.5.
            const float Thickness = static_cast<float>(F.IsEmpty() ? 0.65 : std::min(Smaller * 0.2, 3.5));
            Painter.DrawRectOutline(Origin, Size, WithAlpha(KeyColor(Demand[0]), FrameAlpha), Thickness);
            if (!F.IsEmpty()) Painter.DrawRect(Origin, Size, WithAlpha(KeyColor(F), DemandAlpha * 0.13));
            const int32 Count = Demand.Num();
            // The first requester has coloured the whole frame, so the others paint over parts of
            // the top edge. With three requesters on a width of 30, the second takes 0 to 10, the
            // third 10 to 20, and the last stretch keeps the first one's colour.
            for (int32 Index = 1; Index < Count; ++Index)
            {
                const double From = Origin.X + (Index - 1) * Size.X / Count;
                const double To = Origin.X + Index * Size.X / Count;
                Painter.DrawLines({FVector2D(From, Origin.Y), FVector2D(To, Origin.Y)}, WithAlpha(KeyColor(Demand[Index]), FrameAlpha), Thickness);
            }
        }
    }

    if (2.0 * std::min(Q, P) >= View->IndicatorMinCellPixels)
    {
        const TArray<ERZ_WorldDebugLayer>& IndicatorLayers = GetWorldDebugIndicatorLayers();
        // The glyph size grows with the cell's half width: 32 gives 2.4, while 12 gives 0 and is
        // raised to 0.8. It stops growing at 4.
        const double Z = std::clamp((Q - 12.0) * 0.12, 0.8, 4.0);
        int32 Drawn = 0;
        // Layers and states are matched by index, so an observation with fewer indicators than
        // layers just shows fewer.
        for (int32 Index = 0; Index < IndicatorLayers.Num() && Index < Entry.Indicators.Num(); ++Index)
        {
            const ERZ_WorldDebugState State = Entry.Indicators[Index];
            if (!View->IsLayerVisible(IndicatorLayers[Index]) || State == ERZ_WorldDebugState::Unknown) continue;
            const FLinearColor Color = WithAlpha(GetWorldDebugStateColor(State), Focus.bHovered ? 1.0 : View->IndicatorOpacity);
            // Placed by the number already drawn, not by the index, so hidden layers and unknown
            // states leave no gaps in the row.
            const FVector2D At(X - Q + 2.0 * Z + 2.0 + Drawn * 2.6 * Z, Y - P + 2.0 * Z + 2.0);
            // Below a size of 2 a glyph would be unreadable, so a dot stands in: an arc stroked as
            // wide as its diameter, which fills its middle.
            if (Z >= 2.0) Painter.DrawLayerGlyph(At, IndicatorLayers[Index], Z, Color, 1.f);
            else Painter.DrawArc(At, Z / 2.0, Color, static_cast<float>(Z), false);
            ++Drawn;
        }
    }

    // Needs a cell more than 60 pixels across in both directions, and is left out when several
    // keys are selected.
    if (Session->SelectedKeys.Num() <= 1 && std::min(Q, P) > 30.0 && bEmphasis)
    {
        Painter.AddLabel(FVector2D(X - Q + 5.0, Y + P - 18.0), FString::Printf(TEXT("%d/%d targets loaded"), Spatial.NativeLoaded, Spatial.NativeTargets),
                         Focus.Tint(Alpha), 2);
    }

    const FRZ_WorldDebugEntry* L = Focus.Focused;
    // Also outlines the cell that is the parent of the focused native target, so selecting a
    // target shows which cell holds it.
    const bool bOwnsFocusedTarget = L && L->Spatial.bNativeTarget && RZWorldDebug::KeysEqual(L->Parent, Entry.Key);
    if (Focus.bSelected || bOwnsFocusedTarget)
    {
        // Follows the cell's true edge, unlike the inset border above. Selection is tested first,
        // so a cell both selected and hovered gets the white outline alone.
        Painter.DrawRectOutline(FVector2D(X - Q, Y - P), FVector2D(2.0 * Q, 2.0 * P), White, 2.5f);
    }
    else if (Focus.bHovered)
    {
        Painter.DrawRectOutline(FVector2D(X - Q, Y - P), FVector2D(2.0 * Q, 2.0 * P), FLinearColor(0.28f, 0.84f, 1.f, 0.8f), 1.5f);
    }
}
