/*
 * Turns the severities of stat rows into counts, colored badges and the tooltips behind them. Rows
 * are tallied per table into FRZ_WorldDebugHealthCounts, tables are summed, and the counts decide
 * which badges appear. A badge's tooltip content runs later, when it opens, and lists either
 * tables or the rows with the largest shortfall at that level. URZ_WorldDebugStatsTotals caches
 * the sum for a session, so Refresh has to run before Draw for the badges to match the current
 * frame. Levels travel as uint8 and are cast to ERZ_WorldDebugHealth where they are interpreted.
 */
#include "UI/RZ_WorldDebugHealthBadges.h"

#include "Components/Border.h"
#include "MM.h"
#include "MMWidget.h"
#include "Math/Color.h"
#include "Session/RZ_WorldDebugSession.h"
#include "UI/RZ_WorldDebugPanelBlocks.h"
#include "UObject/ReflectionBuilder.h"

#include <algorithm>

IMPLEMENT_CLASS(URZ_WorldDebugStatsTotals);

// Unchecked has no case of its own and shares the neutral grey with values outside the enum. The
// colors are opaque; tinted backgrounds reuse them through HealthBadges_WithAlpha.
FLinearColor RZWorldDebugHealth::LevelColor(uint8 Level)
{
    switch (static_cast<ERZ_WorldDebugHealth>(Level))
    {
    case ERZ_WorldDebugHealth::Error: return FLinearColor(1.0f, 0.25f, 0.3f, 1.0f);
    case ERZ_WorldDebugHealth::Warning: return FLinearColor(1.0f, 0.7f, 0.16f, 1.0f);
    case ERZ_WorldDebugHealth::Notice: return FLinearColor(0.25f, 0.72f, 1.0f, 1.0f);
    case ERZ_WorldDebugHealth::Healthy: return FLinearColor(0.28f, 0.9f, 0.53f, 1.0f);
    default: return FLinearColor(0.48f, 0.48f, 0.48f, 1.0f);
    }
}

FRZ_WorldDebugHealthCounts FRZ_WorldDebugHealthCounts::Count(const FRZ_WorldDebugStatGroup& Table)
{
    FRZ_WorldDebugHealthCounts Counts;
    Counts.Errors = Table.CountRowsWithSeverity(static_cast<uint8>(ERZ_WorldDebugHealth::Error));
    Counts.Warnings = Table.CountRowsWithSeverity(static_cast<uint8>(ERZ_WorldDebugHealth::Warning));
    Counts.Notices = Table.CountRowsWithSeverity(static_cast<uint8>(ERZ_WorldDebugHealth::Notice));
    Counts.Unchecked = Table.CountRowsWithSeverity(static_cast<uint8>(ERZ_WorldDebugHealth::Unchecked));
    Counts.bComplete = Table.bComplete;
    Counts.Healthy = Table.CountRowsWithSeverity(static_cast<uint8>(ERZ_WorldDebugHealth::Healthy));
    return Counts;
}

// Counts add up, but completeness is an AND: one incomplete table makes the total incomplete, and
// later additions can't restore it.
void FRZ_WorldDebugHealthCounts::Add(const FRZ_WorldDebugHealthCounts& Other)
{
    Errors += Other.Errors;
    Warnings += Other.Warnings;
    Notices += Other.Notices;
    Unchecked += Other.Unchecked;
    Healthy += Other.Healthy;
    bComplete = bComplete && Other.bComplete;
}

FRZ_WorldDebugHealthCounts FRZ_WorldDebugHealthCounts::Sum(const TArray<FRZ_WorldDebugStatGroup>& Tables)
{
    FRZ_WorldDebugHealthCounts Total;
    // True is the neutral start for the AND in Add; starting from false would leave the sum
    // incomplete whatever the tables say. An empty Tables array therefore counts as complete.
    Total.bComplete = true;
    for (const FRZ_WorldDebugStatGroup& Table : Tables) Total.Add(Count(Table));
    return Total;
}

