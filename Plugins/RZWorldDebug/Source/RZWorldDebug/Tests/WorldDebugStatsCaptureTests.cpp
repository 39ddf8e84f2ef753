// The table definitions and their registry, and the statistics capture: its one-second cache, the
// record counter, the builders' game-world rule and the observation of a selected row.

#include "Capture/RZ_WorldDebugStatsCapture.h"
#include "Model/RZ_WorldDebugStatDefinitions.h"
#include "WorldDebugTestSupport.h"

#include "GameFramework/Actor.h"
#include "RZ_ProximitySpawningSubsystem.h"

#include <cmath>

namespace
{
// The tests compare row severities as uint8, so the enum values are cast once here and can then be
// used directly in the expectations and in the case table.
constexpr uint8 HealthUnchecked = static_cast<uint8>(ERZ_WorldDebugHealth::Unchecked);
constexpr uint8 HealthHealthy = static_cast<uint8>(ERZ_WorldDebugHealth::Healthy);
constexpr uint8 HealthWarning = static_cast<uint8>(ERZ_WorldDebugHealth::Warning);
constexpr uint8 HealthError = static_cast<uint8>(ERZ_WorldDebugHealth::Error);
constexpr uint8 HealthNotice = static_cast<uint8>(ERZ_WorldDebugHealth::Notice);

// Returns a pointer into the array that was passed in, or null when no table has that Id. It stays
// usable only as long as that array does, which is why the tests keep the captured frame in a
// local variable while they use it.
const FRZ_WorldDebugStatGroup* FindTable(const TArray<FRZ_WorldDebugStatGroup>& Tables, const FString& Id)
{
    for (const FRZ_WorldDebugStatGroup& Table : Tables)
    {
        if (Table.Id == Id) return &Table;
    }
    return nullptr;
}

// Same contract as FindTable, for the rows of one table: a null result means that no row was made
// for Key, and some tests expect exactly that.
const FRZ_WorldDebugStatRow* FindRow(const FRZ_WorldDebugStatGroup& Table, const FString& Key)
{
    for (const FRZ_WorldDebugStatRow& Row : Table.Rows)
    {
        if (Row.Key == Key) return &Row;
    }
    return nullptr;
}

// A statistics hook of phase 0 that adds the observations a test hands it.
struct FObservationHook
{
    TArray<FRZ_WorldDebugEntry> Entries;
    // Counts the captures that got past the sink check in the hook, not every call of it. The
    // cache test reads this number to tell a rebuild from a reuse.
    int32 Runs = 0;
    // Declared last so that it is built after Entries and Runs and destroyed before them. The
    // registered lambda uses both through the captured pointer.
    TRZ_WorldDebugRegistration<FRZ_WorldDebugCaptureHook> Registration;

    // MakeHook runs while this object is still being constructed. That works because it touches no
    // member; it only captures the address, so the object has to stay where it is for as long as
    // the hook is registered.
    FObservationHook() : Registration(GetWorldDebugCaptureHookRegistry(), TEXT("test.StatsObservations"), MakeHook(), 500) {}

    FRZ_WorldDebugCaptureHook MakeHook()
    {
        FRZ_WorldDebugCaptureHook Hook;
        Hook.bStats = true;
        Hook.Phase = 0;
        Hook.Capture = [this](UWorld*, const FBox2D&, FRZ_WorldDebugFrame& Frame) {
            // A capture without a sink has nowhere to put entries, so it leaves without being
            // counted as a run.
            if (!Frame.EntrySink) return;
            ++Runs;
            for (const FRZ_WorldDebugEntry& Entry : Entries)
            {
                // AddEntry is given an entry to move from. Handing it a copy keeps Entries intact,
                // so a later rebuild reports the same observations again.
                FRZ_WorldDebugEntry Copy = Entry;
                Frame.AddEntry(MoveTemp(Copy));
            }
        };
        return Hook;
    }
};

// Label and Key start out equal and the position is finite, so a test changes just the field it is
// about. Without an Object the entry has no class to be grouped by; the tests that leave it out
// for a counted table either set StatsRowKey or look only at the single resulting row.
FRZ_WorldDebugEntry Observation(ERZ_WorldDebugLayer Layer, const FString& Key, ERZ_WorldDebugState State, UObject* Object = nullptr)
{
    FRZ_WorldDebugEntry Entry;
    Entry.Layer = Layer;
    Entry.Key = Key;
    Entry.Label = Key;
    Entry.State = State;
    Entry.Object = Object;
    Entry.Position = FVector(1.0, 2.0, 3.0);
    return Entry;
}
}

