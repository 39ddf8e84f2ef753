/*
 * Finds which observations of the map lie under a point, inside a rectangle or at the spot of a
 * selected one. A point pick lays out the map, then tries stack labels, displaced brushes,
 * selected content, markers, paths, rings, outlines and fills, and the first kind that hits wins.
 * Layer style and visibility come from pick shapes cached per frame entry, and a grid of squares
 * narrows the candidates near the point. The grid files each entry by the distances the point
 * tests use, so the two have to change together. The rectangle and overlap queries walk the whole
 * frame with tests of their own. ViewScale is world units per map pixel.
 */
#include "Map/RZ_WorldDebugPicking.h"

#include "Layers/RZ_WorldDebugLayers.h"
#include "Layers/RZ_WorldDebugViewState.h"
#include "Map/RZ_WorldDebugMapLayout.h"
#include "Map/RZ_WorldDebugMapMath.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "Session/RZ_WorldDebugSession.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Projects P onto the line through A and B and clamps the parameter to [0, 1], so a point beyond
// an end is measured to that end.
double DistanceToSegment(const FVector2D& P, const FVector2D& A, const FVector2D& B)
{
    const FVector2D AB = B - A;
    const double LengthSquared = AB.SizeSquared();
    // A segment of no length keeps T at 0, which avoids a division by zero and gives the distance
    // to A.
    double T = LengthSquared > 0.0 ? FVector2D::DotProduct(P - A, AB) / LengthSquared : 0.0;
    T = std::clamp(T, 0.0, 1.0);
    return FVector2D::Distance(P, A + AB * T);
}

// Also true when the segment lies wholly inside the box, since clipping then keeps its full [0, 1]
// range.
bool SegmentTouchesBox(const FVector2D& A, const FVector2D& B, const FBox2D& Box)
{
    double T0 = 0.0;
    double T1 = 0.0;
    return RZWorldDebugMap::ClipSegment(A, B, Box, T0, T1);
}
} // namespace

// Tests the circle's line, not its disc: the line crosses when the box has a point at most Radius
// away and another at least Radius away. For a 10 by 10 box with the centre in its middle the
// farthest corner is about 7.07 away, so radius 5 crosses and radius 8, which encloses the box,
// does not.
bool DoesCircleCrossBox(const FBox2D& Box, const FVector2D& Center, double Radius)
{
    const double Nearest = std::sqrt(Box.ComputeSquaredDistanceToPoint(Center));
    const double FarX = std::max(std::abs(Center.X - Box.Min.X), std::abs(Center.X - Box.Max.X));
    const double FarY = std::max(std::abs(Center.Y - Box.Min.Y), std::abs(Center.Y - Box.Max.Y));
    const double Farthest = std::sqrt(FarX * FarX + FarY * FarY);
    return Nearest <= Radius && Farthest >= Radius;
}

// Returns null when the entry's layer has no definition. Entries of the current frame share a
// cache filled in one go. Others are worked out afresh into LoosePickShape, which the next such
// call overwrites, so that result must be used before asking for another.
const FRZ_WorldDebugPickShape* FRZ_WorldDebugScene::GetPickShape(const FRZ_WorldDebugEntry& Entry) const
{
    auto Make = [this](const FRZ_WorldDebugEntry& Of, FRZ_WorldDebugPickShape& Out) {
        Out.Definition = FindWorldDebugLayerDefinition(Of.Layer);
        if (!Out.Definition) return;
        Out.Style = GetWorldDebugMarkerStyle(*Out.Definition, Of);
        Out.Options = GetWorldDebugShapeOptions(*Out.Definition, Of, GetView());
        Out.bVisible = IsEntryVisible(Of);
    };
    const TArray<FRZ_WorldDebugEntry>& Entries = GetSession().CurrentFrame.Entries;
    const FRZ_WorldDebugEntry* First = Entries.GetData();
    // The entry's address tells whether it is an element of the frame's array, and the same
    // address gives its cache index below. A copy of a frame entry therefore takes the loose path.
    if (Entries.IsEmpty() || &Entry < First || &Entry >= First + Entries.Num())
    {
        LoosePickShape = FRZ_WorldDebugPickShape();
        Make(Entry, LoosePickShape);
        return LoosePickShape.Definition ? &LoosePickShape : nullptr;
    }
    // Only the count is compared, so a change of frame, view or selection that keeps the number of
    // entries needs PickShapes emptied before the next call.
    if (PickShapes.size() != static_cast<size_t>(Entries.Num()))
    {
        PickShapes.assign(Entries.Num(), FRZ_WorldDebugPickShape());
        for (int32 Index = 0; Index < Entries.Num(); ++Index) Make(Entries[Index], PickShapes[Index]);
    }
    const FRZ_WorldDebugPickShape& Shape = PickShapes[&Entry - First];
    return Shape.Definition ? &Shape : nullptr;
}

