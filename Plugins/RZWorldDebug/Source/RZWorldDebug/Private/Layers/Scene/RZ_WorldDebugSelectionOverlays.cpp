// The late paint stages that follow the user's attention: the selection's generated outputs and
// placement rules, the legend highlight (with its trace line) and the tag boxes above the labels.

#include "Layers/Scene/RZ_WorldDebugMarkerPaint.h"

#include "HAL/IConsoleManager.h"
#include "HAL/PlatformTime.h"
#include "Layers/RZ_WorldDebugLayers.h"
#include "Layers/RZ_WorldDebugViewState.h"
#include "Map/RZ_WorldDebugMapLayout.h"
#include "Map/RZ_WorldDebugMapMath.h"
#include "Map/RZ_WorldDebugPainter.h"
#include "RZWorldDebugLog.h"
#include "Session/RZ_WorldDebugSession.h"

#include <cmath>

using namespace RZWorldDebugMarkers;

namespace
{
const FLinearColor OverlayHighlight(0.65f, 1.f, 1.f, 1.f);
const FLinearColor OverlayTagBackground(0.009f, 0.013f, 0.02f, 0.94f);

// The closed rectangle of an observation's extent turned by its yaw, in map pixels.
TArray<FVector2D> OverlayRotatedBox(const FRZ_WorldDebugScene& Scene, const FRZ_WorldDebugEntry& Entry, const FVector2D& MapSize)
{
    const double EX = Entry.Extent.X;
    const double EY = Entry.Extent.Y;
    // The corners run round the rectangle in order and the first is repeated as the fifth point,
    // because a polyline through four points would leave one side open.
    const FVector2D Local[5] = {FVector2D(-EX, -EY), FVector2D(EX, -EY), FVector2D(EX, EY), FVector2D(-EX, EY), FVector2D(-EX, -EY)};
    TArray<FVector2D> Points;
    for (const FVector2D& Corner : Local)
    {
        // The corner is turned while still relative to the entry's centre and only then moved to
        // its position. Adding the position first would swing the box round the world origin.
        const FVector2D World = RZWorldDebugMap::RotateByYaw(Corner, Entry.Yaw) + FVector2D(Entry.Position.X, Entry.Position.Y);
        Points.Add(Scene.WorldToMap(World.X, World.Y, MapSize));
    }
    return Points;
}

// Whether the legend trace is switched on (any value but 0); the variable is looked up once.
bool OverlayLegendTraceEnabled()
{
    // A null result is kept as well, so a variable registered after the first call stays unseen
    // and the trace reads as off.
    static IConsoleVariable* const Variable = IConsoleManager::Get().FindConsoleVariable(TEXT("tw.WorldDebug.TraceLegendHover"));
    return Variable && Variable->GetInt() != 0;
}
} // namespace

