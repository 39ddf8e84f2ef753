// The layer table builders over the program's own generated world: one headless session creates a
// world (locations placed by the generation graph, population spawned around the player) while the
// world debugger captures it with statistics each frame. At every statistics rebuild the test counts
// the same things straight from the world, so each builder's rows are checked against the live
// objects they stand for, not against a hand-made fixture.

#include "Capture/RZ_WorldDebugCapture.h"
#include "Containers/Ticker.h"
#include "Engine/Engine.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "GameFramework/Pawn.h"
#include "Model/RZ_WorldDebugStats.h"
#include "Model/RZ_WorldDebugTypes.h"
#include "PCGComponent.h"
#include "PCGGraph.h"
#include "RZ_ActorArchetypeSettings.h"
#include "RZ_ActorRecord.h"
#include "RZ_Location.h"
#include "RZ_LocationPrimaryDataAsset.h"
#include "RZ_LocationsWorldSubsystem.h"
#include "RZ_ProximitySpawnManager.h"
#include "RZ_ProximitySpawningSubsystem.h"
#include "Budget/RZ_CellBudget.h"
#include "System/TarnwickHeadlessSession.h"
#include "TempSavedFolder.h"
#include "UObject/GarbageCollection.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// What the world held at one statistics rebuild, counted without the debugger.
struct FWorldCounts
{
    // Each map is keyed by a full path name or debugger key and gets an entry when the first
    // matching object is counted, so a class with no match has no entry at all.
    TMap<FString, int32> PlayerPawnsByClass;
    FString PlayerKey;
    TMap<FString, int32> LocationsByAsset;
    // A per-asset limit and not a count: however many locations share an asset, its MaxAmount is
    // held once here.
    TMap<FString, int32> MaxAmountByAsset;
    TMap<FString, int32> ComponentsByGraph;
    TMap<FString, int32> GeneratedByGraph;
    TMap<FString, int32> RunningByGraph;
    TMap<FString, int32> RecordsByManager;
    TMap<FString, int32> SpawnedByManager;
    TMap<FString, int32> ReservedByManager;
    TMap<FString, int32> BudgetByManager;
    // "<manager key>/<archetype class path>" to the resolved cells whose budget names the archetype.
    TMap<FString, int32> CellsByArchetype;
    TMap<FString, int32> ReplicatedByClass;
    TMap<FString, int32> AwakeByClass;
    FString WorldPath;
};

// One rebuild's tables with the world's own counts at that moment.
struct FRebuild
{
    // A copy of the frame's tables, because the frame itself is gone when the capture function
    // returns.
    TArray<FRZ_WorldDebugStatGroup> Tables;
    FWorldCounts Counts;
    bool bCompletedPass = false;
};

// Results of the one shared session. The ticker callback fills it while the session runs, and the
// tests read it afterwards.
struct FRun
{
    ETarnwickExitCode ExitCode = ETarnwickExitCode::Success;
    std::string Err;
    int32 Rebuilds = 0;
    // Stamp of the newest rebuild already counted. A frame that carries the same stamp again shows
    // old tables and is skipped.
    double LastStatsAt = 0.0;
    std::unique_ptr<FRebuild> Last;
    // The last rebuild after a completed location placement pass had been recorded.
    std::unique_ptr<FRebuild> LastCompleted;
};

