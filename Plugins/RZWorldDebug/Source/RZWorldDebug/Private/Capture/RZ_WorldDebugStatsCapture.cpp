#include "Capture/RZ_WorldDebugStatsCapture.h"

#include "Capture/RZ_WorldDebugCapture.h"
#include "Capture/RZ_WorldDebugServices.h"
#include "Engine/World.h"
#include "Model/RZ_WorldDebugStatDefinitions.h"
#include "Model/RZ_WorldDebugTypes.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "UObject/UObjectGlobals.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_CLASS(URZ_WorldDebugStatsCapture);

namespace
{
// Least time between two rebuilds; frames captured sooner get the tables of the last one.
constexpr double RebuildInterval = 1.0;
// Half the side of the square that Rebuild captures. It is huge but finite, since the centre of a
// box from minus to plus infinity would be NaN.
constexpr double UnboundedExtent = 1e15;
// A selected key is at most as long as the transport lets a peer's key be.
constexpr int32 MaxSelectedKeyChars = 2048;

// NaN and both infinities fail the test, and one bad component is enough.
bool IsFinitePosition(const FVector& V)
{
    return std::isfinite(V.X) && std::isfinite(V.Y) && std::isfinite(V.Z);
}

// Counts the observations of one rebuild into the layer tables; keeps none of them.
struct FRecordCounter
{
    // Points to the array and not to a table in it, so the array may still grow while Rebuild
    // registers the tables. It must be set before the first Count.
    TArray<FRZ_WorldDebugStatGroup>* Tables = nullptr;
    // Layer to the position of its counted table in Tables; INDEX_NONE for none.
    std::array<int32, RZWorldDebug::LayerCount> LayerTables;
    // "<layer>:<key>" of the observations counted (case ignored).
    TSet<FString> Counted;
    // Row key to position in the table's Rows, per layer. The positions hold only while rows are
    // appended, so sorting waits until counting is over.
    std::array<TMap<FString, int32>, RZWorldDebug::LayerCount> RowIndex;

    // Zero is a valid table position, so a slot without a table needs INDEX_NONE.
    FRecordCounter() { LayerTables.fill(INDEX_NONE); }

