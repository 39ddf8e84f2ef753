/*
 * Builds the statistics tables for one capture: player pawns, locations with their placement
 * results, PCG components, spawned population and replicated actors. Each builder walks the live
 * objects of the world, maps each one to a row by a string key, and adds to that row's counts. The
 * first object met usually supplies the row's position and path. Data that can't be read, or is
 * still being produced, is reported as a capture issue instead of being counted as zero. The
 * locations builder is the most involved, since it merges asset, registry and PCG report data into
 * shared rows and also produces a second table.
 */
#include "Capture/RZ_WorldDebugStatBuilders.h"

#include "Budget/RZ_CellBudget.h"
#include "Capture/RZ_WorldDebugCapture.h"
#include "Capture/RZ_WorldDebugObservation.h"
#include "Components/SceneComponent.h"
#include "Engine/AssetManager.h"
#include "Engine/Level.h"
#include "Engine/LevelStreamingDynamic.h"
#include "Engine/World.h"
#include "GameFramework/Pawn.h"
#include "Model/RZ_WorldDebugStatDefinitions.h"
#include "PCG/RZ_ManagedLocationComponent.h"
#include "PCGComponent.h"
#include "PCGGraph.h"
#include "PCGManagedResource.h"
#include "RZ_ActorArchetypeSettings.h"
#include "RZ_ActorRecord.h"
#include "RZ_Location.h"
#include "RZ_LocationPrimaryDataAsset.h"
#include "RZ_LocationsWorldSubsystem.h"
#include "RZ_ProximitySpawnManager.h"
#include "RZ_ProximitySpawningSubsystem.h"

namespace
{
// Rows found by key within one builder call (case ignored).
struct FRowFinder
{
    FRZ_WorldDebugStatGroup& Table;
    // Holds positions instead of references, so the index stays right even if adding a row
    // relocates the others.
    TMap<FString, int32> Index;

    explicit FRowFinder(FRZ_WorldDebugStatGroup& InTable) : Table(InTable)
    {
        // Rows already present in the table are indexed first, so a builder adds to them instead
        // of creating duplicates.
        for (int32 Position = 0; Position < Table.Rows.Num(); ++Position) Index.Add(Table.Rows[Position].Key, Position);
    }
    FRZ_WorldDebugStatRow& Find(const FString& Key, const FString& Label)
    {
        if (const int32* Found = Index.Find(Key)) return Table.Rows[*Found];
        // The position is taken before AddRow, when the current row count equals the index the new
        // row will get. Swapping these two lines would store an index one too high.
        Index.Add(Key, Table.Rows.Num());
        return Table.AddRow(Key, Label);
    }
};

FVector RootLocationOf(const AActor* Actor)
{
    const USceneComponent* Root = Actor ? Actor->GetRootComponent() : nullptr;
    // A missing actor or root component yields the origin, so callers that must tell "at the
    // origin" from "no position" have to check the root themselves.
    return Root ? Root->GetComponentLocation() : FVector::ZeroVector;
}

// The first object of a row stands for it.
void SetRepresentative(FRZ_WorldDebugStatRow& Row, const UObject* Object, const FVector& Position)
{
    // A filled SelectionKey marks the row as already represented, so later objects leave it
    // unchanged. Object is dereferenced below and must not be null.
    if (!Row.SelectionKey.IsEmpty()) return;
    Row.SelectionKey = WorldDebugObjectKey(Object);
    Row.ObjectPath = Object->GetPathName();
    Row.Position = Position;
    Row.bHasPosition = true;
}

constexpr uint8 UncheckedHealth = static_cast<uint8>(ERZ_WorldDebugHealth::Unchecked);
constexpr uint8 HealthyHealth = static_cast<uint8>(ERZ_WorldDebugHealth::Healthy);
constexpr int32 ListedNoGraphComponents = 5;

// Adds Delta to a count, replacing a negative one.
void AddReplacingNegative(FRZ_WorldDebugStatRow& Row, FName Column, int32 Delta)
{
    // A negative count is a placeholder, not a quantity. Starting from -1, adding 3 gives 3 rather
    // than 2, and adding 4 after that gives 7.
    if (Row.GetCount(Column) < 0)
    {
        Row.SetCount(Column, Delta);
    }
    else
    {
        Row.AddCount(Column, Delta);
    }
}

void EvaluatePlacement(FRZ_WorldDebugStatRow& Row, const FRZ_WorldDebugPlacementResult& Result)
{
    Row.EvaluateRatio(TEXT("Placement"), Result.Placed, Result.Target);
}
}

