// The late paint stages: the selection's generated outputs and placement rules, the legend
// highlight and its trace line, and the tag boxes.

#include "HAL/IConsoleManager.h"
#include "Logging/LogCapture.h"
#include "WorldDebugPaintTestSupport.h"

namespace
{
// Sets the legend trace variable for the length of a scope.
class FScopedLegendTrace
{
public:
    // Keeps the variable's old text and writes the new one. A variable that isn't registered
    // leaves Variable null, which a test can assert on before it paints.
    explicit FScopedLegendTrace(const TCHAR* Value) : Variable(IConsoleManager::Get().FindConsoleVariable(TEXT("tw.WorldDebug.TraceLegendHover")))
    {
        // Without this exit a missing variable would be dereferenced below. Saved then stays empty
        // and the destructor skips its write.
        if (!Variable) return;
        Saved = Variable->GetString();
        Variable->Set(Value, ECVF_SetByCode);
    }
    ~FScopedLegendTrace()
    {
        // Written back with the same priority as the constructor's Set, because a console variable
        // refuses a write of lower priority than its last one.
        if (Variable) Variable->Set(*Saved, ECVF_SetByCode);
    }
    // A copy would carry the same saved text and write it back when it died, which would end the
    // trace while the first object is still in scope.
    FScopedLegendTrace(const FScopedLegendTrace&) = delete;
    FScopedLegendTrace& operator=(const FScopedLegendTrace&) = delete;
    IConsoleVariable* Variable;
    FString Saved;
};

const FLinearColor OverlayHighlight(0.65f, 1.f, 1.f, 1.f);
// The same red, green and blue as the backs of the generated outputs; the two differ in alpha,
// 0.94 here and 1 there.
const FLinearColor OverlayTag(0.009f, 0.013f, 0.02f, 0.94f);
}

// Overlays, Highlight and Tags each run one late stage through PaintStage, and the tests then read
// what was drawn with Box, Line, Ring, Outline, Text and the counters. A second run starts from an
// empty drawing: the distance test expects its text to be gone after painting again.
class FWorldDebugSelectionOverlayTest : public FWorldDebugPaintTest
{
protected:
    void Overlays() { PaintStage([](FRZ_WorldDebugScene& Scene, FRZ_WorldDebugPainter& P) { Scene.PaintSelectionOverlays(P, ViewSize); }); }
    // Prepare gets the scene ahead of the stage, for tests whose shapes depend on an earlier step
    // such as the path layout.
    void Highlight(const TFunction<void(FRZ_WorldDebugScene&)>& Prepare = nullptr)
    {
        PaintStage([](FRZ_WorldDebugScene& Scene, FRZ_WorldDebugPainter& P) { Scene.PaintLegendHighlight(P, ViewSize); }, Prepare);
    }
    // Prepare has no default here because PaintTags works from brush records and stack labels, and
    // these tests put those into the scene by hand.
    void Tags(const TFunction<void(FRZ_WorldDebugScene&)>& Prepare)
    {
        PaintStage([](FRZ_WorldDebugScene& Scene, FRZ_WorldDebugPainter& P) { Scene.PaintTags(P); }, Prepare);
    }
    int32 CountBoxes(const FLinearColor& Tint) const
    {
        int32 Count = 0;
        // The comparison adds 0 or 1. Kind and tint must both match, so a line in the same tint is
        // not counted.
        for (const FRZ_WorldDebugDrawElement& Element : Elements()) Count += Element.Kind == EKind::Box && SamePaintColor(Element.Tint, Tint);
        return Count;
    }
    // Gives the first match, or null when nothing matches. The pointer leads into the drawn
    // elements, so don't keep it across another paint.
    const FRZ_WorldDebugDrawElement* Text(const FString& Wanted) const
    {
        for (const FRZ_WorldDebugDrawElement& Element : Elements())
        {
            if (Element.Kind == EKind::Text && Element.Text == Wanted) return &Element;
        }
        return nullptr;
    }
    // A location selected with a rule summary and the given rules.
    FRZ_WorldDebugEntry& SelectLocation(const TArray<FRZ_WorldDebugLocationRule>& Rules)
    {
        // Pixel (500, 500) is where the rule links start and the centre of the location's own box,
        // so the expected shapes below are measured from it.
        FRZ_WorldDebugEntry& Location = Add(ELayer::Locations, TEXT("loc:a"), 500.0, 500.0);
        Location.Location.LocationRules = Rules;
        // The summary switches the rule overlay on: the same kinds of rules without it draw
        // nothing.
        Location.Location.LocationRuleSummary.Emplace(TEXT("Spacing"), TEXT("200 m"));
        Select({TEXT("loc:a")});
        return Location;
    }
    // Takes the position in pixels but Radius and Extent in world units. At 100 units per pixel a
    // radius of 5000 is a 50 px ring, and an extent of 500 reaches 5 px to either side.
    static FRZ_WorldDebugLocationRule Rule(uint8 Kind, double PixelX, double PixelY, double Radius = 0.0, FVector2D Extent = FVector2D(0.0, 0.0))
    {
        FRZ_WorldDebugLocationRule Made;
        Made.Kind = Kind;
        Made.Position = WorldAt(PixelX, PixelY);
        Made.Radius = Radius;
        Made.Extent = Extent;
        return Made;
    }
};

