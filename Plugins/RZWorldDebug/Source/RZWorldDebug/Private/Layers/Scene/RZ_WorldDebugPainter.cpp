/*
 * Turns drawing calls into elements of one draw list whose points, vertex colours, indices and
 * texts sit in shared pools. A shape first appends its points to the pool and then an element that
 * names them by offset and count, so growth of the pool never breaks an earlier element. Arcs,
 * dashed lines and queued labels are dropped early when they cannot touch the view. Labels are not
 * drawn when they are added: they wait in a queue until PaintWorldDebugLabels sorts and places
 * them, so that call belongs after the last AddLabel.
 */
#include "Map/RZ_WorldDebugPainter.h"

#include "Internationalization/TextCase.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

namespace
{
// Each dash slot is about 12 px long, and the first 55 % of it is drawn.
constexpr double PainterDashPeriodPx = 12.0;
constexpr double PainterDashFill = 0.55;
// A radius of 50 px gives 30 segments; a radius of 10 gives 6, which ArcSegmentCount raises to the
// minimum of 8.
constexpr double PainterArcSegmentsPerPx = 0.6;

const FLinearColor PainterLabelShadow(0.f, 0.f, 0.f, 0.65f);
const FLinearColor PainterLabelBackground(0.009f, 0.013f, 0.02f, 0.94f);

// The unit directions of a whole circle of each segment count (8 to 96), its last point on its first,
// computed as an arc from angle 0 computes them: Segments + 1 of them per count, back to back.
const FVector2D* PainterCircleDirections(int32 Segments)
{
    using namespace RZWorldDebugPaint;
    // Holds the directions of all segment counts in one array, with First giving the offset of
    // each count. Count 8 starts at 0, count 9 at 9, count 10 at 19. Entries of First below the
    // minimum count stay 0 and are never looked up.
    struct FTable
    {
        std::vector<FVector2D> Directions;
        int32 First[MaxArcSegments + 1] = {};

        FTable()
        {
            for (int32 Count = MinArcSegments; Count <= MaxArcSegments; ++Count)
            {
                First[Count] = static_cast<int32>(Directions.size());
                for (int32 Index = 0; Index <= Count; ++Index)
                {
                    // Evaluates in the same order as PointAt in DrawArc, so a circle from the
                    // table and one computed directly get the same points. Change both together.
                    const double Angle = 0.0 + Index * FullSweep / Count;
                    Directions.emplace_back(std::cos(Angle), std::sin(Angle));
                }
            }
        }
    };
    // Built once on the first call. The vector never grows afterwards, so the returned pointers
    // stay valid.
    static const FTable Table;
    // With a null result DrawArc falls back to computing each point.
    if (Segments < MinArcSegments || Segments > MaxArcSegments) return nullptr;
    return Table.Directions.data() + Table.First[Segments];
}

// ceil(Value) clamped to [Low, High] while still a double; NaN takes the low bound.
int32 PainterClampedCount(double Value, int32 Low, int32 High)
{
    const double Rounded = std::ceil(Value);
    // Negated on purpose: every comparison with NaN is false, so a plain "less than Low" would let
    // NaN through to the cast.
    if (!(Rounded >= Low)) return Low;
    if (Rounded > High) return High;
    // The cast comes last because converting a double outside the int32 range is undefined.
    return static_cast<int32>(Rounded);
}
}

// Estimates instead of shaping glyphs: the longest line times 0.75 of the font size wide, and the
// font size plus 4 px high per line. At size 10, "ab" over "cde" measures 22.5 by 28.
FVector2D FRZ_WorldDebugFixedTextMetrics::Measure(const FString& Text, int32 FontSize) const
{
    // Walks the lines in place: measuring runs for every text of a paint.
    const std::string_view Bytes(Text.ToStdString());
    int32 Longest = 0;
    int32 LineCount = 0;
    size_t Start = 0;
    while (true)
    {
        const size_t End = Bytes.find('\n', Start);
        const std::string_view Line = Bytes.substr(Start, End == std::string_view::npos ? std::string_view::npos : End - Start);
        Longest = std::max(Longest, TW::TextCase::NumCharacters(Line));
        ++LineCount;
        // The line is counted before this exit, so an empty text is still one line high with zero
        // width, and a trailing line break adds an empty line.
        if (End == std::string_view::npos) break;
        Start = End + 1;
    }
    return FVector2D(Longest * FontSize * 0.75, LineCount * (FontSize + 4.0));
}

