// The builders of the PCG, population and client replication tables over small worlds made here, and
// the Locations rows of a result no placement was expected from.

#include "Budget/RZ_CellBudget.h"
#include "Capture/RZ_WorldDebugStatBuilders.h"
#include "Engine/AssetManager.h"
#include "Model/RZ_WorldDebugStatDefinitions.h"
#include "PCG/RZ_LocationsDebugDelegates.h"
#include "PCG/RZ_LocationsPlacer.h"
#include "PCG/RZ_ManagedLocationComponent.h"
#include "PCGComponent.h"
#include "PCGGraph.h"
#include "RZ_ActorArchetypeSettings.h"
#include "RZ_ActorRecord.h"
#include "RZ_LocationPrimaryDataAsset.h"
#include "RZ_ProximitySpawnManager.h"
#include "RZ_ProximitySpawningSubsystem.h"
#include "WorldDebugTestSupport.h"

namespace
{
// The result points into the table's own rows, so it is valid only while that table lives and its
// rows do not change. A missing key gives null, which callers assert on before reading the row.
const FRZ_WorldDebugStatRow* FindBuiltRow(const FRZ_WorldDebugStatGroup& Table, const FString& Key)
{
    for (const FRZ_WorldDebugStatRow& Row : Table.Rows)
    {
        if (Row.Key == Key) return &Row;
    }
    return nullptr;
}

// The count must match exactly: two issues of count 1 do not satisfy a search for one of count 2,
// so this also checks how the builder groups equal issues.
bool HasIssue(const FRZ_WorldDebugStatGroup& Table, const TCHAR* Reason, ERZ_WorldDebugCaptureState State, int32 Count)
{
    for (const FRZ_WorldDebugCaptureIssue& Issue : Table.CaptureIssues)
    {
        if (Issue.Reason == Reason && Issue.State == State && Issue.Count == Count) return true;
    }
    return false;
}
}

// The tests set up engine and plugin objects by hand, run one builder through Build, and read the
// finished rows by key. Nothing is captured between the setup and the call, so a row reflects the
// world as it stands at that moment.
class FWorldDebugLayerBuilderRowsTest : public FWorldDebugWorldTest
{
protected:
    // Every call gets a fresh context and a copy of the template, so values from one build cannot
    // leak into the next. Additional tables go to More, which is emptied first and therefore holds
    // only those of the latest build.
    template <typename FBuilder>
    FRZ_WorldDebugStatGroup Build(const FRZ_WorldDebugStatGroup& Template, FBuilder Builder)
    {
        FRZ_WorldDebugCaptureContext Context(World);
        FRZ_WorldDebugStatGroup Table = Template;
        More.Reset();
        Builder(Context, Table, More);
        return Table;
    }
    // The fixed owner and component names make paths and notes predictable, as in "Bare1 /
    // Generator". No graph is executed: bGenerated is simply set to the state the test wants the
    // builder to see. A null Graph makes a component without one.
    UPCGComponent* AddPCGComponent(const TCHAR* OwnerName, UPCGGraph* Graph, bool bGenerated)
    {
        FActorSpawnParameters Parameters;
        Parameters.Name = OwnerName;
        AActor* Owner = World->SpawnActor(AActor::StaticClass(), nullptr, Parameters);
        UPCGComponent* Component = NewObject<UPCGComponent>(Owner, TEXT("Generator"));
        Component->SetGraph(Graph);
        Component->bGenerated = bGenerated;
        return Component;
    }

    TArray<FRZ_WorldDebugStatGroup> More;
};