TEST(WorldDebugStatDefinitions, FourteenRegisteredTablesInTheirOrder)
{
    const TArray<FRZ_WorldDebugStatGroup>& Tables = GetWorldDebugStatGroupDefinitions();
    // Ids and LayerTables run in parallel: entry N of each describes the table registered at
    // position N. A new table has to be added to both, and to the counts below.
    const char* const Ids[] = {"layer:2", "layer:8", "layer:1", "layer:9", "layer:3", "layer:4", "layer:6",
                               "layer:7", "layer:12", "layer:11", "layer:10", "layer:16", "layer:17", "layer:18"};
    const bool LayerTables[] = {false, true, false, false, true, true, false, false, true, true, true, true, true, true};
    // Asserted rather than expected, because the loop below indexes fourteen entries without
    // checking again.
    ASSERT_EQ(Tables.Num(), 14);
    int32 Counted = 0;
    for (int32 Index = 0; Index < 14; ++Index)
    {
        EXPECT_EQ(Tables[Index].Id, FString(Ids[Index])) << Index;
        EXPECT_EQ(Tables[Index].bLayerTable, LayerTables[Index]) << Ids[Index];
        EXPECT_TRUE(Tables[Index].bFollowSelection) << Ids[Index];
        // The Id has to agree with the Layer number, so a table with Layer 12 must be called
        // "layer:12".
        EXPECT_EQ(FString::Printf(TEXT("layer:%d"), Tables[Index].Layer), Tables[Index].Id);
        EXPECT_TRUE(Tables[Index].Schema) << Ids[Index];
        Counted += Tables[Index].bLayerTable ? 1 : 0;
    }
    // The nine tables flagged here and the five with a builder below do not overlap and together
    // make up all fourteen: a table is either counted from observations or filled by its builder.
    EXPECT_EQ(Counted, 9);
    // Builders on exactly the five tables that fill themselves.
    for (const FRZ_WorldDebugStatGroup& Table : Tables)
    {
        const bool bBuilt = Table.Id == TEXT("layer:2") || Table.Id == TEXT("layer:1") || Table.Id == TEXT("layer:9") || Table.Id == TEXT("layer:6") ||
                            Table.Id == TEXT("layer:7");
        EXPECT_EQ(static_cast<bool>(Table.Builder), bBuilt) << *Table.Id;
    }
    // Comparing addresses shows that a template is one lasting object and not a copy made for each
    // call, so a reference to it can be kept.
    EXPECT_EQ(&LocationsStatGroup(), &LocationsStatGroup());
    EXPECT_EQ(&MicroBiomesStatGroup(), &MicroBiomesStatGroup());
    EXPECT_EQ(&BiomePlacementStatGroup(), &BiomePlacementStatGroup());
}