const FRZ_WorldDebugFixedTextMetrics& FRZ_WorldDebugFixedTextMetrics::Get()
{
    static const FRZ_WorldDebugFixedTextMetrics Metrics;
    return Metrics;
}

// A length of 100 px gives 8.33 slots, hence 9 dashes. A zero length still gives one, and beyond
// MaxDashes the dashes stretch instead of multiplying.
int32 RZWorldDebugPaint::DashCount(double Length)
{
    return PainterClampedCount(Length / PainterDashPeriodPx, 1, MaxDashes);
}

int32 RZWorldDebugPaint::ArcSegmentCount(double Radius)
{
    return PainterClampedCount(PainterArcSegmentsPerPx * Radius, MinArcSegments, MaxArcSegments);
}

// Cuts the text into lines of at most LabelWrapWidth characters. Separators stay at the end of
// their line, so no character is lost, and a text that already fits comes back as a single line.
FString RZWorldDebugPaint::WrapLabelText(const FString& Text)
{
    TArray<FString> Lines;
    FString Rest = Text;
    while (Rest.Len() > LabelWrapWidth)
    {
        int32 Break = LabelWrapWidth;
        // Searches backwards for the last separator that fits. Those before index 16 are ignored,
        // which avoids very short lines; when none is found, the line is cut hard at the full
        // width.
        for (int32 Index = LabelWrapWidth - 1; Index >= 16; --Index)
        {
            const FString Char = Rest.Mid(Index, 1);
            if (Char.Equals(TEXT("_")) || Char.Equals(TEXT(" ")))
            {
                Break = Index + 1;
                break;
            }
        }
        Lines.Add(Rest.Left(Break));
        Rest = Rest.Mid(Break);
    }
    Lines.Add(Rest);
    return FString::Join(Lines, TEXT("\n"));
}

// Stamps the painter's current layer and clip on a new element. The reference points into the
// element array, so finish with it before adding another element.
FRZ_WorldDebugDrawElement& FRZ_WorldDebugPainter::AddElement(ERZ_WorldDebugDrawKind Kind, ERZ_WorldDebugBrush Brush, const FLinearColor& Tint)
{
    // Made from its kind and brush (the other members from their initialisers): an element made
    // from no arguments is value-initialised, zeroed whole before its initialisers run.
    FRZ_WorldDebugDrawElement& Element = ElementList.Elements.Emplace_GetRef(Kind, Brush);
    Element.LayerId = LayerId;
    Element.Tint = Tint;
    Element.ClipIndex = ClipIndex;
    return Element;
}

void FRZ_WorldDebugPainter::DrawRect(const FVector2D& Position, const FVector2D& Size, const FLinearColor& Tint)
{
    AddBoxElement(ERZ_WorldDebugBrush::White, Position, Size, Tint);
}

void FRZ_WorldDebugPainter::AddBoxElement(ERZ_WorldDebugBrush Brush, const FVector2D& Position, const FVector2D& Size, const FLinearColor& Tint)
{
    // The arguments are positional and fill the whole element in one step, so their order must
    // stay in line with the element's own.
    ElementList.Elements.Emplace(ERZ_WorldDebugDrawKind::Box, Brush, true, LayerId, Tint, Position, Size, 1.f, 0, 0, 0, 0, 0, 0, ClipIndex);
}

void FRZ_WorldDebugPainter::DrawRectOutline(const FVector2D& Position, const FVector2D& Size, const FLinearColor& Color, float Thickness)
{
    // The first corner is repeated as the fifth point to close the outline.
    DrawLines({Position, FVector2D(Position.X + Size.X, Position.Y), Position + Size, FVector2D(Position.X, Position.Y + Size.Y), Position}, Color,
              Thickness);
}

