// The legend and the two menus drawn through the kit in an off-screen ImGui context: the pointer
// over a legend row spotlights its observations and tints the row, the pointer over a layer row
// spotlights the layer, and clicks on check boxes and the "Fit world" button edit the preferences
// and the view as the menus promise.

#include "ImGuiIntegration.h"
#include "Layers/RZ_WorldDebugLayers.h"
#include "MM.h"
#include "MMWidget.h"
#include "Session/RZ_WorldDebugSession.h"
#include "UI/RZ_WorldDebugLegend.h"
#include "UI/RZ_WorldDebugMenus.h"
#include "UI/RZ_WorldDebugNativeWidgets.h"
#include "UObject/ReflectionBuilder.h"
#include "WorldDebugPreferencesTestSupport.h"
#include "WorldDebugScrollTestSupport.h"

#include <functional>
#include <imgui.h>

// A drawing given by the test.
class UTwWorldDebugPanelTestLayout : public UMMWidget
{
    DECLARE_CLASS(UTwWorldDebugPanelTestLayout, UMMWidget)

public:
    // Each test assigns this and may swap it between frames. The lambdas hold plain pointers to
    // the fixture or a session, so those must outlive the last frame drawn with them.
    std::function<void()> Layout;
    void DrawWidget_Implementation() override
    {
        // Calling an empty std::function throws, so a widget without a layout draws nothing.
        if (Layout) Layout();
    }
};
IMPLEMENT_CLASS(UTwWorldDebugPanelTestLayout);

namespace
{
using ELayer = ERZ_WorldDebugLayer;
// Outside the display, so no row is hovered. It is the resting place of Frame and also what
// CentreOf returns for something not drawn; a click on a missing widget then hits nothing, and the
// test's expectation fails.
const ImVec2 PanelPointerAway(-100.0f, -100.0f);

// Draws real frames and then inspects the declarations the widget recorded for the last one. The
// lookup helpers return pointers into that array, so fetch a declaration again after each Frame
// instead of keeping the old pointer.
class FWorldDebugLegendMenusPanelTest : public FWorldDebugPreferencesTest
{
protected:
    void SetUp() override
    {
        // The base must be set up first, since Preferences() is used below.
        FWorldDebugPreferencesTest::SetUp();
        Session = NewObject<URZ_WorldDebugSession>();
        // The fixture's plain pointers do not keep objects alive for the garbage collector;
        // rooting them does, until TearDown.
        Session->AddToRoot();
        Widget = NewObject<UTwWorldDebugPanelTestLayout>();
        Widget->AddToRoot();
        // A known named view, so that a test can see whether an edit turns it into "custom".
        Preferences().View = TEXT("overview");
    }
    void TearDown() override
    {
        // The reverse of SetUp: the objects are released before the base takes down what they were
        // used with.
        Widget->RemoveFromRoot();
        Session->RemoveFromRoot();
        FWorldDebugPreferencesTest::TearDown();
    }
    // One frame with the pointer at Pointer, the drawing in a tall window at the top left.
    void Frame(ImVec2 Pointer = PanelPointerAway, bool bDown = false)
    {
        // The input is written before BeginFrame because ImGui works out hovering and clicks from
        // it when a frame starts.
        Context.GetIO().MousePos = Pointer;
        Context.GetIO().MouseDown[0] = bDown;
        Context.BeginFrame();
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        // The window starts at the origin and is as large as the display, so nothing is cut off at
        // the display's edge. NoMove below keeps a press from dragging it and shifting the
        // measured positions.
        ImGui::SetNextWindowSize(ImVec2(420.0f, 8000.0f));
        ImGui::Begin("Panel", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove);
        Widget->DrawFrame();
        ImGui::End();
        Context.EndFrame();
    }
    void Click(ImVec2 At)
    {
        // ImGui buttons act by default when the mouse is released over the item that was pressed,
        // so press and release need a frame each. The third frame draws the result of the click.
        Frame(At, true);
        Frame(At, false);
        Frame(At, false);
    }
    int32 IndexOfText(const FString& Text) const
    {
        const FMMDeclaration* Found = Widget->FindText(Text);
        if (!Found) return INDEX_NONE;
        // FindText returns a pointer into the declaration array, so the distance from its start is
        // the index.
        return static_cast<int32>(Found - Widget->GetDeclarations().GetData());
    }
    // The nearest panel of that kind around the text.
    const FMMDeclaration* Around(const FString& Text, EMMDeclarationKind Kind) const
    {
        int32 Index = IndexOfText(Text);
        while (Index != INDEX_NONE)
        {
            // The step to the parent comes before the test, so the text itself is never returned.
            // A missing text or a walk past the root ends with null.
            Index = Widget->GetDeclarations()[Index].Parent;
            if (Index != INDEX_NONE && Widget->GetDeclarations()[Index].Kind == Kind) return &Widget->GetDeclarations()[Index];
        }
        return nullptr;
    }
    // The check box of the toggle labelled Text.
    const FMMDeclaration* CheckBoxOf(const FString& Text) const
    {
        const int32 Index = IndexOfText(Text);
        if (Index == INDEX_NONE) return nullptr;
        // The label and its check box are siblings: the search covers only the direct children of
        // the label's parent and takes the first check box among them.
        for (const int32 Child : Widget->GetChildren(Widget->GetDeclarations()[Index].Parent))
        {
            if (Widget->GetDeclarations()[Child].Kind == EMMDeclarationKind::CheckBox) return &Widget->GetDeclarations()[Child];
        }
        return nullptr;
    }
    ImVec2 CentreOf(const FMMDeclaration* Declaration) const
    {
        // Null is accepted, so lookups can be passed straight in. The position comes from the last
        // frame drawn, so at least one Frame must come before it.
        const TOptional<FMMDrawnRect> Rect = Declaration ? Widget->GetDrawnRect(Declaration->Widget) : TOptional<FMMDrawnRect>();
        if (!Rect) return PanelPointerAway;
        return ImVec2(float(Rect->GetCenter().X), float(Rect->GetCenter().Y));
    }

