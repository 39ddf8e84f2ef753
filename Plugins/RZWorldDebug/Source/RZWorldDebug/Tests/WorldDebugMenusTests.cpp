// The layers and canvas menus' content: the layer rows and their spotlight, the choosers, the world
// fitting and the canvas settings rows with their ranges.

#include "Layers/RZ_WorldDebugLayers.h"
#include "Layers/RZ_WorldDebugViewState.h"
#include "Session/RZ_WorldDebugSession.h"
#include "UI/RZ_WorldDebugMenus.h"
#include "UObject/UObjectGlobals.h"
#include "WorldDebugPreferencesTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using ELayer = ERZ_WorldDebugLayer;
using ECanvasRowKind = ERZ_WorldDebugCanvasRowKind;

// The menus edit the live preferences: the fixture keeps them and their settings file to the test.
class FWorldDebugMenusTest : public FWorldDebugPreferencesTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the preferences taken here, and
        // whatever a test does to them, stay inside the span it looks after.
        FWorldDebugPreferencesTest::SetUp();
        Session = NewObject<URZ_WorldDebugSession>();
        // Session is a plain pointer that the garbage collector doesn't see, so the root set is
        // what keeps the object alive. TearDown must take it out again, or it would outlive the
        // test.
        Session->AddToRoot();
        Prefs = &Preferences();
    }
    void TearDown() override
    {
        Session->RemoveFromRoot();
        FWorldDebugPreferencesTest::TearDown();
    }
    // The reference points into the Entries array, and a later Add can reallocate that array. Use
    // it within the same statement, as the tests do, and don't keep it across another Add.
    FRZ_WorldDebugEntry& Add(const TCHAR* Key)
    {
        FRZ_WorldDebugEntry& Entry = Session->CurrentFrame.Entries.AddDefaulted_GetRef();
        Entry.Key = Key;
        return Entry;
    }
    static std::string Joined(const TArray<FString>& Texts) { return std::string(*FString::Join(Texts, TEXT("|"))); }
    // Returns the address of a row inside the list, so it relies on the getter returning a
    // reference to an array that outlives the call. It gives null when no label matches, which is
    // why callers assert on the result before reading it.
    static const FRZ_WorldDebugCanvasRow* FindCanvasRow(const FString& Label)
    {
        for (const FRZ_WorldDebugCanvasRow& Row : GetWorldDebugCanvasMenuRows())
        {
            // FString's == ignores case, so the exact spelling has to be asked for.
            if (Row.Label.Equals(Label, ESearchCase::CaseSensitive)) return &Row;
        }
        return nullptr;
    }

    URZ_WorldDebugSession* Session = nullptr;
    URZ_WorldDebugPreferences* Prefs = nullptr;
};
}

TEST_F(FWorldDebugMenusTest, LayerRowsListEveryLayerInOrderWithItsVisibilityAndLastFramesSpotlight)
{
    // One layer is visible and spotlighted, the other only visible, so the outline can't be
    // confused with visibility.
    Prefs->VisibleLayers = {ELayer::PCG, ELayer::Paths};
    const TArray<FRZ_WorldDebugLayerMenuRow> Rows = BuildWorldDebugLayerMenuRows(*Prefs, ELayer::Paths);
    ASSERT_EQ(Rows.Num(), RZWorldDebug::LayerCount);
    for (int32 Index = 0; Index < Rows.Num(); ++Index)
    {
        const FRZ_WorldDebugLayerMenuRow& Row = Rows[Index];
        // The row's position is cast straight to a layer, so the enum has to run from 0 to
        // LayerCount - 1 without gaps, and the rows have to follow it.
        const FRZ_WorldDebugLayerDefinition* Definition = FindWorldDebugLayerDefinition(static_cast<ELayer>(Index));
        ASSERT_NE(Definition, nullptr);
        EXPECT_EQ(static_cast<int32>(Row.Layer), Index);
        EXPECT_EQ(Row.Id, FString::Printf("layer:%d", Index));
        EXPECT_EQ(Row.Label, Definition->Label);
        const bool bVisible = Row.Layer == ELayer::PCG || Row.Layer == ELayer::Paths;
        EXPECT_EQ(Row.bVisible, bVisible) << Index;
        // A hidden layer stays in the list, with its glyph faded to a quarter opacity instead of
        // being removed.
        EXPECT_EQ(Row.GlyphColor, Definition->Color.CopyWithNewOpacity(bVisible ? 1.0f : 0.25f)) << Index;
        EXPECT_EQ(Row.bOutlined, Row.Layer == ELayer::Paths) << Index;
    }
    for (const FRZ_WorldDebugLayerMenuRow& Row : BuildWorldDebugLayerMenuRows(*Prefs, std::nullopt)) EXPECT_FALSE(Row.bOutlined);
}

