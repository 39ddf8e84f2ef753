// The statistics table model: cells, findings and their merging, ratio rules, the health order,
// capture issues and the completeness and evidence texts.

#include "Model/RZ_WorldDebugStats.h"

#include <gtest/gtest.h>

namespace
{
// Rows and findings store health as a raw uint8, so these give the enum's values that type. The
// numeric value is not the order of badness: comparisons go by GetWorldDebugHealthRank, from
// Healthy through Unchecked, Notice and Warning up to Error.
constexpr uint8 Unchecked = static_cast<uint8>(ERZ_WorldDebugHealth::Unchecked);
constexpr uint8 Healthy = static_cast<uint8>(ERZ_WorldDebugHealth::Healthy);
constexpr uint8 Warning = static_cast<uint8>(ERZ_WorldDebugHealth::Warning);
constexpr uint8 Error = static_cast<uint8>(ERZ_WorldDebugHealth::Error);
constexpr uint8 Notice = static_cast<uint8>(ERZ_WorldDebugHealth::Notice);

// A table of two count columns and one measurement column, with a ratio rule of the first two and
// a plain rule.
FRZ_WorldDebugStatGroup MakeTable()
{
    FRZ_WorldDebugStatGroup Table(TEXT("test.table"), TEXT("Test"));
    FRZ_WorldDebugStatColumn Placed(TEXT("Placed"), TEXT("Placed"));
    Placed.bSummary = true;
    FRZ_WorldDebugStatColumn Target(TEXT("Target"), TEXT("Target"));
    // A new row has no value here until something is written, so the cell formats as "-" rather
    // than "0".
    Target.bInitiallyAvailable = false;
    FRZ_WorldDebugStatColumn Length(TEXT("Length"), TEXT("Length m"));
    Length.Decimals = 1;
    FRZ_WorldDebugStatColumn Repeat(TEXT("Repeat"), TEXT("Repeat"));
    // Links the two columns: while both hold the same count, Placed also shows the severity that
    // findings give Repeat.
    Repeat.EquivalentSummary = TEXT("Placed");
    FRZ_WorldDebugStatRule Ratio;
    Ratio.Id = TEXT("Ratio");
    Ratio.Columns = {TEXT("Repeat"), TEXT("Target")};
    Ratio.AddThreshold(0.0, Error, TEXT("None placed."));
    // Applies to the 0.0 step just appended, so it must run before the next AddThreshold. Without
    // it the limit itself would not match, and 0/10 would fall through to "Under half.". The later
    // steps stay exclusive.
    Ratio.Thresholds.Last().bInclusive = true;
    Ratio.AddThreshold(0.5, Warning, TEXT("Under half."));
    Ratio.AddThreshold(1.0, Notice, TEXT("Short."));
    Table.AddColumn(MoveTemp(Placed))
        .AddColumn(MoveTemp(Target))
        .AddColumn(MoveTemp(Length))
        .AddColumn(MoveTemp(Repeat))
        .AddComparison(MoveTemp(Ratio))
        .AddRule(TEXT("Plain"), ERZ_WorldDebugHealth::Warning, {TEXT("Placed")}, TEXT("Plainly wrong."));
    FRZ_WorldDebugStatGroup Finished(TEXT(""), TEXT(""));
    // Finish delivers the built table through its argument. The result carries the compiled Schema
    // that rows use to look up columns and rules by id.
    Table.Finish(Finished);
    return Finished;
}
}

TEST(WorldDebugStatTable, HealthRanksAndLabels)
{
    struct FCase
    {
        uint8 Level;
        int32 Rank;
        const char* Label;
    };
    // The value 9 lies outside the enum: it ranks 0, level with Healthy, yet is labelled
    // "Unchecked".
    const FCase Cases[] = {{Unchecked, 1, "Unchecked"}, {Healthy, 0, "Healthy"}, {Warning, 3, "Warning"},
                           {Error, 4, "Error"},         {Notice, 2, "Notice"},   {9, 0, "Unchecked"}};
    for (const FCase& Case : Cases)
    {
        // The cast to int makes a failure print a number, since a uint8 streams as a character.
        EXPECT_EQ(GetWorldDebugHealthRank(Case.Level), Case.Rank) << int(Case.Level);
        EXPECT_STREQ(GetWorldDebugHealthLabel(Case.Level), Case.Label) << int(Case.Level);
    }
    EXPECT_STREQ(GetWorldDebugCaptureStateLabel(ERZ_WorldDebugCaptureState::NotRecorded), "Not recorded");
    EXPECT_STREQ(GetWorldDebugCaptureStateLabel(static_cast<ERZ_WorldDebugCaptureState>(42)), "Unavailable");
}