// ---- Placement rule colours

TEST(WorldDebugRelationColor, EveryKindHasItsColourAndLaterKindsTakeTheOwnBoxColour)
{
    struct FCase
    {
        uint8 Kind;
        FLinearColor Color;
    };
    // Kinds 0, 1, 2 and 4 have colours of their own. Kind 5 stands for the first value past the
    // known ones and 255 for the end of uint8; both must fall back to the colour of kind 3.
    const FCase Cases[] = {
        {0, FLinearColor(0.9f, 0.55f, 0.25f, 1.f)},  {1, FLinearColor(0.35f, 0.7f, 0.95f, 1.f)}, {2, FLinearColor(0.7f, 0.5f, 0.9f, 1.f)},
        {3, FLinearColor(0.65f, 0.8f, 0.75f, 1.f)},  {4, FLinearColor(0.95f, 0.35f, 0.4f, 1.f)}, {5, FLinearColor(0.65f, 0.8f, 0.75f, 1.f)},
        {255, FLinearColor(0.65f, 0.8f, 0.75f, 1.f)},
    };
    for (const FCase& Case : Cases)
    {
        // Cast to int because a uint8 would be streamed as a character.
        SCOPED_TRACE(static_cast<int>(Case.Kind));
        EXPECT_TRUE(SamePaintColor(GetWorldDebugRelationColor(Case.Kind), Case.Color));
    }
}

// ---- Selection overlays