// The middle of the view maps to ViewCenter. With a view 800 wide and a ViewScale of 10, X = 500
// lies (500 - 400) * 10 = 1000 units beyond ViewCenter.X. The height is set to 0, as the tests
// here use only X and Y.
FVector FRZ_WorldDebugScene::MapToWorld(const FVector2D& Point, const FVector2D& ViewSize) const
{
    const URZ_WorldDebugSession& S = GetSession();
    return FVector((Point.X - ViewSize.X * 0.5) * S.ViewScale + S.ViewCenter.X, (Point.Y - ViewSize.Y * 0.5) * S.ViewScale + S.ViewCenter.Y, 0.0);
}

// Selected and hovered entries are fully opaque whatever the layer's setting, so their paths can
// be picked even where the setting is 0. Callers treat an opacity of 0 as a path that cannot be
// hit.
double FRZ_WorldDebugScene::GetPathOpacity(const FRZ_WorldDebugEntry& Entry) const
{
    if (IsSelected(Entry) || IsHovered(Entry)) return 1.0;
    const FRZ_WorldDebugLayerDefinition* Definition = FindWorldDebugLayerDefinition(Entry.Layer);
    if (!Definition || !Definition->PathOpacitySetting) return 1.0;
    return GetView().*(Definition->PathOpacitySetting);
}

namespace
{
// The point in the observation's rotated frame, relative to its position (world units).
FVector2D ToEntryFrame(const FRZ_WorldDebugEntry& Entry, const FVector& World)
{
    // Turning by the negative yaw undoes the entry's own rotation, so a rotated rectangle can be
    // tested as an axis-aligned one around the origin.
    return RZWorldDebugMap::RotateByYaw(FVector2D(World.X - Entry.Position.X, World.Y - Entry.Position.Y), -Entry.Yaw);
}

// Signed distance (world units) from a local point to the rectangle of half size Extent.
double SignedRectDistance(const FVector2D& Local, const FVector2D& Extent)
{
    // Positive outside, negative inside, zero on the edge. With Extent (10, 5), the point (13, 9)
    // is 3 and 4 beyond the sides and gives 5, while (8, 0) gives max(-2, -5) = -2, the distance
    // to the nearest side.
    const double EX = std::abs(Local.X) - Extent.X;
    const double EY = std::abs(Local.Y) - Extent.Y;
    const double OutsideX = std::max(EX, 0.0);
    const double OutsideY = std::max(EY, 0.0);
    return std::sqrt(OutsideX * OutsideX + OutsideY * OutsideY) + std::min(std::max(EX, EY), 0.0);
}
} // namespace

// Returns the index within the PCGContent of the entry named by OutKey. OutKey is written only on
// a hit, so it keeps the caller's value when the result is empty.
std::optional<int32> FRZ_WorldDebugScene::HitSelectedContent(const FVector2D& Point, const FVector2D& ViewSize, FString& OutKey) const
{
    for (const FRZ_WorldDebugBrushRecord& Record : BrushRecords)
    {
        // A displaced brush covers the content beneath it. HitTest has already tried these boxes,
        // but the check keeps the same precedence for a direct call.
        if (Record.bDisplaced && Record.Box.IsInsideOrOn(Point)) return std::nullopt;
    }
    std::optional<int32> Best;
    // The search starts at the 8 px limit and shrinks with each better match. The strict
    // comparison below keeps the earlier item on a tie.
    double BestDistance = 8.0;
    for (const FString& Key : GetSession().SelectedKeys)
    {
        const FRZ_WorldDebugEntry* Entry = GetSession().FindEntry(Key);
        if (!Entry || Entry->PCG.PCGContent.IsEmpty() || !IsEntryVisible(*Entry)) continue;
        const TArray<FRZ_WorldDebugPCGOutput>& Content = Entry->PCG.PCGContent;
        for (int32 Index = 0; Index < Content.Num(); ++Index)
        {
            const double Distance = FVector2D::Distance(Point, WorldToMap(Content[Index].Position.X, Content[Index].Position.Y, ViewSize));
            if (Distance < BestDistance)
            {
                BestDistance = Distance;
                Best = Index;
                OutKey = Entry->Key;
            }
        }
    }
    return Best;
}