void FRZ_WorldDebugPainter::DrawImage(const FVector2D& Position, const FVector2D& Size, const UObject* Resource, const FLinearColor& Tint)
{
    FRZ_WorldDebugDrawElement& Element = AddElement(ERZ_WorldDebugDrawKind::Box, ERZ_WorldDebugBrush::Image, Tint);
    Element.Position = Position;
    Element.Size = Size;
    Element.Resource = Resource;
}

void FRZ_WorldDebugPainter::DrawDisc(const FVector2D& Centre, double Radius, const FLinearColor& Tint)
{
    // A disc is a square box of side 2 * Radius with the disc brush, so it takes no points from
    // the pool.
    AddBoxElement(ERZ_WorldDebugBrush::Disc, Centre - Radius, FVector2D(2.0 * Radius, 2.0 * Radius), Tint);
}

void FRZ_WorldDebugPainter::DrawArc(const FVector2D& Centre, double Radius, const FLinearColor& Color, float Thickness,
                                    bool bDashed, double StartAngle, double Sweep)
{
    // Dx and Dy lead from the centre to the nearest point of the view, Fx and Fy to its farthest
    // corner. The arc is skipped when the view lies wholly outside the ring or wholly within its
    // hole. In a view of 800 by 600, a centre at (-100, 300) is 100 px away, so radius 50 is
    // culled; from (400, 300) the far corner is 500 px away, so radius 600 is culled too.
    const FVector2D View = ViewSize();
    const double Dx = std::max({0.0 - Centre.X, 0.0, Centre.X - View.X});
    const double Dy = std::max({0.0 - Centre.Y, 0.0, Centre.Y - View.Y});
    const double Fx = std::max(std::abs(Centre.X), std::abs(Centre.X - View.X));
    const double Fy = std::max(std::abs(Centre.Y), std::abs(Centre.Y - View.Y));
    const double Reach = Radius + Thickness;
    const double Hole = std::max(Radius - Thickness, 0.0);
    // Squared distances while nothing can overflow (the common case, and cheaper); hypot otherwise,
    // not the root of the squares: a huge ring must not overflow into being culled.
    constexpr double Safe = 1e150;
    // A negative reach must not take the squared path, because its square would be positive and
    // pass the test. NaN fails these comparisons as well and ends in the other branch.
    if (Fx < Safe && Fy < Safe && Reach >= 0.0 && Reach < Safe && Hole < Safe)
    {
        if (Dx * Dx + Dy * Dy > Reach * Reach) return;
        if (Fx * Fx + Fy * Fy < Hole * Hole) return;
    }
    else
    {
        if (std::hypot(Dx, Dy) > Reach) return;
        if (std::hypot(Fx, Fy) < Hole) return;
    }

    const int32 Segments = RZWorldDebugPaint::ArcSegmentCount(Radius);
    // Whole circles, by far the most, take their directions from the table.
    const FVector2D* Directions = (StartAngle == 0.0 && Sweep == RZWorldDebugPaint::FullSweep) ? PainterCircleDirections(Segments) : nullptr;
    const auto PointAt = [&](int32 Index) {
        const double Angle = StartAngle + Index * Sweep / Segments;
        return Centre + FVector2D(std::cos(Angle), std::sin(Angle)) * Radius;
    };
    // The points are written straight into the pool, once each. Solid: all Segments + 1 of them, one
    // polyline. Dashed: the runs of points 4k to 4k + 2 (two segments drawn, two left out), the last
    // run cut at the end of the arc and drawn when it still has two points.
    if (!bDashed)
    {
        // Read before the pool grows: this is the offset at which the new points begin.
        const int32 First = ElementList.Points.Num();
        FVector2D* Out = GrowPoints(Segments + 1);
        if (Directions)
        {
            for (int32 Index = 0; Index <= Segments; ++Index) Out[Index] = Centre + Directions[Index] * Radius;
        }
        else
        {
            for (int32 Index = 0; Index <= Segments; ++Index) Out[Index] = PointAt(Index);
        }
        AddLinesElement(First, Segments + 1, Color, Thickness);
        return;
    }
    // With 8 segments the runs are points 0-2 and 4-6. With 9 a last run of points 8 and 9
    // follows, which is why Count can be 2.
    for (int32 Start = 0; Start + 1 <= Segments; Start += 4)
    {
        const int32 Count = std::min(3, Segments - Start + 1);
        const int32 First = ElementList.Points.Num();
        FVector2D* Out = GrowPoints(Count);
        for (int32 Index = 0; Index < Count; ++Index) Out[Index] = Directions ? Centre + Directions[Start + Index] * Radius : PointAt(Start + Index);
        AddLinesElement(First, Count, Color, Thickness);
    }
}

