// What the statistics panel and the health widgets declare, and the clicks on them through an
// off-screen ImGui context: the chooser, the completeness line, the header with its sort arrow, the
// rows, the badges and their tool tips, the totals and the health evidence of a row.

#include "Components/Button.h"
#include "Components/MenuAnchor.h"
#include "ImGuiIntegration.h"
#include "MM.h"
#include "MMWidgets.h"
#include "Session/RZ_WorldDebugSession.h"
#include "UI/RZ_WorldDebugStatsPanel.h"
#include "UObject/GarbageCollection.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include <functional>
#include <gtest/gtest.h>
#include <imgui.h>

// A layout given by the test.
class UTwStatsTestLayout : public UMMWidget
{
    DECLARE_CLASS(UTwStatsTestLayout, UMMWidget)

public:
    // Held as a function so that one widget class can draw whatever a test needs. The layouts here
    // capture locals by reference, so those have to outlive the last draw.
    std::function<void()> Layout;
    void DrawWidget_Implementation() override
    {
        // Calling an empty std::function throws, so a widget without a layout simply draws
        // nothing.
        if (Layout) Layout();
    }
};
IMPLEMENT_CLASS(UTwStatsTestLayout);

namespace StatsPanelDrawTest
{
using ELayer = ERZ_WorldDebugLayer;
constexpr uint8 Healthy = static_cast<uint8>(ERZ_WorldDebugHealth::Healthy);
constexpr uint8 Warning = static_cast<uint8>(ERZ_WorldDebugHealth::Warning);
constexpr uint8 Error = static_cast<uint8>(ERZ_WorldDebugHealth::Error);
const FName Count(TEXT("Count"));
const FName Lost(TEXT("Lost"));

// The smallest table that shows both kinds of column: Count goes into the totals, Lost does not.
// The layer is Campsites whatever Id is passed, so the tests tell tables apart by Id and label
// alone.
FRZ_WorldDebugStatGroup MakeTable(const TCHAR* Id, const TCHAR* Label)
{
    FRZ_WorldDebugStatGroup Table(Id, Label);
    Table.Layer = static_cast<int32>(ELayer::Campsites);
    FRZ_WorldDebugStatColumn Summary(Count, TEXT("Count"));
    Summary.bSummary = true;
    Summary.HelpText = TEXT("Records counted.");
    Table.AddColumn(MoveTemp(Summary)).AddColumn(FRZ_WorldDebugStatColumn(Lost, TEXT("Lost")));
    // Compiled once both columns are in, and before any row is added.
    Table.CompileSchema();
    return Table;
}

// Lost is left unset. The returned reference points into the table's row array, and adding another
// row can move that array, so finish with a row before adding the next.
FRZ_WorldDebugStatRow& AddRow(FRZ_WorldDebugStatGroup& Table, const TCHAR* Key, const TCHAR* Label, uint8 Severity, int32 Value)
{
    FRZ_WorldDebugStatRow& Row = Table.AddRow(Key, Label);
    Row.Severity = Severity;
    Row.SetCount(Count, Value);
    return Row;
}

// One frame with the pointer at Mouse, the widget drawn in a window at the top left.
void DrawFrame(FImGuiOffscreenContext& Context, UMMWidget& Widget, ImVec2 Mouse = ImVec2(-100.0f, -100.0f), bool bMouseDown = false)
{
    // Input has to be in place before BeginFrame, because ImGui works out hovering and clicks from
    // it when a frame starts. The default position lies outside the window, so a plain draw hovers
    // nothing.
    Context.GetIO().MousePos = Mouse;
    Context.GetIO().MouseDown[0] = bMouseDown;
    Context.BeginFrame();
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(ImVec2(700.0f, 500.0f));
    // Without a title bar, and with moving switched off, the window stays at the origin. A pressed
    // mouse cannot drag it away, and positions measured in one frame still hold in the next.
    ImGui::Begin("Stats", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove);
    Widget.DrawFrame();
    ImGui::End();
    Context.EndFrame();
}

ImVec2 CenterOf(const UMMWidget& Widget, const UWidget* Child)
{
    // A null child and a child that was not drawn are treated alike. Both give a point outside the
    // window, so a click there hits nothing; tests that depend on a real position check that it is
    // positive first.
    const TOptional<FMMDrawnRect> Rect = Child ? Widget.GetDrawnRect(Child) : TOptional<FMMDrawnRect>();
    if (!Rect) return ImVec2(-100.0f, -100.0f);
    return ImVec2(float(Rect->GetCenter().X), float(Rect->GetCenter().Y));
}

// Press, release, and the frame that hands the click to the layout.
void ClickAt(FImGuiOffscreenContext& Context, UMMWidget& Widget, ImVec2 At)
{
    // All three frames use the same point, since ImGui reports a click on a button when press and
    // release both happen over it.
    DrawFrame(Context, Widget, At, true);
    DrawFrame(Context, Widget, At, false);
    DrawFrame(Context, Widget, At, false);
}

// The innermost declaration of that kind around the first text showing Text.
const FMMDeclaration* FindAround(const UMMWidget& Widget, const FString& Text, EMMDeclarationKind Kind)
{
    // The result points into the widget's own record. Tests that draw again afterwards first copy
    // out the Widget or the position they need.
    const TArray<FMMDeclaration>& All = Widget.GetDeclarations();
    for (int32 Index = 0; Index < All.Num(); ++Index)
    {
        if (All[Index].Kind != EMMDeclarationKind::Text || All[Index].Text != Text) continue;
        // Climbs through the parent indexes until the root, whose parent is INDEX_NONE. The first
        // match on the way up is the innermost one. If this text has no such ancestor, the search
        // goes on with the next text that reads the same.
        for (int32 Up = All[Index].Parent; Up != INDEX_NONE; Up = All[Up].Parent)
        {
            if (All[Up].Kind == Kind) return &All[Up];
        }
    }
    return nullptr;
}

// Returns copies in the order of declaration, so the list stays valid when the widget is drawn
// again.
TArray<FString> TextsOf(const UMMWidget& Widget)
{
    TArray<FString> Texts;
    for (const FMMDeclaration& Declaration : Widget.GetDeclarations())
    {
        if (Declaration.Kind == EMMDeclarationKind::Text) Texts.Add(Declaration.Text);
    }
    return Texts;
}

// The rich tool tips' plain texts of the borders in the record, in order.
TArray<FString> BadgeTips(const UMMWidget& Widget)
{
    TArray<FString> Tips;
    for (const FMMDeclaration& Declaration : Widget.GetDeclarations())
    {
        // Health badges are borders with a rich tip, and the plain ToolTip of such a border holds
        // the name of its level. Borders that have no tip content are left out.
        if (Declaration.Kind == EMMDeclarationKind::Border && Declaration.ToolTipContent) Tips.Add(Declaration.ToolTip);
    }
    return Tips;
}

class FWorldDebugStatsPanelDrawTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Session = NewObject<URZ_WorldDebugSession>();
        // The fixture's raw pointers are not seen by the garbage collector, so session and panel
        // are rooted until TearDown. The state is not rooted; it lives through the panel that
        // refers to it.
        Session->AddToRoot();
        Panel = NewObject<URZ_WorldDebugStatsPanel>();
        Panel->AddToRoot();
        Panel->State = NewObject<URZ_WorldDebugStatsState>(Panel);
    }
    void TearDown() override
    {
        Panel->RemoveFromRoot();
        Session->RemoveFromRoot();
    }
    // Stands in for a capture: it puts the tables into the session's frame and lets the state take
    // them over. The tests that show tables a second time pass a later time, so that the state
    // sees a new capture.
    void Show(TArray<FRZ_WorldDebugStatGroup> Tables, double At = 10.0)
    {
        Session->CurrentFrame.Stats = MoveTemp(Tables);
        Session->CurrentFrame.StatsCapturedAt = At;
        Panel->State->Sync(Session);
    }

    URZ_WorldDebugSession* Session = nullptr;
    URZ_WorldDebugStatsPanel* Panel = nullptr;
};