TEST_F(FWorldDebugLayerBuilderRowsTest, PCGRowsByGraphAndTheGraphlessListCappedAtFive)
{
    UPCGGraph* Graph = NewObject<UPCGGraph>(GetTransientPackage(), TEXT("Meadow"));
    AddPCGComponent(TEXT("MeadowA"), Graph, true);
    AddPCGComponent(TEXT("MeadowB"), Graph, false);
    // The note expected for the graphless row, one line per component in spawn order. Bare6 and
    // Bare7 are created too but stay out of it.
    FString Listed;
    for (int32 Index = 1; Index <= 7; ++Index)
    {
        const FString Owner = FString::Printf(TEXT("Bare%d"), Index);
        AddPCGComponent(*Owner, nullptr, false);
        if (Index <= 5) Listed += (Listed.IsEmpty() ? TEXT("") : TEXT("\n")) + Owner + TEXT(" / Generator");
    }
    const FRZ_WorldDebugStatGroup Table = Build(PCGStatGroup(), &BuildWorldDebugPCGTable);

    // Nine components make two rows: two share the Meadow graph and seven fall together under "No
    // graph".
    ASSERT_EQ(Table.Rows.Num(), 2);
    // Rows are keyed by the graph's full path, while the label is only its short name; two graphs
    // with equal names in different packages would thus keep separate keys.
    const FRZ_WorldDebugStatRow* Meadow = FindBuiltRow(Table, Graph->GetPathName());
    ASSERT_NE(Meadow, nullptr);
    EXPECT_EQ(Meadow->Label, TEXT("Meadow"));
    EXPECT_EQ(Meadow->GetCount(TEXT("Observed")), 2);
    EXPECT_EQ(Meadow->GetCount(TEXT("Active")), 1) << "one generated";
    EXPECT_EQ(Meadow->GetCount(TEXT("Pending")), 0);
    EXPECT_TRUE(Meadow->Findings.IsEmpty());
    // The first component spawned stands for the row. Only the end of the path is compared, since
    // the part before it depends on the test world.
    EXPECT_TRUE(Meadow->ObjectPath.EndsWith(TEXT("MeadowA.Generator"))) << *Meadow->ObjectPath;

    const FRZ_WorldDebugStatRow* Bare = FindBuiltRow(Table, TEXT("No graph"));
    ASSERT_NE(Bare, nullptr);
    EXPECT_EQ(Bare->Label, TEXT("No graph"));
    EXPECT_EQ(Bare->GetCount(TEXT("Observed")), 7) << "the count includes the components left out of the note";
    EXPECT_EQ(Bare->Severity, static_cast<uint8>(ERZ_WorldDebugHealth::Warning));
    ASSERT_EQ(Bare->Findings.Num(), 1) << "one finding however many components";
    EXPECT_EQ(Bare->Findings[0].Message, TEXT("PCG components without a graph."));
    // The sixth adds the line once; the seventh adds nothing.
    EXPECT_EQ(Bare->Note, Listed + TEXT("\nMore components omitted; Count includes all."));
}

TEST_F(FWorldDebugLayerBuilderRowsTest, ReplicationCountsReplicatedActorsByClassAndTheAwakeOnes)
{
    // Two pawns replicate with opposite dormancy, so the class row must show 2 observed and 1
    // active. The first also gets a distinctive location, by which the row's position can be
    // recognised as its own.
    AActor* Never = World->SpawnActor<ATwWorldDebugTestPawn>();
    Never->SetReplicates(true);
    Never->NetDormancy = DORM_Never;
    Never->GetRootComponent()->SetWorldLocation(FVector(5.0, 6.0, 7.0));
    AActor* Dormant = World->SpawnActor<ATwWorldDebugTestPawn>();
    Dormant->SetReplicates(true);
    Dormant->NetDormancy = DORM_DormantAll;
    // A plain AActor creates no root component of its own, which gives the case of a replicated
    // actor without a position. Its DORM_Awake state must count as active, just as DORM_Never
    // does.
    AActor* Rootless = World->SpawnActor<AActor>();
    Rootless->SetReplicates(true);
    Rootless->NetDormancy = DORM_Awake;
    // It shares the class of the two counted pawns, so a builder that ignored the replication flag
    // would report 3 instead of 2.
    World->SpawnActor<ATwWorldDebugTestPawn>()->SetReplicates(false);

    const FRZ_WorldDebugStatGroup Table = Build(ReplicationStatGroup(), &BuildWorldDebugReplicationTable);
    const FRZ_WorldDebugStatRow* Pawns = FindBuiltRow(Table, ATwWorldDebugTestPawn::StaticClass()->GetPathName());
    ASSERT_NE(Pawns, nullptr);
    EXPECT_EQ(Pawns->GetCount(TEXT("Observed")), 2) << "the pawn that does not replicate is not counted";
    EXPECT_EQ(Pawns->GetCount(TEXT("Active")), 1) << "never dormant counts as awake, dormant does not";
    EXPECT_EQ(Pawns->ObjectPath, Never->GetPathName()) << "the first actor stands for its class";
    EXPECT_EQ(Pawns->Position, FVector(5.0, 6.0, 7.0));
    EXPECT_TRUE(Pawns->bHasPosition);
    EXPECT_TRUE(Pawns->SelectionKey.IsEmpty());

    const FRZ_WorldDebugStatRow* Plain = FindBuiltRow(Table, AActor::StaticClass()->GetPathName());
    ASSERT_NE(Plain, nullptr);
    EXPECT_EQ(Plain->GetCount(TEXT("Observed")), 1);
    EXPECT_EQ(Plain->GetCount(TEXT("Active")), 1);
    EXPECT_FALSE(Plain->bHasPosition) << "an actor without a root component has no position";
}