TEST(WorldDebugStatDefinitions, ColumnsOfTheTemplates)
{
    FRZ_WorldDebugStatTable Locations(LocationsStatGroup());
    FRZ_WorldDebugStatRow& Row = Locations.FindOrAddRow(TEXT("a"), TEXT("A"));
    // A value that nobody has set reads "-", while the record counters in the next line start at a
    // real 0. The difference lets a reader tell "not known" from "none".
    for (const char* Id : {"Target", "MaxPerPass", "PassPlaced"}) EXPECT_EQ(Row.FormatValue(FName(Id)), TEXT("-")) << Id;
    for (const char* Id : {"Observed", "Active", "Pending"}) EXPECT_EQ(Row.FormatValue(FName(Id)), TEXT("0")) << Id;
    EXPECT_EQ(LocationsStatGroup().GetColumn(TEXT("PassPlaced"))->EquivalentSummary, FName(TEXT("Observed")));

    for (const FRZ_WorldDebugStatGroup* Table : {&CavesStatGroup(), &StreamsStatGroup(), &PathsStatGroup()})
    {
        ASSERT_EQ(Table->Columns.Num(), 12);
        // Length is the one column shown with a decimal place; the other eleven are whole counts.
        for (const FRZ_WorldDebugStatColumn& Column : Table->Columns) EXPECT_EQ(Column.Decimals, Column.Id == TEXT("Length") ? 1 : 0) << *Table->Id;
        EXPECT_EQ(Table->Rules.Num(), 2);
    }
    EXPECT_EQ(CavesStatGroup().Columns[0].Id, FName(TEXT("Halls")));
    EXPECT_TRUE(CavesStatGroup().Columns[0].bSummary);
    EXPECT_EQ(PathsStatGroup().Columns[0].Id, FName(TEXT("Splines")));
    EXPECT_FALSE(PathsStatGroup().Columns[1].bSummary);
    EXPECT_EQ(CampsitesStatGroup().Columns[1].Label, TEXT("Claimed"));
    EXPECT_EQ(LocationPlacementStatGroup().Columns.Num(), 11);
    EXPECT_EQ(ContentActorsStatGroup().Id, TEXT("content.actors"));
    EXPECT_FALSE(ContentActorsStatGroup().bFollowSelection);
}

TEST(WorldDebugStatDefinitions, PlacementShortfallOnTheMicroBiomesAndPlacementTables)
{
    struct FCase
    {
        int32 Placed;
        int32 Target;
        int32 Findings;
        uint8 Health;
    };
    // The cases sit around the limits. Nothing placed is an error, 4 of 10 (0.4) is a warning, 5
    // of 10 (0.5) is already just a notice, and reaching or passing the target is healthy. A
    // healthy ratio still leaves a finding as evidence. With a target of 0 there is no ratio, so 3
    // of 0 adds no finding at all.
    const FCase Cases[] = {{0, 10, 1, HealthError}, {4, 10, 1, HealthWarning}, {5, 10, 1, HealthNotice}, {10, 10, 1, HealthHealthy},
                           {0, 5, 1, HealthError},  {2, 5, 1, HealthWarning},  {4, 5, 1, HealthNotice},  {6, 5, 1, HealthHealthy},
                           {3, 0, 0, HealthHealthy}};
    for (const FRZ_WorldDebugStatGroup* Template : {&MicroBiomesStatGroup(), &LocationPlacementStatGroup(), &BiomePlacementStatGroup()})
    {
        for (const FCase& Case : Cases)
        {
            // A fresh table for each case, since findings add up on a row and the expected number
            // is that of a single evaluation.
            FRZ_WorldDebugStatTable Table(*Template);
            FRZ_WorldDebugStatRow& Row = Table.FindOrAddRow(TEXT("r"), TEXT("R"));
            Row.EvaluateRatio(TEXT("Placement"), Case.Placed, Case.Target);
            EXPECT_EQ(Row.Findings.Num(), Case.Findings) << *Template->Id << " " << Case.Placed << "/" << Case.Target;
            EXPECT_EQ(Row.Severity, Case.Health) << *Template->Id << " " << Case.Placed << "/" << Case.Target;
        }
    }
    FRZ_WorldDebugStatTable Table(MicroBiomesStatGroup());
    FRZ_WorldDebugStatRow& Row = Table.FindOrAddRow(TEXT("r"), TEXT("R"));
    Row.EvaluateRatio(TEXT("Placement"), 0, 10);
    EXPECT_EQ(Row.Findings[0].Message, TEXT("No placements from a completed placement pass with a positive target."));
    // This finding is named by its rule alone, and its text comes from the template. It is
    // appended after the ratio's finding, hence Last().
    Row.AddFindingForRule(TEXT("Downstream"));
    EXPECT_EQ(Row.Findings.Last().Message, TEXT("Placement points exist; live stamps missing."));
}