TEST_F(FWorldDebugSelectionOverlayTest, GeneratedOutputsOfTheSelectionAreMarkedOnceEachAndOnlyInsideTheView)
{
    const auto Output = [](const TCHAR* Key, double X, double Y) {
        FRZ_WorldDebugPCGOutput Made;
        Made.Key = Key;
        Made.Position = WorldAt(X, Y);
        return Made;
    };
    FRZ_WorldDebugEntry& First = Add(ELayer::PCG, TEXT("pcg:1"), 300.0, 300.0);
    // The view's edge belongs to the view: the output at (1000, 1000) is kept, and the one a
    // single pixel further right at X 1001 is dropped.
    First.PCG.PCGContent = {Output(TEXT("tree:1"), 320.0, 300.0), Output(TEXT("rock:1"), 1000.0, 1000.0), Output(TEXT("far"), 1001.0, 500.0)};
    FRZ_WorldDebugEntry& Second = Add(ELayer::PCG, TEXT("pcg:2"), 600.0, 600.0);
    // The upper-case key at the same place must count as tree:1 of the first entry, so duplicates
    // are dropped across the selected entries and without regard to case.
    Second.PCG.PCGContent = {Output(TEXT("TREE:1"), 320.0, 300.0), Output(TEXT("bush:1"), 0.0, 0.0)};
    Select({TEXT("pcg:1"), TEXT("pcg:2")});
    Overlays();

    // Without placement rules the stage moves the layer up by one; the rule test below ends two
    // layers up.
    EXPECT_EQ(Painter->LayerId, StartLayer + 1);
    // tree:1 once, rock:1 on the view's corner, bush:1 on its origin; "far" is outside.
    EXPECT_EQ(CountBoxes(FLinearColor(0.009f, 0.013f, 0.02f, 1.f)), 3);
    // The back is an 8 px square centred on the output, so its corner is (320 - 4, 300 - 4) =
    // (316, 296).
    const FRZ_WorldDebugDrawElement* Back = Box(FVector2D(316.0, 296.0), FVector2D(8.0, 8.0));
    ASSERT_NE(Back, nullptr);
    // The outline repeats its first point to close the shape; its tips lie 4 px from the centre,
    // on the edges of the back.
    const FRZ_WorldDebugDrawElement* Diamond =
        Line({FVector2D(320.0, 296.0), FVector2D(324.0, 300.0), FVector2D(320.0, 304.0), FVector2D(316.0, 300.0), FVector2D(320.0, 296.0)});
    ASSERT_NE(Diamond, nullptr);
    EXPECT_TRUE(SamePaintColor(Diamond->Tint, FLinearColor(0.28f, 0.84f, 1.f, 1.f)));
    EXPECT_FLOAT_EQ(Diamond->Thickness, 1.5f);
    // The place where the back of the output at (1001, 500) would be if it were drawn: 4 px up and
    // left of it.
    EXPECT_EQ(Box(FVector2D(997.0, 496.0), FVector2D(8.0, 8.0)), nullptr);
}

TEST_F(FWorldDebugSelectionOverlayTest, ALocationWithoutARuleSummaryGetsNoRuleOverlay)
{
    // Both rules would draw something, a link and a box, so the empty result comes from the
    // missing summary and not from the rules.
    FRZ_WorldDebugEntry& Location = SelectLocation({Rule(0, 600.0, 500.0), Rule(4, 300.0, 300.0, 0.0, FVector2D(1000.0, 1000.0))});
    Location.Location.LocationRuleSummary.Reset();
    Overlays();
    EXPECT_EQ(Elements().Num(), 0);
    // The layer still moves up by one when nothing is drawn, so later stages can't tell an empty
    // overlay from a filled one by it.
    EXPECT_EQ(Painter->LayerId, StartLayer + 1);
}