// Cells, budgets and records are written straight into the manager's maps instead of being
// produced by spawning. The tests can therefore combine states freely, such as a record whose cell
// has not been resolved.
class FWorldDebugPopulationRowsTest : public FWorldDebugLayerBuilderRowsTest
{
protected:
    void SetUp() override
    {
        FWorldDebugLayerBuilderRowsTest::SetUp();
        Spawning = World->GetSubsystem<URZ_ProximitySpawningSubsystem>();
        ASSERT_NE(Spawning, nullptr);
        Manager = NewObject<URZ_ProximitySpawnManager>(Spawning);
        // The builder receives only the world's context, so the manager has to be listed in that
        // world's subsystem to be found.
        Spawning->ProximitySpawnManagers.Add(Manager);
        Archetype = NewObject<URZ_ActorArchetypeSettings>(GetTransientPackage(), TEXT("Hare"));
        ManagerKey = WorldDebugObjectKey(Manager);
        // The row's key uses the path of the archetype's class, not of the object named "Hare";
        // the manager's key in front keeps rows of different managers apart.
        ArchetypeRow = ManagerKey + TEXT("/") + Archetype->GetClass()->GetPathName();
    }
    void TearDown() override
    {
        // Spawning is still null when SetUp stopped at its assertion. Otherwise the handmade
        // manager is taken off the list before the base class tears down.
        if (Spawning) Spawning->ProximitySpawnManagers.Reset();
        FWorldDebugLayerBuilderRowsTest::TearDown();
    }
    // A resolved cell whose budget gives the archetype (or, when null, an archetype gone) Budget,
    // with Reserved records charged; the entry's handle.
    FRZ_BudgetEntryHandle AddResolvedCell(FIntPoint Cell, const URZ_ActorArchetypeSettings* Settings, int32 Budget, int32 Reserved)
    {
        // Calling this again with the same cell adds to its existing state instead of replacing
        // it.
        FRZ_CellSpawnState& State = Manager->CellSpawnStates.FindOrAdd(Cell);
        State.ResolutionState = ERZ_BudgetResolutionState::Resolved;
        FRZ_BudgetEntryHandle Handle;
        Handle.CellCoordinates = Cell;
        // A new handle for each call keeps entries distinct even for the same settings.
        // ProviderTag keeps its default, so entries of one cell land in the same provider list.
        Handle.ArchetypeHandle = FRZ_ArchetypeHandle::MakeNew();
        FRZ_CellBudgetListEntry Entry;
        Entry.ActorArchetypeSettings = const_cast<URZ_ActorArchetypeSettings*>(Settings);
        Entry.MaxBudget = Budget;
        // The table's Reserved column is the sum of this field, so the reserved number goes in
        // unchanged. The three-cell test gives 2, 0 and 1 and expects 3.
        Entry.RemainingBudget = Reserved;
        State.CellBudget->ProviderLists.FindOrAdd(Handle.ProviderTag).Entries.Add(Handle.ArchetypeHandle, MoveTemp(Entry));
        return Handle;
    }
    void AddRecord(uint32 Id, const FRZ_BudgetEntryHandle& Entry, AActor* Spawned)
    {
        FRZ_ActorRecord Record;
        Record.BudgetEntryHandle = Entry;
        Record.ActorName = FString::Printf(TEXT("Hare_%u"), Id);
        // The centre of this box is (10, 20, 30), the position a row shows when its record has no
        // spawned actor.
        Record.LastKnownBounds = FBox(FVector(0.0, 0.0, 0.0), FVector(20.0, 40.0, 60.0));
        Record.SpawnedActor = Spawned;
        FRZ_ActorRecordHandle Handle;
        Handle.Value = Id;
        Manager->ActorRecords.Add(Handle, MoveTemp(Record));
    }