    // A display as tall as the drawing, so that every row can be clicked.
    FImGuiOffscreenContext Context{420.0f, 8000.0f};
    URZ_WorldDebugSession* Session = nullptr;
    UTwWorldDebugPanelTestLayout* Widget = nullptr;
};
}

TEST_F(FWorldDebugLegendMenusPanelTest, ThePointerOverALegendRowSpotlightsItsObservationsUntilItLeaves)
{
    Preferences().VisibleLayers = {ELayer::Streaming};
    Preferences().bWorldBounds = false;
    // This reference points into the array and is used until the end of the test, so nothing may
    // be added to Entries after it.
    FRZ_WorldDebugEntry& Cell = Session->CurrentFrame.Entries.AddDefaulted_GetRef();
    Cell.Key = TEXT("cell:1");
    Cell.bCell = true;
    Cell.State = ERZ_WorldDebugState::Present;
    // The entries were edited directly, so the index over them has to be rebuilt before the legend
    // is drawn.
    Session->RebuildEntryIndex();
    Widget->Layout = [this] { DrawWorldDebugLegend(*Session); };

    Frame();
    EXPECT_NE(Widget->FindText(TEXT("OBSERVED RESIDENCY")), nullptr);
    EXPECT_NE(Widget->FindText(TEXT("Hover a symbol row to highlight matching objects.")), nullptr);
    const FMMDeclaration* Row = Around(TEXT("Loaded elements"), EMMDeclarationKind::Border);
    ASSERT_NE(Row, nullptr);
    EXPECT_EQ(Row->CornerRadius, 3.0f);
    EXPECT_EQ(Row->BrushColor, GetWorldDebugLegendRowTint(false));
    EXPECT_FALSE(Session->LegendHighlight.has_value());
    // The row's glyph: the residency kind in the state's colour, its tool tip titled with the row's label.
    const URZ_WorldDebugGlyph* Glyph = nullptr;
    for (const FMMDeclaration& Declaration : Widget->GetDeclarations())
    {
        // The tool tip carries the row's label, and the cast keeps out other widgets with the same
        // tip.
        if (Declaration.ToolTip == TEXT("Loaded elements") && Cast<URZ_WorldDebugGlyph>(Declaration.Widget)) Glyph = Cast<URZ_WorldDebugGlyph>(Declaration.Widget);
    }
    ASSERT_NE(Glyph, nullptr);
    EXPECT_EQ(Glyph->Kind, 3);
    EXPECT_EQ(Glyph->Color, GetWorldDebugStateColor(ERZ_WorldDebugState::Present));
    // Taken before the pointer reaches the row, so the checks below count only the changes made by
    // hovering.
    const uint64 Start = Session->LegendRevision;

    const ImVec2 Over = CentreOf(Row);
    Frame(Over);
    // The second frame shows that a lasting hover does not raise the revision again.
    Frame(Over);
    ASSERT_TRUE(Session->LegendHighlight.has_value());
    EXPECT_TRUE(Session->IsLegendHighlighted(Cell));
    EXPECT_EQ(Session->LegendRevision, Start + 1) << "one change, however many frames it lasts";
    // Looked up again because the frames in between have redrawn the declarations. The row next to
    // it is checked as well, so that the tint is known to mark only the hovered row.
    Row = Around(TEXT("Loaded elements"), EMMDeclarationKind::Border);
    ASSERT_NE(Row, nullptr);
    EXPECT_EQ(Row->BrushColor, GetWorldDebugLegendRowTint(true));
    EXPECT_EQ(Around(TEXT("Partially loaded"), EMMDeclarationKind::Border)->BrushColor, GetWorldDebugLegendRowTint(false));

    Frame();
    EXPECT_FALSE(Session->LegendHighlight.has_value());
    // One step for setting the highlight and one for clearing it. A legend that raised the
    // revision in each frame would be past this by now.
    EXPECT_EQ(Session->LegendRevision, Start + 2);
}

