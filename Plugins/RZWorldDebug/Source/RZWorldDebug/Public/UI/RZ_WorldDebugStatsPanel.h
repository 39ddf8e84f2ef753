#pragma once

// The statistics panel of the debugger window: one statistics table of the session's current frame
// as a sortable list, with a chooser of the table, health badges, a header row of sortable columns
// and rows whose click selects and inspects the row's observation.
//
// The panel's state (URZ_WorldDebugStatsState) keeps a copy of the frame's tables, the shown
// table's items in display order, the visible columns with their widths and the sort. Sync runs
// every frame before the panel draws; RebuildItems runs only when the statistics, the shown table
// or the sort change, so the per-frame work is the drawing. Items are reused by row key, so a
// capture that changes values keeps the list's entries. Game thread only.

#include "Blueprint/IUserObjectListEntry.h"
#include "Containers/Array.h"
#include "Containers/Map.h"
#include "CoreMinimal.h"
#include "Layout/Margin.h"
#include "MMWidget.h"
#include "Model/RZ_WorldDebugStats.h"
#include "UI/RZ_WorldDebugHealthBadges.h"
#include "UI/RZ_WorldDebugNativeWidgets.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtr.h"

#include <memory>
#include <optional>

class URZ_WorldDebugSession;
class URZ_WorldDebugStatsState;

namespace RZWorldDebugStats
{
// The pseudo columns of the header: the health icon and the row's label.
inline const FName StatusColumn(TEXT("Status"));
inline const FName TypeColumn(TEXT("Type"));
// Sort directions.
constexpr uint8 Unsorted = 0;
constexpr uint8 Ascending = 1;
constexpr uint8 Descending = 2;
// The panel never gets narrower than this, also while its resize handle is dragged (other panels'
// handles stop at 140).
constexpr double MinPanelWidth = 240.0;
constexpr double MaxPanelWidth = 1200.0;
// The smallest width a panel's resize handle allows: MinPanelWidth for the statistics panel, 140
// for the legend and the inspector.
double GetResizeMinWidth(bool bStatsPanel);
// The width a drag gives a panel: StartWidth + Delta within [min, max(MaxWidth, min)], min from
// GetResizeMinWidth.
double ClampResizeWidth(bool bStatsPanel, double StartWidth, double Delta, double MaxWidth);
} // namespace RZWorldDebugStats

// One row of the shown table, reused by row key across rebuilds.
class URZ_WorldDebugStatItem : public UObject
{
    DECLARE_CLASS(URZ_WorldDebugStatItem, UObject)

public:
    URZ_WorldDebugStatItem() = default;

    // A copy of the row (with its shared schema).
    std::shared_ptr<FRZ_WorldDebugStatRow> Row;
    TWeakObjectPtr<URZ_WorldDebugStatsState> State;
};

class URZ_WorldDebugStatsState : public UObject
{
    DECLARE_CLASS(URZ_WorldDebugStatsState, UObject)

public:
    URZ_WorldDebugStatsState() = default;

    // Brings the state up to date with the session's current frame: copies the tables when the
    // session or the frame's StatsCapturedAt changed, follows the session's selection to the first
    // table that follows it for the selected observation's layer, and rebuilds the items when
    // either happened.
    void Sync(URZ_WorldDebugSession* InSession);
    // Items, visible columns, widths and order of the shown table.
    void RebuildItems();
    // The table at SelectedIndex, or null.
    const FRZ_WorldDebugStatGroup* GetShownGroup() const;
    // The counts of table Index, or the all-zero incomplete record outside the list.
    FRZ_WorldDebugHealthCounts GetHealthCounts(int32 Index) const;

    // A header click: the same column cycles ascending, descending, unsorted; another column starts
    // at ascending. Rebuilds the items.
    void ClickColumn(FName Column);
    // A choice in the table chooser: shows table Index and rebuilds the items.
    void ChooseGroup(int32 Index);
    // A click on a list item: moves the view to the row's position, selects the row's observation
    // (or the row's own selection key) in the session, keeps the panel on this table and makes the
    // next tick capture. Anything but a statistics item, or a gone session or table, does nothing.
    void ClickItem(UObject* Item);

    // The rows' order, true when A goes first: by the sort column in the sort direction (a value
    // column puts available values first in both directions), then the worst health first, then
    // Label and Key without regard to case.
    bool CompareStatItems(const FRZ_WorldDebugStatRow& A, const FRZ_WorldDebugStatRow& B) const;