    URZ_ProximitySpawningSubsystem* Spawning = nullptr;
    URZ_ProximitySpawnManager* Manager = nullptr;
    URZ_ActorArchetypeSettings* Archetype = nullptr;
    FString ManagerKey;
    FString ArchetypeRow;
};

// Four entries lie in three cells: the budgets 4, 3, 2 and 1 add up to 10, while Pending counts
// cells and stays at 3. Both records belong to the first cell, and only record 7 has an actor.
TEST_F(FWorldDebugPopulationRowsTest, ABudgetSeenInThreeCellsCountsThreeCellsAndItsRecords)
{
    const FRZ_BudgetEntryHandle First = AddResolvedCell(FIntPoint(0, 0), Archetype, 4, 2);
    AddResolvedCell(FIntPoint(1, 0), Archetype, 3, 0);
    AddResolvedCell(FIntPoint(0, 1), Archetype, 2, 1);
    // A second entry of the same archetype in the first cell adds its budget, not a cell.
    FRZ_CellBudgetListEntry Again;
    Again.ActorArchetypeSettings = Archetype;
    Again.MaxBudget = 1;
    // The tag is the one the first entry used, but the archetype handle is new. Adding under the
    // first handle would overwrite that entry in the map, and its budget of 4 would be lost from
    // the sum.
    Manager->CellSpawnStates.FindChecked(FIntPoint(0, 0)).CellBudget->ProviderLists.FindOrAdd(First.ProviderTag).Entries.Add(FRZ_ArchetypeHandle::MakeNew(),
                                                                                                                          MoveTemp(Again));
    AActor* Spawned = World->SpawnActor<ATwWorldDebugTestPawn>();
    // Away from the centre of the record's bounds, so the check below can tell that a live actor's
    // own location is preferred to them.
    Spawned->GetRootComponent()->SetWorldLocation(FVector(100.0, 200.0, 0.0));
    AddRecord(7, First, Spawned);
    AddRecord(8, First, nullptr);

    const FRZ_WorldDebugStatGroup Table = Build(PopulationStatGroup(), &BuildWorldDebugPopulationTable);
    EXPECT_TRUE(Table.bComplete);
    // One row for all three cells: the key holds the manager and the archetype's class but no
    // cell.
    ASSERT_EQ(Table.Rows.Num(), 1);
    const FRZ_WorldDebugStatRow* Row = FindBuiltRow(Table, ArchetypeRow);
    ASSERT_NE(Row, nullptr);
    EXPECT_EQ(Row->Label, Archetype->GetClass()->GetName());
    EXPECT_EQ(Row->GetCount(TEXT("Pending")), 3) << "cells, each counted once";
    EXPECT_EQ(Row->GetCount(TEXT("Budget")), 10);
    EXPECT_EQ(Row->GetCount(TEXT("Reserved")), 3);
    EXPECT_EQ(Row->GetCount(TEXT("Observed")), 2);
    EXPECT_EQ(Row->GetCount(TEXT("Active")), 1) << "only the record with a live actor";
    EXPECT_EQ(Row->SelectionKey, ManagerKey + TEXT(":Hare_7")) << "the first record stands for the row";
    EXPECT_EQ(Row->ObjectPath, Spawned->GetPathName());
    EXPECT_EQ(Row->Position, FVector(100.0, 200.0, 0.0));
    EXPECT_TRUE(Row->bHasPosition);
    EXPECT_TRUE(Row->Findings.IsEmpty());
}

