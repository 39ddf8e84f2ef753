// The state summary's widget: rows sorted and written as rich text with tooltips, laid out again
// only when the summary or the space changed, rows kept while their text stays.

#include "RZ_ConsoleStateWidget.h"
#include "RZ_ConsoleSubsystem.h"

#include <gtest/gtest.h>

namespace
{
FRZ_ConsoleStateEntry Entry(const TCHAR* Id, const TCHAR* Label, const TCHAR* Value, bool bServer = false,
                            ERZ_ConsoleOrigin Origin = ERZ_ConsoleOrigin::Project, bool bAvailable = true)
{
    FRZ_ConsoleStateEntry Out;
    Out.Id = Id;
    Out.Label = Label;
    Out.Value = Value;
    Out.DefaultValue = TEXT("0");
    Out.Detail = bAvailable ? TEXT("") : TEXT("No world to read.");
    Out.bServer = bServer;
    Out.Origin = Origin;
    Out.bAvailable = bAvailable;
    return Out;
}

// Each row 20 units tall.
float Measure(const TArray<std::shared_ptr<FRZ_ConsoleStateRow>>& Rows, float /*WrapWidth*/, float /*Scale*/)
{
    return 20.0f * static_cast<float>(Rows.Num());
}

// A console holding a summary, with the summary shown.
class FTwConsoleStateWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Console = NewObject<URZ_ConsoleSubsystem>();
        Console->AddToRoot();
        Console->bStateSummary = true;
        Console->BackgroundOpacity = 0.5f;
    }
    void TearDown() override { Console->RemoveFromRoot(); }
    void SetEntries(TArray<FRZ_ConsoleStateEntry> Entries)
    {
        Console->StateEntries = MoveTemp(Entries);
        ++Console->StateRevision;
    }
    TArray<FString> Tooltips() const
    {
        TArray<FString> Out;
        for (const std::shared_ptr<FRZ_ConsoleStateRow>& Row : Widget.GetRows()) Out.Add(Row->Tooltip.Left(Row->Tooltip.Find(TEXT("\n"))));
        return Out;
    }
    float Update(float Width = 416.0f, float MaxHeight = 200.0f) { return Widget.UpdateSummary(Console, Width, MaxHeight, 1.0f, &Measure); }

    URZ_ConsoleSubsystem* Console = nullptr;
    FRZ_ConsoleStateWidget Widget;
};
} // namespace

TEST_F(FTwConsoleStateWidgetTest, RowsSortByNamespaceThenLabelThenLocalFirstThenAsListed)
{
    SetEntries({Entry(TEXT("tw.b.Zed"), TEXT("Zed"), TEXT("1"), true), Entry(TEXT("tw.B.zed"), TEXT("zed"), TEXT("2")),
                Entry(TEXT("tw.a.Speed"), TEXT("Speed"), TEXT("3")), Entry(TEXT("NoDot"), TEXT("NoDot"), TEXT("4")),
                Entry(TEXT("tw.b.Alpha"), TEXT("Alpha"), TEXT("5")), Entry(TEXT("tw.B.Alpha"), TEXT("alpha"), TEXT("6"))});
    Update();
    // "NoDot" has the empty namespace; "tw.b" and "tw.B" are one namespace; equal labels keep their order.
    const TArray<FString> Expected = {TEXT("NoDot"), TEXT("tw.a.Speed"), TEXT("tw.b.Alpha"), TEXT("tw.B.Alpha"), TEXT("tw.B.zed"), TEXT("tw.b.Zed")};
    EXPECT_EQ(Tooltips(), Expected);
}

TEST_F(FTwConsoleStateWidgetTest, RowTextsAndTooltipsFollowTheirEntry)
{
    struct FCase
    {
        FRZ_ConsoleStateEntry Entry;
        const TCHAR* Text;
    };
    const FCase Cases[] = {
        {Entry(TEXT("tw.Debug.Console.Toggle"), TEXT("tw.Debug.Console.Toggle"), TEXT("1")),
         TEXT("<Scope>L </><Namespace>tw.Debug.Console.</><ProjectName>Toggle</><Namespace> = </><Value>1</>")},
        {Entry(TEXT("r.Fog"), TEXT("Fog"), TEXT("a<b"), true, ERZ_ConsoleOrigin::Unreal),
         TEXT("<Scope>S </><Namespace></><Name>Fog</><Namespace> = </><Value>a&lt;b</>")},
        {Entry(TEXT("tw.Gone"), TEXT("tw.Gone"), TEXT("\"&\""), false, ERZ_ConsoleOrigin::Project, false),
         TEXT("<Scope>L </><Namespace>tw.</><ProjectName>Gone</><Namespace> = </><Unavailable>&quot;&amp;&quot;</>")},
    };
    for (const FCase& Case : Cases) EXPECT_EQ(RZ_Console::BuildStateRowText(Case.Entry), Case.Text) << *Case.Entry.Id;
    EXPECT_EQ(RZ_Console::BuildStateRowTooltip(Cases[1].Entry), TEXT("r.Fog\nScope: Server\nDefault: 0\nOrigin: Unreal\n"));
    // The tooltip keeps the raw value and ends with why the state could not be read.
    EXPECT_EQ(RZ_Console::BuildStateRowTooltip(Cases[2].Entry), TEXT("tw.Gone\nScope: Local\nDefault: 0\nOrigin: Mirefold\nNo world to read."));
    // Drawn, the runs come back unescaped in their styles.
    const TArray<FRZ_ConsoleRichRun> Runs = RZ_Console::ParseRichText(Cases[1].Text);
    ASSERT_EQ(Runs.Num(), 4);
    EXPECT_EQ(Runs[0].Style, TEXT("Scope"));
    EXPECT_EQ(Runs[1].Style, TEXT("Name"));
    EXPECT_EQ(Runs[3].Style, TEXT("Value"));
    EXPECT_EQ(Runs[3].Text, TEXT("a<b"));
    EXPECT_EQ(RZ_Console::ParseRichText(TEXT("plain <Open never closed")).Num(), 1);
}