// Returns the key of the one entry picked, or an empty string when nothing is hit. The layouts run
// first because the label and brush records read below have to match this ViewSize.
FString FRZ_WorldDebugScene::HitTest(const FVector2D& Point, const FVector2D& ViewSize)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_Hit");
    LayoutBrushes(ViewSize);
    LayoutPoints(ViewSize);

    for (const FRZ_WorldDebugStackLabel& Label : StackLabels)
    {
        if (Label.Box.IsInsideOrOn(Point)) return Label.Entry->Key;
    }
    for (const FRZ_WorldDebugBrushRecord& Record : BrushRecords)
    {
        if (Record.bDisplaced && Record.Box.IsInsideOrOn(Point)) return Record.Entry->Key;
    }
    {
        // Only the key matters here, so the index of the content item is dropped.
        FString ContentKey;
        if (HitSelectedContent(Point, ViewSize, ContentKey)) return ContentKey;
    }

    const URZ_WorldDebugViewState& View = GetView();
    const TArray<FRZ_WorldDebugEntry>& Entries = GetSession().CurrentFrame.Entries;
    const double Scale = GetSession().ViewScale;
    const FRZ_WorldDebugPickShape* Shape = nullptr;

    // Inside the view only the observations of the point's square of the grid can be picked, and
    // they are tested in frame order as a walk over the whole frame tests them; elsewhere the walk.
    bool bInView = bPickGrid && Point.X >= 0.0 && Point.X <= ViewSize.X && Point.Y >= 0.0 && Point.Y <= ViewSize.Y;
    if (bInView)
    {
        MakePickGrid(ViewSize);
        // An unusable grid falls back to the walk over the whole frame, which runs the same
        // visitors and is only slower.
        bInView = PickGrid.IsUsable();
    }
    const int32 Column = bInView ? PickGrid.Column(Point.X) : 0;
    const int32 Row = bInView ? PickGrid.Row(Point.Y) : 0;
    // Calls Visit on the candidates for one shape until it returns true. The grid only narrows the
    // list, so each visitor still has to run its full test.
    const auto ForEach = [&](FRZ_WorldDebugPickGrid::EShape GridShape, const auto& Visit) {
        if (bInView)
        {
            // The square's run and the observations reaching everywhere, merged in frame order.
            const TConstArrayView<int32> Square = PickGrid.At(GridShape, Column, Row);
            const TArray<int32>& Everywhere = PickGrid.Everywhere[GridShape];
            int32 A = 0;
            int32 B = 0;
            while (A < Square.Num() || B < Everywhere.Num())
            {
                // Both lists ascend, so the smaller index goes first: a square holding {2, 7} with
                // {4} everywhere is visited as 2, 4, 7. An index is in only one of the two lists
                // for a shape, so none is visited twice.
                const bool bFromSquare = B >= Everywhere.Num() || (A < Square.Num() && Square[A] < Everywhere[B]);
                const int32 Index = bFromSquare ? Square[A++] : Everywhere[B++];
                if (Visit(Entries[Index])) return;
            }
            return;
        }
        for (const FRZ_WorldDebugEntry& Entry : Entries)
        {
            if (Visit(Entry)) return;
        }
    };

    // Markers: the highest pick order within 16 px of the marker's rim, then the nearer.
    const FRZ_WorldDebugEntry* BestMarker = nullptr;
    int32 BestOrder = 0;
    double BestMarkerDistance = 0.0;
    ForEach(FRZ_WorldDebugPickGrid::Marker, [&](const FRZ_WorldDebugEntry& Entry) {
        // The assignment to Shape inside the condition is what the rest of the visitor reads.
        // Entries drawn as outlines are left to the outline test.
        if (!(Shape = GetPickShape(Entry)) || !Shape->bVisible || !Shape->Options.bMarker || ShouldDrawOutline(Entry)) return false;
        // The rim is taken 12 px inside the nominal size and not below 0. A size of 20 gives a
        // radius of 8, so the marker can be picked up to 24 px from its centre.
        const double Radius = std::max(Shape->Definition->BaseMarkerSize * View.MarkerSize * Shape->Style.Scale - 12.0, 0.0);
        const double Distance = std::max(FVector2D::Distance(Point, GetDrawnPosition(Entry, ViewSize)) - Radius, 0.0);
        // Written as a negation so that a NaN distance is rejected too.
        if (!(Distance < 16.0)) return false;
        const int32 Order = Shape->Definition->PickOrderOf(Entry);
        // Pick order outranks distance, so a farther marker of higher order beats a nearer one. On
        // a full tie the earlier entry in the frame stays.
        if (!BestMarker || Order > BestOrder || (Order == BestOrder && Distance < BestMarkerDistance))
        {
            BestMarker = &Entry;
            BestOrder = Order;
            BestMarkerDistance = Distance;
        }
        return false;
    });
    if (BestMarker) return BestMarker->Key;

    // Feature paths: the nearest segment within 6 px.
    LayoutPaths(ViewSize);
    const FRZ_WorldDebugEntry* BestPath = nullptr;
    double BestPathDistance = 6.0;
    for (const FRZ_WorldDebugPointRecord& Record : PathRecords)
    {
        // Bounds is tested before the segments, so a point outside it never reaches the distance
        // test, however near the line is. Paths of zero opacity cannot be picked.
        if (Record.Points.Num() < 2 || !Record.Bounds.IsInsideOrOn(Point) || !(GetPathOpacity(*Record.Entry) > 0.0)) continue;
        for (int32 Index = 0; Index + 1 < Record.Points.Num(); ++Index)
        {
            const double Distance = DistanceToSegment(Point, Record.Points[Index], Record.Points[Index + 1]);
            if (Distance < BestPathDistance)
            {
                BestPathDistance = Distance;
                BestPath = Record.Entry;
            }
        }
    }
    if (BestPath) return BestPath->Key;

    // Rings: the nearest line (or centre) within 6 px.
    const FRZ_WorldDebugEntry* BestRing = nullptr;
    double BestRingDistance = 6.0;
    ForEach(FRZ_WorldDebugPickGrid::Ring, [&](const FRZ_WorldDebugEntry& Entry) {
        if (!(Shape = GetPickShape(Entry)) || !Shape->bVisible || !Shape->Options.bRange) return false;
        const double D = FVector2D::Distance(Point, WorldToMap(Entry.Position.X, Entry.Position.Y, ViewSize));
        // Taking the smaller of the gap to the line and D lets the centre be picked as well. A
        // radius of 500 units at a scale of 10 is 50 px, so a point 47 px from the centre has a
        // gap of 3.
        double Gap = std::min(std::abs(D - Entry.Radius / Scale), D);
        if (Shape->Options.bOuterRange && Entry.OuterRadius > 0.0) Gap = std::min(Gap, std::abs(D - Entry.OuterRadius / Scale));
        if (Gap < BestRingDistance)
        {
            BestRingDistance = Gap;
            BestRing = &Entry;
        }
        return false;
    });
    if (BestRing) return BestRing->Key;

    // Outlines: the nearest rectangle edge within 5 px.
    const FVector World = MapToWorld(Point, ViewSize);
    const FRZ_WorldDebugEntry* BestOutline = nullptr;
    double BestOutlineDistance = 5.0;
    ForEach(FRZ_WorldDebugPickGrid::Outline, [&](const FRZ_WorldDebugEntry& Entry) {
        if (Entry.bCell || !(Entry.Extent.X > 0.0 && Entry.Extent.Y > 0.0)) return false;
        if (!(Shape = GetPickShape(Entry)) || !Shape->bVisible || !Shape->Options.bOutline) return false;
        // The absolute value treats both sides of the edge alike. The rectangle is measured in
        // world units, so the division by Scale brings the result back to pixels for the 5 px
        // limit.
        const double Distance = std::abs(SignedRectDistance(ToEntryFrame(Entry, World), Entry.Extent)) / Scale;
        if (Distance < BestOutlineDistance)
        {
            BestOutlineDistance = Distance;
            BestOutline = &Entry;
        }
        return false;
    });
    if (BestOutline) return BestOutline->Key;

    // Fills: the first axis-aligned box holding the point.
    const FRZ_WorldDebugEntry* Filled = nullptr;
    // The yaw plays no part in this box. Returning true ends the walk, so the first match in frame
    // order wins, unlike the nearest-wins tests above.
    ForEach(FRZ_WorldDebugPickGrid::Fill, [&](const FRZ_WorldDebugEntry& Entry) {
        if (!(Shape = GetPickShape(Entry)) || !Shape->bVisible || !Shape->Options.bFill) return false;
        const FVector2D Center = WorldToMap(Entry.Position.X, Entry.Position.Y, ViewSize);
        const FVector2D Half(std::abs(Entry.Extent.X) / Scale, std::abs(Entry.Extent.Y) / Scale);
        if (!FBox2D(Center - Half, Center + Half).IsInsideOrOn(Point)) return false;
        Filled = &Entry;
        return true;
    });
    return Filled ? Filled->Key : FString();
}

