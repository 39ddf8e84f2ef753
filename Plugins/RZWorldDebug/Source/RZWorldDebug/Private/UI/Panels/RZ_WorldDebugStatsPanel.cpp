/*
 * Shows a session's statistics tables as a sortable list with health badges and tool tips, and
 * ties its rows to the map selection. Sync copies the tables out of the session's frame into the
 * state, and RebuildItems turns the shown table into list items, column widths and a sort order.
 * The panel, its menu and its row entries draw from that state on each pass. Clicks go back to it
 * through ClickColumn, ChooseGroup and ClickItem, which change it and rebuild where needed.
 * Callbacks that run later hold the state or widgets weakly and look up the data afresh.
 */
#include "UI/RZ_WorldDebugStatsPanel.h"

#include "Components/Button.h"
#include "Components/HorizontalBox.h"
#include "Components/MenuAnchor.h"
#include "Components/WrapBox.h"
#include "Containers/Set.h"
#include "MM.h"
#include "MMWidgets.h"
#include "Session/RZ_WorldDebugSession.h"
#include "UI/RZ_WorldDebugPanelBlocks.h"
#include "UObject/ReflectionBuilder.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>

IMPLEMENT_CLASS(URZ_WorldDebugStatItem);
IMPLEMENT_CLASS(URZ_WorldDebugStatsState)
    .Property("Items", &ThisClass::Items, CPF_None);
IMPLEMENT_CLASS(URZ_WorldDebugStatsPanel)
    .Property("State", &ThisClass::State, CPF_None)
    .Property("Table", &ThisClass::Table, CPF_None)
    .Function("MakeMenu", &ThisClass::MakeMenu, FUNC_None);
IMPLEMENT_CLASS(URZ_WorldDebugStatEntry).Implements<UUserObjectListEntry, IUserObjectListEntry>();

double RZWorldDebugStats::GetResizeMinWidth(bool bStatsPanel)
{
    return bStatsPanel ? MinPanelWidth : 140.0;
}

double RZWorldDebugStats::ClampResizeWidth(bool bStatsPanel, double StartWidth, double Delta, double MaxWidth)
{
    const double Least = GetResizeMinWidth(bStatsPanel);
    // The minimum wins over the maximum. With a minimum of 140, a start of 200 and a delta of -100
    // gives 140; a delta of 300 under a maximum of 400 gives 400; a maximum of 100 is itself
    // raised to 140.
    return std::max(std::min(StartWidth + Delta, std::max(MaxWidth, Least)), Least);
}

namespace
{
// The text as UTF-16 code units (stored text is UTF-8; a stray byte stands for itself).
std::u16string StatsPanel_ToUtf16(const FString& Text)
{
    const std::string_view Bytes = Text.View();
    std::u16string Units;
    Units.reserve(Bytes.size());
    for (size_t At = 0; At < Bytes.size();)
    {
        const unsigned char Lead = static_cast<unsigned char>(Bytes[At]);
        // The lead byte's top bits give the sequence length, and a byte that can't lead counts as
        // length 1. For C3 A9 the length is 2, and the payload bits 03 and 29 combine to U+00E9.
        const int Length = Lead < 0x80 ? 1 : (Lead >> 5) == 0x6 ? 2 : (Lead >> 4) == 0xE ? 3 : (Lead >> 3) == 0x1E ? 4 : 1;
        char32_t Point = Length == 1 ? Lead : Length == 2 ? (Lead & 0x1F) : Length == 3 ? (Lead & 0x0F) : (Lead & 0x07);
        // Checked before the following bytes are read, so a sequence cut off at the end of the
        // text never reads past it.
        bool bValid = At + Length <= Bytes.size();
        for (int Index = 1; bValid && Index < Length; ++Index)
        {
            const unsigned char Next = static_cast<unsigned char>(Bytes[At + Index]);
            // A continuation byte has 10 as its top bits; the first one that doesn't ends the
            // loop.
            bValid = (Next & 0xC0) == 0x80;
            Point = (Point << 6) | (Next & 0x3F);
        }
        // Only the lead byte is consumed, so decoding resumes at the very next byte and a broken
        // sequence can't swallow valid text after it.
        if (!bValid)
        {
            Units.push_back(Lead);
            ++At;
            continue;
        }
        // Code points above U+FFFF become a surrogate pair. U+1F600 leaves F600 after the
        // subtraction, which splits into 3D and 200 and yields D83D DE00.
        if (Point >= 0x10000)
        {
            Point -= 0x10000;
            Units.push_back(static_cast<char16_t>(0xD800 + (Point >> 10)));
            Units.push_back(static_cast<char16_t>(0xDC00 + (Point & 0x3FF)));
        }
        else
        {
            Units.push_back(static_cast<char16_t>(Point));
        }
        At += Length;
    }
    return Units;
}

// Ordinal comparison, UTF-16 code unit by code unit (upper case before lower case).
int32 StatsPanel_CompareOrdinal(const FString& A, const FString& B)
{
    const int32 Bytes = A.Compare(B, ESearchCase::CaseSensitive);
    // UTF-8 byte order is code point order, which only differs from code unit order above U+FFFF.
    const auto IsAscii = [](const FString& Text) {
        return std::all_of(Text.View().begin(), Text.View().end(), [](char C) { return static_cast<unsigned char>(C) < 0x80; });
    };
    // If one text is pure ASCII, the first difference has an ASCII value on at least one side, and
    // that sorts below any other byte or unit. Both orders then agree and the conversion can be
    // skipped.
    if (IsAscii(A) || IsAscii(B)) return Bytes;
    // Needed for pairs such as U+FF21 and U+1F600: by code point the first is lower, but by code
    // unit the second is, because its leading surrogate D83D is below FF21.
    const int Units = StatsPanel_ToUtf16(A).compare(StatsPanel_ToUtf16(B));
    return Units < 0 ? -1 : (Units > 0 ? 1 : 0);
}

} // namespace

