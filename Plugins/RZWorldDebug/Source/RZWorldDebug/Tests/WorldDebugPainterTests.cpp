// The map painter: what each primitive records, the culling and the capped counts, and label placement.

#include "Map/RZ_WorldDebugPainter.h"
#include "WorldDebugPaintedElements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using EKind = ERZ_WorldDebugDrawKind;
const FLinearColor Red(1.f, 0.f, 0.f, 1.f);

// Member order matters: the painter is built from the geometry and the list, so both must be
// declared before it. The painter goes on writing to this very list, so a copied fixture would not
// have a painter for its own list.
struct FPaintFixture
{
    FRZ_WorldDebugGeometry Geometry;
    FRZ_WorldDebugDrawList List;
    FRZ_WorldDebugPainter Painter;

    // With offset 0 and scale 1, local and window coordinates are the same, so tests can compare
    // recorded points with the values they passed in.
    explicit FPaintFixture(FVector2D Size = FVector2D(800.0, 600.0))
        : Geometry{Size, FVector2D(0.0, 0.0), 1.0}, Painter(Geometry, List)
    {
    }
    // Repeated calls return the same array while the list is unchanged, so pointers taken from one
    // call stay good in the next. Painting more and calling again replaces the contents.
    const TArray<FPaintedElement>& Elements() const { return PaintedOf(List); }
    int32 CountOf(EKind Kind) const
    {
        int32 Count = 0;
        for (const FPaintedElement& Element : PaintedOf(List)) Count += Element.Kind == Kind ? 1 : 0;
        return Count;
    }
};
}

TEST(WorldDebugPainter, CountsClampBeforeTheyAreConverted)
{
    const double Inf = std::numeric_limits<double>::infinity();
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    struct FCase { double Length; int32 Dashes; };
    // One dash is counted for each started 12 px, so 12 gives 1 and 13 gives 2. 5000 would give
    // 417 and is cut to 256. The limit must come before the conversion, since turning 1e300,
    // infinity or NaN into an int32 is undefined in C++.
    for (const FCase& Case : {FCase{0.0, 1}, FCase{12.0, 1}, FCase{13.0, 2}, FCase{5000.0, 256}, FCase{1e12, 256},
                              FCase{1e300, 256}, FCase{Inf, 256}, FCase{NaN, 1}, FCase{-5.0, 1}})
        EXPECT_EQ(RZWorldDebugPaint::DashCount(Case.Length), Case.Dashes) << "length " << Case.Length;
    struct FArcCase { double Radius; int32 Segments; };
    // Between the limits of 8 and 96 the count grows with the radius: 20 px gives 12 segments. NaN
    // falls to the lower limit and infinity to the upper one.
    for (const FArcCase& Case : {FArcCase{2.0, 8}, FArcCase{20.0, 12}, FArcCase{500.0, 96}, FArcCase{1e12, 96},
                                 FArcCase{1e300, 96}, FArcCase{Inf, 96}, FArcCase{NaN, 8}, FArcCase{0.0, 8}})
        EXPECT_EQ(RZWorldDebugPaint::ArcSegmentCount(Case.Radius), Case.Segments) << "radius " << Case.Radius;
}

