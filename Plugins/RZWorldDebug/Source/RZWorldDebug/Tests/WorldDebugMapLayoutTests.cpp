// The map scene: label wrapping, which observations are shown, where markers sit (the corner rule
// of large PCG boxes), and the brush, path and point layouts.

#include "WorldDebugMapTestSupport.h"

#include <cmath>

namespace
{
using ELayer = ERZ_WorldDebugLayer;

// One row of the wrapping table: Label goes in, Wrapped is the expected result, and Name is
// printed when the row fails, so a broken rule can be told from the message alone.
struct FWrapCase
{
    const char* Name;
    FString Label;
    FString Wrapped;
};
}

TEST(WorldDebugMapLabels, LongLabelsBreakAtTheLastSeparatorWithinTheLineElseAfter36Characters)
{
    // These two labels sit on both sides of the limit: 36 characters stay whole, while the 37th
    // moves to a second line when there is no separator to break at.
    const FString Thirty6 = FString::ChrN(36, TEXT('a'));
    const FString Thirty7 = FString::ChrN(37, TEXT('a'));
    // The underscore sits at index 10, too early to serve as a break, so the 41 characters are cut
    // hard at 36 and the second line holds the remaining 5.
    const FString Early = FString::ChrN(10, TEXT('a')) + TEXT("_") + FString::ChrN(30, TEXT('b'));
    // The space is at index 20. The break comes after it, so the first line has 21 characters
    // including the space, and joining the lines without the break gives back the full label.
    const FString Late = FString::ChrN(20, TEXT('a')) + TEXT(" ") + FString::ChrN(20, TEXT('b'));
    // Separators sit at indexes 17 and 28, both late enough to break at. The later one wins,
    // leaving 29 characters on the first line and the 20 letters c on the second.
    const FString TwoSeparators = FString::ChrN(17, TEXT('a')) + TEXT("_") + FString::ChrN(10, TEXT('b')) + TEXT("_") + FString::ChrN(20, TEXT('c'));
    const FWrapCase Cases[] = {
        {"short", TEXT("Forest_01"), TEXT("Forest_01")},
        {"exactly 36", Thirty6, Thirty6},
        {"37 without separator", Thirty7, Thirty6 + TEXT("\na")},
        {"separator before index 16 is ignored", Early, Early.Left(36) + TEXT("\n") + Early.Mid(36)},
        {"space stays at the line's end", Late, Late.Left(21) + TEXT("\n") + Late.Mid(21)},
        {"the last separator wins", TwoSeparators, TwoSeparators.Left(29) + TEXT("\n") + TwoSeparators.Mid(29)},
        {"three lines", FString::ChrN(80, TEXT('x')), FString::ChrN(36, TEXT('x')) + TEXT("\n") + FString::ChrN(36, TEXT('x')) + TEXT("\n") + FString::ChrN(8, TEXT('x'))},
    };
    for (const FWrapCase& Case : Cases) EXPECT_EQ(WrapWorldDebugLabel(Case.Label), Case.Wrapped) << Case.Name;
}