TEST_F(FWorldDebugSelectionOverlayTest, PlacementRulesDrawLinesRingsAndBoxesInTheirKindsColours)
{
    // One rule for each shape: kind 0 gives a link, a dot and a reach ring, kind 3 the location's
    // own box, kind 4 an overlap box. The negative Y extent must be taken by its size, or the box
    // would turn inside out.
    SelectLocation({Rule(0, 600.0, 500.0, 5000.0), Rule(3, 500.0, 500.0, 0.0, FVector2D(2000.0, -1000.0)),
                    Rule(4, 200.0, 200.0, 0.0, FVector2D(500.0, 500.0))});
    Overlays();
    EXPECT_EQ(Painter->LayerId, StartLayer + 2);
    for (const FRZ_WorldDebugDrawElement& Element : Elements()) EXPECT_EQ(Element.LayerId, StartLayer + 2);

    const FLinearColor Origin = GetWorldDebugRelationColor(0);
    const FRZ_WorldDebugDrawElement* Link = Line({FVector2D(500.0, 500.0), FVector2D(600.0, 500.0)});
    ASSERT_NE(Link, nullptr);
    // The link is the faintest part at alpha 0.12; the dot has 0.5 and the reach ring 0.65 of the
    // same kind's colour.
    EXPECT_TRUE(SamePaintColor(Link->Tint, WithAlphaOf(Origin, 0.12)));
    const TArray<const FRZ_WorldDebugDrawElement*> Dot = Ring(FVector2D(600.0, 500.0), 4.0);
    ASSERT_EQ(Dot.Num(), 1);
    EXPECT_TRUE(SamePaintColor(Dot[0]->Tint, WithAlphaOf(Origin, 0.5)));
    const TArray<const FRZ_WorldDebugDrawElement*> Reach = Ring(FVector2D(600.0, 500.0), 50.0);
    // The dot is a single element, while the reach ring comes in several pieces, so the count is
    // compared with more than one.
    ASSERT_GT(Reach.Num(), 1);
    EXPECT_TRUE(SamePaintColor(Reach[0]->Tint, WithAlphaOf(Origin, 0.65)));

    // Extents of 2000 and 1000 units are 20 and 10 px either side of (500, 500): corner (480,
    // 490), size 40 by 20. The box is white and thicker instead of taking kind 3's colour.
    const FRZ_WorldDebugDrawElement* Own = Outline(FVector2D(480.0, 490.0), FVector2D(40.0, 20.0));
    ASSERT_NE(Own, nullptr);
    EXPECT_TRUE(SamePaintColor(Own->Tint, FLinearColor(1.f, 1.f, 1.f, 0.85f)));
    EXPECT_FLOAT_EQ(Own->Thickness, 2.5f);
    // 500 units are 5 px either side of (200, 200), which gives corner (195, 195) and size 10 by
    // 10.
    const FRZ_WorldDebugDrawElement* Overlap = Outline(FVector2D(195.0, 195.0), FVector2D(10.0, 10.0));
    ASSERT_NE(Overlap, nullptr);
    EXPECT_TRUE(SamePaintColor(Overlap->Tint, GetWorldDebugRelationColor(4)));
    EXPECT_FLOAT_EQ(Overlap->Thickness, 1.5f);
    // No same-type rule: no distance.
    for (const FRZ_WorldDebugDrawElement& Element : Elements()) EXPECT_NE(Element.Kind, EKind::Text);
}

TEST_F(FWorldDebugSelectionOverlayTest, TheDistanceToTheNearestSameTypeLocationIsWrittenWithOneSelection)
{
    // 300 px and 100 px away at 1 m per pixel; the nearer is written, halfway, 6 right and 14 up.
    SelectLocation({Rule(2, 800.0, 500.0), Rule(2, 500.0, 600.0), Rule(2, 500.0, 400.0)});
    // Observed but not selected at first, so it must not suppress the distance. It becomes the
    // second selection further down.
    Add(ELayer::Foliage, TEXT("other"), 100.0, 100.0);
    Overlays();
    const FRZ_WorldDebugDrawElement* Distance = Text(TEXT("100 m"));
    ASSERT_NE(Distance, nullptr);
    // The middle of (500, 500) and (500, 600) is (500, 550); 6 right and 14 up gives (506, 536).
    // The third rule is just as near, but its text would stand at (506, 436), so the first of two
    // equal distances wins.
    EXPECT_TRUE(SamePaintPoint(Distance->Position, FVector2D(506.0, 536.0)));
    EXPECT_TRUE(SamePaintColor(Distance->Tint, WithAlphaOf(GetWorldDebugRelationColor(2), 0.6)));
    int32 Texts = 0;
    for (const FRZ_WorldDebugDrawElement& Element : Elements()) Texts += Element.Kind == EKind::Text;
    EXPECT_EQ(Texts, 1);
    // The distance is drawn directly and takes no place in the painter's label list.
    EXPECT_TRUE(Painter->Labels.IsEmpty());

    // With two selected keys the links of the location stay and the distance goes.
    Select({TEXT("loc:a"), TEXT("other")});
    Overlays();
    EXPECT_NE(Line({FVector2D(500.0, 500.0), FVector2D(500.0, 600.0)}), nullptr);
    EXPECT_EQ(Text(TEXT("100 m")), nullptr);
}