TEST_F(FWorldDebugPopulationRowsTest, UnresolvedCellsAndArchetypesAreIssuesAndRowsOfTheirOwn)
{
    // A cell still asking its providers, and one never asked.
    Manager->CellSpawnStates.FindOrAdd(FIntPoint(3, -2)).ResolutionState = ERZ_BudgetResolutionState::Resolving;
    // The two states must be reported differently: a resolving cell as Updating, since an answer
    // is under way, and an unresolved one as Unavailable. Both carry the same reason text, so only
    // the state separates them.
    Manager->CellSpawnStates.FindOrAdd(FIntPoint(4, 4)).ResolutionState = ERZ_BudgetResolutionState::Unresolved;
    // A resolved cell whose archetype is gone.
    const FRZ_BudgetEntryHandle Gone = AddResolvedCell(FIntPoint(5, 5), nullptr, 6, 1);
    // Its budget entry can be found but has no settings, so the record counts in the row for the
    // missing archetype and also raises an issue of its own.
    AddRecord(1, Gone, nullptr);
    // A record of the cell still resolving.
    FRZ_BudgetEntryHandle Waiting;
    // Only the cell is filled in. It has no budget entries yet, so the record can be placed no
    // more precisely than under its manager's unresolved cells.
    Waiting.CellCoordinates = FIntPoint(3, -2);
    AddRecord(2, Waiting, nullptr);

    const FRZ_WorldDebugStatGroup Table = Build(PopulationStatGroup(), &BuildWorldDebugPopulationTable);
    EXPECT_FALSE(Table.bComplete);
    EXPECT_TRUE(HasIssue(Table, TEXT("Cell budget unresolved."), ERZ_WorldDebugCaptureState::Updating, 1));
    EXPECT_TRUE(HasIssue(Table, TEXT("Cell budget unresolved."), ERZ_WorldDebugCaptureState::Unavailable, 1));
    EXPECT_TRUE(HasIssue(Table, TEXT("Archetype budget unresolved."), ERZ_WorldDebugCaptureState::Updating, 1)) << "the record of the cell resolving";
    EXPECT_TRUE(HasIssue(Table, TEXT("Archetype budget unresolved."), ERZ_WorldDebugCaptureState::Unavailable, 1)) << "the record whose archetype is gone";
    // HasIssue does not look at sources, so the resolving cell's issue is picked out here. Its
    // source must name the cell by coordinates and the manager as context, enough to find the cell
    // again.
    for (const FRZ_WorldDebugCaptureIssue& Issue : Table.CaptureIssues)
    {
        if (Issue.Reason != TEXT("Cell budget unresolved.") || Issue.State != ERZ_WorldDebugCaptureState::Updating) continue;
        ASSERT_EQ(Issue.Sources.Num(), 1);
        EXPECT_EQ(Issue.Sources[0].Path, TEXT("X=3 Y=-2"));
        EXPECT_EQ(Issue.Sources[0].Context, Manager->GetPathName());
    }

    // With no class to name, a fixed text takes its place in the key, so all such entries of one
    // manager would share this row.
    const FRZ_WorldDebugStatRow* GoneRow = FindBuiltRow(Table, ManagerKey + TEXT("/Unavailable: archetype not resolved"));
    ASSERT_NE(GoneRow, nullptr);
    // The budget of 6 still counts although its archetype is gone; the loss shows as a warning and
    // not as a missing number.
    EXPECT_EQ(GoneRow->GetCount(TEXT("Budget")), 6);
    EXPECT_EQ(GoneRow->GetCount(TEXT("Pending")), 1);
    EXPECT_EQ(GoneRow->GetCount(TEXT("Observed")), 1);
    EXPECT_EQ(GoneRow->Severity, static_cast<uint8>(ERZ_WorldDebugHealth::Warning));
    ASSERT_EQ(GoneRow->Findings.Num(), 1);
    EXPECT_EQ(GoneRow->Findings[0].Message, TEXT("Resolved budget entry has no archetype settings."));

    const FRZ_WorldDebugStatRow* WaitingRow = FindBuiltRow(Table, ManagerKey + TEXT("/Unavailable: cell budget unresolved"));
    ASSERT_NE(WaitingRow, nullptr);
    EXPECT_EQ(WaitingRow->GetCount(TEXT("Observed")), 1);
    // No entry was resolved for this row, so Budget has to be absent. A zero would read as a known
    // budget of nothing.
    EXPECT_FALSE(WaitingRow->HasValue(TEXT("Budget")));
    EXPECT_EQ(WaitingRow->ObjectPath, TEXT("None")) << "no spawned actor";
    EXPECT_EQ(WaitingRow->Position, FVector(10.0, 20.0, 30.0)) << "the centre of the record's last known bounds";
}