TEST(WorldDebugStatTable, NewRowsCellsAndFormatting)
{
    FRZ_WorldDebugStatGroup Table = MakeTable();
    FRZ_WorldDebugStatRow& Row = Table.AddRow(TEXT("k"), TEXT("K"));
    // A row gets one value slot for each schema column, whether or not the column starts out
    // available.
    ASSERT_EQ(Row.Values.Num(), 4);
    EXPECT_EQ(Row.Severity, Healthy);
    EXPECT_EQ(Row.FormatValue(TEXT("Placed")), TEXT("0"));
    EXPECT_EQ(Row.FormatValue(TEXT("Target")), TEXT("-"));
    EXPECT_FALSE(Row.GetNumericValue(TEXT("Target")).has_value());

    Row.AddCount(TEXT("Target"), 1);
    Row.AddCount(TEXT("Target"), 1);
    EXPECT_EQ(Row.GetCount(TEXT("Target")), 2);
    Row.ClearValue(TEXT("Target"));
    EXPECT_FALSE(Row.HasValue(TEXT("Target")));
    // Clearing drops the old total as well as the availability, so counting restarts from zero and
    // gives 1, not 3.
    Row.AddCount(TEXT("Target"), 1);
    EXPECT_EQ(Row.GetCount(TEXT("Target")), 1);

    // Decimals belongs to the column, not to the kind of value, so even a whole count is shown as
    // "7.0" here.
    Row.SetCount(TEXT("Length"), 7);
    EXPECT_EQ(Row.FormatValue(TEXT("Length")), TEXT("7.0"));
    Row.SetCount(TEXT("Placed"), 7);
    EXPECT_EQ(Row.FormatValue(TEXT("Placed")), TEXT("7"));
    // SetMeasurement returns a reference to write through and turns the cell into a measurement.
    // GetCount then reads 0 instead of a truncated 12. Since 12.25 is exact in binary, it is a
    // true tie at one decimal, and the expected text is "12.2", not "12.3".
    Row.SetMeasurement(TEXT("Length")) = 12.25;
    EXPECT_EQ(Row.FormatValue(TEXT("Length")), TEXT("12.2"));
    EXPECT_EQ(Row.GetCount(TEXT("Length")), 0);

    // An id the schema lacks changes nothing and reads as unavailable.
    Row.AddCount(TEXT("Nothing"), 3);
    // Even for an unknown id the returned reference must be writable, because callers assign
    // through it without checking.
    Row.SetMeasurement(TEXT("Nothing")) = 3.0;
    Row.EvaluateRatio(TEXT("NoRule"), 1, 2);
    Row.AddFindingForRule(TEXT("NoRule"));
    EXPECT_EQ(Row.FormatValue(TEXT("Nothing")), TEXT("-"));
    EXPECT_EQ(Row.GetCount(TEXT("Nothing")), 0);
    EXPECT_TRUE(Row.Findings.IsEmpty());
    EXPECT_EQ(Table.GetColumn(TEXT("Nothing")), nullptr);
    ASSERT_NE(Table.GetColumn(TEXT("Length")), nullptr);
    EXPECT_EQ(Table.GetColumn(TEXT("Length"))->Label, TEXT("Length m"));
}

