// What a received frame must hold before the window draws it: a good frame passes, and each broken
// rule, made on a copy of it, rejects the frame and is the rule named.

#include "TempSavedFolder.h"
#include "Transport/RZ_WorldDebugReportCodec.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace ReportValidationTest
{
using FReportFrame = FRZ_WorldDebugFrame;

// Fills only the field that goes with Kind. Measurement stays at its default, because a count cell
// that also carries a measurement is rejected: the row that sets Measurement to 1.0 on this cell
// expects exactly that.
FRZ_WorldDebugStatValue CountValue(int32 Count)
{
    FRZ_WorldDebugStatValue Value;
    Value.Kind = ERZ_WorldDebugStatValueKind::Count;
    Value.Count = Count;
    return Value;
}

// The counterpart for measurements, which leaves Count alone. Measurement must be finite and not
// negative, so 2.5 passes and -1.0 is one of the broken rows.
FRZ_WorldDebugStatValue MeasurementValue(double Measurement)
{
    FRZ_WorldDebugStatValue Value;
    Value.Kind = ERZ_WorldDebugStatValueKind::Measurement;
    Value.Measurement = Measurement;
    return Value;
}

// A frame that breaks no rule, with something in every list the rules look at.
FReportFrame MakeGoodFrame()
{
    FReportFrame Frame;
    FRZ_WorldDebugFact Note(TEXT("Observer"), TEXT("Host"));
    Note.Id = FName(TEXT("observer"));
    // Only the first fact gets an id here. The duplicate case writes OBSERVER into the second one,
    // which clashes with observer because FName comparison ignores case.
    Frame.Availability = {Note, FRZ_WorldDebugFact(TEXT("A"), TEXT("1")), FRZ_WorldDebugFact(TEXT("B"), TEXT("2"))};
    Frame.StatsCapturedAt = 12.5;
    // A centre may have negative coordinates, while an extent may be 0 but not below it. The
    // -100.0 here and the 0.0 on the next line hold those two edges inside the valid frame.
    Frame.CoverageCenter = FVector2D(-100.0, 50.0);
    Frame.CoverageExtent = FVector2D(10.0, 0.0);
    Frame.WorldSize = 4096.0;
    Frame.Omitted = 2;
    Frame.LayerOmissions.Add(ERZ_WorldDebugLayer::Caves, 2);
    // The flag and the id belong together: an id other than 0 needs the flag. Because the id is 3,
    // clearing the flag alone is enough to break the rule, and the control has to reset both.
    Frame.Query.bHasClient = true;
    Frame.Query.ClientId = 3;
    // Exactly one key, so that a key appended by a broken row lands at index 1, the index its
    // expected rule text names.
    Frame.Query.SelectedKeys = {TEXT("player:1")};

    FRZ_WorldDebugStatGroup Table(TEXT("layer:16"), TEXT("Caves"));
    Table.Layer = 16;
    FRZ_WorldDebugStatColumn Halls(FName(TEXT("Halls")), TEXT("Halls"));
    // Halls is the summary column that PassPlaced names as its equivalent. Length is deliberately
    // not one, so pointing EquivalentSummary at Length breaks the rule although the column exists.
    Halls.bSummary = true;
    FRZ_WorldDebugStatColumn Length(FName(TEXT("Length")), TEXT("Length m"));
    Length.Decimals = 1;
    FRZ_WorldDebugStatColumn Placed(FName(TEXT("PassPlaced")), TEXT("Pass placed"));
    Placed.EquivalentSummary = FName(TEXT("Halls"));
    // The order matters: the rows of the rule table address Length as Columns[1] and PassPlaced as
    // Columns[2], and each row's Values line up with the columns by position.
    Table.Columns = {Halls, Length, Placed};
    FRZ_WorldDebugStatRow Row;
    Row.Key = TEXT("cave");
    // Warning is one step that leaves room on both sides: the Notice finding below is milder and
    // passes, and raising that finding to Error makes it worse than its row.
    Row.Severity = static_cast<uint8>(ERZ_WorldDebugHealth::Warning);
    // One value per column, and one of each sort: a count, a measurement and a default cell that
    // stands for unavailable. The default cell must hold neither number, so giving it a Count of 1
    // is rejected.
    Row.Values = {CountValue(3), MeasurementValue(2.5), FRZ_WorldDebugStatValue()};
    FRZ_WorldDebugStatFinding Finding;
    Finding.RuleId = FName(TEXT("Shortfall"));
    Finding.Severity = static_cast<uint8>(ERZ_WorldDebugHealth::Notice);
    // A ratio needs three things at once: this flag, a denominator of at least 1 and exactly two
    // cited columns. Clearing the flag while 1 of 2 remains, or adding a third column, each breaks
    // the frame.
    Finding.bHasRatio = true;
    Finding.Numerator = 1;
    Finding.Denominator = 2;
    Finding.Columns = {FName(TEXT("PassPlaced")), FName(TEXT("Halls"))};
    // The list takes a copy, as do the assignments to Table.Rows and Frame.Stats below. Each
    // object must therefore be finished before it is stored; a later change to the local would not
    // reach the frame.
    Row.Findings = {Finding};
    Table.Rows = {Row};
    Frame.Stats = {Table};
    FRZ_WorldDebugStatGroup Second(TEXT("players"), TEXT("Players"));
    FRZ_WorldDebugCaptureIssue Issue;
    Issue.State = ERZ_WorldDebugCaptureState::ReportLimit;
    Issue.Count = 1;
    Issue.Unit = TEXT("tables");
    Issue.Sources = {FRZ_WorldDebugCaptureSource{TEXT("Players"), FString(), FString()}};
    Second.CaptureIssues = {Issue};
    // Capture issues and an incomplete table go together in both directions. The first table has
    // no issues and keeps the default, this one has an issue and must say false; the first two
    // broken rows upset one side each.
    Second.bComplete = false;
    Frame.Stats.Add(Second);

    // A reference into the array, so the fields below are written straight into the frame. Adding
    // another entry before the function returns could move the storage and leave the reference
    // dangling.
    FRZ_WorldDebugEntry& Entry = Frame.Entries.AddDefaulted_GetRef();
    Entry.Key = TEXT("path:1");
    Entry.Layer = ERZ_WorldDebugLayer::Paths;
    Entry.State = ERZ_WorldDebugState::Present;
    Entry.Extent = FVector2D(5.0, 5.0);
    Entry.Radius = 3.0;
    // Yaw may be negative, unlike the radii and extents; the broken row for it uses infinity.
    Entry.Yaw = -90.0;
    Entry.Indicators = {ERZ_WorldDebugState::Absent, ERZ_WorldDebugState::Different};
    Entry.FeaturePath = {FVector(0.0, 0.0, 0.0), FVector(1.0, 0.0, 0.0)};
    Entry.AddFact(TEXT("Kind"), TEXT("Stream"));
    Entry.PCG.PCGScope = ERZ_WorldDebugPCGScope::LocalComponent;
    Entry.PCG.PCGTrigger = ERZ_WorldDebugPCGTrigger::Runtime;
    // This flag vouches for the age on the next line. The age is not 0, so dropping the flag alone
    // is an error, while dropping both is one of the accepted controls.
    Entry.PCG.bHasEventAge = true;
    Entry.PCG.PCGEventAge = 0.5;
    Entry.PCG.bPCGBrushBounds = true;
    Entry.PCG.PCGBrushExtent = FVector(1.0, 2.0, 0.0);
    FRZ_WorldDebugPCGGridPreview Grid;
    Grid.GridSize = 256;
    Grid.Min = FVector2D(0.0, 0.0);
    // Max.X equals Min.X, so a grid of no width is still valid. Only a Max below Min is refused,
    // as with Max.Y at -1.0 against a Min.Y of 0.0.
    Grid.Max = FVector2D(0.0, 10.0);
    Entry.PCG.PCGPreviewGrids = {Grid};
    Entry.PCG.PCGContent.AddDefaulted();
    Entry.Replication.NetKind = ERZ_WorldDebugNetKind::Effect;
    FRZ_WorldDebugLocationRule Rule;
    // The highest kind that passes; the broken row uses 5.
    Rule.Kind = 4;
    Rule.Extent = FVector2D(1.0, 5.0);
    Entry.Location.LocationRules = {Rule};
    Entry.Location.LocationRuleSummary = {FRZ_WorldDebugFact(TEXT("Rule"), TEXT("Ring"))};
    Entry.Location.bHasNearestSource = true;
    Entry.Location.LocationNearestSource = 7.0;
    // With this flag cleared, the two target counts below may not stay at 2 and 1, which is how
    // the row about loaded targets breaks the frame.
    Entry.Spatial.bTargetsObserved = true;
    Entry.Spatial.NativeTargets = 2;
    Entry.Spatial.NativeLoaded = 1;
    return Frame;
}

// These three helpers return references into the frame they are given, so a row's edit changes
// that frame itself. They index element 0 unchecked and so need a frame from MakeGoodFrame, not an
// empty one.
FRZ_WorldDebugStatGroup& Table(FReportFrame& Frame)
{
    return Frame.Stats[0];
}
FRZ_WorldDebugStatFinding& Finding(FReportFrame& Frame)
{
    return Frame.Stats[0].Rows[0].Findings[0];
}
FRZ_WorldDebugEntry& Entry(FReportFrame& Frame)
{
    return Frame.Entries[0];
}

}

