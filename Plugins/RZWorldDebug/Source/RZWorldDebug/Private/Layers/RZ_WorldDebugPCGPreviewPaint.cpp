// Where a PCG source would generate: the cells of its partition grids within its generation range,
// outlined with faint dashed squares. An estimate from the range and the captured grid previews only.

#include "Layers/RZ_WorldDebugViewState.h"
#include "Map/RZ_WorldDebugMapLayout.h"
#include "Map/RZ_WorldDebugPainter.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "Session/RZ_WorldDebugSession.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

namespace
{
// Cells examined per grid at most, and the index magnitude beyond which a grid is not previewed.
constexpr double PreviewMaxCells = 4096.0;
// Bounding the index keeps the casts to int64 well within range and cell coordinates precise in
// double arithmetic.
constexpr double PreviewMaxIndex = 1e8;
}

// For each visible generation source, intersects each of its preview grids with the view and the
// range, walks the cells in that rectangle and draws those the circle reaches.
void FRZ_WorldDebugScene::PaintPCGPreview(const URZ_WorldDebugSession& InSession, FRZ_WorldDebugPainter& Painter) const
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_PCGPreview");
    // Written as a negated comparison so that a NaN opacity also ends the preview.
    if (!View->bPCGOverlapPreview || !(View->PCGOverlapOpacity > 0.0)) return;

    const FVector2D ViewSize = Painter.ViewSize();
    const double Scale = InSession.ViewScale;
    // The visible rectangle in world units, with Scale as world units per pixel. A view 800 pixels
    // wide at scale 50, centred on 0, spans -20000 to 20000.
    const double MinX = (0.0 - ViewSize.X / 2.0) * Scale + InSession.ViewCenter.X;
    const double MaxX = (ViewSize.X - ViewSize.X / 2.0) * Scale + InSession.ViewCenter.X;
    const double MinY = (0.0 - ViewSize.Y / 2.0) * Scale + InSession.ViewCenter.Y;
    const double MaxY = (ViewSize.Y - ViewSize.Y / 2.0) * Scale + InSession.ViewCenter.Y;
    const FString Focus = InSession.GetFocusedPCGOriginal();
    const FLinearColor Color(0.48f, 0.43f, 0.52f, static_cast<float>(View->PCGOverlapOpacity));
    // Shared by all sources and grids, so overlapping ranges don't draw a cell twice and make its
    // faint lines stronger. Grids of the same size share cells here, whichever original they
    // belong to.
    std::set<std::tuple<uint32, int64, int64>> Drawn;

    for (const FRZ_WorldDebugEntry& Entry : PaintEntries(InSession.CurrentFrame.Entries, &FRZ_WorldDebugPaintLists::PCGRanges))
    {
        if (Entry.Layer != ERZ_WorldDebugLayer::PCG || !(Entry.Radius > 0.0) || !IsPaintVisible(Entry)) continue;
        const double R = Entry.Radius;
        const double PX = Entry.Position.X;
        const double PY = Entry.Position.Y;
        for (const FRZ_WorldDebugPCGGridPreview& Grid : Entry.PCG.PCGPreviewGrids)
        {
            if (!View->PCGProfile.IsEmpty() && !Grid.Profile.Equals(View->PCGProfile, ESearchCase::IgnoreCase)
                && !Grid.DomainProfile.Equals(View->PCGProfile, ESearchCase::IgnoreCase))
            {
                continue;
            }
            if (!Focus.IsEmpty() && !Grid.Original.Equals(Focus, ESearchCase::IgnoreCase)) continue;
            const double G = static_cast<double>(Grid.GridSize);
            // Cells narrower than 8 pixels are skipped as too dense to read. At 3200 units per
            // pixel a 25600 grid is exactly 8 pixels and is still drawn.
            if (Grid.GridSize == 0 || G / Scale < 8.0) continue;

            const double X0 = std::max({Grid.Min.X, MinX, PX - R});
            const double X1 = std::min({Grid.Max.X, MaxX, PX + R});
            const double Y0 = std::max({Grid.Min.Y, MinY, PY - R});
            const double Y1 = std::min({Grid.Max.Y, MaxY, PY + R});
            // Converting NaN or infinity to an integer is undefined, so such bounds are dropped
            // before the casts below.
            if (!std::isfinite(X0) || !std::isfinite(X1) || !std::isfinite(Y0) || !std::isfinite(Y1)) continue;
            if (!(X0 < X1) || !(Y0 < Y1)) continue;
            if (std::max({std::abs(X0), std::abs(X1), std::abs(Y0), std::abs(Y1)}) / G > PreviewMaxIndex) continue;

            // Floor, unlike truncation, keeps negative coordinates in the right cell: -50 on a
            // grid of 100 gives column -1, covering -100 to 0.
            const int64 FirstColumn = static_cast<int64>(std::floor(X0 / G));
            const int64 LastColumn = static_cast<int64>(std::floor(X1 / G));
            const int64 FirstRow = static_cast<int64>(std::floor(Y0 / G));
            const int64 LastRow = static_cast<int64>(std::floor(Y1 / G));
            // A grid over the limit is left out whole, not cut short: 64 by 64 cells pass, 100 by
            // 41 do not. The product is taken in double, so it cannot overflow an integer.
            if (static_cast<double>(LastColumn - FirstColumn + 1) * static_cast<double>(LastRow - FirstRow + 1) > PreviewMaxCells) continue;

            for (int64 Column = FirstColumn; Column <= LastColumn; ++Column)
            {
                for (int64 Row = FirstRow; Row <= LastRow; ++Row)
                {
                    const double CellMinX = Column * G;
                    const double CellMinY = Row * G;
                    const double ClipMinX = std::max(CellMinX, Grid.Min.X);
                    const double ClipMaxX = std::min(CellMinX + G, Grid.Max.X);
                    const double ClipMinY = std::max(CellMinY, Grid.Min.Y);
                    const double ClipMaxY = std::min(CellMinY + G, Grid.Max.Y);
                    // Drops cells that merely touch the grid's edge. It also guarantees the
                    // ordered bounds that std::clamp requires.
                    if (!(ClipMinX < ClipMaxX) || !(ClipMinY < ClipMaxY)) continue;
                    // Measures from the source to the nearest point of the clipped cell, 0 on an
                    // axis where the source lies within it. With a range of 100, offsets of 60 and
                    // 80 give 10000 against 10000, so a touching cell counts.
                    const double NearX = std::clamp(PX, ClipMinX, ClipMaxX) - PX;
                    const double NearY = std::clamp(PY, ClipMinY, ClipMaxY) - PY;
                    if (NearX * NearX + NearY * NearY > R * R) continue;
                    // Recorded only after every test has passed, so a cell out of reach of one
                    // source can still be drawn for another.
                    if (!Drawn.emplace(Grid.GridSize, Column, Row).second) continue;

                    // The full cell is outlined even where the grid bounds clip it. The inset of
                    // one pixel keeps the lines of neighbouring cells from falling on each other.
                    const FVector2D TopLeft = WorldToMap(CellMinX, CellMinY, ViewSize) + FVector2D(1.0, 1.0);
                    const FVector2D BottomRight = WorldToMap(CellMinX + G, CellMinY + G, ViewSize) - FVector2D(1.0, 1.0);
                    const FVector2D TopRight(BottomRight.X, TopLeft.Y);
                    const FVector2D BottomLeft(TopLeft.X, BottomRight.Y);
                    Painter.DrawDashedLine(TopLeft, TopRight, Color, 0.6f);
                    Painter.DrawDashedLine(TopRight, BottomRight, Color, 0.6f);
                    Painter.DrawDashedLine(BottomRight, BottomLeft, Color, 0.6f);
                    Painter.DrawDashedLine(BottomLeft, TopLeft, Color, 0.6f);
                }
            }
        }
    }
}