// The returned memory is uninitialised, so the caller must write all Count points. The pointer
// holds only until the pool grows again, which is why elements keep offsets.
FVector2D* FRZ_WorldDebugPainter::GrowPoints(int32 Count)
{
    TArray<FVector2D>& Pool = ElementList.Points;
    const int32 First = Pool.Num();
    // Growing by a count keeps the pool's geometric growth (a reserve of an exact end would not).
    Pool.AddUninitialized(Count);
    return Pool.GetData() + First;
}

void FRZ_WorldDebugPainter::DrawDashedLine(const FVector2D& From, const FVector2D& To, const FLinearColor& Color, float Thickness)
{
    const FVector2D View = ViewSize();
    const double T = Thickness;
    // Tests only the bounding box of the line, widened by the thickness. A diagonal that passes
    // just outside a corner of the view is still drawn.
    if (std::max(From.X, To.X) < -T || std::min(From.X, To.X) > View.X + T) return;
    if (std::max(From.Y, To.Y) < -T || std::min(From.Y, To.Y) > View.Y + T) return;

    const FVector2D Delta = To - From;
    const int32 Dashes = RZWorldDebugPaint::DashCount(Delta.Size());
    const int32 First = ElementList.Points.Num();
    FVector2D* Out = GrowPoints(2 * Dashes);
    // A 24 px line has two dashes, at 0 to 0.275 and 0.5 to 0.775 of its length: 6.6 px drawn,
    // then 5.4 px left out. The line therefore ends in a gap, short of To.
    for (int32 Index = 0; Index < Dashes; ++Index)
    {
        Out[2 * Index] = From + Delta * (static_cast<double>(Index) / Dashes);
        Out[2 * Index + 1] = From + Delta * ((Index + PainterDashFill) / Dashes);
    }
    for (int32 Index = 0; Index < Dashes; ++Index) AddLinesElement(First + 2 * Index, 2, Color, Thickness);
}

// Copies the points, without any culling. The view must not refer to the point pool itself, since
// growing the pool may move it.
void FRZ_WorldDebugPainter::DrawLines(TConstArrayView<FVector2D> Points, const FLinearColor& Color, float Thickness)
{
    const int32 First = ElementList.Points.Num();
    FVector2D* Out = GrowPoints(Points.Num());
    for (int32 Index = 0; Index < Points.Num(); ++Index) Out[Index] = Points[Index];
    AddLinesElement(First, Points.Num(), Color, Thickness);
}

void FRZ_WorldDebugPainter::DrawCrosshairCircle(const FVector2D& Centre, double Radius, const FLinearColor& Color, bool bSolid, float Thickness)
{
    DrawArc(Centre, Radius, Color, Thickness, !bSolid);
    // The cross arms reach 4 px each way whatever the radius, and they are added even when the
    // circle is culled.
    DrawLines({FVector2D(Centre.X - 4.0, Centre.Y), FVector2D(Centre.X + 4.0, Centre.Y)}, Color, Thickness);
    DrawLines({FVector2D(Centre.X, Centre.Y - 4.0), FVector2D(Centre.X, Centre.Y + 4.0)}, Color, Thickness);
}