// Recounts the world from its actors, its location registry and its spawn managers, without
// reading the debugger's tables. The keys are built in the form the tables use, so a test can look
// up a row with a counted key directly.
FWorldCounts CountWorld(UWorld* World)
{
    FWorldCounts Counts;
    Counts.WorldPath = World->GetPathName();
    for (TActorIterator<AActor> It(World); It; ++It)
    {
        AActor* Actor = *It;
        // An actor already marked for destruction can still turn up in the iteration; counting it
        // would disagree with the live world.
        if (!IsValid(Actor)) continue;
        if (const APawn* Pawn = Cast<APawn>(Actor); Pawn && Pawn->IsPlayerControlled())
        {
            Counts.PlayerPawnsByClass.FindOrAdd(Pawn->GetClass()->GetPathName()) += 1;
            // The first player-controlled pawn found supplies the key that the players test
            // expects as the row's SelectionKey.
            if (Counts.PlayerKey.IsEmpty()) Counts.PlayerKey = WorldDebugObjectKey(Pawn);
        }
        if (Actor->GetIsReplicated())
        {
            Counts.ReplicatedByClass.FindOrAdd(Actor->GetClass()->GetPathName()) += 1;
            // A replicated actor counts as awake in just these two dormancy modes. A class whose
            // actors are all in other modes gets no entry here, which the replication test reads
            // as 0.
            if (Actor->NetDormancy == DORM_Never || Actor->NetDormancy == DORM_Awake) Counts.AwakeByClass.FindOrAdd(Actor->GetClass()->GetPathName()) += 1;
        }
        TArray<UPCGComponent*> Components;
        Actor->GetComponents<UPCGComponent>(Components);
        for (const UPCGComponent* Component : Components)
        {
            if (!IsValid(Component)) continue;
            // Components without a graph share this literal key. It has to equal the builder's own
            // row key, since the PCG test looks the row up by the same text.
            const FString Graph = Component->GetGraph() ? Component->GetGraph()->GetPathName() : FString(TEXT("No graph"));
            Counts.ComponentsByGraph.FindOrAdd(Graph) += 1;
            // Generated and generating are tested independently, so neither count is derived from
            // the other, and a component in neither state still counts under its graph.
            if (Component->IsGenerated()) Counts.GeneratedByGraph.FindOrAdd(Graph) += 1;
            if (Component->IsGenerating()) Counts.RunningByGraph.FindOrAdd(Graph) += 1;
        }
    }
    if (const URZ_LocationsWorldSubsystem* Locations = URZ_LocationsWorldSubsystem::Get(World))
    {
        TArray<URZ_Location*> All;
        Locations->GetAllLocations(All);
        for (const URZ_Location* Location : All)
        {
            // The ternary guards the call on an invalid location; a location without a valid asset
            // has no type to count under and is skipped as well.
            const URZ_LocationPrimaryDataAsset* Asset = IsValid(Location) ? Location->GetLocationAsset() : nullptr;
            if (!IsValid(Asset)) continue;
            Counts.LocationsByAsset.FindOrAdd(Asset->GetPathName()) += 1;
            // Add replaces the value on a repeated key, so three locations of an asset with
            // MaxAmount 5 leave 5 here and not 15.
            Counts.MaxAmountByAsset.Add(Asset->GetPathName(), Asset->MaxAmount);
        }
    }
    if (const URZ_ProximitySpawningSubsystem* Spawning = World->GetSubsystem<URZ_ProximitySpawningSubsystem>())
    {
        for (const TObjectPtr<URZ_ProximitySpawnManager>& Manager : Spawning->GetProximitySpawnManagers())
        {
            if (!IsValid(Manager.Get())) continue;
            const FString Key = WorldDebugObjectKey(Manager.Get());
            // FindOrAdd creates the entry even for a manager without records, which lets the
            // population test use FindChecked for every manager. The references stay valid because
            // each one points into a different map and nothing else is added to those maps while
            // they are in use.
            int32& Records = Counts.RecordsByManager.FindOrAdd(Key);
            int32& Spawned = Counts.SpawnedByManager.FindOrAdd(Key);
            for (const auto& Record : Manager->GetAllActorRecords())
            {
                ++Records;
                // A record whose actor is not spawned still counts as a record, so Spawned is at
                // most Records.
                if (IsValid(Record.Value.SpawnedActor.Get())) ++Spawned;
            }
            int32& Budget = Counts.BudgetByManager.FindOrAdd(Key);
            int32& Reserved = Counts.ReservedByManager.FindOrAdd(Key);
            for (const auto& Cell : Manager->GetCellSpawnStates())
            {
                // A cell whose budget is unresolved or missing adds nothing to the budget sums or
                // to the archetype's cell count.
                if (Cell.Value.ResolutionState != ERZ_BudgetResolutionState::Resolved || !Cell.Value.CellBudget) continue;
                // Collects the archetypes of one cell so that each counts once per cell, while the
                // budgets are summed per entry. If two provider lists name the same archetype with
                // MaxBudget 3 and 2, Budget grows by 5 but the archetype's cell count by 1.
                TSet<FString> ArchetypesOfCell;
                for (const auto& List : Cell.Value.CellBudget->ProviderLists)
                {
                    for (const auto& Entry : List.Value.Entries)
                    {
                        Budget += Entry.Value.MaxBudget;
                        Reserved += Entry.Value.RemainingBudget;
                        if (const UObject* Archetype = Entry.Value.ActorArchetypeSettings.Get())
                        {
                            // The settings object's class path identifies the archetype, so
                            // separate settings objects of the same class fall under one key,
                            // which is also the population row's key.
                            ArchetypesOfCell.Add(Key + TEXT("/") + Archetype->GetClass()->GetPathName());
                        }
                    }
                }
                for (const FString& Archetype : ArchetypesOfCell) Counts.CellsByArchetype.FindOrAdd(Archetype) += 1;
            }
        }
    }
    return Counts;
}

