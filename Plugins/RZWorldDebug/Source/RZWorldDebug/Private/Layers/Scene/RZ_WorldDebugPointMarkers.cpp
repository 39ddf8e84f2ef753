// Point markers of the marker paint: range rings, relationship lines, the icon, the rings around it
// and the name label; and the PCG and Population layers' icon hooks.

#include "Layers/Scene/RZ_WorldDebugMarkerPaint.h"

#include "Layers/RZ_WorldDebugLayers.h"
#include "Layers/RZ_WorldDebugViewState.h"
#include "Map/RZ_WorldDebugMapLayout.h"
#include "Map/RZ_WorldDebugMapMath.h"
#include "Map/RZ_WorldDebugPainter.h"
#include "Session/RZ_WorldDebugSession.h"

#include <algorithm>

using namespace RZWorldDebugMarkers;

namespace
{
const FLinearColor PointMarkerShadow(0.f, 0.f, 0.f, 1.f);

// Hands the painter the record of the observation whose icon hook runs, and takes it back on exit.
struct FScopedMarkerRecord
{
    FRZ_WorldDebugPainter& Painter;
    // The earlier pointer is restored rather than cleared, so that scopes can nest.
    const FRZ_WorldDebugMarkerRecord* Saved;
    FScopedMarkerRecord(FRZ_WorldDebugPainter& InPainter, const FRZ_WorldDebugMarkerRecord& Record) : Painter(InPainter), Saved(InPainter.MarkerRecord)
    {
        Painter.MarkerRecord = &Record;
    }
    ~FScopedMarkerRecord() { Painter.MarkerRecord = Saved; }
    FScopedMarkerRecord(const FScopedMarkerRecord&) = delete;
    FScopedMarkerRecord& operator=(const FScopedMarkerRecord&) = delete;
};
}

// Kind 3 has no case of its own and shares the default colour with every kind above 4.
FLinearColor GetWorldDebugRelationColor(uint8 Kind)
{
    switch (Kind)
    {
    case 0: return FLinearColor(0.9f, 0.55f, 0.25f, 1.f);
    case 1: return FLinearColor(0.35f, 0.7f, 0.95f, 1.f);
    case 2: return FLinearColor(0.7f, 0.5f, 0.9f, 1.f);
    case 4: return FLinearColor(0.95f, 0.35f, 0.4f, 1.f);
    default: return FLinearColor(0.65f, 0.8f, 0.75f, 1.f);
    }
}