TEST_F(FWorldDebugStatsPanelDrawTest, WithoutTablesThePanelWaitsAndWithoutStateItDrawsNothing)
{
    Show({});
    // No ImGui context is created in this test. The panel still records its declarations, which is
    // enough for checks that need neither positions nor clicks.
    Panel->DrawFrame();
    const TArray<FString> Texts = TextsOf(*Panel);
    EXPECT_TRUE(Texts.Contains(TEXT("Choose statistics")));
    EXPECT_TRUE(Texts.Contains(TEXT("Waiting")));
    EXPECT_TRUE(Texts.Contains(TEXT("Type")));
    EXPECT_FALSE(Texts.Contains(TEXT("Count"))) << "no columns without a table";
    int32 Headers = 0;
    // Column headers are recognised as buttons with a tip text. Each match adds 1 through the
    // bool, and with no table shown just the two fixed columns remain.
    for (const FMMDeclaration& Declaration : Panel->GetDeclarations()) Headers += Declaration.Kind == EMMDeclarationKind::Button && !Declaration.ToolTip.IsEmpty();
    EXPECT_EQ(Headers, 2) << "Status and Type";
    const FMMDeclaration* Type = FindAround(*Panel, TEXT("Type"), EMMDeclarationKind::Button);
    ASSERT_NE(Type, nullptr);
    EXPECT_EQ(Type->ToolTip, TEXT("Type"));
    EXPECT_EQ(Type->FillWeight, 1.0f) << "the Type column fills the row";
    ASSERT_NE(Panel->Table, nullptr);
    EXPECT_TRUE(Panel->Table->GetListItems().IsEmpty());
    EXPECT_TRUE(BadgeTips(*Panel).IsEmpty()) << "an out of range table has no badges";

    // This panel never gets a state, unlike the one from SetUp.
    URZ_WorldDebugStatsPanel* Bare = NewObject<URZ_WorldDebugStatsPanel>();
    Bare->DrawFrame();
    EXPECT_TRUE(Bare->GetDeclarations().IsEmpty());
}