TEST_F(FTwConsoleStateWidgetTest, TheStatusIsTheLastRowAndAnEmptySummaryCollapses)
{
    EXPECT_EQ(Update(), 0.0f);
    EXPECT_FALSE(Widget.IsVisible());
    Console->StateStatus = TEXT("Waiting for server <state>");
    ++Console->StateRevision;
    SetEntries({Entry(TEXT("tw.A"), TEXT("A"), TEXT("1"))});
    EXPECT_EQ(Update(), 41.0f);
    ASSERT_EQ(Widget.GetRows().Num(), 2);
    EXPECT_EQ(Widget.GetRows()[1]->Text, TEXT("<Status>Waiting for server &lt;state&gt;</>"));
    EXPECT_EQ(Widget.GetRows()[1]->Tooltip, TEXT("Waiting for server <state>"));
    // Turned off, or without a console, the widget takes no room.
    Console->bStateSummary = false;
    EXPECT_EQ(Update(), 0.0f);
    EXPECT_EQ(Widget.UpdateSummary(nullptr, 400.0f, 200.0f, 1.0f, &Measure), 0.0f);
}

TEST_F(FTwConsoleStateWidgetTest, ContentTallerThanTheMaximumStopsThereWithAScrollBar)
{
    TArray<FRZ_ConsoleStateEntry> Many;
    for (int32 Index = 0; Index < 20; ++Index) Many.Add(Entry(*FString::Printf(TEXT("tw.S%02d"), Index), *FString::Printf(TEXT("S%02d"), Index), TEXT("1")));
    SetEntries(Many);
    EXPECT_EQ(Update(416.0f, 150.0f), 150.0f);
    EXPECT_TRUE(Widget.ShowsScrollBar());
    SetEntries({Many[0]});
    EXPECT_EQ(Update(416.0f, 150.0f), 21.0f);
    EXPECT_FALSE(Widget.ShowsScrollBar());
    EXPECT_TRUE(Widget.TakeScrollToTop());
    EXPECT_EQ(Widget.GetContentWidth(), 400.0f);
}

TEST_F(FTwConsoleStateWidgetTest, NothingIsLaidOutAgainUntilTheSummaryOrTheSpaceChanges)
{
    SetEntries({Entry(TEXT("tw.A"), TEXT("A"), TEXT("1")), Entry(TEXT("tw.B"), TEXT("B"), TEXT("2"))});
    Update();
    Update();
    EXPECT_EQ(Widget.GetLayoutCount(), 1);
    EXPECT_EQ(Widget.GetRowsBuilt(), 2);
    // A new revision with one value changed makes that row only.
    SetEntries({Entry(TEXT("tw.A"), TEXT("A"), TEXT("1")), Entry(TEXT("tw.B"), TEXT("B"), TEXT("3"))});
    Update();
    EXPECT_EQ(Widget.GetLayoutCount(), 2);
    EXPECT_EQ(Widget.GetRowsBuilt(), 3);
    // Another height lays out again and keeps every row; another width makes them all.
    Update(416.0f, 100.0f);
    EXPECT_EQ(Widget.GetLayoutCount(), 3);
    EXPECT_EQ(Widget.GetRowsBuilt(), 3);
    Update(500.0f, 100.0f);
    EXPECT_EQ(Widget.GetRowsBuilt(), 5);
    // A new opacity recolours the kept rows without a layout.
    Console->BackgroundOpacity = 0.25f;
    Update(500.0f, 100.0f);
    EXPECT_EQ(Widget.GetLayoutCount(), 4);
    EXPECT_EQ(Widget.GetRows()[0]->Background.A, 0.25f);
    // Releasing the drawing resources lays out again with new rows.
    Widget.Release();
    Update(500.0f, 100.0f);
    EXPECT_EQ(Widget.GetLayoutCount(), 5);
    EXPECT_EQ(Widget.GetRowsBuilt(), 7);
}
