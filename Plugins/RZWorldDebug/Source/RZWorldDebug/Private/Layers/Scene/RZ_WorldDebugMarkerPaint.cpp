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
    if (Entry.Replication.bNetActor || Entry.Population.bPopulationSource || Entry.Population.bPopulationCell) return false;
    if (Entry.Layer == ERZ_WorldDebugLayer::PCG && Entry.Radius > 0.0) return false;
    if (Entry.Layer == ERZ_WorldDebugLayer::LocationSources) return false;
    return Scene.IsEntryVisible(Entry) && !Scene.ShouldDrawOutline(Entry);
}

void MarkerPaintChevron(FRZ_WorldDebugPainter& Painter, const FRZ_WorldDebugPathArrow& Arrow, double Size, const FLinearColor& Color, double Thickness)
{
    const FVector2D D = Arrow.Direction;
    const FVector2D N(-D.Y, D.X);
    const FVector2D Tip = Arrow.Position + D * (Size / 2.0);
    const FVector2D Back = Tip - D * Size;
    Painter.DrawLines({Back + N * (0.65 * Size), Tip, Back - N * (0.65 * Size)}, Color, static_cast<float>(Thickness));
}
} // namespace

void FRZ_WorldDebugScene::PaintMarkers(FRZ_WorldDebugPainter& Painter, const FVector2D& MapSize, uint8 Pass)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_MarkerPaint");
    ++Painter.LayerId;

    FRZ_WorldDebugMarkerFocus Focus;
    Focus.MapSize = MapSize;
    Focus.Pass = Pass;
    const FRZ_WorldDebugEntry* Hovered = Session->GetHoveredEntry();
    Focus.Focused = Hovered && Hovered->Spatial.bNativeSource ? Hovered : Session->GetSelectedEntry();
    Focus.FocusKey = GetWorldDebugFocusKey(*Session);
    if (Focus.Focused && Focus.Focused->Spatial.bNativeSource) Focus.FocusedSource = Focus.Focused->Key;

    if (Pass == 0)
    {
        LayoutPaths(MapSize);
        for (int32 Index = 0; Index < StackEntries.Num() && Index < StackPositions.Num(); ++Index)
        {
            const FRZ_WorldDebugEntry& Member = *StackEntries[Index];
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
    const bool bListed = Pass == 1 && bSecondPassMarkersListed;
    if (bListing) SecondPassMarkers.Reset();
    // The paint's list of what the marker paint may draw, else every observation.
    const TArray<int32>* Walk = bListed ? &SecondPassMarkers : (PaintLists.bValid ? &PaintLists.Markers : nullptr);
    // The paint's marker list holds only what the marker paint admits.
    const bool bAdmitted = bListed || Walk == &PaintLists.Markers;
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
        if (!bAdmitted && !MarkerPaintAdmits(*this, Entry)) continue;
        const FRZ_WorldDebugLayerDefinition& Definition = MarkerPaintDefinition(Entry.Layer);
        const FRZ_WorldDebugMarkerStyle Style = GetWorldDebugMarkerStyle(Definition, Entry);
        if (bListing && Style.bEmphasized) SecondPassMarkers.Add(EntryIndex);
        if (Style.bEmphasized != (Pass == 1) || Pass > 1) continue;

        Focus.Entry = &Entry;
        Focus.Definition = &Definition;
        Focus.Style = Style;
        Focus.Drawn = GetDrawnPosition(Entry, MapSize);
        Focus.bSelected = IsSelected(Entry);
        Focus.bHovered = IsHovered(Entry);
        const FString& Type = Entry.Location.LocationType;
        Focus.bRelated = (!Type.IsEmpty() && RelatedLocationTypes.Contains(Type.ToLower()) && !Focus.bSelected) || StampSiblings.contains(&Entry);
        Focus.bInFocusLayer = Session->IsInFocusedLayer(Entry);
        const bool bEmphasis = Focus.bSelected || Focus.bHovered;
        const bool bNativeSource = Entry.Spatial.bNativeSource;

        FLinearColor Color = Style.Outline;
        double Alpha = Style.Outline.A;
        if (bNativeSource && Entry.Spatial.bTargetsObserved && Entry.Spatial.NativeTargets == 0 && !bEmphasis)
        {
            Color = Muted;
            Alpha = 0.45;
        }
        if (bNativeSource && !Focus.bSelected && L && L->Spatial.bNativeTarget && !RZWorldDebugMap::ContainsKey(L->Spatial.NativeSources, Entry.Key))
        {
            Alpha *= 0.2;
        }
        if (Entry.Layer == ERZ_WorldDebugLayer::PCG)
        {
            Alpha *= PCGFocusFactor(*this, Entry);
            if (bEmphasis) Alpha = 1.0;
        }
        if (Entry.Layer == ERZ_WorldDebugLayer::Locations && bRelatedTypes)
        {
            Alpha = bEmphasis || Focus.bRelated ? 1.0 : Alpha * 0.3;
        }
        if (Entry.Layer == ERZ_WorldDebugLayer::Biomes)
        {
            Color = FLinearColor(0.65f, 0.42f, 0.9f, 1.f);
            Alpha = 1.0 - View->BiomeDarkening;
            if (bStamp)
            {
                if (bEmphasis || Focus.bRelated)
                {
                    Color = MakeWorldDebugHashColor(WorldDebugTextCrc32(Entry.Label), 180, 230);
                    Alpha = 1.0;
                }
                else
                {
                    Alpha *= 0.3;
                }
            }
        }
        if (!Focus.bInFocusLayer) Alpha *= 0.16;
        if (!Focus.bSelected && (Entry.Layer == ERZ_WorldDebugLayer::Clients || bNativeSource) && !Focus.FocusKey.IsEmpty()
            && !RZWorldDebug::KeysEqual(Entry.Key, Focus.FocusKey) && !RZWorldDebug::KeysEqual(Entry.Parent, Focus.FocusKey))
        {
            Alpha *= 0.25;
        }
        Focus.Color = Color;
        Focus.Alpha = Alpha;

        if (Entry.bCell) PaintCellFrame(Painter, Focus);
        else PaintPointMarker(Painter, Focus);
    }
    if (bListing) bSecondPassMarkersListed = true;
}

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
    if (!bEmphasis)
    {
        if (Spatial.bTargetsObserved && Spatial.NativeTargets == 0) CellOpacity = View->EmptyCellOpacity;
        else if (Spatial.NativeTargets > 0 && Spatial.NativeLoaded == 0) CellOpacity = View->UnloadedCellOpacity;
    }
    const double Alpha = Focus.Alpha * CellOpacity;
    const double DemandAlpha = Focus.bInFocusLayer ? CellOpacity : 0.16 * CellOpacity;

    if (Q > 2.0 && P > 2.0)
    {
        double Strength = 1.0;
        double Thickness = 0.75;
        if (Entry.State == ERZ_WorldDebugState::Present) Thickness = View->BorderWidth;
        else if (Entry.State == ERZ_WorldDebugState::Unknown) Strength = 0.3;
        Painter.DrawRectOutline(FVector2D(X - Q + 1.0, Y - P + 1.0), FVector2D(2.0 * Q - 2.0, 2.0 * P - 2.0), Focus.Tint(Alpha * Strength),
                                static_cast<float>(Thickness));
    }

    const FString& F = Focus.FocusKey;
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
    if (F.IsEmpty() && Demand.IsEmpty() && Entry.bDemanded) Demand.Add(FString());

    if (View->bDemand && !Demand.IsEmpty())
    {
        const double Smaller = std::min(Q, P);
        const double Inset = std::min(Smaller * 0.25, 5.0);
        const FVector2D Origin(X - Q + Inset, Y - P + Inset);
        const FVector2D Size(2.0 * Q - 2.0 * Inset, 2.0 * P - 2.0 * Inset);
        if (Size.X > 0.0 && Size.Y > 0.0)
        {
            const double FrameAlpha = DemandAlpha * (F.IsEmpty() ? View->DemandOpacity : 1.0);
            const float Thickness = static_cast<float>(F.IsEmpty() ? 0.65 : std::min(Smaller * 0.2, 3.5));
            Painter.DrawRectOutline(Origin, Size, WithAlpha(KeyColor(Demand[0]), FrameAlpha), Thickness);
            if (!F.IsEmpty()) Painter.DrawRect(Origin, Size, WithAlpha(KeyColor(F), DemandAlpha * 0.13));
            const int32 Count = Demand.Num();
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
        const double Z = std::clamp((Q - 12.0) * 0.12, 0.8, 4.0);
        int32 Drawn = 0;
        for (int32 Index = 0; Index < IndicatorLayers.Num() && Index < Entry.Indicators.Num(); ++Index)
        {
            const ERZ_WorldDebugState State = Entry.Indicators[Index];
            if (!View->IsLayerVisible(IndicatorLayers[Index]) || State == ERZ_WorldDebugState::Unknown) continue;
            const FLinearColor Color = WithAlpha(GetWorldDebugStateColor(State), Focus.bHovered ? 1.0 : View->IndicatorOpacity);
            const FVector2D At(X - Q + 2.0 * Z + 2.0 + Drawn * 2.6 * Z, Y - P + 2.0 * Z + 2.0);
            if (Z >= 2.0) Painter.DrawLayerGlyph(At, IndicatorLayers[Index], Z, Color, 1.f);
            else Painter.DrawArc(At, Z / 2.0, Color, static_cast<float>(Z), false);
            ++Drawn;
        }
    }

    if (Session->SelectedKeys.Num() <= 1 && std::min(Q, P) > 30.0 && bEmphasis)
    {
        Painter.AddLabel(FVector2D(X - Q + 5.0, Y + P - 18.0), FString::Printf(TEXT("%d/%d targets loaded"), Spatial.NativeLoaded, Spatial.NativeTargets),
                         Focus.Tint(Alpha), 2);
    }

    const FRZ_WorldDebugEntry* L = Focus.Focused;
    const bool bOwnsFocusedTarget = L && L->Spatial.bNativeTarget && RZWorldDebug::KeysEqual(L->Parent, Entry.Key);
    if (Focus.bSelected || bOwnsFocusedTarget)
    {
        Painter.DrawRectOutline(FVector2D(X - Q, Y - P), FVector2D(2.0 * Q, 2.0 * P), White, 2.5f);
    }
    else if (Focus.bHovered)
    {
        Painter.DrawRectOutline(FVector2D(X - Q, Y - P), FVector2D(2.0 * Q, 2.0 * P), FLinearColor(0.28f, 0.84f, 1.f, 0.8f), 1.5f);
    }
}
