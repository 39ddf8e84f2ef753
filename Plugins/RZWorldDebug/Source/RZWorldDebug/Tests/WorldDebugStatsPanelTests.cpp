// The statistics panel's state: copying the frame's tables, following the map's selection, the
// items reused by row key, the widths that only grow, the sort cycle and the row order, a row's
// click, and the resize handle's smallest width.

#include "Session/RZ_WorldDebugSession.h"
#include "UI/RZ_WorldDebugStatsPanel.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace StatsPanelStateTest
{
using ELayer = ERZ_WorldDebugLayer;
// Severity is stored on a row as a plain number, so the enum values are converted once here.
constexpr uint8 Healthy = static_cast<uint8>(ERZ_WorldDebugHealth::Healthy);
constexpr uint8 Warning = static_cast<uint8>(ERZ_WorldDebugHealth::Warning);
constexpr uint8 Error = static_cast<uint8>(ERZ_WorldDebugHealth::Error);
// These names are the keys for everything about a column: its definition, a row's value, its width
// and the sort.
const FName Count(TEXT("Count"));
const FName Lost(TEXT("Lost"));

// A table of a summary column "Count" and a column "Lost" that shows once a row is flagged on it.
FRZ_WorldDebugStatGroup MakeTable(const TCHAR* Id, const TCHAR* Label, ELayer Layer, bool bFollow)
{
    FRZ_WorldDebugStatGroup Table(Id, Label);
    Table.Layer = static_cast<int32>(Layer);
    Table.bFollowSelection = bFollow;
    FRZ_WorldDebugStatColumn Summary(Count, TEXT("Count"));
    Summary.bSummary = true;
    Table.AddColumn(MoveTemp(Summary)).AddColumn(FRZ_WorldDebugStatColumn(Lost, TEXT("Lost")));
    // Compiled last, once both columns are in the table.
    Table.CompileSchema();
    return Table;
}

// Adds a row whose Count is Value, or unknown when Value is negative; zero is still a real count.
// Finish with the returned reference before adding another row, since it refers to a row held by
// the table.
FRZ_WorldDebugStatRow& AddRow(FRZ_WorldDebugStatGroup& Table, const TCHAR* Key, const TCHAR* Label, uint8 Severity, int32 Value)
{
    FRZ_WorldDebugStatRow& Row = Table.AddRow(Key, Label);
    Row.Severity = Severity;
    if (Value >= 0) Row.SetCount(Count, Value);
    else Row.ClearValue(Count);
    return Row;
}

// Drives the panel state without any widget: a test fills the session's frame through Capture,
// calls Sync, then reads what the state would show.
class FWorldDebugStatsPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Session = NewObject<URZ_WorldDebugSession>();
        // The fixture's plain pointers are not seen by the garbage collector, so both objects are
        // rooted until TearDown.
        Session->AddToRoot();
        State = NewObject<URZ_WorldDebugStatsState>();
        State->AddToRoot();
    }
    void TearDown() override
    {
        State->RemoveFromRoot();
        Session->RemoveFromRoot();
    }
    // Replaces the session's frame by one carrying these tables (and observations).
    void Capture(TArray<FRZ_WorldDebugStatGroup> Tables, double StatsCapturedAt)
    {
        // Only the statistics and their time are replaced. Entries stay, so observations added
        // before a Capture are still in the frame after it.
        Session->CurrentFrame.Stats = MoveTemp(Tables);
        Session->CurrentFrame.StatsCapturedAt = StatsCapturedAt;
        Session->RebuildEntryIndex();
    }
    // The reference is into the frame's entry array, which may move when it grows, so use it
    // before adding another entry.
    FRZ_WorldDebugEntry& AddEntry(ELayer Layer, const TCHAR* Key)
    {
        FRZ_WorldDebugEntry& Entry = Session->CurrentFrame.Entries.AddDefaulted_GetRef();
        Entry.Layer = Layer;
        Entry.Key = Key;
        // The index is built before the caller can set further fields such as Object; a later
        // Capture builds it again with those in place.
        Session->RebuildEntryIndex();
        return Entry;
    }
    // Row keys in the order of Items, which is how the tests read the sort result.
    TArray<FString> ShownKeys() const
    {
        TArray<FString> Keys;
        for (const URZ_WorldDebugStatItem* Item : State->Items) Keys.Add(Item->Row->Key);
        return Keys;
    }

    URZ_WorldDebugSession* Session = nullptr;
    URZ_WorldDebugStatsState* State = nullptr;
};