TEST(WorldDebugStatTable, RatioRuleThresholds)
{
    struct FCase
    {
        int32 Numerator;
        int32 Denominator;
        bool bFinding;
        uint8 Health;
        const char* Message;
    };
    // The first matching step decides. 4/10 = 0.4 is above 0.0 but under 0.5, so Warning; 5/10 is
    // not under 0.5 but is under 1.0, so Notice. From 1.0 upwards no step matches, yet a Healthy
    // finding with an empty message is still recorded. A zero denominator or a negative numerator
    // records nothing.
    const FCase Cases[] = {
        {0, 10, true, Error, "None placed."}, {4, 10, true, Warning, "Under half."}, {5, 10, true, Notice, "Short."},
        {10, 10, true, Healthy, ""},          {12, 10, true, Healthy, ""},           {3, 0, false, Healthy, ""},
        {-1, 5, false, Healthy, ""},
    };
    for (const FCase& Case : Cases)
    {
        FRZ_WorldDebugStatGroup Table = MakeTable();
        FRZ_WorldDebugStatRow& Row = Table.AddRow(TEXT("k"), TEXT("K"));
        Row.EvaluateRatio(TEXT("Ratio"), Case.Numerator, Case.Denominator);
        SCOPED_TRACE(testing::Message() << Case.Numerator << "/" << Case.Denominator);
        // This has to be an ASSERT, because Findings[0] is read below.
        ASSERT_EQ(Row.Findings.Num(), Case.bFinding ? 1 : 0);
        EXPECT_EQ(Row.Severity, Case.Health);
        if (!Case.bFinding) continue;
        const FRZ_WorldDebugStatFinding& Finding = Row.Findings[0];
        EXPECT_EQ(Finding.Severity, Case.Health);
        EXPECT_EQ(Finding.Message, FString(Case.Message));
        EXPECT_TRUE(Finding.bHasRatio);
        EXPECT_EQ(Finding.Numerator, Case.Numerator);
        EXPECT_EQ(Finding.Denominator, Case.Denominator);
        EXPECT_EQ(Finding.Columns.Num(), 2);
    }
}

TEST(WorldDebugStatTable, EqualFindingsMergeKeepingTheLowestRatio)
{
    // Runs both arrival orders, so that keeping 1/4 over 3/4 is shown to depend on the ratio and
    // not on which came first.
    for (const bool bLowFirst : {false, true})
    {
        FRZ_WorldDebugStatGroup Table = MakeTable();
        FRZ_WorldDebugStatRow& Row = Table.AddRow(TEXT("k"), TEXT("K"));
        const TArray<FName> Cited = {TEXT("Placed")};
        Row.AddFinding(TEXT("R"), Warning, Cited, TEXT("Msg"), {bLowFirst ? 1 : 3, 4, true});
        // The messages differ only in case, which still counts as equal.
        Row.AddFinding(TEXT("R"), Warning, Cited, TEXT("MSG"), {bLowFirst ? 3 : 1, 4, true});
        // This finding has no ratio; merging it must leave the stored 1/4 untouched.
        Row.AddFinding(TEXT("R"), Warning, Cited, TEXT("msg"));
        ASSERT_EQ(Row.Findings.Num(), 1);
        EXPECT_EQ(Row.Findings[0].Numerator, 1);
        EXPECT_EQ(Row.Findings[0].Denominator, 4);
    }
    // Two evaluations in different steps give two findings, the row keeps the worst.
    FRZ_WorldDebugStatGroup Table = MakeTable();
    FRZ_WorldDebugStatRow& Row = Table.AddRow(TEXT("k"), TEXT("K"));
    Row.EvaluateRatio(TEXT("Ratio"), 9, 10);
    Row.EvaluateRatio(TEXT("Ratio"), 1, 10);
    // 9/10 gave a Notice and 1/10 a Warning. 2/10 is also a Warning with the same message, so it
    // merges into the second finding, which keeps the lower numerator 1.
    Row.EvaluateRatio(TEXT("Ratio"), 2, 10);
    ASSERT_EQ(Row.Findings.Num(), 2);
    EXPECT_EQ(Row.Severity, Warning);
    EXPECT_EQ(Row.Findings[1].Numerator, 1);
}

TEST(WorldDebugStatTable, RowHealthOnlyWorsensByRank)
{
    struct FCase
    {
        uint8 Start;
        uint8 Added;
        uint8 Expected;
    };
    // Unchecked outranks Healthy but not Notice, so it replaces the first and leaves the second
    // alone.
    const FCase Cases[] = {{Warning, Notice, Warning}, {Notice, Warning, Warning}, {Healthy, Unchecked, Unchecked},
                           {Error, Healthy, Error},    {Unchecked, Notice, Notice}, {Notice, Unchecked, Notice}};
    for (const FCase& Case : Cases)
    {
        FRZ_WorldDebugStatGroup Table = MakeTable();
        FRZ_WorldDebugStatRow& Row = Table.AddRow(TEXT("k"), TEXT("K"));
        Row.Severity = Case.Start;
        Row.AddFinding(TEXT("R"), Case.Added, {}, TEXT("m"));
        EXPECT_EQ(Row.Severity, Case.Expected) << int(Case.Start) << " + " << int(Case.Added);
    }
    FRZ_WorldDebugStatGroup Table = MakeTable();
    // Counting compares the stored value exactly: 7 is no known level, so this row is counted
    // neither as Healthy nor as Unchecked.
    Table.AddRow(TEXT("a"), TEXT("A")).Severity = 7;
    Table.AddRow(TEXT("b"), TEXT("B"));
    EXPECT_EQ(Table.CountRowsWithSeverity(Healthy), 1);
    EXPECT_EQ(Table.CountRowsWithSeverity(Unchecked), 0);
}