// Clamping happens before the cast, so positions off the view land in the first or last column.
// When the width is an exact multiple of CellPixels, a point on the right border floors to Columns
// and is brought back to Columns - 1.
int32 FRZ_WorldDebugPickGrid::Column(double X) const
{
    return static_cast<int32>(std::clamp(std::floor(X / CellPixels), 0.0, static_cast<double>(Columns - 1)));
}

// Clamps like Column, so the bottom border belongs to the last row.
int32 FRZ_WorldDebugPickGrid::Row(double Y) const
{
    return static_cast<int32>(std::clamp(std::floor(Y / CellPixels), 0.0, static_cast<double>(Rows - 1)));
}

// Rebuilds the grid only when the stamp differs from the last one. Entries are first turned into
// ranges of squares, then sorted into per-square runs by counting. Whatever moves or resizes a
// pick area has to change the stamp, or the old squares stay in use.
void FRZ_WorldDebugScene::MakePickGrid(const FVector2D& ViewSize)
{
    FRZ_WorldDebugPaintListsStamp Stamp = MakePaintListsStamp(ViewSize);
    FRZ_WorldDebugPickGrid& Grid = PickGrid;
    if (Grid.bMade && Grid.Stamp == Stamp) return;
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_PickGrid");
    Grid.Stamp = MoveTemp(Stamp);
    // Set before the usability check, so a grid found unusable is not tried again for the same
    // stamp.
    Grid.bMade = true;
    // The view is at most 2^16 squares a side (a larger view picks with fewer, larger squares' worth
    // of clamping at its far edges: every square keeps what reaches it).
    Grid.Columns = static_cast<int32>(std::clamp(std::ceil(ViewSize.X / FRZ_WorldDebugPickGrid::CellPixels), 1.0, 65536.0));
    Grid.Rows = static_cast<int32>(std::clamp(std::ceil(ViewSize.Y / FRZ_WorldDebugPickGrid::CellPixels), 1.0, 65536.0));
    // Computed in 64 bits because 65536 by 65536 squares does not fit in an int32.
    const int64 Squares = static_cast<int64>(Grid.Columns) * Grid.Rows;
    for (int32 GridShape = 0; GridShape < FRZ_WorldDebugPickGrid::ShapeCount; ++GridShape)
    {
        // Emptied before the early return, so an unusable grid keeps no indices from an earlier
        // frame.
        Grid.Starts[GridShape].Reset();
        Grid.Indices[GridShape].Reset();
        Grid.Everywhere[GridShape].Reset();
    }
    if (!Grid.IsUsable()) return;

    // Each observation's reach per shape, a view box a little larger than where its test can pass
    // (a margin of a pixel over the test's own distances); none where the test cannot pass at all.
    struct FReach
    {
        // The column and row limits are inclusive, so a reach within one square has equal minimum
        // and maximum.
        int32 Index;
        int32 MinColumn, MinRow, MaxColumn, MaxRow;
    };
    std::vector<FReach> Reaches[FRZ_WorldDebugPickGrid::ShapeCount];
    const auto Reach = [&](FRZ_WorldDebugPickGrid::EShape GridShape, int32 Index, const FVector2D& Min, const FVector2D& Max) {
        // NaN cannot be assigned to a square: it would pass through the clamp, and its cast to an
        // integer is undefined.
        if (std::isnan(Min.X) || std::isnan(Min.Y) || std::isnan(Max.X) || std::isnan(Max.Y)) return;
        // The grid serves only points inside the view, so boxes wholly outside it are dropped
        // rather than clamped into the border squares.
        if (Max.X < 0.0 || Max.Y < 0.0 || Min.X > ViewSize.X || Min.Y > ViewSize.Y) return;
        const FReach R{Index, Grid.Column(Min.X), Grid.Row(Min.Y), Grid.Column(Max.X), Grid.Row(Max.Y)};
        const int64 Covered = static_cast<int64>(R.MaxRow - R.MinRow + 1) * (R.MaxColumn - R.MinColumn + 1);
        // A box over more than 64 squares and more than a quarter of the grid is listed once
        // instead of being copied into every square. With 1000 squares, a box over 300 goes to
        // Everywhere (1200 > 1000), while one over 200 is filed by square.
        if (Covered > 64 && Covered * 4 > Squares) Grid.Everywhere[GridShape].Add(Index);
        else Reaches[GridShape].push_back(R);
    };

    const URZ_WorldDebugViewState& View = GetView();
    const TArray<FRZ_WorldDebugEntry>& Entries = GetSession().CurrentFrame.Entries;
    const double Scale = GetSession().ViewScale;
    constexpr double Margin = 1.0;
    for (int32 Index = 0; Index < Entries.Num(); ++Index)
    {
        if (Index + WorldDebugPrefetchDistance < Entries.Num()) PrefetchWorldDebugEntry(Entries[Index + WorldDebugPrefetchDistance]);
        const FRZ_WorldDebugEntry& Entry = Entries[Index];
        const FRZ_WorldDebugPickShape* Shape = GetPickShape(Entry);
        if (!Shape || !Shape->bVisible) continue;
        const FRZ_WorldDebugShapeOptions& Options = Shape->Options;
        if (Options.bMarker && !ShouldDrawOutline(Entry))
        {
            const double Radius = std::max(Shape->Definition->BaseMarkerSize * View.MarkerSize * Shape->Style.Scale - 12.0, 0.0);
            const FVector2D At = GetDrawnPosition(Entry, ViewSize);
            // The rim radius plus the 16 px limit of the marker test in HitTest, plus the margin.
            // A larger limit there without the same change here would lose hits near square
            // borders.
            const double Out = Radius + 16.0 + Margin;
            Reach(FRZ_WorldDebugPickGrid::Marker, Index, At - Out, At + Out);
        }
        const FVector2D Centre = WorldToMap(Entry.Position.X, Entry.Position.Y, ViewSize);
        if (Options.bRange)
        {
            // A radius below 0 counts as 0, which still leaves the 6 px around the centre that the
            // ring test accepts. The box covers the whole disc, though only the line and the
            // centre can be hit.
            double Ring = std::max(Entry.Radius / Scale, 0.0);
            if (Options.bOuterRange && Entry.OuterRadius > 0.0) Ring = std::max(Ring, Entry.OuterRadius / Scale);
            const double Out = Ring + 6.0 + Margin;
            Reach(FRZ_WorldDebugPickGrid::Ring, Index, Centre - Out, Centre + Out);
        }
        if (Options.bOutline && !Entry.bCell && Entry.Extent.X > 0.0 && Entry.Extent.Y > 0.0)
        {
            // Within 5 px of the edge lies within the rectangle grown by 5 px in its own frame; the
            // view box of that grown rectangle's corners holds it.
            const double Grow = 5.0 * std::abs(Scale);
            const double EX = Entry.Extent.X + Grow;
            const double EY = Entry.Extent.Y + Grow;
            const FVector2D Local[4] = {FVector2D(-EX, -EY), FVector2D(EX, -EY), FVector2D(EX, EY), FVector2D(-EX, EY)};
            // Starts as an inverted, empty box, so the first corner sets both limits.
            FVector2D Min(std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity());
            FVector2D Max = -Min;
            for (const FVector2D& Corner : Local)
            {
                const FVector2D Offset = RZWorldDebugMap::RotateByYaw(Corner, Entry.Yaw);
                const FVector2D At = WorldToMap(Entry.Position.X + Offset.X, Entry.Position.Y + Offset.Y, ViewSize);
                Min = FVector2D(std::min(Min.X, At.X), std::min(Min.Y, At.Y));
                Max = FVector2D(std::max(Max.X, At.X), std::max(Max.Y, At.Y));
                // std::min and std::max called in this order ignore a NaN second argument, so a
                // bad corner would vanish unnoticed. The NaN put into Min.X survives the remaining
                // corners and makes Reach leave the box out.
                if (std::isnan(At.X) || std::isnan(At.Y)) Min.X = std::numeric_limits<double>::quiet_NaN();
            }
            Reach(FRZ_WorldDebugPickGrid::Outline, Index, Min - Margin, Max + Margin);
        }
        if (Options.bFill)
        {
            const FVector2D Half(std::abs(Entry.Extent.X) / Scale, std::abs(Entry.Extent.Y) / Scale);
            // Sorted explicitly because a negative Scale would make Half negative and swap the
            // corners.
            const FVector2D Low(std::min(Centre.X - Half.X, Centre.X + Half.X), std::min(Centre.Y - Half.Y, Centre.Y + Half.Y));
            const FVector2D High(std::max(Centre.X - Half.X, Centre.X + Half.X), std::max(Centre.Y - Half.Y, Centre.Y + Half.Y));
            Reach(FRZ_WorldDebugPickGrid::Fill, Index, Low - Margin, High + Margin);
        }
    }

    // Each shape's squares as runs of one index array, in frame order within each square.
    for (int32 GridShape = 0; GridShape < FRZ_WorldDebugPickGrid::ShapeCount; ++GridShape)
    {
        TArray<int32>& Starts = Grid.Starts[GridShape];
        TArray<int32>& Indices = Grid.Indices[GridShape];
        // One slot more than there are squares, so the run of square N spans Starts[N] up to, but
        // not including, Starts[N + 1], the last square included.
        Starts.SetNumZeroed(static_cast<int32>(Squares + 1));
        int64 Total = 0;
        for (const FReach& R : Reaches[GridShape])
        {
            for (int32 Row = R.MinRow; Row <= R.MaxRow; ++Row)
            {
                // Counts go one slot up, so the running sum below turns them into start offsets.
                // Counts of 2, 0 and 3 become Starts of 0, 2, 2, 5.
                for (int32 Column = R.MinColumn; Column <= R.MaxColumn; ++Column) ++Starts[Row * Grid.Columns + Column + 1];
            }
            Total += static_cast<int64>(R.MaxRow - R.MinRow + 1) * (R.MaxColumn - R.MinColumn + 1);
        }
        for (int64 Square = 0; Square < Squares; ++Square) Starts[Square + 1] += Starts[Square];
        Indices.SetNumUninitialized(static_cast<int32>(Total));
        // A copy serves as the write position of each square, since Starts itself has to stay
        // intact for lookups.
        TArray<int32> Fill(Starts);
        for (const FReach& R : Reaches[GridShape])
        {
            for (int32 Row = R.MinRow; Row <= R.MaxRow; ++Row)
            {
                // Reaches were gathered in frame order, so the indices within a square ascend. The
                // merge in HitTest depends on that.
                for (int32 Column = R.MinColumn; Column <= R.MaxColumn; ++Column) Indices[Fill[Row * Grid.Columns + Column]++] = R.Index;
            }
        }
    }
}