TEST(WorldDebugPainter, DashedLinesCoverFiftyFivePercentOfEachPeriod)
{
    {
        FPaintFixture Paint;
        Paint.Painter.DrawDashedLine(FVector2D(10, 10), FVector2D(10, 10), Red, 1.f);
        ASSERT_EQ(Paint.Elements().Num(), 1) << "a line of length 0 draws one dash of zero length";
        EXPECT_EQ(Paint.Elements()[0].Points[0], Paint.Elements()[0].Points[1]);
    }
    {
        // The view is wider than the line, so culling and clipping play no part in the count.
        FPaintFixture Paint(FVector2D(6000.0, 100.0));
        Paint.Painter.LayerId = 7;
        Paint.Painter.DrawDashedLine(FVector2D(0, 50), FVector2D(5000, 50), Red, 2.f);
        ASSERT_EQ(Paint.Elements().Num(), 256);
        for (const FPaintedElement& Dash : Paint.Elements())
        {
            ASSERT_EQ(Dash.Points.Num(), 2);
            // 256 dashes over 5000 px make a period of about 19.53 px, of which 0.55, about 10.74
            // px, is drawn.
            EXPECT_NEAR(FVector2D::Distance(Dash.Points[0], Dash.Points[1]), 0.55 * 5000.0 / 256.0, 1e-9);
            EXPECT_EQ(Dash.LayerId, 7u);
            EXPECT_FLOAT_EQ(Dash.Thickness, 2.f);
            EXPECT_TRUE(Dash.bAntialias);
            EXPECT_EQ(Dash.Clip, FBox2D(FVector2D(0, 0), FVector2D(6000, 100)));
        }
        // The second dash starts one whole period in, so the gap follows its dash and the line
        // begins with a drawn part.
        EXPECT_NEAR(Paint.Elements()[1].Points[0].X, 5000.0 / 256.0, 1e-9);
    }
    {
        // A huge finite length: the count is capped, not overflowed.
        FPaintFixture Paint;
        // The count comes from the full length, not from the part inside the view, which is only
        // 800 px wide.
        Paint.Painter.DrawDashedLine(FVector2D(10, 10), FVector2D(1e30, 10), Red, 1.f);
        EXPECT_EQ(Paint.Elements().Num(), 256);
    }
    struct FCull { FVector2D From, To; bool bDrawn; };
    // The margin around the view allows for the line's thickness: with 2 px, an end at x = -1.5 is
    // still drawn and one at -3 is not. The last case has both ends outside but crosses the view,
    // so testing the ends alone would lose it.
    for (const FCull& Case : {FCull{{-5, 10}, {-3, 20}, false}, FCull{{-1.5, 10}, {-3, 20}, true}, FCull{{803, 10}, {805, 20}, false},
                              FCull{{10, -4}, {20, -3}, false}, FCull{{10, 603}, {20, 700}, false}, FCull{{-50, -50}, {900, 700}, true}})
    {
        FPaintFixture Paint;
        Paint.Painter.DrawDashedLine(Case.From, Case.To, Red, 2.f);
        EXPECT_EQ(Paint.Elements().Num() > 0, Case.bDrawn) << Case.From.X << "," << Case.From.Y;
    }
}

TEST(WorldDebugPainter, ArcsHaveTheirSegmentsDashesAndCulling)
{
    {
        FPaintFixture Paint;
        Paint.Painter.DrawArc(FVector2D(100, 100), 2.0, Red, 1.f, false);
        ASSERT_EQ(Paint.Elements().Num(), 1);
        // An arc of n segments has n + 1 points, because the closing point is recorded as well.
        EXPECT_EQ(Paint.Elements()[0].Points.Num(), 9) << "radius 2: 8 segments";
        EXPECT_NEAR(Paint.Elements()[0].Points[0].X, 102.0, 1e-9);
        // The closing point is computed from the angle of a full turn, so it may differ from the
        // start by rounding; hence the wider tolerance.
        EXPECT_NEAR(FVector2D::Distance(Paint.Elements()[0].Points[8], Paint.Elements()[0].Points[0]), 0.0, 1e-5);
        // Point 2 of 8 segments is at 90 degrees. Y grows downwards, so it lies at 100 + 2 and
        // arcs run clockwise on screen.
        EXPECT_NEAR(Paint.Elements()[0].Points[2].Y, 102.0, 1e-6) << "a quarter turn points down";
    }
    {
        FPaintFixture Paint;
        // The view's corners are exactly 500 px from its centre (400 and 300 along the axes), so
        // this ring just touches them and is not culled.
        Paint.Painter.DrawArc(FVector2D(400, 300), 500.0, Red, 1.f, false);
        ASSERT_EQ(Paint.Elements().Num(), 1);
        EXPECT_EQ(Paint.Elements()[0].Points.Num(), 97) << "radius 500: 96 segments";
    }
    {
        // Dashed, 8 segments: points 0-2 and 4-6 drawn, the last lone point not.
        FPaintFixture Paint;
        Paint.Painter.DrawArc(FVector2D(100, 100), 2.0, Red, 1.f, true);
        ASSERT_EQ(Paint.Elements().Num(), 2);
        EXPECT_EQ(Paint.Elements()[0].Points.Num(), 3);
        EXPECT_EQ(Paint.Elements()[1].Points.Num(), 3);
        // Point 4 of 8 is at half a turn, so the dash begins at 100 - 2 = 98.
        EXPECT_NEAR(Paint.Elements()[1].Points[0].X, 98.0, 1e-9) << "the second dash starts half way round";
    }
    {
        // Dashed, 12 segments: dashes at 0-2, 4-6, 8-10; point 12 alone is left.
        FPaintFixture Paint;
        Paint.Painter.DrawArc(FVector2D(100, 100), 20.0, Red, 1.f, true);
        EXPECT_EQ(Paint.Elements().Num(), 3);
    }
    {
        // A half arc from π: the upper half.
        FPaintFixture Paint;
        // The last two arguments are the start angle and the sweep. From π to 2π the sine is
        // negative or zero, and with y growing downwards that is the half above the centre.
        Paint.Painter.DrawArc(FVector2D(100, 100), 10.0, Red, 1.f, false, 3.14159265358979, 3.14159265358979);
        ASSERT_EQ(Paint.Elements().Num(), 1);
        for (const FVector2D& Point : Paint.Elements()[0].Points) EXPECT_LE(Point.Y, 100.0 + 1e-9);
    }
    struct FCull { FVector2D Centre; double Radius; bool bDrawn; const char* What; };
    // The corners are 500 px from the centre, so a ring of 499 still crosses the view while one of
    // 1000 encloses it. From x = -30, a radius of 25 reaches only -5, but 29.5 reaches -0.5,
    // within the line's thickness. At 1e300 a squared distance would overflow a double, and the
    // answers must still hold.
    for (const FCull& Case : {FCull{{400, 300}, 1000.0, false, "the view lies in the hole of the ring"},
                              FCull{{400, 300}, 499.0, true, "the ring crosses the view's corners"},
                              FCull{{-30, 300}, 25.0, false, "left of the view by more than radius and thickness"},
                              FCull{{-30, 300}, 29.5, true, "within radius and thickness of the view"},
                              FCull{{400, 300}, 1e300, false, "a huge ring around the view"},
                              FCull{{-1e300, 300}, 1e300, true, "a huge ring through the view"}})
    {
        FPaintFixture Paint;
        Paint.Painter.DrawArc(Case.Centre, Case.Radius, Red, 1.f, false);
        EXPECT_EQ(Paint.Elements().Num() > 0, Case.bDrawn) << Case.What;
    }
}