// Returns a pointer into the caller's array, or null if no table has the id. The pointer is good
// as long as that array is neither changed nor destroyed.
const FRZ_WorldDebugStatGroup* FindTable(const TArray<FRZ_WorldDebugStatGroup>& Tables, const TCHAR* Id)
{
    for (const FRZ_WorldDebugStatGroup& Table : Tables)
    {
        if (Table.Id == Id) return &Table;
    }
    return nullptr;
}

// Compares keys without regard to letter case, so a path spelled with different casing in the
// table and in the count still finds its row. The first match is returned, or null.
const FRZ_WorldDebugStatRow* FindRow(const FRZ_WorldDebugStatGroup& Table, const FString& Key)
{
    for (const FRZ_WorldDebugStatRow& Row : Table.Rows)
    {
        if (Row.Key.Equals(Key, ESearchCase::IgnoreCase)) return &Row;
    }
    return nullptr;
}

// Sums a column over the rows whose key starts with Prefix.
int32 SumWithPrefix(const FRZ_WorldDebugStatGroup& Table, const FString& Prefix, FName Column)
{
    int32 Sum = 0;
    for (const FRZ_WorldDebugStatRow& Row : Table.Rows)
    {
        // A row may lack the column; such a row is left out of the sum instead of being asked for
        // a value it does not have.
        if (Row.Key.StartsWith(Prefix) && Row.HasValue(Column)) Sum += Row.GetCount(Column);
    }
    return Sum;
}

// Takes a Target value on any row of the locations table as the sign that a completed placement
// pass stands behind the tables. A missing table counts as no pass.
bool HasCompletedPass(const TArray<FRZ_WorldDebugStatGroup>& Tables)
{
    const FRZ_WorldDebugStatGroup* Locations = FindTable(Tables, TEXT("layer:2"));
    if (!Locations) return false;
    for (const FRZ_WorldDebugStatRow& Row : Locations->Rows)
    {
        if (Row.HasValue(TEXT("Target"))) return true;
    }
    return false;
}