// Rows of every order question: health ranks, labels differing only in case, unknown values.
FRZ_WorldDebugStatGroup MakeSortTable()
{
    // Rows go in out of order on purpose: "k2" comes before "k1", so the tie between "apple" and
    // "Apple" can't pass by insertion order.
    FRZ_WorldDebugStatGroup Table = MakeTable(TEXT("layer:12"), TEXT("Campsites"), ELayer::Campsites, true);
    AddRow(Table, TEXT("k2"), TEXT("apple"), Healthy, 5);
    AddRow(Table, TEXT("k1"), TEXT("Apple"), Healthy, 1);
    AddRow(Table, TEXT("none"), TEXT("Cherry"), Healthy, -1);
    AddRow(Table, TEXT("bad"), TEXT("banana"), Error, 3);
    AddRow(Table, TEXT("warn"), TEXT("Date"), Warning, -1);
    return Table;
}

TEST_F(FWorldDebugStatsPanelTest, TheFirstSyncCopiesTheTablesAndShowsTheFirstInDefaultOrder)
{
    EXPECT_TRUE(ShownKeys().IsEmpty());
    TArray<FRZ_WorldDebugStatGroup> Tables{MakeSortTable(), MakeTable(TEXT("layer:2"), TEXT("Locations"), ELayer::Locations, true)};
    Capture(MoveTemp(Tables), 10.0);
    State->Sync(Session);

    ASSERT_EQ(State->Groups.Num(), 2);
    ASSERT_EQ(State->HealthCounts.Num(), 2);
    // The table holds one error row, one warning row and three healthy ones.
    EXPECT_EQ(State->HealthCounts[0], (FRZ_WorldDebugHealthCounts{1, 1, 0, 0, true, 3}));
    EXPECT_EQ(State->GroupId, TEXT("layer:12"));
    EXPECT_EQ(State->StatsCapturedAt, 10.0);
    // Worst health first, then label ignoring case; "apple" and "Apple" go by key.
    EXPECT_EQ(ShownKeys(), (TArray<FString>{TEXT("bad"), TEXT("warn"), TEXT("k1"), TEXT("k2"), TEXT("none")}));
    EXPECT_EQ(State->ListItems.Num(), 5);
    EXPECT_EQ(State->ListItems[0], State->Items[0].Get());
    // No row has a finding on Lost, so that column stays hidden.
    EXPECT_EQ(State->VisibleColumns, (TArray<FName>{Count}));
    EXPECT_TRUE(State->ColumnWidths.Contains(Count));

    // The revision tells a rebuild from a sync that found nothing new; the frame is unchanged
    // between these two calls.
    const int32 Revision = State->ItemsRevision;
    State->Sync(Session);
    EXPECT_EQ(State->ItemsRevision, Revision) << "the same statistics rebuild nothing";
}

TEST_F(FWorldDebugStatsPanelTest, HeaderClicksCycleAscendingDescendingAndTheDefaultOrder)
{
    Capture({MakeSortTable()}, 10.0);
    State->Sync(Session);
    // Taken before any click, so the steps that end unsorted are compared with the real starting
    // order.
    const TArray<FString> Default = ShownKeys();

    // The column to click, then the sort column, direction (0 none, 1 ascending, 2 descending) and
    // keys expected after it.
    struct FStep
    {
        FName Column;
        FName SortColumn;
        uint8 Direction;
        TArray<FString> Keys;
    };
    // The steps share one state, so each starts from the sort the previous one left. Ascending by
    // Count gives 1, 3, 5 for k1, bad, k2, then the unknown warn and none, where warn leads by its
    // worse health. Descending is not the ascending list reversed: ties keep the default order,
    // which is why Status descending equals Default.
    const FStep Steps[] = {
        // Unknown values go last in both directions; equal values fall back to the default order.
        {Count, Count, 1, {TEXT("k1"), TEXT("bad"), TEXT("k2"), TEXT("warn"), TEXT("none")}},
        {Count, Count, 2, {TEXT("k2"), TEXT("bad"), TEXT("k1"), TEXT("warn"), TEXT("none")}},
        {Count, NAME_None, 0, Default},
        // Another column starts at ascending. "Type" orders by code unit: upper case first.
        {RZWorldDebugStats::TypeColumn, RZWorldDebugStats::TypeColumn, 1,
         {TEXT("k1"), TEXT("none"), TEXT("warn"), TEXT("k2"), TEXT("bad")}},
        {RZWorldDebugStats::StatusColumn, RZWorldDebugStats::StatusColumn, 1,
         {TEXT("k1"), TEXT("k2"), TEXT("none"), TEXT("warn"), TEXT("bad")}},
        {RZWorldDebugStats::StatusColumn, RZWorldDebugStats::StatusColumn, 2, Default},
    };
    for (const FStep& Step : Steps)
    {
        const int32 Revision = State->ItemsRevision;
        State->ClickColumn(Step.Column);
        EXPECT_EQ(State->SortColumn, Step.SortColumn) << *Step.Column.ToString();
        EXPECT_EQ(State->SortDirection, Step.Direction) << *Step.Column.ToString();
        EXPECT_EQ(ShownKeys(), Step.Keys) << *Step.Column.ToString() << " " << int(Step.Direction);
        // Each click rebuilds the items exactly once, also the one that clears the sort.
        EXPECT_EQ(State->ItemsRevision, Revision + 1);
    }
}