void BuildWorldDebugPlayersTable(FRZ_WorldDebugCaptureContext& Context, FRZ_WorldDebugStatGroup& Table, TArray<FRZ_WorldDebugStatGroup>& MoreTables)
{
    FRowFinder Rows(Table);
    for (AActor* Actor : Context.GetActors())
    {
        const APawn* Pawn = Cast<APawn>(Actor);
        // Pawns without a controlling player are left out, and the rest are grouped by class, so
        // two players using the same pawn class share a row with a count of 2.
        if (!IsValid(Pawn) || !Pawn->IsPlayerControlled()) continue;
        FRZ_WorldDebugStatRow& Row = Rows.Find(Pawn->GetClass()->GetPathName(), Pawn->GetClass()->GetName());
        SetRepresentative(Row, Pawn, RootLocationOf(Pawn));
        Row.AddCount(TEXT("Observed"), 1);
        Row.AddCount(TEXT("Active"), 1);
    }
}

FRZ_WorldDebugStatRow& FindOrAddLocationRow(TMap<FString, int32>& LocationRows, FRZ_WorldDebugStatGroup& LocationsTable, const FString& Key,
                                            const FString& Label)
{
    // The index map belongs to the caller, so assets, registered locations and placement results
    // that share a key all land in the same row.
    if (const int32* Found = LocationRows.Find(Key)) return LocationsTable.Rows[*Found];
    LocationRows.Add(Key, LocationsTable.Rows.Num());
    return LocationsTable.AddRow(Key, Label);
}