// Runs on every tick of the core ticker, including those before the play world exists and while it
// is torn down, when it returns without touching the run.
void CaptureWithStats(FRun& Run)
{
    UWorld* World = GEngine ? GEngine->GetCurrentPlayWorld() : nullptr;
    if (!World || World->IsTearingDown()) return;
    FRZ_WorldDebugQuery Query;
    Query.bStats = true;
    // The box reaches 2,000,000 units from the origin in each direction on X and Y, so it measures
    // 4,000,000 units a side.
    const FRZ_WorldDebugFrame Frame = FRZ_WorldDebugCapture::Capture(World, FBox2D(FVector2D(-2.0e6, -2.0e6), FVector2D(2.0e6, 2.0e6)), Query);
    // Most captures between rebuilds end here: at 60 frames a second and one rebuild a second,
    // about 59 of 60 frames repeat a stamp already seen.
    if (Frame.Stats.IsEmpty() || Frame.StatsCapturedAt == Run.LastStatsAt) return;
    // A rebuild ran inside this capture: the world has not moved on since.
    Run.LastStatsAt = Frame.StatsCapturedAt;
    ++Run.Rebuilds;
    auto Rebuild = std::make_unique<FRebuild>();
    Rebuild->Tables = Frame.Stats;
    // The count has to happen in this same call. One tick later actors could have spawned, moved
    // or unloaded, and the exact comparisons in the tests would no longer hold.
    Rebuild->Counts = CountWorld(World);
    Rebuild->bCompletedPass = HasCompletedPass(Rebuild->Tables);
    // The copy must be made before the move below, which leaves Rebuild null. It also lets
    // LastCompleted outlive Last when a later rebuild replaces it.
    if (Rebuild->bCompletedPass) Run.LastCompleted = std::make_unique<FRebuild>(*Rebuild);
    Run.Last = MoveTemp(Rebuild);
}

// Runs the session once for the whole suite and lets the tests compare its recorded rebuilds. The
// tests do not change the shared run, so their order does not matter.
class WorldDebugLayerBuildersOnTheProgramWorld : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Has to exist before the ticker is added, because the callback dereferences it.
        TheRun = new FRun();
        const FTempSavedFolder Saved("tw-world-debug-builders");
        // Clears unreachable objects left by earlier suites in the same process before this
        // session's world is made.
        CollectGarbage();
        const FTSTicker::FDelegateHandle Ticker = FTSTicker::GetCoreTicker().AddTicker(FTSTicker::FTickerDelegate::CreateLambda([](float) {
            CaptureWithStats(*TheRun);
            // Returning true keeps the callback registered for the next tick; it ends through
            // RemoveTicker below.
            return true;
        }));
        FTarnwickSessionOptions Options;
        Options.Run = ETarnwickSessionRun::CreateWorld;
        Options.Seed = 4321;
        Options.WorldName = TEXT("Tabled");
        Options.AutoSaveSeconds = 0.0;
        // Real seconds: several statistics rebuilds (one a second) after the world's generation.
        Options.Seconds = 4.0;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        TheRun->ExitCode = FTarnwickHeadlessSession(MoveTemp(Options)).Run();
        TheRun->Err = testing::internal::GetCapturedStderr();
        // The text is discarded, but the call is needed: it ends the stdout capture, and
        // GoogleTest allows one capture of a stream at a time.
        testing::internal::GetCapturedStdout();
        // The callback reads TheRun, which is deleted at teardown. Left registered, it would use a
        // null pointer as soon as a later suite had a play world.
        FTSTicker::GetCoreTicker().RemoveTicker(Ticker);
    }

    static void TearDownTestSuite()
    {
        delete TheRun;
        TheRun = nullptr;
    }

    // A fatal failure here keeps the test body from running, so the tests can dereference
    // TheRun->Last without a check of their own.
    void SetUp() override
    {
        ASSERT_EQ(TheRun->ExitCode, ETarnwickExitCode::Success) << TheRun->Err;
        ASSERT_GE(TheRun->Rebuilds, 2) << "statistics rebuilds while the world ran";
        ASSERT_TRUE(TheRun->Last);
    }

    static FRun* TheRun;
};

// Points to the run between suite setup and teardown and is null outside that span.
FRun* WorldDebugLayerBuildersOnTheProgramWorld::TheRun = nullptr;
}