TEST(WorldDebugStatTable, CellSeverityThroughEquivalentSummary)
{
    FRZ_WorldDebugStatGroup Table = MakeTable();
    FRZ_WorldDebugStatRow& Row = Table.AddRow(TEXT("k"), TEXT("K"));
    Row.SetCount(TEXT("Placed"), 3);
    Row.SetCount(TEXT("Repeat"), 3);
    Row.SetCount(TEXT("Target"), 10);
    // 3/10 = 0.3 yields a Warning that cites Repeat and Target, not Placed. Placed reports it only
    // through its link with Repeat, as both hold 3.
    Row.EvaluateRatio(TEXT("Ratio"), 3, 10);
    EXPECT_EQ(Row.GetCellSeverity(TEXT("Repeat")), std::optional<uint8>(Warning));
    EXPECT_EQ(Row.GetCellSeverity(TEXT("Placed")), std::optional<uint8>(Warning));
    EXPECT_FALSE(Row.GetCellSeverity(TEXT("Length")).has_value());
    EXPECT_FALSE(Row.GetCellSeverity(NAME_None).has_value());
    // With 4 against 3 the columns no longer agree, so Placed loses the borrowed severity.
    Row.SetCount(TEXT("Repeat"), 4);
    EXPECT_FALSE(Row.GetCellSeverity(TEXT("Placed")).has_value());
}

TEST(WorldDebugStatTable, CaptureIssuesMergeAndCapSources)
{
    FRZ_WorldDebugStatGroup Table = MakeTable();
    EXPECT_STREQ(Table.GetCompletenessLabel(), "Empty");
    EXPECT_EQ(Table.DescribeCompleteness(), TEXT("No matching records in this world."));
    Table.AddRow(TEXT("k"), TEXT("K"));
    EXPECT_STREQ(Table.GetCompletenessLabel(), "Complete");
    EXPECT_EQ(Table.DescribeCompleteness(), TEXT("Capture complete within table scope."));

    Table.AddCaptureIssue(TEXT("Locked."), ERZ_WorldDebugCaptureState::Unavailable, 1, TEXT("producers"), TEXT("/p/0"));
    // Message, unit and path all match the previous call apart from case, so the count rises to 3
    // and no second source is added.
    Table.AddCaptureIssue(TEXT("LOCKED."), ERZ_WorldDebugCaptureState::Unavailable, 2, TEXT("Producers"), TEXT("/P/0"));
    // Nine more paths bring the count to 12, but only eight sources are kept: /p/0 to /p/7. The
    // later ones still count.
    for (int32 Index = 1; Index <= 9; ++Index)
    {
        Table.AddCaptureIssue(TEXT("Locked."), ERZ_WorldDebugCaptureState::Unavailable, 1, TEXT("producers"), FString::Printf(TEXT("/p/%d"), Index));
    }
    // A different state makes a separate issue even with the same message, and an empty path adds
    // no source.
    Table.AddCaptureIssue(TEXT("Locked."), ERZ_WorldDebugCaptureState::Updating, 1, TEXT("producers"), FString());
    Table.AddCaptureIssue(TEXT("Typed."), ERZ_WorldDebugCaptureState::NotRecorded, 1, TEXT("records"), TEXT("x"), TEXT(""), FString::ChrN(300, 'T'));
    Table.AddCaptureIssue(TEXT("Typed."), ERZ_WorldDebugCaptureState::NotRecorded, 1, TEXT("records"), FString::ChrN(3000, 'p'));
    // Paths are cut to 2048 characters, and the repeated long path still matches its stored,
    // shortened form: three records, but two sources.
    Table.AddCaptureIssue(TEXT("Typed."), ERZ_WorldDebugCaptureState::NotRecorded, 1, TEXT("records"), FString::ChrN(3000, 'p'));

    EXPECT_FALSE(Table.bComplete);
    ASSERT_EQ(Table.CaptureIssues.Num(), 3);
    EXPECT_EQ(Table.CaptureIssues[0].Count, 12);
    EXPECT_EQ(Table.CaptureIssues[0].Sources.Num(), 8);
    EXPECT_EQ(Table.CaptureIssues[0].Sources[7].Path, TEXT("/p/7"));
    EXPECT_TRUE(Table.CaptureIssues[1].Sources.IsEmpty());
    ASSERT_EQ(Table.CaptureIssues[2].Sources.Num(), 2);
    EXPECT_EQ(Table.CaptureIssues[2].Sources[0].Type.Len(), 256);
    EXPECT_EQ(Table.CaptureIssues[2].Sources[1].Path.Len(), 2048);
    EXPECT_STREQ(Table.GetCompletenessLabel(), "Incomplete");
    const FString Text = Table.DescribeCompleteness();
    EXPECT_TRUE(Text.StartsWith(TEXT("Incomplete capture\nUnavailable: 12 producers. Locked.\n  /p/0\n  /p/1")));
    EXPECT_TRUE(Text.Contains(TEXT("\nUpdating: 1 producers. Locked.\nNot recorded: 3 records. Typed.\n  x")));
}