TEST(WorldDebugPainter, BoxesOutlinesDiscsCrosshairsAndTexts)
{
    FPaintFixture Paint;
    Paint.Painter.LayerId = 3;
    Paint.Painter.DrawRect(FVector2D(1, 2), FVector2D(3, 4), Red);
    Paint.Painter.DrawRectOutline(FVector2D(10, 20), FVector2D(30, 40), Red, 2.f);
    Paint.Painter.DrawDisc(FVector2D(50, 60), 5.0, Red);
    Paint.Painter.DrawText(FVector2D(7, 8), TEXT("abc"), Red);
    Paint.Painter.DrawCrosshairCircle(FVector2D(100, 100), 10.0, Red, false, 1.f);
    // Everything is drawn before this reference is taken, because a later paint would change the
    // array it refers to.
    const TArray<FPaintedElement>& E = Paint.Elements();
    ASSERT_EQ(E.Num(), 4 + 2 + 2) << "a dashed circle of 8 segments is two dashes, then the cross's two lines";

    EXPECT_EQ(E[0].Kind, EKind::Box);
    EXPECT_EQ(E[0].Brush, ERZ_WorldDebugBrush::White);
    EXPECT_EQ(E[0].Position, FVector2D(1, 2));
    EXPECT_EQ(E[0].Size, FVector2D(3, 4));
    EXPECT_EQ(E[0].Tint, Red);

    EXPECT_EQ(E[1].Kind, EKind::Lines);
    // An outline is one polyline of five points; the first corner is repeated to close it.
    const TArray<FVector2D> Outline{FVector2D(10, 20), FVector2D(40, 20), FVector2D(40, 60), FVector2D(10, 60), FVector2D(10, 20)};
    EXPECT_EQ(E[1].Points, Outline);

    EXPECT_EQ(E[2].Brush, ERZ_WorldDebugBrush::Disc);
    // A disc is recorded as a box with a round brush: its position is the centre minus the radius,
    // and its size is twice the radius.
    EXPECT_EQ(E[2].Position, FVector2D(45, 55));
    EXPECT_EQ(E[2].Size, FVector2D(10, 10));

    EXPECT_EQ(E[3].Kind, EKind::Text);
    EXPECT_EQ(E[3].Text, TEXT("abc"));
    EXPECT_EQ(E[3].FontSize, 9);
    // Text carries its measured size, taken at the same font size of 9 that DrawText used when
    // none was given.
    EXPECT_EQ(E[3].Size, FRZ_WorldDebugFixedTextMetrics::Get().Measure(TEXT("abc"), 9));

    // The arms of the cross reach 0.4 of the radius, so 4 px to each side for a radius of 10.
    const TArray<FVector2D> Horizontal{FVector2D(96, 100), FVector2D(104, 100)};
    const TArray<FVector2D> Vertical{FVector2D(100, 96), FVector2D(100, 104)};
    EXPECT_EQ(E[6].Points, Horizontal);
    EXPECT_EQ(E[7].Points, Vertical);
    for (const FPaintedElement& Element : E) EXPECT_EQ(Element.LayerId, 3u);
}