int32 FRZ_WorldDebugHealthCounts::GetCount(uint8 Level) const
{
    switch (static_cast<ERZ_WorldDebugHealth>(Level))
    {
    case ERZ_WorldDebugHealth::Error: return Errors;
    case ERZ_WorldDebugHealth::Warning: return Warnings;
    case ERZ_WorldDebugHealth::Notice: return Notices;
    case ERZ_WorldDebugHealth::Unchecked: return Unchecked;
    case ERZ_WorldDebugHealth::Healthy: return Healthy;
    default: return 0;
    }
}

// Levels come out worst first, and those without rows are left out. Unchecked gets no badge, yet
// it blocks the zero Healthy badge. With 2 warnings, 5 healthy rows and bShowHealthy set, the
// result is Warning then Healthy; with nothing but 1 unchecked row it is empty.
TArray<uint8> GetWorldDebugHealthBadgeLevels(const FRZ_WorldDebugHealthCounts& Counts, bool bShowHealthy)
{
    TArray<uint8> Levels;
    for (const ERZ_WorldDebugHealth Level : {ERZ_WorldDebugHealth::Error, ERZ_WorldDebugHealth::Warning, ERZ_WorldDebugHealth::Notice})
    {
        if (Counts.GetCount(static_cast<uint8>(Level)) > 0) Levels.Add(static_cast<uint8>(Level));
    }
    if (!bShowHealthy) return Levels;
    // A complete table with nothing to report says so with a Healthy badge of 0.
    const bool bNothingElse = Counts.Errors == 0 && Counts.Warnings == 0 && Counts.Notices == 0 && Counts.Unchecked == 0;
    // Actual healthy rows earn the badge even when the table is incomplete or has problems. A zero
    // badge needs completeness, since an incomplete table with no findings proves nothing.
    if (Counts.Healthy > 0 || (Counts.bComplete && bNothingElse)) Levels.Add(static_cast<uint8>(ERZ_WorldDebugHealth::Healthy));
    return Levels;
}

// Measures how far the worst matching finding falls short, as a fraction: 3 of 4 gives 0.25, 0 of
// 4 gives 1.0. Findings of another severity or without a ratio are ignored, and a row with none
// left yields 0.0.
double GetWorldDebugHealthShortfall(const FRZ_WorldDebugStatRow& Row, uint8 Level)
{
    double Shortfall = 0.0;
    bool bFound = false;
    for (const FRZ_WorldDebugStatFinding& Finding : Row.Findings)
    {
        if (Finding.Severity != Level || !Finding.bHasRatio) continue;
        // A recorded ratio without a denominator has no defined shortfall: the whole of it is missing.
        const double Missing = Finding.Denominator != 0 ? 1.0 - static_cast<double>(Finding.Numerator) / Finding.Denominator : 1.0;
        // The first match replaces the initial 0.0 instead of being compared with it, so a ratio
        // above one keeps its negative shortfall: 5 of 4 gives -0.25 and sorts behind a row with
        // no ratio.
        Shortfall = bFound ? std::max(Shortfall, Missing) : Missing;
        bFound = true;
    }
    return bFound ? Shortfall : 0.0;
}

// Largest shortfall first, then more findings (of any severity, not just Level), then label and
// key, both ignoring case. Rows equal on all four compare false in both directions, as a sort
// predicate must.
bool CompareHealthEvidence(uint8 Level, const FRZ_WorldDebugStatRow& A, const FRZ_WorldDebugStatRow& B)
{
    const double ShortfallA = GetWorldDebugHealthShortfall(A, Level);
    const double ShortfallB = GetWorldDebugHealthShortfall(B, Level);
    if (ShortfallA != ShortfallB) return ShortfallA > ShortfallB;
    if (A.Findings.Num() != B.Findings.Num()) return A.Findings.Num() > B.Findings.Num();
    const int32 ByLabel = A.Label.Compare(B.Label, ESearchCase::IgnoreCase);
    if (ByLabel != 0) return ByLabel < 0;
    return A.Key.Compare(B.Key, ESearchCase::IgnoreCase) < 0;
}