TEST_F(FWorldDebugStatsPanelTest, ASortColumnThatIsNoLongerShownAndAChangedTableReturnToUnsorted)
{
    FRZ_WorldDebugStatGroup Table = MakeSortTable();
    // The finding names Lost, and that is what brings the column into view so it can be clicked.
    Table.Rows[0].AddFinding(TEXT("Rule"), Warning, {Lost}, TEXT("Lost some."));
    Capture({Table, MakeTable(TEXT("layer:2"), TEXT("Locations"), ELayer::Locations, false)}, 10.0);
    State->Sync(Session);
    ASSERT_EQ(State->VisibleColumns, (TArray<FName>{Count, Lost}));
    State->ClickColumn(Lost);
    ASSERT_EQ(State->SortColumn, Lost);

    // The same table without the finding and with a newer time: Lost disappears, and the sort on
    // it has to go too.
    Capture({MakeSortTable(), MakeTable(TEXT("layer:2"), TEXT("Locations"), ELayer::Locations, false)}, 11.0);
    State->Sync(Session);
    EXPECT_EQ(State->VisibleColumns, (TArray<FName>{Count}));
    EXPECT_TRUE(State->SortColumn.IsNone());
    EXPECT_EQ(State->SortDirection, 0);

    // A sort is set first so that changing the table has something to clear.
    State->ClickColumn(RZWorldDebugStats::TypeColumn);
    State->ChooseGroup(1);
    EXPECT_EQ(State->GroupId, TEXT("layer:2"));
    EXPECT_TRUE(State->SortColumn.IsNone()) << "a new table starts unsorted";
    EXPECT_TRUE(State->Items.IsEmpty());

    // Only indexes 0 and 1 exist. An index past the end shows no table and empties the items and
    // columns.
    State->ChooseGroup(7);
    EXPECT_EQ(State->GetShownGroup(), nullptr);
    EXPECT_EQ(State->GroupId, TEXT(""));
    EXPECT_TRUE(State->Items.IsEmpty());
    EXPECT_TRUE(State->VisibleColumns.IsEmpty());
    EXPECT_EQ(State->GetHealthCounts(7), FRZ_WorldDebugHealthCounts());
}

TEST_F(FWorldDebugStatsPanelTest, ItemsAreReusedByRowKeyAndWidthsOnlyGrowWhileTheTableStays)
{
    FRZ_WorldDebugStatGroup First = MakeTable(TEXT("layer:12"), TEXT("Campsites"), ELayer::Campsites, true);
    // The nine-digit count makes the column wide, so the one-digit values captured later would
    // need less room.
    AddRow(First, TEXT("camp"), TEXT("Camp"), Healthy, 123456789);
    AddRow(First, TEXT("gone"), TEXT("Gone"), Healthy, 1);
    Capture({First}, 10.0);
    State->Sync(Session);
    ASSERT_EQ(State->Items.Num(), 2);
    const URZ_WorldDebugStatItem* Camp = State->Items[0];
    // The item and the row holder inside it are remembered separately, because both must survive
    // the next sync.
    const FRZ_WorldDebugStatRow* Holder = Camp->Row.get();
    const float Wide = State->ColumnWidths.FindChecked(Count);

    FRZ_WorldDebugStatGroup Second = MakeTable(TEXT("layer:12"), TEXT("Campsites"), ELayer::Campsites, true);
    // The key differs from "camp" only in case and must still find the old item.
    AddRow(Second, TEXT("CAMP"), TEXT("Camp"), Healthy, 2);
    AddRow(Second, TEXT("new"), TEXT("New"), Healthy, 3);
    Capture({Second}, 11.0);
    State->Sync(Session);
    ASSERT_EQ(State->Items.Num(), 2);
    EXPECT_EQ(State->Items[0].Get(), Camp) << "the row key, case ignored, keeps the item";
    EXPECT_EQ(State->Items[0]->Row.get(), Holder);
    // Read through the old pointer: the row was updated in place, so whoever holds it sees 2
    // instead of 123456789.
    EXPECT_EQ(Holder->GetCount(Count), 2) << "the holder has the new values";
    EXPECT_EQ(State->Items[1]->Row->Key, TEXT("new"));
    // A newly made item points back to the state that owns the list.
    EXPECT_EQ(State->Items[1]->State.Get(), State);
    EXPECT_EQ(State->ColumnWidths.FindChecked(Count), Wide) << "narrower values keep the width";

    // Showing another table drops the kept widths and items, so returning to the first one starts
    // afresh with the small values.
    Capture({MakeTable(TEXT("layer:2"), TEXT("Locations"), ELayer::Locations, true)}, 12.0);
    State->Sync(Session);
    Capture({Second}, 13.0);
    State->Sync(Session);
    EXPECT_LT(State->ColumnWidths.FindChecked(Count), Wide) << "another table in between measured anew";
    EXPECT_NE(State->Items[0].Get(), Camp);
}