class FWorldDebugStatsCaptureTest : public FWorldDebugWorldTest
{
protected:
    URZ_WorldDebugStatsCapture* Stats() { return World->GetSubsystem<URZ_WorldDebugStatsCapture>(); }
    // With bStats false the query does not ask for statistics, which is how the cache test looks
    // at a frame without causing a rebuild. Selected is passed on as the query's selected key; an
    // empty one selects nothing.
    FRZ_WorldDebugFrame CaptureStats(const FString& Selected = FString(), bool bStats = true)
    {
        FRZ_WorldDebugQuery Query;
        Query.bStats = bStats;
        Query.SelectedKey = Selected;
        return CaptureAll(Query);
    }
    // Time moves only when a test changes Clock.Now, so the one-second limit can be checked
    // exactly and without waiting.
    FWorldDebugTestClock Clock;
};

TEST_F(FWorldDebugStatsCaptureTest, RebuildsAtMostOnceASecond)
{
    ASSERT_NE(Stats(), nullptr);
    FObservationHook Hook;
    // Nothing has been cached yet, so a query that does not ask for statistics gets no tables and
    // does not run the hook.
    const FRZ_WorldDebugFrame Before = CaptureStats(FString(), false);
    EXPECT_TRUE(Before.Stats.IsEmpty());
    EXPECT_EQ(Hook.Runs, 0);

    const FRZ_WorldDebugFrame First = CaptureStats();
    EXPECT_EQ(Hook.Runs, 1);
    // Fourteen registered tables, one placement table and four content tables make at least 19.
    // The check is a lower bound because builders may add more tables in between; for the same
    // reason the content tables are looked up from the end.
    ASSERT_GE(First.Stats.Num(), 14 + 1 + 4);
    EXPECT_DOUBLE_EQ(First.StatsCapturedAt, Clock.Now);
    // The registered tables, then what builders added, then the content tables.
    EXPECT_EQ(First.Stats[0].Id, TEXT("layer:2"));
    EXPECT_EQ(First.Stats[13].Id, TEXT("layer:18"));
    EXPECT_EQ(First.Stats[14].Id, TEXT("placement.locations"));
    const int32 N = First.Stats.Num();
    EXPECT_EQ(First.Stats[N - 4].Id, TEXT("content.meshes"));
    EXPECT_EQ(First.Stats[N - 3].Id, TEXT("content.actors"));
    EXPECT_EQ(First.Stats[N - 2].Id, TEXT("content.resources"));
    EXPECT_EQ(First.Stats[N - 1].Id, TEXT("content.coverage"));
    // A captured table is finished data, so the copy in the frame no longer carries the builder
    // that filled it.
    for (const FRZ_WorldDebugStatGroup& Table : First.Stats) EXPECT_FALSE(Table.Builder) << *Table.Id;

    // At 0.4 seconds the cached tables are handed out again with their old capture time. The
    // further 0.6 seconds below make a full second since the rebuild, which is enough for a new
    // one. Age is therefore measured from the last rebuild: measured from the last request, just
    // 0.6 seconds would have passed.
    Clock.Now += 0.4;
    const FRZ_WorldDebugFrame Second = CaptureStats();
    EXPECT_EQ(Hook.Runs, 1);
    EXPECT_DOUBLE_EQ(Second.StatsCapturedAt, First.StatsCapturedAt);
    ASSERT_EQ(Second.Stats.Num(), First.Stats.Num());
    // Both frames point to the same compiled schema; a copied table shares it instead of building
    // its own.
    EXPECT_EQ(Second.Stats[0].Schema.get(), First.Stats[0].Schema.get());

    Clock.Now += 0.6;
    const FRZ_WorldDebugFrame Third = CaptureStats();
    EXPECT_EQ(Hook.Runs, 2);
    EXPECT_DOUBLE_EQ(Third.StatsCapturedAt, Clock.Now);
    // A query without statistics still gets the cached tables.
    Clock.Now += 5.0;
    // The cache is five seconds old by now, but age alone does not cause a rebuild. The old tables
    // come back with their old capture time, so a reader can still see how old they are.
    const FRZ_WorldDebugFrame Plain = CaptureStats(FString(), false);
    EXPECT_EQ(Hook.Runs, 2);
    EXPECT_EQ(Plain.Stats.Num(), Third.Stats.Num());
    EXPECT_DOUBLE_EQ(Plain.StatsCapturedAt, Third.StatsCapturedAt);
}

