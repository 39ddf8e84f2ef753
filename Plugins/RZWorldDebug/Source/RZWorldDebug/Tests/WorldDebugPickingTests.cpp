// Picking on the map: what lies under a point (labels, content, markers by pick order, paths,
// rings, outlines, fills), box selection, population cells under a point and the overlap list.

#include "Map/RZ_WorldDebugPicking.h"
#include "WorldDebugMapTestSupport.h"

#include <random>

namespace
{
using ELayer = ERZ_WorldDebugLayer;
}

// HitTest has to tell three zones of a ring apart: the line itself, the centre and the empty space
// between. The samples sit on either side of each limit, so a change of tolerance or of < to <=
// shows up here.
TEST_F(FWorldDebugMapTest, ARingIsHitWithinSixPixelsOfItsLineOrNearItsCentre)
{
    // A location range of 100 px around (500, 500); its own marker reaches 16 px.
    Add(ELayer::LocationSources, TEXT("range"), 500, 500).Radius = 10000.0;
    FRZ_WorldDebugScene Scene = MakeScene();
    const struct
    {
        double X;
        bool bHit;
    } Cases[] = {{605.9, true}, {606.0, false}, {394.1, true}, {394.0, false}, {594.1, true}, {594.0, false}, {550.0, false}, {520.0, false}, {515.9, true} /* the marker */};
    // At 605.9 the point is 5.9 px outside the 100 px line and hits; at 606.0 it is exactly 6 px
    // away and misses, so the limit is exclusive. 594.1 and 594.0 check the same from inside. 550
    // and 520 are too far from both the line and the marker.
    for (const auto& Case : Cases)
    {
        // A miss is reported as an empty key, so one comparison covers both outcomes.
        EXPECT_EQ(Scene.HitTest(FVector2D(Case.X, 500.0), ViewSize), Case.bHit ? TEXT("range") : TEXT("")) << Case.X;
    }
}

TEST_F(FWorldDebugMapTest, APointAtTheCentreOfARingWithoutAMarkerHitsTheRing)
{
    // At 100 world units per pixel the radii are 200 px and 300 px.
    FRZ_WorldDebugEntry& Source = Add(ELayer::SpatialSources, TEXT("demand"), 500, 500);
    Source.Radius = 20000.0;
    Source.OuterRadius = 30000.0;
    FRZ_WorldDebugScene Scene = MakeScene();
    EXPECT_EQ(Scene.HitTest(FVector2D(503.0, 500.0), ViewSize), TEXT("demand"));
    // 295 px from the centre is 5 px inside the outer line, while the inner line is 95 px away, so
    // only the outer ring can answer.
    EXPECT_EQ(Scene.HitTest(FVector2D(500.0, 795.0), ViewSize), TEXT("demand")) << "the outer ring";
    // 250 px from the centre lies midway between the two lines, 50 px from both: the band between
    // them is not a hit area.
    EXPECT_EQ(Scene.HitTest(FVector2D(500.0, 750.0), ViewSize), TEXT(""));
}

TEST_F(FWorldDebugMapTest, TheHigherPickOrderWinsOverTheNearerMarker)
{
    // Locations pick at 2, spawnpoints at 1, construction at 0.
    Add(ELayer::Construction, TEXT("construction"), 497, 500);
    // The three markers stand 3, 8 and 12 px from the point and are all within reach, so distance
    // alone would pick the construction. The location wins from furthest away because the pick
    // order is compared first.
    Add(ELayer::Spawnpoints, TEXT("spawn"), 492, 500);
    Add(ELayer::Locations, TEXT("location"), 512, 500);
    FRZ_WorldDebugScene Scene = MakeScene();
    EXPECT_EQ(Scene.HitTest(FVector2D(500.0, 500.0), ViewSize), TEXT("location"));

    // Equal orders: the nearer; equal distances: the earlier.
    Add(ELayer::Spawnpoints, TEXT("spawn-near"), 100, 103);
    // The new pairs stand far from the group around (500, 500), so no higher order interferes.
    // Here the distances are 3 and 8 px; in the tie below both are 10 px, and only the order of
    // adding can decide.
    Add(ELayer::Spawnpoints, TEXT("spawn-far"), 100, 92);
    Add(ELayer::Spawnpoints, TEXT("spawn-tie-1"), 300, 310);
    Add(ELayer::Spawnpoints, TEXT("spawn-tie-2"), 300, 290);
    FRZ_WorldDebugScene More = MakeScene();
    EXPECT_EQ(More.HitTest(FVector2D(100.0, 100.0), ViewSize), TEXT("spawn-near"));
    EXPECT_EQ(More.HitTest(FVector2D(300.0, 300.0), ViewSize), TEXT("spawn-tie-1"));
}