// True when the rectangle touches any drawn part of the entry: marker, outline, ring or path.
// Visibility is not checked here, so the caller has to do that, as CollectHitKeys does.
bool FRZ_WorldDebugScene::IsEntryHit(const FRZ_WorldDebugEntry& Entry, const FBox2D& Rect, const FVector2D& ViewSize, double Scale) const
{
    const FRZ_WorldDebugPickShape* Shape = GetPickShape(Entry);
    if (!Shape) return false;
    const FRZ_WorldDebugShapeOptions& Options = Shape->Options;

    if (Options.bMarker && !ShouldDrawOutline(Entry))
    {
        // Uses the full marker size, without the 12 px that HitTest takes off. Growing the
        // rectangle by the radius on each side stands in for an exact circle test.
        const double Radius = Shape->Definition->BaseMarkerSize * GetView().MarkerSize * Shape->Style.Scale;
        if (Rect.ExpandBy(Radius).IsInsideOrOn(GetDrawnPosition(Entry, ViewSize))) return true;
    }
    if (Options.bOutline && Entry.Extent.X > 0.0 && Entry.Extent.Y > 0.0)
    {
        const double EX = Entry.Extent.X;
        const double EY = Entry.Extent.Y;
        const FVector2D Local[4] = {FVector2D(-EX, -EY), FVector2D(EX, -EY), FVector2D(EX, EY), FVector2D(-EX, EY)};
        FVector2D Corners[4];
        for (int Index = 0; Index < 4; ++Index)
        {
            const FVector2D Offset = RZWorldDebugMap::RotateByYaw(Local[Index], Entry.Yaw);
            Corners[Index] = WorldToMap(Entry.Position.X + Offset.X, Entry.Position.Y + Offset.Y, ViewSize);
        }
        for (int Index = 0; Index < 4; ++Index)
        {
            // The modulo joins the last corner to the first and closes the outline.
            if (SegmentTouchesBox(Corners[Index], Corners[(Index + 1) % 4], Rect)) return true;
        }
        // A rectangle wholly inside the outline touches no edge. As no edge crosses it at this
        // point, testing its centre alone decides whether it is inside. This applies only to cells
        // and to outlines with a visible fill.
        if (Entry.bCell || Options.FillOpacity > 0.0)
        {
            const FVector2D Local2 = ToEntryFrame(Entry, MapToWorld(Rect.GetCenter(), ViewSize));
            if (std::abs(Local2.X) <= EX && std::abs(Local2.Y) <= EY) return true;
        }
    }
    const FVector2D Center = WorldToMap(Entry.Position.X, Entry.Position.Y, ViewSize);
    // A rectangle wholly inside the ring does not count, as only the line is tested.
    if (Options.bRange && Entry.Radius > 0.0 && DoesCircleCrossBox(Rect, Center, Entry.Radius / Scale)) return true;
    if (Options.bOuterRange && Entry.OuterRadius > 0.0 && DoesCircleCrossBox(Rect, Center, Entry.OuterRadius / Scale)) return true;
    if (Entry.FeaturePath.Num() >= 2 && GetPathOpacity(Entry) > 0.0)
    {
        for (int32 Index = 0; Index + 1 < Entry.FeaturePath.Num(); ++Index)
        {
            const FVector2D A = WorldToMap(Entry.FeaturePath[Index].X, Entry.FeaturePath[Index].Y, ViewSize);
            const FVector2D B = WorldToMap(Entry.FeaturePath[Index + 1].X, Entry.FeaturePath[Index + 1].Y, ViewSize);
            if (SegmentTouchesBox(A, B, Rect)) return true;
        }
    }
    return false;
}

