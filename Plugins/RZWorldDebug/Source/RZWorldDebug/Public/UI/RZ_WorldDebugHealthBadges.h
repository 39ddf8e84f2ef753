#pragma once

// Health in the debugger's window: the per-table counts of row health levels, the badge row that
// shows them (statistics panel, its table chooser, the toolbar), the tooltip bodies that explain a
// badge (the worst rows of one table, or the tables that have rows at a level), the "Current totals"
// block of a statistics row and the toolbar's totals widget. The counting, ordering and selection
// rules are plain functions so they can be checked without drawing. Game thread only.

#include "Containers/Array.h"
#include "UI/RZ_WorldDebugPanelBlocks.h"
#include "CoreMinimal.h"
#include "MMWidget.h"
#include "Model/RZ_WorldDebugStats.h"
#include "UI/RZ_WorldDebugNativeWidgets.h"
#include "Templates/Function.h"
#include "UObject/WeakObjectPtr.h"

#include <optional>

class URZ_WorldDebugSession;

// The health colours of badges, totals, row cells and tints (linear RGBA), and the two text tones.
namespace RZWorldDebugHealth
{
inline const FLinearColor& SecondaryText = FRZ_WorldDebugPalette::Secondary;
inline const FLinearColor& MutedText = FRZ_WorldDebugPalette::Muted;
// Error (1.0, 0.25, 0.3), Warning (1.0, 0.7, 0.16), Notice (0.25, 0.72, 1.0), Healthy (0.28, 0.9,
// 0.53), Unchecked and anything else (0.48, 0.48, 0.48); alpha 1.
FLinearColor LevelColor(uint8 Level);
// Rows a tooltip of one table lists before "More rows".
constexpr int32 EvidenceRowLimit = 5;
// Wrap width of a badge's tooltip.
constexpr float BadgeTooltipWrapWidth = 600.0f;
} // namespace RZWorldDebugHealth

// Row counts per health level of one table, or summed over several (then bComplete holds only when
// every table is complete). The all-zero record with bComplete false stands in for a missing table.
struct FRZ_WorldDebugHealthCounts
{
    int32 Errors = 0;
    int32 Warnings = 0;
    int32 Notices = 0;
    int32 Unchecked = 0;
    bool bComplete = false;
    int32 Healthy = 0;

    static FRZ_WorldDebugHealthCounts Count(const FRZ_WorldDebugStatGroup& Table);
    // Sums the counts and ANDs bComplete, starting from true (no tables: complete, all zero).
    static FRZ_WorldDebugHealthCounts Sum(const TArray<FRZ_WorldDebugStatGroup>& Tables);
    // The count of a level (0 for a number outside 0..4).
    int32 GetCount(uint8 Level) const;
    void Add(const FRZ_WorldDebugHealthCounts& Other);

    friend bool operator==(const FRZ_WorldDebugHealthCounts& A, const FRZ_WorldDebugHealthCounts& B) = default;
};

// What a level's tooltip is about: the table at Index (bSingleTable) or every table.
struct FRZ_WorldDebugHealthScope
{
    int32 Index = INDEX_NONE;
    bool bSingleTable = false;
};

// The levels that get a badge, in badge order: Error, Warning, Notice, then Healthy when
// bShowHealthy, each while its count is above 0; Healthy also with 0 when the counts are complete
// and nothing else (not even Unchecked) was counted. Unchecked never gets a badge.
TArray<uint8> GetWorldDebugHealthBadgeLevels(const FRZ_WorldDebugHealthCounts& Counts, bool bShowHealthy);

// The largest 1 - Numerator / Denominator over the row's findings of that level with a ratio; 0
// without one.
double GetWorldDebugHealthShortfall(const FRZ_WorldDebugStatRow& Row, uint8 Level);
// The order of rows in a single table's level tooltip, true when A goes first: larger shortfall,
// then more findings, then Label, then Key (both without regard to case).
bool CompareHealthEvidence(uint8 Level, const FRZ_WorldDebugStatRow& A, const FRZ_WorldDebugStatRow& B);

// The rows a single table's tooltip of Level lists: the table's rows at that level in
// CompareHealthEvidence order, at most Limit of them; OutMore receives the number left out.
TArray<FRZ_WorldDebugStatRow> SelectWorldDebugHealthEvidence(const FRZ_WorldDebugStatGroup& Table, uint8 Level, int32 Limit, int32& OutMore);

// One line of the all-tables tooltip: a table's index in the list and its count at the level.
struct FRZ_WorldDebugHealthTableLine
{
    int32 Index = INDEX_NONE;
    int32 Count = 0;
};
// The tables with at least one row at Level (every table for Healthy), by that count descending,
// then Label without regard to case.
TArray<FRZ_WorldDebugHealthTableLine> ListWorldDebugTablesAtLevel(const TArray<FRZ_WorldDebugStatGroup>& Tables, uint8 Level);

// Drawing through the immediate-mode kit, inside a drawing pass; outside one nothing is declared.
// The badge row: one rounded badge per level of GetWorldDebugHealthBadgeLevels, known by "badge:"
// and the level's number, whose rich tool tip draws TooltipContent of that level when it opens.
void DrawWorldDebugHealthBadges(const FRZ_WorldDebugHealthCounts& Counts, TFunction<void(uint8)> TooltipContent, bool bShowHealthy);
// A 14 x 14 health icon of the level.
void DrawWorldDebugHealthIcon(uint8 Level);
// The tooltip body of one badge: the table's title (single scope), the level's count, then either
// the table's worst rows at that level with their visible columns and "More rows", or the tables with
// rows at it.
void DrawWorldDebugHealthLevelDetails(const TArray<FRZ_WorldDebugStatGroup>& Tables, const FRZ_WorldDebugHealthCounts& Counts,
                                      FRZ_WorldDebugHealthScope Scope, uint8 Level);
// The tooltip body of a toolbar totals badge: every table of the session's frame; nothing once the
// session is gone.
void DrawWorldDebugHealthTotalsTooltip(const TWeakObjectPtr<URZ_WorldDebugSession>& Session, uint8 Level);
// The "Current totals" block of a row: one line per summary column, tinted where a finding cites it;
// nothing (not even the title) without a summary column.
void DrawWorldDebugStatsTotals(const FRZ_WorldDebugStatRow& Row);
// The health-evidence section of a row (the tooltip body of a statistics list entry): its label, its
// level, the current totals, each finding with its recorded pass, and the hint to click.
void DrawWorldDebugHealthEvidence(const FRZ_WorldDebugStatRow& Row);

// The toolbar's health totals: the badges of every table of the session's frame, without Healthy.
class URZ_WorldDebugStatsTotals : public URZ_WorldDebugEmmsWidget
{
    DECLARE_CLASS(URZ_WorldDebugStatsTotals, URZ_WorldDebugEmmsWidget)

public:
    URZ_WorldDebugStatsTotals();

    // Sums the frame's tables when the session or the frame's StatsCapturedAt changed; else keeps
    // the totals.
    void Refresh(URZ_WorldDebugSession* InSession);
    // The widget's draw function: the badges while the session lives.
    void Draw();
    void DrawWidget_Implementation() override { Draw(); }

    TWeakObjectPtr<URZ_WorldDebugSession> Session;
    std::optional<double> StatsCapturedAt;
    FRZ_WorldDebugHealthCounts Totals;
};