// Paints one observation in stages: range rings, lines, the visibility test, icon, rings around
// it, label. Native sources leave after their crosshair. Focus is not const because a stage may
// lower its alpha, which then holds for all later stages.
void FRZ_WorldDebugScene::PaintPointMarker(FRZ_WorldDebugPainter& Painter, FRZ_WorldDebugMarkerFocus& Focus) const
{
    // What is read of the observation itself below is for what few markers draw (their sources and
    // parent, their label, their layer's own icon); the rest comes from its record.
    using EFlag = FRZ_WorldDebugMarkerRecord::EFlag;
    // Record, Entry and Definition are used unchecked, so the caller must have filled the
    // per-observation part of Focus. Only Focused may be null.
    const FRZ_WorldDebugMarkerRecord& Record = *Focus.Record;
    const FRZ_WorldDebugEntry& Entry = *Focus.Entry;
    const FRZ_WorldDebugLayerDefinition& Definition = *Focus.Definition;
    const FRZ_WorldDebugEntry* L = Focus.Focused;
    const FVector2D MapSize = Focus.MapSize;
    const double X = Focus.Drawn.X;
    const double Y = Focus.Drawn.Y;
    const FVector2D Centre(X, Y);
    const FVector2D Plain = Record.Plain;
    const bool bSelected = Focus.bSelected;
    const bool bHovered = Focus.bHovered;
    const bool bEmphasis = bSelected || bHovered;
    const ERZ_WorldDebugLayer Layer = Record.Layer;
    const bool bLocationOrBiome = Layer == ERZ_WorldDebugLayer::Locations || Layer == ERZ_WorldDebugLayer::Biomes;
    const bool bActive = Record.Has(EFlag::Active);
    const bool bNativeSource = Record.Has(EFlag::NativeSource);
    // Also true when nothing is selected. With several selected keys no name label is queued at
    // all.
    const bool bSingleSelection = Session->SelectedKeys.Num() <= 1;
    const double Scale = Session->ViewScale;

    // A selected location or biome grows by 1.65 even when it is also related. Hovering alone does
    // not change the size.
    const double Emphasis = bLocationOrBiome && bSelected ? 1.65 : (Focus.bRelated ? 1.35 : 1.0);
    // With a base size of 6, both scales at 1 and a related observation, R is 6 * 1.35 = 8.1.
    const double R = Definition.BaseMarkerSize * View->MarkerSize * Record.Scale * Emphasis;
    // DotThresholdSetting is a pointer to a member of the view settings. A layer without one never
    // shrinks to a dot, and neither does a selected or hovered marker.
    const bool bDot = Definition.DotThresholdSetting && MetersPerPixel() >= View->*(Definition.DotThresholdSetting) && !bEmphasis;

    // Range rings around the plain position.
    if (Record.Radius > 0.0)
    {
        bool bOuterRing = false;
        if (bNativeSource)
        {
            if (View->bRanges)
            {
                const bool bSourceOfFocus = L && L->Spatial.bNativeTarget && RZWorldDebugMap::ContainsKey(L->Spatial.NativeSources, Entry.Key);
                // A source stands out when it is selected or hovered, feeds the focused native
                // target, or has the player in focus as its parent.
                const bool bStrong = bEmphasis || bSourceOfFocus || RZWorldDebug::KeysEqual(Entry.Parent, Focus.FocusKey);
                // Dividing by the view scale turns world units into pixels: 5000 at a scale of 100
                // is a 50 px ring. The ring is dashed while the source is inactive.
                Painter.DrawArc(Plain, Record.Radius / Scale, Focus.Tint(Focus.Alpha * (bStrong ? 1.0 : 0.7)), bStrong ? 2.f : 1.f, !bActive);
                // Sources queue their name here because they return before the label stage at the
                // end.
                if (bSingleSelection && !Record.Has(EFlag::Stacked) && (bEmphasis || View->bLabels))
                {
                    Painter.AddLabel(FVector2D(X + 9.0, Y + 9.0), Entry.Label, Focus.Tint(Focus.Alpha), bHovered ? 3 : (bSelected ? 2 : 1));
                }
                if (bEmphasis)
                {
                    const FRZ_WorldDebugEntry* Parent = Session->FindEntry(Entry.Parent);
                    if (Parent && IsPaintVisible(*Parent))
                    {
                        Painter.DrawDashedLine(Centre, WorldToMap(Parent->Position.X, Parent->Position.Y, MapSize), Focus.Tint(Focus.Alpha * 0.6), 1.f);
                    }
                }
                bOuterRing = true;
            }
        }
        else if (View->bCampRanges && bEmphasis)
        {
            Painter.DrawArc(Plain, Record.Radius / Scale, Focus.Tint(Focus.Alpha * 0.5), 1.f, false);
            bOuterRing = true;
        }
        // The outer radius is drawn only together with the inner ring, so the range settings
        // govern both.
        if (bOuterRing && Entry.OuterRadius > 0.0)
        {
            Painter.DrawArc(Plain, Entry.OuterRadius / Scale, Focus.Tint(Focus.Alpha * 0.4), 1.f, true);
        }
    }

    if (bNativeSource)
    {
        // The size depends on the marker size setting alone, not on R, and the circle is dashed
        // for an inactive source.
        Painter.DrawCrosshairCircle(Centre, View->MarkerSize * 5.0, Focus.Tint(Focus.Alpha), bActive, 1.f);
        if (bEmphasis) Painter.DrawArc(Centre, View->MarkerSize * 10.0, bSelected ? White : Accent, 1.5f, false);
        return;
    }

    // Relationship lines.
    if (View->bRelationships && Record.Has(EFlag::HasParent))
    {
        const FRZ_WorldDebugEntry* Parent = Session->FindEntry(Entry.Parent);
        if (Parent && IsPaintVisible(*Parent))
        {
            // In pass 0 the drop is zero; a higher pass moves the line down by that many layers,
            // and the scope restores the layer afterwards.
            FScopedLayerDrop Drop(Painter.LayerId, Focus.Pass);
            // The fixed 0.45 replaces the observation's own alpha, so the dimming below has no
            // effect on this line.
            Painter.DrawLines({Centre, GetDrawnPosition(*Parent, MapSize)}, Focus.Tint(0.45), 1.f);
        }
    }
    if (Record.Has(EFlag::NativeTarget))
    {
        // Tied means that this observation is the focused one, lists it as a source, or has it as
        // parent.
        const bool bTiedToFocus = L
                                  && (RZWorldDebug::KeysEqual(L->Key, Entry.Key) || RZWorldDebugMap::ContainsKey(Entry.Spatial.NativeSources, L->Key)
                                      || RZWorldDebug::KeysEqual(Entry.Parent, L->Key));
        bool bSourceLines = true;
        if (!bSelected)
        {
            // Fades targets unrelated to the focus to a fifth, for example 0.9 to 0.18. The write
            // goes into Focus, so icon, rings and label fade too. A selected target is exempt.
            if (L && (L->Spatial.bNativeTarget || L->Spatial.bNativeSource || L->bCell) && !bTiedToFocus) Focus.Alpha *= 0.2;
            if (!bHovered && !bTiedToFocus) bSourceLines = false;
        }
        if (bSourceLines)
        {
            for (const FString& SourceKey : Entry.Spatial.NativeSources)
            {
                const FRZ_WorldDebugEntry* Source = Session->FindEntry(SourceKey);
                if (!Source || !IsPaintVisible(*Source)) continue;
                // Coloured by the parent of the source, so lines from sources with the same parent
                // match; a source without one gives a muted line.
                Painter.DrawDashedLine(WorldToMap(Source->Position.X, Source->Position.Y, MapSize), Centre, WithAlpha(KeyColor(Source->Parent), 0.5), 1.f);
            }
        }
    }

    // Tested only now because rings and lines can cross the view while their marker is outside it.
    // The margin leaves room for the decorations around the icon: R = 10 gives 32 px, R = 20 gives
    // 40.
    const double Margin = std::max(R + 20.0, 32.0);
    if (X < -Margin || X > MapSize.X + Margin || Y < -Margin || Y > MapSize.Y + Margin) return;

    // The icon.
    const FLinearColor Tint = Focus.Tint(Focus.Alpha);
    if (Focus.Pass == 1)
    {
        // Pass 1 puts a dark disc behind the icon to set it off from what was drawn before.
        Painter.DrawDisc(Centre, R + 3.0, Backdrop);
        Painter.DrawArc(Centre, R + 3.0, Focus.Tint(Focus.Alpha * 0.35), 1.f, false);
    }
    if (bDot)
    {
        // The dot ignores R, so all collapsed markers have the same size.
        Painter.DrawDisc(Centre, View->MarkerSize * 1.5, Focus.Tint(Focus.Alpha * 0.65));
    }
    else if (Definition.PaintMarker)
    {
        // Lets the hook read the prepared record instead of deriving the same values from the
        // observation again.
        FScopedMarkerRecord Scoped(Painter, Record);
        Definition.PaintMarker(Painter, Entry, Centre, R, Tint);
    }
    else
    {
        if (bActive && Painter.bDetailed)
        {
            FScopedLayerDrop Drop(Painter.LayerId, 1);
            // The shadow is a slightly larger glyph, 2 px further along Y and one layer lower, so
            // that it stays behind the icon.
            Painter.DrawLayerGlyph(FVector2D(X, Y + 2.0), Layer, R + 1.0, PointMarkerShadow, 4.f);
        }
        const float Thickness = bLocationOrBiome && bSelected ? 3.f : (Focus.bRelated ? 2.5f : (bActive ? 2.f : 1.f));
        Painter.DrawLayerGlyph(Centre, Layer, R, Tint, Thickness);
    }

    // Rings around the icon.
    if (Record.Has(EFlag::OutOfSourceRange))
    {
        Painter.DrawArc(Centre, R + 3.0, WithAlpha(Muted, Focus.Alpha), 1.f, true);
    }
    // Shares its radius with the ring of a related marker below, which is drawn later and slightly
    // thicker and so covers this one.
    if (Record.Has(EFlag::RequestedBySelection)) Painter.DrawArc(Centre, R + 4.0, FLinearColor(0.28f, 0.86f, 0.56f, 1.f), 2.f, false);
    if (bSelected && bLocationOrBiome)
    {
        Painter.DrawArc(Centre, R + 5.0, White, 3.f, false);
        const FVector2D Directions[4] = {FVector2D(1.0, 0.0), FVector2D(-1.0, 0.0), FVector2D(0.0, 1.0), FVector2D(0.0, -1.0)};
        // Four ticks from R + 9 to R + 15, outside the selection ring at R + 5.
        for (const FVector2D& Direction : Directions) Painter.DrawLines({Centre + Direction * (R + 9.0), Centre + Direction * (R + 15.0)}, White, 2.5f);
    }
    else if (bSelected)
    {
        Painter.DrawArc(Centre, R + 5.0, White, 1.5f, false);
    }
    else if (Focus.bRelated)
    {
        // Related biomes keep their own colour; other layers use the relation colour of kind 2.
        const FLinearColor RingColor = Layer == ERZ_WorldDebugLayer::Biomes ? Tint : GetWorldDebugRelationColor(2);
        Painter.DrawArc(Centre, R + 4.0, RingColor, 2.5f, false);
    }

    // The name label.
    const bool bHideCampDetail = Record.Has(EFlag::CampDetail) && View->CampDetailMaxMetersPerPixel > 0.0 && MetersPerPixel() > View->CampDetailMaxMetersPerPixel;
    // Dots, stacked and displaced markers get no name, not even when selected or hovered.
    if (bSingleSelection && Record.Has(EFlag::PCGBoundsVisible) && !bDot && !Record.Has(EFlag::Stacked) && !Record.Has(EFlag::Displaced))
    {
        // Selection or hover overrides both the label setting and the hiding of camp detail.
        if (bEmphasis || (!bHideCampDetail && (View->bLabels || Definition.bAlwaysLabel)))
        {
            // The priority decides who is placed first when space is short: hovered 3, selected 2,
            // layers that always label 1, the rest 0.
            const int32 Priority = bHovered ? 3 : (bSelected ? 2 : (Definition.bAlwaysLabel ? 1 : 0));
            // The marker centre is the anchor, so a label that has to move away gets a leader line
            // back to its icon.
            Painter.AddLabel(FVector2D(X + R + 5.0, Y - 10.0), Entry.Label, Tint, Priority, TOptional<FVector2D>(Centre));
        }
    }
}