TEST_F(FWorldDebugStatsPanelDrawTest, TheCompletenessLineAndTheBadgesFollowTheShownTable)
{
    struct FCase
    {
        const char* Name;
        std::function<void(FRZ_WorldDebugStatGroup&)> Fill;
        TArray<FString> Present;
        TArray<FString> Absent;
        TArray<FString> Badges;
    };
    // Without rows a table still shows a Healthy badge. In the last case the two Updating issues
    // are added together, 3 + 2 = 5 cells, while the issue that needs PIE keeps a line of its own.
    const FCase Cases[] = {
        {"a complete table without rows", [](FRZ_WorldDebugStatGroup&) {}, {TEXT("Empty"), TEXT("0")}, {TEXT("Incomplete")}, {TEXT("Healthy")}},
        {"a complete table with rows",
         [](FRZ_WorldDebugStatGroup& Table) {
             AddRow(Table, TEXT("a"), TEXT("A"), Error, 1);
             AddRow(Table, TEXT("b"), TEXT("B"), Healthy, 2);
         },
         {TEXT("Complete")},
         {TEXT("Incomplete")},
         {TEXT("Error"), TEXT("Healthy")}},
        {"an incomplete table",
         [](FRZ_WorldDebugStatGroup& Table) {
             AddRow(Table, TEXT("a"), TEXT("A"), Warning, 1);
             Table.AddCaptureIssue(TEXT("Still loading."), ERZ_WorldDebugCaptureState::Updating, 3, TEXT("cells"), TEXT("/Game/A"));
             Table.AddCaptureIssue(TEXT("More loading."), ERZ_WorldDebugCaptureState::Updating, 2, TEXT("cells"), TEXT("/Game/B"));
             Table.AddCaptureIssue(TEXT("No PIE."), ERZ_WorldDebugCaptureState::RequiresPIE, 1, TEXT("records"), TEXT("/Game/C"));
         },
         {TEXT("Incomplete"), TEXT("Updating"), TEXT("5"), TEXT("Requires PIE")},
         {TEXT("Complete"), TEXT("Waiting")},
         {TEXT("Warning")}},
    };
    for (const FCase& Case : Cases)
    {
        FRZ_WorldDebugStatGroup Table = MakeTable(TEXT("layer:12"), TEXT("Campsites"));
        Case.Fill(Table);
        // Each case is shown one second after the one before, 1.0, 2.0 and 3.0, so the state takes
        // over the new table instead of keeping the last one.
        Show({Table}, Panel->State->StatsCapturedAt.value_or(0.0) + 1.0);
        Panel->DrawFrame();
        const TArray<FString> Texts = TextsOf(*Panel);
        EXPECT_TRUE(Texts.Contains(TEXT("Campsites"))) << Case.Name;
        for (const FString& Text : Case.Present) EXPECT_TRUE(Texts.Contains(Text)) << Case.Name << ": " << *Text;
        for (const FString& Text : Case.Absent) EXPECT_FALSE(Texts.Contains(Text)) << Case.Name << ": " << *Text;
        // Compares the whole list, so an extra badge fails the case just as a missing one does.
        EXPECT_EQ(BadgeTips(*Panel), Case.Badges) << Case.Name;
    }
    // The capture state's tip lists that state's issues only.
    const FMMDeclaration* Updating = FindAround(*Panel, TEXT("Updating"), EMMDeclarationKind::HorizontalBox);
    ASSERT_NE(Updating, nullptr);
    UMMCallbackView* Tip = Panel->GetToolTipView(Updating->Widget);
    ASSERT_NE(Tip, nullptr);
    const TArray<FString> TipTexts = TextsOf(*Tip);
    EXPECT_TRUE(TipTexts.Contains(TEXT("Still loading.")));
    EXPECT_FALSE(TipTexts.Contains(TEXT("No PIE.")));
}

