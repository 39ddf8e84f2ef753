// The observations with an area on the ground: PCG bounds and grid cells, biome stamps and population
// budget cells, each a rectangle of its extent turned by its yaw, filled, outlined and emphasised.

#include "Layers/RZ_WorldDebugLayers.h"
#include "Layers/RZ_WorldDebugViewState.h"
#include "Map/RZ_WorldDebugMapLayout.h"
#include "Map/RZ_WorldDebugMapMath.h"
#include "Map/RZ_WorldDebugPainter.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "Session/RZ_WorldDebugSession.h"

#include <algorithm>

using namespace RZWorldDebugMap;

namespace
{
// An area's four corners on the map.
using FAreaCorners = FVector2D[4];

void AreaPaintDashedPolygon(FRZ_WorldDebugPainter& Painter, const FAreaCorners& Corners, const FLinearColor& Color, float Thickness)
{
    // The modulo joins the last corner to the first: edge 3 runs from corner 3 to corner 0.
    for (int32 Index = 0; Index < 4; ++Index) Painter.DrawDashedLine(Corners[Index], Corners[(Index + 1) % 4], Color, Thickness);
}

void AreaPaintSolidPolygon(FRZ_WorldDebugPainter& Painter, const FAreaCorners& Corners, const FLinearColor& Color, float Thickness)
{
    // The first corner is repeated at the end to close the outline.
    Painter.DrawLines({Corners[0], Corners[1], Corners[2], Corners[3], Corners[0]}, Color, Thickness);
}

// Derived from the label alone, so stamps with equal labels share a colour that stays the same
// from paint to paint.
FLinearColor AreaPaintLabelHue(const FRZ_WorldDebugEntry& Entry)
{
    return MakeWorldDebugHashColor(WorldDebugTextCrc32(Entry.Label), 180, 230);
}
}