TArray<FRZ_WorldDebugStatRow> SelectWorldDebugHealthEvidence(const FRZ_WorldDebugStatGroup& Table, uint8 Level, int32 Limit, int32& OutMore)
{
    TArray<FRZ_WorldDebugStatRow> Rows;
    for (const FRZ_WorldDebugStatRow& Row : Table.Rows)
    {
        if (Row.Severity == Level) Rows.Add(Row);
    }
    Rows.StableSort([Level](const FRZ_WorldDebugStatRow& A, const FRZ_WorldDebugStatRow& B) { return CompareHealthEvidence(Level, A, B); });
    // Clamping keeps SetNum from growing the array when fewer rows exist than Limit, and treats a
    // negative Limit as 0. With 12 rows and a Limit of 5, 5 are kept and OutMore is 7.
    const int32 Kept = std::clamp(Limit, 0, Rows.Num());
    OutMore = Rows.Num() - Kept;
    Rows.SetNum(Kept);
    return Rows;
}

// The Index in each line refers to the Tables array passed here, so the lines must be used with
// that same array, unreordered.
TArray<FRZ_WorldDebugHealthTableLine> ListWorldDebugTablesAtLevel(const TArray<FRZ_WorldDebugStatGroup>& Tables, uint8 Level)
{
    // At the Healthy level a table with a count of 0 is still listed, so a zero Healthy badge can
    // name the tables it covers. Other levels drop tables without matching rows.
    const bool bEveryTable = Level == static_cast<uint8>(ERZ_WorldDebugHealth::Healthy);
    TArray<FRZ_WorldDebugHealthTableLine> Lines;
    for (int32 Index = 0; Index < Tables.Num(); ++Index)
    {
        const int32 Count = Tables[Index].CountRowsWithSeverity(Level);
        if (Count > 0 || bEveryTable) Lines.Add({Index, Count});
    }
    Lines.StableSort([&Tables](const FRZ_WorldDebugHealthTableLine& A, const FRZ_WorldDebugHealthTableLine& B) {
        if (A.Count != B.Count) return A.Count > B.Count;
        return Tables[A.Index].Label.Compare(Tables[B.Index].Label, ESearchCase::IgnoreCase) < 0;
    });
    return Lines;
}

namespace
{
const FLinearColor HealthBadges_Clear(0.0f, 0.0f, 0.0f, 0.0f);

FLinearColor HealthBadges_WithAlpha(const FLinearColor& Color, float Alpha)
{
    return FLinearColor(Color.R, Color.G, Color.B, Alpha);
}

// A rounded border without outline that keeps its identity under Key while widgets before it come
// and go (a badge keeps its tool tip when another level's badge appears).
UPanelWidget* HealthBadges_BeginKeyedBorder(const FString& Key, const FLinearColor& Fill, float CornerRadius)
{
    UMMWidget* Active = UMMWidget::GetActive();
    UPanelWidget* Border = Active ? Active->OpenPanel(EMMDeclarationKind::Border, UBorder::StaticClass(), Key) : nullptr;
    if (!Border) return nullptr;
    // This is the declaration OpenPanel has just made; declaring another widget in between would
    // put the fill and radius on the wrong one.
    FMMDeclaration* Declaration = Active->GetLastDeclaration();
    Declaration->BrushColor = Fill;
    Declaration->CornerRadius = CornerRadius;
    return Border;
}

// Gives a widget declared in this pass a rich tool tip whose Content is drawn, WrapWidth wide, each
// time it opens; nothing inside tool-tip content.
void HealthBadges_AttachTooltip(const UWidget* Widget, const FString& PlainText, TFunction<void()> Content, float WrapWidth)
{
    UMMWidget* Active = UMMWidget::GetActive();
    FMMDeclaration* Declaration = Active && Widget ? Active->FindDeclarationMutable(Widget) : nullptr;
    if (!Declaration || IsDrawingWorldDebugTooltip()) return;
    Declaration->ToolTip = PlainText;
    Declaration->ToolTipContent = [Content = MoveTemp(Content), WrapWidth] {
        // Must be a named local so that it lives until the end of the lambda; an unnamed temporary
        // would be gone before Content is drawn.
        FRZ_WorldDebugTooltipDrawingScope Drawing;
        UMM::BeginSizeBox(WrapWidth, -1.0f);
        UMM::BeginVerticalBox();
        if (Content) Content();
        UMM::End();
    };
}

FString HealthBadges_ColumnLabel(const FRZ_WorldDebugStatRow& Row, FName Column)
{
    const int32 Index = Row.Schema ? Row.Schema->FindColumn(Column) : INDEX_NONE;
    return Index == INDEX_NONE ? Column.ToString() : Row.Schema->Columns[Index].Label;
}
} // namespace