TEST(WorldDebugPainter, TheFixedMetricMeasuresTheLongestLineInCharactersAndCountsEveryLine)
{
    // The number of lines is the number of breaks plus one, so a trailing break adds a line of 12
    // px. The accented text is five bytes in UTF-8 but three characters, so its width is 3 * 6 =
    // 18.
    struct FCase
    {
        const char* Name;
        FString Text;
        FVector2D Size;
    };
    // 0.75 of 8 px per character, 12 px per line.
    const FCase Cases[] = {
        {"empty", TEXT(""), FVector2D(0.0, 12.0)},
        {"one line", TEXT("abcd"), FVector2D(24.0, 12.0)},
        {"longest of two", TEXT("ab\ncdef"), FVector2D(24.0, 24.0)},
        {"longest first", TEXT("abcdef\nab\nc"), FVector2D(36.0, 36.0)},
        {"trailing break", TEXT("ab\n"), FVector2D(12.0, 24.0)},
        {"empty lines", TEXT("\n\n"), FVector2D(0.0, 36.0)},
        {"characters, not bytes", FString(reinterpret_cast<const char*>(u8"\u00e9t\u00e9")), FVector2D(18.0, 12.0)},
    };
    for (const FCase& Case : Cases)
    {
        // Exact comparison works because 0.75 * 8 = 6 and the line height of 12 have exact binary
        // values.
        EXPECT_EQ(FRZ_WorldDebugFixedTextMetrics::Get().Measure(Case.Text, 8), Case.Size) << Case.Name;
    }
}

TEST(WorldDebugPainter, PolygonFillsAreTriangleFansInWindowSpace)
{
    FRZ_WorldDebugGeometry Geometry{FVector2D(100, 100), FVector2D(20, 30), 2.0};
    FRZ_WorldDebugDrawList List;
    FRZ_WorldDebugPainter Painter(Geometry, List);
    Painter.DrawPolygonFill({FVector2D(0, 0), FVector2D(10, 0), FVector2D(10, 10), FVector2D(0, 10), FVector2D(-5, 5)}, Red);
    ASSERT_EQ(PaintedOf(List).Num(), 1);
    // Fan refers to the kept copy of the list, so it is read in full before anything more is
    // drawn.
    const FPaintedElement& Fan = PaintedOf(List)[0];
    EXPECT_EQ(Fan.Kind, EKind::CustomVerts);
    EXPECT_EQ(Fan.Brush, ERZ_WorldDebugBrush::White);
    // Every triangle starts at point 0, so n points give n - 2 triangles: five points make three
    // triangles and nine indices. Such a fan fills a convex outline correctly, but not every
    // concave one.
    const TArray<uint32> Indices{0, 1, 2, 0, 2, 3, 0, 3, 4};
    EXPECT_EQ(Fan.Indices, Indices);
    ASSERT_EQ(Fan.Points.Num(), 5);
    EXPECT_EQ(Fan.Points[2], FVector2D(40, 50)) << "local (10, 10) through scale 2 and offset (20, 30)";
    ASSERT_EQ(Fan.VertexColors.Num(), 5);
    // The argument false means that no sRGB curve is applied when the linear colour is turned into
    // bytes.
    EXPECT_EQ(Fan.VertexColors[0], Red.ToFColor(false));
    // The view's size is local too: 100 * 2 added to the offset (20, 30) gives the far corner
    // (220, 230).
    EXPECT_EQ(Fan.Clip, FBox2D(FVector2D(20, 30), FVector2D(220, 230)));

    Painter.DrawPolygonFill({FVector2D(0, 0), FVector2D(10, 0)}, Red);
    Painter.DrawPolygonFill({FVector2D(0, 0), FVector2D(10, 0), FVector2D(10, 10)}, FLinearColor(1.f, 0.f, 0.f, 0.f));
    EXPECT_EQ(PaintedOf(List).Num(), 1) << "fewer than three points or a clear colour draw nothing";
}