// Null when SelectedIndex names no table, for example before the first Sync or when a later frame
// has fewer tables. The pointer leads into Groups, so don't keep it across a Sync.
const FRZ_WorldDebugStatGroup* URZ_WorldDebugStatsState::GetShownGroup() const
{
    return Groups.IsValidIndex(SelectedIndex) ? &Groups[SelectedIndex] : nullptr;
}

FRZ_WorldDebugHealthCounts URZ_WorldDebugStatsState::GetHealthCounts(int32 Index) const
{
    // An index outside the tables yields default counts, so callers can pass SelectedIndex without
    // checking it.
    return HealthCounts.IsValidIndex(Index) ? HealthCounts[Index] : FRZ_WorldDebugHealthCounts();
}

void URZ_WorldDebugStatsState::Sync(URZ_WorldDebugSession* InSession)
{
    if (!InSession) return;
    const FRZ_WorldDebugFrame& Frame = InSession->CurrentFrame;
    // True for another session, for the first call, and for a new statistics time. Otherwise the
    // tables already held are kept and nothing is copied.
    const bool bChanged = Session.Get() != InSession || !StatsCapturedAt || *StatsCapturedAt != Frame.StatsCapturedAt;
    Session = InSession;
    if (bChanged)
    {
        // The state works on its own copy of the tables. SelectedIndex stays as it is, so the
        // table now at that position is shown; RebuildItems notices if its Id differs.
        Groups = Frame.Stats;
        StatsCapturedAt = Frame.StatsCapturedAt;
        HealthCounts.Reset();
        HealthCounts.Reserve(Groups.Num());
        // Keeps HealthCounts parallel to Groups, as GetHealthCounts uses the same index for both.
        for (const FRZ_WorldDebugStatGroup& Group : Groups) HealthCounts.Add(FRZ_WorldDebugHealthCounts::Count(Group));
    }

    // A new selection on the map shows the first table that follows the selected observation's layer.
    // Without one, FollowKey stays, so later frames (later tables) try again.
    const FString& Selected = InSession->SelectedKey;
    if (!Selected.Equals(FollowKey, ESearchCase::IgnoreCase))
    {
        // Forgetting the followed key when the selection is cleared lets the same observation be
        // followed again if it is selected later. The shown table does not change.
        if (Selected.IsEmpty()) FollowKey.Empty();
        const FRZ_WorldDebugEntry* Entry = Selected.IsEmpty() ? nullptr : InSession->FindEntry(Selected);
        for (int32 Index = 0; Entry && Index < Groups.Num(); ++Index)
        {
            // Only tables marked to follow the selection qualify, and the first one on the entry's
            // layer wins.
            if (!Groups[Index].bFollowSelection || Groups[Index].Layer != static_cast<int32>(Entry->Layer)) continue;
            FollowKey = Selected;
            SelectedIndex = Index;
            // Covers new data as well as the changed table, so returning here avoids a second
            // rebuild below.
            RebuildItems();
            return;
        }
    }
    if (bChanged) RebuildItems();
}