// Merges one managed resource's placement report into both tables. It is called once per resource,
// while Visit carries the current component and the flags and key sets that accumulate over the
// whole walk. Results from a component that is generating, or has no generated output, are only
// marked unverified; finished results add to the counts and are judged against their target.
void CollectLocationPlacementResults(FRZ_WorldDebugPlacementVisit& Visit, UPCGManagedResource* Resource)
{
    if (!IsValid(Resource) || !Cast<URZ_ManagedLocationComponent>(Resource)) return;
    FRZ_WorldDebugStatTable& Locations = *Visit.LocationsTable;
    FRZ_WorldDebugStatTable& Placement = *Visit.PlacementTable;
    const FRZ_WorldDebugPlacementReport* Report = GetLocationPlacementReport(Resource);
    // A missing report counts as "updating" while generation runs, since it may still arrive, and
    // as "not recorded" otherwise.
    const ERZ_WorldDebugCaptureState Running = Visit.bGenerating ? ERZ_WorldDebugCaptureState::Updating : ERZ_WorldDebugCaptureState::NotRecorded;
    if (!Report)
    {
        Visit.IncompleteSeen |= Visit.bGenerating;
        Locations.AddCaptureIssue(TEXT("Placement diagnostics not recorded."), Running, 1, TEXT("resources"), Resource->GetPathName());
        Placement.AddCaptureIssue(TEXT("Placement diagnostics not recorded."), Running, 1, TEXT("resources"), Resource->GetPathName());
        return;
    }
    Visit.bReportSeen = true;
    const bool bHasOutput = Visit.Component && Visit.Component->IsGenerated();
    Visit.CompletedSeen |= !Visit.bGenerating && bHasOutput;
    const FString ComponentPath = Visit.Component ? Visit.Component->GetPathName() : FString(TEXT("None"));
    const AActor* Owner = Visit.Component ? Visit.Component->GetOwner() : nullptr;
    const ERZ_WorldDebugCaptureState Unverified = Visit.bGenerating ? ERZ_WorldDebugCaptureState::Updating : ERZ_WorldDebugCaptureState::Unavailable;
    // The order must match the Values array further down, because the two are paired by index.
    // Adding a counter means changing both arrays and the loop bound of 9.
    static const FName Counters[] = {TEXT("Candidates"), TEXT("MaskLow"), TEXT("MissingMasks"), TEXT("Attempts"), TEXT("Center"),
                                     TEXT("Slope"),      TEXT("MinZ"),    TEXT("Similar"),      TEXT("Overlap")};
    for (const FRZ_WorldDebugPlacementResult& Result : Report->Results)
    {
        // Recorded before the unverified check, so that the final sweep in
        // BuildWorldDebugLocationsTable doesn't also report this key as having no report.
        Visit.ReportedKeys.Add(Result.Key);
        FRZ_WorldDebugStatRow& Location = FindOrAddLocationRow(*Visit.LocationRows, Locations, Result.Key, Result.Label);
        // With a locations subsystem, Observed was already counted from its registry, and adding
        // Placed would count the same locations twice. Without one, the reported placements are
        // the only source.
        if (!Visit.LocationsSubsystem) Location.AddCount(TEXT("Observed"), Result.Placed);
        Location.SetCount(TEXT("MaxPerPass"), Result.Target);
        if (Visit.bGenerating || !bHasOutput)
        {
            // Severity is reset only if the row has no findings, so an unfinished pass can't hide
            // a problem that a finished pass already reported.
            if (Location.Findings.IsEmpty()) Location.Severity = UncheckedHealth;
            Locations.AddCaptureIssue(TEXT("Placement target unverified."), Unverified, 1, TEXT("placement results"), Result.Key, ComponentPath);
            Visit.UnverifiedKeys.Add(Result.Key);
            Placement.AddCaptureIssue(TEXT("Placement report unfinished."), Unverified, 1, TEXT("placement results"), Result.Key, ComponentPath);
            Location.Note = TEXT("Placement result unverified.");
            // Unverified results stop here, so their numbers never reach the placed or target
            // totals.
            continue;
        }
        AddReplacingNegative(Location, TEXT("PassPlaced"), Result.Placed);

        // The component path is part of the key, so two components placing the same location get
        // separate rows, while several results for that location from one component add up in one
        // row.
        const FString PlacementKey = ComponentPath + TEXT(":") + Result.Key;
        const FString PlacementLabel = Result.Label + TEXT(" / ") + (Owner ? Owner->GetName() : FString(TEXT("None")));
        FRZ_WorldDebugStatRow& Row = Placement.FindOrAddRow(PlacementKey, PlacementLabel);
        // Location and Row live in different tables, so creating Row above leaves the Location
        // reference usable.
        Row.SelectionKey = Location.SelectionKey;
        Row.ObjectPath = Location.ObjectPath.IsEmpty() ? Result.Key : Location.ObjectPath;
        Row.Position = Location.Position;
        Row.bHasPosition = Location.bHasPosition;
        const int32 Values[] = {Result.Candidates, Result.MaskLow, Result.MissingMasks, Result.Attempts, Result.Center,
                                Result.Slope,      Result.MinZ,    Result.Similar,      Result.Overlap};
        for (int32 Index = 0; Index < 9; ++Index)
        {
            // Counters the row holds no value for are skipped, so nothing is added to a column
            // that is marked as having no data.
            if (Row.HasValue(Counters[Index])) Row.AddCount(Counters[Index], Values[Index]);
        }
        // Ineligible results expect nothing, and negative targets are treated as none: a target of
        // 5 counts as 0 when ineligible, and -2 counts as 0 either way. The note below still shows
        // the raw target.
        const int32 Target = Result.bEligible ? FMath::Max(Result.Target, 0) : 0;
        Row.AddCount(TEXT("Placed"), Result.Placed);
        Row.AddCount(TEXT("Target"), Target);
        Row.Note = FString::Printf(TEXT("%s\nTarget %d; eligible %s; forced %s"), *ComponentPath, Result.Target, Result.bEligible ? TEXT("yes") : TEXT("no"),
                                   Result.bForced ? TEXT("yes") : TEXT("no"));
        if (Result.bHasRejectionCounts)
        {
            // The ratio is judged per result, not on row totals. Passes of 5 of 5 and 1 of 5 are
            // evaluated separately, so the short one isn't averaged into 6 of 10.
            if (Result.bEligible) EvaluatePlacement(Row, Result);
        }
        else if (Result.bEligible)
        {
            // Without recorded rejection counts, zeros would read as "nothing was rejected", so
            // the counters are cleared. Placed against target is still known and is still
            // evaluated.
            for (const FName Counter : Counters) Row.ClearValue(Counter);
            Row.Note += TEXT(" Detailed rejection counters were not recorded for this pass.");
            Placement.AddCaptureIssue(TEXT("Rejection counts missing. Regenerate with capture enabled."), ERZ_WorldDebugCaptureState::NotRecorded, 1,
                                      TEXT("placement results"), Result.Key, ComponentPath);
            EvaluatePlacement(Row, Result);
        }

        // No Target value yet means this is the first finished result for the location, so the
        // "unchecked" state and note set earlier are replaced. This has to run before Target is
        // filled in below, or the test would never succeed; later results then keep the severity
        // and notes already gathered.
        if (!Location.HasValue(TEXT("Target")))
        {
            Location.Severity = HealthyHealth;
            Location.Note.Empty();
        }
        AddReplacingNegative(Location, TEXT("Target"), Target);
        if (Result.bEligible)
        {
            EvaluatePlacement(Location, Result);
        }
        else if (Location.Note.IsEmpty())
        {
            Location.Note = TEXT("Disabled or no level: no placement expected by this pass.");
        }
    }
}