// The pass finishes with 0 placed while MaxAmount is 3. As the type is disabled, that must not be
// reported as a shortfall, neither in the type's row nor in the row for this single decision.
TEST_F(FWorldDebugLayerBuilderRowsTest, AResultNoPlacementWasExpectedFromAddsNoTargetAndNoFinding)
{
    AActor* Owner = World->SpawnActor<AActor>();
    UPCGComponent* Component = NewObject<UPCGComponent>(Owner);
    Component->bGenerated = true;
    URZ_ManagedLocationComponent* Resource = NewObject<URZ_ManagedLocationComponent>(Component);
    // Ties the resource to its component, whose path later forms the first half of the decision
    // row's key.
    Component->AddToManagedResources(Resource);
    // The placer places only types that are enabled and have a level.
    URZ_LocationsPlacer* Placer = NewObject<URZ_LocationsPlacer>();
    URZ_LocationPrimaryDataAsset* Type = NewObject<URZ_LocationPrimaryDataAsset>(GetTransientPackage(), TEXT("Ruin"));
    Type->MaxAmount = 3;
    Type->IsEnabled = false;
    FWorldDebugTestClock Clock;
    // Observation has to start before the broadcasts: a multicast delegate reaches only what is
    // bound when it fires, and past events are not repeated.
    URZ_WorldDebugObserver::ObserveWorld(World, 6.0);
    // The three events follow the order of a pass: the resource is created, the type is entered,
    // then the type is done with the number placed.
    FRZ_LocationsDebugDelegates::OnManagedComponentCreated().Broadcast(Resource, Placer);
    FRZ_LocationsDebugDelegates::OnPlacementEntry().Broadcast(Resource, Type);
    FRZ_LocationsDebugDelegates::OnPlacementDone().Broadcast(Resource, Type, 0);

    const FRZ_WorldDebugStatGroup Locations = Build(LocationsStatGroup(), &BuildWorldDebugLocationsTable);
    const FRZ_WorldDebugStatRow* Row = FindBuiltRow(Locations, Type->GetPathName());
    ASSERT_NE(Row, nullptr);
    // Checked first so that the 0 below is known to be a recorded target and not a missing value.
    ASSERT_TRUE(Row->HasValue(TEXT("Target")));
    EXPECT_EQ(Row->GetCount(TEXT("Target")), 0);
    EXPECT_EQ(Row->GetCount(TEXT("MaxPerPass")), 3);
    EXPECT_TRUE(Row->Findings.IsEmpty()) << "no shortfall against a target nobody set";
    EXPECT_EQ(Row->Severity, static_cast<uint8>(ERZ_WorldDebugHealth::Healthy));
    EXPECT_EQ(Row->Note, TEXT("Disabled or no level: no placement expected by this pass."));

    // The Locations builder puts its single decisions in an additional table, one row for each
    // pair of component and type.
    ASSERT_EQ(More.Num(), 1);
    const FRZ_WorldDebugStatRow* Decision = FindBuiltRow(More[0], Component->GetPathName() + TEXT(":") + Type->GetPathName());
    ASSERT_NE(Decision, nullptr);
    EXPECT_EQ(Decision->GetCount(TEXT("Target")), 0);
    EXPECT_TRUE(Decision->Findings.IsEmpty());
    // The note keeps the configured amount of 3 beside the reason it did not apply, while the
    // Target value of the same row is 0.
    EXPECT_TRUE(Decision->Note.EndsWith(TEXT("\nTarget 3; eligible no; forced no"))) << *Decision->Note;
}