// Brings the items, visible columns, widths, sort order and list in line with the shown table. It
// has to run after a change to the table, its data or the sorting; with no table the list ends up
// empty.
void URZ_WorldDebugStatsState::RebuildItems()
{
    const FRZ_WorldDebugStatGroup* Table = GetShownGroup();
    const FString Id = Table ? Table->Id : FString();
    // Widths, items and sorting belong to one table's columns and rows, so a different Id drops
    // them. New data under the same Id keeps the user's sort.
    if (!Id.Equals(GroupId, ESearchCase::IgnoreCase))
    {
        GroupId = Id;
        ColumnWidths.Reset();
        Items.Reset();
        SortColumn = NAME_None;
        SortDirection = RZWorldDebugStats::Unsorted;
    }

    // Items are reused by their row's key, so the list keeps its entries, hover and selection.
    TMap<FString, URZ_WorldDebugStatItem*> Previous;
    Previous.Reserve(Items.Num());
    for (URZ_WorldDebugStatItem* Item : Items)
    {
        // When several items share a key only the last stays in the map, so the others are not
        // reused.
        if (Item && Item->Row) Previous.Add(Item->Row->Key, Item);
    }
    Items.Reset();
    VisibleColumns = Table ? FRZ_WorldDebugStatGroup::GetVisibleColumns(*Table) : TArray<FName>();

    if (Table)
    {
        Items.Reserve(Table->Rows.Num());
        for (const FRZ_WorldDebugStatRow& Row : Table->Rows)
        {
            URZ_WorldDebugStatItem* Item = nullptr;
            if (URZ_WorldDebugStatItem** Found = Previous.Find(Row.Key))
            {
                Item = *Found;
                // Two rows with one key: the second gets an item of its own.
                Previous.Remove(Row.Key);
            }
            if (!Item)
            {
                Item = NewObject<URZ_WorldDebugStatItem>(this);
                Item->State = this;
                // Made once per item and overwritten on later rebuilds, so whoever holds the item
                // reads the current values through the same row object.
                Item->Row = std::make_shared<FRZ_WorldDebugStatRow>();
            }
            *Item->Row = Row;
            Items.Add(Item);
        }
        TArray<const FRZ_WorldDebugStatRow*> Measured;
        Measured.Reserve(Table->Rows.Num());
        for (const FRZ_WorldDebugStatRow& Row : Table->Rows) Measured.Add(&Row);
        for (const FName Column : VisibleColumns)
        {
            const FRZ_WorldDebugStatColumn* Definition = Table->GetColumn(Column);
            // The return value is the width this column needs for its label and all of the table's
            // rows.
            const float Needed = PaintWorldDebugStatCell(Definition ? Definition->Label : Column.ToString(), Column, Measured);
            float& Width = ColumnWidths.FindOrAdd(Column);
            // Widths only grow while the same table is shown: a stored 60 stays 60 when the new
            // rows need 48, so columns don't shrink as values change.
            Width = std::max(Width, Needed);
        }
    }

    // Type and status have fixed headers outside VisibleColumns and are exempt. Any other sort
    // column that is no longer visible resets the sorting, since no header would be left to show
    // or change it.
    if (!SortColumn.IsNone() && SortColumn != RZWorldDebugStats::TypeColumn && SortColumn != RZWorldDebugStats::StatusColumn &&
        !VisibleColumns.Contains(SortColumn))
    {
        SortColumn = NAME_None;
        SortDirection = RZWorldDebugStats::Unsorted;
    }
    // Each item was given a row above, so the dereference needs no check. A stable sort keeps the
    // table's own order for rows that compare as equal.
    Items.StableSort([this](const TObjectPtr<URZ_WorldDebugStatItem>& A, const TObjectPtr<URZ_WorldDebugStatItem>& B) {
        return CompareStatItems(*A->Row, *B->Row);
    });

    ListItems.Reset(Items.Num());
    for (URZ_WorldDebugStatItem* Item : Items) ListItems.Add(Item);
    // Goes up with each rebuild, even when the resulting rows are the same.
    ++ItemsRevision;
}

// Says whether A goes before B; equal rows give false both ways, as sorting requires. The sort
// direction applies only to the chosen column, and ties fall through to the fixed order at the
// end.
bool URZ_WorldDebugStatsState::CompareStatItems(const FRZ_WorldDebugStatRow& A, const FRZ_WorldDebugStatRow& B) const
{
    if (SortDirection != RZWorldDebugStats::Unsorted)
    {
        int32 Order = 0;
        if (SortColumn == RZWorldDebugStats::TypeColumn)
        {
            // Case matters in this order, so "Zebra" comes before "apple"; the fallback comparison
            // of labels further down ignores case.
            Order = StatsPanel_CompareOrdinal(A.Label, B.Label);
        }
        else if (SortColumn == RZWorldDebugStats::StatusColumn)
        {
            // Ascending puts the lowest severity rank first, the reverse of the unsorted order.
            Order = A.GetSeverityRank() - B.GetSeverityRank();
        }
        else
        {
            const std::optional<double> ValueA = A.GetNumericValue(SortColumn);
            const std::optional<double> ValueB = B.GetNumericValue(SortColumn);
            // Unknown values go last in both directions.
            if (ValueA.has_value() != ValueB.has_value()) return ValueA.has_value();
            // Two unknown values leave Order at 0, so those rows are arranged by the fallback
            // below.
            if (ValueA && ValueB) Order = *ValueA < *ValueB ? -1 : (*ValueA > *ValueB ? 1 : 0);
        }
        if (Order != 0) return SortDirection == RZWorldDebugStats::Ascending ? Order < 0 : Order > 0;
    }
    // The order without a sort, and the tie-breaker with one: highest severity first, then label,
    // then key.
    if (A.GetSeverityRank() != B.GetSeverityRank()) return A.GetSeverityRank() > B.GetSeverityRank();
    const int32 ByLabel = A.Label.Compare(B.Label, ESearchCase::IgnoreCase);
    if (ByLabel != 0) return ByLabel < 0;
    return A.Key.Compare(B.Key, ESearchCase::IgnoreCase) < 0;
}

// Repeated clicks on one header go from ascending to descending to unsorted; a click on another
// header starts again at ascending.
void URZ_WorldDebugStatsState::ClickColumn(FName Column)
{
    if (Column == SortColumn && SortDirection != RZWorldDebugStats::Unsorted)
    {
        if (SortDirection == RZWorldDebugStats::Ascending)
        {
            SortDirection = RZWorldDebugStats::Descending;
        }
        else
        {
            SortDirection = RZWorldDebugStats::Unsorted;
            // Cleared together with the direction because the header draws its arrow by comparing
            // SortColumn alone.
            SortColumn = NAME_None;
        }
    }
    else
    {
        SortColumn = Column;
        SortDirection = RZWorldDebugStats::Ascending;
    }
    RebuildItems();
}