TEST_F(FWorldDebugStatsCaptureTest, CountsObservationsOncePerLayerAndKey)
{
    FObservationHook Hook;
    AActor* Anchor = World->SpawnActor<AActor>();
    Hook.Entries.Add(Observation(ERZ_WorldDebugLayer::Campsites, TEXT("a"), ERZ_WorldDebugState::Present, Anchor));
    // Differs from the first key in case alone, so it counts as the same record: four entries give
    // an Observed of 3.
    Hook.Entries.Add(Observation(ERZ_WorldDebugLayer::Campsites, TEXT("A"), ERZ_WorldDebugState::Present, Anchor));
    Hook.Entries.Add(Observation(ERZ_WorldDebugLayer::Campsites, TEXT("b"), ERZ_WorldDebugState::Pending, Anchor));
    Hook.Entries.Add(Observation(ERZ_WorldDebugLayer::Campsites, TEXT("c"), ERZ_WorldDebugState::Unknown, Anchor));
    // A layer whose table is not counted, and one without record columns.
    Hook.Entries.Add(Observation(ERZ_WorldDebugLayer::Locations, TEXT("l"), ERZ_WorldDebugState::Present, Anchor));
    Hook.Entries.Add(Observation(ERZ_WorldDebugLayer::Caves, TEXT("cave"), ERZ_WorldDebugState::Present, Anchor));
    // Spawnpoints: a note of unavailability, then one that would be active.
    FRZ_WorldDebugEntry Unavailable = Observation(ERZ_WorldDebugLayer::Spawnpoints, TEXT("s1"), ERZ_WorldDebugState::Present);
    // With no object to take a class from, StatsRowKey names the row, and both spawnpoints land in
    // "points". The unavailable one comes first on purpose: the later, readable one must not bring
    // the Active and Pending values back.
    Unavailable.StatsRowKey = TEXT("points");
    Unavailable.UnavailableNote = TEXT("Points unreadable.");
    Hook.Entries.Add(Unavailable);
    FRZ_WorldDebugEntry Later = Observation(ERZ_WorldDebugLayer::Spawnpoints, TEXT("s2"), ERZ_WorldDebugState::Present);
    Later.StatsRowKey = TEXT("points");
    Hook.Entries.Add(Later);
    // Identities: rows by the active value and a raised rule.
    FRZ_WorldDebugEntry Inactive = Observation(ERZ_WorldDebugLayer::Identities, TEXT("i1"), ERZ_WorldDebugState::Present);
    // An explicit value overrides the state: the entry is Present, yet it adds nothing to Active.
    Inactive.StatsActive = false;
    Inactive.RuleIds = {TEXT("DuplicateIdentity")};
    Hook.Entries.Add(Inactive);
    // Construction counts one row per label; a row with a NaN position keeps its counts.
    FRZ_WorldDebugEntry Piece = Observation(ERZ_WorldDebugLayer::Construction, TEXT("p1"), ERZ_WorldDebugState::Present, Anchor);
    Piece.Label = TEXT("Wall");
    Piece.Position = FVector(std::nan(""), 0.0, 0.0);
    Hook.Entries.Add(Piece);

    const FRZ_WorldDebugFrame Frame = CaptureStats();
    const FString ClassKey = AActor::StaticClass()->GetPathName();
    const FRZ_WorldDebugStatGroup* Campsites = FindTable(Frame.Stats, TEXT("layer:12"));
    ASSERT_NE(Campsites, nullptr);
    ASSERT_EQ(Campsites->Rows.Num(), 1);
    const FRZ_WorldDebugStatRow& Row = Campsites->Rows[0];
    EXPECT_EQ(Row.Key, ClassKey);
    // Observed is a, b and c. Active counts a and Pending counts b; c has an unknown state and is
    // in neither, so the two need not add up to Observed.
    EXPECT_EQ(Row.GetCount(TEXT("Observed")), 3);
    EXPECT_EQ(Row.GetCount(TEXT("Active")), 1);
    EXPECT_EQ(Row.GetCount(TEXT("Pending")), 1);
    EXPECT_EQ(Row.Severity, HealthUnchecked);
    EXPECT_EQ(Row.Note, TEXT("Records counted; their live state is unavailable from the provider."));
    // The first record of the row supplies the key that a click on the row selects.
    EXPECT_EQ(Row.SelectionKey, TEXT("a"));
    EXPECT_EQ(Row.ObjectPath, Anchor->GetPathName());
    EXPECT_TRUE(Campsites->bComplete);

    const FRZ_WorldDebugStatGroup* Locations = FindTable(Frame.Stats, TEXT("layer:2"));
    ASSERT_NE(Locations, nullptr);
    // This table has a builder of its own that may add rows, so the test looks for the missing
    // class row and not for an empty table.
    EXPECT_EQ(FindRow(*Locations, ClassKey), nullptr);
    EXPECT_TRUE(FindTable(Frame.Stats, TEXT("layer:16"))->Rows.IsEmpty());

    const FRZ_WorldDebugStatGroup* Spawnpoints = FindTable(Frame.Stats, TEXT("layer:11"));
    ASSERT_NE(Spawnpoints, nullptr);
    const FRZ_WorldDebugStatRow* Points = FindRow(*Spawnpoints, TEXT("points"));
    ASSERT_NE(Points, nullptr);
    EXPECT_EQ(Points->GetCount(TEXT("Observed")), 2);
    // HasValue is checked instead of a count of 0, because an unavailable value has to be absent;
    // a 0 would claim that no spawnpoint is active.
    EXPECT_FALSE(Points->HasValue(TEXT("Active")));
    EXPECT_FALSE(Points->HasValue(TEXT("Pending")));
    EXPECT_STREQ(Spawnpoints->GetCompletenessLabel(), "Incomplete");
    ASSERT_EQ(Spawnpoints->CaptureIssues.Num(), 1);
    EXPECT_EQ(Spawnpoints->CaptureIssues[0].Reason, TEXT("Points unreadable."));

    const FRZ_WorldDebugStatGroup* Identities = FindTable(Frame.Stats, TEXT("layer:10"));
    ASSERT_NE(Identities, nullptr);
    ASSERT_EQ(Identities->Rows.Num(), 1);
    EXPECT_EQ(Identities->Rows[0].GetCount(TEXT("Active")), 0);
    EXPECT_EQ(Identities->Rows[0].Severity, HealthWarning);

    const FRZ_WorldDebugStatGroup* Construction = FindTable(Frame.Stats, TEXT("layer:3"));
    ASSERT_NE(Construction, nullptr);
    ASSERT_EQ(Construction->Rows.Num(), 1);
    EXPECT_EQ(Construction->Rows[0].Key, TEXT("Wall"));
    EXPECT_FALSE(Construction->Rows[0].bHasPosition);
    // The invalid number is replaced by the zero vector and flagged through bHasPosition, so no
    // NaN reaches code that reads the position. The issue below records that this happened.
    EXPECT_EQ(Construction->Rows[0].Position, FVector::ZeroVector);
    ASSERT_EQ(Construction->CaptureIssues.Num(), 1);
    EXPECT_EQ(Construction->CaptureIssues[0].Reason, TEXT("Invalid position; counts retained."));
}