TEST_F(FWorldDebugMapTest, VisibilityFollowsTheViewTheSelectionAndTheRelatedLocations)
{
    // Add returns a reference to the new entry. The tests finish writing through it before the
    // next Add and look entries up again with EntryOf, so they do not depend on entries keeping
    // their address while the list grows.
    Add(ELayer::Spawnpoints, TEXT("plain"), 100, 100);
    Add(ELayer::Spawnpoints, TEXT("nowhere"), 100, 100).bHasPosition = false;
    Add(ELayer::Spawnpoints, TEXT("other-grid"), 100, 100).Grid = TEXT("Grid_B");
    // Differs from the view's Grid_A in case alone and is expected to show, so the grid filter
    // must ignore case.
    Add(ELayer::Spawnpoints, TEXT("same-grid"), 100, 100).Grid = TEXT("grid_a");
    FRZ_WorldDebugEntry& Small = Add(ELayer::Streaming, TEXT("small-cell"), 100, 100);
    Small.bCell = true;
    Small.Extent = FVector2D(350.0, 350.0); // 7 px on screen, under the 8 px minimum
    FRZ_WorldDebugEntry& Large = Add(ELayer::Streaming, TEXT("large-cell"), 100, 100);
    Large.bCell = true;
    // Extent is half the size: 2 * 400 / 100 units per pixel gives exactly 8 px, so the minimum
    // itself still counts as visible.
    Large.Extent = FVector2D(400.0, 400.0);
    FRZ_WorldDebugEntry& Empty = Add(ELayer::Streaming, TEXT("empty-cell"), 100, 100);
    Empty.bCell = true;
    // At 80 px this cell is far above the size minimum, so its size cannot be what hides it. The
    // reason is bTargetsObserved being set while the test gives the cell no targets.
    Empty.Extent = FVector2D(4000.0, 4000.0);
    Empty.Spatial.bTargetsObserved = true;
    Add(ELayer::PCG, TEXT("pcg-source"), 100, 100).Radius = 5000.0;
    Add(ELayer::PCG, TEXT("pcg-other-profile"), 100, 100).PCG.PCGProfile = TEXT("Dense");
    Add(ELayer::Biomes, TEXT("hidden-layer"), 100, 100);
    // The Biomes layer is switched off below, yet this entry shows because its location type
    // matches that of the selected location:a. "Camp" against "CAMP" also proves that the match
    // ignores case.
    Add(ELayer::Biomes, TEXT("related-type"), 100, 100).Location.LocationType = TEXT("Camp");
    Add(ELayer::Locations, TEXT("location:a"), 100, 100).Location.LocationType = TEXT("CAMP");
    FRZ_WorldDebugEntry& Detail = Add(ELayer::Campsites, TEXT("camp-detail"), 100, 100);
    Detail.bCampDetail = true;

    // View, session and selection are set before MakeScene. Later changes in these tests are
    // likewise followed by a new scene, so no expectation relies on an existing scene picking up a
    // changed setting.
    View->Grid = TEXT("Grid_A");
    View->bPCGRanges = false;
    View->PCGProfile = TEXT("sparse");
    View->VisibleLayers.Remove(ELayer::Biomes);
    Session->ViewScale = 100.0;
    Select({TEXT("location:a")});
    const FRZ_WorldDebugScene Scene = MakeScene();

    const struct
    {
        const TCHAR* Key;
        bool bVisible;
    } Cases[] = {
        {TEXT("plain"), true},          {TEXT("nowhere"), false},          {TEXT("other-grid"), false},
        {TEXT("same-grid"), true},      {TEXT("small-cell"), false},       {TEXT("large-cell"), true},
        {TEXT("empty-cell"), false},    {TEXT("pcg-source"), false},       {TEXT("pcg-other-profile"), false},
        {TEXT("hidden-layer"), false},  {TEXT("related-type"), true},      {TEXT("location:a"), true},
        {TEXT("camp-detail"), true},
    };
    for (const auto& Case : Cases) EXPECT_EQ(Scene.IsEntryVisible(EntryOf(Case.Key)), Case.bVisible) << *FString(Case.Key);

    // A selected cell is drawn however small; camp details vanish beyond 2 m per pixel.
    Session->SelectedKeys.Add(TEXT("SMALL-CELL"));
    // At 250 units per pixel the small cell shrinks to 2.8 px, so its selection alone keeps it
    // visible; the key was added in capitals to show that selection ignores case. The same scale
    // is 2.5 m per pixel, past the limit for camp details.
    Session->ViewScale = 250.0;
    const FRZ_WorldDebugScene Zoomed = MakeScene();
    EXPECT_TRUE(Zoomed.IsEntryVisible(EntryOf(TEXT("small-cell"))));
    EXPECT_FALSE(Zoomed.IsEntryVisible(EntryOf(TEXT("camp-detail"))));
    // This switch lifts the zoom limit for camp details, so the entry returns at an unchanged
    // scale.
    View->bCampMarkersAtAllZooms = true;
    EXPECT_TRUE(MakeScene().IsEntryVisible(EntryOf(TEXT("camp-detail"))));
}