TEST_F(FWorldDebugLegendMenusPanelTest, ThePointerOverALayerRowSpotlightsTheLayerAndAClickHidesIt)
{
    URZ_WorldDebugPreferences& Prefs = Preferences();
    // With all layers visible, the click on Caves further down can only hide it.
    Prefs.VisibleLayers = FRZ_WorldDebugLayerSet::FromMask(RZWorldDebug::AllLayersMask);
    // Menu kind 1 is the layers menu; kind 0, used by other tests here, is the canvas menu.
    Widget->Layout = [this] { DrawWorldDebugWindowMenu(*Session, 1, FVector2D(1060.0, 760.0)); };
    Frame();
    EXPECT_NE(Widget->FindText(TEXT("VISIBLE LAYERS")), nullptr);
    const FString Caves = FindWorldDebugLayerDefinition(ELayer::Caves)->Label;
    const FString Paths = FindWorldDebugLayerDefinition(ELayer::Paths)->Label;
    const ImVec2 OverCaves = CentreOf(Around(Caves, EMMDeclarationKind::HorizontalBox));

    Frame(OverCaves);
    // One frame is enough for the focus itself; only the outline needs the second.
    EXPECT_EQ(Session->FocusedLayer, std::optional<ELayer>(ELayer::Caves));
    // The outline follows one frame late.
    Frame(OverCaves);
    EXPECT_EQ(Around(Caves, EMMDeclarationKind::Border)->OutlineColor, FLinearColor(0.28f, 0.84f, 1.0f, 0.5f));
    EXPECT_EQ(Around(Paths, EMMDeclarationKind::Border)->OutlineColor, FLinearColor(0.0f, 0.0f, 0.0f, 0.0f));
    // The pointer goes straight from one row to the other, so the focus has to move to the new
    // layer without a frame away from the rows.
    Frame(CentreOf(Around(Paths, EMMDeclarationKind::HorizontalBox)));
    EXPECT_EQ(Session->FocusedLayer, std::optional<ELayer>(ELayer::Paths));
    Frame();
    EXPECT_FALSE(Session->FocusedLayer.has_value()) << "leaving the rows ends the spotlight in the next frame";

    const uint64 Revision = Prefs.Revision;
    ASSERT_NE(CheckBoxOf(Caves), nullptr);
    // The rows scroll within the menu's height: the row is brought into view first.
    ASSERT_TRUE(WorldDebugTest::ScrollRowToTop(*Widget, CheckBoxOf(Caves)->Widget));
    // Click uses the position drawn last, so the scrolled rows must be drawn before the centre is
    // read; otherwise the click would land where the row used to be.
    Frame();
    Frame();
    Click(CentreOf(CheckBoxOf(Caves)));
    EXPECT_FALSE(Prefs.IsLayerVisible(ELayer::Caves));
    EXPECT_TRUE(Prefs.IsLayerVisible(ELayer::Paths));
    EXPECT_EQ(Prefs.View, TEXT("custom"));
    // A click spans three frames but must count as one edit. The idle frame after it must not add
    // another.
    EXPECT_EQ(Prefs.Revision, Revision + 1);
    Frame();
    EXPECT_EQ(Prefs.Revision, Revision + 1);

    // The focus is set by hand here, with no row drawn to clear it, to check that the function
    // ends the spotlight by itself. The call with null must simply return.
    Session->FocusedLayer = ELayer::Biomes;
    EndWorldDebugMenuSpotlight(Session);
    EXPECT_FALSE(Session->FocusedLayer.has_value());
    EndWorldDebugMenuSpotlight(nullptr);
}