TEST_F(FWorldDebugMapTest, AMarkerIsHitWithin16PixelsOfItsRim)
{
    Add(ELayer::Spawnpoints, TEXT("small"), 200, 500);
    // The limit is measured from the centre and is exclusive: 15.9 px hits, 16.0 px misses.
    View->MarkerSize = 1.0;
    FRZ_WorldDebugScene Scene = MakeScene();
    EXPECT_EQ(Scene.HitTest(FVector2D(215.9, 500.0), ViewSize), TEXT("small"));
    EXPECT_EQ(Scene.HitTest(FVector2D(216.0, 500.0), ViewSize), TEXT(""));

    // Marker size 20 (7 x 20 / 7): r = 8, so within 24 px.
    View->MarkerSize = 20.0 / 7.0;
    // The same entry now answers at 23.9 px, which missed at size 1: the reach grows with the
    // drawn marker.
    FRZ_WorldDebugScene Large = MakeScene();
    EXPECT_EQ(Large.HitTest(FVector2D(223.9, 500.0), ViewSize), TEXT("small"));
    EXPECT_EQ(Large.HitTest(FVector2D(224.1, 500.0), ViewSize), TEXT(""));
}

// Labels take precedence over markers, whatever the marker's pick order. The location is placed so
// that its reach covers the label's corner, which makes the two compete for the same point.
TEST_F(FWorldDebugMapTest, StackLabelsAreHitOnTheirEdgesBeforeAnyMarker)
{
    Add(ELayer::Population, TEXT("pawn:b"), 300, 300);
    Add(ELayer::Population, TEXT("pawn:a"), 305, 300);
    Add(ELayer::Locations, TEXT("location"), 335, 311);
    Select({TEXT("pawn:b")});
    FRZ_WorldDebugScene Scene = MakeScene();
    // The test reads StackLabels directly, so the layout has to run first for this view size; the
    // boxes are in map pixels.
    Scene.LayoutPoints(ViewSize);
    ASSERT_EQ(Scene.StackLabels.Num(), 2);
    // The first label belongs to pawn:a although pawn:b was added first and is selected.
    const FBox2D Box = Scene.StackLabels[0].Box;
    EXPECT_EQ(Scene.HitTest(Box.Min, ViewSize), TEXT("pawn:a")) << "the corner of the label box";
    // The right edge counts as part of the box too, so the bounds are inclusive on both sides.
    EXPECT_EQ(Scene.HitTest(FVector2D(Box.Max.X, Box.Min.Y + 1.0), ViewSize), TEXT("pawn:a"));
    // Half a pixel further out the location answers. This proves its marker was in reach at the
    // corner as well, and that the label won there by precedence.
    EXPECT_EQ(Scene.HitTest(FVector2D(Box.Min.X - 0.5, Box.Min.Y - 0.5), ViewSize), TEXT("location")) << "just outside the label";
}