TEST(WorldDebugPainter, LabelsOutsideTheViewAreNotQueued)
{
    struct FCase { FVector2D Position; bool bQueued; };
    // The position alone decides, and all edges count as inside. A label at (800, 600) is queued
    // although a box starting there would not fit; finding room is left to the placement.
    for (const FCase& Case : {FCase{{0, 0}, true}, FCase{{800, 600}, true}, FCase{{-0.01, 10}, false}, FCase{{800.01, 10}, false},
                              FCase{{10, -0.01}, false}, FCase{{10, 600.01}, false}})
    {
        FPaintFixture Paint;
        Paint.Painter.AddLabel(Case.Position, TEXT("Label"), Red, 0, FVector2D(1, 2));
        // This has to be a fatal check, since the lines below read Labels[0].
        ASSERT_EQ(Paint.Painter.Labels.Num(), Case.bQueued ? 1 : 0) << Case.Position.X << "," << Case.Position.Y;
        if (!Case.bQueued) continue;
        EXPECT_EQ(Paint.Painter.Labels[0].Text, TEXT("Label"));
        EXPECT_EQ(Paint.Painter.Labels[0].Anchor.GetValue(), FVector2D(1, 2));
    }
}

TEST(WorldDebugPainter, LabelTextsWrapAtSeparatorsOrThirtySixCharacters)
{
    struct FCase { FString Text; FString Wrapped; };
    const FString Letters37(TEXT("abcdefghijklmnopqrstuvwxyzABCDEFGHIJK"));
    // A separator stays at the end of the line it closes. One that comes too early is passed over:
    // the underscore as character 21 is used, but the space as character 16 is not, and that text
    // is cut hard at 36. In the last case the final space within the limit is character 35, so the
    // line ends there.
    for (const FCase& Case : {FCase{TEXT("short label"), TEXT("short label")},
                              FCase{Letters37, Letters37.Left(36) + TEXT("\n") + Letters37.Mid(36)},
                              FCase{TEXT("abcdefghijklmnopqrst_uvwxyzABCDEFGHIJKLMNOPQR"), TEXT("abcdefghijklmnopqrst_\nuvwxyzABCDEFGHIJKLMNOPQR")},
                              FCase{TEXT("abcdefghijklmno pqrstuvwxyzABCDEFGHIJKLMNOPQ"), TEXT("abcdefghijklmno pqrstuvwxyzABCDEFGHI\nJKLMNOPQ")},
                              FCase{TEXT("aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii"), TEXT("aaaa bbbb cccc dddd eeee ffff gggg \nhhhh iiii")}})
        EXPECT_STREQ(*RZWorldDebugPaint::WrapLabelText(Case.Text), *Case.Wrapped);
}

namespace
{
// Corner is the top left of the background box, not of the text, which is set further in.
struct FPlacedLabel
{
    FVector2D Corner;
    bool bShadow = false;
    bool bLeader = false;
};
// The labels a paint drew, in order: each is [leader line], [shadow], background box, text.
TArray<FPlacedLabel> PlacedLabels(const TArray<FPaintedElement>& Elements)
{
    TArray<FPlacedLabel> Placed;
    FPlacedLabel Current;
    for (const FPaintedElement& Element : Elements)
    {
        // Pieces are gathered until the text arrives, as the text is the last element of its
        // label. A shadow is told from the background only by its alpha below 0.7. The list must
        // hold nothing but labels, or a stray line would pass for the next label's leader.
        if (Element.Kind == EKind::Lines) Current.bLeader = true;
        else if (Element.Kind == EKind::Box && Element.Tint.A < 0.7f) Current.bShadow = true;
        else if (Element.Kind == EKind::Box) Current.Corner = Element.Position;
        else if (Element.Kind == EKind::Text)
        {
            Placed.Add(Current);
            Current = FPlacedLabel();
        }
    }
    return Placed;
}
}

