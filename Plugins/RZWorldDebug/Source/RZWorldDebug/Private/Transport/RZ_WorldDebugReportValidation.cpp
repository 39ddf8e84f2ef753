// What a received frame must say before the window may draw it: enumeration ranges, text lengths,
// list sizes, unique ids and the consistency of the fields that belong together. Nothing is repaired
// or clamped; the first broken rule rejects the whole frame and is named for the caller.

#include "Transport/RZ_WorldDebugReportCodec.h"

#include <cmath>
#include <limits>
#include <unordered_set>

namespace
{
// The rule texts further down repeat these limits as literal digits, such as "at most 64" for the
// columns, so a changed constant needs its text changed by hand as well. The list limits are
// tested before the loops over those lists, which keeps the pairwise searches below small.
constexpr int32 ReportValidation_MaxTables = 64;
constexpr int32 ReportValidation_MaxCaptureIssues = 64;
constexpr int32 ReportValidation_MaxSources = 8;
constexpr int32 ReportValidation_MaxColumns = 64;
constexpr int32 ReportValidation_MaxFindings = 64;
constexpr int32 ReportValidation_MaxDecimals = 6;
constexpr int32 ReportValidation_MaxSelectedKeys = 512;
constexpr int32 ReportValidation_MaxKeyLength = 512;
constexpr int32 ReportValidation_MaxFactIdLength = 256;
constexpr int32 ReportValidation_MaxIndicators = 19;
constexpr int32 ReportValidation_MaxFeaturePoints = 256;
constexpr int32 ReportValidation_MaxPCGContent = 512;
constexpr int32 ReportValidation_MaxPreviewGrids = 128;
constexpr int32 ReportValidation_MaxLocationRules = 65536;
constexpr int32 ReportValidation_MaxRuleSummary = 32;
// Upper bound for the severity of a row and of a finding, tested before either value is passed to
// GetWorldDebugHealthRank.
constexpr uint8 ReportValidation_MaxHealth = 4;

// Records the failed rule (when asked) and gives false.
bool ReportValidation_Fail(FString* Out, const FString& Rule)
{
    if (Out) *Out = Rule;
    // The fixed false lets a check record its rule and leave in a single return statement. With a
    // null Out the caller still gets the verdict, just without the text.
    return false;
}

bool ReportValidation_Finite(double Value)
{
    return std::isfinite(Value);
}

bool ReportValidation_FiniteNotNegative(double Value)
{
    // The finite test rejects NaN and both infinities, and a negative zero passes because -0.0 >=
    // 0.0 is true.
    return std::isfinite(Value) && Value >= 0.0;
}

bool ReportValidation_Finite(const FVector& Value)
{
    return std::isfinite(Value.X) && std::isfinite(Value.Y) && std::isfinite(Value.Z);
}

bool ReportValidation_Finite(const FVector2D& Value)
{
    return std::isfinite(Value.X) && std::isfinite(Value.Y);
}

bool ReportValidation_FiniteNotNegative(const FVector& Value)
{
    // Each component goes through the double overload, so a single NaN, infinite or negative
    // component rejects the whole vector.
    return ReportValidation_FiniteNotNegative(Value.X) && ReportValidation_FiniteNotNegative(Value.Y) &&
           ReportValidation_FiniteNotNegative(Value.Z);
}

bool ReportValidation_FiniteNotNegative(const FVector2D& Value)
{
    return ReportValidation_FiniteNotNegative(Value.X) && ReportValidation_FiniteNotNegative(Value.Y);
}

// A flag and its value: the value is finite, not negative, and 0 while the flag is false.
bool ReportValidation_Pair(bool bFlag, double Value)
{
    // With the flag off, 0.0 passes and 2.5 fails. With the flag on, both pass, so a true flag
    // with a value of 0 is a valid reading.
    return ReportValidation_FiniteNotNegative(Value) && (bFlag || Value == 0.0);
}

bool ReportValidation_Pair(bool bFlag, int32 Value)
{
    // The integer counterpart of the rule above, chosen by the argument's type: false with 3
    // fails, true with 0 passes, and -1 fails whatever the flag says.
    return Value >= 0 && (bFlag || Value == 0);
}

// Decides from the byte count where it can and counts characters only in between. For a limit of
// 256, a text of 200 bytes passes at once, one of 1025 bytes fails at once, and one of 600 bytes
// has to be counted, since it may hold anything from 150 to 600 characters.
bool ReportValidation_AtMost(const FString& Text, int32 Characters)
{
    // A text has at least one character per four bytes and at most one per byte.
    if (Text.NumBytes() <= Characters) return true;
    // The product is formed in 64 bits so that a large limit cannot overflow int32 when multiplied
    // by four.
    if (Text.NumBytes() > 4 * static_cast<int64>(Characters)) return false;
    return Text.Len() <= Characters;
}

uint64 ReportValidation_NameKey(const FName& Name)
{
    // The comparison index fills the upper 32 bits and the number the lower 32, so two names share
    // a key only when both parts match. The number is cast to uint32 first; a negative one widened
    // directly would be sign-extended and overwrite the index bits.
    return static_cast<uint64>(Name.GetComparisonIndex()) << 32 | static_cast<uint32>(Name.GetNumber());
}

// Runs before the rows are checked, because the row rules look up cited columns by id and rely on
// the ids being present and distinct.
bool ReportValidation_Columns(const FRZ_WorldDebugStatGroup& Table, const FString& Where, FString* Out)
{
    const TArray<FRZ_WorldDebugStatColumn>& Columns = Table.Columns;
    if (Columns.Num() > ReportValidation_MaxColumns) return ReportValidation_Fail(Out, Where + TEXT(".Columns: at most 64"));
    static const FName TypeName(TEXT("Type"));
    static const FName StatusName(TEXT("Status"));
    for (int32 Index = 0; Index < Columns.Num(); ++Index)
    {
        const FRZ_WorldDebugStatColumn& Column = Columns[Index];
        // The lambda formats the position only when it is called, and it is called only on a
        // failing path, so a valid column costs no string building. The other lambdas of this kind
        // in the functions below work the same way.
        auto At = [&] { return FString::Printf(TEXT("%s.Columns[%d]"), *Where, Index); };
        if (Column.Id.IsNone()) return ReportValidation_Fail(Out, At() + TEXT(".Id: not empty"));
        if (Column.Id == TypeName || Column.Id == StatusName) return ReportValidation_Fail(Out, At() + TEXT(".Id: neither Type nor Status"));
        // Comparing with the earlier columns is enough, since each pair is met once, when its
        // later member is reached. With at most 64 columns that is 2016 comparisons at worst.
        for (int32 Earlier = 0; Earlier < Index; ++Earlier)
        {
            if (Columns[Earlier].Id == Column.Id) return ReportValidation_Fail(Out, At() + TEXT(".Id: unique within the table"));
        }
        if (Column.Decimals < 0 || Column.Decimals > ReportValidation_MaxDecimals) return ReportValidation_Fail(Out, At() + TEXT(".Decimals: 0 to 6"));
        if (!ReportValidation_AtMost(Column.Label, 256)) return ReportValidation_Fail(Out, At() + TEXT(".Label: at most 256"));
        if (!ReportValidation_AtMost(Column.HelpText, 2048)) return ReportValidation_Fail(Out, At() + TEXT(".HelpText: at most 2048"));
        // The reference is optional: a column without one skips this block.
        if (!Column.EquivalentSummary.IsNone())
        {
            bool bNamesSummary = false;
            // The search covers the whole list, so a column may name a summary column that stands
            // after it. The ids of those later columns have not been checked yet at this point; an
            // empty or repeated one is rejected when the outer loop reaches it.
            for (int32 Other = 0; Other < Columns.Num(); ++Other)
            {
                if (Other != Index && Columns[Other].Id == Column.EquivalentSummary && Columns[Other].bSummary) bNamesSummary = true;
            }
            // A summary column may not carry a reference itself, and the target must be a summary
            // column, so references are one step deep and can form neither a chain nor a cycle. If
            // A is a summary and B is not, B may name A, but A may not name anything.
            if (Column.bSummary || !bNamesSummary)
            {
                return ReportValidation_Fail(Out, At() + TEXT(".EquivalentSummary: another summary column of the table, from a column that is none"));
            }
        }
    }
    return true;
}

bool ReportValidation_CaptureIssues(const FRZ_WorldDebugStatGroup& Table, const FString& Where, FString* Out)
{
    const TArray<FRZ_WorldDebugCaptureIssue>& Issues = Table.CaptureIssues;
    if (Issues.Num() > ReportValidation_MaxCaptureIssues) return ReportValidation_Fail(Out, Where + TEXT(".CaptureIssues: at most 64"));
    // The flag and the list must agree in both directions: a complete table with one issue fails,
    // and so does an incomplete table with none.
    if (Table.bComplete != (Issues.Num() == 0))
    {
        return ReportValidation_Fail(Out, Where + TEXT(".bComplete: true exactly when there are no capture issues"));
    }
    // The sum is kept in 64 bits because the counts are limited one by one only from below. Two
    // counts of 2000000000 already give 4000000000, which int32 cannot hold, and the test after
    // the loop needs the true sum in order to reject it.
    int64 Total = 0;
    for (int32 Index = 0; Index < Issues.Num(); ++Index)
    {
        const FRZ_WorldDebugCaptureIssue& Issue = Issues[Index];
        auto At = [&] { return FString::Printf(TEXT("%s.CaptureIssues[%d]"), *Where, Index); };
        const uint8 State = static_cast<uint8>(Issue.State);
        // The raw number is tested because a cast enumeration can hold a value that has no
        // enumerator. Zero is refused here, unlike in the other enumeration checks of this
        // validation, which set only an upper bound.
        if (State < 1 || State > 7) return ReportValidation_Fail(Out, At() + TEXT(".State: 1 to 7"));
        if (Issue.Count < 1) return ReportValidation_Fail(Out, At() + TEXT(".Count: at least 1"));
        if (!ReportValidation_AtMost(Issue.Unit, 128)) return ReportValidation_Fail(Out, At() + TEXT(".Unit: at most 128"));
        if (!ReportValidation_AtMost(Issue.Reason, 4096)) return ReportValidation_Fail(Out, At() + TEXT(".Reason: at most 4096"));
        if (Issue.Sources.Num() > ReportValidation_MaxSources) return ReportValidation_Fail(Out, At() + TEXT(".Sources: at most 8"));
        for (int32 SourceIndex = 0; SourceIndex < Issue.Sources.Num(); ++SourceIndex)
        {
            const FRZ_WorldDebugCaptureSource& Source = Issue.Sources[SourceIndex];
            auto SourceAt = [&] { return FString::Printf(TEXT("%s.Sources[%d]"), *At(), SourceIndex); };
            if (!ReportValidation_AtMost(Source.Path, 2048)) return ReportValidation_Fail(Out, SourceAt() + TEXT(".Path: at most 2048"));
            if (!ReportValidation_AtMost(Source.Context, 2048)) return ReportValidation_Fail(Out, SourceAt() + TEXT(".Context: at most 2048"));
            if (!ReportValidation_AtMost(Source.Type, 256)) return ReportValidation_Fail(Out, SourceAt() + TEXT(".Type: at most 256"));
        }
        Total += Issue.Count;
    }
    // Tested once after the loop. Since each count is at least 1 by then, no negative count can
    // have hidden an excessive one in the sum.
    if (Total > std::numeric_limits<int32>::max()) return ReportValidation_Fail(Out, Where + TEXT(".CaptureIssues: counts sum to at most 2147483647"));
    return true;
}

bool ReportValidation_Rows(const FRZ_WorldDebugStatGroup& Table, const FString& Where, FString* Out)
{
    // The column list has already passed its own check when this runs, so this count is at most
    // 64.
    const int32 ColumnCount = Table.Columns.Num();
    for (int32 RowIndex = 0; RowIndex < Table.Rows.Num(); ++RowIndex)
    {
        const FRZ_WorldDebugStatRow& Row = Table.Rows[RowIndex];
        auto At = [&] { return FString::Printf(TEXT("%s.Rows[%d]"), *Where, RowIndex); };
        if (Row.Severity > ReportValidation_MaxHealth) return ReportValidation_Fail(Out, At() + TEXT(".Severity: at most 4"));
        // Values carry no column id of their own; requiring one value per column lets a value be
        // matched to its column by index.
        if (Row.Values.Num() != ColumnCount) return ReportValidation_Fail(Out, At() + TEXT(".Values: one per column"));
        if (!ReportValidation_Finite(Row.Position)) return ReportValidation_Fail(Out, At() + TEXT(".Position: finite"));
        if (Row.Findings.Num() > ReportValidation_MaxFindings) return ReportValidation_Fail(Out, At() + TEXT(".Findings: at most 64"));
        for (int32 ValueIndex = 0; ValueIndex < Row.Values.Num(); ++ValueIndex)
        {
            const FRZ_WorldDebugStatValue& Value = Row.Values[ValueIndex];
            auto ValueAt = [&] { return FString::Printf(TEXT("%s.Values[%d]"), *At(), ValueIndex); };
            const uint8 Kind = static_cast<uint8>(Value.Kind);
            // The range is settled before Kind is compared with named enumerators below, so the
            // two rules that follow deal with exactly three possible kinds.
            if (Kind > 2) return ReportValidation_Fail(Out, ValueAt() + TEXT(".Kind: at most 2"));
            if (Value.Count < 0) return ReportValidation_Fail(Out, ValueAt() + TEXT(".Count: not negative"));
            if (!ReportValidation_FiniteNotNegative(Value.Measurement)) return ReportValidation_Fail(Out, ValueAt() + TEXT(".Measurement: finite, not negative"));
            // Together with the next rule this leaves at most one of the two fields in use: a
            // count has Measurement 0, a measurement has Count 0, and a value of the remaining
            // kind has both at 0.
            if (Value.Kind != ERZ_WorldDebugStatValueKind::Count && Value.Count != 0) return ReportValidation_Fail(Out, ValueAt() + TEXT(".Count: 0 unless a count"));
            if (Value.Kind != ERZ_WorldDebugStatValueKind::Measurement && Value.Measurement != 0.0)
            {
                return ReportValidation_Fail(Out, ValueAt() + TEXT(".Measurement: 0 unless a measurement"));
            }
        }
        // Severities are compared by rank and not by their raw numbers, so the order of badness is
        // decided in GetWorldDebugHealthRank alone. The row's severity was range-checked above,
        // and the rank is taken once for all its findings.
        const int32 RowRank = GetWorldDebugHealthRank(Row.Severity);
        for (int32 FindingIndex = 0; FindingIndex < Row.Findings.Num(); ++FindingIndex)
        {
            const FRZ_WorldDebugStatFinding& Finding = Row.Findings[FindingIndex];
            auto FindingAt = [&] { return FString::Printf(TEXT("%s.Findings[%d]"), *At(), FindingIndex); };
            if (Finding.RuleId.IsNone()) return ReportValidation_Fail(Out, FindingAt() + TEXT(".RuleId: not empty"));
            if (Finding.Numerator < 0 || Finding.Denominator < 0) return ReportValidation_Fail(Out, FindingAt() + TEXT(".Numerator, Denominator: not negative"));
            if (Finding.Severity > ReportValidation_MaxHealth) return ReportValidation_Fail(Out, FindingAt() + TEXT(".Severity: at most 4"));
            if (Finding.Columns.Num() > ColumnCount) return ReportValidation_Fail(Out, FindingAt() + TEXT(".Columns: not more than the table's"));
            for (const FName& Cited : Finding.Columns)
            {
                bool bKnown = false;
                // A plain search through the columns for each cited name. A table without columns
                // can therefore have only findings that cite nothing, which the size rule above
                // already enforces.
                for (const FRZ_WorldDebugStatColumn& Column : Table.Columns) bKnown = bKnown || Column.Id == Cited;
                if (!bKnown) return ReportValidation_Fail(Out, FindingAt() + TEXT(".Columns: each one of the table's columns"));
            }
            if (!ReportValidation_AtMost(Finding.Message, 4096)) return ReportValidation_Fail(Out, FindingAt() + TEXT(".Message: at most 4096"));
            // Without a ratio both numbers must be 0, so a stale pair such as 3 of 4 cannot travel
            // with the flag off. With a ratio, 0 of 4 is valid, while 0 of 0 fails the next rule,
            // which keeps a later division from meeting a zero denominator.
            if (!Finding.bHasRatio && (Finding.Numerator != 0 || Finding.Denominator != 0))
            {
                return ReportValidation_Fail(Out, FindingAt() + TEXT(".bHasRatio: Numerator and Denominator 0 without a ratio"));
            }
            if (Finding.bHasRatio && Finding.Denominator < 1) return ReportValidation_Fail(Out, FindingAt() + TEXT(".Denominator: at least 1 with a ratio"));
            // A ratio has to cite two columns. A finding without one may cite any number from none
            // up to the table's column count.
            if (Finding.bHasRatio && Finding.Columns.Num() != 2) return ReportValidation_Fail(Out, FindingAt() + TEXT(".Columns: exactly 2 with a ratio"));
            // The row must be ranked at least as bad as its worst finding. The reverse is allowed:
            // a row may be worse than all its findings, or have a bad severity and no findings at
            // all.
            if (GetWorldDebugHealthRank(Finding.Severity) > RowRank) return ReportValidation_Fail(Out, FindingAt() + TEXT(".Severity: not worse than its row's"));
        }
    }
    return true;
}

bool ReportValidation_Table(const FRZ_WorldDebugStatGroup& Table, const FString& Where, FString* Out)
{
    if (Table.Id.IsEmpty()) return ReportValidation_Fail(Out, Where + TEXT(".Id: not empty"));
    // Layer is tested against zero as well as the upper bound, because it is compared here as a
    // signed number without a cast to uint8.
    if (Table.Layer < 0 || Table.Layer >= RZWorldDebug::LayerCount) return ReportValidation_Fail(Out, Where + TEXT(".Layer: 0 to 18"));
    // The order matters: the row rules depend on checked columns. The chain stops at the first
    // part that fails, and that part has already recorded its rule, so the result is passed on
    // without another text.
    return ReportValidation_CaptureIssues(Table, Where, Out) && ReportValidation_Columns(Table, Where, Out) && ReportValidation_Rows(Table, Where, Out);
}

bool ReportValidation_Query(const FRZ_WorldDebugQuery& Query, FString* Out)
{
    if (Query.SelectedKeys.Num() > ReportValidation_MaxSelectedKeys) return ReportValidation_Fail(Out, TEXT("Query.SelectedKeys: at most 512"));
    for (int32 Index = 0; Index < Query.SelectedKeys.Num(); ++Index)
    {
        const FString& Key = Query.SelectedKeys[Index];
        // An empty key is refused apart from the length test, which on its own would accept it
        // with zero bytes.
        if (Key.IsEmpty() || !ReportValidation_AtMost(Key, ReportValidation_MaxKeyLength))
        {
            return ReportValidation_Fail(Out, FString::Printf(TEXT("Query.SelectedKeys[%d]: 1 to 512 characters"), Index));
        }
    }
    if (Query.ClientId < 0) return ReportValidation_Fail(Out, TEXT("Query.ClientId: not negative"));
    // The two rules on ClientId together act like a flag and value pair: without a client the id
    // must be 0, and with one it may be 0 or more.
    if (!Query.bHasClient && Query.ClientId != 0) return ReportValidation_Fail(Out, TEXT("Query.ClientId: 0 unless bHasClient"));
    // The bounds come from shared constants while the text spells out 1 and 65536, so the two have
    // to be kept in step.
    if (Query.ObservationLimit < RZWorldDebug::MinObservationLimit || Query.ObservationLimit > RZWorldDebug::MaxObservationLimit)
    {
        return ReportValidation_Fail(Out, TEXT("Query.ObservationLimit: 1 to 65536"));
    }
    return true;
}

bool ReportValidation_PCG(const FRZ_WorldDebugPCGData& PCG, const FString& Where, FString* Out)
{
    // The trigger and scope are compared as raw bytes, which also turns a negative underlying
    // value into a large number that fails the same single test.
    if (static_cast<uint8>(PCG.PCGScope) > 2) return ReportValidation_Fail(Out, Where + TEXT(".PCGScope: at most 2"));
    if (static_cast<uint8>(PCG.PCGTrigger) > 3) return ReportValidation_Fail(Out, Where + TEXT(".PCGTrigger: at most 3"));
    if (!ReportValidation_Pair(PCG.bResourcesAvailable, PCG.PCGResources)) return ReportValidation_Fail(Out, Where + TEXT(".PCGResources: pair with bResourcesAvailable"));
    if (!ReportValidation_Pair(PCG.bHasEventAge, PCG.PCGEventAge)) return ReportValidation_Fail(Out, Where + TEXT(".PCGEventAge: pair with bHasEventAge"));
    if (PCG.bPCGBrushBounds && (!ReportValidation_Finite(PCG.PCGBrushCenter) || !ReportValidation_FiniteNotNegative(PCG.PCGBrushExtent)))
    {
        return ReportValidation_Fail(Out, Where + TEXT(".PCGBrushCenter, PCGBrushExtent: finite, the extent not negative"));
    }
    if (PCG.PCGContent.Num() > ReportValidation_MaxPCGContent) return ReportValidation_Fail(Out, Where + TEXT(".PCGContent: at most 512"));
    for (int32 Index = 0; Index < PCG.PCGContent.Num(); ++Index)
    {
        const FRZ_WorldDebugPCGOutput& Output = PCG.PCGContent[Index];
        // Five conditions share one text, so the caller learns which output failed but not which
        // of its fields. The position is tested first and the text lengths after it, cheapest
        // first for short texts.
        if (!ReportValidation_Finite(Output.Position) || !ReportValidation_AtMost(Output.Key, 2048) || !ReportValidation_AtMost(Output.Label, 1024) ||
            !ReportValidation_AtMost(Output.Kind, 64) || !ReportValidation_AtMost(Output.Resource, 2048))
        {
            return ReportValidation_Fail(Out, FString::Printf(TEXT("%s.PCGContent[%d]: finite position, Key 2048, Label 1024, Kind 64, Resource 2048"), *Where, Index));
        }
    }
    if (PCG.PCGContentOmitted < 0 || PCG.PCGContentUnresolved < 0) return ReportValidation_Fail(Out, Where + TEXT(".PCGContentOmitted, PCGContentUnresolved: not negative"));
    if (PCG.PCGPreviewGrids.Num() > ReportValidation_MaxPreviewGrids) return ReportValidation_Fail(Out, Where + TEXT(".PCGPreviewGrids: at most 128"));
    for (int32 Index = 0; Index < PCG.PCGPreviewGrids.Num(); ++Index)
    {
        const FRZ_WorldDebugPCGGridPreview& Grid = PCG.PCGPreviewGrids[Index];
        // The finite tests stand before the comparisons because a NaN bound makes both "less than"
        // tests false and would otherwise slip through. Max equal to Min is accepted, so a grid of
        // zero width passes.
        if (Grid.GridSize == 0 || !ReportValidation_Finite(Grid.Min) || !ReportValidation_Finite(Grid.Max) || Grid.Max.X < Grid.Min.X ||
            Grid.Max.Y < Grid.Min.Y)
        {
            return ReportValidation_Fail(Out, FString::Printf(TEXT("%s.PCGPreviewGrids[%d]: a grid size, finite bounds, Max not below Min"), *Where, Index));
        }
    }
    if (PCG.PCGPreviewOmitted < 0) return ReportValidation_Fail(Out, Where + TEXT(".PCGPreviewOmitted: not negative"));
    return true;
}

bool ReportValidation_Replication(const FRZ_WorldDebugReplicationData& Replication, const FString& Where, FString* Out)
{
    // Count closes the enumeration, so a new kind added before it is accepted here at once; the
    // number 15 in the text does not follow by itself.
    if (static_cast<uint8>(Replication.NetKind) >= static_cast<uint8>(ERZ_WorldDebugNetKind::Count)) return ReportValidation_Fail(Out, Where + TEXT(".NetKind: below 15"));
    if (!ReportValidation_AtMost(Replication.NetActorClass, 2048)) return ReportValidation_Fail(Out, Where + TEXT(".NetActorClass: at most 2048"));
    if (!ReportValidation_AtMost(Replication.NetRelevancyPolicy, 64)) return ReportValidation_Fail(Out, Where + TEXT(".NetRelevancyPolicy: at most 64"));
    if (!ReportValidation_FiniteNotNegative(Replication.NetCullDistance)) return ReportValidation_Fail(Out, Where + TEXT(".NetCullDistance: finite, not negative"));
    return true;
}

bool ReportValidation_Location(const FRZ_WorldDebugLocationData& Location, const FString& Where, FString* Out)
{
    if (!ReportValidation_AtMost(Location.LocationContext, 512)) return ReportValidation_Fail(Out, Where + TEXT(".LocationContext: at most 512"));
    if (!ReportValidation_AtMost(Location.LocationType, 2048)) return ReportValidation_Fail(Out, Where + TEXT(".LocationType: at most 2048"));
    if (Location.LocationRules.Num() > ReportValidation_MaxLocationRules) return ReportValidation_Fail(Out, Where + TEXT(".LocationRules: at most 65536"));
    for (int32 Index = 0; Index < Location.LocationRules.Num(); ++Index)
    {
        const FRZ_WorldDebugLocationRule& Rule = Location.LocationRules[Index];
        // One test covers the whole rule, and the overloads pick the vector or the scalar form for
        // the extent and the radius. A radius or extent of 0 is valid.
        if (Rule.Kind > 4 || !ReportValidation_Finite(Rule.Position) || !ReportValidation_FiniteNotNegative(Rule.Extent) ||
            !ReportValidation_FiniteNotNegative(Rule.Radius) || !ReportValidation_AtMost(Rule.Label, 256))
        {
            return ReportValidation_Fail(Out, FString::Printf(TEXT("%s.LocationRules[%d]: kind 0 to 4, finite position, extent and radius not negative, Label 256"), *Where, Index));
        }
    }
    if (Location.LocationRuleSummary.Num() > ReportValidation_MaxRuleSummary) return ReportValidation_Fail(Out, Where + TEXT(".LocationRuleSummary: at most 32"));
    for (int32 Index = 0; Index < Location.LocationRuleSummary.Num(); ++Index)
    {
        const FRZ_WorldDebugFact& Fact = Location.LocationRuleSummary[Index];
        // These lengths are tested here because ValidateFacts looks only at severity, id length
        // and repeated ids, not at Label or Value.
        if (!ReportValidation_AtMost(Fact.Label, 64) || !ReportValidation_AtMost(Fact.Value, 256))
        {
            return ReportValidation_Fail(Out, FString::Printf(TEXT("%s.LocationRuleSummary[%d]: Label 64, Value 256"), *Where, Index));
        }
    }
    FString FactsFailure;
    // ValidateFacts names a fact by its index alone, and the list's name is put in front here. A
    // repeated id in the fourth fact of the third entry reads
    // "Entries[2].Location.LocationRuleSummary[3].Id: unique within the list".
    if (!FRZ_WorldDebugReportCodec::ValidateFacts(Location.LocationRuleSummary, Out ? &FactsFailure : nullptr))
    {
        return ReportValidation_Fail(Out, Where + TEXT(".LocationRuleSummary") + FactsFailure);
    }
    if (Location.LocationRulesOmitted < 0) return ReportValidation_Fail(Out, Where + TEXT(".LocationRulesOmitted: not negative"));
    if (!ReportValidation_Pair(Location.bHasDistance, Location.LocationDistance)) return ReportValidation_Fail(Out, Where + TEXT(".LocationDistance: pair with bHasDistance"));
    if (!ReportValidation_Pair(Location.bSourcesObserved, Location.LocationSourcesInRange))
    {
        return ReportValidation_Fail(Out, Where + TEXT(".LocationSourcesInRange: pair with bSourcesObserved"));
    }
    if (!ReportValidation_Pair(Location.bHasNearestSource, Location.LocationNearestSource))
    {
        return ReportValidation_Fail(Out, Where + TEXT(".LocationNearestSource: pair with bHasNearestSource"));
    }
    return true;
}

bool ReportValidation_Entry(const FRZ_WorldDebugEntry& Entry, int32 Index, FString* Out)
{
    // Formatted only when a rule is to be named. In the silent run it stays empty, which does no
    // harm because ReportValidation_Fail then drops the text.
    const FString Where = Out ? FString::Printf(TEXT("Entries[%d]"), Index) : FString();
    if (static_cast<uint8>(Entry.Layer) >= RZWorldDebug::LayerCount) return ReportValidation_Fail(Out, Where + TEXT(".Layer: below 19"));
    if (static_cast<uint8>(Entry.State) > 5) return ReportValidation_Fail(Out, Where + TEXT(".State: at most 5"));
    if (!ReportValidation_Finite(Entry.Position)) return ReportValidation_Fail(Out, Where + TEXT(".Position: finite"));
    if (!ReportValidation_FiniteNotNegative(Entry.Extent)) return ReportValidation_Fail(Out, Where + TEXT(".Extent: finite, not negative"));
    if (!ReportValidation_Finite(Entry.Yaw)) return ReportValidation_Fail(Out, Where + TEXT(".Yaw: finite"));
    if (!ReportValidation_FiniteNotNegative(Entry.Radius) || !ReportValidation_FiniteNotNegative(Entry.OuterRadius))
    {
        return ReportValidation_Fail(Out, Where + TEXT(".Radius, OuterRadius: finite, not negative"));
    }
    if (Entry.Indicators.Num() > ReportValidation_MaxIndicators) return ReportValidation_Fail(Out, Where + TEXT(".Indicators: at most 19"));
    for (const ERZ_WorldDebugState Indicator : Entry.Indicators)
    {
        if (static_cast<uint8>(Indicator) > 5) return ReportValidation_Fail(Out, Where + TEXT(".Indicators: each at most 5"));
    }
    FString FactsFailure;
    // The failure buffer is handed over only when the caller wants a name; otherwise null goes
    // down and the fact check formats nothing to keep.
    if (!FRZ_WorldDebugReportCodec::ValidateFacts(Entry.Facts, Out ? &FactsFailure : nullptr)) return ReportValidation_Fail(Out, Where + TEXT(".Facts") + FactsFailure);
    if (Entry.FeaturePath.Num() > ReportValidation_MaxFeaturePoints) return ReportValidation_Fail(Out, Where + TEXT(".FeaturePath: at most 256 points"));
    for (const FVector& Point : Entry.FeaturePath)
    {
        if (!ReportValidation_Finite(Point)) return ReportValidation_Fail(Out, Where + TEXT(".FeaturePath: finite points"));
    }
    // The nested checks receive the longer prefix and record their own rule, so a failure is
    // returned as it is. Recording again here would overwrite the precise text with a vaguer one.
    if (!ReportValidation_PCG(Entry.PCG, Out ? Where + TEXT(".PCG") : FString(), Out)) return false;
    if (!ReportValidation_Replication(Entry.Replication, Out ? Where + TEXT(".Replication") : FString(), Out)) return false;
    if (!ReportValidation_Location(Entry.Location, Out ? Where + TEXT(".Location") : FString(), Out)) return false;
    if (!ReportValidation_Pair(Entry.Population.bHasSampleAge, Entry.Population.PopulationSampleAge))
    {
        return ReportValidation_Fail(Out, Where + TEXT(".Population.PopulationSampleAge: pair with bHasSampleAge"));
    }
    const FRZ_WorldDebugSpatialData& Spatial = Entry.Spatial;
    // One flag governs both numbers: if the targets were not observed, the target count and the
    // loaded count must both be 0.
    if (!ReportValidation_Pair(Spatial.bTargetsObserved, Spatial.NativeTargets) || !ReportValidation_Pair(Spatial.bTargetsObserved, Spatial.NativeLoaded))
    {
        return ReportValidation_Fail(Out, Where + TEXT(".Spatial.NativeTargets, NativeLoaded: pair with bTargetsObserved"));
    }
    if (!ReportValidation_Pair(Spatial.bDemandObserved, Spatial.NativeDemandAge)) return ReportValidation_Fail(Out, Where + TEXT(".Spatial.NativeDemandAge: pair with bDemandObserved"));
    return true;
}
}