TEST(WorldDebugStatTable, HealthEvidenceText)
{
    FRZ_WorldDebugStatGroup Table = MakeTable();
    FRZ_WorldDebugStatRow& Row = Table.AddRow(TEXT("k"), TEXT("K"));
    Row.EvaluateRatio(TEXT("Ratio"), 2, 5);
    Row.AddFindingForRule(TEXT("Plain"));
    // 6/5 = 1.2 passes, so its finding has no message and prints only a "Recorded check" line,
    // which lands directly below the plain rule's text. The printed numbers are those passed to
    // EvaluateRatio; the row's cells were never set.
    Row.EvaluateRatio(TEXT("Ratio"), 6, 5);
    Row.Note = TEXT("Line one");
    EXPECT_EQ(Row.DescribeHealthEvidence(), TEXT("\nWarning: Under half.\nRecorded check: Repeat=2, Target=5 (representative pass, not aggregate)."
                                                 "\nWarning: Plainly wrong.\nRecorded check: Repeat=6, Target=5 (representative pass, not aggregate)."
                                                 "\n\nTechnical state\nLine one"));
    // The table id may itself contain a colon, so the key cannot be split reliably at colons.
    EXPECT_EQ(MakeStatSelectionKey(TEXT("layer:12"), TEXT("row")), TEXT("stats:layer:12:row"));
}

TEST(WorldDebugStatTable, CopiesShareTheSchemaAndLeaveTheTemplateAlone)
{
    const FRZ_WorldDebugStatGroup Template = MakeTable();
    ASSERT_TRUE(Template.Schema);
    FRZ_WorldDebugStatTable Copy(Template);
    EXPECT_EQ(Copy.Schema.get(), Template.Schema.get());
    Copy.FindOrAddRow(TEXT("Row"), TEXT("First")).AddCount(TEXT("Placed"), 1);
    // Row keys match regardless of case, so this finds the first row, keeps its label "First" and
    // raises its count to 2.
    Copy.FindOrAddRow(TEXT("ROW"), TEXT("Second")).AddCount(TEXT("Placed"), 1);
    ASSERT_EQ(Copy.Rows.Num(), 1);
    EXPECT_EQ(Copy.Rows[0].Label, TEXT("First"));
    EXPECT_EQ(Copy.Rows[0].GetCount(TEXT("Placed")), 2);
    EXPECT_TRUE(Template.Rows.IsEmpty());
    EXPECT_EQ(Copy.Rows[0].Schema.get(), Template.Schema.get());

    // A table rebuilt from its reflected fields compiles its own schema; its rows follow it.
    FRZ_WorldDebugStatGroup Received(Copy.Id, Copy.Label);
    Received.Columns = Copy.Columns;
    Received.Rows = Copy.Rows;
    // The copied rows still point to the shared schema. Dropping it leaves them with their
    // reflected fields only, so the next check passes only if CompileSchema attaches the new
    // schema to existing rows.
    for (FRZ_WorldDebugStatRow& Row : Received.Rows) Row.Schema.reset();
    Received.CompileSchema();
    EXPECT_EQ(Received.Rows[0].FormatValue(TEXT("Placed")), TEXT("2"));
    EXPECT_NE(Received.Schema.get(), Template.Schema.get());
    // A default-made table follows the selection; one made from id and label does not.
    EXPECT_TRUE(FRZ_WorldDebugStatGroup().bFollowSelection);
    EXPECT_FALSE(Received.bFollowSelection);
}