TEST_F(FWorldDebugMapTest, AreasAreHitAtTheirOutlineAndFilledCellsAnywhereInTheirBox)
{
    // An unfilled rotated biome of 200 x 200 px and a filled population cell of 100 x 100 px.
    FRZ_WorldDebugEntry& Biome = Add(ELayer::Biomes, TEXT("biome"), 300, 300);
    // Extent holds half sizes: 10000 units are 100 px from the centre to each edge.
    Biome.Extent = FVector2D(10000.0, 10000.0);
    Biome.Yaw = 30.0;
    FRZ_WorldDebugEntry& Cell = Add(ELayer::Population, TEXT("cell"), 700, 700);
    Cell.Population.bPopulationCell = true;
    Cell.Extent = FVector2D(5000.0, 5000.0);
    Cell.Yaw = 45.0;
    FRZ_WorldDebugScene Scene = MakeScene();

    EXPECT_EQ(Scene.HitTest(FVector2D(360.0, 300.0), ViewSize), TEXT("")) << "inside, 40 px from the outline";
    // Along the biome's rotated X axis its edge is 100 px out.
    const FVector2D Axis(std::cos(PI / 6.0), std::sin(PI / 6.0));
    // Along this axis the distance from the edge is simply the difference to 100 px: 4.9 px
    // outside and 4.9 px inside both hit, 5.1 px outside misses. Unrotated, the edge would not lie
    // at 100 px in this direction.
    EXPECT_EQ(Scene.HitTest(FVector2D(300.0, 300.0) + Axis * 104.9, ViewSize), TEXT("biome"));
    EXPECT_EQ(Scene.HitTest(FVector2D(300.0, 300.0) + Axis * 95.1, ViewSize), TEXT("biome"));
    EXPECT_EQ(Scene.HitTest(FVector2D(300.0, 300.0) + Axis * 105.1, ViewSize), TEXT(""));
    // The cell's axis-aligned box (rotation ignored) takes the point 30 px from its centre.
    EXPECT_EQ(Scene.HitTest(FVector2D(730.0, 670.0), ViewSize), TEXT("cell"));
    // The box ends at x = 750, and a filled cell has no tolerance beyond it. A square turned by 45
    // degrees would reach about 70.7 px along X and contain this point, so the miss shows that the
    // yaw is left out.
    EXPECT_EQ(Scene.HitTest(FVector2D(751.0, 700.0), ViewSize), TEXT(""));
}

// A path is tested by its own segments, not by the entry's position: both entries sit at (500,
// 500), far from the sampled points. What cannot be seen must not be picked, so opacity takes part
// in the hit test.
TEST_F(FWorldDebugMapTest, FeaturePathsAreHitWithinSixPixelsUnlessTheirOpacityIsZero)
{
    FRZ_WorldDebugEntry& Stream = Add(ELayer::Streams, TEXT("stream"), 500, 500);
    Stream.FeaturePath = {WorldAt(100, 100), WorldAt(300, 100)};
    FRZ_WorldDebugEntry& Cave = Add(ELayer::Caves, TEXT("cave"), 500, 500);
    Cave.FeaturePath = {WorldAt(100, 800), WorldAt(300, 800)};
    View->CavePathOpacity = 0.0;
    FRZ_WorldDebugScene Scene = MakeScene();
    EXPECT_EQ(Scene.HitTest(FVector2D(200.0, 105.9), ViewSize), TEXT("stream"));
    // The path runs along y = 100, so this point is exactly 6 px away and the limit is exclusive.
    EXPECT_EQ(Scene.HitTest(FVector2D(200.0, 106.0), ViewSize), TEXT(""));
    EXPECT_EQ(Scene.HitTest(FVector2D(200.0, 800.0), ViewSize), TEXT("")) << "an invisible cave path";
    EXPECT_DOUBLE_EQ(Scene.GetPathOpacity(Cave), 0.0);
    // Hovering raises the cave's opacity from 0 to 1, which makes its path pickable again. The
    // hovered key is matched without regard to case.
    Session->HoveredKey = TEXT("CAVE");
    FRZ_WorldDebugScene Hovered = MakeScene();
    EXPECT_DOUBLE_EQ(Hovered.GetPathOpacity(Cave), 1.0);
    EXPECT_EQ(Hovered.HitTest(FVector2D(200.0, 802.0), ViewSize), TEXT("cave"));
}