// The session has a single player, so the table must hold exactly one row whose key is the pawn's
// class path and whose selection key is the pawn itself.
TEST_F(WorldDebugLayerBuildersOnTheProgramWorld, PlayersCountsThePlayersGnome)
{
    const FRebuild& Last = *TheRun->Last;
    const FRZ_WorldDebugStatGroup* Players = FindTable(Last.Tables, TEXT("layer:7"));
    ASSERT_TRUE(Players);
    ASSERT_EQ(Last.Counts.PlayerPawnsByClass.Num(), 1) << "the player's gnome";
    ASSERT_EQ(Players->Rows.Num(), 1);
    const FRZ_WorldDebugStatRow& Row = Players->Rows[0];
    const auto& Gnome = *Last.Counts.PlayerPawnsByClass.begin();
    EXPECT_EQ(Row.Key, Gnome.Key);
    EXPECT_EQ(Row.GetCount(TEXT("Observed")), Gnome.Value);
    EXPECT_EQ(Row.GetCount(TEXT("Active")), Gnome.Value);
    EXPECT_EQ(Row.SelectionKey, Last.Counts.PlayerKey);
    EXPECT_EQ(Row.SelectionKey.Left(7), TEXT("player:"));
    EXPECT_TRUE(Row.bHasPosition);
    EXPECT_TRUE(Players->bComplete) << "a game world runs the builder";
}