// The index is not checked here; one that names no table simply shows an empty list. FollowKey is
// untouched, so while it equals the selection, Sync won't move the panel off the chosen table.
void URZ_WorldDebugStatsState::ChooseGroup(int32 Index)
{
    SelectedIndex = Index;
    RebuildItems();
}

void URZ_WorldDebugStatsState::ClickItem(UObject* Item)
{
    const URZ_WorldDebugStatItem* StatItem = Cast<URZ_WorldDebugStatItem>(Item);
    URZ_WorldDebugSession* Target = Session.Get();
    const FRZ_WorldDebugStatGroup* Table = GetShownGroup();
    if (!StatItem || !StatItem->Row || !Target || !Table) return;
    const FRZ_WorldDebugStatRow& Row = *StatItem->Row;
    // Happens before any key is looked up, so a row with a position moves the view even if no
    // observation matches it.
    if (Row.bHasPosition) Target->ViewCenter = FVector2D(Row.Position.X, Row.Position.Y);

    // A row without its own selection key stands for the observation of its object on the table's layer.
    FString Key = Row.SelectionKey;
    if (Key.IsEmpty() && !Row.ObjectPath.IsEmpty())
    {
        for (const FRZ_WorldDebugEntry& Entry : Target->CurrentFrame.Entries)
        {
            if (static_cast<int32>(Entry.Layer) != Table->Layer) continue;
            const UObject* Object = Entry.Object.Get();
            // An entry whose object no longer exists is compared under the path "None".
            const FString Path = Object ? Object->GetPathName() : FString(TEXT("None"));
            if (!Path.Equals(Row.ObjectPath, ESearchCase::IgnoreCase)) continue;
            Key = Entry.Key;
            break;
        }
    }
    // A row without any matching observation still becomes selectable through a key built from the
    // table's Id and the row's key. SelectedKey is read back after this call, so the next Sync
    // finds it equal to FollowKey.
    Target->SelectKey(Key.IsEmpty() ? MakeStatSelectionKey(Table->Id, Row.Key) : Key);
    // The panel stays on this table for its own selection.
    FollowKey = Target->SelectedKey;
    Target->NextCaptureTime = 0.0;
}

