/*
 * Builds tables of debug statistics and judges how healthy their rows are. A group holds columns
 * and rules, which CompileSchema copies into a shared schema with an id-to-index map; rows look up
 * their cells through that schema, so a row without one finds no cells. Checks on a row end in
 * AddFinding, which stores the evidence and raises the row's severity by rank. Readers then derive
 * cell severities, visible columns and text from those findings. Columns and rules belong in the
 * group before its first row, because AddRow compiles the schema only when none exists.
 */
#include "Model/RZ_WorldDebugStats.h"

#include "Math/Color.h"

namespace
{
// Limits how many sources one issue lists. Occurrences beyond it still add to the issue's count,
// only their path is dropped.
constexpr int32 MaxIssueSources = 8;
// Applies to the context text of a source as well as to its path.
constexpr int32 MaxSourcePathChars = 2048;
constexpr int32 MaxSourceTypeChars = 256;

bool IsWorse(uint8 Candidate, uint8 Held)
{
    // The comparison is strict, so a candidate of equal rank does not replace what is held.
    return GetWorldDebugHealthRank(Candidate) > GetWorldDebugHealthRank(Held);
}
}

const TCHAR* GetWorldDebugHealthLabel(uint8 Health)
{
    switch (static_cast<ERZ_WorldDebugHealth>(Health))
    {
    case ERZ_WorldDebugHealth::Healthy: return TEXT("Healthy");
    case ERZ_WorldDebugHealth::Warning: return TEXT("Warning");
    case ERZ_WorldDebugHealth::Error: return TEXT("Error");
    case ERZ_WorldDebugHealth::Notice: return TEXT("Notice");
    // Byte values outside the enum also land here and read as "Unchecked".
    default: return TEXT("Unchecked");
    }
}

// Severities must be compared through this rank and not by their raw byte, because the order here
// is set by hand: Healthy 0, Unchecked 1, Notice 2, Warning 3, Error 4.
int32 GetWorldDebugHealthRank(uint8 Health)
{
    switch (static_cast<ERZ_WorldDebugHealth>(Health))
    {
    case ERZ_WorldDebugHealth::Unchecked: return 1;
    case ERZ_WorldDebugHealth::Warning: return 3;
    case ERZ_WorldDebugHealth::Error: return 4;
    case ERZ_WorldDebugHealth::Notice: return 2;
    // Healthy shares rank 0 with unknown bytes. It lies below Unchecked, so a healthy finding does
    // not change the severity of an unchecked row.
    default: return 0;
    }
}

FLinearColor GetWorldDebugHealthColor(uint8 Health)
{
    switch (static_cast<ERZ_WorldDebugHealth>(Health))
    {
    case ERZ_WorldDebugHealth::Healthy: return FLinearColor(0.28f, 0.9f, 0.53f, 1.f);
    case ERZ_WorldDebugHealth::Warning: return FLinearColor(1.f, 0.7f, 0.16f, 1.f);
    case ERZ_WorldDebugHealth::Error: return FLinearColor(1.f, 0.25f, 0.3f, 1.f);
    case ERZ_WorldDebugHealth::Notice: return FLinearColor(0.25f, 0.72f, 1.f, 1.f);
    default: return FLinearColor(0.48f, 0.48f, 0.48f, 1.f);
    }
}

const TCHAR* GetWorldDebugCaptureStateLabel(ERZ_WorldDebugCaptureState State)
{
    switch (State)
    {
    case ERZ_WorldDebugCaptureState::Complete: return TEXT("Complete");
    case ERZ_WorldDebugCaptureState::Updating: return TEXT("Updating");
    case ERZ_WorldDebugCaptureState::NotRecorded: return TEXT("Not recorded");
    case ERZ_WorldDebugCaptureState::Unsupported: return TEXT("Unsupported");
    case ERZ_WorldDebugCaptureState::InvalidData: return TEXT("Invalid data");
    case ERZ_WorldDebugCaptureState::RequiresPIE: return TEXT("Requires PIE");
    case ERZ_WorldDebugCaptureState::ReportLimit: return TEXT("Report limit");
    default: return TEXT("Unavailable");
    }
}