TEST_F(FWorldDebugStatsPanelDrawTest, HeaderClicksSortAndTheArrowShowsOnlyOnTheSortedColumn)
{
    FImGuiOffscreenContext Context;
    FRZ_WorldDebugStatGroup Table = MakeTable(TEXT("layer:12"), TEXT("Campsites"));
    AddRow(Table, TEXT("a"), TEXT("Alpha"), Healthy, 3);
    AddRow(Table, TEXT("b"), TEXT("Beta"), Healthy, 1);
    AddRow(Table, TEXT("c"), TEXT("Gamma"), Error, 2);
    Show({Table});
    // Two frames are drawn before a position is read, because ImGui can lay out a new window with
    // sizes known only from the frame before.
    DrawFrame(Context, *Panel);
    DrawFrame(Context, *Panel);
    const FMMDeclaration* Header = FindAround(*Panel, TEXT("Count"), EMMDeclarationKind::Button);
    ASSERT_NE(Header, nullptr);
    EXPECT_EQ(Header->ToolTip, TEXT("Count"));
    // Kept as a widget pointer, because Header points into a record that belongs to this draw and
    // the clicks below draw again.
    UWidget* CountButton = Header->Widget;
    const ImVec2 At = CenterOf(*Panel, CountButton);
    // Rules out the fallback point that CenterOf returns for a widget that was not drawn.
    ASSERT_GT(At.x, 0.0f);

    const FString Up = TEXT("\xEF\x83\x98");
    const FString Down = TEXT("\xEF\x83\x97");
    struct FStep
    {
        uint8 Direction;
        const TCHAR* First;
        const FString* Arrow;
    };
    // The counts are 3, 1 and 2. The first click sorts upwards, so b with 1 leads; the second
    // sorts downwards, so a with 3 leads. The third click ends the sorting, and c comes first
    // although it was added last, being the one row with an error.
    const FStep Steps[] = {{1, TEXT("b"), &Up}, {2, TEXT("a"), &Down}, {0, TEXT("c"), nullptr}};
    for (const FStep& Step : Steps)
    {
        ClickAt(Context, *Panel, At);
        EXPECT_EQ(Panel->State->SortDirection, Step.Direction);
        ASSERT_FALSE(Panel->State->Items.IsEmpty());
        EXPECT_EQ(Panel->State->Items[0]->Row->Key, Step.First) << int(Step.Direction);
        DrawFrame(Context, *Panel);
        const TArray<FString> Texts = TextsOf(*Panel);
        // The steps refer to the arrow strings by address, so a null Arrow matches neither and the
        // unsorted step expects both to be gone.
        EXPECT_EQ(Texts.Contains(Up), Step.Arrow == &Up) << int(Step.Direction);
        EXPECT_EQ(Texts.Contains(Down), Step.Arrow == &Down) << int(Step.Direction);
        if (Step.Arrow)
        {
            const FMMDeclaration* Sorted = FindAround(*Panel, *Step.Arrow, EMMDeclarationKind::Button);
            ASSERT_NE(Sorted, nullptr);
            EXPECT_EQ(Sorted->Widget, CountButton) << "the arrow sits on the sorted column";
        }
    }
}

