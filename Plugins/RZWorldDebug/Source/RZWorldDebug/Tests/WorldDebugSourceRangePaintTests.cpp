// The source range stages: PCG generation and cleanup rings, location sources with their links to
// the focused location, and population sources with their circles, boxes, icons and requester links.

#include "Layers/RZ_WorldDebugLayers.h"
#include "WorldDebugMapPaintTestSupport.h"

#include <numbers>

namespace
{
using ELayer = ERZ_WorldDebugLayer;

// The rgb expected of the PCG rings. Each check gives WithAlphaOf its own alpha, because opacity
// is what varies between the cases.
const FLinearColor PCGRangeColor(0.65f, 0.39f, 0.68f, 1.f);

// Fixture that runs the source stages alone and lets a test look through what they drew. A test
// sets the view, entries and focus, calls PaintSources, then queries elements, Labels and
// EndLayer. Entry positions come out as the same numbers in pixels while radii are world units: a
// radius of 5000 is drawn 50 px wide, so one pixel stands for 100 units.
class FWorldDebugSourceRangePaintTest : public FWorldDebugMapPaintTest
{
protected:
    // Use the returned reference before adding another entry: entries sit in the frame's array,
    // and growing an array can move them.
    FRZ_WorldDebugEntry& AddPCGSource(const FString& Key, double X, double Y, double Radius, double OuterRadius)
    {
        FRZ_WorldDebugEntry& Source = Add(ELayer::PCG, Key, X, Y);
        Source.Radius = Radius;
        Source.OuterRadius = OuterRadius;
        return Source;
    }
    // Distance is compared with the focused location's LocationDistance to decide a match. It is
    // independent of Radius, which sets the circle's size.
    FRZ_WorldDebugEntry& AddLocationSource(const FString& Key, double X, double Y, double Radius, int32 Distance)
    {
        FRZ_WorldDebugEntry& Source = Add(ELayer::LocationSources, Key, X, Y);
        Source.Radius = Radius;
        Source.Location.LocationDistance = Distance;
        return Source;
    }
    // Leaves Radius and Extent alone, so a test that wants a spawn circle or a range box sets them
    // itself.
    FRZ_WorldDebugEntry& AddPopulationSource(const FString& Key, double X, double Y, const FString& Type)
    {
        FRZ_WorldDebugEntry& Source = Add(ELayer::PopulationSources, Key, X, Y);
        Source.Population.bPopulationSource = true;
        Source.Population.PopulationType = Type;
        return Source;
    }
    // Builds a new scene and painter from the session on each call, so a test can change an entry
    // or the selection and paint again. The queries then see the second run only: the player fade
    // test finds two rings after both paints, not four.
    void PaintSources()
    {
        FRZ_WorldDebugScene Scene = MakeScene();
        Scene.LayoutPoints(ViewSize);
        FRZ_WorldDebugPainter Painter = MakePainter();
        // The order fixes the layer numbers the tests use: PCG rings on 11, location sources on
        // 12, population sources on 13.
        Scene.PaintSourceRanges(Painter, ViewSize);
        Scene.PaintPopulationSources(*Session, Painter);
        // The painter is local, so its labels and last layer are copied out before it goes away.
        Labels = Painter.Labels;
        EndLayer = Painter.LayerId;
    }
    // The pointers refer to elements of the latest paint, so fetch them again after another
    // PaintSources.
    TArray<const FRZ_WorldDebugDrawElement*> LinesOn(uint32 Layer) const
    {
        return Where([Layer](const FRZ_WorldDebugDrawElement& E) { return E.Kind == EKind::Lines && E.LayerId == Layer; });
    }
    // Asks the marker style for the colour instead of repeating numbers, so these checks cover how
    // the fill is used and not which colour it is.
    FLinearColor PopulationFill(const FRZ_WorldDebugEntry& Entry) const
    {
        return GetWorldDebugMarkerStyle(*FindWorldDebugLayerDefinition(ELayer::PopulationSources), Entry).Fill;
    }