TEST(WorldDebugPainter, LabelsArePlacedWithoutOverlap)
{
    FPaintFixture Paint;
    Paint.Painter.LayerId = 4;
    const FLinearColor Green(0.f, 1.f, 0.f, 1.f);
    Paint.Painter.AddLabel(FVector2D(300, 200), TEXT("First"), Green, 0);
    Paint.Painter.AddLabel(FVector2D(300, 200), TEXT("Second"), Green, 0);
    // Placement happens here, not in AddLabel. With equal priority, the label queued first gets
    // the spot.
    PaintWorldDebugLabels(Paint.Painter);
    const TArray<FPlacedLabel> Placed = PlacedLabels(Paint.Elements());
    ASSERT_EQ(Placed.Num(), 2);
    EXPECT_EQ(Placed[0].Corner, FVector2D(300, 200)) << "a free preferred box is taken as it is";
    EXPECT_FALSE(Placed[0].bLeader);
    EXPECT_TRUE(Placed[0].bShadow);
    // The box is 10 px wider than the text. "Second" has 6 characters of 6.75 px, so 40.5 + 10 =
    // 50.5, and with a gap of 12 the corner lands at x = 237.5.
    const double SecondWidth = FRZ_WorldDebugFixedTextMetrics::Get().Measure(TEXT("Second"), 9).X + 10.0;
    EXPECT_EQ(Placed[1].Corner, FVector2D(300 - SecondWidth - 12.0, 200)) << "the same spot taken: left of it";
    EXPECT_TRUE(Placed[1].bLeader);
    for (const FPaintedElement& Element : Paint.Elements()) EXPECT_EQ(Element.LayerId, 5u);
    // Labels go one layer above what was drawn before, and the painter stays on that layer
    // afterwards.
    EXPECT_EQ(Paint.Painter.LayerId, 5u);

    const FPaintedElement* Text = nullptr;
    const FPaintedElement* Leader = nullptr;
    for (const FPaintedElement& Element : Paint.Elements())
    {
        // Text keeps the first match, which belongs to "First", while the only leader belongs to
        // "Second".
        if (Element.Kind == EKind::Text && !Text) Text = &Element;
        if (Element.Kind == EKind::Lines) Leader = &Element;
    }
    ASSERT_TRUE(Text && Leader);
    // The text is set 5 px in from the left of its box and 2 px down.
    EXPECT_EQ(Text->Position, FVector2D(305, 202));
    EXPECT_EQ(Text->Tint, Green);
    EXPECT_FLOAT_EQ(Leader->Tint.A, 0.4f);
    EXPECT_EQ(Leader->Points[0], FVector2D(300, 200));
    // The leader starts at the wanted position and ends on the right edge of the box, which stops
    // 12 px short of x = 300.
    EXPECT_EQ(Leader->Points[1], FVector2D(300 - 12.0, 200)) << "to the box's nearest point";
}

TEST(WorldDebugPainter, LabelsFollowPriorityObstaclesAndTheCap)
{
    {
        // The higher priority takes the spot though it was queued later; an obstacle pushes a label away.
        FPaintFixture Paint;
        Paint.Painter.bDetailed = false;
        Paint.Painter.AddLabel(FVector2D(300, 200), TEXT("Low"), Red, 1);
        Paint.Painter.AddLabel(FVector2D(300, 200), TEXT("High"), Red, 5);
        // Obstacles are read when the labels are placed, so they may be added before or after a
        // label is queued, but not after the paint call.
        Paint.Painter.LabelObstacles.Add(FBox2D(FVector2D(500, 100), FVector2D(600, 150)));
        Paint.Painter.AddLabel(FVector2D(520, 120), TEXT("Blocked"), Red, 0);
        PaintWorldDebugLabels(Paint.Painter);
        TArray<FString> Texts;
        for (const FPaintedElement& Element : Paint.Elements())
            if (Element.Kind == EKind::Text) Texts.Add(Element.Text);
        ASSERT_EQ(Texts.Num(), 3);
        EXPECT_EQ(Texts[0], TEXT("High"));
        const TArray<FPlacedLabel> Placed = PlacedLabels(Paint.Elements());
        for (const FPlacedLabel& Label : Placed) EXPECT_FALSE(Label.bShadow) << "no shadows when not detailed";
        const FBox2D Obstacle(FVector2D(500, 100), FVector2D(600, 150));
        // Labels are drawn in order of priority, 5, 1, 0, so index 2 is "Blocked".
        EXPECT_FALSE(FBox2D(Placed[2].Corner, Placed[2].Corner + FVector2D(10, 10)).Intersect(Obstacle));
    }
    {
        // 257 labels in a wide view with room for all: the 257th is never drawn.
        FPaintFixture Paint(FVector2D(20000.0, 20000.0));
        // Sixteen to a row at 1000 px apart, no two labels compete for room. Index 256 falls at
        // (100, 16100), still inside the view, so only the limit can drop it; with equal
        // priorities the last one queued loses.
        for (int32 Index = 0; Index < 257; ++Index)
            Paint.Painter.AddLabel(FVector2D(100.0 + (Index % 16) * 1000.0, 100.0 + (Index / 16) * 1000.0),
                                   FString::Printf(TEXT("L%d"), Index), Red, 0);
        PaintWorldDebugLabels(Paint.Painter);
        int32 Texts = 0;
        bool bLastDrawn = false;
        for (const FPaintedElement& Element : Paint.Elements())
        {
            Texts += Element.Kind == EKind::Text ? 1 : 0;
            bLastDrawn |= Element.Kind == EKind::Text && Element.Text.Equals(TEXT("L256"));
        }
        EXPECT_EQ(Texts, 256);
        EXPECT_FALSE(bLastDrawn);
    }
    {
        // A view too small for the box draws nothing; a label with no free candidate is skipped.
        FPaintFixture Tiny(FVector2D(20.0, 20.0));
        // "Too wide" needs 8 * 6.75 + 10 = 64 px, more than three times the width of this view.
        Tiny.Painter.AddLabel(FVector2D(5, 5), TEXT("Too wide"), Red, 0);
        PaintWorldDebugLabels(Tiny.Painter);
        EXPECT_EQ(Tiny.Elements().Num(), 0);
        FPaintFixture Full;
        // The obstacle covers the whole view with room to spare, so every position inside it
        // collides. The label must then leave nothing behind, not even a leader or a shadow.
        Full.Painter.LabelObstacles.Add(FBox2D(FVector2D(-10, -10), FVector2D(900, 700)));
        Full.Painter.AddLabel(FVector2D(300, 200), TEXT("Nowhere"), Red, 0);
        PaintWorldDebugLabels(Full.Painter);
        EXPECT_EQ(Full.Elements().Num(), 0);
    }
}