// Draws each area as fill, outline, focus and highlight, in that order, so emphasis lies on top.
// Opacity factors multiply up in Alpha before anything is drawn.
void FRZ_WorldDebugScene::PaintAreas(FRZ_WorldDebugPainter& Painter, const FVector2D& ViewSize) const
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_AreaPaint");
    for (const FRZ_WorldDebugEntry& Entry : PaintEntries(Session->CurrentFrame.Entries, &FRZ_WorldDebugPaintLists::Areas))
    {
        const bool bBiome = Entry.Layer == ERZ_WorldDebugLayer::Biomes;
        const bool bPCG = Entry.Layer == ERZ_WorldDebugLayer::PCG;
        const bool bPopulationCell = Entry.Population.bPopulationCell;
        // Written as "not greater than zero" so that a NaN extent is skipped along with zero and
        // negative ones.
        if (!(bPCG || bBiome || bPopulationCell) || !(Entry.Extent.X > 0.0) || !(Entry.Extent.Y > 0.0)) continue;
        if (!IsPaintVisible(Entry)) continue;
        const bool bSelected = IsSelected(Entry);
        const bool bHovered = IsHovered(Entry);
        // Looks the entry up by address, so the set must point at the very entries painted here.
        const bool bSibling = StampSiblings.contains(&Entry);

        FLinearColor Color;
        double Alpha = 1.0;
        if (bBiome)
        {
            Color = FLinearColor(0.65f, 0.42f, 0.9f, 1.f);
            Alpha = 1.0 - View->BiomeDarkening;
        }
        else if (bPopulationCell)
        {
            Color = MakeWorldDebugHashColor(WorldDebugTextCrc32(Entry.Population.PopulationType), 95, 210);
            Alpha = 0.3;
        }
        else
        {
            Color = GetPCGEntryColor(Entry, true);
            // The colour's own opacity moves into Alpha so that the factors below scale it too.
            Alpha = Color.A;
        }
        Alpha *= GetPCGFocusOpacity(Entry);
        if (bBiome && !StampPrefix.IsEmpty())
        {
            if (bSelected || bSibling || bHovered)
            {
                Color = AreaPaintLabelHue(Entry);
                // Replaces the darkening and the PCG focus factor, so a highlighted stamp shows at
                // full strength. The layer focus below still applies.
                Alpha = 1.0;
            }
            else
            {
                Alpha *= 0.3;
            }
        }
        // A biome at darkening 0.38 that is neither highlighted nor in the focused layer, with a
        // PCG focus factor of 1, ends at 0.62 * 0.3 * 0.16, about 0.03.
        if (!Session->IsInFocusedLayer(Entry)) Alpha *= 0.16;

        const double EX = Entry.Extent.X;
        const double EY = Entry.Extent.Y;
        // Extent is half the size, and the corners run round the edge, as the outline helpers
        // need.
        const FVector2D Local[4] = {FVector2D(-EX, -EY), FVector2D(EX, -EY), FVector2D(EX, EY), FVector2D(-EX, EY)};
        const FYawRotation Rotation(Entry.Yaw);
        FAreaCorners Corners;
        for (int32 Index = 0; Index < 4; ++Index)
        {
            // Turned about its own centre first and moved afterwards; the other order would swing
            // the area around the world's origin.
            const FVector2D World = Rotation(Local[Index]) + FVector2D(Entry.Position.X, Entry.Position.Y);
            Corners[Index] = WorldToMap(World.X, World.Y, ViewSize);
        }
        const FBox2D Bounds(Corners, 4);
        // The margin of 4 keeps outlines whose stroke still reaches into the view.
        if (Bounds.Max.X < -4.0 || Bounds.Min.X > ViewSize.X + 4.0 || Bounds.Max.Y < -4.0 || Bounds.Min.Y > ViewSize.Y + 4.0) continue;

        const bool bLocalComponent = bPCG && Entry.PCG.PCGScope == ERZ_WorldDebugPCGScope::LocalComponent;
        const FLinearColor Fill = bBiome ? AreaPaintLabelHue(Entry) : Color;
        // Stays 0 when the layer has no definition and the entry is no cell, leaving only the
        // outline.
        double FillOpacity = 0.0;
        if (const FRZ_WorldDebugLayerDefinition* Definition = FindWorldDebugLayerDefinition(Entry.Layer))
        {
            FillOpacity = GetWorldDebugShapeOptions(*Definition, Entry, *View).FillOpacity;
        }
        else if (Entry.bCell)
        {
            FillOpacity = View->AreaOpacity;
        }
        Painter.DrawPolygonFill(TConstArrayView<FVector2D>(Corners, 4), WithAlpha(Fill, FillOpacity * Alpha));

        const bool bDashed = bLocalComponent || Entry.PCG.bPCGDomain || Entry.PCG.bPCGPartitionBoundsOnly || (bPCG && !Entry.PCG.bPCGGenerated);
        if (bDashed) AreaPaintDashedPolygon(Painter, Corners, WithAlpha(Color, 0.8 * Alpha), 1.f);
        else AreaPaintSolidPolygon(Painter, Corners, WithAlpha(Color, 0.65 * Alpha), 1.f);

        if (Entry.PCG.bPCGCell && !FocusedPCGOriginal.IsEmpty() && Entry.PCG.PCGOriginal.Equals(FocusedPCGOriginal, ESearchCase::IgnoreCase))
        {
            // The floor of 0.45 keeps a focused cell readable: one dimmed to 0.12 is outlined at
            // 0.45.
            const FLinearColor Focus = WithAlpha(Color, std::max(Alpha, 0.45));
            const float Width = static_cast<float>(View->BorderWidth);
            if (!bLocalComponent && Entry.PCG.bPCGGenerated) AreaPaintSolidPolygon(Painter, Corners, Focus, Width);
            else AreaPaintDashedPolygon(Painter, Corners, Focus, Width);
        }

        // One highlight at most, with selection and hovering ahead of the sibling mark. Its
        // opacity ignores Alpha, so dimmed areas stand out too.
        if (bBiome && bSelected) AreaPaintSolidPolygon(Painter, Corners, FLinearColor(1.f, 1.f, 1.f, 1.f), 3.f);
        else if (bSelected || bHovered) AreaPaintSolidPolygon(Painter, Corners, WithAlpha(Color, 1.0), 2.f);
        else if (bSibling) AreaPaintSolidPolygon(Painter, Corners, WithAlpha(Color, 0.95), 2.5f);
    }
}