// Also serves the lists inside entries, so a failure begins with the index, as in "[3].Id", and
// the caller adds the list's name. An empty list passes.
bool FRZ_WorldDebugReportCodec::ValidateFacts(const TArray<FRZ_WorldDebugFact>& Facts, FString* OutFailedRule)
{
    // A short list is searched as it is; a long one through a set of the ids seen.
    constexpr int32 ShortList = 16;
    std::unordered_set<uint64> Ids;
    for (int32 Index = 0; Index < Facts.Num(); ++Index)
    {
        const FRZ_WorldDebugFact& Fact = Facts[Index];
        if (static_cast<uint8>(Fact.Severity) > static_cast<uint8>(ERZ_WorldDebugSeverity::Error))
        {
            return ReportValidation_Fail(OutFailedRule, FString::Printf(TEXT("[%d].Severity: at most 2"), Index));
        }
        // Facts without an id are exempt from the length and uniqueness rules, so a list may hold
        // several of them. The severity rule above still applies to them.
        if (Fact.Id.IsNone()) continue;
        // The string is built only when the first length is above 256, and the fact is refused
        // only if the built text is also longer than 256 characters.
        if (Fact.Id.GetStringLength() > ReportValidation_MaxFactIdLength && Fact.Id.ToString().Len() > ReportValidation_MaxFactIdLength)
        {
            return ReportValidation_Fail(OutFailedRule, FString::Printf(TEXT("[%d].Id: at most 256 characters"), Index));
        }
        bool bRepeated = false;
        // The choice depends on the size of the whole list, not on the current index, so one list
        // uses one method throughout. At 16 facts the direct search makes at most 120 comparisons
        // and fills no set.
        if (Facts.Num() <= ShortList)
        {
            for (int32 Earlier = 0; Earlier < Index && !bRepeated; ++Earlier) bRepeated = Facts[Earlier].Id == Fact.Id;
        }
        else
        {
            // insert reports false in its second member when the key was already present, so one
            // call both tests the id and remembers it for the facts that follow.
            bRepeated = !Ids.insert(ReportValidation_NameKey(Fact.Id)).second;
        }
        if (bRepeated) return ReportValidation_Fail(OutFailedRule, FString::Printf(TEXT("[%d].Id: unique within the list"), Index));
    }
    return true;
}