// Both assets are made known to the asset manager, but only Shrine exists as an object. No
// placement events are sent, so the rows can come only from the manager's list.
TEST_F(FWorldDebugLayerBuilderRowsTest, EveryKnownLocationAssetHasARowLoadedOrNot)
{
    ASSERT_TRUE(UAssetManager::IsInitialized());
    URZ_LocationPrimaryDataAsset* Shrine = NewObject<URZ_LocationPrimaryDataAsset>(GetTransientPackage(), TEXT("Shrine"));
    Shrine->MaxAmount = 2;
    const FPrimaryAssetType Type(TEXT("LocationAsset"));
    ASSERT_TRUE(UAssetManager::Get().AddPrimaryAsset(FPrimaryAssetId(Type, TEXT("Shrine")), FSoftObjectPath(Shrine)));
    // No such asset exists, so the path stays unresolved and stands for a type that is known but
    // not loaded.
    const FSoftObjectPath Nowhere(TEXT("/Game/Nowhere/Lost.Lost"));
    ASSERT_TRUE(UAssetManager::Get().AddPrimaryAsset(FPrimaryAssetId(Type, TEXT("Lost")), Nowhere));

    const FRZ_WorldDebugStatGroup Locations = Build(LocationsStatGroup(), &BuildWorldDebugLocationsTable);
    const FRZ_WorldDebugStatRow* Loaded = FindBuiltRow(Locations, Shrine->GetPathName());
    ASSERT_NE(Loaded, nullptr);
    EXPECT_EQ(Loaded->Label, TEXT("Shrine"));
    ASSERT_TRUE(Loaded->HasValue(TEXT("MaxPerPass")));
    EXPECT_EQ(Loaded->GetCount(TEXT("MaxPerPass")), 2);
    EXPECT_EQ(Loaded->GetCount(TEXT("Observed")), 0);
    // Without a finished pass the row is Unchecked, not Healthy: zero observed locations prove
    // nothing yet.
    EXPECT_EQ(Loaded->Severity, static_cast<uint8>(ERZ_WorldDebugHealth::Unchecked));
    EXPECT_EQ(Loaded->Note, TEXT("No completed placement pass."));

    // The key is the asset's path in both cases, so it does not depend on whether the asset is
    // loaded.
    const FRZ_WorldDebugStatRow* Unloaded = FindBuiltRow(Locations, Nowhere.ToString());
    ASSERT_NE(Unloaded, nullptr) << "an asset that is not loaded still has its row";
    EXPECT_EQ(Unloaded->Label, TEXT("Lost")) << "named by its id";
    // The amount is stored in the asset itself and cannot be read while that is not loaded, so the
    // value is left out rather than shown as 0.
    EXPECT_FALSE(Unloaded->HasValue(TEXT("MaxPerPass")));
    EXPECT_EQ(Unloaded->Severity, static_cast<uint8>(ERZ_WorldDebugHealth::Unchecked));
    EXPECT_EQ(Unloaded->Note, TEXT("No completed placement pass."));
    EXPECT_TRUE(Locations.bComplete) << "known types without live locations raise no issue";
}