TEST(WorldDebugPainter, ElementsTileTheListsPoolsBackToBackWithNothingLeftOver)
{
    // Dashed arcs take the points of their gaps back off the pool; every other primitive adds exactly
    // its own run. Whatever was drawn, the runs cover the pools in recording order without gaps.
    const auto Drawings = {
        +[](FRZ_WorldDebugPainter& P) { P.DrawArc(FVector2D(100, 100), 30.0, Red, 1.f, true); },
        +[](FRZ_WorldDebugPainter& P) { P.DrawArc(FVector2D(100, 100), 2.0, Red, 1.f, true, 0.3, 1.0); },
        +[](FRZ_WorldDebugPainter& P) { P.DrawArc(FVector2D(100, 100), 400.0, Red, 1.f, false); },
        +[](FRZ_WorldDebugPainter& P) { P.DrawDashedLine(FVector2D(0, 0), FVector2D(300, 40), Red, 1.f); },
        +[](FRZ_WorldDebugPainter& P) { P.DrawCrosshairCircle(FVector2D(50, 50), 6.0, Red, false, 1.f); },
        +[](FRZ_WorldDebugPainter& P) { P.DrawPolygonFill({FVector2D(0, 0), FVector2D(9, 0), FVector2D(9, 9), FVector2D(0, 9)}, Red); },
        +[](FRZ_WorldDebugPainter& P) { P.DrawRectOutline(FVector2D(5, 5), FVector2D(20, 10), Red, 1.f); },
        +[](FRZ_WorldDebugPainter& P) { P.DrawLayerGlyph(FVector2D(60, 60), ERZ_WorldDebugLayer::Population, 8.0, Red, 1.f); },
        +[](FRZ_WorldDebugPainter& P) { P.DrawRect(FVector2D(1, 1), FVector2D(2, 2), Red); },
    };
    FRZ_WorldDebugGeometry Geometry{FVector2D(800, 600), FVector2D(0, 0), 1.0};
    FRZ_WorldDebugDrawList List;
    FRZ_WorldDebugPainter Painter(Geometry, List);
    // All drawings go through one painter into one list, so each must leave the pools ready for
    // the next. The plus before each lambda turns it into a plain function pointer, giving them
    // the single type that the list needs.
    for (const auto Draw : Drawings) Draw(Painter);
    int32 Points = 0;
    int32 Colours = 0;
    int32 Indices = 0;
    for (const FRZ_WorldDebugDrawElement& Element : List.Elements)
    {
        if (Element.Kind == EKind::Box || Element.Kind == EKind::Text) continue;
        // Points is the running end of the runs seen so far. A run that starts later reveals a
        // gap, and one that starts earlier an overlap.
        EXPECT_EQ(Element.FirstPoint, Points) << "element runs follow each other";
        Points += Element.NumPoints;
        // Only filled polygons use the colour and index pools, with one colour for each point.
        if (Element.Kind != EKind::CustomVerts) continue;
        EXPECT_EQ(Element.FirstColor, Colours);
        EXPECT_EQ(Element.FirstIndex, Indices);
        Colours += Element.NumPoints;
        Indices += Element.NumIndices;
    }
    // The loop cannot see points left behind after the last run; comparing the totals does.
    EXPECT_EQ(List.Points.Num(), Points) << "no point left in the pool that no element draws";
    EXPECT_EQ(List.VertexColors.Num(), Colours);
    EXPECT_EQ(List.Indices.Num(), Indices);
    // 30 px: 18 segments; dashes over segments 0-2, 4-6, 8-10, 12-14 and 16-18, three points each.
    EXPECT_EQ(PaintedOf(List)[0].Points.Num(), 3);
    // The first drawing fills elements 0 to 4. The fifth dash ends at point 18 of 18, a full turn,
    // which is back at (100 + 30, 100).
    EXPECT_NEAR(FVector2D::Distance(PaintedOf(List)[4].Points[2], FVector2D(130, 100)), 0.0, 1e-4) << "the last dash ends on the start";

    // Emptied, the list keeps nothing of the paint before.
    List.Reset();
    EXPECT_TRUE(List.Elements.IsEmpty() && List.Points.IsEmpty() && List.VertexColors.IsEmpty() && List.Indices.IsEmpty() && List.Clips.IsEmpty());
}