namespace
{
const FLinearColor& StatsPanel_LabelText = FRZ_WorldDebugPalette::Text;
const FLinearColor& StatsPanel_DarkFill = FRZ_WorldDebugPalette::DarkFill;
const FLinearColor& StatsPanel_SelectedFill = FRZ_WorldDebugPalette::PopupFill;
// Fully transparent; the fill of a list entry that is neither selected nor hovered.
const FLinearColor StatsPanel_Clear(0.0f, 0.0f, 0.0f, 0.0f);
// The sort arrows of the default font's icon range: up while ascending, down otherwise.
const TCHAR* const StatsPanel_ArrowUp = TEXT("\xEF\x83\x98");
const TCHAR* const StatsPanel_ArrowDown = TEXT("\xEF\x83\x97");
constexpr float StatsPanel_TooltipWrapWidth = 440.0f;

FSlateBrush StatsPanel_Brush(const FLinearColor& Color)
{
    FSlateBrush Brush;
    Brush.TintColor = Color;
    return Brush;
}

// Gives a widget declared in this pass a rich tool tip whose Content is drawn, WrapWidth wide, when it
// opens; nothing while tool-tip content is drawn.
void StatsPanel_AttachTooltip(const UWidget* Widget, const FString& PlainText, TFunction<void()> Content)
{
    UMMWidget* Active = UMMWidget::GetActive();
    // Works only on a widget declared by the currently active one. Without an active widget, or
    // with a null Widget, no tool tip is attached.
    FMMDeclaration* Declaration = Active && Widget ? Active->FindDeclarationMutable(Widget) : nullptr;
    if (!Declaration || IsDrawingWorldDebugTooltip()) return;
    Declaration->ToolTip = PlainText;
    // Content is stored and runs when the tip opens, after the declaring function has returned. It
    // must own what it captures or hold it weakly, never refer to locals.
    Declaration->ToolTipContent = [Content = MoveTemp(Content)] {
        // Marks tool-tip drawing for as long as it lives, which makes the check above refuse tips
        // nested inside this one.
        FRZ_WorldDebugTooltipDrawingScope Drawing;
        UMM::BeginSizeBox(StatsPanel_TooltipWrapWidth, -1.0f);
        UMM::BeginVerticalBox();
        if (Content) Content();
        UMM::End();
    };
}

// The capture states in the order the completeness line lists them, with their colours.
struct FStatsPanel_CaptureState
{
    ERZ_WorldDebugCaptureState State;
    FLinearColor Color;
};
// Array order is display order. A capture state missing from this table gets no count in the line.
const FStatsPanel_CaptureState StatsPanel_CaptureStates[] = {
    {ERZ_WorldDebugCaptureState::Updating, FLinearColor(0.25f, 0.72f, 1.0f, 1.0f)},
    {ERZ_WorldDebugCaptureState::NotRecorded, FLinearColor(0.85f, 0.69f, 0.42f, 1.0f)},
    {ERZ_WorldDebugCaptureState::Unavailable, FLinearColor(0.42f, 0.53f, 0.62f, 1.0f)},
    {ERZ_WorldDebugCaptureState::Unsupported, FLinearColor(0.72f, 0.57f, 0.92f, 1.0f)},
    {ERZ_WorldDebugCaptureState::InvalidData, FLinearColor(1.0f, 0.25f, 0.3f, 1.0f)},
    {ERZ_WorldDebugCaptureState::RequiresPIE, FLinearColor(0.42f, 0.53f, 0.62f, 1.0f)},
    {ERZ_WorldDebugCaptureState::ReportLimit, FLinearColor(0.42f, 0.53f, 0.62f, 1.0f)},
};

// The completeness line: "Waiting", the complete table's label, or per capture state its count.
void StatsPanel_DrawCompleteness(const URZ_WorldDebugStatsState& State)
{
    const FRZ_WorldDebugStatGroup* Table = State.GetShownGroup();
    UMM::Padding(3.0f, 5.0f, 3.0f, 5.0f);
    UWrapBox* Wrap = Cast<UWrapBox>(UMM::BeginWrapBox(TEXT("stats.completeness")));
    if (!Wrap) return;
    Wrap->SetInnerSlotPadding(FVector2D(10.0, 4.0));
    // Only an incomplete table goes on to the counts per state; no table and a complete table each
    // get one line of text.
    if (!Table || Table->bComplete)
    {
        UMM::Text(Table ? FString(Table->GetCompletenessLabel()) : FString(TEXT("Waiting")), 9.0f, RZWorldDebugHealth::SecondaryText, false, true);
        UMM::End();
        return;
    }
    const TWeakObjectPtr<const URZ_WorldDebugStatsState> Weak(&State);
    for (const FStatsPanel_CaptureState& Entry : StatsPanel_CaptureStates)
    {
        int32 Count = 0;
        // Several issues can carry the same state: counts of 2 and 3 show as 5. States that add up
        // to nothing are left out.
        for (const FRZ_WorldDebugCaptureIssue& Issue : Table->CaptureIssues) Count += Issue.State == Entry.State ? Issue.Count : 0;
        if (Count <= 0) continue;
        const uint8 Number = static_cast<uint8>(Entry.State);
        UMMWidget* Active = UMMWidget::GetActive();
        UPanelWidget* Box = Active->OpenPanel(EMMDeclarationKind::HorizontalBox, UHorizontalBox::StaticClass(), FString::Printf(TEXT("capture:%d"), Number));
        if (!Box) continue;
        UMM::Text(GetWorldDebugCaptureStateLabel(Entry.State), 9.0f, Entry.Color, false, true);
        UMM::Padding(6.0f, 0.0f, 6.0f, 0.0f);
        UMM::Text(FString::FromInt(Count), 9.0f, Entry.Color, false, true);
        UMM::End();
        // The details are looked up when the tip opens, so they describe the table shown at that
        // moment, even if another was shown when the tip was attached.
        StatsPanel_AttachTooltip(Box, GetWorldDebugCaptureStateLabel(Entry.State), [Weak, Number] {
            if (const URZ_WorldDebugStatsState* Live = Weak.Get()) DrawWorldDebugCaptureIssues(Live->GetShownGroup(), Number);
        });
    }
    UMM::End();
}
} // namespace

void URZ_WorldDebugStatsPanel::DrawWidget_Implementation()
{
    DrawWorldDebugStatsPanel(*this);
}

// Makes a new view on each call, owned by the panel. It reaches the state weakly, and if that is
// missing or gone the menu draws nothing.
UWidget* URZ_WorldDebugStatsPanel::MakeMenu()
{
    URZ_WorldDebugEmmsView* View = NewObject<URZ_WorldDebugEmmsView>(this);
    View->DrawCallback = [Weak = TWeakObjectPtr<URZ_WorldDebugStatsState>(State.Get())] { DrawWorldDebugStatsMenu(Weak); };
    return View;
}

void URZ_WorldDebugStatsPanel::OnItemClicked(UObject* Item)
{
    if (State) State->ClickItem(Item);
}

// Entries can be narrower than the list, so the header needs the same margins to line up. A list
// drawn from 100 to 500 with an entry from 104 to 488 gives 4 on the left and 12 on the right.
FMargin GetWorldDebugStatsHeaderInset(const UMMWidget& Owner, const UMMListView* List)
{
    const TOptional<FMMDrawnRect> ListRect = List ? Owner.GetDrawnRect(List) : TOptional<FMMDrawnRect>();
    if (!ListRect || ListRect->GetSize().X <= 0.0) return FMargin(0.0f, 0.0f, 0.0f, 0.0f);
    for (const TObjectPtr<UObject>& Item : List->GetListItems())
    {
        const UWidget* Entry = List->GetEntryWidgetFromItem(Item);
        const TOptional<FMMDrawnRect> EntryRect = Entry ? Owner.GetDrawnRect(Entry) : TOptional<FMMDrawnRect>();
        // Items without an entry widget or a drawn rectangle are passed over; the first one that
        // has both decides the inset. If none does, the inset is zero.
        if (!EntryRect || EntryRect->GetSize().X <= 0.0) continue;
        const double Left = std::max(0.0, EntryRect->Min.X - ListRect->Min.X);
        const double Right = std::max(0.0, ListRect->Max.X - EntryRect->Max.X);
        return FMargin(float(Left), 0.0f, float(Right), 0.0f);
    }
    return FMargin(0.0f, 0.0f, 0.0f, 0.0f);
}