TEST_F(FWorldDebugSelectionOverlayTest, ASameTypeRuleAtTheLocationItselfReadsZeroMetres)
{
    // A distance of zero is still a found neighbour and must not be mistaken for having none.
    SelectLocation({Rule(2, 500.0, 500.0)});
    Overlays();
    EXPECT_NE(Text(TEXT("0 m")), nullptr);
}

// ---- Legend highlight

TEST_F(FWorldDebugSelectionOverlayTest, HighlightedCellsShowTheirRectangleAndPointsTheirMarkerRing)
{
    FRZ_WorldDebugEntry& Cell = Add(ELayer::Streaming, TEXT("cell"), 300.0, 300.0);
    Cell.bCell = true;
    // Half sizes in world units, 50 and 25 px at 100 units per pixel, so the rectangle runs from
    // (250, 275) to (350, 325).
    Cell.Extent = FVector2D(5000.0, 2500.0);
    Add(ELayer::Foliage, TEXT("tree"), 700.0, 700.0);
    Add(ELayer::Foliage, TEXT("unlit"), 700.0, 300.0);
    FRZ_WorldDebugEntry& Camp = Add(ELayer::LocationSources, TEXT("range"), 300.0, 700.0);
    Camp.Radius = 8000.0;
    // The upper-case key must still match the cell. The observation "unlit" is left out to show
    // that its neighbours' highlight doesn't spread to it.
    Session->SetLegendHighlight({TEXT("CELL"), TEXT("tree"), TEXT("range")});
    Highlight();

    EXPECT_EQ(Painter->LayerId, StartLayer + 1);
    const FRZ_WorldDebugDrawElement* Rectangle =
        Line({FVector2D(250.0, 275.0), FVector2D(350.0, 275.0), FVector2D(350.0, 325.0), FVector2D(250.0, 325.0), FVector2D(250.0, 275.0)});
    ASSERT_NE(Rectangle, nullptr);
    EXPECT_TRUE(SamePaintColor(Rectangle->Tint, OverlayHighlight));
    EXPECT_FLOAT_EQ(Rectangle->Thickness, 2.5f);
    // A cell gets its rectangle instead of a marker ring, so nothing may be drawn close to its
    // centre.
    EXPECT_EQ(CountNear(FVector2D(300.0, 300.0), 20.0), 0);

    // The ring stands 3 px outside the marker: 3.2 + 3 = 6.2 here, and 7 + 3 = 10 for the range
    // layer below.
    const TArray<const FRZ_WorldDebugDrawElement*> Marker = Ring(FVector2D(700.0, 700.0), 3.2 + 3.0);
    ASSERT_EQ(Marker.Num(), 1);
    EXPECT_TRUE(SamePaintColor(Marker[0]->Tint, OverlayHighlight));
    EXPECT_EQ(CountNear(FVector2D(700.0, 300.0), 30.0), 0);

    // A range layer: its range ring beside its marker ring.
    EXPECT_EQ(Ring(FVector2D(300.0, 700.0), 80.0).Num(), 1);
    EXPECT_EQ(Ring(FVector2D(300.0, 700.0), 7.0 + 3.0).Num(), 1);
}