void DrawWorldDebugHealthIcon(uint8 Level)
{
    // Size boxes and borders here take a single child and get no End of their own; horizontal and
    // vertical boxes are closed explicitly.
    if (!UMM::BeginSizeBox(14.0f, 14.0f)) return;
    if (URZ_WorldDebugHealthIcon* Icon = Cast<URZ_WorldDebugHealthIcon>(UMM::AddWidget(URZ_WorldDebugHealthIcon::StaticClass(), FString()))) Icon->Level = Level;
}

void DrawWorldDebugHealthBadges(const FRZ_WorldDebugHealthCounts& Counts, TFunction<void(uint8)> TooltipContent, bool bShowHealthy)
{
    if (!UMM::BeginHorizontalBox()) return;
    for (const uint8 Level : GetWorldDebugHealthBadgeLevels(Counts, bShowHealthy))
    {
        const FLinearColor Color = RZWorldDebugHealth::LevelColor(Level);
        UMM::VAlign(EVerticalAlignment::VAlign_Center);
        UMM::Padding(1.0f, 0.0f, 1.0f, 0.0f);
        UPanelWidget* Badge = HealthBadges_BeginKeyedBorder(FString::Printf(TEXT("badge:%d"), Level), HealthBadges_WithAlpha(Color, 0.12f), 3.0f);
        if (!Badge) continue;
        UMM::Padding(3.0f, 2.0f, 3.0f, 2.0f);
        UMM::BeginHorizontalBox();
        UMM::VAlign(EVerticalAlignment::VAlign_Center);
        DrawWorldDebugHealthIcon(Level);
        UMM::VAlign(EVerticalAlignment::VAlign_Center);
        UMM::Text(FString::FromInt(Counts.GetCount(Level)), 9.0f, Color, false, true);
        UMM::End();
        if (TooltipContent)
        {
            HealthBadges_AttachTooltip(
                Badge, GetWorldDebugHealthLabel(Level), [TooltipContent, Level] { TooltipContent(Level); }, RZWorldDebugHealth::BadgeTooltipWrapWidth);
        }
    }
    UMM::End();
}