// A caller that passes null gets the verdict from a single run. With a text to fill, the inner
// call passes null and so cannot recurse again, and a valid frame leaves the caller's text
// untouched. The second run reads the same const frame in the same order, so it stops at the rule
// that failed the first.
bool FRZ_WorldDebugReportCodec::ValidateFrame(const FRZ_WorldDebugFrame& Frame, FString* OutFailedRule)
{
    // The rules run first without naming anything (no text is built for a frame that passes); only
    // a frame that fails runs them again to name the rule.
    if (OutFailedRule && ValidateFrame(Frame, nullptr)) return true;
    FString* Out = OutFailedRule;
    FString FactsFailure;
    if (!ValidateFacts(Frame.Availability, Out ? &FactsFailure : nullptr)) return ReportValidation_Fail(Out, TEXT("Availability") + FactsFailure);
    if (Frame.Stats.Num() > ReportValidation_MaxTables) return ReportValidation_Fail(Out, TEXT("Stats: at most 64 tables"));
    for (int32 Index = 0; Index < Frame.Stats.Num(); ++Index)
    {
        const FString Where = Out ? FString::Printf(TEXT("Stats[%d]"), Index) : FString();
        if (!ReportValidation_Table(Frame.Stats[Index], Where, Out)) return false;
        // The current id has just been found non-empty, and so were the earlier ones. ASCII case
        // is ignored, so "Memory" and "memory" count as the same table id and the later table is
        // the one named.
        for (int32 Earlier = 0; Earlier < Index; ++Earlier)
        {
            if (FRZ_WorldDebugReportArchive::TextsEqualIgnoringAsciiCase(Frame.Stats[Earlier].Id.View(), Frame.Stats[Index].Id.View()))
            {
                return ReportValidation_Fail(Out, Where + TEXT(".Id: unique among the tables"));
            }
        }
    }
    if (!ReportValidation_FiniteNotNegative(Frame.StatsCapturedAt)) return ReportValidation_Fail(Out, TEXT("StatsCapturedAt: finite, not negative"));
    if (!ReportValidation_Query(Frame.Query, Out)) return false;
    // The number of entries is settled before the loop, since each entry brings nested lists with
    // it and is by far the most expensive thing to check.
    if (Frame.Entries.Num() > MaxDecodedEntries) return ReportValidation_Fail(Out, TEXT("Entries: at most 1537"));
    for (int32 Index = 0; Index < Frame.Entries.Num(); ++Index)
    {
        if (!ReportValidation_Entry(Frame.Entries[Index], Index, Out)) return false;
    }
    if (!ReportValidation_Finite(Frame.CoverageCenter)) return ReportValidation_Fail(Out, TEXT("CoverageCenter: finite"));
    if (!ReportValidation_FiniteNotNegative(Frame.CoverageExtent)) return ReportValidation_Fail(Out, TEXT("CoverageExtent: finite, not negative"));
    if (Frame.Omitted < 0) return ReportValidation_Fail(Out, TEXT("Omitted: not negative"));
    for (const auto& Pair : Frame.LayerOmissions)
    {
        // An omission count of 0 is accepted. The key is tested as a raw byte, like the layer of
        // an entry, so both accept the same range.
        if (static_cast<uint8>(Pair.Key) >= RZWorldDebug::LayerCount || Pair.Value < 0) return ReportValidation_Fail(Out, TEXT("LayerOmissions: layers below 19, counts not negative"));
    }
    if (!ReportValidation_FiniteNotNegative(Frame.WorldSize)) return ReportValidation_Fail(Out, TEXT("WorldSize: finite, not negative"));
    return true;
}