// Fills the polygon as a fan of triangles around its first point, which suits convex outlines.
// Five points give three triangles and nine indices: 0 1 2, 0 2 3, 0 3 4.
void FRZ_WorldDebugPainter::DrawPolygonFill(TConstArrayView<FVector2D> Points, const FLinearColor& Color)
{
    // The negated comparison also turns away a NaN alpha.
    if (Points.Num() < 3 || !(Color.A > 0.f)) return;
    FRZ_WorldDebugDrawElement& Element = AddElement(ERZ_WorldDebugDrawKind::CustomVerts, ERZ_WorldDebugBrush::White, Color);
    const FColor VertexColor = Color.ToFColor(false);
    Element.FirstPoint = ElementList.Points.Num();
    Element.NumPoints = Points.Num();
    Element.FirstColor = ElementList.VertexColors.Num();
    Element.FirstIndex = ElementList.Indices.Num();
    Element.NumIndices = 3 * (Points.Num() - 2);
    for (const FVector2D& Point : Points)
    {
        // These vertices are converted to window coordinates here, unlike the line points, which
        // go into the pool unconverted.
        ElementList.Points.Add(Geometry.LocalToWindow(Point));
        ElementList.VertexColors.Add(VertexColor);
    }
    for (int32 Index = 2; Index < Points.Num(); ++Index)
    {
        // Indices count from the element's own first point, not from the start of the pool.
        ElementList.Indices.Add(0);
        ElementList.Indices.Add(static_cast<uint32>(Index - 1));
        ElementList.Indices.Add(static_cast<uint32>(Index));
    }
}

void FRZ_WorldDebugPainter::DrawText(const FVector2D& Position, const FString& Text, const FLinearColor& Color)
{
    FRZ_WorldDebugDrawElement& Element = AddElement(ERZ_WorldDebugDrawKind::Text, ERZ_WorldDebugBrush::None, Color);
    Element.Position = Position;
    // The measured size is stored with the element, while the string itself goes into the text
    // pool.
    Element.Size = Metrics.Measure(Text, RZWorldDebugPaint::FontSize);
    Element.TextIndex = ElementList.Texts.Add(Text);
    Element.FontSize = RZWorldDebugPaint::FontSize;
}

// Queues a label if its position is inside the view, edges included, and it can still be among the
// first MaxLabels after sorting.
void FRZ_WorldDebugPainter::AddLabel(const FVector2D& Position, const FString& Text, const FLinearColor& Color, int32 Priority,
                                     const TOptional<FVector2D>& Anchor)
{
    const FVector2D View = ViewSize();
    if (!(Position.X >= 0.0 && Position.X <= View.X && Position.Y >= 0.0 && Position.Y <= View.Y)) return;
    int32 Ahead = 0;
    int32 Slot = INDEX_NONE;
    // Ahead counts the queued labels that will sort before this one; equal priority counts because
    // the later sort is stable. Once MaxLabels are queued at priority 2, a new label of priority 1
    // or 2 is refused, but one of priority 3 still enters.
    for (int32 Index = 0; Index < QueuedPriorities.Num(); ++Index)
    {
        if (QueuedPriorities[Index] >= Priority) Ahead += QueuedCounts[Index];
        if (QueuedPriorities[Index] == Priority) Slot = Index;
    }
    if (Ahead >= RZWorldDebugPaint::MaxLabels) return;
    // Each distinct priority gets one counter, so the scan above stays short however many labels
    // are queued.
    if (Slot == INDEX_NONE)
    {
        Slot = QueuedPriorities.Add(Priority);
        QueuedCounts.Add(0);
    }
    ++QueuedCounts[Slot];
    FRZ_WorldDebugLabelRecord& Record = Labels.AddDefaulted_GetRef();
    Record.Position = Position;
    Record.Text = Text;
    Record.Color = Color;
    Record.Priority = Priority;
    Record.Anchor = Anchor;
}

// Maps shape coordinates to drawing coordinates: with origin (100, 50) and scale 8, the point
// (0.5, -1) becomes (104, 42).
void FRZ_WorldDebugPolyline::operator()(std::initializer_list<FVector2D> LocalPoints) const
{
    const int32 First = Painter.ElementList.Points.Num();
    FVector2D* Out = Painter.GrowPoints(static_cast<int32>(LocalPoints.size()));
    for (const FVector2D& Point : LocalPoints) *Out++ = Origin + Point * Scale;
    Painter.AddLinesElement(First, static_cast<int32>(LocalPoints.size()), Tint, Thickness);
}

FRZ_WorldDebugPolyline DrawWorldDebugPolyline(FRZ_WorldDebugPainter& Painter, const FVector2D& Origin, double Scale,
                                              const FLinearColor& Tint, float Thickness)
{
    // The result refers to the painter, so use it only while the painter lives.
    return FRZ_WorldDebugPolyline{Painter, Origin, Scale, Tint, Thickness};
}