TEST_F(FWorldDebugStatsCaptureTest, GameWorldTablesAndThePlayersBuilder)
{
    AddPawn(FVector(10.0, 0.0, 0.0), Controller);
    APlayerController* Remote = AddRemoteController(4, TEXT("Remote"));
    AddPawn(FVector(20.0, 0.0, 0.0), Remote);
    const FRZ_WorldDebugFrame Frame = CaptureStats();
    const FRZ_WorldDebugStatGroup* Players = FindTable(Frame.Stats, TEXT("layer:7"));
    ASSERT_NE(Players, nullptr);
    EXPECT_TRUE(Players->bComplete);
    const FRZ_WorldDebugStatRow* Row = FindRow(*Players, ATwWorldDebugTestPawn::StaticClass()->GetPathName());
    ASSERT_NE(Row, nullptr);
    // Both pawns have the same class and so share one row, the local player's and the remote one's
    // alike.
    EXPECT_EQ(Row->GetCount(TEXT("Observed")), 2);
    EXPECT_EQ(Row->GetCount(TEXT("Active")), 2);
    EXPECT_TRUE(Row->SelectionKey.StartsWith(TEXT("player:")));

    // The population builder over a spawning system with no managers yet.
    const FRZ_WorldDebugStatGroup* Population = FindTable(Frame.Stats, TEXT("layer:9"));
    ASSERT_NE(Population, nullptr);
    // Shows that the spawning system exists, so that an empty but complete table means "no
    // managers" and not "no system to ask".
    ASSERT_NE(World->GetSubsystem<URZ_ProximitySpawningSubsystem>(), nullptr);
    EXPECT_TRUE(Population->bComplete);
    EXPECT_TRUE(Population->Rows.IsEmpty());
    // Nothing placed, no report: the placement table says so.
    const FRZ_WorldDebugStatGroup* Placement = FindTable(Frame.Stats, TEXT("placement.locations"));
    ASSERT_NE(Placement, nullptr);
    ASSERT_FALSE(Placement->CaptureIssues.IsEmpty());
    // The table may carry other issues too; the one about missing reports is the last one added.
    EXPECT_EQ(Placement->CaptureIssues.Last().Reason, TEXT("No completed reports. Generate with capture enabled."));
}

