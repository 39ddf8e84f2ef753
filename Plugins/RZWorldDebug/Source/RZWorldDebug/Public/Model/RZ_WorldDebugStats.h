#pragma once

// The statistics tables of the world debugger: one table per layer or topic, one row per kind of
// record, one cell per column. Rows carry a health level and the findings of the table's rules; a
// table carries its capture issues, which say why it may be incomplete.
//
// Tables are defined once as templates (RZ_WorldDebugStatDefinitions.h) and copied into every
// statistics capture. Every row of a table points at the one compiled schema of its table (columns,
// rules and the column index), shared and never changed once built; a cell access is one map lookup
// plus an array index. Only the reflected part (the fields down to Findings and down to
// CaptureIssues) travels in a report; a table rebuilt from it compiles its schema again.

#include "Containers/Array.h"
#include "Containers/Map.h"
#include "Containers/UnrealString.h"
#include "CoreMinimal.h"
#include "Math/Vector.h"
#include "Model/RZ_WorldDebugEnums.h"
#include "Templates/Function.h"
#include "UObject/NameTypes.h"

#include <memory>
#include <optional>

struct FRZ_WorldDebugCaptureContext;
struct FRZ_WorldDebugStatGroup;

// Health levels. The numbers are not the order of badness: every "worst of" uses the rank.
enum class ERZ_WorldDebugHealth : uint8
{
    Unchecked = 0,
    Healthy = 1,
    Warning = 2,
    Error = 3,
    Notice = 4,
};

enum class ERZ_WorldDebugStatValueKind : uint8
{
    Unavailable = 0,
    Count = 1,
    Measurement = 2,
};

// "Unchecked", "Healthy", "Warning", "Error", "Notice"; "Unchecked" outside 0..4.
const TCHAR* GetWorldDebugHealthLabel(uint8 Health);
// Error 4, Warning 3, Notice 2, Unchecked 1, Healthy 0; 0 outside 0..4.
int32 GetWorldDebugHealthRank(uint8 Health);
// The display colour (R, G, B, A) of a level; Unchecked's outside 0..4.
FLinearColor GetWorldDebugHealthColor(uint8 Health);
// "Complete", "Updating", "Not recorded", ...; "Unavailable" for any other value.
const TCHAR* GetWorldDebugCaptureStateLabel(ERZ_WorldDebugCaptureState State);

struct FRZ_WorldDebugStatValue
{
    ERZ_WorldDebugStatValueKind Kind = ERZ_WorldDebugStatValueKind::Unavailable;
    int32 Count = 0;
    double Measurement = 0.0;
};

struct FRZ_WorldDebugStatColumn
{
    FName Id;
    FString Label;
    FString HelpText;
    bool bSummary = false;
    int32 Decimals = 0;
    bool bInitiallyAvailable = true;
    FName EquivalentSummary;

    FRZ_WorldDebugStatColumn() = default;
    FRZ_WorldDebugStatColumn(FName InId, FString InLabel) : Id(InId), Label(MoveTemp(InLabel)) {}
    FRZ_WorldDebugStatColumn& SetHelp(FString Text)
    {
        HelpText = MoveTemp(Text);
        return *this;
    }
};

struct FRZ_WorldDebugStatFinding
{
    FName RuleId;
    uint8 Severity = static_cast<uint8>(ERZ_WorldDebugHealth::Healthy);
    bool bHasRatio = false;
    int32 Numerator = 0;
    int32 Denominator = 0;
    TArray<FName> Columns;
    FString Message;
};

struct FRZ_WorldDebugStatThreshold
{
    double Limit = 0.0;
    // Matches a ratio at most Limit when set, below Limit when clear.
    bool bInclusive = false;
    uint8 Severity = static_cast<uint8>(ERZ_WorldDebugHealth::Healthy);
    FString Message;
};

// A rule raised directly (no thresholds) or a ratio rule of two columns (thresholds in order).
struct FRZ_WorldDebugStatRule
{
    FName Id;
    uint8 Severity = static_cast<uint8>(ERZ_WorldDebugHealth::Healthy);
    TArray<FName> Columns;
    FString Message;
    TArray<FRZ_WorldDebugStatThreshold> Thresholds;