// Appends one step to the rule and returns the rule, so calls can be chained. EvaluateRatio takes
// the first step that matches, so steps have to be added with rising limits: with 0.9 before 0.5,
// a ratio of 0.3 would stop at the 0.9 step.
FRZ_WorldDebugStatRule& FRZ_WorldDebugStatRule::AddThreshold(double Limit, uint8 InSeverity, FString InMessage)
{
    FRZ_WorldDebugStatThreshold& Step = Thresholds.AddDefaulted_GetRef();
    Step.Limit = Limit;
    // An exclusive limit means that a ratio equal to the limit passes on to the next step.
    Step.bInclusive = false;
    Step.Severity = InSeverity;
    Step.Message = MoveTemp(InMessage);
    return *this;
}

int32 FRZ_WorldDebugStatSchema::FindColumn(FName Id) const
{
    const int32* Found = ColumnIndex.Find(Id);
    return Found ? *Found : INDEX_NONE;
}

const FRZ_WorldDebugStatRule* FRZ_WorldDebugStatSchema::FindRule(FName Id) const
{
    for (const FRZ_WorldDebugStatRule& Rule : Rules)
    {
        if (Rule.Id == Id) return &Rule;
    }
    return nullptr;
}

// The index comes from the schema but the cell from this row, so both are checked. A missing
// schema, an unknown column and a row with fewer values than the schema has columns all give null,
// which the setters treat as nothing to do.
FRZ_WorldDebugStatValue* FRZ_WorldDebugStatRow::FindValue(FName Column)
{
    const int32 Index = Schema ? Schema->FindColumn(Column) : INDEX_NONE;
    return Values.IsValidIndex(Index) ? &Values[Index] : nullptr;
}

const FRZ_WorldDebugStatValue* FRZ_WorldDebugStatRow::FindValue(FName Column) const
{
    const int32 Index = Schema ? Schema->FindColumn(Column) : INDEX_NONE;
    return Values.IsValidIndex(Index) ? &Values[Index] : nullptr;
}

void FRZ_WorldDebugStatRow::SetCount(FName Column, int32 Value)
{
    if (FRZ_WorldDebugStatValue* Cell = FindValue(Column)) *Cell = {ERZ_WorldDebugStatValueKind::Count, Value, 0.0};
}

void FRZ_WorldDebugStatRow::AddCount(FName Column, int32 Delta)
{
    // The cell becomes a count whatever it was before. A measurement cell holds a count of 0, so
    // adding 3 to it gives a count of 3 and drops the measurement.
    if (FRZ_WorldDebugStatValue* Cell = FindValue(Column)) *Cell = {ERZ_WorldDebugStatValueKind::Count, Cell->Count + Delta, 0.0};
}

// Turns the cell into a measurement and hands out a reference for the caller to write through. The
// old measurement stays until that write, and the reference points into the row's values, so it
// must not be kept after they are resized.
double& FRZ_WorldDebugStatRow::SetMeasurement(FName Column)
{
    if (FRZ_WorldDebugStatValue* Cell = FindValue(Column))
    {
        Cell->Kind = ERZ_WorldDebugStatValueKind::Measurement;
        // Keeps GetCount at 0 for measurement cells, since that method returns the count without
        // looking at the kind.
        Cell->Count = 0;
        return Cell->Measurement;
    }
    // Takes the write when the column does not exist, so callers need no check of their own. It is
    // per thread and set back to 0 on each use, so a discarded value does not show up in a later
    // call.
    thread_local double Scratch = 0.0;
    Scratch = 0.0;
    return Scratch;
}

void FRZ_WorldDebugStatRow::ClearValue(FName Column)
{
    if (FRZ_WorldDebugStatValue* Cell = FindValue(Column)) *Cell = FRZ_WorldDebugStatValue();
}

bool FRZ_WorldDebugStatRow::HasValue(FName Column) const
{
    const FRZ_WorldDebugStatValue* Cell = FindValue(Column);
    return Cell && Cell->Kind != ERZ_WorldDebugStatValueKind::Unavailable;
}