// Beginning a frame takes the focused layer out of the session and returns it. The second call
// therefore finds nothing: a spotlight lasts beyond one frame only if something sets it again in
// between.
TEST_F(FWorldDebugMenusTest, EachLayersFrameEndsTheSpotlightAndHandsBackThePreviousOne)
{
    Session->FocusedLayer = ELayer::Biomes;
    EXPECT_EQ(BeginWorldDebugLayersMenuFrame(*Session), std::optional<ELayer>(ELayer::Biomes));
    EXPECT_FALSE(Session->FocusedLayer.has_value());
    EXPECT_EQ(BeginWorldDebugLayersMenuFrame(*Session), std::nullopt);
}

TEST_F(FWorldDebugMenusTest, ShowingOrHidingALayerReportsOnlyRealChanges)
{
    Prefs->VisibleLayers = FRZ_WorldDebugLayerSet::FromMask(RZWorldDebug::AllLayersMask);
    EXPECT_FALSE(SetWorldDebugLayerVisible(*Prefs, ELayer::Caves, true));
    EXPECT_TRUE(SetWorldDebugLayerVisible(*Prefs, ELayer::Caves, false));
    // Comparing the whole mask shows that just the Caves bit was cleared and the other layers kept
    // theirs.
    EXPECT_EQ(Prefs->VisibleLayers.GetMask(), RZWorldDebug::AllLayersMask & ~RZWorldDebug::LayerBit(ELayer::Caves));
    EXPECT_FALSE(SetWorldDebugLayerVisible(*Prefs, ELayer::Caves, false));
    EXPECT_TRUE(SetWorldDebugLayerVisible(*Prefs, ELayer::Caves, true));
    EXPECT_EQ(Prefs->VisibleLayers.GetMask(), RZWorldDebug::AllLayersMask);
}