TEST_F(FWorldDebugSelectionOverlayTest, HighlightedPathsAreRetracedWiderAndUnhighlightedOnesAreNot)
{
    FRZ_WorldDebugEntry& Cave = Add(ELayer::Caves, TEXT("cave"), 100.0, 500.0);
    Cave.FeaturePath = {WorldAt(100.0, 500.0), WorldAt(400.0, 500.0)};
    // The layout runs ahead of both paints. The first one therefore shows that a laid-out path
    // stays undrawn for want of a highlight and not for want of a layout.
    const auto Laid = [](FRZ_WorldDebugScene& Scene) { Scene.LayoutPaths(ViewSize); };
    Highlight(Laid);
    EXPECT_EQ(Line({FVector2D(100.0, 500.0), FVector2D(400.0, 500.0)}), nullptr);

    Session->SetLegendHighlight({TEXT("cave")});
    Highlight(Laid);
    const FRZ_WorldDebugDrawElement* Path = Line({FVector2D(100.0, 500.0), FVector2D(400.0, 500.0)});
    ASSERT_NE(Path, nullptr);
    EXPECT_TRUE(SamePaintColor(Path->Tint, OverlayHighlight));
    EXPECT_FLOAT_EQ(Path->Thickness, 4.f);
}

TEST_F(FWorldDebugSelectionOverlayTest, TheLegendTraceLogsAtMostOnceASecondAndOnlyWhileSwitchedOn)
{
    Add(ELayer::Foliage, TEXT("tree"), 700.0, 700.0);
    // Matches the highlight but has no position, so it counts under matches and not under
    // drawable.
    Add(ELayer::Foliage, TEXT("hidden"), 700.0, 300.0).bHasPosition = false;
    Add(ELayer::Foliage, TEXT("plain"), 300.0, 300.0);
    Session->SetLegendHighlight({TEXT("tree"), TEXT("hidden")});
    // Built after the highlight is set, so it holds the current revision. This local hides the
    // fixture's Line helper for the rest of the test.
    const FString Line = FString::Printf(TEXT("WorldDebug legend paint: revision=%llu matches=2 drawable=1"),
                                         static_cast<unsigned long long>(Session->LegendRevision));
    {
        FLogCapture Capture;
        // Painting with the trace off logs nothing, and it must not use up the one message per
        // second either, since the next paint is expected to log.
        Highlight();
        EXPECT_EQ(Capture.GetMessages(FName(TEXT("LogRZWorldDebugLegend"))).Num(), 0);
    }
    // Any value but 0 switches the trace on.
    FScopedLegendTrace On(TEXT("2"));
    ASSERT_NE(On.Variable, nullptr);
    FLogCapture Capture;
    // Two paints in a row fall within the same second, so the second one adds no message.
    Highlight();
    Highlight();
    const TArray<FCapturedLogMessage> Messages = Capture.GetMessages(FName(TEXT("LogRZWorldDebugLegend")));
    ASSERT_EQ(Messages.Num(), 1);
    EXPECT_EQ(Messages[0].Verbosity, ELogVerbosity::Log);
    EXPECT_TRUE(Messages[0].Message.Contains(Line));
}

TEST(WorldDebugLegendRevision, RisesOnlyWhenTheHighlightChanges)
{
    URZ_WorldDebugSession* Session = NewObject<URZ_WorldDebugSession>();
    // Rooted so that garbage collection can't take the session. The checks below are EXPECTs,
    // which don't leave the test early, so RemoveFromRoot is reached.
    Session->AddToRoot();
    EXPECT_EQ(Session->LegendRevision, 0u);
    // Clearing when nothing is set is no change, so the revision stays at 0.
    Session->ClearLegendHighlight();
    EXPECT_EQ(Session->LegendRevision, 0u);
    Session->SetLegendHighlight({TEXT("a"), TEXT("b")});
    EXPECT_EQ(Session->LegendRevision, 1u);
    // Same keys in another order and case: sets are compared here, and FString keys in a set
    // ignore case.
    Session->SetLegendHighlight({TEXT("B"), TEXT("A")});
    EXPECT_EQ(Session->LegendRevision, 1u);
    Session->SetLegendHighlight({TEXT("a")});
    EXPECT_EQ(Session->LegendRevision, 2u);
    // An empty highlight is a highlight: set, and different from none.
    Session->SetLegendHighlight(TArray<FString>());
    EXPECT_EQ(Session->LegendRevision, 3u);
    Session->ClearLegendHighlight();
    EXPECT_EQ(Session->LegendRevision, 4u);
    Session->RemoveFromRoot();
}