// Checks two moments: the live registry against the last rebuild, then the sums of the placement
// pass against the last rebuild that had a completed pass.
TEST_F(WorldDebugLayerBuildersOnTheProgramWorld, LocationsCountTheRegistryAndTheCompletedPlacementPass)
{
    const FRebuild& Last = *TheRun->Last;
    const FRZ_WorldDebugStatGroup* Locations = FindTable(Last.Tables, TEXT("layer:2"));
    ASSERT_TRUE(Locations);
    ASSERT_FALSE(Last.Counts.LocationsByAsset.IsEmpty()) << "the generation places locations";
    for (const auto& Placed : Last.Counts.LocationsByAsset)
    {
        SCOPED_TRACE(std::string(TCHAR_TO_UTF8(*Placed.Key)));
        const FRZ_WorldDebugStatRow* Row = FindRow(*Locations, Placed.Key);
        // Fatal, because the row is dereferenced next; the trace above names the location asset in
        // the failure message.
        ASSERT_TRUE(Row);
        EXPECT_EQ(Row->GetCount(TEXT("Observed")), Placed.Value) << "the registry's live locations of the type";
        ASSERT_TRUE(Row->HasValue(TEXT("MaxPerPass")));
        EXPECT_EQ(Row->GetCount(TEXT("MaxPerPass")), Last.Counts.MaxAmountByAsset.FindChecked(Placed.Key));
        EXPECT_FALSE(Row->SelectionKey.IsEmpty()) << "a placed location stands for its row";
        EXPECT_TRUE(Row->bHasPosition);
    }
    // The placement-decisions table follows the registered tables.
    int32 PlacementAt = INDEX_NONE;
    for (int32 Index = 0; Index < Last.Tables.Num(); ++Index)
    {
        if (Last.Tables[Index].Id == TEXT("placement.locations")) PlacementAt = Index;
    }
    ASSERT_NE(PlacementAt, INDEX_NONE);
    // Indexes start at 0, so 14 or more means that at least fourteen tables come before this one.
    EXPECT_GE(PlacementAt, 14);

    // Last alone does not prove that a pass had completed, so the rebuild kept for that purpose is
    // used from here on, with its own tables and counts.
    ASSERT_TRUE(TheRun->LastCompleted) << "a completed placement pass recorded while the world was observed";
    const FRebuild& Completed = *TheRun->LastCompleted;
    const FRZ_WorldDebugStatGroup* Passed = FindTable(Completed.Tables, TEXT("layer:2"));
    const FRZ_WorldDebugStatGroup* Decisions = FindTable(Completed.Tables, TEXT("placement.locations"));
    ASSERT_TRUE(Passed);
    ASSERT_TRUE(Decisions);
    ASSERT_FALSE(Decisions->Rows.IsEmpty()) << "one row per producer and location type of the pass";
    EXPECT_TRUE(Decisions->bComplete) << "the world was observed from its start, so every pass was recorded";
    // Totals are compared because the rows are split differently: by location type in one table,
    // by producer and type in the other. Two producers of one type with targets 3 and 4 give two
    // decision rows, and both tables must total 7.
    int32 TargetOfTypes = 0;
    int32 PassPlacedOfTypes = 0;
    for (const FRZ_WorldDebugStatRow& Row : Passed->Rows)
    {
        // Without a Target the type had no completed pass and adds nothing to either total.
        if (!Row.HasValue(TEXT("Target"))) continue;
        TargetOfTypes += Row.GetCount(TEXT("Target"));
        ASSERT_TRUE(Row.HasValue(TEXT("PassPlaced")));
        PassPlacedOfTypes += Row.GetCount(TEXT("PassPlaced"));
        EXPECT_NE(Row.Note, TEXT("No completed placement pass.")) << TCHAR_TO_UTF8(*Row.Key);
    }
    int32 TargetOfDecisions = 0;
    int32 PlacedOfDecisions = 0;
    for (const FRZ_WorldDebugStatRow& Row : Decisions->Rows)
    {
        SCOPED_TRACE(std::string(TCHAR_TO_UTF8(*Row.Key)));
        // "<component path>:<location type>", labelled "<type> / <owner>".
        int32 Colon = INDEX_NONE;
        // The last colon is the separator, since an object path can hold a colon itself. In
        // "A:B.C:T" the last one is at index 5, and Mid(6) yields "T".
        ASSERT_TRUE(Row.Key.FindLastChar(TEXT(':'), Colon));
        EXPECT_TRUE(FindRow(*Passed, Row.Key.Mid(Colon + 1))) << "the location type has its row";
        EXPECT_TRUE(Row.Label.Contains(TEXT(" / ")));
        EXPECT_TRUE(Row.Note.Contains(TEXT("\nTarget "))) << TCHAR_TO_UTF8(*Row.Note);
        TargetOfDecisions += Row.GetCount(TEXT("Target"));
        PlacedOfDecisions += Row.GetCount(TEXT("Placed"));
        // The placer's own counters: candidates evaluated and placements tried.
        EXPECT_GT(Row.GetCount(TEXT("Candidates")), 0);
        EXPECT_GE(Row.GetCount(TEXT("Attempts")), Row.GetCount(TEXT("Placed")));
    }
    EXPECT_EQ(TargetOfDecisions, TargetOfTypes) << "both tables sum the same results";
    EXPECT_EQ(PlacedOfDecisions, PassPlacedOfTypes);
    EXPECT_GT(PassPlacedOfTypes, 0) << "the pass placed locations";
    // Uses the counts of the same rebuild as the pass. Equality means that no registered location
    // came from elsewhere and that none the pass placed had gone by then.
    int32 Live = 0;
    for (const auto& Placed : Completed.Counts.LocationsByAsset) Live += Placed.Value;
    EXPECT_EQ(PassPlacedOfTypes, Live) << "every location the pass placed is registered";
}