void DrawWorldDebugHealthLevelDetails(const TArray<FRZ_WorldDebugStatGroup>& Tables, const FRZ_WorldDebugHealthCounts& Counts,
                                      FRZ_WorldDebugHealthScope Scope, uint8 Level)
{
    // With an out-of-range index in single-table mode the title is skipped, the level's count is
    // still drawn, and the function returns before indexing Tables.
    const bool bTable = Scope.bSingleTable && Tables.IsValidIndex(Scope.Index);
    if (bTable) DrawWorldDebugSectionHeader(Tables[Scope.Index].Label);
    DrawWorldDebugInfoRow(GetWorldDebugHealthLabel(Level), FString::FromInt(Counts.GetCount(Level)), 0);
    if (Scope.bSingleTable)
    {
        if (!bTable) return;
        const FRZ_WorldDebugStatGroup& Table = Tables[Scope.Index];
        int32 More = 0;
        const TArray<FRZ_WorldDebugStatRow> Rows = SelectWorldDebugHealthEvidence(Table, Level, RZWorldDebugHealth::EvidenceRowLimit, More);
        // Holds pointers into Rows, which is const and outlives it. Rows cut by the limit take no
        // part in the column widths.
        TArray<const FRZ_WorldDebugStatRow*> Kept;
        for (const FRZ_WorldDebugStatRow& Row : Rows) Kept.Add(&Row);
        const TArray<FName> Visible = FRZ_WorldDebugStatGroup::GetVisibleColumns(Table);
        TMap<FName, float> Widths;
        for (const FName Column : Visible)
        {
            const FRZ_WorldDebugStatColumn* Definition = Table.GetColumn(Column);
            Widths.Add(Column, PaintWorldDebugStatCell(Definition ? Definition->Label : Column.ToString(), Column, Kept));
        }
        UMM::BeginHorizontalBox();
        UMM::Spacer(20.0f, 0.0f);
        UMM::Fill(1.0f);
        UMM::Text(TEXT("Type"), 9.0f, RZWorldDebugHealth::MutedText, false, false);
        for (const FName Column : Visible)
        {
            const FRZ_WorldDebugStatColumn* Definition = Table.GetColumn(Column);
            // Widths was filled from the same Visible list, so FindChecked finds each column. The
            // rows below get the same widths, which keeps cells under their headings.
            UMM::BeginSizeBox(Widths.FindChecked(Column), -1.0f);
            UMM::HAlign(EHorizontalAlignment::HAlign_Center);
            UMM::Text(Definition ? Definition->Label : Column.ToString(), 9.0f, RZWorldDebugHealth::MutedText, false, false);
        }
        UMM::End();
        for (const FRZ_WorldDebugStatRow& Row : Rows) DrawWorldDebugStatRowStatus(Row, Visible, Widths);
        if (More > 0) DrawWorldDebugInfoRow(TEXT("More rows"), FString::FromInt(More), 0);
        return;
    }
    for (const FRZ_WorldDebugHealthTableLine& Line : ListWorldDebugTablesAtLevel(Tables, Level))
    {
        DrawWorldDebugInfoRow(Tables[Line.Index].Label, FString::FromInt(Line.Count), 0);
    }
}

// The weak pointer is resolved when the tooltip opens, and a destroyed session draws nothing.
// Totals are summed afresh from the live frame, so they can be newer than the cached counts on the
// badge.
void DrawWorldDebugHealthTotalsTooltip(const TWeakObjectPtr<URZ_WorldDebugSession>& Session, uint8 Level)
{
    const URZ_WorldDebugSession* Live = Session.Get();
    if (!Live) return;
    const TArray<FRZ_WorldDebugStatGroup>& Tables = Live->CurrentFrame.Stats;
    DrawWorldDebugHealthLevelDetails(Tables, FRZ_WorldDebugHealthCounts::Sum(Tables), FRZ_WorldDebugHealthScope(), Level);
}

void DrawWorldDebugStatsTotals(const FRZ_WorldDebugStatRow& Row)
{
    if (!Row.Schema) return;
    bool bTitled = false;
    for (const FRZ_WorldDebugStatColumn& Column : Row.Schema->Columns)
    {
        if (!Column.bSummary) continue;
        if (!bTitled) DrawWorldDebugSectionHeader(TEXT("Current totals"));
        bTitled = true;
        const std::optional<uint8> Severity = Row.GetCellSeverity(Column.Id);
        const FLinearColor Color = Severity ? RZWorldDebugHealth::LevelColor(*Severity) : RZWorldDebugHealth::SecondaryText;
        // A cell without severity still gets a border, just with a transparent fill, so its layout
        // matches the tinted ones.
        UMM::BeginBorder(Severity ? HealthBadges_WithAlpha(Color, 0.1f) : HealthBadges_Clear);
        UMM::Padding(4.0f, 2.0f, 4.0f, 2.0f);
        UMM::BeginHorizontalBox();
        UMM::Fill(1.0f);
        UMM::Text(Column.Label, 10.0f, RZWorldDebugHealth::SecondaryText, true, false);
        UMM::Padding(12.0f, 0.0f, 0.0f, 0.0f);
        UMM::Text(Row.FormatValue(Column.Id), 10.0f, Color, true, Severity.has_value());
        UMM::End();
    }
}