    // Appends a step that is not inclusive.
    FRZ_WorldDebugStatRule& AddThreshold(double Limit, uint8 Severity, FString Message);
    FRZ_WorldDebugStatRule& AddThreshold(double Limit, ERZ_WorldDebugHealth Health, FString InMessage)
    {
        return AddThreshold(Limit, static_cast<uint8>(Health), MoveTemp(InMessage));
    }
};

// Columns and rules of one table, compiled once and shared by the table, its copies and its rows.
struct FRZ_WorldDebugStatSchema
{
    TArray<FRZ_WorldDebugStatColumn> Columns;
    TArray<FRZ_WorldDebugStatRule> Rules;
    TMap<FName, int32> ColumnIndex;

    // The position of the column; INDEX_NONE for an id the table does not have.
    int32 FindColumn(FName Id) const;
    const FRZ_WorldDebugStatRule* FindRule(FName Id) const;
};

// A ratio handed to AddFinding.
struct FRZ_WorldDebugStatRatio
{
    int32 Numerator = 0;
    int32 Denominator = 0;
    bool bSet = false;
};

// One row. Every operation that names a column or a rule resolves it through the schema; an id the
// schema lacks (a received report may name others) changes nothing and reads as unavailable.
struct FRZ_WorldDebugStatRow
{
    FString Key;
    FString Label;
    FString SelectionKey;
    FString ObjectPath;
    FVector Position = FVector::ZeroVector;
    bool bHasPosition = false;
    TArray<FRZ_WorldDebugStatValue> Values;
    uint8 Severity = static_cast<uint8>(ERZ_WorldDebugHealth::Healthy);
    FString Note;
    TArray<FRZ_WorldDebugStatFinding> Findings;
    std::shared_ptr<const FRZ_WorldDebugStatSchema> Schema;

    void SetCount(FName Column, int32 Value);
    // The previous Count plus Delta, even when the cell was unavailable.
    void AddCount(FName Column, int32 Delta);
    // The cell becomes a measurement (its Count 0, its value kept); the value to write. For a column
    // the schema lacks, a scratch value nothing reads.
    double& SetMeasurement(FName Column);
    void ClearValue(FName Column);
    bool HasValue(FName Column) const;
    int32 GetCount(FName Column) const;
    std::optional<double> GetNumericValue(FName Column) const;
    // "%.*f" with the column's Decimals; "-" when unavailable.
    FString FormatValue(FName Column) const;

    // Raises the row's health to Severity; an equal finding (rule, health, message ignoring case)
    // keeps the lowest ratio instead of adding a second one.
    void AddFinding(FName RuleId, uint8 InSeverity, const TArray<FName>& InColumns, const FString& InMessage,
                    FRZ_WorldDebugStatRatio Ratio = FRZ_WorldDebugStatRatio());
    void AddFindingForRule(FName RuleId);
    // Nothing for a numerator below 0 or a denominator below 1; else the first matching threshold,
    // or a Healthy finding with the ratio when none matches.
    void EvaluateRatio(FName RuleId, int32 Numerator, int32 Denominator);
    // The worst health of the findings that concern the column, directly or through an equal
    // column that names it as its equivalent summary.
    std::optional<uint8> GetCellSeverity(FName Column) const;
    int32 GetSeverityRank() const { return GetWorldDebugHealthRank(Severity); }
    FString DescribeHealthEvidence() const;

private:
    FRZ_WorldDebugStatValue* FindValue(FName Column);
    const FRZ_WorldDebugStatValue* FindValue(FName Column) const;
};

// Fills a table during the statistics capture; may append further finished tables to the list.
using FRZ_WorldDebugStatBuilder =
    TFunction<void(FRZ_WorldDebugCaptureContext& Context, FRZ_WorldDebugStatGroup& Table, TArray<FRZ_WorldDebugStatGroup>& MoreTables)>;