TEST(WorldDebugLegendTrace, TheVariableIsOneIntegerRegisteredOnce)
{
    IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(TEXT("tw.WorldDebug.TraceLegendHover"));
    ASSERT_NE(Variable, nullptr);
    EXPECT_NE(Variable->AsVariableInt(), nullptr);
    EXPECT_EQ(Variable->AsVariableBool(), nullptr);
    // The default is off. This also relies on FScopedLegendTrace putting the old value back after
    // the trace test.
    EXPECT_EQ(Variable->GetInt(), 0);
}

// ---- Tags

TEST_F(FWorldDebugSelectionOverlayTest, DisplacedBrushLabelsGetATagAndAStemUnlessAtTheirAnchor)
{
    Add(ELayer::PCG, TEXT("pcg:moved"), 300.0, 300.0);
    Add(ELayer::PCG, TEXT("pcg:still"), 600.0, 300.0);
    Add(ELayer::PCG, TEXT("pcg:kept"), 600.0, 700.0);
    // Taken from the frame's first entry, pcg:moved, whose text must come out in this colour.
    const FLinearColor Color = GetPCGEntryColor(Session->CurrentFrame.Entries[0], false);
    Tags([](FRZ_WorldDebugScene& Scene) {
        const TArray<FRZ_WorldDebugEntry>& Entries = Scene.GetSession().CurrentFrame.Entries;
        const auto Record = [&Scene](const FRZ_WorldDebugEntry& Entry, FVector2D Anchor, FVector2D Position, bool bDisplaced) {
            FRZ_WorldDebugBrushRecord& Made = Scene.BrushRecords.AddDefaulted_GetRef();
            // A pointer into the frame's entries: nothing may be added to that array between here
            // and the paint.
            Made.Entry = &Entry;
            Made.Anchor = Anchor;
            Made.Position = Position;
            Made.Size = FVector2D(60.0, 17.0);
            Made.Text = Entry.Key;
            Made.bDisplaced = bDisplaced;
        };
        Record(Entries[0], FVector2D(300.0, 300.0), FVector2D(300.0, 340.0), true);
        // Marked as displaced but standing on its anchor: a tag without a stem.
        Record(Entries[1], FVector2D(600.0, 300.0), FVector2D(600.0, 300.0), true);
        // Standing 40 px off its anchor but not marked as displaced: the flag decides, so it gets
        // no tag.
        Record(Entries[2], FVector2D(600.0, 700.0), FVector2D(600.0, 740.0), false);
    });

    // Tags are drawn without moving the layer up, unlike the overlays and the highlight.
    EXPECT_EQ(Painter->LayerId, StartLayer);
    // Offset max(7 + 5, 14) = 14: the box 19 px right of the label's reference, the text 24.
    const FRZ_WorldDebugDrawElement* Stem = Line({FVector2D(300.0, 300.0), FVector2D(300.0, 340.0)});
    ASSERT_NE(Stem, nullptr);
    EXPECT_TRUE(SamePaintColor(Stem->Tint, WithAlphaOf(Color, 0.2)));
    // The label's position is the vertical middle of the box: 340 - 17 / 2 = 331.5. The text
    // starts 5 px further right and 2 px lower, at (324, 333.5).
    const FRZ_WorldDebugDrawElement* Back = Box(FVector2D(319.0, 331.5), FVector2D(60.0, 17.0));
    ASSERT_NE(Back, nullptr);
    EXPECT_TRUE(SamePaintColor(Back->Tint, OverlayTag));
    const FRZ_WorldDebugDrawElement* Words = Text(TEXT("pcg:moved"));
    ASSERT_NE(Words, nullptr);
    EXPECT_TRUE(SamePaintPoint(Words->Position, FVector2D(324.0, 333.5)));
    EXPECT_TRUE(SamePaintColor(Words->Tint, Color));

    EXPECT_NE(Text(TEXT("pcg:still")), nullptr);
    // A stem of zero length would show up here as a line at the anchor.
    EXPECT_EQ(CountNear(FVector2D(600.0, 300.0), 1.0), 0);
    EXPECT_EQ(Text(TEXT("pcg:kept")), nullptr);
    EXPECT_EQ(CountBoxes(OverlayTag), 2);
}

