#include "UI/RZ_WorldDebugStatsPanel.h"

#include "Containers/Set.h"
#include "MM.h"
#include "Session/RZ_WorldDebugSession.h"
#include "UObject/ReflectionBuilder.h"

#include <algorithm>
#include <cmath>
#include <string>

IMPLEMENT_CLASS(URZ_WorldDebugStatItem);
IMPLEMENT_CLASS(URZ_WorldDebugStatsState)
    .Property("Items", &ThisClass::Items, CPF_None);

double RZWorldDebugStats::GetResizeMinWidth(bool bStatsPanel)
{
    return bStatsPanel ? MinPanelWidth : 140.0;
}

double RZWorldDebugStats::ClampResizeWidth(bool bStatsPanel, double StartWidth, double Delta, double MaxWidth)
{
    const double Least = GetResizeMinWidth(bStatsPanel);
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
        const int Length = Lead < 0x80 ? 1 : (Lead >> 5) == 0x6 ? 2 : (Lead >> 4) == 0xE ? 3 : (Lead >> 3) == 0x1E ? 4 : 1;
        char32_t Point = Length == 1 ? Lead : Length == 2 ? (Lead & 0x1F) : Length == 3 ? (Lead & 0x0F) : (Lead & 0x07);
        bool bValid = At + Length <= Bytes.size();
        for (int Index = 1; bValid && Index < Length; ++Index)
        {
            const unsigned char Next = static_cast<unsigned char>(Bytes[At + Index]);
            bValid = (Next & 0xC0) == 0x80;
            Point = (Point << 6) | (Next & 0x3F);
        }
        if (!bValid)
        {
            Units.push_back(Lead);
            ++At;
            continue;
        }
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
    if (IsAscii(A) || IsAscii(B)) return Bytes;
    const int Units = StatsPanel_ToUtf16(A).compare(StatsPanel_ToUtf16(B));
    return Units < 0 ? -1 : (Units > 0 ? 1 : 0);
}

// The width a column needs: its label at size 8 plus 16, each distinct value text (case ignored) in
// bold at size 10 plus 12; the largest, rounded up.
float StatsPanel_MeasureColumn(const FString& Label, FName Column, const TArray<FRZ_WorldDebugStatRow>& Rows)
{
    float Width = static_cast<float>(UMM::MeasureText(Label, 8.0f, false).X) + 16.0f;
    TSet<FString> Seen;
    Seen.Reserve(Rows.Num());
    for (const FRZ_WorldDebugStatRow& Row : Rows)
    {
        FString Value = Row.FormatValue(Column);
        bool bAlreadySeen = false;
        Seen.Add(Value, &bAlreadySeen);
        if (!bAlreadySeen) Width = std::max(Width, static_cast<float>(UMM::MeasureText(Value, 10.0f, true).X) + 12.0f);
    }
    return std::ceil(Width);
}
} // namespace

const FRZ_WorldDebugStatGroup* URZ_WorldDebugStatsState::GetShownGroup() const
{
    return Groups.IsValidIndex(SelectedIndex) ? &Groups[SelectedIndex] : nullptr;
}

FRZ_WorldDebugHealthCounts URZ_WorldDebugStatsState::GetHealthCounts(int32 Index) const
{
    return HealthCounts.IsValidIndex(Index) ? HealthCounts[Index] : FRZ_WorldDebugHealthCounts();
}

void URZ_WorldDebugStatsState::Sync(URZ_WorldDebugSession* InSession)
{
    if (!InSession) return;
    const FRZ_WorldDebugFrame& Frame = InSession->Frame;
    const bool bChanged = Session.Get() != InSession || !StatsCapturedAt || *StatsCapturedAt != Frame.StatsCapturedAt;
    Session = InSession;
    if (bChanged)
    {
        Groups = Frame.Stats;
        StatsCapturedAt = Frame.StatsCapturedAt;
        HealthCounts.Reset();
        HealthCounts.Reserve(Groups.Num());
        for (const FRZ_WorldDebugStatGroup& Group : Groups) HealthCounts.Add(FRZ_WorldDebugHealthCounts::Count(Group));
    }

    // A new selection on the map shows the first table that follows the selected observation's layer.
    // Without one, FollowKey stays, so later frames (later tables) try again.
    const FString& Selected = InSession->SelectedKey;
    if (!Selected.Equals(FollowKey, ESearchCase::IgnoreCase))
    {
        if (Selected.IsEmpty()) FollowKey.Empty();
        const FRZ_WorldDebugEntry* Entry = Selected.IsEmpty() ? nullptr : InSession->FindEntry(Selected);
        for (int32 Index = 0; Entry && Index < Groups.Num(); ++Index)
        {
            if (!Groups[Index].bFollowSelection || Groups[Index].Layer != static_cast<int32>(Entry->Layer)) continue;
            FollowKey = Selected;
            SelectedIndex = Index;
            RebuildItems();
            return;
        }
    }
    if (bChanged) RebuildItems();
}