TEST_F(FWorldDebugMapTest, GeneratedContentOfTheSelectionIsPickedWithinEightPixels)
{
    // The component itself stands at (100, 100), so a hit near (600, 600) can only come from its
    // content.
    FRZ_WorldDebugEntry& Component = Add(ELayer::PCG, TEXT("pcg"), 100, 100);
    for (const FVector2D Pixel : {FVector2D(600, 600), FVector2D(610, 600)})
    {
        FRZ_WorldDebugPCGOutput& Output = Component.PCG.PCGContent.AddDefaulted_GetRef();
        Output.Position = WorldAt(Pixel.X, Pixel.Y);
    }
    Add(ELayer::Locations, TEXT("location"), 606, 600);
    FRZ_WorldDebugScene Unselected = MakeScene();
    FString Key;
    // Content takes part only while its component is selected. Otherwise the location, exactly
    // under the point, is found.
    EXPECT_FALSE(Unselected.HitSelectedContent(FVector2D(606.0, 600.0), ViewSize, Key).has_value());
    EXPECT_EQ(Unselected.HitTest(FVector2D(606.0, 600.0), ViewSize), TEXT("location"));

    Select({TEXT("PCG")});
    FRZ_WorldDebugScene Scene = MakeScene();
    // The point is 6 px from item 0 and 4 px from item 1. Both are in reach, so the nearer one
    // must win, not the first.
    const std::optional<int32> Item = Scene.HitSelectedContent(FVector2D(606.0, 600.0), ViewSize, Key);
    ASSERT_TRUE(Item.has_value());
    EXPECT_EQ(*Item, 1);
    EXPECT_EQ(Key, TEXT("pcg"));
    EXPECT_EQ(Scene.HitTest(FVector2D(606.0, 600.0), ViewSize), TEXT("pcg")) << "content before markers";
    // 618 is 8 px from item 1 at 610 and 18 px from item 0.
    EXPECT_FALSE(Scene.HitSelectedContent(FVector2D(618.0, 600.0), ViewSize, Key).has_value()) << "exactly 8 px is too far";
}

// The circle is a line, not a disc. It crosses the box when its radius lies between the distances
// from its centre to the nearest and to the farthest point of the box, both ends included.
TEST(WorldDebugPicking, ACircleCrossesABoxOnlyWhereItsLinePassesThrough)
{
    const FBox2D Box(FVector2D(-10.0, -10.0), FVector2D(10.0, 10.0));
    // For the centre (0, 0) the nearest distance is 0 and the farthest corner is about 14.1 away:
    // 5 and 12 cross, 100 does not. For (30, 0) the range runs from 20 to about 41.2.
    const struct
    {
        const char* Name;
        FVector2D Center;
        double Radius;
        bool bCrosses;
    } Cases[] = {
        {"box wholly inside the ring", FVector2D(0.0, 0.0), 100.0, false},
        {"ring through the box", FVector2D(0.0, 0.0), 12.0, true},
        {"ring wholly inside the box", FVector2D(0.0, 0.0), 5.0, true},
        {"touching the near edge", FVector2D(30.0, 0.0), 20.0, true},
        {"short of the near edge", FVector2D(30.0, 0.0), 19.9, false},
        {"reaching the far corner", FVector2D(30.0, 0.0), std::sqrt(40.0 * 40.0 + 10.0 * 10.0), true},
        {"beyond the far corner", FVector2D(30.0, 0.0), std::sqrt(40.0 * 40.0 + 10.0 * 10.0) + 0.01, false},
    };
    for (const auto& Case : Cases) EXPECT_EQ(DoesCircleCrossBox(Box, Case.Center, Case.Radius), Case.bCrosses) << Case.Name;
}