void DrawWorldDebugStatColumnHeader(URZ_WorldDebugStatsPanel& Panel, FName Column, const FString& Label, float Width, const FString& Tooltip)
{
    URZ_WorldDebugStatsState* State = Panel.State;
    if (!State) return;
    // A width of zero or less means the header takes the remaining space instead of a fixed size.
    const bool bSized = Width > 0.0f;
    if (bSized) UMM::BeginSizeBox(Width, -1.0f);
    else UMM::Fill(1.0f);
    UButton* Button = UMM::BeginButton(TEXT("column:") + Column.ToString());
    if (!Button) return;
    FButtonStyle Style;
    Style.Normal = StatsPanel_Brush(FLinearColor(0.035f, 0.045f, 0.055f, 1.0f));
    Style.Hovered = StatsPanel_Brush(FLinearColor(0.065f, 0.085f, 0.1f, 1.0f));
    Style.Pressed = StatsPanel_Brush(FLinearColor(0.019f, 0.029f, 0.042f, 1.0f));
    Button->SetStyle(Style);
    UMM::Padding(2.0f, 3.0f, 2.0f, 3.0f);
    UMM::HAlign(Column == RZWorldDebugStats::TypeColumn ? EHorizontalAlignment::HAlign_Fill : EHorizontalAlignment::HAlign_Center);
    UMM::BeginHorizontalBox();
    UMM::Fill(1.0f);
    UMM::VAlign(EVerticalAlignment::VAlign_Center);
    UMM::Text(Label, 8.0f, RZWorldDebugHealth::SecondaryText, false, false);
    UMM::TextOverflow(2, false);
    // SortColumn is empty while unsorted, so no header gets an arrow then.
    if (Column == State->SortColumn)
    {
        UMM::Padding(3.0f, 0.0f, 0.0f, 0.0f);
        UMM::VAlign(EVerticalAlignment::VAlign_Center);
        UMM::Text(State->SortDirection == RZWorldDebugStats::Ascending ? StatsPanel_ArrowUp : StatsPanel_ArrowDown, 8.0f, RZWorldDebugHealth::MutedText, false,
                  false);
    }
    UMM::End();
    UMM::End();
    // The status header has an empty label, so its tip is headed "Health".
    SetWorldDebugTooltip(Button, Label.IsEmpty() ? FString(TEXT("Health")) : Label, Tooltip);
    // Rebuilds the items at once. The panel draws its list after the headers, so the new order
    // already appears in the same pass.
    if (UMM::WasClicked(Button)) State->ClickColumn(Column);
}

void DrawWorldDebugGroupHealthTooltip(const TWeakObjectPtr<URZ_WorldDebugStatsState>& State, int32 Index, bool bPanelMode, uint8 Level)
{
    const URZ_WorldDebugStatsState* Live = State.Get();
    if (!Live) return;
    // In the panel, the tip follows whatever table is shown when it is drawn. In the menu, each
    // line stays with its own index.
    const int32 Table = bPanelMode ? Live->SelectedIndex : Index;
    FRZ_WorldDebugHealthScope Scope;
    Scope.Index = Table;
    Scope.bSingleTable = true;
    DrawWorldDebugHealthLevelDetails(Live->Groups, Live->GetHealthCounts(Table), Scope, Level);
}

// Used both by the chooser button and by each menu line; bPanelMode tells the tool tips whether to
// follow the shown table or keep to Index.
void DrawWorldDebugStatGroupBadges(URZ_WorldDebugStatsState& State, int32 Index, bool bPanelMode)
{
    UMM::AutoSize();
    UMM::VAlign(EVerticalAlignment::VAlign_Center);
    if (!UMM::BeginHorizontalBox()) return;
    const TWeakObjectPtr<URZ_WorldDebugStatsState> Weak(&State);
    // An index without a table gets no mark, only the badges for default counts.
    if (State.Groups.IsValidIndex(Index) && !State.Groups[Index].bComplete)
    {
        UMM::Padding(4.0f, 0.0f, 4.0f, 0.0f);
        UMM::VAlign(EVerticalAlignment::VAlign_Center);
        UTextBlock* Mark = UMM::Text(TEXT("Incomplete"), 8.0f, RZWorldDebugHealth::SecondaryText, false, false);
        StatsPanel_AttachTooltip(Mark, TEXT("Incomplete"), [Weak, Index, bPanelMode] {
            const URZ_WorldDebugStatsState* Live = Weak.Get();
            if (!Live) return;
            const int32 Table = bPanelMode ? Live->SelectedIndex : Index;
            DrawWorldDebugCaptureIssues(Live->Groups.IsValidIndex(Table) ? &Live->Groups[Table] : nullptr, 0);
        });
    }
    UMM::VAlign(EVerticalAlignment::VAlign_Center);
    DrawWorldDebugHealthBadges(
        State.GetHealthCounts(Index), [Weak, Index, bPanelMode](uint8 Level) { DrawWorldDebugGroupHealthTooltip(Weak, Index, bPanelMode, Level); }, true);
    UMM::End();
}