TEST_F(FWorldDebugMenusTest, GridChooserListsTheFramesGridsAndKeepsAnUnobservedChoice)
{
    // The streaming grid's name is recognised in any case and gets a friendly label, while another
    // name is its own label.
    EXPECT_EQ(GetStreamingGridLabel(TEXT("pcgSTREAMgrid")), TEXT("Spatial streaming grid"));
    EXPECT_EQ(GetStreamingGridLabel(TEXT("MainGrid")), TEXT("MainGrid"));
    // Four entries give two grids: the one without a grid adds nothing, and "maingrid" counts as
    // the "MainGrid" already seen.
    Add(TEXT("a")).Grid = TEXT("MainGrid");
    Add(TEXT("b"));
    Add(TEXT("c")).Grid = TEXT("PCGStreamGrid");
    Add(TEXT("d")).Grid = TEXT("maingrid");
    // Current is an index into Labels, with 0 meaning no grid filter. "MAINGRID" matches the
    // second label despite its case, giving 1. "Gone" is on no entry, so it is appended after the
    // two observed grids and becomes index 3; without that the chooser could not show the active
    // filter.
    const struct
    {
        const TCHAR* ViewGrid;
        const TCHAR* Labels;
        int32 Current;
    } Cases[] = {
        {TEXT(""), TEXT("All spatial grids|MainGrid|Spatial streaming grid"), 0},
        {TEXT("MAINGRID"), TEXT("All spatial grids|MainGrid|Spatial streaming grid"), 1},
        {TEXT("pcgstreamgrid"), TEXT("All spatial grids|MainGrid|Spatial streaming grid"), 2},
        {TEXT("Gone"), TEXT("All spatial grids|MainGrid|Spatial streaming grid|Gone"), 3},
    };
    for (const auto& Case : Cases)
    {
        Prefs->Grid = Case.ViewGrid;
        const FRZ_WorldDebugGridChoices Choices = BuildWorldDebugGridChoices(Session->CurrentFrame, *Prefs);
        EXPECT_EQ(Joined(Choices.Labels), Case.Labels) << Case.ViewGrid;
        EXPECT_EQ(Choices.Current, Case.Current) << Case.ViewGrid;
    }

    Prefs->Grid = TEXT("");
    FRZ_WorldDebugGridChoices Choices = BuildWorldDebugGridChoices(Session->CurrentFrame, *Prefs);
    EXPECT_FALSE(ApplyWorldDebugGridChoice(*Prefs, Choices, TEXT("All spatial grids")));
    // The label is turned back into the grid's own name before it is stored, since entries carry
    // the name and not the label.
    EXPECT_TRUE(ApplyWorldDebugGridChoice(*Prefs, Choices, TEXT("Spatial streaming grid")));
    EXPECT_EQ(Prefs->Grid, TEXT("PCGStreamGrid"));
    // The check above would pass in any case, so this one pins the spelling taken from the entry.
    EXPECT_TRUE(Prefs->Grid.Equals(TEXT("PCGStreamGrid"), ESearchCase::CaseSensitive));
    // Choices are a snapshot of the preferences, so they are built again after the change.
    Choices = BuildWorldDebugGridChoices(Session->CurrentFrame, *Prefs);
    EXPECT_TRUE(ApplyWorldDebugGridChoice(*Prefs, Choices, TEXT("All spatial grids")));
    EXPECT_TRUE(Prefs->Grid.IsEmpty());
}

TEST_F(FWorldDebugMenusTest, ProfileChooserShowsAnUnobservedProfileAsCurrentAndClearsOnTheFirstItem)
{
    // "Forest" and "FOREST" merge under the first spelling, and the entry without a profile adds
    // nothing. The items keep the order in which they were first met: Forest comes before Bush.
    Add(TEXT("a")).PCG.PCGProfile = TEXT("Forest");
    Add(TEXT("b")).PCG.PCGProfile = TEXT("FOREST");
    Add(TEXT("c"));
    Add(TEXT("d")).PCG.PCGProfile = TEXT("Bush");
    Prefs->PCGProfile = TEXT("");
    FRZ_WorldDebugProfileChoices Choices = BuildWorldDebugProfileChoices(Session->CurrentFrame, *Prefs);
    EXPECT_EQ(Joined(Choices.Items), TEXT("All PCG graphs / grids|Forest|Bush"));
    EXPECT_EQ(Choices.Current, TEXT("All PCG graphs / grids"));
    EXPECT_FALSE(ApplyWorldDebugProfileChoice(*Prefs, Choices, TEXT("All PCG graphs / grids")));
    EXPECT_TRUE(ApplyWorldDebugProfileChoice(*Prefs, Choices, TEXT("Bush")));
    EXPECT_EQ(Prefs->PCGProfile, TEXT("Bush"));

    // Unlike the grid chooser, this one doesn't add an unobserved profile to its items. Current is
    // a text rather than an index, so it can still name it.
    Prefs->PCGProfile = TEXT("Gone");
    Choices = BuildWorldDebugProfileChoices(Session->CurrentFrame, *Prefs);
    EXPECT_EQ(Joined(Choices.Items), TEXT("All PCG graphs / grids|Forest|Bush"));
    EXPECT_EQ(Choices.Current, TEXT("Gone"));
    // The clearing item is matched without regard to case.
    EXPECT_TRUE(ApplyWorldDebugProfileChoice(*Prefs, Choices, TEXT("all pcg graphs / grids")));
    EXPECT_TRUE(Prefs->PCGProfile.IsEmpty());
}