// Runs in two stages with different subjects: the outputs of every visible selected entry, then
// the rules of the one entry GetSelectedEntry returns. The rule stage may end early without
// affecting the outputs already drawn.
void FRZ_WorldDebugScene::PaintSelectionOverlays(FRZ_WorldDebugPainter& Painter, const FVector2D& MapSize) const
{
    ++Painter.LayerId;

    TSet<FString> DrawnOutputs;
    const FLinearColor OutputBox(0.009f, 0.013f, 0.02f, 1.f);
    for (const FString& Key : Session->SelectedKeys)
    {
        const FRZ_WorldDebugEntry* Selected = Session->FindEntry(Key);
        if (!Selected || !IsPaintVisible(*Selected)) continue;
        for (const FRZ_WorldDebugPCGOutput& Output : Selected->PCG.PCGContent)
        {
            // Two selected entries can list the same output. Keys are lowered before the set test,
            // so such an output is drawn once even when the letter case differs.
            const FString OutputKey = Output.Key.ToLower();
            if (DrawnOutputs.Contains(OutputKey)) continue;
            DrawnOutputs.Add(OutputKey);
            const FVector2D P = WorldToMap(Output.Position.X, Output.Position.Y, MapSize);
            if (!RZWorldDebugMap::InsideView(P, MapSize)) continue;
            Painter.DrawRect(FVector2D(P.X - 4.0, P.Y - 4.0), FVector2D(8.0, 8.0), OutputBox);
            // The diamond's tips lie 4 px from the centre, which puts them on the middles of the
            // sides of the 8 px square behind it.
            Painter.DrawLines({FVector2D(P.X, P.Y - 4.0), FVector2D(P.X + 4.0, P.Y), FVector2D(P.X, P.Y + 4.0), FVector2D(P.X - 4.0, P.Y),
                               FVector2D(P.X, P.Y - 4.0)},
                              Accent, 1.5f);
        }
    }

    const FRZ_WorldDebugEntry* Selected = Session->GetSelectedEntry();
    if (!Selected || Selected->Location.LocationRuleSummary.IsEmpty()) return;
    ++Painter.LayerId;

    const TArray<FRZ_WorldDebugLocationRule>& Rules = Selected->Location.LocationRules;
    const FVector2D S = WorldToMap(Selected->Position.X, Selected->Position.Y, MapSize);
    // Finds the closest rule of kind 2, the only kind that can get a distance label. Squared
    // distances are enough for comparing, so the root is taken just once for the text. On a tie
    // the earlier rule stays, and without a kind 2 rule Nearest remains INDEX_NONE and matches no
    // index below.
    int32 Nearest = INDEX_NONE;
    double NearestSquared = 0.0;
    for (int32 Index = 0; Index < Rules.Num(); ++Index)
    {
        if (Rules[Index].Kind != 2) continue;
        const double Squared = FVector::DistSquared(Selected->Position, Rules[Index].Position);
        if (Nearest == INDEX_NONE || Squared < NearestSquared)
        {
            Nearest = Index;
            NearestSquared = Squared;
        }
    }

    const double Scale = Session->ViewScale;
    for (int32 Index = 0; Index < Rules.Num(); ++Index)
    {
        const FRZ_WorldDebugLocationRule& Rule = Rules[Index];
        const FLinearColor K = GetWorldDebugRelationColor(Rule.Kind);
        const FVector2D P = WorldToMap(Rule.Position.X, Rule.Position.Y, MapSize);
        // Kinds from 3 up are drawn as boxes aligned with the map axes, and the continue keeps
        // them from getting a link line, circle or distance.
        if (Rule.Kind >= 3)
        {
            // Dividing by the view scale turns world units into pixels: an extent of 5000 at a
            // scale of 100 gives a half width of 50 px. The absolute value keeps a negative extent
            // from mirroring the box.
            const double HX = std::abs(Rule.Extent.X) / Scale;
            const double HY = std::abs(Rule.Extent.Y) / Scale;
            const TArray<FVector2D> Box = {FVector2D(P.X - HX, P.Y - HY), FVector2D(P.X + HX, P.Y - HY), FVector2D(P.X + HX, P.Y + HY),
                                           FVector2D(P.X - HX, P.Y + HY), FVector2D(P.X - HX, P.Y - HY)};
            if (Rule.Kind == 3) Painter.DrawLines(Box, FLinearColor(1.f, 1.f, 1.f, 0.85f), 2.5f);
            else Painter.DrawLines(Box, K, 1.5f);
            continue;
        }
        Painter.DrawLines({S, P}, WithAlpha(K, 0.12), 1.f);
        if (Rule.Kind <= 1) Painter.DrawArc(P, 4.0, WithAlpha(K, 0.5), 1.f, false);
        if (Rule.Radius > 0.0) Painter.DrawArc(P, Rule.Radius / Scale, WithAlpha(K, 0.65), 1.5f, true);
        // With several entries selected the label is left out. The distance includes height, so it
        // can be larger than the drawn line suggests; 12345 cm becomes 123.45 and prints as "123
        // m".
        if (Session->SelectedKeys.Num() <= 1 && Index == Nearest)
        {
            const FVector2D At((S.X + P.X) / 2.0 + 6.0, (S.Y + P.Y) / 2.0 - 14.0);
            Painter.DrawText(At, FString::Printf(TEXT("%.0f m"), std::sqrt(NearestSquared) * 0.01), WithAlpha(K, 0.6));
        }
    }
}