class WorldDebugReportValidation : public ::testing::Test
{
protected:
    // googletest builds a new fixture object for each test, so this member is constructed before
    // each test body and destroyed after it.
    FTempSavedFolder Saved{"WorldDebugReportValidation"};
};

TEST_F(WorldDebugReportValidation, AGoodFramePasses)
{
    using namespace ReportValidationTest;
    FString Failure;
    EXPECT_TRUE(FRZ_WorldDebugReportCodec::ValidateFrame(MakeGoodFrame(), &Failure)) << *Failure;
    // The failure text is optional: this call leaves it out. It also shows that empty lists and
    // default values break no rule.
    EXPECT_TRUE(FRZ_WorldDebugReportCodec::ValidateFrame(FReportFrame())) << "an empty frame at its defaults";
}

TEST_F(WorldDebugReportValidation, EachBrokenRuleRejectsTheFrameAndIsNamed)
{
    using namespace ReportValidationTest;
    const double Infinity = std::numeric_limits<double>::infinity();
    struct FRow
    {
        const char* What;
        // Takes the frame by reference and changes it in place. Apart from the controls, a row
        // should upset one rule only, since the test also checks which rule was named.
        std::function<void(FReportFrame&)> Break;
        // What the named rule contains; null for the accepted controls.
        const char* Rule;
    };
    // Limits are probed one step outside, for example 9 sources against 8 or 513 outputs against
    // 512. Rule holds just a fragment of the expected text, often with the index, so that the
    // right element must be blamed.
    const FRow Rows[] = {
        {"a capture issue on a complete table", [](FReportFrame& F) { Table(F).CaptureIssues = F.Stats[1].CaptureIssues; }, "Stats[0].bComplete"},
        {"an incomplete table without capture issues", [](FReportFrame& F) { F.Stats[1].CaptureIssues.Reset(); }, "Stats[1].bComplete"},
        {"a column named Status", [](FReportFrame& F) { Table(F).Columns[1].Id = FName(TEXT("Status")); }, "Columns[1].Id: neither Type nor Status"},
        {"a column named type", [](FReportFrame& F) { Table(F).Columns[1].Id = FName(TEXT("type")); }, "neither Type nor Status"},
        {"a repeated column id", [](FReportFrame& F) { Table(F).Columns[1].Id = FName(TEXT("halls")); }, "Columns[1].Id: unique"},
        {"7 decimals", [](FReportFrame& F) { Table(F).Columns[1].Decimals = 7; }, "Decimals"},
        {"an equivalent summary that is no summary column", [](FReportFrame& F) { Table(F).Columns[2].EquivalentSummary = FName(TEXT("Length")); }, "EquivalentSummary"},
        {"a summary column with an equivalent summary", [](FReportFrame& F) { Table(F).Columns[2].bSummary = true; }, "EquivalentSummary"},
        {"a ratio citing three columns", [](FReportFrame& F) { Finding(F).Columns.Add(FName(TEXT("Length"))); }, "Columns: exactly 2 with a ratio"},
        {"a ratio over 0", [](FReportFrame& F) { Finding(F).Denominator = 0; }, "Denominator: at least 1"},
        {"a ratio without its flag", [](FReportFrame& F) { Finding(F).bHasRatio = false; }, "bHasRatio"},
        {"a finding citing no column of the table", [](FReportFrame& F) { Finding(F).Columns[0] = FName(TEXT("Elsewhere")); }, "each one of the table's columns"},
        {"an Error finding on a Warning row", [](FReportFrame& F) { Finding(F).Severity = static_cast<uint8>(ERZ_WorldDebugHealth::Error); }, "not worse than its row's"},
        {"a health level of 5", [](FReportFrame& F) { Table(F).Rows[0].Severity = 5; }, "Rows[0].Severity"},
        {"a row short of a value", [](FReportFrame& F) { Table(F).Rows[0].Values.Pop(); }, "Values: one per column"},
        {"a count cell with a measurement", [](FReportFrame& F) { Table(F).Rows[0].Values[0].Measurement = 1.0; }, "Measurement: 0 unless"},
        {"an unavailable cell with a count", [](FReportFrame& F) { Table(F).Rows[0].Values[2].Count = 1; }, "Count: 0 unless"},
        {"a negative measurement", [](FReportFrame& F) { Table(F).Rows[0].Values[1].Measurement = -1.0; }, "Measurement: finite"},
        {"a value kind of 3", [](FReportFrame& F) { Table(F).Rows[0].Values[2].Kind = static_cast<ERZ_WorldDebugStatValueKind>(3); }, "Kind"},
        {"tables stats and Stats", [](FReportFrame& F) { Table(F).Id = TEXT("stats"); F.Stats[1].Id = TEXT("Stats"); }, "Stats[1].Id: unique"},
        {"a table without an id", [](FReportFrame& F) { Table(F).Id.Reset(); }, "Stats[0].Id"},
        {"a table of layer 19", [](FReportFrame& F) { Table(F).Layer = 19; }, "Layer: 0 to 18"},
        {"a capture state of 0", [](FReportFrame& F) { F.Stats[1].CaptureIssues[0].State = ERZ_WorldDebugCaptureState::Complete; }, "State: 1 to 7"},
        {"nine capture sources", [](FReportFrame& F) { F.Stats[1].CaptureIssues[0].Sources.SetNum(9); }, "Sources: at most 8"},
        {"capture counts past int32", [](FReportFrame& F) {
             // Copied to a local first, because Add may move the array's storage while the source
             // element lives in that same array.
             FRZ_WorldDebugCaptureIssue Big = F.Stats[1].CaptureIssues[0];
             Big.Count = std::numeric_limits<int32>::max();
             // Each count fits on its own, but together they make 1 + 2147483647 = 2147483648, one
             // more than int32 can hold. The limit is on the total, not on the single issue.
             F.Stats[1].CaptureIssues.Add(Big);
         }, "sum"},
        {"65 tables", [](FReportFrame& F) {
             // The good frame already has 2 tables, so 63 more give 65, one over the limit. The
             // ids t0 to t62 differ, which keeps the unique id rule from being the one that fails.
             for (int32 Index = 0; Index < 63; ++Index) F.Stats.Add(FRZ_WorldDebugStatGroup(FString::Printf(TEXT("t%d"), Index), TEXT("T")));
         }, "Stats: at most 64"},
        {"an entry of layer 19", [](FReportFrame& F) { Entry(F).Layer = ERZ_WorldDebugLayer::Count; }, "Entries[0].Layer"},
        {"an entry state of 6", [](FReportFrame& F) { Entry(F).State = static_cast<ERZ_WorldDebugState>(6); }, "Entries[0].State"},
        {"20 indicators", [](FReportFrame& F) { Entry(F).Indicators.SetNum(20); }, "Indicators: at most 19"},
        {"an indicator of 6", [](FReportFrame& F) { Entry(F).Indicators[1] = static_cast<ERZ_WorldDebugState>(6); }, "Indicators: each at most 5"},
        {"an event age without its flag", [](FReportFrame& F) { Entry(F).PCG.bHasEventAge = false; }, "PCGEventAge: pair"},
        {"a location rule extent of (-1, 5)", [](FReportFrame& F) { Entry(F).Location.LocationRules[0].Extent = FVector2D(-1.0, 5.0); }, "LocationRules[0]"},
        {"a location rule kind of 5", [](FReportFrame& F) { Entry(F).Location.LocationRules[0].Kind = 5; }, "LocationRules[0]"},
        {"a client id without a client", [](FReportFrame& F) { F.Query.bHasClient = false; }, "Query.ClientId: 0 unless bHasClient"},
        {"a negative client id", [](FReportFrame& F) { F.Query.ClientId = -1; }, "Query.ClientId: not negative"},
        {"an observation limit of 0", [](FReportFrame& F) { F.Query.ObservationLimit = 0; }, "ObservationLimit"},
        {"an empty selected key", [](FReportFrame& F) { F.Query.SelectedKeys.Add(FString()); }, "SelectedKeys[1]"},
        {"a selected key of 513 characters", [](FReportFrame& F) { F.Query.SelectedKeys.Add(FString(513, 'k')); }, "SelectedKeys[1]"},
        {"two availability facts of one id", [](FReportFrame& F) { F.Availability[1].Id = FName(TEXT("OBSERVER")); }, "Availability[1].Id: unique"},
        {"a fact severity of 3", [](FReportFrame& F) { Entry(F).Facts[0].Severity = static_cast<ERZ_WorldDebugSeverity>(3); }, "Facts[0].Severity"},
        {"a fact id of 257 characters", [](FReportFrame& F) { Entry(F).Facts[0].Id = FName(FString(257, 'f')); }, "Facts[0].Id: at most 256"},
        {"an infinite coverage centre", [Infinity](FReportFrame& F) { F.CoverageCenter.X = Infinity; }, "CoverageCenter"},
        {"a negative coverage extent", [](FReportFrame& F) { F.CoverageExtent.Y = -1.0; }, "CoverageExtent"},
        {"a NaN world size", [](FReportFrame& F) { F.WorldSize = std::nan(""); }, "WorldSize"},
        {"a negative statistics time", [](FReportFrame& F) { F.StatsCapturedAt = -1.0; }, "StatsCapturedAt"},
        {"a negative omission count", [](FReportFrame& F) { F.Omitted = -1; }, "Omitted"},
        {"an infinite yaw", [Infinity](FReportFrame& F) { Entry(F).Yaw = Infinity; }, "Yaw"},
        {"a negative outer radius", [](FReportFrame& F) { Entry(F).OuterRadius = -0.5; }, "OuterRadius"},
        {"257 feature points", [](FReportFrame& F) { Entry(F).FeaturePath.SetNum(257); }, "FeaturePath"},
        {"a PCG scope of 3", [](FReportFrame& F) { Entry(F).PCG.PCGScope = static_cast<ERZ_WorldDebugPCGScope>(3); }, "PCGScope"},
        {"a PCG trigger of 4", [](FReportFrame& F) { Entry(F).PCG.PCGTrigger = static_cast<ERZ_WorldDebugPCGTrigger>(4); }, "PCGTrigger"},
        {"resources without their flag", [](FReportFrame& F) { Entry(F).PCG.PCGResources = 1; }, "PCGResources: pair"},
        {"a negative brush extent", [](FReportFrame& F) { Entry(F).PCG.PCGBrushExtent.Z = -1.0; }, "PCGBrushExtent"},
        {"513 content outputs", [](FReportFrame& F) { Entry(F).PCG.PCGContent.SetNum(513); }, "PCGContent: at most 512"},
        {"a grid preview of size 0", [](FReportFrame& F) { Entry(F).PCG.PCGPreviewGrids[0].GridSize = 0; }, "PCGPreviewGrids[0]"},
        {"a grid preview with Max below Min", [](FReportFrame& F) { Entry(F).PCG.PCGPreviewGrids[0].Max.Y = -1.0; }, "PCGPreviewGrids[0]"},
        {"a net kind of 15", [](FReportFrame& F) { Entry(F).Replication.NetKind = ERZ_WorldDebugNetKind::Count; }, "NetKind"},
        {"a relevancy policy of 65 characters", [](FReportFrame& F) { Entry(F).Replication.NetRelevancyPolicy = FString(65, 'p'); }, "NetRelevancyPolicy"},
        {"33 rule summary facts", [](FReportFrame& F) { Entry(F).Location.LocationRuleSummary.SetNum(33); }, "LocationRuleSummary: at most 32"},
        {"a rule summary label of 65 characters", [](FReportFrame& F) { Entry(F).Location.LocationRuleSummary[0].Label = FString(65, 'l'); }, "LocationRuleSummary[0]"},
        {"a distance without its flag", [](FReportFrame& F) { Entry(F).Location.LocationDistance = 4; }, "LocationDistance: pair"},
        {"a nearest source below 0", [](FReportFrame& F) { Entry(F).Location.LocationNearestSource = -1.0; }, "LocationNearestSource: pair"},
        {"a sample age without its flag", [](FReportFrame& F) { Entry(F).Population.PopulationSampleAge = 1.0; }, "PopulationSampleAge: pair"},
        {"loaded targets without their flag", [](FReportFrame& F) { Entry(F).Spatial.bTargetsObserved = false; }, "NativeTargets, NativeLoaded"},
        {"a demand age without its flag", [](FReportFrame& F) { Entry(F).Spatial.NativeDemandAge = 2.0; }, "NativeDemandAge: pair"},
        // Controls: the same neighbourhoods, within the rules.
        {"a Notice finding on a Warning row", [](FReportFrame&) {}, nullptr},
        {"no event age and no flag", [](FReportFrame& F) { Entry(F).PCG.bHasEventAge = false; Entry(F).PCG.PCGEventAge = 0.0; }, nullptr},
        {"two facts without an id", [](FReportFrame& F) { Entry(F).AddFact(TEXT("More"), TEXT("Facts")); }, nullptr},
        {"a column named Kind", [](FReportFrame& F) { Table(F).Columns[1].Id = FName(TEXT("Kind")); }, nullptr},
        {"19 indicators of state 5", [](FReportFrame& F) { Entry(F).Indicators.Init(ERZ_WorldDebugState::Different, 19); }, nullptr},
        {"no client and client id 0", [](FReportFrame& F) { F.Query.bHasClient = false; F.Query.ClientId = 0; }, nullptr},
        {"a Healthy finding on an Unchecked row", [](FReportFrame& F) {
             // Severity 0 is Unchecked and 1 is Healthy, so comparing the plain numbers would call
             // the finding worse than its row. The frame must still pass: an unchecked row does
             // not rank below a healthy finding.
             Table(F).Rows[0].Severity = 0;
             Finding(F).Severity = 1;
         }, nullptr},
    };
    for (const FRow& Row : Rows)
    {
        // A fresh frame for each row, so that one row's damage cannot carry over and decide the
        // result of the next.
        FReportFrame Frame = MakeGoodFrame();
        Row.Break(Frame);
        // Declared inside the loop, so text left by an earlier row cannot satisfy the check on the
        // rule's name.
        FString Failure;
        const bool bValid = FRZ_WorldDebugReportCodec::ValidateFrame(Frame, &Failure);
        if (!Row.Rule)
        {
            EXPECT_TRUE(bValid) << Row.What << ": " << *Failure;
            continue;
        }
        EXPECT_FALSE(bValid) << Row.What;
        // Case matters here: ignoring it, the fragment "sum" would also be found in a message
        // about EquivalentSummary, and the wrong rule would count as a match.
        EXPECT_TRUE(Failure.Contains(Row.Rule, ESearchCase::CaseSensitive)) << Row.What << ": named \"" << *Failure << "\"";
        // The verdict must not depend on whether the caller asks for the reason.
        EXPECT_FALSE(FRZ_WorldDebugReportCodec::ValidateFrame(Frame)) << Row.What << ", asked without a name";
    }
}