TEST_F(FWorldDebugMenusTest, FitWorldCentresTheViewAtAScaleThatShowsTheWholeWorld)
{
    // The scale is the world size over the view's shorter side less 60, kept within 1 to 20000.
    // For 1060 x 760 that is 2000000 / 700, about 2857. A side of 61 leaves 1, so 2000000 is
    // capped to 20000 while 5000 stays 5000. An empty view also ends at the cap, and a world of
    // 100 would give 0.14, raised to 1.
    const struct
    {
        double WorldSize;
        FVector2D ViewSize;
        double Scale;
    } Cases[] = {
        {2000000.0, FVector2D(1060.0, 760.0), 2000000.0 / 700.0},
        {2000000.0, FVector2D(760.0, 1060.0), 2000000.0 / 700.0},
        {2000000.0, FVector2D(61.0, 500.0), 20000.0},
        {2000000.0, FVector2D(0.0, 0.0), 20000.0},
        {100.0, FVector2D(1060.0, 760.0), 1.0},
        {5000.0, FVector2D(61.0, 61.0), 5000.0},
    };
    for (const auto& Case : Cases)
    {
        // Starts off centre so that the reset to the origin can be seen.
        Session->ViewCenter = FVector2D(123.0, -45.0);
        FitWorldDebugWorld(*Session, Case.WorldSize, Case.ViewSize);
        EXPECT_DOUBLE_EQ(Session->ViewScale, Case.Scale) << Case.WorldSize << " on " << Case.ViewSize.X << "x" << Case.ViewSize.Y;
        EXPECT_EQ(Session->ViewCenter, FVector2D(0.0, 0.0));
    }
    // World sizes are in centimetres, 100000 to the kilometre: 1234567 is 12.34567 km, rounded to
    // 12.35.
    EXPECT_EQ(FormatWorldDebugAuthoredWorld(2000000.0), TEXT("20.00 x 20.00 km"));
    EXPECT_EQ(FormatWorldDebugAuthoredWorld(1234567.0), TEXT("12.35 x 12.35 km"));
}