TEST_F(FWorldDebugMapTest, StampSiblingsNeedAStampAfterTheKeysStart)
{
    Add(ELayer::Biomes, TEXT("biome:forest:stamp:1"), 100, 100);
    Add(ELayer::Biomes, TEXT("biome:forest:stamp:2"), 100, 100);
    Add(ELayer::Biomes, TEXT("biome:meadow:stamp:1"), 100, 100);
    Add(ELayer::Biomes, TEXT(":stamp:1"), 100, 100);
    Add(ELayer::Biomes, TEXT(":stamp:2"), 100, 100);
    // With no layer visible, an entry can show only through the selection or its relation to it,
    // which isolates the sibling rule.
    View->VisibleLayers.Empty();

    Select({TEXT("biome:forest:stamp:1")});
    const FRZ_WorldDebugScene Scene = MakeScene();
    // The prefix runs up to and including ":stamp:", so entries that differ after it are siblings,
    // while the meadow stamp has another prefix and stays hidden.
    EXPECT_EQ(Scene.StampPrefix, TEXT("biome:forest:stamp:"));
    EXPECT_TRUE(Scene.IsEntryVisible(EntryOf(TEXT("biome:forest:stamp:2")))) << "a sibling shows although its layer is hidden";
    EXPECT_FALSE(Scene.IsEntryVisible(EntryOf(TEXT("biome:meadow:stamp:1"))));

    // Here the marker starts at index 0, leaving no name before it. Without this exception
    // ":stamp:" would become the prefix and tie ":stamp:2" to the selection.
    Select({TEXT(":stamp:1")});
    const FRZ_WorldDebugScene AtStart = MakeScene();
    EXPECT_TRUE(AtStart.StampPrefix.IsEmpty());
    EXPECT_TRUE(AtStart.StampSiblings.empty());
}

TEST_F(FWorldDebugMapTest, APCGBoxAtTheCornerSizeGetsItsMarkerInsideTheTopLeftCorner)
{
    // 160 px on its smaller side at 1 m per pixel: exactly the corner size.
    FRZ_WorldDebugEntry& AtLimit = Add(ELayer::PCG, TEXT("at-limit"), 500, 500);
    AtLimit.Extent = FVector2D(12000.0, 8000.0);
    FRZ_WorldDebugEntry& Below = Add(ELayer::PCG, TEXT("below"), 500, 500);
    // One unit less gives 159.98 px on the smaller side, just under the corner size, so the marker
    // stays at the centre.
    Below.Extent = FVector2D(12000.0, 7999.0);
    FRZ_WorldDebugEntry& Rotated = Add(ELayer::PCG, TEXT("rotated"), 500, 500);
    Rotated.Extent = FVector2D(12000.0, 8000.0);
    Rotated.Yaw = 90.0;
    FRZ_WorldDebugEntry& Source = Add(ELayer::PCG, TEXT("source"), 500, 500);
    // At 240 px on both sides this box is large enough for the corner rule, so the Radius set next
    // is what exempts it.
    Source.Extent = FVector2D(12000.0, 12000.0);
    Source.Radius = 100.0;
    const FRZ_WorldDebugScene Scene = MakeScene();

    // Corner (380, 420); inset max(7 + 6, 16) = 16 along both edges.
    const FVector2D Corner = Scene.GetMarkerPosition(EntryOf(TEXT("at-limit")), ViewSize);
    EXPECT_NEAR(Corner.X, 396.0, 1e-9);
    EXPECT_NEAR(Corner.Y, 436.0, 1e-9);
    EXPECT_EQ(Scene.GetMarkerPosition(EntryOf(TEXT("below")), ViewSize), FVector2D(500.0, 500.0));
    EXPECT_EQ(Scene.GetMarkerPosition(EntryOf(TEXT("source")), ViewSize), FVector2D(500.0, 500.0)) << "a generation source keeps its centre";

    // Turned by 90 degrees the box spans 160 x 240 px: its top-left corner is (420, 380).
    const FVector2D Turned = Scene.GetMarkerPosition(EntryOf(TEXT("rotated")), ViewSize);
    // The same 16 px inset applies to the turned box: 420 + 16 and 380 + 16. The tolerance is
    // looser than above to leave room for rounding in the rotation.
    EXPECT_NEAR(Turned.X, 436.0, 1e-6);
    EXPECT_NEAR(Turned.Y, 396.0, 1e-6);
}