// Places labels greedily, highest priority first, each in the first free spot among a fixed list
// of candidates.
void PaintWorldDebugLabels(FRZ_WorldDebugPainter& Painter)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_Labels");
    using namespace RZWorldDebugPaint;
    TArray<FRZ_WorldDebugLabelRecord>& Labels = Painter.Labels;
    Labels.StableSort([](const FRZ_WorldDebugLabelRecord& A, const FRZ_WorldDebugLabelRecord& B) { return A.Priority > B.Priority; });
    // A copy, so placed labels do not end up among the painter's own obstacles.
    TArray<FBox2D> Occupied = Painter.LabelObstacles;
    Painter.LayerId += 1;

    const FVector2D View = Painter.ViewSize();
    const int32 Count = std::min(Labels.Num(), MaxLabels);
    for (int32 LabelIndex = 0; LabelIndex < Count; ++LabelIndex)
    {
        const FRZ_WorldDebugLabelRecord& Label = Labels[LabelIndex];
        const FString Text = WrapLabelText(Label.Text);
        const FVector2D TextSize = Painter.Metrics.Measure(Text, FontSize);
        const FVector2D Box(TextSize.X + 10.0, TextSize.Y + 5.0);
        // Also guarantees that the clamping below has a valid range, since it needs 2 px on both
        // sides of the box.
        if (View.X < Box.X + 4.0 || View.Y < Box.Y + 4.0) continue;
        const FVector2D Anchor = Label.Anchor.IsSet() ? Label.Anchor.GetValue() : Label.Position;

        bool bPlaced = false;
        FVector2D Corner(0.0, 0.0);
        for (int32 Candidate = 0; Candidate < LabelCandidates && !bPlaced; ++Candidate)
        {
            // Candidates come in pairs that share a row: the even one starts at the label
            // position, the odd one lies left of the anchor. Successive pairs use rows 0, +1, -1,
            // +2, -2 and so on.
            const int32 K = Candidate / 2;
            const int32 Rows = (K + 1) / 2;
            const double Sign = (K % 2 == 1) ? 1.0 : -1.0;
            double Y = Label.Position.Y + Sign * Rows * (Box.Y + 4.0);
            double X = (Candidate % 2 == 0) ? Label.Position.X : Anchor.X - Box.X - 12.0;
            X = std::max(std::min(X, View.X - Box.X - 2.0), 2.0);
            Y = std::max(std::min(Y, View.Y - Box.Y - 2.0), 2.0);
            // The 2 px border is stored with the box, so two neighbouring labels keep about 4 px
            // between them.
            const FBox2D Taken(FVector2D(X - 2.0, Y - 2.0), FVector2D(X + Box.X + 2.0, Y + Box.Y + 2.0));
            bool bFree = true;
            for (const FBox2D& Other : Occupied)
            {
                if (Taken.Intersect(Other))
                {
                    bFree = false;
                    break;
                }
            }
            if (!bFree) continue;
            Occupied.Add(Taken);
            Corner = FVector2D(X, Y);
            bPlaced = true;
        }
        // A label without a free spot is dropped, and none from beyond Count takes its place.
        if (!bPlaced) continue;

        const FBox2D LabelBox(Corner, Corner + Box);
        const FVector2D Nearest = LabelBox.GetClosestPointTo(Anchor);
        // 64 is 8 px squared: a leader line appears only when the label ended up more than 8 px
        // from its anchor.
        if (FVector2D::DistSquared(Nearest, Anchor) > 64.0)
        {
            FLinearColor LeaderColor = Label.Color;
            LeaderColor.A = 0.4f;
            Painter.DrawLines({Anchor, Nearest}, LeaderColor, 1.f);
        }
        // Shadow, background and text share one layer, so the order of these calls is their only
        // order.
        if (Painter.bDetailed) Painter.DrawRect(FVector2D(Corner.X + 1.0, Corner.Y + 2.0), Box, PainterLabelShadow);
        Painter.DrawRect(Corner, Box, PainterLabelBackground);
        Painter.DrawText(FVector2D(Corner.X + 5.0, Corner.Y + 2.0), Text, Label.Color);
    }
}