TEST_F(WorldDebugLayerBuildersOnTheProgramWorld, PCGCountsTheComponentsByGraph)
{
    const FRebuild& Last = *TheRun->Last;
    const FRZ_WorldDebugStatGroup* PCG = FindTable(Last.Tables, TEXT("layer:1"));
    ASSERT_TRUE(PCG);
    ASSERT_FALSE(Last.Counts.ComponentsByGraph.IsEmpty()) << "the world's generation components";
    // Equal row counts, together with a row found for each graph below, also rule out extra rows
    // that no component accounts for.
    EXPECT_EQ(PCG->Rows.Num(), Last.Counts.ComponentsByGraph.Num());
    for (const auto& Graph : Last.Counts.ComponentsByGraph)
    {
        SCOPED_TRACE(std::string(TCHAR_TO_UTF8(*Graph.Key)));
        const FRZ_WorldDebugStatRow* Row = FindRow(*PCG, Graph.Key);
        ASSERT_TRUE(Row);
        EXPECT_EQ(Row->GetCount(TEXT("Observed")), Graph.Value);
        // A graph with no generated or running component has no entry in these maps, so a null
        // result stands for 0 below.
        const int32* Generated = Last.Counts.GeneratedByGraph.Find(Graph.Key);
        const int32* Running = Last.Counts.RunningByGraph.Find(Graph.Key);
        EXPECT_EQ(Row->GetCount(TEXT("Active")), Generated ? *Generated : 0);
        EXPECT_EQ(Row->GetCount(TEXT("Pending")), Running ? *Running : 0);
        EXPECT_FALSE(Row->ObjectPath.IsEmpty()) << "the first component of the graph stands for its row";
        EXPECT_TRUE(Row->bHasPosition);
    }
    const FRZ_WorldDebugStatRow* Generation = nullptr;
    for (const FRZ_WorldDebugStatRow& Row : PCG->Rows)
    {
        // Looked up by label because the row's key is the graph's full path; the label carries the
        // short name.
        if (Row.Label == TEXT("WorldGeneration")) Generation = &Row;
    }
    ASSERT_TRUE(Generation) << "the world's generation graph";
    EXPECT_GE(Generation->GetCount(TEXT("Active")), 1) << "generated by the time the world plays";

    // The terrain step volume carries a component without a graph.
    const int32* Graphless = Last.Counts.ComponentsByGraph.Find(TEXT("No graph"));
    ASSERT_TRUE(Graphless);
    const FRZ_WorldDebugStatRow* NoGraph = FindRow(*PCG, TEXT("No graph"));
    ASSERT_TRUE(NoGraph);
    EXPECT_EQ(NoGraph->Severity, static_cast<uint8>(ERZ_WorldDebugHealth::Warning));
    ASSERT_EQ(NoGraph->Findings.Num(), 1);
    EXPECT_EQ(NoGraph->Findings[0].Message, TEXT("PCG components without a graph."));
    TArray<FString> Listed;
    NoGraph->Note.ParseIntoArrayLines(Listed, true);
    // The note lists up to five components and then one more line if there are others: 3 graphless
    // components give 3 lines, 8 give 5 + 1 = 6.
    EXPECT_EQ(Listed.Num(), FMath::Min(*Graphless, 5) + (*Graphless > 5 ? 1 : 0)) << TCHAR_TO_UTF8(*NoGraph->Note);
    EXPECT_EQ(PCG->Rows[0].Key, TEXT("No graph")) << "the warning sorts first";
}