    TArray<FRZ_WorldDebugLabelRecord> Labels;
    uint32 EndLayer = 0;
};
}

TEST_F(FWorldDebugSourceRangePaintTest, APCGSourceDrawsItsCleanupRingOnlyWhenItDiffersFromItsGenerationRing)
{
    View->PCGRangeOpacity = 0.6;
    View->PCGRangeWidth = 1.5;
    AddPCGSource(TEXT("same"), 500, 500, 5000.0, 5000.0);
    PaintSources();
    EXPECT_EQ(EndLayer, 13u) << "PCG rings, location sources and population sources each raise the layer";
    TArray<const FRZ_WorldDebugDrawElement*> Rings = LinesOn(11);
    ASSERT_EQ(Rings.Num(), 1);
    // 30 segments need 31 points because the last point closes the ring. Radius 5000 is 50 px, so
    // the ring starts to the right of the source at x 500 + 50 = 550.
    EXPECT_EQ(Rings[0]->Points.Num(), 31) << "one solid ring of 30 segments at 50 px";
    EXPECT_TRUE(SamePaintPoint(Rings[0]->Points[0], FVector2D(550.0, 500.0)));
    EXPECT_TRUE(SamePaintColor(Rings[0]->Tint, WithAlphaOf(PCGRangeColor, 0.6)));
    EXPECT_FLOAT_EQ(Rings[0]->Thickness, 1.5f);

    // The only entry is edited in place; the next PaintSources picks it up. 8000 units become 80
    // px, hence the start at x 580.
    Session->CurrentFrame.Entries[0].OuterRadius = 8000.0;
    Select({TEXT("same")});
    PaintSources();
    Rings = LinesOn(11);
    // A dashed ring is many line elements, so only a lower bound is checked. The solid generation
    // ring comes after the dashes and is therefore the last element.
    ASSERT_GT(Rings.Num(), 2);
    EXPECT_TRUE(SamePaintPoint(Rings[0]->Points[0], FVector2D(580.0, 500.0))) << "the dashed cleanup ring first";
    EXPECT_TRUE(SamePaintColor(Rings[0]->Tint, WithAlphaOf(PCGRangeColor, 0.55)));
    EXPECT_FLOAT_EQ(Rings[0]->Thickness, 0.75f);
    EXPECT_FLOAT_EQ(Rings.Last()->Thickness, 2.5f) << "a selected ring is one pixel wider";
    ASSERT_EQ(Labels.Num(), 1);
    // The label sits 12 px right of and 18 px below the source at (500, 500).
    EXPECT_EQ(Labels[0].Position, FVector2D(512.0, 518.0));
    EXPECT_EQ(Labels[0].Priority, 2);
}

TEST_F(FWorldDebugSourceRangePaintTest, PCGRangesOfOtherPlayersFadeWhileAPlayerIsInFocus)
{
    View->PCGRangeOpacity = 0.6;
    Add(ELayer::Clients, TEXT("player:1"), 100, 100);
    // The parent differs from the client's key in case only, and must still count as the same
    // player. An outer radius of 0 adds no cleanup ring, so each source gives exactly one element.
    AddPCGSource(TEXT("mine"), 500, 500, 5000.0, 0.0).Parent = TEXT("PLAYER:1");
    AddPCGSource(TEXT("theirs"), 500, 500, 5000.0, 0.0).Parent = TEXT("player:2");
    PaintSources();
    TArray<const FRZ_WorldDebugDrawElement*> Rings = LinesOn(11);
    ASSERT_EQ(Rings.Num(), 2);
    EXPECT_NEAR(Rings[0]->Tint.A, 0.6f, 1e-5f) << "no focus key: nothing dimmed";
    EXPECT_NEAR(Rings[1]->Tint.A, 0.6f, 1e-5f);

    Select({TEXT("player:1")});
    PaintSources();
    Rings = LinesOn(11);
    ASSERT_EQ(Rings.Num(), 2);
    EXPECT_NEAR(Rings[0]->Tint.A, 0.6f, 1e-5f);
    // Both rings share a centre and size, so the order of adding tells them apart. The other
    // player's ring drops to 0.6 * 0.3 = 0.18.
    EXPECT_NEAR(Rings[1]->Tint.A, 0.6f * 0.3f, 1e-5f);
}