// Fills the location rows from three sources in turn: known assets, so that types with no
// placements still appear; locations registered in the world; and placement reports held by PCG
// components. Later sources refine the severity and notes left by earlier ones, so their order
// matters. Gaps are reported last, once all reports have been visited.
void BuildWorldDebugLocationsTable(FRZ_WorldDebugCaptureContext& Context, FRZ_WorldDebugStatGroup& Table, TArray<FRZ_WorldDebugStatGroup>& MoreTables)
{
    UWorld* World = Context.World;
    // Work happens in these two local tables, and the results reach Table and MoreTables only
    // through the moves at the end. An early return in between would lose them.
    FRZ_WorldDebugStatTable Locations(Table);
    FRZ_WorldDebugStatTable Placement(LocationPlacementStatGroup());
    TMap<FString, int32> LocationRows;
    for (int32 Position = 0; Position < Locations.Rows.Num(); ++Position) LocationRows.Add(Locations.Rows[Position].Key, Position);

    // The asset manager may not exist yet, in which case rows come only from the registry and the
    // reports.
    if (UAssetManager* Assets = UAssetManager::GetIfInitialized())
    {
        TArray<FPrimaryAssetId> Ids;
        Assets->GetPrimaryAssetIdList(FPrimaryAssetType(TEXT("LocationAsset")), Ids);
        for (const FPrimaryAssetId& Id : Ids)
        {
            // The asset object is null when the asset isn't loaded. The row is still created under
            // the asset's name, but its MaxPerPass is cleared because the limit can't be read.
            const URZ_LocationPrimaryDataAsset* Asset = Cast<URZ_LocationPrimaryDataAsset>(Assets->GetPrimaryAssetObject(Id));
            // The asset path serves as the key, and it must equal the path name used for
            // registered locations below, or one asset would split into two rows.
            const FString Key = Assets->GetPrimaryAssetPath(Id).ToString();
            FRZ_WorldDebugStatRow& Row = FindOrAddLocationRow(LocationRows, Locations, Key, Asset ? Asset->GetName() : Id.PrimaryAssetName.ToString());
            if (Asset)
            {
                Row.SetCount(TEXT("MaxPerPass"), Asset->MaxAmount);
            }
            else
            {
                Row.ClearValue(TEXT("MaxPerPass"));
            }
            Row.Severity = UncheckedHealth;
            Row.Note = TEXT("No completed placement pass.");
        }
    }

    URZ_LocationsWorldSubsystem* Subsystem = URZ_LocationsWorldSubsystem::Get(World);
    if (Subsystem)
    {
        TArray<URZ_Location*> All;
        Subsystem->GetAllLocations(All);
        for (URZ_Location* Location : All)
        {
            const URZ_LocationPrimaryDataAsset* Asset = IsValid(Location) ? Location->GetLocationAsset() : nullptr;
            if (!IsValid(Asset)) continue;
            FRZ_WorldDebugStatRow& Row = FindOrAddLocationRow(LocationRows, Locations, Asset->GetPathName(), Asset->GetName());
            SetRepresentative(Row, Location, Location->GetWorldPosition());
            Row.AddCount(TEXT("Observed"), 1);
            Row.SetCount(TEXT("MaxPerPass"), Asset->MaxAmount);
            const ULevelStreamingDynamic* Streaming = Location->GetStreamingDynamic();
            // Active and Pending exclude each other: a location whose level is loaded is active,
            // and one that should be loaded but isn't yet is pending. A location that is neither
            // loaded nor wanted adds only to Observed.
            if (Streaming && Streaming->GetLoadedLevel()) Row.AddCount(TEXT("Active"), 1);
            if (Streaming && Streaming->ShouldBeLoaded() && !Streaming->GetLoadedLevel()) Row.AddCount(TEXT("Pending"), 1);
            // Replaces the asset pass's "no completed placement pass" note, since a location of
            // this type does exist in the world.
            Row.Severity = UncheckedHealth;
            Row.Note = TEXT("Registry count available; target not recorded.");
        }
    }

    FRZ_WorldDebugPlacementVisit Visit;
    // Visit points at locals of this function, so it must not outlive the call.
    Visit.LocationsTable = &Locations;
    Visit.PlacementTable = &Placement;
    Visit.LocationRows = &LocationRows;
    Visit.LocationsSubsystem = Subsystem;
    bool bLocked = false;
    for (UPCGComponent* Component : Context.GetAllPCGComponents())
    {
        if (!IsValid(Component)) continue;
        const bool bUpdating = Component->IsGenerating();
        if (Context.CanReadManagedResources(Component))
        {
            // Component and bGenerating are set anew for each component, while the flags and key
            // sets in Visit carry over from one to the next.
            Visit.Component = Component;
            Visit.bGenerating = bUpdating;
            Context.ForEachManagedResource(Component, [&Visit](UPCGManagedResource& Resource) { CollectLocationPlacementResults(Visit, &Resource); });
            continue;
        }
        // A single unreadable component is enough to disable the missing-report sweep below,
        // because the report being looked for might be in its list.
        bLocked = true;
        const ERZ_WorldDebugCaptureState State = bUpdating ? ERZ_WorldDebugCaptureState::Updating : ERZ_WorldDebugCaptureState::Unavailable;
        Locations.AddCaptureIssue(TEXT("PCG resource list locked."), State, 1, TEXT("PCG producers"), Component->GetPathName());
        Placement.AddCaptureIssue(TEXT("Placement report unfinished."), State, 1, TEXT("PCG producers"), Component->GetPathName());
    }
    if (!bLocked)
    {
        for (const FRZ_WorldDebugStatRow& Row : Locations.Rows)
        {
            // Only location types that are present in the world, yet have neither a target nor any
            // report, count as missing. A type with no instances needs no report.
            if (Row.GetCount(TEXT("Observed")) <= 0 || Row.HasValue(TEXT("Target")) || Visit.ReportedKeys.Contains(Row.Key)) continue;
            Locations.AddCaptureIssue(TEXT("Placement target not recorded."), ERZ_WorldDebugCaptureState::NotRecorded, 1, TEXT("location types"), Row.Key);
            Placement.AddCaptureIssue(TEXT("Placement report not recorded."), ERZ_WorldDebugCaptureState::NotRecorded, 1, TEXT("location types"), Row.Key);
        }
    }
    // Added only if no report was seen and the table is still marked complete, so it doesn't pile
    // onto more specific issues.
    if (!Visit.bReportSeen && Placement.bComplete)
    {
        Placement.AddCaptureIssue(TEXT("No completed reports. Generate with capture enabled."), ERZ_WorldDebugCaptureState::NotRecorded, 1,
                                  TEXT("conditions"), World ? World->GetPathName() : FString());
    }
    // The moves empty the local tables, so LocationRows and the pointers in Visit must not be used
    // past this point.
    Table = MoveTemp(static_cast<FRZ_WorldDebugStatGroup&>(Locations));
    MoreTables.Add(MoveTemp(static_cast<FRZ_WorldDebugStatGroup&>(Placement)));
}