TEST_F(FWorldDebugMapTest, ABoxSelectionCollectsTouchedShapesInPickOrder)
{
    // The labels run against both the keys and the order of adding, so sorting by either of those
    // would give another result.
    Add(ELayer::Spawnpoints, TEXT("spawn-b"), 110, 110).Label = TEXT("Beta");
    Add(ELayer::Spawnpoints, TEXT("spawn-a"), 120, 120).Label = TEXT("alpha");
    Add(ELayer::Locations, TEXT("location"), 95, 130);   // 5 px outside, within its 7 px marker
    // This marker stands exactly on the box's corner, which counts as touched.
    Add(ELayer::Construction, TEXT("construction"), 150, 150);
    Add(ELayer::Spawnpoints, TEXT("outside"), 300, 300);
    // The radius is 400 px, but the farthest corner of the box is only about 301 px from the
    // centre: the box lies wholly inside the ring.
    Add(ELayer::LocationSources, TEXT("ring-around"), 400, 125).Radius = 40000.0;
    // The line passes x = 150 at y = 125 and so just touches the right edge of the box.
    Add(ELayer::LocationSources, TEXT("ring-through"), 300, 125).Radius = 15000.0;
    FRZ_WorldDebugEntry& Biome = Add(ELayer::Biomes, TEXT("area-edge"), 170, 125);
    // The area spans x from 145 to 195, so its left edge runs through the box although its centre
    // is outside.
    Biome.Extent = FVector2D(2500.0, 2500.0);
    FRZ_WorldDebugEntry& Around = Add(ELayer::Biomes, TEXT("area-around"), 125, 50);
    // This area spans x from -25 to 275 and y from -100 to 200, so no edge of it meets the box.
    // With the opacity at 0 there is no fill to touch either.
    Around.Extent = FVector2D(15000.0, 15000.0);
    View->AreaOpacity = 0.0;
    FRZ_WorldDebugEntry& Path = Add(ELayer::Streams, TEXT("path"), 900, 900);
    // The path counts because it ends inside the box at (140, 140); the entry's position at (900,
    // 900) plays no part.
    Path.FeaturePath = {WorldAt(90, 200), WorldAt(140, 140)};

    FRZ_WorldDebugScene Scene = MakeScene();
    const TArray<FString> Keys = Scene.CollectHitKeys(FBox2D(FVector2D(100.0, 100.0), FVector2D(150.0, 150.0)), ViewSize);
    // Locations (2) first; then order 1 by label, case ignored: alpha, area-edge, Beta, path,
    // ring-through; construction (0) last. The ring and the unfilled area around the box are not touched.
    const TArray<FString> Expected = {TEXT("location"), TEXT("spawn-a"), TEXT("area-edge"), TEXT("spawn-b"), TEXT("path"), TEXT("ring-through"), TEXT("construction")};
    // Joining the keys compares content and order at once and prints both lists in full on a
    // failure.
    EXPECT_EQ(FString::Join(Keys, TEXT(",")), FString::Join(Expected, TEXT(",")));
}

TEST_F(FWorldDebugMapTest, PopulationCellsUnderAPointAreListedSorted)
{
    // The half size is 50 px, so the first two cells cover 450 to 550 and 490 to 590 on both axes
    // and share the point (530, 530). The third starts at 750.
    auto AddCell = [this](const TCHAR* Key, double X, double Y) {
        FRZ_WorldDebugEntry& Cell = Add(ELayer::Population, Key, X, Y);
        Cell.Population.bPopulationCell = true;
        Cell.Extent = FVector2D(5000.0, 5000.0);
    };
    AddCell(TEXT("cell:b"), 500, 500);
    AddCell(TEXT("Cell:A"), 540, 540);
    AddCell(TEXT("cell:far"), 800, 800);
    FRZ_WorldDebugScene Scene = MakeScene();
    // cell:b was added first but comes second, so the list does not follow the frame's order.
    EXPECT_EQ(FString::Join(Scene.CollectPopulationCellKeysAt(FVector2D(530.0, 530.0), ViewSize), TEXT(",")), FString(TEXT("Cell:A,cell:b")));
    // Cells that are switched off in the view are not listed, even though the frame still holds
    // them.
    View->bPopulationCells = false;
    EXPECT_TRUE(MakeScene().CollectPopulationCellKeysAt(FVector2D(530.0, 530.0), ViewSize).IsEmpty());
}