TEST_F(FWorldDebugMapTest, ThreeBrushLabelsAtOneAnchorStackFourPixelsApartAndAreAllDisplaced)
{
    // The three brushes share position and size, so they compete for one anchor. They are added as
    // c, A, b so that the order of insertion cannot produce the expected order by chance.
    auto AddBrush = [this](const TCHAR* Key) {
        FRZ_WorldDebugEntry& Entry = Add(ELayer::PCG, Key, 500, 500);
        // 600 m on a side: over 512 m, so the bounds show unselected; the corner sits at (200, 200).
        Entry.Extent = FVector2D(30000.0, 30000.0);
        Entry.PCG.bPCGBrushBounds = true;
        Entry.Label = TEXT("x");
    };
    AddBrush(TEXT("c"));
    AddBrush(TEXT("A"));
    AddBrush(TEXT("b"));
    FRZ_WorldDebugScene Scene = MakeScene();
    Scene.LayoutBrushes(ViewSize);

    ASSERT_EQ(Scene.BrushRecords.Num(), 3);
    // m = max(7 + 5, 14) = 14; the label "x" measures 6.75 x 13 in the fixed metric (font size 9),
    // so its size is 16.75 x 18 and D = 14.
    const TCHAR* Order[] = {TEXT("A"), TEXT("b"), TEXT("c")};
    for (int32 Index = 0; Index < 3; ++Index)
    {
        const FRZ_WorldDebugBrushRecord& Record = Scene.BrushRecords[Index];
        EXPECT_EQ(Record.Entry->Key, Order[Index]) << "equal anchors sort by key, case ignored";
        // The first brush counts as displaced too, although its Y is still that of the anchor:
        // being part of a stack is what matters, not the distance moved.
        EXPECT_TRUE(Record.bDisplaced);
        // The box corner at 200 plus the 16 px marker inset.
        EXPECT_EQ(Record.Anchor, FVector2D(216.0, 216.0));
        // A row takes 2 * D = 28 px plus the 4 px gap, hence 32: the centres are at 216, 248 and
        // 280. The first box ends at 230 and the second begins at 234.
        EXPECT_DOUBLE_EQ(Record.Position.Y, 216.0 + 32.0 * Index);
        EXPECT_EQ(Record.Size, FVector2D(16.75, 18.0));
        if (Index > 0)
        {
            EXPECT_DOUBLE_EQ(Record.Box.Min.Y, Scene.BrushRecords[Index - 1].Box.Max.Y + 4.0);
        }
        // The map leads from an entry's address to its index in BrushRecords, so both must come
        // from the same layout run, and the entries must stay in place while they are used.
        EXPECT_EQ(Scene.DisplacedBrushes.at(Record.Entry), Index);
        EXPECT_EQ(Scene.GetDrawnPosition(*Record.Entry, ViewSize), Record.Position);
        EXPECT_FALSE(Scene.ShouldDrawOutline(*Record.Entry)) << "a displaced brush is never a plain outline";
    }

    // Two selected keys: no brush layout (and no point layout).
    Select({TEXT("a"), TEXT("b")});
    FRZ_WorldDebugScene Multi = MakeScene();
    Multi.LayoutBrushes(ViewSize);
    Multi.LayoutPoints(ViewSize);
    EXPECT_TRUE(Multi.BrushRecords.IsEmpty());
    EXPECT_TRUE(Multi.DisplacedBrushes.empty());
    EXPECT_TRUE(Multi.StackLabels.IsEmpty());
}

namespace
{
// A metric like a wider font's: 10 px a character, 20 px a line, and it records the font size asked for.
class FWideTextMetrics final : public IRZ_WorldDebugTextMetrics
{
public:
    // Returns sizes that differ clearly from the fixed metric, so a layout that still used the old
    // one would fail the size check.
    FVector2D Measure(const FString& Text, int32 FontSize) const override
    {
        LastFontSize = FontSize;
        return FVector2D(10.0 * Text.Len(), 20.0);
    }
    // Mutable because Measure is const but has to record the size it was asked for.
    mutable int32 LastFontSize = 0;
};
}