// Redraws the outlines, ranges and marker rings of highlighted entries in one colour, a layer
// above what is already painted. The paths come from PathRecords, so LayoutPaths has to run before
// this.
void FRZ_WorldDebugScene::PaintLegendHighlight(FRZ_WorldDebugPainter& Painter, const FVector2D& MapSize) const
{
    const TArray<FRZ_WorldDebugEntry>& Entries = Session->CurrentFrame.Entries;
    if (OverlayLegendTraceEnabled())
    {
        const double Now = FPlatformTime::Seconds();
        // Painting can happen many times a second, so the trace is held to one line per second.
        // The time is stored in the session, which makes scenes built on the same session share
        // the limit; an unset time logs at once.
        if (!Session->LegendTraceTime || Now - *Session->LegendTraceTime >= 1.0)
        {
            Session->LegendTraceTime = Now;
            int32 Matches = 0;
            int32 Drawable = 0;
            for (const FRZ_WorldDebugEntry& Entry : Entries)
            {
                if (!Session->IsLegendHighlighted(Entry)) continue;
                ++Matches;
                // A drawable count below the match count tells that some highlighted entries have
                // no position or are hidden by the current view.
                if (Entry.bHasPosition && IsPaintVisible(Entry)) ++Drawable;
            }
            UE_LOG(LogRZWorldDebugLegend, Log, TEXT("WorldDebug legend paint: revision=%llu matches=%d drawable=%d"),
                   static_cast<unsigned long long>(Session->LegendRevision), Matches, Drawable);
        }
    }

    ++Painter.LayerId;
    const float Thick = 2.5f;
    for (const FRZ_WorldDebugPointRecord& Record : PathRecords)
    {
        // No visibility test is needed here, because LayoutPaths records only visible entries
        // whose bounds reach the view.
        if (Session->IsLegendHighlighted(*Record.Entry)) Painter.DrawLines(Record.Points, OverlayHighlight, static_cast<float>(View->TerrainLineWidth + 2.0));
    }

    const double Scale = Session->ViewScale;
    for (const FRZ_WorldDebugEntry& Entry : Entries)
    {
        if (!Session->IsLegendHighlighted(Entry) || !Entry.bHasPosition || !IsPaintVisible(Entry)) continue;
        static const FRZ_WorldDebugLayerDefinition Fallback;
        const FRZ_WorldDebugLayerDefinition* Found = FindWorldDebugLayerDefinition(Entry.Layer);
        const FRZ_WorldDebugLayerDefinition& Definition = Found ? *Found : Fallback;
        const FRZ_WorldDebugShapeOptions Options = GetWorldDebugShapeOptions(Definition, Entry, *View);
        const FVector2D Plain = WorldToMap(Entry.Position.X, Entry.Position.Y, MapSize);
        // Both extents must be positive, since a zero side would collapse the rectangle into a
        // line.
        if ((Options.bFill || Options.bOutline) && Entry.Extent.X > 0.0 && Entry.Extent.Y > 0.0)
        {
            Painter.DrawLines(OverlayRotatedBox(*this, Entry, MapSize), OverlayHighlight, Thick);
        }
        if (Options.bRange && Entry.Radius > 0.0) Painter.DrawArc(Plain, Entry.Radius / Scale, OverlayHighlight, Thick, false);
        // An outer radius equal to the inner one would only draw a second circle on top of the
        // first.
        if (Options.bOuterRange && Entry.OuterRadius > 0.0 && Entry.OuterRadius != Entry.Radius)
        {
            Painter.DrawArc(Plain, Entry.OuterRadius / Scale, OverlayHighlight, Thick, true);
        }
        // When the view is simplified some entries are shown as outlines, and those get no marker
        // ring.
        if (Options.bMarker && !ShouldDrawOutline(Entry))
        {
            // The ring clears the marker by 3 px: a base size of 6 with a marker setting of 1.5
            // and a style scale of 1 gives 9 + 3 = 12 px.
            const double Radius = Definition.BaseMarkerSize * View->MarkerSize * GetWorldDebugMarkerStyle(Definition, Entry).Scale + 3.0;
            // The ring follows the marker to its displaced or stacked place, while the box and
            // ranges above stay at the true world position.
            Painter.DrawArc(GetDrawnPosition(Entry, MapSize), Radius, OverlayHighlight, Thick, false);
        }
    }
}

// Draws from the results of LayoutBrushes and LayoutPoints, so both must have run for the present
// view size. It measures no text itself and trusts the box sizes stored there.
void FRZ_WorldDebugScene::PaintTags(FRZ_WorldDebugPainter& Painter) const
{
    const double PCGMarker = BaseMarkerSize(ERZ_WorldDebugLayer::PCG) * View->MarkerSize;
    // The same formula as M in LayoutBrushes, and the two must stay equal. The layout tested for
    // overlaps with a tag starting M + 5 px right of the marker, so a different offset here would
    // let tags collide. A marker size of 8 gives 14, one of 12 gives 17.
    const double Offset = std::max(PCGMarker + 5.0, 14.0);
    for (const FRZ_WorldDebugBrushRecord& Record : BrushRecords)
    {
        // Records that met no other box are not flagged and get no tag here.
        if (!Record.bDisplaced || !Record.Entry) continue;
        const FRZ_WorldDebugEntry& Entry = *Record.Entry;
        FLinearColor Color = GetPCGEntryColor(Entry, false);
        Color.A = IsSelected(Entry) || IsHovered(Entry) ? 1.f : static_cast<float>(PCGFocusFactor(*this, Entry) * Color.A);
        // The topmost record of a colliding group is flagged too but may not have moved, in which
        // case there is no distance to bridge with a leader line.
        if (Record.Position != Record.Anchor) Painter.DrawLines({Record.Anchor, Record.Position}, WithAlpha(Color, 0.2), 1.f);
        Painter.DrawRect(FVector2D(Record.Position.X + Offset + 5.0, Record.Position.Y - Record.Size.Y / 2.0), Record.Size, OverlayTagBackground);
        // The layout added 10 px to the text's width and 5 px to its height, so this inset leaves
        // 5 px on each side, 2 above and 3 below.
        Painter.DrawText(FVector2D(Record.Position.X + Offset + 10.0, Record.Position.Y - Record.Size.Y / 2.0 + 2.0), Record.Text, Color);
    }
    for (const FRZ_WorldDebugStackLabel& Label : StackLabels)
    {
        if (!Label.Entry) continue;
        Painter.DrawRect(Label.Box.Min, Label.Box.Max - Label.Box.Min, OverlayTagBackground);
        static const FRZ_WorldDebugLayerDefinition Fallback;
        const FRZ_WorldDebugLayerDefinition* Found = FindWorldDebugLayerDefinition(Label.Entry->Layer);
        const FLinearColor Fill = GetWorldDebugMarkerStyle(Found ? *Found : Fallback, *Label.Entry).Fill;
        Painter.DrawText(FVector2D(Label.Box.Min.X + 5.0, Label.Box.Min.Y + 2.0), Label.Text, Fill);
    }
}