TEST_F(FWorldDebugMenusTest, CanvasRowsComeInTheirSectionsWithTheirRanges)
{
    // Section headings are rows of the same flat list, so their order is read by filtering on the
    // kind.
    TArray<FString> Sections;
    for (const FRZ_WorldDebugCanvasRow& Row : GetWorldDebugCanvasMenuRows())
    {
        if (Row.Kind == ECanvasRowKind::Section) Sections.Add(Row.Label);
    }
    EXPECT_EQ(Joined(Sections), TEXT("Grid and world|Background and areas|Cells and markers|PCG clarity|Caves, streams and paths|Population|Sampling|Overlays"));

    const struct
    {
        const TCHAR* Label;
        // Rows name their preference by pointer to member, so one list can serve whichever
        // preferences object it is applied to.
        double URZ_WorldDebugPreferences::* Value;
        double Min;
        double Max;
    } Sliders[] = {
        {TEXT("Area opacity"), &URZ_WorldDebugPreferences::AreaOpacity, 0.0, 0.4},
        {TEXT("PCG estimated cell opacity"), &URZ_WorldDebugPreferences::PCGOverlapOpacity, 0.0, 0.25},
        {TEXT("Standalone PCG result fill"), &URZ_WorldDebugPreferences::PCGLocalFillOpacity, 0.0, 0.4},
        {TEXT("Show cell icons above (px)"), &URZ_WorldDebugPreferences::IndicatorMinCellPixels, 32.0, 160.0},
        {TEXT("PCG corner markers above (px)"), &URZ_WorldDebugPreferences::PCGCornerMinPixels, 64.0, 512.0},
        {TEXT("Construction dots above m/px"), &URZ_WorldDebugPreferences::ConstructionDotMetersPerPixel, 0.1, 20.0},
        {TEXT("Capture interval (seconds)"), &URZ_WorldDebugPreferences::CaptureInterval, 0.25, 5.0},
        {TEXT("Path width"), &URZ_WorldDebugPreferences::TerrainLineWidth, 0.5, 6.0},
    };
    for (const auto& Slider : Sliders)
    {
        const FRZ_WorldDebugCanvasRow* Row = FindCanvasRow(Slider.Label);
        ASSERT_NE(Row, nullptr) << Slider.Label;
        EXPECT_EQ(Row->Kind, ECanvasRowKind::Slider) << Slider.Label;
        // Ranges alone would not catch swapped bindings: "Area opacity" and "Standalone PCG result
        // fill" both run from 0 to 0.4.
        EXPECT_TRUE(Row->Value == Slider.Value) << Slider.Label;
        EXPECT_EQ(Row->Min, Slider.Min) << Slider.Label;
        EXPECT_EQ(Row->Max, Slider.Max) << Slider.Label;
        // One past either end must come back as that end; for "Area opacity", 1.4 becomes 0.4 and
        // -1 becomes 0.
        EXPECT_EQ(ClampWorldDebugCanvasValue(*Row, Slider.Max + 1.0), Slider.Max) << Slider.Label;
        EXPECT_EQ(ClampWorldDebugCanvasValue(*Row, Slider.Min - 1.0), Slider.Min) << Slider.Label;
    }

    // Every toggle is known by "preference." and its property, and is bound to a flag; no two share an id.
    TSet<FString> Ids;
    int32 Toggles = 0;
    for (const FRZ_WorldDebugCanvasRow& Row : GetWorldDebugCanvasMenuRows())
    {
        // Covers every slider in the list, including one that the table above doesn't name.
        if (Row.Kind == ECanvasRowKind::Slider)
        {
            EXPECT_TRUE(Row.Value != nullptr) << *Row.Label;
            EXPECT_LT(Row.Min, Row.Max) << *Row.Label;
        }
        if (Row.Kind != ECanvasRowKind::Toggle) continue;
        ++Toggles;
        EXPECT_TRUE(Row.Id.StartsWith(TEXT("preference.b"))) << *Row.Id;
        EXPECT_TRUE(Row.Flag != nullptr) << *Row.Id;
        bool bAlready = false;
        Ids.Add(Row.Id, &bAlready);
        EXPECT_FALSE(bAlready) << *Row.Id;
    }
    // Without a toggle in the list the checks in the loop would pass without testing anything.
    EXPECT_GT(Toggles, 0);
    const FRZ_WorldDebugCanvasRow* Gloom = FindCanvasRow(TEXT("Gloom boundary"));
    ASSERT_NE(Gloom, nullptr);
    EXPECT_EQ(Gloom->Kind, ECanvasRowKind::Toggle);
    // The label and the property name differ here, so the id can't be worked out from the label.
    EXPECT_EQ(Gloom->Id, TEXT("preference.bWorldBounds"));
    EXPECT_TRUE(Gloom->Flag == &URZ_WorldDebugPreferences::bWorldBounds);

    // The panel toggle comes first and alone announces itself at once; the server toggle closes the menu.
    const TArray<FRZ_WorldDebugCanvasRow>& Rows = GetWorldDebugCanvasMenuRows();
    EXPECT_EQ(Rows[0].Id, TEXT("preference.bInspector"));
    EXPECT_TRUE(Rows[0].Flag == &URZ_WorldDebugPreferences::bInspector);
    EXPECT_EQ(Rows.Last().Id, TEXT("preference.bServerObservations"));
    EXPECT_EQ(Rows[Rows.Num() - 2].Kind, ECanvasRowKind::Note);
    // Rows are told apart by address, which works because Rows is a reference to the list and not
    // a copy of its elements. Moving another row to the front means moving the flag with it.
    for (const FRZ_WorldDebugCanvasRow& Row : Rows) EXPECT_EQ(Row.bNotifyAtOnce, &Row == &Rows[0]) << *Row.Label;
}