// Unlike HitTest, which returns one key, this lists the shapes that share the selected marker's
// place.
TEST_F(FWorldDebugMapTest, OverlapChoicesListWhatTouchesTheSelectedMarker)
{
    Add(ELayer::Spawnpoints, TEXT("selected"), 500, 500);
    Add(ELayer::Spawnpoints, TEXT("near"), 518, 500);
    // 18 px still counts and 18.1 px does not: here the limit is inclusive.
    Add(ELayer::Spawnpoints, TEXT("too-far"), 518.1, 500);
    // The centre is 200 px away and the radius 205 px, so the line passes 5 px from the marker.
    Add(ELayer::LocationSources, TEXT("ring"), 300, 500).Radius = 20500.0;
    FRZ_WorldDebugEntry& Area = Add(ELayer::Population, TEXT("cell"), 560, 500);
    Area.Population.bPopulationCell = true;
    // The half size of 60 by 10 px puts the cell's left edge at x = 500, exactly through the
    // marker's centre.
    Area.Extent = FVector2D(6000.0, 1000.0);
    FRZ_WorldDebugEntry& Path = Add(ELayer::Streams, TEXT("path"), 900, 900);
    Path.FeaturePath = {WorldAt(400, 506), WorldAt(600, 506)};
    Select({TEXT("selected")});
    // The reference is taken after the last Add, and index 0 is the entry added first.
    FRZ_WorldDebugEntry& Selected = Session->CurrentFrame.Entries[0];
    FRZ_WorldDebugScene Scene = MakeScene();
    // The selected entry itself is left out; the others come in the order they were added.
    EXPECT_STREQ(*FString::Join(Scene.OverlapChoices(Selected, ViewSize), TEXT(",")), TEXT("near,ring,cell,path"));

    // Without a position there is nothing to overlap with, so the list is empty rather than
    // measured from stale coordinates.
    Selected.bHasPosition = false;
    EXPECT_TRUE(Scene.OverlapChoices(Selected, ViewSize).IsEmpty());
}

// The view centre falls on the middle of the view, (500, 500), and the scale is in world units per
// pixel. Neither axis is flipped: a smaller map Y gives a smaller world Y.
TEST_F(FWorldDebugMapTest, MapToWorldInvertsTheProjection)
{
    Session->ViewCenter = FVector2D(1000.0, -2000.0);
    Session->ViewScale = 50.0;
    const FRZ_WorldDebugScene Scene = MakeScene();
    const FVector World = Scene.MapToWorld(FVector2D(600.0, 300.0), ViewSize);
    // The point is 100 px right of and 200 px above the middle, which gives (6000, -12000). The
    // map carries no height, so Z is 0.
    EXPECT_EQ(World, FVector(1000.0 + 100.0 * 50.0, -2000.0 - 200.0 * 50.0, 0.0));
    EXPECT_EQ(Scene.WorldToMap(World.X, World.Y, ViewSize), FVector2D(600.0, 300.0));
}