namespace
{
// The marker paint's record of the observation, when it is the one being painted.
const FRZ_WorldDebugMarkerRecord* PointMarkerRecordOf(const FRZ_WorldDebugPainter& Painter, const FRZ_WorldDebugEntry& Entry)
{
    // Compares addresses, so a record left by a different observation is never used. On null the
    // hooks below read the observation directly and therefore also work outside the marker paint.
    return Painter.MarkerRecord && Painter.MarkerRecord->Entry == &Entry ? Painter.MarkerRecord : nullptr;
}
}

// Draws the scope glyph, with a shadow when active and detailed, and marks observations that have
// output with a small square.
void PaintWorldDebugPCGMarker(FRZ_WorldDebugPainter& Painter, const FRZ_WorldDebugEntry& Entry, FVector2D Centre, double Radius, FLinearColor Tint)
{
    // From the record when there is one (what it keeps is read from the observation when it is made).
    const FRZ_WorldDebugMarkerRecord* Record = PointMarkerRecordOf(Painter, Entry);
    const ERZ_WorldDebugPCGScope Scope = Record ? Record->PCGScope : Entry.PCG.PCGScope;
    const bool bActive = Record ? Record->Has(FRZ_WorldDebugMarkerRecord::Active) : Entry.bActive;
    if (bActive && Painter.bDetailed)
    {
        FScopedLayerDrop Drop(Painter.LayerId, 1);
        Painter.DrawPCGScopeGlyph(FVector2D(Centre.X, Centre.Y + 2.0), Scope, Radius + 1.0, PointMarkerShadow, 4.f);
    }
    Painter.DrawPCGScopeGlyph(Centre, Scope, Radius, Tint, bActive ? 2.f : 1.5f);
    bool bOutput = false;
    if (Record) bOutput = Record->Has(FRZ_WorldDebugMarkerRecord::PCGOutput);
    else
    {
        const FRZ_WorldDebugPCGData& PCG = Entry.PCG;
        // Output means generated, neither a domain nor mere partition bounds, and at least one
        // output or resource. One resource and no outputs is enough.
        bOutput = !PCG.bPCGDomain && !PCG.bPCGPartitionBoundsOnly && PCG.bPCGGenerated && (PCG.PCGOutputs >= 1 || PCG.PCGResources >= 1);
    }
    // A fixed 3 by 3 px square around the centre, whatever the radius.
    if (bOutput) Painter.DrawRect(FVector2D(Centre.X - 1.5, Centre.Y - 1.5), FVector2D(3.0, 3.0), Tint);
}

void PaintWorldDebugPopulationMarker(FRZ_WorldDebugPainter& Painter, const FRZ_WorldDebugEntry& Entry, FVector2D Centre, double Radius,
                                     FLinearColor Tint)
{
    const FRZ_WorldDebugMarkerRecord* Record = PointMarkerRecordOf(Painter, Entry);
    // Without a record the icon is looked up from the population type on each call.
    const ERZ_WorldDebugCharacterIcon Icon = Record ? Record->CharacterIcon : FRZ_WorldDebugPainter::GetCharacterIcon(Entry.Population.PopulationType);
    const bool bActive = Record ? Record->Has(FRZ_WorldDebugMarkerRecord::Active) : Entry.bActive;
    if (bActive && Painter.bDetailed)
    {
        FScopedLayerDrop Drop(Painter.LayerId, 1);
        // The shadow keeps the icon's radius and relies on its thicker stroke, 3 against 2, to
        // show around it.
        Painter.DrawCharacterIcon(FVector2D(Centre.X, Centre.Y + 2.0), Icon, Radius, PointMarkerShadow, 3.f);
    }
    Painter.DrawCharacterIcon(Centre, Icon, Radius, Tint, bActive ? 2.f : 1.f);
}