void DrawWorldDebugHealthEvidence(const FRZ_WorldDebugStatRow& Row)
{
    UMM::Text(Row.Label, 12.0f, FRZ_WorldDebugPalette::Text, true, true);
    UMM::BeginHorizontalBox();
    UMM::VAlign(EVerticalAlignment::VAlign_Center);
    DrawWorldDebugHealthIcon(Row.Severity);
    UMM::VAlign(EVerticalAlignment::VAlign_Center);
    UMM::Padding(6.0f, 0.0f, 0.0f, 0.0f);
    UMM::Text(GetWorldDebugHealthLabel(Row.Severity), 10.0f, RZWorldDebugHealth::LevelColor(Row.Severity), false, true);
    UMM::End();
    DrawWorldDebugStatsTotals(Row);
    if (!Row.Findings.IsEmpty()) DrawWorldDebugSectionHeader(TEXT("Health evidence"));
    for (const FRZ_WorldDebugStatFinding& Finding : Row.Findings)
    {
        UMM::Padding(0.0f, 4.0f, 0.0f, 0.0f);
        UMM::Text(GetWorldDebugHealthLabel(Finding.Severity), 10.0f, RZWorldDebugHealth::LevelColor(Finding.Severity), false, true);
        UMM::Text(Finding.Message, 10.0f, FRZ_WorldDebugPalette::Text, true, false);
        // Columns are read by position: the first names the numerator, the second the denominator.
        // A finding of 3 of 4 prints 3 beside Columns[0] and 4 beside Columns[1].
        if (!Finding.bHasRatio || Finding.Columns.Num() != 2) continue;
        UMM::Text(TEXT("Representative pass"), 9.0f, RZWorldDebugHealth::MutedText, false, false);
        DrawWorldDebugInfoRow(HealthBadges_ColumnLabel(Row, Finding.Columns[0]), FString::FromInt(Finding.Numerator), 0);
        DrawWorldDebugInfoRow(HealthBadges_ColumnLabel(Row, Finding.Columns[1]), FString::FromInt(Finding.Denominator), 0);
    }
    UMM::Padding(0.0f, 6.0f, 0.0f, 0.0f);
    UMM::Text(TEXT("Click row for details in Inspector."), 9.0f, RZWorldDebugHealth::MutedText, true, false);
}

URZ_WorldDebugStatsTotals::URZ_WorldDebugStatsTotals()
{
    Totals.bComplete = true;
}

void URZ_WorldDebugStatsTotals::Refresh(URZ_WorldDebugSession* InSession)
{
    // An empty optional stands for no session, distinct from a capture time of 0.0. It also resets
    // the totals after a session is destroyed: Get then returns null and equals a null InSession,
    // but the stored time still differs.
    const std::optional<double> CapturedAt = InSession ? std::optional<double>(InSession->CurrentFrame.StatsCapturedAt) : std::nullopt;
    // The capture time is the sign of change within a session: stats altered without a new
    // StatsCapturedAt would keep the old totals.
    if (Session.Get() == InSession && StatsCapturedAt == CapturedAt) return;
    Session = InSession;
    StatsCapturedAt = CapturedAt;
    Totals = InSession ? FRZ_WorldDebugHealthCounts::Sum(InSession->CurrentFrame.Stats) : FRZ_WorldDebugHealthCounts();
    if (!InSession) Totals.bComplete = true;
}

void URZ_WorldDebugStatsTotals::Draw()
{
    if (!Session.IsValid()) return;
    // Captures the weak pointer rather than this, as the tooltip can open after the draw call has
    // ended. Passing false for bShowHealthy keeps Healthy out of these badges.
    DrawWorldDebugHealthBadges(Totals, [Weak = Session](uint8 Level) { DrawWorldDebugHealthTotalsTooltip(Weak, Level); }, false);
}