TEST_F(FWorldDebugLegendMenusPanelTest, CanvasTogglesNotifyAndOnlyViewSettingsCustomiseTheView)
{
    URZ_WorldDebugPreferences& Prefs = Preferences();
    // Both start values are the opposite of what the clicks should leave, so a click that misses
    // is noticed.
    Prefs.bInspector = true;
    Prefs.bLabels = false;
    // A value outside its slider's range is left as it is until the user moves that slider.
    Prefs.MarkerSize = 4.0;
    Widget->Layout = [this] { DrawWorldDebugWindowMenu(*Session, 0, FVector2D(1060.0, 760.0)); };
    // Two frames without input give the slider the chance to write back a clamped value; the
    // marker size must still be 4.0 afterwards.
    Frame();
    Frame();
    EXPECT_NE(Widget->FindText(TEXT("CANVAS PREFERENCES")), nullptr);
    EXPECT_EQ(Prefs.MarkerSize, 4.0);
    const uint64 Revision = Prefs.Revision;
    EXPECT_EQ(Prefs.View, TEXT("overview"));

    Click(CentreOf(CheckBoxOf(TEXT("Inspector panel"))));
    EXPECT_FALSE(Prefs.bInspector);
    EXPECT_EQ(Prefs.Revision, Revision + 1);
    EXPECT_EQ(Prefs.View, TEXT("overview")) << "the panel toggle does not customise the view";

    ASSERT_NE(CheckBoxOf(TEXT("Labels")), nullptr);
    // The Labels row is scrolled into view before the click, as a row outside the scroll box
    // cannot be hit.
    ASSERT_TRUE(WorldDebugTest::ScrollRowToTop(*Widget, CheckBoxOf(TEXT("Labels"))->Widget));
    Frame();
    Frame();
    Click(CentreOf(CheckBoxOf(TEXT("Labels"))));
    EXPECT_TRUE(Prefs.bLabels);
    // Counted from the same starting revision as the first click, so two edits make two steps. The
    // idle frame below adds none, and the marker size has survived both edits.
    EXPECT_EQ(Prefs.Revision, Revision + 2);
    EXPECT_EQ(Prefs.View, TEXT("custom"));
    Frame();
    EXPECT_EQ(Prefs.Revision, Revision + 2);
    EXPECT_EQ(Prefs.MarkerSize, 4.0);
}