    // Adds one observation to the row it belongs to and creates the row on first sight. An
    // observation whose layer has no table, whose table has no state columns, or whose key was
    // already counted in that layer changes nothing.
    void Count(FRZ_WorldDebugEntry&& Entry)
    {
        // The cast to uint8 rules out negative slots, so the upper bound is the only one to test.
        const int32 Slot = static_cast<uint8>(Entry.Layer);
        if (Slot >= RZWorldDebug::LayerCount || LayerTables[Slot] == INDEX_NONE) return;
        FRZ_WorldDebugStatGroup& Table = (*Tables)[LayerTables[Slot]];
        if (Table.StateColumns.IsEmpty()) return;
        // The layer prefix lets one key count once in each layer: key "a" becomes "3:a" in layer 3
        // and "4:a" in layer 4. When a hook and a provider both report "a" in layer 3, the first
        // report wins.
        FString CountedKey = FString::Printf(TEXT("%d:"), Slot) + Entry.Key;
        if (Counted.Contains(CountedKey)) return;
        Counted.Add(MoveTemp(CountedKey));

        const UObject* Object = Entry.Object.Get();
        FString RowKey;
        FString RowLabel;
        // An explicit row key goes first, then the label, then the object's class. Class rows are
        // keyed by path and labelled by short name, so two classes with the same name in different
        // packages get two rows.
        if (!Entry.StatsRowKey.IsEmpty())
        {
            RowKey = Entry.StatsRowKey;
            RowLabel = Entry.Label;
        }
        else if (Table.bRowsByLabel || !Object)
        {
            RowKey = RowLabel = Entry.Label;
        }
        else
        {
            RowKey = Object->GetClass()->GetPathName();
            RowLabel = Object->GetClass()->GetName();
        }
        int32 RowPosition = INDEX_NONE;
        if (const int32* Found = RowIndex[Slot].Find(RowKey))
        {
            RowPosition = *Found;
        }
        else
        {
            RowPosition = Table.Rows.Num();
            Table.AddRow(RowKey, RowLabel);
            RowIndex[Slot].Add(RowKey, RowPosition);
        }
        FRZ_WorldDebugStatRow& Row = Table.Rows[RowPosition];
        // The first record with a key stands for the whole row: selecting that record's key also
        // finds the row, and the row takes its object and position.
        if (Row.SelectionKey.IsEmpty())
        {
            Row.SelectionKey = Entry.Key;
            Row.ObjectPath = Object ? Object->GetPathName() : FString(TEXT("None"));
            Row.Position = Entry.Position;
            Row.bHasPosition = Entry.bHasPosition;
        }
        // State columns go by position: total, active, pending. A table with fewer columns yields
        // NAME_None for the rest, and those counts are skipped.
        const TArray<FName>& Columns = Table.StateColumns;
        Row.AddCount(Columns[0], 1);
        const FName ActiveColumn = Columns.IsValidIndex(1) ? Columns[1] : NAME_None;
        const FName PendingColumn = Columns.IsValidIndex(2) ? Columns[2] : NAME_None;
        // A record with an unavailable state still counts in the total, but the active and pending
        // values are cleared, as a partial number would look complete. Later records add to those
        // columns only where HasValue still holds.
        if (!Entry.UnavailableNote.IsEmpty())
        {
            Table.AddCaptureIssue(Entry.UnavailableNote, ERZ_WorldDebugCaptureState::Unavailable, 1, TEXT("records"), Entry.Key, FString(), Entry.Label);
            if (!ActiveColumn.IsNone()) Row.ClearValue(ActiveColumn);
            if (!PendingColumn.IsNone()) Row.ClearValue(PendingColumn);
            Row.Note = Entry.UnavailableNote;
        }
        else
        {
            if (!ActiveColumn.IsNone() && Row.HasValue(ActiveColumn))
            {
                // An explicit StatsActive overrules the state: a Present record with StatsActive
                // false is not counted as active.
                const bool bActive = Entry.StatsActive.has_value() ? *Entry.StatsActive : Entry.State == ERZ_WorldDebugState::Present;
                if (bActive) Row.AddCount(ActiveColumn, 1);
            }
            if (!PendingColumn.IsNone() && Row.HasValue(PendingColumn) &&
                (Entry.State == ERZ_WorldDebugState::Pending || Entry.State == ERZ_WorldDebugState::Generating))
            {
                Row.AddCount(PendingColumn, 1);
            }
            if (!Entry.ContentSummary.IsEmpty() && Row.Note.IsEmpty()) Row.Note = Entry.ContentSummary;
            if (Entry.State == ERZ_WorldDebugState::Unknown)
            {
                // Unchecked is set only on a row without findings, so it does not replace the
                // severity a finding gave.
                if (Row.Findings.IsEmpty()) Row.Severity = static_cast<uint8>(ERZ_WorldDebugHealth::Unchecked);
                Row.Note = Entry.ContentSummary.IsEmpty() ? FString(TEXT("Records counted; their live state is unavailable from the provider."))
                                                          : Entry.ContentSummary;
            }
        }
        for (const FName RuleId : Entry.RuleIds) Row.AddFindingForRule(RuleId);
    }
};

// Worst severity first, then by label without regard to case. The sort is stable, so rows equal in
// both keep the order in which they were added.
void SortRows(FRZ_WorldDebugStatGroup& Table)
{
    std::stable_sort(Table.Rows.GetData(), Table.Rows.GetData() + Table.Rows.Num(), [](const FRZ_WorldDebugStatRow& A, const FRZ_WorldDebugStatRow& B) {
        const int32 RankA = A.GetSeverityRank();
        const int32 RankB = B.GetSeverityRank();
        if (RankA != RankB) return RankA > RankB;
        return A.Label.Compare(B.Label, ESearchCase::IgnoreCase) < 0;
    });
}

void RecordRequiresPIE(FRZ_WorldDebugStatGroup& Table, const UWorld* World)
{
    Table.AddCaptureIssue(TEXT("Runtime records require PIE."), ERZ_WorldDebugCaptureState::RequiresPIE, 1, TEXT("tables"), World->GetPathName(),
                          FString(), Table.Label);
}

// The observation standing for a selected statistics row.
FRZ_WorldDebugEntry MakeRowEntry(const FRZ_WorldDebugStatGroup& Table, const FRZ_WorldDebugStatRow& Row, const FString& SelectedKey)
{
    FRZ_WorldDebugEntry Entry;
    // The entry takes the key as it was selected, not the row's own, so that a search of the frame
    // for the selection finds it.
    Entry.Key = SelectedKey;
    Entry.Label = Row.Label;
    Entry.Layer = static_cast<ERZ_WorldDebugLayer>(Table.Layer);
    Entry.bStatsSummary = true;
    Entry.bHasPosition = false;
    // Warning falls under the default and shows as Present; the severity of the evidence fact
    // below is what sets it apart.
    switch (static_cast<ERZ_WorldDebugHealth>(Row.Severity))
    {
    case ERZ_WorldDebugHealth::Error: Entry.State = ERZ_WorldDebugState::Different; break;
    case ERZ_WorldDebugHealth::Unchecked: Entry.State = ERZ_WorldDebugState::Unknown; break;
    default: Entry.State = ERZ_WorldDebugState::Present; break;
    }
    // Only objects already loaded are looked up (a selected key may come from a peer), and only by
    // a path no longer than a key may be.
    const FString& Path = Row.ObjectPath.IsEmpty() ? Row.Key : Row.ObjectPath;
    // Rows filled by the counter carry an object path, "None" where there was no object; the fall
    // back to the row key serves rows that have no path.
    if (!Path.IsEmpty() && Path.Len() <= MaxSelectedKeyChars) Entry.Object = StaticFindObject(nullptr, nullptr, *Path);

    Entry.AddFact(TEXT("Stats scope"), Table.Scope);
    if (!Table.bComplete) Entry.AddFact(TEXT("Incomplete capture"), Table.DescribeCompleteness());
    // The reference points into Facts and may dangle once another fact is added, so the severity
    // is set before the next AddFact.
    FRZ_WorldDebugFact& Evidence = Entry.Facts.Emplace_GetRef(TEXT("Health evidence"), Row.DescribeHealthEvidence());
    Evidence.Severity = Row.Severity == static_cast<uint8>(ERZ_WorldDebugHealth::Error)     ? ERZ_WorldDebugSeverity::Error
                        : Row.Severity == static_cast<uint8>(ERZ_WorldDebugHealth::Warning) ? ERZ_WorldDebugSeverity::Warning
                                                                                           : ERZ_WorldDebugSeverity::Normal;
    for (const FRZ_WorldDebugStatColumn& Column : Table.Columns) Entry.AddFact(Column.Label, Row.FormatValue(Column.Id));
    TArray<FString> Lines;
    // Each line of the note that is not empty becomes a fact of its own.
    Row.Note.ParseIntoArrayLines(Lines, true);
    for (const FString& Line : Lines) Entry.AddFact(Line);
    Entry.AddFact(TEXT("Source identity"), Row.Key);
    if (!Row.ObjectPath.IsEmpty() && !Row.ObjectPath.Equals(Row.Key, ESearchCase::IgnoreCase)) Entry.AddFact(TEXT("Object"), Row.ObjectPath);
    return Entry;
}
}