// Three sources separate matching from reaching. "near" is 20 px or 2000 units away with radius
// 10000, so it matches and is linked. "far" is 60 px or 6000 units away with radius 1000, so it
// matches without a link. "other" has distance 7 instead of 3 and fades.
TEST_F(FWorldDebugSourceRangePaintTest, LocationSourcesFollowTheFocusedLocationsDistance)
{
    const FLinearColor Locations = GetWorldDebugDistanceThresholdColor();
    FRZ_WorldDebugEntry& Location = Add(ELayer::Locations, TEXT("loc"), 500, 500);
    Location.Location.LocationDistance = 3;
    AddLocationSource(TEXT("near"), 520, 500, 10000.0, 3);
    AddLocationSource(TEXT("far"), 560, 500, 1000.0, 3);
    AddLocationSource(TEXT("other"), 400, 400, 1000.0, 7);
    Session->HoveredKey = TEXT("loc");
    PaintSources();
    const TArray<const FRZ_WorldDebugDrawElement*> Layer = LinesOn(12);
    const TArray<const FRZ_WorldDebugDrawElement*> Links =
        Where([&Locations](const FRZ_WorldDebugDrawElement& E) { return E.LayerId == 12 && SamePaintColor(E.Tint, WithAlphaOf(Locations, 0.5)); });
    ASSERT_FALSE(Links.IsEmpty()) << "the near source reaches the location";
    EXPECT_TRUE(SamePaintPoint(Links[0]->Points[0], FVector2D(520.0, 500.0)));
    // More than five points leaves out the short dashes, and the thickness test leaves out longer
    // shapes drawn 1.5 wide. What remains is one circle per source, in the order they were added.
    const TArray<const FRZ_WorldDebugDrawElement*> Circles = Where([](const FRZ_WorldDebugDrawElement& E) { return E.LayerId == 12 && E.Points.Num() > 5 && E.Thickness != 1.5f; });
    ASSERT_EQ(Circles.Num(), 3);
    EXPECT_NEAR(Circles[0]->Tint.A, 0.8f, 1e-5f);
    EXPECT_FLOAT_EQ(Circles[0]->Thickness, 1.75f);
    EXPECT_NEAR(Circles[1]->Tint.A, 0.8f, 1e-5f) << "matched although farther than its radius";
    EXPECT_FLOAT_EQ(Circles[1]->Thickness, 1.75f);
    EXPECT_NEAR(Circles[2]->Tint.A, 0.06f, 1e-5f) << "an unmatched source fades";
    EXPECT_FLOAT_EQ(Circles[2]->Thickness, 1.f);
    // The link runs from x 520 to x 500, so its dashes are those of a 20 px line.
    EXPECT_EQ(Links.Num(), RZWorldDebugPaint::DashCount(20.0)) << "only the near source is linked";
    EXPECT_EQ(Labels.Num(), 2) << "the two emphasised sources are labelled";

    // An always-loaded location matches nothing: every source fades and none is linked.
    Session->CurrentFrame.Entries[0].Location.bLocationAlwaysLoaded = true;
    PaintSources();
    // The distances of "near" and "far" still equal the location's 3, so the flag alone takes the
    // match away.
    for (const FRZ_WorldDebugDrawElement* Circle : Where([](const FRZ_WorldDebugDrawElement& E) { return E.LayerId == 12 && E.Points.Num() > 5 && E.Thickness != 1.5f; }))
    {
        EXPECT_NEAR(Circle->Tint.A, 0.06f, 1e-5f);
    }
    EXPECT_TRUE(Where([&Locations](const FRZ_WorldDebugDrawElement& E) { return SamePaintColor(E.Tint, WithAlphaOf(Locations, 0.5)); }).IsEmpty());
    EXPECT_GT(Layer.Num(), 0);
}