TEST_F(FWorldDebugMapTest, PicksThroughTheGridFindWhatAWalkOverTheWholeFrameFinds)
{
    // A dense frame of every shape picking tells apart: markers of several pick orders, rings (inner
    // and outer), turned area outlines, filled cells, huge rings reaching over the whole view, and
    // shapes reaching in from outside it.
    std::mt19937 Random(81);
    // Positions reach 150 px beyond the 1000 px view on each side, which creates the shapes that
    // lean in from outside.
    std::uniform_real_distribution<double> Pixel(-150.0, 1150.0);
    std::uniform_real_distribution<double> Unit(0.0, 1.0);
    const ELayer Markers[] = {ELayer::Locations, ELayer::Spawnpoints, ELayer::Construction, ELayer::Campsites, ELayer::Population};
    for (int32 Index = 0; Index < 1500; ++Index)
    {
        const FString Key = FString::Printf(TEXT("observation:%d"), Index);
        switch (Index % 6)
        {
        case 0:
        // 5 and 6 share no factor, so the marker layers rotate through both cases instead of
        // sticking to one.
        case 1: Add(Markers[Index % 5], Key, Pixel(Random), Pixel(Random)); break;
        case 2:
        {
            FRZ_WorldDebugEntry& Source = Add(Index % 4 == 0 ? ELayer::SpatialSources : ELayer::LocationSources, Key, Pixel(Random), Pixel(Random));
            // Every tenth ring has a radius of 5000 px at the starting scale, the others 10 to 70
            // px. Index % 60 == 2 never coincides with Index % 4 == 0, so the huge rings have no
            // outer ring.
            Source.Radius = Index % 60 == 2 ? 500000.0 : 1000.0 + 6000.0 * Unit(Random);
            Source.OuterRadius = Index % 4 == 0 ? Source.Radius * 1.5 : 0.0;
            break;
        }
        case 3:
        {
            FRZ_WorldDebugEntry& Area = Add(ELayer::PCG, Key, Pixel(Random), Pixel(Random));
            Area.Extent = FVector2D(500.0 + 5000.0 * Unit(Random), 500.0 + 5000.0 * Unit(Random));
            Area.Yaw = 90.0 * Unit(Random);
            break;
        }
        default:
        {
            FRZ_WorldDebugEntry& Cell = Add(ELayer::Streaming, Key, Pixel(Random), Pixel(Random));
            Cell.bCell = true;
            // The entry is set up as a present streaming cell, the filled kind of area in this
            // frame, with half sizes of 6 to 36 px.
            Cell.State = ERZ_WorldDebugState::Present;
            Cell.Extent = FVector2D(600.0 + 3000.0 * Unit(Random), 600.0 + 3000.0 * Unit(Random));
            break;
        }
        }
    }
    FRZ_WorldDebugScene Grid = MakeScene();
    FRZ_WorldDebugScene Walk = MakeScene();
    // Both scenes read the same frame; without the grid this one tests every entry and serves as
    // the reference.
    Walk.SetPickGrid(false);

    std::uniform_real_distribution<double> Inside(0.0, 1000.0);
    // Twice, the second time over a panned and zoomed view: the grid follows the view.
    for (int32 Round = 0; Round < 2; ++Round)
    {
        // The view's corners and two points just outside it come first, where an index into a grid
        // is most easily off by one.
        TArray<FVector2D> Points = {FVector2D(0.0, 0.0), FVector2D(1000.0, 1000.0), FVector2D(0.0, 1000.0), FVector2D(1000.0, 0.0), FVector2D(-3.0, 500.0),
                                    FVector2D(500.0, 1004.0)};
        for (int32 Index = 0; Index < 3000; ++Index) Points.Add(FVector2D(Inside(Random), Inside(Random)));
        TSet<FString> Found;
        for (const FVector2D& Point : Points)
        {
            const FString Expected = Walk.HitTest(Point, ViewSize);
            EXPECT_EQ(Grid.HitTest(Point, ViewSize), Expected) << "round " << Round << " at " << Point.X << ", " << Point.Y;
            Found.Add(Expected);
        }
        // The picks found many different observations (and places with none).
        EXPECT_GT(Found.Num(), 400) << Round;
        EXPECT_TRUE(Found.Contains(FString())) << Round;
        // The scenes are kept, not made anew, so a grid built for the first view would give wrong
        // answers in the second round.
        Session->ViewCenter = FVector2D(3000.0, -2000.0);
        Session->ViewScale = 80.0;
    }
}