TEST_F(FWorldDebugStatsPanelDrawTest, ClickingAnEntrySelectsItsRowAndTheEntryShowsItsEvidence)
{
    FImGuiOffscreenContext Context;
    FRZ_WorldDebugStatGroup Table = MakeTable(TEXT("layer:12"), TEXT("Campsites"));
    AddRow(Table, TEXT("a"), TEXT("Alpha"), Healthy, 3);
    FRZ_WorldDebugStatRow& Flagged = AddRow(Table, TEXT("c"), TEXT("Gamma"), Healthy, 2);
    // The row was added as Healthy, and this finding raises it to Error. Its ratio of 1 to 4
    // supplies the numbers looked for in the tip at the end.
    Flagged.AddFinding(TEXT("Rule"), Error, {Count, Lost}, TEXT("Too few placed."), FRZ_WorldDebugStatRatio{1, 4, true});
    Show({Table});
    DrawFrame(Context, *Panel);
    DrawFrame(Context, *Panel);
    ASSERT_NE(Panel->Table, nullptr);
    // Item 0 is Gamma, not the row added first, because the row with the error leads while no
    // column is sorted.
    UObject* GammaItem = Panel->State->Items[0];
    UWidget* Entry = Panel->Table->GetEntryWidgetFromItem(GammaItem);
    ASSERT_NE(Cast<URZ_WorldDebugStatEntry>(Entry), nullptr);
    EXPECT_NE(Cast<URZ_WorldDebugStatEntry>(Entry)->FindText(TEXT("Gamma")), nullptr);

    ClickAt(Context, *Panel, CenterOf(*Panel, Entry));
    // One click has to reach three places: the session's selection, the key the state follows, and
    // the list's own selected item. The key is built from "stats:", the table's Id and the row's
    // key.
    EXPECT_EQ(Session->SelectedKey, TEXT("stats:layer:12:c"));
    EXPECT_EQ(Panel->State->FollowKey, TEXT("stats:layer:12:c"));
    EXPECT_EQ(Panel->Table->GetSelectedItem(), GammaItem);
    // The selection was made during the last frame, so another one is drawn before the tint is
    // read from the entry's record.
    DrawFrame(Context, *Panel);
    URZ_WorldDebugStatEntry* Shown = Cast<URZ_WorldDebugStatEntry>(Entry);
    ASSERT_FALSE(Shown->GetDeclarations().IsEmpty());
    EXPECT_FLOAT_EQ(Shown->GetDeclarations()[0].BrushColor.A, 0.16f) << "the selected entry's tint";

    // The entry's tip: the row's evidence, its current totals and the recorded pass.
    UMMCallbackView* Tip = Shown->GetToolTipView(Shown->GetDeclarations()[0].Widget);
    ASSERT_NE(Tip, nullptr);
    const TArray<FString> Texts = TextsOf(*Tip);
    for (const TCHAR* Text : {TEXT("Gamma"), TEXT("Error"), TEXT("CURRENT TOTALS"), TEXT("HEALTH EVIDENCE"), TEXT("Too few placed."),
                              TEXT("Representative pass"), TEXT("Click row for details in Inspector.")})
    {
        EXPECT_TRUE(Texts.Contains(Text)) << Text;
    }
    // The row's own count is 2, so these two numbers come from the finding's ratio and not from
    // the totals.
    EXPECT_TRUE(Texts.Contains(TEXT("1")) && Texts.Contains(TEXT("4"))) << "the numerator and denominator";
}

TEST_F(FWorldDebugStatsPanelDrawTest, TheChooserMenuListsTheTablesAndAChoiceShowsOneAndClosesTheMenu)
{
    FImGuiOffscreenContext Context;
    FRZ_WorldDebugStatGroup Second = MakeTable(TEXT("layer:2"), TEXT("Locations"));
    AddRow(Second, TEXT("l"), TEXT("Loc"), Warning, 1);
    // The first table is the one shown at the start, so the chooser button reads "Campsites" and
    // choosing "Locations" is a real change.
    Show({MakeTable(TEXT("layer:12"), TEXT("Campsites")), Second});
    DrawFrame(Context, *Panel);
    DrawFrame(Context, *Panel);
    UMenuAnchor* Anchor = Panel->Chooser.Get();
    ASSERT_NE(Anchor, nullptr);
    const FMMDeclaration* Chooser = FindAround(*Panel, TEXT("Campsites"), EMMDeclarationKind::Button);
    ASSERT_NE(Chooser, nullptr);
    ClickAt(Context, *Panel, CenterOf(*Panel, Chooser->Widget));
    ASSERT_TRUE(Anchor->IsOpen());
    // The menu is a widget with a record of its own, so its texts and positions are read from
    // Menu, while drawing still goes through the panel.
    UMMWidget* Menu = Cast<UMMWidget>(Anchor->GetMenuWidget());
    ASSERT_NE(Menu, nullptr);
    DrawFrame(Context, *Panel);
    const TArray<FString> Texts = TextsOf(*Menu);
    EXPECT_TRUE(Texts.Contains(TEXT("Campsites")));
    EXPECT_TRUE(Texts.Contains(TEXT("Locations")));
    // Campsites has no rows and counts as Healthy; Locations has one row with a warning. The order
    // is that of the tables.
    EXPECT_EQ(BadgeTips(*Menu), (TArray<FString>{TEXT("Healthy"), TEXT("Warning")})) << "each table's own badges";

    const FMMDeclaration* Choice = FindAround(*Menu, TEXT("Locations"), EMMDeclarationKind::Button);
    ASSERT_NE(Choice, nullptr);
    const ImVec2 At = CenterOf(*Menu, Choice->Widget);
    ASSERT_GT(At.x, 0.0f);
    // The button is down in the first frame and up from then on, which makes one click. The loop
    // stops as soon as the menu has closed and gives up after four frames, so a menu that stays
    // open fails the check below instead of hanging the test.
    for (int32 Frame = 0; Frame < 4 && Anchor->IsOpen(); ++Frame) DrawFrame(Context, *Panel, At, Frame == 0);
    EXPECT_EQ(Panel->State->SelectedIndex, 1);
    EXPECT_EQ(Panel->State->GroupId, TEXT("layer:2"));
    EXPECT_FALSE(Anchor->IsOpen());
}