TEST_F(FWorldDebugLegendMenusPanelTest, FitWorldShowsOnlyWithAWorldSizeAndFitsTheMap)
{
    Widget->Layout = [this] { DrawWorldDebugWindowMenu(*Session, 0, FVector2D(1060.0, 760.0)); };
    Frame();
    // The new session has no world size yet, so neither the size row nor the button may appear.
    EXPECT_EQ(Widget->FindText(TEXT("Authored world")), nullptr);
    EXPECT_EQ(Widget->FindText(TEXT("Fit world")), nullptr);

    // Sizes are in centimetres: 2000000 / 100000 is 20, shown as "20.00 x 20.00 km".
    Session->CurrentFrame.WorldSize = 2000000.0;
    // Centre and scale both start away from the fitted values, so the button has to change each of
    // them.
    Session->ViewCenter = FVector2D(5000.0, -300.0);
    Session->ViewScale = 3.0;
    Frame();
    EXPECT_NE(Widget->FindText(TEXT("20.00 x 20.00 km")), nullptr);
    const uint64 Revision = Preferences().Revision;
    Click(CentreOf(Around(TEXT("Fit world"), EMMDeclarationKind::Button)));
    EXPECT_EQ(Session->ViewCenter, FVector2D(0.0, 0.0));
    // 2000000 / 700 is about 2857.14, far from the 3.0 set above.
    EXPECT_NEAR(Session->ViewScale, 2000000.0 / 700.0, 1e-9);
    EXPECT_EQ(Preferences().Revision, Revision) << "the view is the session's, not a preference";
}

// Each menu is a 330-wide box of its height (580 canvas, 490 layers) whose rows scroll inside it:
// the scroll box shows the height less the padding of 14 above and below, and the rows go on below.
TEST_F(FWorldDebugLegendMenusPanelTest, TheMenusScrollTheirRowsWithinTheirHeights)
{
    struct FCase
    {
        uint8 MenuKind;
        float Height;
    };
    for (const FCase& Case : {FCase{0, 580.0f}, FCase{1, 490.0f}})
    {
        SCOPED_TRACE(Case.MenuKind);
        // Case is captured by value: it refers to an element of a temporary list that ends with
        // the loop, while the layout stays in the widget.
        Widget->Layout = [this, Case] { DrawWorldDebugWindowMenu(*Session, Case.MenuKind, FVector2D(1060.0, 760.0)); };
        // Several frames let the sizes and the scroll range settle, since immediate-mode layout
        // can depend on what was measured in the frame before.
        for (int32 Count = 0; Count < 4; ++Count) Frame();
        const TArray<FMMDeclaration>& Declarations = Widget->GetDeclarations();
        ASSERT_FALSE(Declarations.IsEmpty());
        // The first declaration is the outermost panel, so the fixed width and height are checked
        // on the menu as a whole.
        EXPECT_EQ(Declarations[0].Kind, EMMDeclarationKind::SizeBox);
        EXPECT_EQ(Declarations[0].WidthOverride, TOptional<float>(330.0f));
        EXPECT_EQ(Declarations[0].HeightOverride, TOptional<float>(Case.Height));
        const int32 ScrollIndex = Declarations.IndexOfByPredicate([](const FMMDeclaration& D) { return D.Kind == EMMDeclarationKind::ScrollBox; });
        ASSERT_NE(ScrollIndex, INDEX_NONE);
        EXPECT_EQ(Declarations[ScrollIndex].Padding, FMargin(14.0f));
        EXPECT_EQ(Declarations[Declarations[ScrollIndex].Parent].Kind, EMMDeclarationKind::Border);
        const UMMScrollBox* Box = Cast<UMMScrollBox>(Declarations[ScrollIndex].Widget);
        ASSERT_NE(Box, nullptr);
        const TOptional<FMMDrawnRect> Shown = Widget->GetDrawnRect(Box);
        ASSERT_TRUE(Shown.IsSet());
        // Each side of the padding is its gap and the line spacing after it.
        EXPECT_NEAR(Shown->GetSize().Y, Case.Height - 28.0f - 2.0f * ImGui::GetStyle().ItemSpacing.y, 0.5);
        EXPECT_GT(Box->GetScrollOffsetOfEnd(), 0.0f) << "the rows are taller than the menu";
        // The outer box must keep its height although the rows are taller; they may scroll but not
        // stretch the menu.
        EXPECT_NEAR(Widget->GetDrawnRect(Declarations[0].Widget)->GetSize().Y, Case.Height, 0.5);
    }
}