TEST_F(FWorldDebugStatsPanelTest, SelectingOnTheMapShowsTheFirstFollowingTableOfThatLayer)
{
    // One observation in each of three layers; the tables below cover only the first two.
    AddEntry(ELayer::Campsites, TEXT("camp:1"));
    AddEntry(ELayer::Locations, TEXT("location:1"));
    AddEntry(ELayer::Streaming, TEXT("cell:1"));
    // The topic table shares the campsite layer but doesn't follow, so "camp:1" must skip index 0
    // and land on 1. Two tables follow locations, and the earlier one, index 2, wins.
    Capture({MakeTable(TEXT("topic"), TEXT("Topic"), ELayer::Campsites, false),
             MakeTable(TEXT("layer:12"), TEXT("Campsites"), ELayer::Campsites, true),
             MakeTable(TEXT("layer:2"), TEXT("Locations"), ELayer::Locations, true),
             MakeTable(TEXT("layer:2b"), TEXT("More locations"), ELayer::Locations, true)},
            10.0);
    State->Sync(Session);
    EXPECT_EQ(State->SelectedIndex, 0);

    struct FCase
    {
        const TCHAR* Key;
        int32 Index;
        const TCHAR* FollowKey;
    };
    // The cases run in order on one state. Index 2 for "cell:1" is what "location:1" left behind,
    // and FollowKey keeps the old key because the new one isn't handled yet. Clearing the
    // selection clears FollowKey but leaves the table.
    const FCase Cases[] = {
        {TEXT("CAMP:1"), 1, TEXT("CAMP:1")},
        {TEXT("location:1"), 2, TEXT("location:1")},
        // No table follows the layer: the panel stays and the key is tried again later.
        {TEXT("cell:1"), 2, TEXT("location:1")},
        {TEXT(""), 2, TEXT("")},
    };
    for (const FCase& Case : Cases)
    {
        Session->SelectKey(Case.Key);
        // Selecting a key changes only the session; the panel follows at the next sync.
        State->Sync(Session);
        EXPECT_EQ(State->SelectedIndex, Case.Index) << Case.Key;
        EXPECT_EQ(State->FollowKey, Case.FollowKey) << Case.Key;
    }

    // A later capture with a table for the still selected key switches then.
    Session->SelectKey(TEXT("cell:1"));
    // Still no streaming table here, so the key stays pending until the capture below brings one.
    State->Sync(Session);
    Capture({MakeTable(TEXT("layer:0"), TEXT("Streaming"), ELayer::Streaming, true)}, 11.0);
    State->Sync(Session);
    EXPECT_EQ(State->SelectedIndex, 0);
    EXPECT_EQ(State->FollowKey, TEXT("cell:1"));
}