void BuildWorldDebugPCGTable(FRZ_WorldDebugCaptureContext& Context, FRZ_WorldDebugStatGroup& Table, TArray<FRZ_WorldDebugStatGroup>& MoreTables)
{
    FRowFinder Rows(Table);
    for (UPCGComponent* Component : Context.GetAllPCGComponents())
    {
        if (!IsValid(Component)) continue;
        const UPCGGraph* Graph = Component->GetGraph();
        // Components are grouped by graph, and all those without one share a single row under a
        // fixed key.
        FRZ_WorldDebugStatRow& Row = Graph ? Rows.Find(Graph->GetPathName(), Graph->GetName()) : Rows.Find(TEXT("No graph"), TEXT("No graph"));
        SetRepresentative(Row, Component, RootLocationOf(Component->GetOwner()));
        Row.AddCount(TEXT("Observed"), 1);
        if (Component->IsGenerated()) Row.AddCount(TEXT("Active"), 1);
        if (Component->IsGenerating()) Row.AddCount(TEXT("Pending"), 1);
        if (Graph) continue;
        Row.AddFindingForRule(TEXT("NoGraph"));
        // Read after the increment above, so the first component without a graph sees 1.
        // Components 1 to 5 are listed by name, the 6th adds the "omitted" line, and from the 7th
        // on only the count grows.
        const int32 Count = Row.GetCount(TEXT("Observed"));
        if (Count <= ListedNoGraphComponents)
        {
            const AActor* Owner = Component->GetOwner();
            Row.Note += FString::Printf(TEXT("%s%s / %s"), Row.Note.IsEmpty() ? TEXT("") : TEXT("\n"), Owner ? *Owner->GetName() : TEXT("None"),
                                        *Component->GetName());
        }
        else if (Count == ListedNoGraphComponents + 1)
        {
            Row.Note += TEXT("\nMore components omitted; Count includes all.");
        }
    }
}