int32 FRZ_WorldDebugStatRow::GetCount(FName Column) const
{
    const FRZ_WorldDebugStatValue* Cell = FindValue(Column);
    return Cell ? Cell->Count : 0;
}

// An empty result means no such column or no value in it, which differs from a real 0. Callers
// rely on this difference when they compare cells.
std::optional<double> FRZ_WorldDebugStatRow::GetNumericValue(FName Column) const
{
    const FRZ_WorldDebugStatValue* Cell = FindValue(Column);
    if (!Cell) return std::nullopt;
    switch (Cell->Kind)
    {
    case ERZ_WorldDebugStatValueKind::Count: return static_cast<double>(Cell->Count);
    case ERZ_WorldDebugStatValueKind::Measurement: return Cell->Measurement;
    default: return std::nullopt;
    }
}

FString FRZ_WorldDebugStatRow::FormatValue(FName Column) const
{
    const std::optional<double> Value = GetNumericValue(Column);
    if (!Value) return TEXT("-");
    // The schema and the index need no check here: a value was found above, which is possible only
    // with a schema that knows the column.
    const int32 Index = Schema->FindColumn(Column);
    const int32 Decimals = FMath::Clamp(Schema->Columns[Index].Decimals, 0, 17);
    return FString::Printf(TEXT("%.*f"), Decimals, *Value);
}

// Records a finding, or merges it with one that has the same rule, severity and message. Of merged
// ratios the lowest is kept: after 3/4, a 1/2 replaces it, while a later 4/5 is ignored. The
// columns of the first finding stay as they were. A ratio passed in as set needs a nonzero
// denominator, which EvaluateRatio ensures.
void FRZ_WorldDebugStatRow::AddFinding(FName RuleId, uint8 InSeverity, const TArray<FName>& InColumns, const FString& InMessage,
                                       FRZ_WorldDebugStatRatio Ratio)
{
    // Done before the search for a duplicate, because that search can return early.
    if (IsWorse(InSeverity, Severity)) Severity = InSeverity;
    for (FRZ_WorldDebugStatFinding& Finding : Findings)
    {
        if (Finding.RuleId != RuleId || Finding.Severity != InSeverity || !Finding.Message.Equals(InMessage, ESearchCase::IgnoreCase)) continue;
        // A repeat without a ratio brings no new evidence, so a ratio recorded earlier is left
        // alone.
        if (!Ratio.bSet) return;
        if (Finding.bHasRatio && static_cast<double>(Ratio.Numerator) / Ratio.Denominator >=
                                     static_cast<double>(Finding.Numerator) / Finding.Denominator)
        {
            return;
        }
        Finding.Numerator = Ratio.Numerator;
        Finding.Denominator = Ratio.Denominator;
        Finding.bHasRatio = true;
        return;
    }
    FRZ_WorldDebugStatFinding& Finding = Findings.AddDefaulted_GetRef();
    Finding.RuleId = RuleId;
    Finding.Severity = InSeverity;
    Finding.bHasRatio = Ratio.bSet;
    Finding.Numerator = Ratio.bSet ? Ratio.Numerator : 0;
    Finding.Denominator = Ratio.bSet ? Ratio.Denominator : 0;
    Finding.Columns = InColumns;
    Finding.Message = InMessage;
}

void FRZ_WorldDebugStatRow::AddFindingForRule(FName RuleId)
{
    const FRZ_WorldDebugStatRule* Rule = Schema ? Schema->FindRule(RuleId) : nullptr;
    if (Rule) AddFinding(Rule->Id, Rule->Severity, Rule->Columns, Rule->Message);
}