URZ_WorldDebugStatsCapture::~URZ_WorldDebugStatsCapture() = default;

// Game worlds, PIE among them, and the editor's main world get an instance; editor preview and
// inactive worlds do not.
bool URZ_WorldDebugStatsCapture::ShouldCreateSubsystem(UObject* Outer) const
{
    if (!IsWorldDebugEnabled() || !Outer) return false;
    const UWorld* World = Outer->GetWorld();
    return World && (World->IsGameWorld() || World->WorldType == EWorldType::Editor);
}

void URZ_WorldDebugStatsCapture::CaptureStats(FRZ_WorldDebugFrame& Frame)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_Stats");
    const double Now = WorldDebugNow();
    // Zero means never built. After a rebuild at 10.0, a frame at 10.6 reuses the tables and one
    // at 11.0 rebuilds them.
    if (Frame.Query.bStats && (LastStatsTime == 0.0 || Now - LastStatsTime >= RebuildInterval))
    {
        Rebuild(Frame);
        LastStatsTime = Now;
    }
    // Also done for frames that did not ask for statistics, so StatsCapturedAt tells how old the
    // tables are.
    Frame.Stats = Tables;
    Frame.StatsCapturedAt = LastStatsTime;

    const FString& Selected = Frame.Query.SelectedKey;
    if (Selected.IsEmpty() || Frame.FindEntry(Selected)) return;
    for (const FRZ_WorldDebugStatGroup& Table : Tables)
    {
        for (const FRZ_WorldDebugStatRow& Row : Table.Rows)
        {
            // A row answers to two keys: the one made from table and row, and the key of the
            // record that stands for it. The first match ends the search, so at most one entry is
            // added.
            const bool bMatches = MakeStatSelectionKey(Table.Id, Row.Key).Equals(Selected, ESearchCase::IgnoreCase) ||
                                  (!Row.SelectionKey.IsEmpty() && Row.SelectionKey.Equals(Selected, ESearchCase::IgnoreCase));
            if (!bMatches) continue;
            Frame.Entries.Add(MakeRowEntry(Table, Row, Selected));
            return;
        }
    }
}