    TWeakObjectPtr<URZ_WorldDebugSession> Session;
    TArray<FRZ_WorldDebugStatGroup> Groups;
    TArray<FRZ_WorldDebugHealthCounts> HealthCounts;
    // The current rows' items in display order (reflected: keeps them alive).
    TArray<TObjectPtr<URZ_WorldDebugStatItem>> Items;
    // The same items for the list view.
    TArray<UObject*> ListItems;
    TArray<FName> VisibleColumns;
    // Slate units; only grows while the same table stays shown.
    TMap<FName, float> ColumnWidths;
    // None: unsorted. Besides column ids, "Status" and "Type".
    FName SortColumn;
    uint8 SortDirection = RZWorldDebugStats::Unsorted;
    int32 SelectedIndex = 0;
    int32 ItemsRevision = 0;
    // The id of the table whose items are built (a change resets the sort and the widths).
    FString GroupId;
    // The session's selected key the panel last followed.
    FString FollowKey;
    std::optional<double> StatsCapturedAt;
};

class UMenuAnchor;
class UMMListView;
class URZ_WorldDebugStatEntry;

// The panel widget: its draw function is DrawWorldDebugStatsPanel. The window gives it its state
// (outer: the panel) and syncs that state with the session every frame before the panel draws.
class URZ_WorldDebugStatsPanel : public URZ_WorldDebugEmmsWidget
{
    DECLARE_CLASS(URZ_WorldDebugStatsPanel, URZ_WorldDebugEmmsWidget)

public:
    URZ_WorldDebugStatsPanel() = default;

    void DrawWidget_Implementation() override;
    // The table chooser's menu: a view drawing DrawWorldDebugStatsMenu of the state (reflected).
    UWidget* MakeMenu();
    // The list's item-clicked handler: the state's row click.
    void OnItemClicked(UObject* Item);

    TObjectPtr<URZ_WorldDebugStatsState> State;
    // The list view of the previous frame.
    TObjectPtr<UMMListView> Table;
    // The table for which the list was last scrolled to the top.
    FString LastGroupId;
    // The chooser's anchor of the previous frame; its menu closes after a choice.
    TWeakObjectPtr<UMenuAnchor> Chooser;
};

// One row of the list: the row's status, label and cells, with the row's health evidence as its tip.
class URZ_WorldDebugStatEntry : public UMMWidget, public IUserObjectListEntry
{
    DECLARE_CLASS(URZ_WorldDebugStatEntry, UMMWidget)

public:
    URZ_WorldDebugStatEntry() = default;

    void DrawWidget_Implementation() override;
};

// The panel's frame: the chooser with the shown table's badges, the completeness line, the sortable
// header and the list of rows, then the footer. Nothing without a state.
void DrawWorldDebugStatsPanel(URZ_WorldDebugStatsPanel& Panel);
// The chooser's menu: one button per table with its badges; a click shows that table and closes the
// menu. Nothing once the state is gone.
void DrawWorldDebugStatsMenu(const TWeakObjectPtr<URZ_WorldDebugStatsState>& State);
// One sortable header cell known by "column:" and the column's name: Width wide (fill without one),
// the sort arrow on the sorted column; a click advances the sort.
void DrawWorldDebugStatColumnHeader(URZ_WorldDebugStatsPanel& Panel, FName Column, const FString& Label, float Width, const FString& Tooltip);
// The header row's padding that lines it up with the list's entries as last drawn: left and right
// only, zero without a list or a drawn entry.
FMargin GetWorldDebugStatsHeaderInset(const UMMWidget& Owner, const UMMListView* List);
// The "Incomplete" mark and the health badges of table Index; in panel mode the tips follow the
// shown table.
void DrawWorldDebugStatGroupBadges(URZ_WorldDebugStatsState& State, int32 Index, bool bPanelMode);
// The tip of a table's badge: that table's evidence at Level (the shown table in panel mode).
void DrawWorldDebugGroupHealthTooltip(const TWeakObjectPtr<URZ_WorldDebugStatsState>& State, int32 Index, bool bPanelMode, uint8 Level);
// The tip of a list entry: the health evidence of its row; nothing for another item or a gone entry.
void DrawWorldDebugStatEntryTooltip(const TWeakObjectPtr<URZ_WorldDebugStatEntry>& Entry);