TEST_F(FWorldDebugSourceRangePaintTest, APopulationSourceWithoutARadiusStillGetsItsIconStatusAndHalfRing)
{
    View->PopulationRangeOpacity = 0.8;
    FRZ_WorldDebugEntry& Source = AddPopulationSource(TEXT("src"), 500, 500, TEXT("Character.Animal.Fox"));
    PaintSources();
    const FLinearColor Fill = PopulationFill(Source);
    // A tick is a two-point line ending on the spawn circle; for a radius of 5000 that end would
    // be x 550.
    EXPECT_TRUE(Where([](const FRZ_WorldDebugDrawElement& E) { return E.Kind == EKind::Lines && E.LayerId == 13 && E.Points.Num() == 2 && E.Points[1].X == 550.0; }).IsEmpty())
        << "no ticks without a spawn circle";
    const TArray<const FRZ_WorldDebugDrawElement*> HalfRing = Where([](const FRZ_WorldDebugDrawElement& E) {
        return E.Kind == EKind::Lines && E.LayerId == 13 && E.Points.Num() == 9 && E.Thickness == 1.f;
    });
    // Nine points make eight segments over half a turn, from x 500 - 9 = 491 to x 500 + 9 = 509.
    ASSERT_EQ(HalfRing.Num(), 1) << "an unnamed type's icon is size 5: a half ring of radius 9";
    EXPECT_TRUE(SamePaintPoint(HalfRing[0]->Points[0], FVector2D(491.0, 500.0)));
    EXPECT_TRUE(SamePaintPoint(HalfRing[0]->Points[8], FVector2D(509.0, 500.0)));
    EXPECT_TRUE(SamePaintColor(HalfRing[0]->Tint, WithAlphaOf(Fill, 0.8)));
    const TArray<const FRZ_WorldDebugDrawElement*> Status =
        Where([](const FRZ_WorldDebugDrawElement& E) { return E.Kind == EKind::Box && E.Size == FVector2D(4.0, 4.0); });
    ASSERT_EQ(Status.Num(), 1);
    // The status box begins where the half ring ends, at x 509, and takes the 0.8 range opacity as
    // its alpha.
    EXPECT_EQ(Status[0]->Position, FVector2D(509.0, 497.0));
    EXPECT_TRUE(SamePaintColor(Status[0]->Tint, FLinearColor(0.28f, 0.64f, 0.75f, 0.8f)));
    EXPECT_FALSE(Where([](const FRZ_WorldDebugDrawElement& E) { return E.LayerId == 12 && E.Kind == EKind::Lines && E.Thickness == 3.f; }).IsEmpty())
        << "the icon's shadow one layer below";
}