// Works through each spawn manager twice: first its cells, to total the budgets per archetype,
// then its actor records, to count what exists. Both steps build keys the same way, so budgets and
// actors of one archetype meet in one row.
void BuildWorldDebugPopulationTable(FRZ_WorldDebugCaptureContext& Context, FRZ_WorldDebugStatGroup& Table, TArray<FRZ_WorldDebugStatGroup>& MoreTables)
{
    UWorld* World = Context.World;
    const URZ_ProximitySpawningSubsystem* Spawning = World ? World->GetSubsystem<URZ_ProximitySpawningSubsystem>() : nullptr;
    if (!Spawning)
    {
        Table.AddCaptureIssue(TEXT("Population subsystem unavailable."), ERZ_WorldDebugCaptureState::Unavailable, 1, TEXT("subsystems"),
                              World ? World->GetPathName() : FString(TEXT("None")), FString(), TEXT("Population"));
        Table.Scope = TEXT("Population subsystem unavailable in this world.");
        return;
    }
    FRowFinder Rows(Table);
    for (const TObjectPtr<URZ_ProximitySpawnManager>& ManagerPtr : Spawning->GetProximitySpawnManagers())
    {
        const URZ_ProximitySpawnManager* Manager = ManagerPtr.Get();
        if (!IsValid(Manager)) continue;
        // Prefixing keys with the manager keeps managers apart: the same archetype under two
        // managers gives two rows.
        const FString ManagerKey = WorldDebugObjectKey(Manager);
        const FString ManagerPath = Manager->GetPathName();
        for (const TPair<FIntPoint, FRZ_CellSpawnState>& Cell : Manager->GetCellSpawnStates())
        {
            const FRZ_CellSpawnState& State = Cell.Value;
            // Only a resolved cell with a budget object can be read. Any other cell is reported
            // and adds nothing to the totals.
            if (State.ResolutionState != ERZ_BudgetResolutionState::Resolved || !State.CellBudget)
            {
                Table.AddCaptureIssue(TEXT("Cell budget unresolved."),
                                      State.ResolutionState == ERZ_BudgetResolutionState::Resolving ? ERZ_WorldDebugCaptureState::Updating
                                                                                                    : ERZ_WorldDebugCaptureState::Unavailable,
                                      1, TEXT("cells"), FString::Printf(TEXT("X=%d Y=%d"), Cell.Key.X, Cell.Key.Y), ManagerPath);
                continue;
            }
            // Collects the rows this cell has already touched, so that Pending counts cells, not
            // budget entries. If one cell lists an archetype twice with budgets 4 and 6, Budget
            // grows by 10 but Pending by 1.
            TSet<int32> RowsOfCell;
            for (const TPair<FGameplayTag, FRZ_CellBudgetList>& List : State.CellBudget->ProviderLists)
            {
                for (const auto& Budget : List.Value.Entries)
                {
                    const URZ_ActorArchetypeSettings* Archetype = Budget.Value.ActorArchetypeSettings.Get();
                    const FString Label = Archetype ? Archetype->GetClass()->GetName() : FString(TEXT("Unavailable: archetype not resolved"));
                    // Entries whose archetype can't be resolved use the label as key, so they
                    // gather in one row per manager.
                    const FString Key = ManagerKey + TEXT("/") + (Archetype ? Archetype->GetClass()->GetPathName() : Label);
                    FRZ_WorldDebugStatRow& Row = Rows.Find(Key, Label);
                    AddReplacingNegative(Row, TEXT("Budget"), Budget.Value.MaxBudget);
                    AddReplacingNegative(Row, TEXT("Reserved"), Budget.Value.RemainingBudget);
                    // The lookup can't fail, because Rows.Find has just found or inserted this
                    // key.
                    const int32 Position = Rows.Index.FindChecked(Key);
                    if (!RowsOfCell.Contains(Position))
                    {
                        RowsOfCell.Add(Position);
                        Row.AddCount(TEXT("Pending"), 1);
                    }
                    if (!Archetype) Row.AddFindingForRule(TEXT("MissingSettings"));
                }
            }
        }
        for (const auto& Record : Manager->GetAllActorRecords())
        {
            const FRZ_ActorRecord& Actor = Record.Value;
            // The archetype is reached from the record through its cell, the cell's budget and the
            // entry handle. A break anywhere in that chain leaves Archetype null; the record is
            // then reported but still counted in a placeholder row.
            const FRZ_CellSpawnState* Cell = Manager->GetCellSpawnStates().Find(Actor.BudgetEntryHandle.CellCoordinates);
            const bool bResolved = Cell && Cell->ResolutionState == ERZ_BudgetResolutionState::Resolved && Cell->CellBudget;
            const FRZ_CellBudgetListEntry* Entry = bResolved ? Cell->CellBudget->FindEntry(Actor.BudgetEntryHandle) : nullptr;
            const URZ_ActorArchetypeSettings* Archetype = Entry ? Entry->ActorArchetypeSettings.Get() : nullptr;
            // The label separates a resolved cell without an archetype from an unresolved cell,
            // and since it becomes part of the key, the two cases get different rows.
            const FString Label = Archetype    ? Archetype->GetClass()->GetName()
                                  : bResolved ? FString(TEXT("Unavailable: archetype not resolved"))
                                              : FString(TEXT("Unavailable: cell budget unresolved"));
            if (!Archetype)
            {
                const bool bResolving = Cell && Cell->ResolutionState == ERZ_BudgetResolutionState::Resolving;
                Table.AddCaptureIssue(TEXT("Archetype budget unresolved."),
                                      bResolving ? ERZ_WorldDebugCaptureState::Updating : ERZ_WorldDebugCaptureState::Unavailable, 1, TEXT("actor records"),
                                      Actor.ActorName, ManagerPath);
            }
            const FString Key = ManagerKey + TEXT("/") + (Archetype ? Archetype->GetClass()->GetPathName() : Label);
            FRZ_WorldDebugStatRow& Row = Rows.Find(Key, Label);
            const AActor* Spawned = Actor.SpawnedActor.Get();
            if (Row.SelectionKey.IsEmpty())
            {
                // The key is built from the manager and the record's name, not from the actor, so
                // a record with no spawned actor can still represent the row. Its position then
                // comes from the centre of its last known bounds.
                Row.SelectionKey = ManagerKey + TEXT(":") + Actor.ActorName;
                Row.ObjectPath = Spawned ? Spawned->GetPathName() : FString(TEXT("None"));
                Row.Position = Spawned ? RootLocationOf(Spawned) : Actor.LastKnownBounds.GetCenter();
                Row.bHasPosition = true;
            }
            // Observed counts records and Active counts those with a valid spawned actor, so 10
            // records of which 4 are spawned show as 10 and 4.
            Row.AddCount(TEXT("Observed"), 1);
            if (IsValid(Spawned)) Row.AddCount(TEXT("Active"), 1);
        }
    }
}