TEST_F(FWorldDebugStatsCaptureTest, ASelectedRowBecomesAnObservation)
{
    FObservationHook Hook;
    AActor* Anchor = World->SpawnActor<AActor>();
    Hook.Entries.Add(Observation(ERZ_WorldDebugLayer::Campsites, TEXT("camp-a"), ERZ_WorldDebugState::Present, Anchor));
    // Fills the cache. The clock then stands still, so the capture with the selection works from
    // these tables.
    CaptureStats();
    const FString RowKey = AActor::StaticClass()->GetPathName();
    const FString Selected = MakeStatSelectionKey(TEXT("layer:12"), RowKey);
    // The selected key is matched without regard to case, and the resulting entry is found under
    // the key as it was first built.
    const FRZ_WorldDebugFrame Frame = CaptureStats(Selected.ToUpper());
    const FRZ_WorldDebugEntry* Entry = Frame.FindEntry(Selected);
    ASSERT_NE(Entry, nullptr);
    EXPECT_EQ(Entry->Layer, ERZ_WorldDebugLayer::Campsites);
    EXPECT_TRUE(Entry->bStatsSummary);
    EXPECT_FALSE(Entry->bHasPosition);
    EXPECT_EQ(Entry->State, ERZ_WorldDebugState::Present);
    EXPECT_EQ(Entry->Object.Get(), Anchor);
    // Guards the fixed indexes below. The leading facts and the last one have set places, while
    // the number in between may differ.
    ASSERT_GE(Entry->Facts.Num(), 6);
    EXPECT_EQ(Entry->Facts[0].Label, TEXT("Stats scope"));
    EXPECT_EQ(Entry->Facts[1].Label, TEXT("Health evidence"));
    EXPECT_EQ(Entry->Facts[2].Label, TEXT("Count"));
    EXPECT_EQ(Entry->Facts[2].Value, TEXT("1"));
    EXPECT_EQ(Entry->Facts.Last().Label, TEXT("Object"));

    // A key matching nothing adds nothing; a path too long for a key finds no object.
    const FRZ_WorldDebugFrame None = CaptureStats(TEXT("stats:layer:12:nothing"));
    EXPECT_EQ(None.FindEntry(TEXT("stats:layer:12:nothing")), nullptr);
}