// "Map material" shows the session's background map status, between the world map toggle and the
// reveal toggle.
TEST_F(FWorldDebugLegendMenusPanelTest, TheCanvasMenuShowsTheMapStatus)
{
    Session->MapStatus = TEXT("Generating");
    Widget->Layout = [this] { DrawWorldDebugWindowMenu(*Session, 0, FVector2D(1060.0, 760.0)); };
    Frame();
    const int32 Label = IndexOfText(TEXT("Map material"));
    const int32 Value = IndexOfText(TEXT("Generating"));
    ASSERT_NE(Label, INDEX_NONE);
    ASSERT_NE(Value, INDEX_NONE);
    ASSERT_NE(Around(TEXT("Map material"), EMMDeclarationKind::HorizontalBox), nullptr);
    // This compares addresses: both walks up must end at the same box. That is valid only because
    // no frame is drawn between the two lookups.
    EXPECT_EQ(Around(TEXT("Map material"), EMMDeclarationKind::HorizontalBox),
              Around(TEXT("Generating"), EMMDeclarationKind::HorizontalBox))
        << "one info row";
    // Declarations are stored in the order they are drawn, so a lower index means a place earlier
    // in the menu.
    EXPECT_LT(IndexOfText(TEXT("World map")), Label);
    EXPECT_LT(Value, IndexOfText(TEXT("Reveal debug map")));

    // Nothing but the text changes and no revision is raised, so a menu that redrew its status
    // only on a new revision would fail here.
    Session->MapStatus = TEXT("Ready");
    Frame();
    EXPECT_NE(Widget->FindText(TEXT("Ready")), nullptr) << "read afresh every frame";
    EXPECT_EQ(Widget->FindText(TEXT("Generating")), nullptr);
}

TEST_F(FWorldDebugLegendMenusPanelTest, TheLegendFollowsEachNewFrameAndEachSession)
{
    // The panel keeps its walk over the frame's observations while the frame stays; a new frame (as
    // a capture brings it: new observations, the revision raised) and another session are walked anew.
    Preferences().VisibleLayers = {ELayer::Population};
    // Puts a single creature into a session the way a capture does: a new array is moved in, the
    // index is rebuilt and the revision is raised last. The key stays the same in each call, so
    // only the type tells the observations apart.
    const auto Populate = [](URZ_WorldDebugSession& Into, const TCHAR* Type) {
        TArray<FRZ_WorldDebugEntry> Entries;
        FRZ_WorldDebugEntry& Entry = Entries.AddDefaulted_GetRef();
        Entry.Layer = ELayer::Population;
        Entry.Key = TEXT("creature:1");
        Entry.Population.PopulationType = Type;
        Into.CurrentFrame.Entries = MoveTemp(Entries);
        Into.RebuildEntryIndex();
        ++Into.Revision;
    };
    Populate(*Session, TEXT("Character.Troll"));
    Widget->Layout = [this] { DrawWorldDebugLegend(*Session); };
    Frame();
    EXPECT_NE(Widget->FindText(TEXT("Character.Troll")), nullptr);

    Populate(*Session, TEXT("Character.Elk"));
    Frame();
    EXPECT_NE(Widget->FindText(TEXT("Character.Elk")), nullptr);
    // The old type must be gone, not merely joined by the new one.
    EXPECT_EQ(Widget->FindText(TEXT("Character.Troll")), nullptr);

    URZ_WorldDebugSession* Other = NewObject<URZ_WorldDebugSession>();
    Other->AddToRoot();
    Populate(*Other, TEXT("Character.Badger"));
    // Both sessions now have the same revision, so the revision alone cannot tell them apart; the
    // kept walk must also depend on which session is drawn.
    Other->Revision = Session->Revision;
    Widget->Layout = [Other] { DrawWorldDebugLegend(*Other); };
    Frame();
    EXPECT_NE(Widget->FindText(TEXT("Character.Badger")), nullptr);
    EXPECT_EQ(Widget->FindText(TEXT("Character.Elk")), nullptr);
    // Going back to the first session must show its own creature again. It also replaces the
    // layout that points at Other before Other is released below.
    Widget->Layout = [this] { DrawWorldDebugLegend(*Session); };
    Frame();
    EXPECT_NE(Widget->FindText(TEXT("Character.Elk")), nullptr);
    Other->RemoveFromRoot();
}