TEST_F(FWorldDebugSelectionOverlayTest, UnfocusedPCGTagsFadeWithTheFocusOpacity)
{
    FRZ_WorldDebugEntry& Focused = Add(ELayer::PCG, TEXT("pcg:focus"), 300.0, 300.0);
    Focused.PCG.PCGOriginal = TEXT("pcg:focus");
    FRZ_WorldDebugEntry& Other = Add(ELayer::PCG, TEXT("pcg:other"), 600.0, 300.0);
    Other.PCG.PCGOriginal = TEXT("pcg:other");
    const FLinearColor Color = GetPCGEntryColor(Other, false);
    Tags([](FRZ_WorldDebugScene& Scene) {
        // Set on the scene by hand, since this test runs no selection that would put an original
        // in focus.
        Scene.FocusedPCGOriginal = TEXT("pcg:focus");
        FRZ_WorldDebugBrushRecord& Made = Scene.BrushRecords.AddDefaulted_GetRef();
        Made.Entry = &Scene.GetSession().CurrentFrame.Entries[1];
        // Anchor and position are the same, which leaves out the stem and keeps the drawing to the
        // tag itself.
        Made.Position = Made.Anchor = FVector2D(600.0, 300.0);
        Made.Size = FVector2D(60.0, 17.0);
        Made.Text = TEXT("other");
        Made.bDisplaced = true;
    });
    const FRZ_WorldDebugDrawElement* Words = Text(TEXT("other"));
    ASSERT_NE(Words, nullptr);
    // The opacity multiplies the colour's own alpha and doesn't replace it; the tolerance covers
    // float rounding.
    EXPECT_NEAR(Words->Tint.A, Color.A * View->PCGUnfocusedOpacity, 1e-4);
}

TEST_F(FWorldDebugSelectionOverlayTest, StackLabelsGetATagInTheirMarkersFillColour)
{
    Add(ELayer::Clients, TEXT("player:1"), 500.0, 500.0);
    const FLinearColor Fill = GetWorldDebugMarkerStyle(*FindWorldDebugLayerDefinition(ELayer::Clients), Session->CurrentFrame.Entries[0]).Fill;
    Tags([](FRZ_WorldDebugScene& Scene) {
        FRZ_WorldDebugStackLabel& Label = Scene.StackLabels.AddDefaulted_GetRef();
        Label.Entry = &Scene.GetSession().CurrentFrame.Entries[0];
        Label.Text = TEXT("Player 1");
        // The box of a stack label is final and is painted as it stands: 600 - 520 = 80 wide and
        // 497 - 480 = 17 high. The text is inset by 5 and 2 px, as in the brush tags.
        Label.Box = FBox2D(FVector2D(520.0, 480.0), FVector2D(600.0, 497.0));
    });
    const FRZ_WorldDebugDrawElement* Back = Box(FVector2D(520.0, 480.0), FVector2D(80.0, 17.0));
    ASSERT_NE(Back, nullptr);
    EXPECT_TRUE(SamePaintColor(Back->Tint, OverlayTag));
    const FRZ_WorldDebugDrawElement* Words = Text(TEXT("Player 1"));
    ASSERT_NE(Words, nullptr);
    EXPECT_TRUE(SamePaintPoint(Words->Position, FVector2D(525.0, 482.0)));
    EXPECT_TRUE(SamePaintColor(Words->Tint, Fill));
    EXPECT_EQ(Words->FontSize, 9);
}