// Covers the three ways a row finds its key, in order: its own SelectionKey, an observation with
// its object path, and a key made from the table and row.
TEST_F(FWorldDebugStatsPanelTest, ClickingARowSelectsItsObservationWithoutSwitchingTables)
{
    UObject* Observed = NewObject<URZ_WorldDebugStatItem>();
    Observed->AddToRoot();
    // Both observations have the same object. The path row must pick "camp:observed", whose layer
    // is the table's own, although this one was added first.
    AddEntry(ELayer::Locations, TEXT("location:elsewhere")).Object = Observed;
    AddEntry(ELayer::Campsites, TEXT("camp:observed")).Object = Observed;
    FRZ_WorldDebugStatGroup Table = MakeTable(TEXT("layer:12"), TEXT("Campsites"), ELayer::Campsites, true);
    // All three rows have the same severity, so the labels A, B and C fix the order that the item
    // numbers below rely on.
    FRZ_WorldDebugStatRow& Own = AddRow(Table, TEXT("own"), TEXT("A own key"), Error, 1);
    Own.SelectionKey = TEXT("location:elsewhere");
    Own.bHasPosition = true;
    Own.Position = FVector(100.0, -250.0, 7.0);
    // The upper-case path checks that paths are matched ignoring case.
    AddRow(Table, TEXT("path"), TEXT("B by path"), Error, 1).ObjectPath = Observed->GetPathName().ToUpper();
    // No observation has this path, so the key becomes "stats:" plus the table id and row key:
    // "stats:layer:12:none".
    AddRow(Table, TEXT("none"), TEXT("C by row"), Error, 1).ObjectPath = TEXT("/Game/Missing.Missing");
    // The locations table at index 0 follows its layer, so selecting "location:elsewhere" on the
    // map would switch to it. The row's click must not.
    Capture({MakeTable(TEXT("layer:2"), TEXT("Locations"), ELayer::Locations, true), Table}, 10.0);
    State->Sync(Session);
    State->ChooseGroup(1);
    ASSERT_EQ(ShownKeys(), (TArray<FString>{TEXT("own"), TEXT("path"), TEXT("none")}));

    struct FCase
    {
        int32 Item;
        const TCHAR* Selected;
    };
    const FCase Cases[] = {
        {0, TEXT("location:elsewhere")},
        {1, TEXT("camp:observed")},
        {2, TEXT("stats:layer:12:none")},
    };
    for (const FCase& Case : Cases)
    {
        // Set to a nonzero time before every click, so the reset to 0 is seen each time.
        Session->NextCaptureTime = 50.0;
        State->ClickItem(State->Items[Case.Item]);
        EXPECT_EQ(Session->SelectedKey, Case.Selected);
        // The click records the key as already followed, before any sync; that keeps the next Sync
        // from switching tables.
        EXPECT_EQ(State->FollowKey, Case.Selected);
        EXPECT_EQ(Session->NextCaptureTime, 0.0) << Case.Selected;
        State->Sync(Session);
        EXPECT_EQ(State->SelectedIndex, 1) << "a row's own click keeps the table: " << Case.Selected;
    }
    // The first click set the center from X and Y. The two later rows have no position and left it
    // alone.
    EXPECT_EQ(Session->ViewCenter, FVector2D(100.0, -250.0)) << "only a row with a position moves the view";

    // Cleared first, so a selection made by any of the following clicks would show.
    Session->SelectKey(TEXT(""));
    State->ClickItem(Observed);
    State->ClickItem(nullptr);
    EXPECT_EQ(Session->SelectedKey, TEXT("")) << "only statistics items select";
    // This state never had a Sync and so has no session, while the item clicked is one that did
    // select above.
    URZ_WorldDebugStatsState* Unsynced = NewObject<URZ_WorldDebugStatsState>();
    Unsynced->ClickItem(State->Items[0]);
    EXPECT_EQ(Session->SelectedKey, TEXT("")) << "a state without a session does nothing";
    Observed->RemoveFromRoot();
}

TEST(WorldDebugStatsPanelResize, TheStatisticsHandleStopsAt240AndTheOthersAt140)
{
    struct FCase
    {
        bool bStats;
        double Start;
        double Delta;
        double Max;
        double Width;
    };
    // Start plus Delta is held between the minimum and Max: 300 - 200 = 100 rises to 240 or 140,
    // and 300 + 900 = 1200 falls to 900. When Max is 100, below both minimums, the minimum wins.
    const FCase Cases[] = {
        {true, 300.0, -200.0, 900.0, 240.0},  {false, 300.0, -200.0, 900.0, 140.0}, {true, 300.0, 50.0, 900.0, 350.0},
        {true, 300.0, 900.0, 900.0, 900.0},   {true, 300.0, 50.0, 100.0, 240.0},    {false, 300.0, 50.0, 100.0, 140.0},
        {false, 300.0, 50.0, 1200.0, 350.0},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(RZWorldDebugStats::ClampResizeWidth(Case.bStats, Case.Start, Case.Delta, Case.Max), Case.Width)
            << Case.bStats << " " << Case.Start << " " << Case.Delta << " " << Case.Max;
    }
    // Ties the handle's limit to the panel's own minimum width, so the two can't drift apart.
    EXPECT_EQ(RZWorldDebugStats::GetResizeMinWidth(true), RZWorldDebugStats::MinPanelWidth);
}
} // namespace StatsPanelStateTest