struct FRZ_WorldDebugStatGroup
{
    // "layer:" followed by the layer number for a layer table, else a dotted name.
    FString Id;
    bool bFollowSelection = false;
    // The ERZ_WorldDebugLayer number the table belongs to.
    int32 Layer = 0;
    FString Label;
    FString Scope;
    TArray<FRZ_WorldDebugStatColumn> Columns;
    TArray<FRZ_WorldDebugStatRow> Rows;
    bool bComplete = true;
    TArray<FRZ_WorldDebugCaptureIssue> CaptureIssues;

    // Capturing side only.
    FRZ_WorldDebugStatBuilder Builder;
    // The statistics capture counts every observation of Layer into StateColumns.
    bool bLayerTable = false;
    // Builder runs only in a game world; elsewhere the table gets "Runtime records require PIE.".
    bool bRequiresGameWorld = false;
    // Up to three columns filled from each counted observation: total, active, pending.
    TArray<FName> StateColumns;
    // Counted observations form one row per label instead of one per object class.
    bool bRowsByLabel = false;
    TArray<FRZ_WorldDebugStatRule> Rules;
    std::shared_ptr<const FRZ_WorldDebugStatSchema> Schema;

    // A table default-made without id and label follows the selection.
    FRZ_WorldDebugStatGroup() : bFollowSelection(true) {}
    FRZ_WorldDebugStatGroup(FString InId, FString InLabel) : Id(MoveTemp(InId)), Label(MoveTemp(InLabel)) {}

    FRZ_WorldDebugStatGroup& SetScope(FString Text)
    {
        Scope = MoveTemp(Text);
        return *this;
    }
    FRZ_WorldDebugStatGroup& AddColumn(FRZ_WorldDebugStatColumn Column)
    {
        Columns.Add(MoveTemp(Column));
        return *this;
    }
    FRZ_WorldDebugStatGroup& AddRule(FName RuleId, ERZ_WorldDebugHealth Health, TArray<FName> Cited, FString Message);
    FRZ_WorldDebugStatGroup& AddComparison(FRZ_WorldDebugStatRule Rule)
    {
        Rules.Add(MoveTemp(Rule));
        return *this;
    }
    // A new shared schema from Columns and Rules; every existing row points at it.
    void CompileSchema();
    // Compiles the schema and moves the whole table into Storage; this one is left empty.
    FRZ_WorldDebugStatGroup& Finish(FRZ_WorldDebugStatGroup& Storage);

    FRZ_WorldDebugStatRow& AddRow(const FString& Key, const FString& Label);
    // The column the schema indexes under the id; null when there is none.
    const FRZ_WorldDebugStatColumn* GetColumn(FName Column) const;
    // Rows whose Severity byte equals the level (equality, not rank).
    int32 CountRowsWithSeverity(uint8 Level) const;
    // The ids of the columns a table shows, in table order: the summary columns and those for which
    // some row has a finding of at least Notice's rank, unless every such value equals the row's
    // value of the column's equivalent summary (which shows it already).
    static TArray<FName> GetVisibleColumns(const FRZ_WorldDebugStatGroup& Group);
    void AddCaptureIssue(const FString& Reason, ERZ_WorldDebugCaptureState State, int32 Count, const FString& Unit, const FString& Path,
                         const FString& Context = FString(), const FString& Type = FString());
    const TCHAR* GetCompletenessLabel() const;
    FString DescribeCompleteness() const;
};

// A table under construction: a template's copy with an index of its rows by key (case ignored).
struct FRZ_WorldDebugStatTable : FRZ_WorldDebugStatGroup
{
    TMap<FString, int32> RowIndex;

    FRZ_WorldDebugStatTable() = default;
    explicit FRZ_WorldDebugStatTable(const FRZ_WorldDebugStatGroup& Template) : FRZ_WorldDebugStatGroup(Template) {}
    FRZ_WorldDebugStatRow& FindOrAddRow(const FString& Key, const FString& Label);
};

// "stats:" + group id + ":" + row key.
FString MakeStatSelectionKey(const FString& GroupId, const FString& RowKey);
// The health evidence of a row (its findings' messages and recorded checks, then its note).
inline FString DescribeWorldDebugStatRowHealth(const FRZ_WorldDebugStatRow& Row) { return Row.DescribeHealthEvidence(); }