void DrawWorldDebugStatsMenu(const TWeakObjectPtr<URZ_WorldDebugStatsState>& State)
{
    URZ_WorldDebugStatsState* Live = State.Get();
    if (!Live) return;
    UMM::BeginSizeBox(460.0f, -1.0f);
    UMM::BeginBorder(StatsPanel_DarkFill);
    UMM::PaddingUniform(4.0f);
    UMM::BeginVerticalBox();
    // The click is remembered and acted on after the loop, because ChooseGroup changes
    // SelectedIndex, which the loop compares against, and the boxes should be closed first.
    int32 Chosen = INDEX_NONE;
    for (int32 Index = 0; Index < Live->Groups.Num(); ++Index)
    {
        const bool bShown = Index == Live->SelectedIndex;
        UMM::PaddingUniform(2.0f);
        UButton* Button = UMM::BeginButton(Live->Groups[Index].Id);
        if (!Button) continue;
        FButtonStyle Style = MakeWorldDebugButtonStyle(bShown);
        Style.Normal = StatsPanel_Brush(bShown ? StatsPanel_SelectedFill : StatsPanel_DarkFill);
        Button->SetStyle(Style);
        UMM::HAlign(EHorizontalAlignment::HAlign_Fill);
        UMM::VAlign(EVerticalAlignment::VAlign_Center);
        UMM::Padding(8.0f, 4.0f, 8.0f, 4.0f);
        UMM::BeginHorizontalBox();
        UMM::Fill(1.0f);
        UMM::VAlign(EVerticalAlignment::VAlign_Center);
        UMM::Padding(0.0f, 0.0f, 12.0f, 0.0f);
        UMM::Text(Live->Groups[Index].Label, 9.0f, StatsPanel_LabelText, false, false);
        UMM::TextOverflow(2, false);
        DrawWorldDebugStatGroupBadges(*Live, Index, false);
        UMM::End();
        UMM::End();
        if (UMM::WasClicked(Button)) Chosen = Index;
    }
    UMM::End();
    if (Chosen == INDEX_NONE) return;
    Live->ChooseGroup(Chosen);
    // The choice closes the menu.
    if (URZ_WorldDebugStatsPanel* Panel = Cast<URZ_WorldDebugStatsPanel>(Live->GetOuter()))
    {
        if (UMenuAnchor* Anchor = Panel->Chooser.Get()) Anchor->Close();
    }
}