TEST_F(FWorldDebugStatsPanelDrawTest, TheListScrollsToTheTopWhenTheShownTableChangesOnly)
{
    FRZ_WorldDebugStatGroup First = MakeTable(TEXT("layer:12"), TEXT("Campsites"));
    AddRow(First, TEXT("a"), TEXT("Alpha"), Healthy, 1);
    Show({First, MakeTable(TEXT("layer:2"), TEXT("Locations"))}, 10.0);
    Panel->DrawFrame();
    ASSERT_NE(Panel->Table, nullptr);
    // Remembered so that each step can check that the panel keeps using the same list widget and
    // does not replace it.
    UMMListView* List = Panel->Table;
    EXPECT_TRUE(List->bScrollToTop) << "the first table shown";
    EXPECT_EQ(Panel->LastGroupId, TEXT("layer:12"));

    struct FStep
    {
        const char* Name;
        std::function<void()> Change;
        bool bScrolls;
    };
    // The steps run in order on one panel and build on each other. New values and a new sort order
    // keep the scroll position, even though the items change; only another table resets it.
    const FStep Steps[] = {
        {"new values of the same table", [&] {
             First.Rows[0].SetCount(Count, 5);
             Show({First, MakeTable(TEXT("layer:2"), TEXT("Locations"))}, 11.0);
         }, false},
        {"a header click", [&] { Panel->State->ClickColumn(Count); }, false},
        {"another table", [&] { Panel->State->ChooseGroup(1); }, true},
    };
    for (const FStep& Step : Steps)
    {
        // Cleared by hand, so that a true value after the draw can only come from this step.
        List->bScrollToTop = false;
        Step.Change();
        Panel->DrawFrame();
        EXPECT_EQ(Panel->Table, List) << Step.Name;
        EXPECT_EQ(List->bScrollToTop, Step.bScrolls) << Step.Name;
    }
}

TEST_F(FWorldDebugStatsPanelDrawTest, ThePanelKeepsItsStateAndTheStateItsItemsThroughACollection)
{
    FRZ_WorldDebugStatGroup Table = MakeTable(TEXT("layer:12"), TEXT("Campsites"));
    AddRow(Table, TEXT("a"), TEXT("Alpha"), Healthy, 1);
    AddRow(Table, TEXT("b"), TEXT("Beta"), Healthy, 2);
    Show({Table});
    Panel->DrawFrame();
    // Weak pointers do not keep their objects alive, so they show whether the panel and the state
    // hold on to them. The rooted panel has to reach the state, and the state its items.
    const TWeakObjectPtr<URZ_WorldDebugStatsState> State(Panel->State.Get());
    const TWeakObjectPtr<URZ_WorldDebugStatItem> Item(Panel->State->Items[1].Get());
    CollectGarbage();
    ASSERT_TRUE(State.IsValid());
    ASSERT_TRUE(Item.IsValid());
    EXPECT_EQ(Item->Row->Key, TEXT("b"));
    EXPECT_EQ(Item->State.Get(), State.Get());

    // A table shown no more lets its items go once the list has been drawn without them.
    Panel->State->ChooseGroup(5);
    Panel->DrawFrame();
    // The state is still in use and has to survive this collection too; only the item that nothing
    // shows any more may go.
    CollectGarbage();
    EXPECT_FALSE(Item.IsValid());
    EXPECT_TRUE(State.IsValid());
}