// Returns the keys of the visible entries the rectangle touches, best pick first.
TArray<FString> FRZ_WorldDebugScene::CollectHitKeys(const FBox2D& Rect, const FVector2D& ViewSize)
{
    LayoutBrushes(ViewSize);
    LayoutPoints(ViewSize);
    struct FHit
    {
        int32 Order;
        const FRZ_WorldDebugEntry* Entry;
    };
    std::vector<FHit> Hits;
    for (const FRZ_WorldDebugEntry& Entry : GetSession().CurrentFrame.Entries)
    {
        const FRZ_WorldDebugPickShape* Shape = GetPickShape(Entry);
        if (Shape && Shape->bVisible && IsEntryHit(Entry, Rect, ViewSize, GetSession().ViewScale)) Hits.push_back({Shape->Definition->PickOrderOf(Entry), &Entry});
    }
    // Higher pick order first, then Label, then Key, case ignored.
    std::stable_sort(Hits.begin(), Hits.end(), [](const FHit& A, const FHit& B) {
        if (A.Order != B.Order) return A.Order > B.Order;
        if (A.Entry->Label.Equals(B.Entry->Label, ESearchCase::IgnoreCase)) return A.Entry->Key.Compare(B.Entry->Key, ESearchCase::IgnoreCase) < 0;
        return A.Entry->Label.Compare(B.Entry->Label, ESearchCase::IgnoreCase) < 0;
    });
    TArray<FString> Keys;
    Keys.Reserve(static_cast<int32>(Hits.size()));
    for (const FHit& Hit : Hits) Keys.Add(Hit.Entry->Key);
    return Keys;
}