// Rows are per manager and archetype while records and spawned actors are counted per manager, so
// the columns are summed over each manager's rows before they are compared.
TEST_F(WorldDebugLayerBuildersOnTheProgramWorld, PopulationCountsEveryManagersRecordsAndBudgets)
{
    const FRebuild& Last = *TheRun->Last;
    const FRZ_WorldDebugStatGroup* Population = FindTable(Last.Tables, TEXT("layer:9"));
    ASSERT_TRUE(Population);
    EXPECT_EQ(Population->Scope, TEXT("Retained cells by archetype\nBase budget before scaling; reserved includes unloaded records"))
        << "the world has its proximity spawning";
    ASSERT_FALSE(Last.Counts.RecordsByManager.IsEmpty()) << "one spawn manager per actor type";
    int32 AllRecords = 0;
    for (const auto& Manager : Last.Counts.RecordsByManager)
    {
        SCOPED_TRACE(std::string(TCHAR_TO_UTF8(*Manager.Key)));
        // The slash ends the manager's key, so a manager "M_1" does not also pick up the rows of
        // "M_10".
        const FString Prefix = Manager.Key + TEXT("/");
        EXPECT_EQ(SumWithPrefix(*Population, Prefix, TEXT("Observed")), Manager.Value);
        EXPECT_EQ(SumWithPrefix(*Population, Prefix, TEXT("Active")), Last.Counts.SpawnedByManager.FindChecked(Manager.Key));
        EXPECT_EQ(SumWithPrefix(*Population, Prefix, TEXT("Budget")), Last.Counts.BudgetByManager.FindChecked(Manager.Key));
        EXPECT_EQ(SumWithPrefix(*Population, Prefix, TEXT("Reserved")), Last.Counts.ReservedByManager.FindChecked(Manager.Key));
        AllRecords += Manager.Value;
    }
    EXPECT_GT(AllRecords, 0) << "a proximity pass around the player spawned records";
    int32 RowsWithCells = 0;
    for (const FRZ_WorldDebugStatRow& Row : Population->Rows)
    {
        SCOPED_TRACE(std::string(TCHAR_TO_UTF8(*Row.Key)));
        const FString* Manager = nullptr;
        // Finds the manager whose key and slash open the row's key. The pointer refers to a key
        // inside the counts, which do not change during the test.
        for (const auto& Each : Last.Counts.RecordsByManager)
        {
            if (Row.Key.StartsWith(Each.Key + TEXT("/"))) Manager = &Each.Key;
        }
        ASSERT_TRUE(Manager) << "every row belongs to a manager of the world";
        // A row can exist through a cell budget alone. With no record behind it, there is no
        // record to select and no selection is checked.
        if (Row.GetCount(TEXT("Observed")) > 0)
        {
            // A row seeded by a record: "<manager key>:<record id>".
            EXPECT_TRUE(Row.SelectionKey.StartsWith(*Manager + TEXT(":"))) << TCHAR_TO_UTF8(*Row.SelectionKey);
            EXPECT_TRUE(Row.bHasPosition);
        }
        if (const int32* Cells = Last.Counts.CellsByArchetype.Find(Row.Key))
        {
            EXPECT_EQ(Row.GetCount(TEXT("Pending")), *Cells) << "the cells whose budget names the archetype, each once";
            ++RowsWithCells;
        }
    }
    EXPECT_FALSE(Last.Counts.CellsByArchetype.IsEmpty()) << "resolved cell budgets around the player";
    // The loop above checks the rows that have a counted archetype; this catches the opposite
    // case, an archetype counted in a cell that no row shows.
    EXPECT_EQ(RowsWithCells, Last.Counts.CellsByArchetype.Num()) << "every archetype budgeted in a cell has its row";
}

// Observed counts each replicated actor of a class and Active just the awake ones: 3 actors with 1
// dormant must give 3 and 2.
TEST_F(WorldDebugLayerBuildersOnTheProgramWorld, ClientReplicationCountsTheReplicatedActorsByClass)
{
    const FRebuild& Last = *TheRun->Last;
    const FRZ_WorldDebugStatGroup* Replication = FindTable(Last.Tables, TEXT("layer:6"));
    ASSERT_TRUE(Replication);
    ASSERT_FALSE(Last.Counts.ReplicatedByClass.IsEmpty()) << "the player's gnome at least replicates";
    EXPECT_EQ(Replication->Rows.Num(), Last.Counts.ReplicatedByClass.Num());
    for (const auto& Class : Last.Counts.ReplicatedByClass)
    {
        SCOPED_TRACE(std::string(TCHAR_TO_UTF8(*Class.Key)));
        const FRZ_WorldDebugStatRow* Row = FindRow(*Replication, Class.Key);
        ASSERT_TRUE(Row);
        EXPECT_EQ(Row->GetCount(TEXT("Observed")), Class.Value);
        const int32* Awake = Last.Counts.AwakeByClass.Find(Class.Key);
        EXPECT_EQ(Row->GetCount(TEXT("Active")), Awake ? *Awake : 0);
        EXPECT_FALSE(Row->ObjectPath.IsEmpty());
        EXPECT_TRUE(Row->SelectionKey.IsEmpty());
    }
    EXPECT_TRUE(FindRow(*Replication, Last.Counts.PlayerPawnsByClass.begin()->Key)) << "the player's pawn class";
}