TEST(WorldDebugHealthDraw, BadgeTipsExplainOneTableOrEveryTable)
{
    TArray<FRZ_WorldDebugStatGroup> Tables{MakeTable(TEXT("a"), TEXT("Alpha")), MakeTable(TEXT("b"), TEXT("Beta"))};
    // Seven rows with errors, two more than the tip lists. Their ratios rise from 0 of 10 to 6 of
    // 10, so Row 0 to Row 4 are the worst five, and Row 5 and Row 6 are left for the line that
    // says 2 more.
    for (int32 Index = 0; Index < 7; ++Index)
    {
        FRZ_WorldDebugStatRow& Row = AddRow(Tables[0], *FString::Printf(TEXT("r%d"), Index), *FString::Printf(TEXT("Row %d"), Index), Error, Index);
        Row.AddFinding(TEXT("Rule"), Error, {Lost}, TEXT("Short."), FRZ_WorldDebugStatRatio{Index, 10, true});
    }
    AddRow(Tables[1], TEXT("h"), TEXT("Fine"), Healthy, 1);

    struct FCase
    {
        const char* Name;
        FRZ_WorldDebugHealthScope Scope;
        uint8 Level;
        TArray<FString> Present;
        TArray<FString> Absent;
    };
    // The scope is a table index and whether that table alone is explained. The second case covers
    // every table, so Alpha is listed with 0 healthy rows. In the third, index 9 does not exist:
    // the level is still named, but no table heading or rows follow.
    const FCase Cases[] = {
        {"one table: the five worst and the rest counted",
         {0, true},
         Error,
         {TEXT("ALPHA"), TEXT("Type"), TEXT("Lost"), TEXT("Row 0"), TEXT("Row 4"), TEXT("More rows"), TEXT("2")},
         {TEXT("Row 5"), TEXT("Row 6")}},
        {"every table at Healthy, also those without healthy rows", {INDEX_NONE, false}, Healthy, {TEXT("Alpha"), TEXT("Beta"), TEXT("0")}, {TEXT("Row 0")}},
        {"a missing table: only the level's line", {9, true}, Error, {TEXT("Error")}, {TEXT("ALPHA"), TEXT("Type")}},
    };
    for (const FCase& Case : Cases)
    {
        UTwStatsTestLayout* Widget = NewObject<UTwStatsTestLayout>();
        Widget->Layout = [&] {
            // The counts come from table 0 or table 1 and never from the scope's index, so the
            // case with index 9 does not read outside the array here. The layout captures Case by
            // reference and is drawn within the same turn of the loop.
            DrawWorldDebugHealthLevelDetails(Tables, FRZ_WorldDebugHealthCounts::Count(Tables[Case.Scope.bSingleTable ? 0 : 1]), Case.Scope, Case.Level);
        };
        Widget->DrawFrame();
        const TArray<FString> Texts = TextsOf(*Widget);
        for (const FString& Text : Case.Present) EXPECT_TRUE(Texts.Contains(Text)) << Case.Name << ": " << *Text;
        for (const FString& Text : Case.Absent) EXPECT_FALSE(Texts.Contains(Text)) << Case.Name << ": " << *Text;
    }
}