// Tests the point in each cell's own frame, so rotated cells work. The limits are inclusive, so a
// point on a border shared by two cells returns both.
TArray<FString> FRZ_WorldDebugScene::CollectPopulationCellKeysAt(const FVector2D& Point, const FVector2D& ViewSize) const
{
    const FVector World = MapToWorld(Point, ViewSize);
    TArray<FString> Keys;
    for (const FRZ_WorldDebugEntry& Entry : GetSession().CurrentFrame.Entries)
    {
        if (!Entry.Population.bPopulationCell || !IsEntryVisible(Entry)) continue;
        const FVector2D Local = ToEntryFrame(Entry, World);
        if (std::abs(Local.X) <= Entry.Extent.X && std::abs(Local.Y) <= Entry.Extent.Y) Keys.Add(Entry.Key);
    }
    std::stable_sort(Keys.begin(), Keys.end(), [](const FString& A, const FString& B) { return A.Compare(B, ESearchCase::IgnoreCase) < 0; });
    return Keys;
}

// Lists the other visible entries found at the selected entry's marker, in frame order and without
// the selected one. The list is empty when the selected entry has no position.
TArray<FString> FRZ_WorldDebugScene::OverlapChoices(const FRZ_WorldDebugEntry& Selected, const FVector2D& ViewSize)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_OverlapChoices");
    TArray<FString> Keys;
    if (!Selected.bHasPosition) return Keys;
    LayoutBrushes(ViewSize);
    const URZ_WorldDebugViewState& View = GetView();
    const double Scale = GetSession().ViewScale;
    const FVector2D Origin = GetMarkerPosition(Selected, ViewSize);
    const FVector OriginWorld = MapToWorld(Origin, ViewSize);
    // Grows with the marker size but stays at 16 px or more: a MarkerSize of 1 gives 18, and 0.5
    // would give 9 and is raised to 16.
    const double Reach = std::max(View.MarkerSize * 18.0, 16.0);
    const FRZ_WorldDebugPickShape* Shape = nullptr;
    for (const FRZ_WorldDebugEntry& Entry : GetSession().CurrentFrame.Entries)
    {
        if (!(Shape = GetPickShape(Entry)) || !Shape->bVisible || RZWorldDebug::KeysEqual(Entry.Key, Selected.Key)) continue;
        const FRZ_WorldDebugShapeOptions& Options = Shape->Options;
        // The tests run one after another, and each later one is skipped once the entry is
        // included, so a key is added at most once.
        bool bIncluded = Options.bMarker && !ShouldDrawOutline(Entry) && FVector2D::Distance(GetMarkerPosition(Entry, ViewSize), Origin) <= Reach;
        // The outer ring is considered only when the inner radius is positive too.
        if (!bIncluded && Entry.Radius > 0.0)
        {
            const double D = FVector2D::Distance(Origin, WorldToMap(Entry.Position.X, Entry.Position.Y, ViewSize));
            bIncluded = (Options.bRange && std::abs(D - Entry.Radius / Scale) <= 6.0)
                        || (Options.bOuterRange && Entry.OuterRadius > 0.0 && std::abs(D - Entry.OuterRadius / Scale) <= 6.0);
        }
        if (!bIncluded && Entry.Extent.X > 0.0 && Entry.Extent.Y > 0.0)
        {
            const FVector2D Local = ToEntryFrame(Entry, OriginWorld);
            const double EX = std::abs(Local.X) - Entry.Extent.X;
            const double EY = std::abs(Local.Y) - Entry.Extent.Y;
            // A filled entry counts when the marker is inside or on its rectangle, turned by its
            // yaw. An unfilled one counts only within 5 px of its edge.
            if (Options.bFill) bIncluded = std::max(EX, EY) <= 0.0;
            else if (Options.bOutline) bIncluded = std::abs(SignedRectDistance(Local, Entry.Extent)) / Scale <= 5.0;
        }
        if (!bIncluded && Entry.FeaturePath.Num() >= 2 && GetPathOpacity(Entry) > 0.0)
        {
            for (int32 Index = 0; Index + 1 < Entry.FeaturePath.Num() && !bIncluded; ++Index)
            {
                const FVector2D A = WorldToMap(Entry.FeaturePath[Index].X, Entry.FeaturePath[Index].Y, ViewSize);
                const FVector2D B = WorldToMap(Entry.FeaturePath[Index + 1].X, Entry.FeaturePath[Index + 1].Y, ViewSize);
                const double Distance = DistanceToSegment(Origin, A, B);
                // Compares squares, 36 being the 6 px limit squared. The loop stops at the first
                // segment that is near enough.
                bIncluded = Distance * Distance <= 36.0;
            }
        }
        if (bIncluded) Keys.Add(Entry.Key);
    }
    return Keys;
}