void BuildWorldDebugReplicationTable(FRZ_WorldDebugCaptureContext& Context, FRZ_WorldDebugStatGroup& Table, TArray<FRZ_WorldDebugStatGroup>& MoreTables)
{
    FRowFinder Rows(Table);
    for (AActor* Actor : Context.GetActors())
    {
        if (!IsValid(Actor) || !Actor->GetIsReplicated()) continue;
        FRZ_WorldDebugStatRow& Row = Rows.Find(Actor->GetClass()->GetPathName(), Actor->GetClass()->GetName());
        // The first actor of a class sets the row's path and position, with ObjectPath as the
        // marker; unlike the other tables, no selection key is set.
        if (Row.ObjectPath.IsEmpty())
        {
            const USceneComponent* Root = Actor->GetRootComponent();
            Row.ObjectPath = Actor->GetPathName();
            Row.Position = RootLocationOf(Actor);
            // An actor without a root component would otherwise appear to stand at the origin,
            // since RootLocationOf returns zero for it.
            Row.bHasPosition = IsValid(Root);
        }
        Row.AddCount(TEXT("Observed"), 1);
        // Actors in any dormancy state other than these two are counted as observed but not
        // active.
        if (Actor->NetDormancy == DORM_Never || Actor->NetDormancy == DORM_Awake) Row.AddCount(TEXT("Active"), 1);
    }
}