TEST(WorldDebugHealthDraw, TheToolbarTotalsSumEveryTableAndNeverShowHealthy)
{
    URZ_WorldDebugSession* Session = NewObject<URZ_WorldDebugSession>();
    Session->AddToRoot();
    FRZ_WorldDebugStatGroup First = MakeTable(TEXT("a"), TEXT("Alpha"));
    AddRow(First, TEXT("e"), TEXT("E"), Error, 1);
    AddRow(First, TEXT("h"), TEXT("H"), Healthy, 1);
    FRZ_WorldDebugStatGroup Second = MakeTable(TEXT("b"), TEXT("Beta"));
    AddRow(Second, TEXT("e"), TEXT("E"), Error, 1);
    // The frame gets copies of both tables; their rows can be dropped from the frame later without
    // touching the locals.
    Session->CurrentFrame.Stats = {First, Second};
    Session->CurrentFrame.StatsCapturedAt = 5.0;

    URZ_WorldDebugStatsTotals* Totals = NewObject<URZ_WorldDebugStatsTotals>();
    Totals->AddToRoot();
    // Before any refresh there is nothing missing, so empty totals count as complete.
    EXPECT_TRUE(Totals->Totals.bComplete);
    Totals->DrawFrame();
    EXPECT_TRUE(Totals->GetDeclarations().IsEmpty()) << "nothing without a session";
    Totals->Refresh(Session);
    // Two rows with errors, one from each table, and one healthy row are summed. The healthy row
    // is counted here but gets no badge in the draw below.
    EXPECT_EQ(Totals->Totals, (FRZ_WorldDebugHealthCounts{2, 0, 0, 0, true, 1}));
    Totals->DrawFrame();
    EXPECT_EQ(BadgeTips(*Totals), (TArray<FString>{TEXT("Error")}));
    EXPECT_NE(Totals->FindText(TEXT("2")), nullptr);
    TArray<uint8> Icons;
    for (const FMMDeclaration& Declaration : Totals->GetDeclarations())
    {
        if (const URZ_WorldDebugHealthIcon* Icon = Cast<URZ_WorldDebugHealthIcon>(Declaration.Widget)) Icons.Add(Icon->Level);
    }
    EXPECT_EQ(Icons, (TArray<uint8>{Error})) << "the badge's health icon";

    // The same capture keeps the totals; a new one sums again.
    Session->CurrentFrame.Stats.RemoveAt(1);
    Totals->Refresh(Session);
    EXPECT_EQ(Totals->Totals.Errors, 2);
    Session->CurrentFrame.StatsCapturedAt = 6.0;
    Totals->Refresh(Session);
    EXPECT_EQ(Totals->Totals.Errors, 1);

    // The badge's tip lists the tables with errors, from the session's frame as it opens.
    const FMMDeclaration* Badge = FindAround(*Totals, TEXT("2"), EMMDeclarationKind::Border);
    ASSERT_NE(Badge, nullptr);
    UMMCallbackView* Tip = Totals->GetToolTipView(Badge->Widget);
    ASSERT_NE(Tip, nullptr);
    EXPECT_TRUE(TextsOf(*Tip).Contains(TEXT("Alpha")));
    EXPECT_FALSE(TextsOf(*Tip).Contains(TEXT("Beta")));
    Totals->RemoveFromRoot();
    Session->RemoveFromRoot();
}

TEST(WorldDebugHealthDraw, CurrentTotalsShowOnlyWithSummaryColumns)
{
    FRZ_WorldDebugStatGroup Plain(TEXT("p"), TEXT("Plain"));
    // The table's only column is not a summary column, so there is nothing to total and not even
    // the heading is declared.
    Plain.AddColumn(FRZ_WorldDebugStatColumn(Lost, TEXT("Lost")));
    Plain.CompileSchema();
    Plain.AddRow(TEXT("r"), TEXT("R")).SetCount(Lost, 1);
    FRZ_WorldDebugStatGroup Summed = MakeTable(TEXT("s"), TEXT("Summed"));
    FRZ_WorldDebugStatRow& Row = AddRow(Summed, TEXT("r"), TEXT("R"), Healthy, 7);
    // The finding names the Count column and carries a warning, which is what colours that
    // column's value below although the row was added as Healthy.
    Row.AddFinding(TEXT("Rule"), Warning, {Count}, TEXT("Counted."));

    UTwStatsTestLayout* Widget = NewObject<UTwStatsTestLayout>();
    // The layout captures this pointer by reference, so pointing it at another row changes what
    // the same widget draws next. The rows stay in place because none is added after this point.
    const FRZ_WorldDebugStatRow* Shown = &Plain.Rows[0];
    Widget->Layout = [&] { DrawWorldDebugStatsTotals(*Shown); };
    Widget->DrawFrame();
    EXPECT_TRUE(Widget->GetDeclarations().IsEmpty());

    Shown = &Summed.Rows[0];
    Widget->DrawFrame();
    EXPECT_NE(Widget->FindText(TEXT("CURRENT TOTALS")), nullptr);
    const FMMDeclaration* Value = Widget->FindText(TEXT("7"));
    ASSERT_NE(Value, nullptr);
    EXPECT_TRUE(Value->bBold);
    EXPECT_EQ(Value->Color, RZWorldDebugHealth::LevelColor(Warning));
    EXPECT_EQ(Widget->FindText(TEXT("Lost")), nullptr) << "only summary columns";
}
} // namespace StatsPanelDrawTest
