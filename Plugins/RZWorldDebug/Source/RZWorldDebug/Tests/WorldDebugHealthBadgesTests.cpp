// Health in the window: the per-table counts, which badges show, the columns a table shows, the
// order and cut of a single table's evidence rows and the all-tables list of a level.

#include "UI/RZ_WorldDebugHealthBadges.h"

#include <gtest/gtest.h>

namespace HealthBadgesTest
{
// Rows and findings store their level as a plain uint8, so the enumerators are converted once
// here.
constexpr uint8 Unchecked = static_cast<uint8>(ERZ_WorldDebugHealth::Unchecked);
constexpr uint8 Healthy = static_cast<uint8>(ERZ_WorldDebugHealth::Healthy);
constexpr uint8 Warning = static_cast<uint8>(ERZ_WorldDebugHealth::Warning);
constexpr uint8 Error = static_cast<uint8>(ERZ_WorldDebugHealth::Error);
constexpr uint8 Notice = static_cast<uint8>(ERZ_WorldDebugHealth::Notice);

// A table with a summary column "Total", a plain column "Lost" and "Placed", which repeats the
// summary "Total" where they are equal.
FRZ_WorldDebugStatGroup MakeTable(const TCHAR* Id, const TCHAR* Label)
{
    FRZ_WorldDebugStatGroup Table(Id, Label);
    FRZ_WorldDebugStatColumn Total(TEXT("Total"), TEXT("Total"));
    Total.bSummary = true;
    FRZ_WorldDebugStatColumn Placed(TEXT("Placed"), TEXT("Placed"));
    Placed.EquivalentSummary = TEXT("Total");
    // The order Total, Lost, Placed is also the order in which the visible columns are expected
    // below.
    Table.AddColumn(MoveTemp(Total)).AddColumn(FRZ_WorldDebugStatColumn(TEXT("Lost"), TEXT("Lost"))).AddColumn(MoveTemp(Placed));
    Table.CompileSchema();
    return Table;
}

// The reference points into the table. Finish with a row before adding the next one, as the tests
// here do, because growing the rows can move them.
FRZ_WorldDebugStatRow& AddRow(FRZ_WorldDebugStatGroup& Table, const TCHAR* Key, const TCHAR* Label, uint8 Severity)
{
    FRZ_WorldDebugStatRow& Row = Table.AddRow(Key, Label);
    Row.Severity = Severity;
    return Row;
}

// The shortfall is the missing part, 1 - Numerator / Denominator, so 1 of 10 gives 0.9. Level
// belongs to the finding and may differ from the level of its row.
void AddRatioFinding(FRZ_WorldDebugStatRow& Row, uint8 Level, int32 Numerator, int32 Denominator)
{
    FRZ_WorldDebugStatFinding& Finding = Row.Findings.AddDefaulted_GetRef();
    Finding.Severity = Level;
    Finding.bHasRatio = true;
    Finding.Numerator = Numerator;
    Finding.Denominator = Denominator;
}

// Keeps the order of the rows, which is what the callers check. FString comparison ignores case,
// so keys that differ only in case would pass as equal.
TArray<FString> KeysOf(const TArray<FRZ_WorldDebugStatRow>& Rows)
{
    TArray<FString> Keys;
    for (const FRZ_WorldDebugStatRow& Row : Rows) Keys.Add(Row.Key);
    return Keys;
}

TEST(WorldDebugHealthCounts, CountsEachLevelAndSumsWithCompletenessAnded)
{
    FRZ_WorldDebugStatGroup First = MakeTable(TEXT("a"), TEXT("A"));
    // All eight rows share the key "r" and are still counted one by one: the counts go by row, not
    // by distinct key.
    for (const uint8 Level : {Error, Error, Warning, Notice, Unchecked, Healthy, Healthy, Healthy}) AddRow(First, TEXT("r"), TEXT("r"), Level);
    FRZ_WorldDebugStatGroup Second = MakeTable(TEXT("b"), TEXT("B"));
    AddRow(Second, TEXT("r"), TEXT("r"), Warning);
    Second.bComplete = false;

    const FRZ_WorldDebugHealthCounts Counts = FRZ_WorldDebugHealthCounts::Count(First);
    // The values are Error, Warning, Notice, Unchecked, completeness and Healthy, in that order.
    // Completeness was not set on this table, so true is its default.
    EXPECT_EQ(Counts, (FRZ_WorldDebugHealthCounts{2, 1, 1, 1, true, 3}));
    // Warnings add up to 1 + 1 = 2, and one incomplete table makes the whole sum incomplete.
    EXPECT_EQ(FRZ_WorldDebugHealthCounts::Sum({First, Second}), (FRZ_WorldDebugHealthCounts{2, 2, 1, 1, false, 3}));
    EXPECT_EQ(FRZ_WorldDebugHealthCounts::Sum({}), (FRZ_WorldDebugHealthCounts{0, 0, 0, 0, true, 0})) << "no tables: complete";
    EXPECT_EQ(FRZ_WorldDebugHealthCounts(), (FRZ_WorldDebugHealthCounts{0, 0, 0, 0, false, 0})) << "the stand-in of a missing table";
    EXPECT_EQ(Counts.GetCount(Error), 2);
    EXPECT_EQ(Counts.GetCount(Healthy), 3);
    // A level outside the enum counts as 0 rather than failing.
    EXPECT_EQ(Counts.GetCount(9), 0);
}

TEST(WorldDebugHealthBadges, BadgeLevelsFollowTheCountsInBadgeOrder)
{
    struct FCase
    {
        const char* Name;
        FRZ_WorldDebugHealthCounts Counts;
        bool bShowHealthy;
        TArray<uint8> Levels;
    };
    // Healthy appears when there are healthy rows, even in an incomplete table, or as a 0 when a
    // complete table has no rows at all. Unchecked rows suppress that 0, since nothing has been
    // shown to be healthy.
    const FCase Cases[] = {
        {"a complete table without rows: Healthy 0", {0, 0, 0, 0, true, 0}, true, {Healthy}},
        {"a complete table of unchecked rows: nothing", {0, 0, 0, 3, true, 0}, true, {}},
        {"an incomplete table without rows: nothing", {0, 0, 0, 0, false, 0}, true, {}},
        {"every level, worst first, Unchecked never", {1, 2, 3, 4, false, 5}, true, {Error, Warning, Notice, Healthy}},
        {"the toolbar totals never show Healthy", {0, 0, 0, 0, true, 7}, false, {}},
        {"the toolbar totals show the others", {0, 1, 1, 0, true, 7}, false, {Warning, Notice}},
        {"healthy rows beside problems", {1, 0, 0, 0, true, 2}, true, {Error, Healthy}},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(GetWorldDebugHealthBadgeLevels(Case.Counts, Case.bShowHealthy), Case.Levels) << Case.Name;
    }
}

TEST(WorldDebugHealthBadges, VisibleColumnsAreSummariesAndFlaggedColumnsThatAddToTheirSummary)
{
    struct FCase
    {
        const char* Name;
        uint8 Level;
        const TCHAR* Column;
        // A negative number stands for a cell without a value.
        int32 Placed;
        TArray<FName> Visible;
    };
    const FName Total(TEXT("Total")), Lost(TEXT("Lost")), Placed(TEXT("Placed"));
    const FCase Cases[] = {
        {"nothing flagged: only the summary", Error, nullptr, 4, {Total}},
        {"a Notice on a plain column shows it", Notice, TEXT("Lost"), 4, {Total, Lost}},
        {"an Error on a plain column shows it", Error, TEXT("Lost"), 4, {Total, Lost}},
        {"a Healthy finding shows nothing", Healthy, TEXT("Lost"), 4, {Total}},
        {"an Unchecked finding shows nothing", Unchecked, TEXT("Lost"), 4, {Total}},
        {"flagged where it equals its summary: hidden", Warning, TEXT("Placed"), 4, {Total}},
        {"flagged where it differs from its summary: shown", Warning, TEXT("Placed"), 3, {Total, Placed}},
        {"flagged while unavailable: shown", Warning, TEXT("Placed"), -1, {Total, Placed}},
    };
    for (const FCase& Case : Cases)
    {
        FRZ_WorldDebugStatGroup Table = MakeTable(TEXT("t"), TEXT("T"));
        FRZ_WorldDebugStatRow& Clean = AddRow(Table, TEXT("clean"), TEXT("Clean"), Healthy);
        // This row's Placed (2) differs from its Total (1), but nothing flags it. The difference
        // alone must not reveal the column; only flagged rows are compared with their summary.
        Clean.SetCount(Total, 1);
        Clean.SetCount(Placed, 2);
        FRZ_WorldDebugStatRow& Row = AddRow(Table, TEXT("row"), TEXT("Row"), Case.Level);
        Row.SetCount(Total, 4);
        Row.SetCount(Lost, 1);
        // A cleared cell cannot repeat the summary's 4, so a finding on it keeps the column
        // visible.
        if (Case.Placed >= 0) Row.SetCount(Placed, Case.Placed);
        else Row.ClearValue(Placed);
        // Without a column no finding is added although the row itself is at Error: the level of a
        // row does not reveal any column.
        if (Case.Column) Row.AddFinding(TEXT("Rule"), Case.Level, {FName(Case.Column)}, TEXT("Flagged."));
        EXPECT_EQ(FRZ_WorldDebugStatGroup::GetVisibleColumns(Table), Case.Visible) << Case.Name;
    }
}

TEST(WorldDebugHealthBadges, ASingleTablesEvidenceListsTheFiveWorstShortfallsFirst)
{
    FRZ_WorldDebugStatGroup Table = MakeTable(TEXT("t"), TEXT("T"));
    // Shortfalls: e0 0.9, e1 0.5, e2 0.75, e3 0 with two findings, e4 0 with one, "B" and "b" 0 with none
    // (label ties broken by key), and two rows at other levels that never appear.
    AddRatioFinding(AddRow(Table, TEXT("e0"), TEXT("Zeta"), Error), Error, 1, 10);
    AddRatioFinding(AddRow(Table, TEXT("e1"), TEXT("Eta"), Error), Error, 5, 10);
    FRZ_WorldDebugStatRow& E2 = AddRow(Table, TEXT("e2"), TEXT("Theta"), Error);
    // The worst finding at the requested level counts: 1 - 3/4 = 0.25 and 1 - 1/4 = 0.75 give
    // 0.75, not their sum. The Warning of 0 out of 4 would give 1.0 and put this row first, but it
    // is at another level.
    AddRatioFinding(E2, Error, 3, 4);
    AddRatioFinding(E2, Error, 1, 4);
    AddRatioFinding(E2, Warning, 0, 4);
    FRZ_WorldDebugStatRow& E3 = AddRow(Table, TEXT("e3"), TEXT("Iota"), Error);
    // Findings without a ratio give a shortfall of 0, so the number of findings decides next: two
    // here against one for e4.
    E3.Findings.AddDefaulted_GetRef().Severity = Error;
    E3.Findings.AddDefaulted_GetRef().Severity = Error;
    AddRow(Table, TEXT("e4"), TEXT("Kappa"), Error).Findings.AddDefaulted_GetRef().Severity = Error;
    // Added before K1 although it sorts after it, so the expected order cannot come from insertion
    // order.
    AddRow(Table, TEXT("k2"), TEXT("b"), Error);
    AddRow(Table, TEXT("K1"), TEXT("B"), Error);
    AddRatioFinding(AddRow(Table, TEXT("w"), TEXT("Warned"), Warning), Warning, 0, 10);
    AddRow(Table, TEXT("h"), TEXT("Fine"), Healthy);

    // Starts at a value no count can have, which shows that the call writes it.
    int32 More = -1;
    const TArray<FRZ_WorldDebugStatRow> Rows = SelectWorldDebugHealthEvidence(Table, Error, RZWorldDebugHealth::EvidenceRowLimit, More);
    EXPECT_EQ(KeysOf(Rows), (TArray<FString>{TEXT("e0"), TEXT("e2"), TEXT("e1"), TEXT("e3"), TEXT("e4")}));
    // Seven rows are at Error and five are returned, which leaves two.
    EXPECT_EQ(More, 2);

    SelectWorldDebugHealthEvidence(Table, Error, 100, More);
    EXPECT_EQ(More, 0);
    const TArray<FRZ_WorldDebugStatRow> All = SelectWorldDebugHealthEvidence(Table, Error, 100, More);
    ASSERT_EQ(All.Num(), 7);
    EXPECT_EQ(All[5].Key, TEXT("K1")) << "equal labels (case ignored) go by key";
    EXPECT_EQ(All[6].Key, TEXT("k2"));
    EXPECT_EQ(KeysOf(SelectWorldDebugHealthEvidence(Table, Warning, 5, More)), (TArray<FString>{TEXT("w")}));
    EXPECT_TRUE(SelectWorldDebugHealthEvidence(Table, Notice, 5, More).IsEmpty());
    EXPECT_EQ(More, 0);
}

TEST(WorldDebugHealthBadges, ARatioWithoutADenominatorStillOrdersTheRows)
{
    // A received report may carry any ratio; the order must stay a strict one.
    FRZ_WorldDebugStatGroup Table = MakeTable(TEXT("t"), TEXT("T"));
    AddRatioFinding(AddRow(Table, TEXT("zero"), TEXT("A"), Error), Error, 3, 0);
    AddRatioFinding(AddRow(Table, TEXT("half"), TEXT("B"), Error), Error, 1, 2);
    // 3 of 0 counts as a full shortfall of 1.0 instead of being divided, so it ranks ahead of 1 of
    // 2 with 0.5.
    EXPECT_DOUBLE_EQ(GetWorldDebugHealthShortfall(Table.Rows[0], Error), 1.0);
    EXPECT_TRUE(CompareHealthEvidence(Error, Table.Rows[0], Table.Rows[1]));
    // Both directions are checked because a sort needs a strict order: if one row precedes
    // another, the reverse must be false.
    EXPECT_FALSE(CompareHealthEvidence(Error, Table.Rows[1], Table.Rows[0]));
}

TEST(WorldDebugHealthBadges, TheAllTablesListOrdersByCountThenLabelAndHealthyListsEveryTable)
{
    TArray<FRZ_WorldDebugStatGroup> Tables;
    Tables.Add(MakeTable(TEXT("a"), TEXT("beta")));
    AddRow(Tables.Last(), TEXT("r"), TEXT("r"), Error);
    Tables.Add(MakeTable(TEXT("b"), TEXT("Alpha")));
    AddRow(Tables.Last(), TEXT("r"), TEXT("r"), Error);
    AddRow(Tables.Last(), TEXT("s"), TEXT("s"), Healthy);
    Tables.Add(MakeTable(TEXT("c"), TEXT("Gamma")));
    AddRow(Tables.Last(), TEXT("r"), TEXT("r"), Error);
    AddRow(Tables.Last(), TEXT("s"), TEXT("s"), Error);
    // Has no rows, so it can appear only in the Healthy list, with a count of 0.
    Tables.Add(MakeTable(TEXT("d"), TEXT("Delta")));

    const auto Lines = [&Tables](uint8 Level) {
        TArray<FString> Texts;
        for (const FRZ_WorldDebugHealthTableLine& Line : ListWorldDebugTablesAtLevel(Tables, Level))
        {
            // Index refers to the table's place in the input array, not to the line's place in the
            // sorted list.
            Texts.Add(FString::Printf(TEXT("%s=%d"), *Tables[Line.Index].Label, Line.Count));
        }
        return FString::Join(Texts, TEXT(","));
    };
    EXPECT_EQ(Lines(Error), TEXT("Gamma=2,Alpha=1,beta=1"));
    // Three tables tie at 0 and go by label with case ignored; a case-sensitive order would put
    // Delta and Gamma before beta.
    EXPECT_EQ(Lines(Healthy), TEXT("Alpha=1,beta=0,Delta=0,Gamma=0"));
    // For a problem level, tables with a count of 0 are left out, so no table at Warning means an
    // empty list.
    EXPECT_EQ(Lines(Warning), TEXT(""));
}
} // namespace HealthBadgesTest