TEST_F(FWorldDebugMapTest, LayoutsMeasureLabelsInTheMapFontThroughTheMetricsTheSceneIsGiven)
{
    FRZ_WorldDebugEntry& Brush = Add(ELayer::PCG, TEXT("brush"), 500, 500);
    Brush.Extent = FVector2D(30000.0, 30000.0);
    Brush.PCG.bPCGBrushBounds = true;
    Brush.Label = TEXT("abc");
    FRZ_WorldDebugScene Scene = MakeScene();
    Scene.LayoutBrushes(ViewSize);
    ASSERT_EQ(Scene.BrushRecords.Num(), 1);
    // Three characters at 6.75 px plus 10 px of padding give a width of 30.25, and 13 + 5 gives a
    // height of 18.
    EXPECT_EQ(Scene.BrushRecords[0].Size, FRZ_WorldDebugFixedTextMetrics::Get().Measure(TEXT("abc"), 9) + FVector2D(10.0, 5.0))
        << "the fixed metric until the window's font is set";

    const FWideTextMetrics Wide;
    // The scene measures through this very object, as LastFontSize shows below, so Wide must
    // outlive its use by the scene.
    Scene.SetTextMetrics(&Wide);
    Scene.LayoutBrushes(ViewSize);
    ASSERT_EQ(Scene.BrushRecords.Num(), 1);
    // 3 * 10 + 10 by 20 + 5. A layout cached by view size alone would still hold 30.25 by 18, so
    // changing the metric has to invalidate it.
    EXPECT_EQ(Scene.BrushRecords[0].Size, FVector2D(40.0, 25.0)) << "the same view size is laid out again with the new metric";
    EXPECT_EQ(Wide.LastFontSize, RZWorldDebugPaint::FontSize);

    // Null selects the shared fixed metric again, so GetTextMetrics still has an object to return.
    Scene.SetTextMetrics(nullptr);
    Scene.LayoutBrushes(ViewSize);
    EXPECT_EQ(&Scene.GetTextMetrics(), &FRZ_WorldDebugFixedTextMetrics::Get());
    EXPECT_EQ(Scene.BrushRecords[0].Size, FRZ_WorldDebugFixedTextMetrics::Get().Measure(TEXT("abc"), 9) + FVector2D(10.0, 5.0));
}

TEST_F(FWorldDebugMapTest, TheClusterHoldingTheSelectionFansOutIntoALabelledColumn)
{
    Add(ELayer::Population, TEXT("pawn:b"), 300, 300);
    // Added after pawn:b but first in key order, so its X of 305 and not 300 places the column.
    Add(ELayer::Population, TEXT("pawn:a"), 305, 300);
    Add(ELayer::Population, TEXT("pawn:far"), 600, 600);
    Add(ELayer::Population, TEXT("pawn:alone"), 800, 800);
    Add(ELayer::Population, TEXT("pawn:alone2"), 600, 612);

    // Nothing selected: no fan-out.
    FRZ_WorldDebugScene Unselected = MakeScene();
    Unselected.LayoutPoints(ViewSize);
    EXPECT_TRUE(Unselected.StackPositions.IsEmpty());

    // The selection alone in its cluster: nothing either.
    Select({TEXT("pawn:alone")});
    FRZ_WorldDebugScene Alone = MakeScene();
    Alone.LayoutPoints(ViewSize);
    EXPECT_TRUE(Alone.StackPositions.IsEmpty());

    Select({TEXT("pawn:b")});
    FRZ_WorldDebugScene Scene = MakeScene();
    Scene.LayoutPoints(ViewSize);
    // Members in key order: "pawn:a" founded the cluster at (305, 300). l = 18, O = 7, Q = 13 + 5 = 18,
    // R = max(max(14, 18) + 4, 18) = 22.
    ASSERT_EQ(Scene.StackLabels.Num(), 2);
    const FRZ_WorldDebugEntry& A = EntryOf(TEXT("pawn:a"));
    const FRZ_WorldDebugEntry& B = EntryOf(TEXT("pawn:b"));
    // FindEntrySlot has no value for an entry that was not fanned out, so presence is asserted
    // before the result is used as an index into StackPositions.
    ASSERT_TRUE(Scene.FindEntrySlot(A).has_value());
    ASSERT_TRUE(Scene.FindEntrySlot(B).has_value());
    EXPECT_EQ(Scene.StackPositions[*Scene.FindEntrySlot(A)], FVector2D(313.0, 300.0 + 9.0 + 11.0));
    // One row height R = 22 below pawn:a: the rows are centred at 320 and 342, in the same column
    // at X = 313.
    EXPECT_EQ(Scene.StackPositions[*Scene.FindEntrySlot(B)], FVector2D(313.0, 300.0 + 9.0 + 22.0 + 11.0));
    EXPECT_EQ(Scene.StackLabels[0].Entry, &A);
    // Label box from (313 + max(7 + 15, 18), S - 9), 6 characters wide: 40.5 + 10.
    EXPECT_EQ(Scene.StackLabels[0].Box.Min, FVector2D(335.0, 320.0 - 9.0));
    EXPECT_EQ(Scene.StackLabels[0].Box.Max, FVector2D(335.0 + 50.5, 320.0 + 9.0));
    EXPECT_FALSE(Scene.FindEntrySlot(EntryOf(TEXT("pawn:far"))).has_value()) << "another cluster without the selection stays";
}