// Grades numerator/denominator against the steps of the rule. With exclusive limits 0.5 (Error)
// and 0.9 (Warning), 3 of 4 gives 0.75, misses the first step and is recorded as a Warning. A
// negative numerator, a denominator below 1 or an unknown rule leaves the row untouched.
void FRZ_WorldDebugStatRow::EvaluateRatio(FName RuleId, int32 Numerator, int32 Denominator)
{
    if (Numerator < 0 || Denominator < 1) return;
    const FRZ_WorldDebugStatRule* Rule = Schema ? Schema->FindRule(RuleId) : nullptr;
    if (!Rule) return;
    const double Ratio = static_cast<double>(Numerator) / Denominator;
    const FRZ_WorldDebugStatRatio Recorded{Numerator, Denominator, true};
    for (const FRZ_WorldDebugStatThreshold& Step : Rule->Thresholds)
    {
        if (Step.bInclusive ? Ratio <= Step.Limit : Ratio < Step.Limit)
        {
            AddFinding(Rule->Id, Step.Severity, Rule->Columns, Step.Message, Recorded);
            return;
        }
    }
    // Passing every step is recorded too, with an empty message, so the cited cells can show
    // Healthy and the numbers stay available as evidence.
    AddFinding(Rule->Id, static_cast<uint8>(ERZ_WorldDebugHealth::Healthy), Rule->Columns, FString(), Recorded);
}

// Returns the severity of the worst finding that concerns the cell, or nothing if none does. On
// equal rank the earlier finding wins.
std::optional<uint8> FRZ_WorldDebugStatRow::GetCellSeverity(FName Column) const
{
    if (Column.IsNone() || !Schema) return std::nullopt;
    const std::optional<double> Own = GetNumericValue(Column);
    const FRZ_WorldDebugStatFinding* Worst = nullptr;
    for (const FRZ_WorldDebugStatFinding& Finding : Findings)
    {
        bool bConcerns = Finding.Columns.Contains(Column);
        for (int32 Index = 0; !bConcerns && Index < Finding.Columns.Num(); ++Index)
        {
            const int32 Cited = Schema->FindColumn(Finding.Columns[Index]);
            // A finding on a detail column also counts for the summary column that the detail
            // names as its equivalent, but only while both hold the same number. If the detail
            // shows 5 and the summary 5, the summary is flagged too; with a summary of 7 it is
            // not.
            if (Cited == INDEX_NONE || Schema->Columns[Cited].EquivalentSummary != Column) continue;
            const std::optional<double> Repeated = GetNumericValue(Finding.Columns[Index]);
            bConcerns = Own && Repeated && *Own == *Repeated;
        }
        if (bConcerns && (!Worst || GetWorldDebugHealthRank(Finding.Severity) > GetWorldDebugHealthRank(Worst->Severity))) Worst = &Finding;
    }
    if (!Worst) return std::nullopt;
    return Worst->Severity;
}

FString FRZ_WorldDebugStatRow::DescribeHealthEvidence() const
{
    FString Text;
    for (const FRZ_WorldDebugStatFinding& Finding : Findings)
    {
        if (!Finding.Message.IsEmpty())
        {
            Text += FString::Printf(TEXT("\n%s: %s"), GetWorldDebugHealthLabel(Finding.Severity), *Finding.Message);
        }
        // The stored pair can be labelled only when the rule cites exactly two columns: the first
        // is taken as the numerator, the second as the denominator.
        if (Finding.bHasRatio && Finding.Columns.Num() == 2)
        {
            const auto LabelOf = [this](FName Id) -> FString {
                const int32 Index = Schema ? Schema->FindColumn(Id) : INDEX_NONE;
                return Index == INDEX_NONE ? Id.ToString() : Schema->Columns[Index].Label;
            };
            Text += FString::Printf(TEXT("\nRecorded check: %s=%d, %s=%d (representative pass, not aggregate)."), *LabelOf(Finding.Columns[0]),
                                    Finding.Numerator, *LabelOf(Finding.Columns[1]), Finding.Denominator);
        }
    }
    if (!Note.IsEmpty()) Text += TEXT("\n\nTechnical state\n") + Note;
    return Text;
}

FRZ_WorldDebugStatGroup& FRZ_WorldDebugStatGroup::AddRule(FName RuleId, ERZ_WorldDebugHealth Health, TArray<FName> Cited, FString Message)
{
    FRZ_WorldDebugStatRule& Rule = Rules.AddDefaulted_GetRef();
    Rule.Id = RuleId;
    Rule.Severity = static_cast<uint8>(Health);
    Rule.Columns = MoveTemp(Cited);
    Rule.Message = MoveTemp(Message);
    return *this;
}