// Without a world the kept tables stay as they were.
void URZ_WorldDebugStatsCapture::Rebuild(FRZ_WorldDebugFrame& Frame)
{
    UWorld* World = GetWorld();
    if (!World) return;
    // Counting runs on a separate frame, so its layer mask, sink and tables leave the caller's
    // frame alone; the capture context is the caller's.
    FRZ_WorldDebugFrame StatsFrame;
    StatsFrame.CaptureContext = Frame.CaptureContext;
    StatsFrame.Query.bStats = true;
    StatsFrame.Query.LayerMask = 0;
    FRZ_WorldDebugCaptureContext& Context = StatsFrame.GetCaptureContext(World);

    FRecordCounter Counter;
    Counter.Tables = &StatsFrame.Stats;
    for (const FRZ_WorldDebugStatGroup& Template : GetWorldDebugStatGroupDefinitions())
    {
        const int32 Slot = Template.Layer;
        // Num is read before the Add below, so it is the position this table is about to take. If
        // two layer tables name the same layer, the later one receives the counts.
        if (Template.bLayerTable && Slot >= 0 && Slot < RZWorldDebug::LayerCount) Counter.LayerTables[Slot] = StatsFrame.Stats.Num();
        StatsFrame.Stats.Add(Template);
        StatsFrame.Query.LayerMask |= RZWorldDebug::LayerBit(static_cast<ERZ_WorldDebugLayer>(Slot));
    }
    StatsFrame.EntrySink = [&Counter](FRZ_WorldDebugEntry&& Entry) { Counter.Count(MoveTemp(Entry)); };

    const FBox2D Everywhere(FVector2D(-UnboundedExtent, -UnboundedExtent), FVector2D(UnboundedExtent, UnboundedExtent));
    RunWorldDebugCaptureHooks(World, Everywhere, StatsFrame, 0, true);
    for (URZ_WorldDebugProvider* Provider : GetWorldDebugProviders(World))
    {
        if (IsValid(Provider)) Provider->Capture(StatsFrame, Everywhere);
    }
    // Nothing after this point is counted, and the frame keeps no callable that refers to the
    // local Counter.
    StatsFrame.EntrySink = nullptr;

    const bool bGameWorld = IsWorldDebugGameWorld(World);
    TArray<FRZ_WorldDebugStatGroup> MoreTables;
    // Builders may append to Stats only through MoreTables, so the positions stay put.
    const int32 Registered = StatsFrame.Stats.Num();
    for (int32 Index = 0; Index < Registered; ++Index)
    {
        FRZ_WorldDebugStatGroup& Table = StatsFrame.Stats[Index];
        if (bGameWorld || !Table.bRequiresGameWorld)
        {
            if (Table.Builder) Table.Builder(Context, Table, MoreTables);
        }
        else
        {
            RecordRequiresPIE(Table, World);
        }
        // Finished tables are copied into frames, so they do not carry their builder along.
        Table.Builder = nullptr;
    }
    for (FRZ_WorldDebugStatGroup& Table : MoreTables) StatsFrame.Stats.Add(MoveTemp(Table));

    for (URZ_WorldDebugResourceProvider* Provider : GetWorldDebugResourceProviders(World))
    {
        if (IsValid(Provider)) Provider->CaptureResourceStats(StatsFrame);
    }
    FRZ_WorldDebugCapture::CaptureContentStats(World, StatsFrame);

    for (FRZ_WorldDebugStatGroup& Table : StatsFrame.Stats)
    {
        // Reaches the tables added after the builder loop, from MoreTables or a provider. A table
        // already marked incomplete gets no second notice.
        if (!bGameWorld && Table.bRequiresGameWorld && Table.bComplete) RecordRequiresPIE(Table, World);
        for (FRZ_WorldDebugStatRow& Row : Table.Rows)
        {
            // A bad position costs the row its place on the map but not its counts.
            if (IsFinitePosition(Row.Position)) continue;
            Row.Position = FVector::ZeroVector;
            Row.bHasPosition = false;
            Table.AddCaptureIssue(TEXT("Invalid position; counts retained."), ERZ_WorldDebugCaptureState::InvalidData, 1, TEXT("records"), Row.Key,
                                  FString(), Row.Label);
        }
        SortRows(Table);
    }
    // The kept tables are replaced in one step, once the new set is complete and sorted.
    Tables = MoveTemp(StatsFrame.Stats);
}