void DrawWorldDebugStatsPanel(URZ_WorldDebugStatsPanel& Panel)
{
    URZ_WorldDebugStatsState* State = Panel.State;
    if (!State) return;
    const FRZ_WorldDebugStatGroup* Table = State->GetShownGroup();

    // The chooser: the shown table and its badges; a click opens the menu of tables.
    if (UMenuAnchor* Anchor = UMM::BeginMenuAnchor(TEXT("stats.chooser")))
    {
        // Bound only if the anchor has no callback yet, so later passes leave it alone.
        if (!Anchor->OnGetUserMenuContent)
        {
            Anchor->OnGetUserMenuContent = [Weak = TWeakObjectPtr<URZ_WorldDebugStatsPanel>(&Panel)]() -> UWidget* {
                URZ_WorldDebugStatsPanel* Owner = Weak.Get();
                return Owner ? Owner->MakeMenu() : nullptr;
            };
        }
        // Kept so that DrawWorldDebugStatsMenu can close the menu after a choice.
        Panel.Chooser = Anchor;
        UButton* Button = UMM::BeginButton(TEXT("stats.chooser.button"));
        if (Button) Button->SetStyle(MakeWorldDebugButtonStyle(false));
        UMM::BeginHorizontalBox();
        UMM::Fill(1.0f);
        UMM::VAlign(EVerticalAlignment::VAlign_Center);
        UMM::Padding(0.0f, 0.0f, 8.0f, 0.0f);
        UMM::Text(Table ? Table->Label : FString(TEXT("Choose statistics")), 9.0f, StatsPanel_LabelText, false, false);
        UMM::TextOverflow(2, false);
        DrawWorldDebugStatGroupBadges(*State, State->SelectedIndex, true);
        UMM::End();
        // The button's End depends on the button having been opened; an unmatched one would close
        // the wrong container. The End after it closes the anchor.
        if (Button) UMM::End();
        UMM::End();
        if (Button && UMM::WasClicked(Button)) Anchor->ToggleOpen(true);
    }

    StatsPanel_DrawCompleteness(*State);

    // The header row, lined up with the list's entries as last drawn.
    const FMargin Inset = GetWorldDebugStatsHeaderInset(Panel, Panel.Table);
    UMM::Padding(Inset.Left, 0.0f, Inset.Right, 0.0f);
    UMM::BeginHorizontalBox();
    DrawWorldDebugStatColumnHeader(Panel, RZWorldDebugStats::StatusColumn, FString(), 20.0f, TEXT("Sort by health"));
    DrawWorldDebugStatColumnHeader(Panel, RZWorldDebugStats::TypeColumn, TEXT("Type"), 0.0f, Table ? Table->Scope : FString());
    // A header click rebuilds the items: the columns are read afresh for each cell.
    const TArray<FName> Columns = State->VisibleColumns;
    for (const FName Column : Columns)
    {
        const FRZ_WorldDebugStatGroup* Shown = State->GetShownGroup();
        const FRZ_WorldDebugStatColumn* Definition = Shown ? Shown->GetColumn(Column) : nullptr;
        // A column without a stored width passes 0, which makes its header fill the free space.
        const float* Width = State->ColumnWidths.Find(Column);
        DrawWorldDebugStatColumnHeader(Panel, Column, Definition ? Definition->Label : Column.ToString(), Width ? *Width : 0.0f,
                                       Definition ? Definition->HelpText : FString());
    }
    UMM::End();

    UMM::Fill(1.0f);
    UMMListView* List = UMM::ListView(TEXT("stats.rows"), State->ListItems, URZ_WorldDebugStatEntry::StaticClass());
    // The click handler is bound only when the list widget is a new one. Panel.Table also serves
    // the header inset and the entries' selection check.
    if (List && List != Panel.Table)
    {
        Panel.Table = List;
        List->OnItemClicked = [Weak = TWeakObjectPtr<URZ_WorldDebugStatsPanel>(&Panel)](UObject* Item) {
            if (URZ_WorldDebugStatsPanel* Owner = Weak.Get()) Owner->OnItemClicked(Item);
        };
    }
    // Scrolls up only when another table is shown, so new data or a changed sort keeps the user's
    // place in the list.
    if (List && !Panel.LastGroupId.Equals(State->GroupId, ESearchCase::IgnoreCase))
    {
        Panel.LastGroupId = State->GroupId;
        List->ScrollToTop();
    }

    UMM::Padding(0.0f, 3.0f, 0.0f, 3.0f);
    DrawWorldDebugLabelRow(TEXT("Click: inspect. Hover: details. Headers: sort. '-' = unknown."), 9.0f, RZWorldDebugHealth::MutedText);
}

void DrawWorldDebugStatEntryTooltip(const TWeakObjectPtr<URZ_WorldDebugStatEntry>& Entry)
{
    const URZ_WorldDebugStatEntry* Live = Entry.Get();
    // Asks the entry for its item when the tip is drawn, because a list view may reuse an entry
    // widget for another item.
    const URZ_WorldDebugStatItem* Item = Live ? Cast<URZ_WorldDebugStatItem>(Live->GetListItemObject()) : nullptr;
    if (Item && Item->Row) DrawWorldDebugHealthEvidence(*Item->Row);
}

void URZ_WorldDebugStatEntry::DrawWidget_Implementation()
{
    const URZ_WorldDebugStatItem* Item = Cast<URZ_WorldDebugStatItem>(GetListItemObject());
    const URZ_WorldDebugStatsState* State = Item ? Item->State.Get() : nullptr;
    if (!State || !Item->Row) return;
    // Selected and hovered as the panel's list last showed this entry.
    const URZ_WorldDebugStatsPanel* Panel = Cast<URZ_WorldDebugStatsPanel>(State->GetOuter());
    // Selection lives in the panel's list, which is reached through the state's outer. Without a
    // panel, the row draws as neither selected nor hovered.
    const bool bSelected = Panel && Panel->Table && Panel->Table->GetSelectedItem() == Item;
    bool bHovered = false;
    if (const TOptional<FMMDrawnRect> Rect = Panel ? Panel->GetDrawnRect(this) : TOptional<FMMDrawnRect>(); Rect && ImGui::GetCurrentContext())
    {
        // Passing false tests the whole rectangle without cutting it to ImGui's current clip
        // rectangle. The context check above is needed because this call reads the mouse from that
        // context.
        bHovered = ImGui::IsMouseHoveringRect(ImVec2(float(Rect->Min.X), float(Rect->Min.Y)), ImVec2(float(Rect->Max.X), float(Rect->Max.Y)), false);
    }
    // Selected takes precedence over hovered; both use the same colour, at 0.16 and 0.06 opacity.
    const FLinearColor Fill = bSelected ? FLinearColor(0.28f, 0.84f, 1.0f, 0.16f) : bHovered ? FLinearColor(0.28f, 0.84f, 1.0f, 0.06f) : StatsPanel_Clear;
    UPanelWidget* Border = UMM::BeginBorder(Fill);
    // Takes the same columns and widths that the headers read, which keeps the cells under their
    // headers.
    DrawWorldDebugStatRowStatus(*Item->Row, State->VisibleColumns, State->ColumnWidths);
    StatsPanel_AttachTooltip(Border, Item->Row->Label, [Weak = TWeakObjectPtr<URZ_WorldDebugStatEntry>(this)] { DrawWorldDebugStatEntryTooltip(Weak); });
}