TEST_F(WorldDebugReportValidation, FactListsCheckSeverityIdLengthAndUniqueIds)
{
    using namespace ReportValidationTest;
    FRZ_WorldDebugFact Named(TEXT("L"), TEXT("V"));
    // 256 characters is the longest id that passes; the frame test above rejects 257.
    Named.Id = FName(FString(256, 'i'));
    TArray<FRZ_WorldDebugFact> Facts = {Named, FRZ_WorldDebugFact(TEXT("x"), TEXT("y")), FRZ_WorldDebugFact(TEXT("x"), TEXT("y"))};
    EXPECT_TRUE(FRZ_WorldDebugReportCodec::ValidateFacts(Facts)) << "256 characters, and two facts without an id";
    // FName ignores case and keeps a trailing _2 as a number beside the text. Rule_2 and rule_2
    // are therefore the same name, although the strings differ.
    Facts[1].Id = FName(TEXT("Rule_2"));
    Facts[2].Id = FName(TEXT("rule_2"));
    FString Failure;
    EXPECT_FALSE(FRZ_WorldDebugReportCodec::ValidateFacts(Facts, &Failure)) << "ids compare as names";
    // The later of the two duplicates is blamed. A list checked by itself has no name in front of
    // the index, whereas inside a frame the same rule reads Availability[1].Id.
    EXPECT_EQ(Failure, FString(TEXT("[2].Id: unique within the list")));
    Facts[2].Id = FName(TEXT("Rule_3"));
    EXPECT_TRUE(FRZ_WorldDebugReportCodec::ValidateFacts(Facts)) << "a different number is a different name";
    // Error is a valid level for a fact and does not make the list invalid. What fails is a value
    // outside the enum's accepted range, such as the 3 in the frame test.
    Facts[2].Severity = ERZ_WorldDebugSeverity::Error;
    EXPECT_TRUE(FRZ_WorldDebugReportCodec::ValidateFacts(Facts));
}