// Builds a new schema from the current columns and rules and points every existing row at it. The
// copy does not follow later edits to the group. If two columns share an id, the later one wins
// the lookup. The values of existing rows are not resized.
void FRZ_WorldDebugStatGroup::CompileSchema()
{
    auto Compiled = std::make_shared<FRZ_WorldDebugStatSchema>();
    Compiled->Columns = Columns;
    Compiled->Rules = Rules;
    for (int32 Index = 0; Index < Columns.Num(); ++Index) Compiled->ColumnIndex.Add(Columns[Index].Id, Index);
    Schema = std::move(Compiled);
    for (FRZ_WorldDebugStatRow& Row : Rows) Row.Schema = Schema;
}

// Compiles once more so that columns and rules added since the last compile are included, then
// moves the group into Storage and leaves this one empty. Storage must be another object, or the
// reset would wipe the result. The returned reference is to Storage.
FRZ_WorldDebugStatGroup& FRZ_WorldDebugStatGroup::Finish(FRZ_WorldDebugStatGroup& Storage)
{
    CompileSchema();
    Storage = MoveTemp(*this);
    *this = FRZ_WorldDebugStatGroup(FString(), FString());
    return Storage;
}

// The returned reference points into the row array, so adding another row can invalidate it.
FRZ_WorldDebugStatRow& FRZ_WorldDebugStatGroup::AddRow(const FString& Key, const FString& InLabel)
{
    if (!Schema) CompileSchema();
    FRZ_WorldDebugStatRow& Row = Rows.AddDefaulted_GetRef();
    Row.Key = Key;
    Row.Label = InLabel;
    Row.Schema = Schema;
    Row.Values.SetNum(Schema->Columns.Num());
    for (int32 Index = 0; Index < Schema->Columns.Num(); ++Index)
    {
        // Marks the cell as a count from the start, so it reads as a number instead of "-" before
        // anything is set.
        if (Schema->Columns[Index].bInitiallyAvailable) Row.Values[Index].Kind = ERZ_WorldDebugStatValueKind::Count;
    }
    return Row;
}

const FRZ_WorldDebugStatColumn* FRZ_WorldDebugStatGroup::GetColumn(FName Column) const
{
    const int32 Index = Schema ? Schema->FindColumn(Column) : INDEX_NONE;
    return Columns.IsValidIndex(Index) ? &Columns[Index] : nullptr;
}

int32 FRZ_WorldDebugStatGroup::CountRowsWithSeverity(uint8 Level) const
{
    int32 Count = 0;
    for (const FRZ_WorldDebugStatRow& Row : Rows) Count += Row.Severity == Level ? 1 : 0;
    return Count;
}

// Marks the group incomplete and records why. Calls with the same state, reason and unit share one
// issue: counts of 3 and 2 become a single issue with 5. The path is optional and is listed once
// per issue.
void FRZ_WorldDebugStatGroup::AddCaptureIssue(const FString& Reason, ERZ_WorldDebugCaptureState State, int32 Count, const FString& Unit,
                                              const FString& Path, const FString& Context, const FString& Type)
{
    bComplete = false;
    FRZ_WorldDebugCaptureIssue* Issue = nullptr;
    for (FRZ_WorldDebugCaptureIssue& Existing : CaptureIssues)
    {
        if (Existing.State == State && Existing.Reason.Equals(Reason, ESearchCase::IgnoreCase) && Existing.Unit.Equals(Unit, ESearchCase::IgnoreCase))
        {
            Issue = &Existing;
            break;
        }
    }
    if (Issue)
    {
        Issue->Count += Count;
    }
    else
    {
        Issue = &CaptureIssues.AddDefaulted_GetRef();
        Issue->State = State;
        Issue->Count = Count;
        Issue->Unit = Unit;
        Issue->Reason = Reason;
    }
    // The count is already updated here, so leaving early loses only the source entry.
    if (Path.IsEmpty() || Issue->Sources.Num() >= MaxIssueSources) return;
    for (const FRZ_WorldDebugCaptureSource& Source : Issue->Sources)
    {
        // The stored texts may be cut; an over-long argument is compared with what it was cut to.
        if (Source.Path.Equals(Path.Left(MaxSourcePathChars), ESearchCase::IgnoreCase) &&
            Source.Context.Equals(Context.Left(MaxSourcePathChars), ESearchCase::IgnoreCase) &&
            Source.Type.Equals(Type.Left(MaxSourceTypeChars), ESearchCase::IgnoreCase))
        {
            return;
        }
    }
    Issue->Sources.Add({Path.Left(MaxSourcePathChars), Context.Left(MaxSourcePathChars), Type.Left(MaxSourceTypeChars)});
}