TEST_F(FWorldDebugSourceRangePaintTest, AHighlightedSourceDrawsItsRangeBoxAndLinksToTheCellsThatAskedForIt)
{
    View->PopulationRangeWidth = 1.5;
    FRZ_WorldDebugEntry& Source = AddPopulationSource(TEXT("src"), 500, 500, TEXT("Character.Troll.Moss"));
    Source.Radius = 5000.0;
    // The negative half extent must act as its absolute value: 3000 and 2000 units are 30 and 20
    // px, which puts the top left corner at (470, 480).
    Source.Extent = FVector2D(3000.0, -2000.0);
    Source.Population.PopulationRequests = 2;
    FRZ_WorldDebugEntry& Cell = Add(ELayer::Population, TEXT("cell"), 700, 500);
    // The key is written in another case on purpose; requesters are matched without regard to it.
    Cell.Requesters.Add(TEXT("SRC"));
    Add(ELayer::Population, TEXT("unrelated"), 800, 800);
    Select({TEXT("src")});
    PaintSources();
    // Looked up again because entries were added after Source was taken, which can leave that
    // reference dangling.
    const FLinearColor Fill = PopulationFill(EntryOf(TEXT("src")));

    const TArray<const FRZ_WorldDebugDrawElement*> Ticks = Where([](const FRZ_WorldDebugDrawElement& E) {
        return E.Kind == EKind::Lines && E.Points.Num() == 2 && SamePaintPoint(E.Points[0], FVector2D(545.0, 500.0));
    });
    ASSERT_EQ(Ticks.Num(), 1);
    // The tick covers the outermost 5 px of the 50 px circle.
    EXPECT_TRUE(SamePaintPoint(Ticks[0]->Points[1], FVector2D(550.0, 500.0)));
    EXPECT_FLOAT_EQ(Ticks[0]->Thickness, 2.f) << "highlighted: half a pixel wider";

    const TArray<const FRZ_WorldDebugDrawElement*> Box = Where(
        [&Fill](const FRZ_WorldDebugDrawElement& E) { return E.Kind == EKind::Lines && SamePaintColor(E.Tint, WithAlphaOf(Fill, 0.45)); });
    ASSERT_FALSE(Box.IsEmpty());
    EXPECT_TRUE(SamePaintPoint(Box[0]->Points[0], FVector2D(470.0, 480.0))) << "the retention box's top edge, |extent| around the source";

    // A ring of radius 10 around the cell at x 700 starts at x 710. The point count keeps the
    // equally thick ticks out.
    const TArray<const FRZ_WorldDebugDrawElement*> Rings = Where([](const FRZ_WorldDebugDrawElement& E) {
        return E.Kind == EKind::Lines && E.Thickness == 2.f && E.Points.Num() > 2 && SamePaintPoint(E.Points[0], FVector2D(710.0, 500.0));
    });
    ASSERT_EQ(Rings.Num(), 1) << "one requester ring, around the asking cell only";
    EXPECT_TRUE(SamePaintColor(Rings[0]->Tint, FLinearColor(0.28f, 0.86f, 0.56f, 1.f))) << "the source's status colour";
    // The link uses the same fill as the range box and differs from it by alpha alone, 0.4 against
    // 0.45.
    EXPECT_FALSE(Where([&Fill](const FRZ_WorldDebugDrawElement& E) { return SamePaintColor(E.Tint, WithAlphaOf(Fill, 0.4)); }).IsEmpty());

    ASSERT_EQ(Labels.Num(), 1);
    EXPECT_EQ(Labels[0].Text, TEXT("Character.Troll.Moss"));
    EXPECT_EQ(Labels[0].Position, FVector2D(516.0, 512.0));
    EXPECT_EQ(Labels[0].Priority, 3);
}

TEST_F(FWorldDebugSourceRangePaintTest, WithSeveralKeysSelectedOnlyPopulationSourcesAreLabelled)
{
    View->bLabels = true;
    AddPCGSource(TEXT("pcg"), 300, 300, 5000.0, 0.0);
    AddLocationSource(TEXT("locsrc"), 600, 300, 5000.0, 1);
    AddPopulationSource(TEXT("pop"), 500, 700, TEXT("Character.Troll.Hasl"));
    PaintSources();
    EXPECT_EQ(Labels.Num(), 3);

    // Neither key names an entry, so what counts here is that two keys are selected. The
    // population label stays, with priority 0 where the selected source had 3.
    Select({TEXT("a"), TEXT("b")});
    PaintSources();
    ASSERT_EQ(Labels.Num(), 1);
    EXPECT_EQ(Labels[0].Text, TEXT("Character.Troll.Hasl"));
    EXPECT_EQ(Labels[0].Priority, 0);
}