TEST_F(FWorldDebugMapTest, PathArrowsGoOnlyOnVisiblePiecesWithOneAtTheMiddleOfShortPaths)
{
    // Takes the path in screen pixels and stores it in world coordinates through WorldAt, so the
    // expected arrow positions can be read directly in pixels.
    auto AddPath = [this](const FString& Key, std::initializer_list<FVector2D> Pixels) {
        FRZ_WorldDebugEntry& Entry = Add(ERZ_WorldDebugLayer::Streams, Key, 500, 500);
        Entry.bTerrainSpline = true;
        for (const FVector2D& Pixel : Pixels) Entry.FeaturePath.Add(WorldAt(Pixel.X, Pixel.Y));
    };
    AddPath(TEXT("leaves-left"), {FVector2D(-100, 500), FVector2D(200, 500)});
    AddPath(TEXT("short"), {FVector2D(10, 400), FVector2D(30, 400)});
    AddPath(TEXT("tiny"), {FVector2D(10, 300), FVector2D(20, 300)});
    AddPath(TEXT("outside"), {FVector2D(-300, -300), FVector2D(-100, -300)});
    AddPath(TEXT("reenters"), {FVector2D(100, 200), FVector2D(100, -100), FVector2D(300, -100), FVector2D(300, 200)});
    FRZ_WorldDebugScene Scene = MakeScene();
    Scene.LayoutPaths(ViewSize);

    // The returned pointer leads into Scene.PathRecords and is valid until the paths are laid out
    // again. Null means that the path got no record, as for one wholly outside the view.
    auto RecordOf = [&Scene](const TCHAR* Key) -> const FRZ_WorldDebugPointRecord* {
        for (const FRZ_WorldDebugPointRecord& Record : Scene.PathRecords)
        {
            if (Record.Entry->Key == Key) return &Record;
        }
        return nullptr;
    };
    EXPECT_EQ(RecordOf(TEXT("outside")), nullptr);
    const FRZ_WorldDebugPointRecord* Left = RecordOf(TEXT("leaves-left"));
    ASSERT_NE(Left, nullptr);
    // Visible from path distance 100 to 300: arrows at 144 and 240.
    ASSERT_EQ(Left->Arrows.Num(), 2);
    EXPECT_NEAR(Left->Arrows[0].Position.X, 44.0, 1e-9);
    EXPECT_NEAR(Left->Arrows[1].Position.X, 140.0, 1e-9);
    EXPECT_EQ(Left->Arrows[0].Direction, FVector2D(1.0, 0.0));
    // The bounds cover the whole path with an 8 px margin, including the part left of the view, so
    // they are not clipped as the arrows are.
    EXPECT_EQ(Left->Bounds.Min, FVector2D(-108.0, 492.0));

    const FRZ_WorldDebugPointRecord* Short = RecordOf(TEXT("short"));
    ASSERT_NE(Short, nullptr);
    // The path is 20 px long, so the first regular place at 48 lies beyond its end. Since at least
    // 12 px are visible, it gets one arrow at its middle instead.
    ASSERT_EQ(Short->Arrows.Num(), 1);
    EXPECT_EQ(Short->Arrows[0].Position, FVector2D(20.0, 400.0));
    ASSERT_NE(RecordOf(TEXT("tiny")), nullptr);
    EXPECT_TRUE(RecordOf(TEXT("tiny"))->Arrows.IsEmpty()) << "10 px visible is under 12";

    // Up 300 (visible 0..200), across outside (300..500), down 300 (visible 600..800): arrows at
    // 48 and 144 on the first piece, 624 and 720 on the last.
    const FRZ_WorldDebugPointRecord* Reenters = RecordOf(TEXT("reenters"));
    ASSERT_NE(Reenters, nullptr);
    // The count along the path goes on while it is outside: 240, 336, 432 and 528 fall off screen
    // and are skipped, so the last piece starts with 624 and not with a fresh 48. That is 124 px
    // down from Y = -100, giving 24.
    ASSERT_EQ(Reenters->Arrows.Num(), 4);
    EXPECT_EQ(Reenters->Arrows[0].Position, FVector2D(100.0, 152.0));
    EXPECT_EQ(Reenters->Arrows[1].Position, FVector2D(100.0, 56.0));
    EXPECT_EQ(Reenters->Arrows[2].Position, FVector2D(300.0, 24.0));
    EXPECT_EQ(Reenters->Arrows[3].Position, FVector2D(300.0, 120.0));

    View->bTerrainDirections = false;
    FRZ_WorldDebugScene NoArrows = MakeScene();
    NoArrows.LayoutPaths(ViewSize);
    for (const FRZ_WorldDebugPointRecord& Record : NoArrows.PathRecords) EXPECT_TRUE(Record.Arrows.IsEmpty());
}