const TCHAR* FRZ_WorldDebugStatGroup::GetCompletenessLabel() const
{
    if (!bComplete) return TEXT("Incomplete");
    return Rows.IsEmpty() ? TEXT("Empty") : TEXT("Complete");
}

FString FRZ_WorldDebugStatGroup::DescribeCompleteness() const
{
    if (bComplete) return Rows.IsEmpty() ? TEXT("No matching records in this world.") : TEXT("Capture complete within table scope.");
    FString Text = TEXT("Incomplete capture");
    for (const FRZ_WorldDebugCaptureIssue& Issue : CaptureIssues)
    {
        Text += FString::Printf(TEXT("\n%s: %d %s. %s"), GetWorldDebugCaptureStateLabel(Issue.State), Issue.Count, *Issue.Unit, *Issue.Reason);
        for (const FRZ_WorldDebugCaptureSource& Source : Issue.Sources) Text += TEXT("\n  ") + Source.Path;
    }
    return Text;
}

// Returns the row stored under the key, in which case the label argument is ignored, or adds one.
// Only rows added through this method enter the index.
FRZ_WorldDebugStatRow& FRZ_WorldDebugStatTable::FindOrAddRow(const FString& Key, const FString& InLabel)
{
    if (const int32* Found = RowIndex.Find(Key)) return Rows[*Found];
    // Must come before AddRow: the current row count is the index that the new row is about to
    // get.
    RowIndex.Add(Key, Rows.Num());
    return AddRow(Key, InLabel);
}

FString MakeStatSelectionKey(const FString& GroupId, const FString& RowKey)
{
    return TEXT("stats:") + GroupId + TEXT(":") + RowKey;
}

// Summary columns are always shown. Another column appears once some row has a finding of at least
// Notice on it and its value is not just a repeat of the summary.
TArray<FName> FRZ_WorldDebugStatGroup::GetVisibleColumns(const FRZ_WorldDebugStatGroup& Group)
{
    const int32 NoticeRank = GetWorldDebugHealthRank(static_cast<uint8>(ERZ_WorldDebugHealth::Notice));
    // A flagged value that only repeats its equivalent summary's value adds nothing to the table.
    const auto AddsToSummary = [](const FRZ_WorldDebugStatRow& Row, const FRZ_WorldDebugStatColumn& Column) {
        if (Column.EquivalentSummary.IsNone()) return true;
        const std::optional<double> Own = Row.GetNumericValue(Column.Id);
        // A flagged cell without a value cannot be a repeat, so its column is shown.
        if (!Own) return true;
        const std::optional<double> Summary = Row.GetNumericValue(Column.EquivalentSummary);
        return !Summary || *Summary != *Own;
    };
    TArray<FName> Visible;
    for (const FRZ_WorldDebugStatColumn& Column : Group.Columns)
    {
        bool bShown = Column.bSummary;
        for (int32 Index = 0; !bShown && Index < Group.Rows.Num(); ++Index)
        {
            const FRZ_WorldDebugStatRow& Row = Group.Rows[Index];
            const std::optional<uint8> Severity = Row.GetCellSeverity(Column.Id);
            bShown = Severity && GetWorldDebugHealthRank(*Severity) >= NoticeRank && AddsToSummary(Row, Column);
        }
        if (bShown) Visible.Add(Column.Id);
    }
    return Visible;
}