TEST(WorldDebugPainter, LabelsBeyondTheFirstTwoHundredFiftySixPlaceAsIfAllWereQueued)
{
    // Many more labels than are ever placed, of mixed priorities (later ones outranking earlier ones):
    // what AddLabel keeps places exactly as the whole queue does.
    FRZ_WorldDebugGeometry Geometry{FVector2D(6000.0, 6000.0), FVector2D(0.0, 0.0), 1.0};
    TArray<FRZ_WorldDebugLabelRecord> Everything;
    // A fixed seed with wrapping unsigned arithmetic gives the same 900 labels on every run, so a
    // failure can be repeated.
    uint32 Seed = 81;
    for (int32 Index = 0; Index < 900; ++Index)
    {
        Seed = Seed * 1664525u + 1013904223u;
        FRZ_WorldDebugLabelRecord& Record = Everything.AddDefaulted_GetRef();
        // Positions stay below 5800 in a view of 6000, so AddLabel turns none away and each box
        // has room to the right and below.
        Record.Position = FVector2D(static_cast<double>(Seed % 5800u), static_cast<double>((Seed / 5800u) % 5800u));
        Record.Text = FString::Printf(TEXT("Label %d"), Index);
        Record.Color = Red;
        // Two bits give priorities 0 to 3, and labels after index 700 get 2 to 5. Late labels
        // therefore have to displace earlier ones, and a queue that simply kept the first 256
        // would fail.
        Record.Priority = static_cast<int32>((Seed >> 7) % 4u) + (Index > 700 ? 2 : 0);
    }
    FRZ_WorldDebugDrawList Queued;
    FRZ_WorldDebugPainter ThroughAddLabel(Geometry, Queued);
    for (const FRZ_WorldDebugLabelRecord& Record : Everything)
    {
        ThroughAddLabel.AddLabel(Record.Position, Record.Text, Record.Color, Record.Priority);
    }
    PaintWorldDebugLabels(ThroughAddLabel);
    FRZ_WorldDebugDrawList Whole;
    FRZ_WorldDebugPainter AllAtOnce(Geometry, Whole);
    // Setting Labels directly goes around AddLabel, so the placement sees all 900 records and
    // serves as the reference.
    AllAtOnce.Labels = Everything;
    PaintWorldDebugLabels(AllAtOnce);

    // A label without a leader is three elements: shadow, background and text. The check makes
    // sure that the comparison below is not between two nearly empty lists.
    ASSERT_GT(PaintedOf(Whole).Num(), 3 * 200) << "most of the first 256 find room";
    // The kept copies are separate for each list, so both references are valid at once. Equality
    // covers order, text, colour, layer and every point, so one label placed differently is enough
    // to fail.
    EXPECT_TRUE(PaintedOf(Queued) == PaintedOf(Whole));
}