TEST_F(FWorldDebugMapTest, LargeAreasBecomeOutlinesOnlyWhenSimplifiedAndNotSelectedOrHovered)
{
    FRZ_WorldDebugEntry& Biome = Add(ELayer::Biomes, TEXT("biome"), 500, 500);
    Biome.Extent = FVector2D(1000.0, 1000.0);
    Add(ELayer::Spawnpoints, TEXT("point"), 500, 500);
    Add(ELayer::Biomes, TEXT("hovered"), 500, 500).Extent = FVector2D(1000.0, 1000.0);
    // The key is written in capitals, so the hover match has to ignore case as the selection does.
    Session->HoveredKey = TEXT("HOVERED");

    Session->ViewScale = 400.0; // exactly the 4 m/px threshold: not simplified
    EXPECT_FALSE(MakeScene().ShouldSimplify());
    Session->ViewScale = 401.0;
    const FRZ_WorldDebugScene Scene = MakeScene();
    EXPECT_TRUE(Scene.ShouldSimplify());
    EXPECT_TRUE(Scene.ShouldDrawOutline(EntryOf(TEXT("biome"))));
    // A point without an extent has no area to outline, so it keeps its normal drawing even in a
    // simplified view.
    EXPECT_FALSE(Scene.ShouldDrawOutline(EntryOf(TEXT("point"))));
    EXPECT_FALSE(Scene.ShouldDrawOutline(EntryOf(TEXT("hovered"))));
    // Zero turns simplification off instead of acting as a threshold that any scale would exceed;
    // the scale is still 401 here.
    View->SimplifyAboveMetersPerPixel = 0.0;
    EXPECT_FALSE(MakeScene().ShouldSimplify());
}

TEST_F(FWorldDebugMapTest, RecentPCGActivityIsListedInFrameOrder)
{
    Add(ELayer::PCG, TEXT("idle"), 1, 1);
    // A generating entry is listed for its state alone, with no event or age set.
    Add(ELayer::PCG, TEXT("generating"), 1, 1).State = ERZ_WorldDebugState::Generating;
    FRZ_WorldDebugEntry& Recent = Add(ELayer::PCG, TEXT("recent"), 1, 1);
    Recent.PCG.PCGLastEvent = TEXT("completed");
    Recent.PCG.bHasEventAge = true;
    // Just under the limit of 3, so the completed event still counts as recent; the next entry, at
    // exactly 3.0, is already out.
    Recent.PCG.PCGEventAge = 2.9;
    FRZ_WorldDebugEntry& Old = Add(ELayer::PCG, TEXT("old"), 1, 1);
    Old.PCG.PCGLastEvent = TEXT("Completed");
    Old.PCG.bHasEventAge = true;
    Old.PCG.PCGEventAge = 3.0;
    const FRZ_WorldDebugScene Scene = MakeScene();
    ASSERT_EQ(Scene.ActivePCGEntries.Num(), 2);
    // The list holds indexes into the frame's entries, not the entries themselves: idle is 0,
    // generating 1, recent 2 and old 3.
    EXPECT_EQ(Scene.ActivePCGEntries[0], 1);
    EXPECT_EQ(Scene.ActivePCGEntries[1], 2);
    View->bPCGActivity = false;
    EXPECT_TRUE(MakeScene().ActivePCGEntries.IsEmpty());
}