void URZ_WorldDebugStatsState::RebuildItems()
{
    const FRZ_WorldDebugStatGroup* Table = GetShownGroup();
    const FString Id = Table ? Table->Id : FString();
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
                Item->Row = std::make_shared<FRZ_WorldDebugStatRow>();
            }
            *Item->Row = Row;
            Items.Add(Item);
        }
        for (const FName Column : VisibleColumns)
        {
            const FRZ_WorldDebugStatColumn* Definition = Table->GetColumn(Column);
            const float Measured = StatsPanel_MeasureColumn(Definition ? Definition->Label : Column.ToString(), Column, Table->Rows);
            float& Width = ColumnWidths.FindOrAdd(Column);
            Width = std::max(Width, Measured);
        }
    }

    if (!SortColumn.IsNone() && SortColumn != RZWorldDebugStats::TypeColumn && SortColumn != RZWorldDebugStats::StatusColumn &&
        !VisibleColumns.Contains(SortColumn))
    {
        SortColumn = NAME_None;
        SortDirection = RZWorldDebugStats::Unsorted;
    }
    Items.StableSort([this](const TObjectPtr<URZ_WorldDebugStatItem>& A, const TObjectPtr<URZ_WorldDebugStatItem>& B) {
        return CompareStatItems(*A->Row, *B->Row);
    });

    ListItems.Reset(Items.Num());
    for (URZ_WorldDebugStatItem* Item : Items) ListItems.Add(Item);
    ++ItemsRevision;
}

bool URZ_WorldDebugStatsState::CompareStatItems(const FRZ_WorldDebugStatRow& A, const FRZ_WorldDebugStatRow& B) const
{
    if (SortDirection != RZWorldDebugStats::Unsorted)
    {
        int32 Order = 0;
        if (SortColumn == RZWorldDebugStats::TypeColumn)
        {
            Order = StatsPanel_CompareOrdinal(A.Label, B.Label);
        }
        else if (SortColumn == RZWorldDebugStats::StatusColumn)
        {
            Order = A.GetSeverityRank() - B.GetSeverityRank();
        }
        else
        {
            const std::optional<double> ValueA = A.GetNumericValue(SortColumn);
            const std::optional<double> ValueB = B.GetNumericValue(SortColumn);
            // Unknown values go last in both directions.
            if (ValueA.has_value() != ValueB.has_value()) return ValueA.has_value();
            if (ValueA && ValueB) Order = *ValueA < *ValueB ? -1 : (*ValueA > *ValueB ? 1 : 0);
        }
        if (Order != 0) return SortDirection == RZWorldDebugStats::Ascending ? Order < 0 : Order > 0;
    }
    if (A.GetSeverityRank() != B.GetSeverityRank()) return A.GetSeverityRank() > B.GetSeverityRank();
    const int32 ByLabel = A.Label.Compare(B.Label, ESearchCase::IgnoreCase);
    if (ByLabel != 0) return ByLabel < 0;
    return A.Key.Compare(B.Key, ESearchCase::IgnoreCase) < 0;
}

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
    if (Row.bHasPosition) Target->ViewCenter = FVector2D(Row.Position.X, Row.Position.Y);

    // A row without its own selection key stands for the observation of its object on the table's layer.
    FString Key = Row.SelectionKey;
    if (Key.IsEmpty() && !Row.ObjectPath.IsEmpty())
    {
        for (const FRZ_WorldDebugEntry& Entry : Target->Frame.Entries)
        {
            if (static_cast<int32>(Entry.Layer) != Table->Layer) continue;
            const UObject* Object = Entry.Object.Get();
            const FString Path = Object ? Object->GetPathName() : FString(TEXT("None"));
            if (!Path.Equals(Row.ObjectPath, ESearchCase::IgnoreCase)) continue;
            Key = Entry.Key;
            break;
        }
    }
    Target->SelectKey(Key.IsEmpty() ? MakeStatSelectionKey(Table->Id, Row.Key) : Key);
    // The panel stays on this table for its own selection.
    FollowKey = Target->SelectedKey;
    Target->NextCaptureTime = 0.0;
}
