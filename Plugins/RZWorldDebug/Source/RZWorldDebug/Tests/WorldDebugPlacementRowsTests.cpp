// The Locations builder over recorded placement reports: rows per location type and per component
// and type, the shortfall findings of each result, and the issues of resources without a report.

#include "Capture/RZ_WorldDebugObservation.h"
#include "Capture/RZ_WorldDebugStatBuilders.h"
#include "Model/RZ_WorldDebugStatDefinitions.h"
#include "PCG/RZ_LocationsDebugDelegates.h"
#include "PCG/RZ_LocationsPlacer.h"
#include "PCG/RZ_ManagedLocationComponent.h"
#include "PCGComponent.h"
#include "PCGGraph.h"
#include "RZ_LocationPrimaryDataAsset.h"
#include "RZ_LocationsWorldSubsystem.h"
#include "WorldDebugTestSupport.h"

namespace
{
// Returns the first row with the key, or null. The pointer leads into the table's own rows, so it
// holds only while the table is left unchanged.
const FRZ_WorldDebugStatRow* FindPlacementRow(const FRZ_WorldDebugStatGroup& Table, const FString& Key)
{
    for (const FRZ_WorldDebugStatRow& Row : Table.Rows)
    {
        if (Row.Key == Key) return &Row;
    }
    return nullptr;
}

// A location type's row whose pass result could not be checked: no target, nothing placed, unchecked.
void ExpectUnverified(const FRZ_WorldDebugStatRow* Row)
{
    // A failed ASSERT leaves only this helper; the calling test carries on with its next check.
    ASSERT_NE(Row, nullptr);
    // The values must be absent, not zero: a zero would read as a measured shortfall.
    EXPECT_FALSE(Row->HasValue(TEXT("Target")));
    EXPECT_FALSE(Row->HasValue(TEXT("PassPlaced")));
    EXPECT_EQ(Row->Severity, static_cast<uint8>(ERZ_WorldDebugHealth::Unchecked));
    EXPECT_EQ(Row->Note, TEXT("Placement result unverified."));
}
}

// One component owns two managed resources, of which only Reported ever gets placement events. The
// tests send those events through the debug delegates, as a placer would, and Build then turns
// what the observer recorded into tables.
class FWorldDebugPlacementRowsTest : public FWorldDebugWorldTest
{
protected:
    void SetUp() override
    {
        FWorldDebugWorldTest::SetUp();
        AActor* Owner = World->SpawnActor<AActor>();
        Component = NewObject<UPCGComponent>(Owner);
        // The component counts as idle with output, which is what lets a finished pass be judged.
        // Tests for the other states change this first.
        Component->bGenerated = true;
        Reported = NewObject<URZ_ManagedLocationComponent>(Component);
        Unreported = NewObject<URZ_ManagedLocationComponent>(Component);
        Component->AddToManagedResources(Reported);
        Component->AddToManagedResources(Unreported);
        Placer = NewObject<URZ_LocationsPlacer>();
        Placer->ManuallyAddLocations = true;
        Type = NewObject<URZ_LocationPrimaryDataAsset>(GetTransientPackage(), TEXT("Outpost"));
        // This is the target of a single pass; several passes add it up.
        Type->MaxAmount = 10;
        // Observation has to start before the first broadcast, or the observer would not hear
        // about the resource.
        URZ_WorldDebugObserver::ObserveWorld(World, 6.0);
        FRZ_LocationsDebugDelegates::OnManagedComponentCreated().Broadcast(Reported, Placer);
    }
    // One placement entry of the type: Attempts attempts, Placed kept.
    void Pass(int32 Attempts, int32 Placed)
    {
        // The order is entry, results, done: the entry opens the record, the attempts fall into it
        // and the last event closes it with the number kept.
        FRZ_LocationsDebugDelegates::OnPlacementEntry().Broadcast(Reported, Type);
        for (int32 Index = 0; Index < Attempts; ++Index)
        {
            // Every attempt carries the same result value. The number placed comes from the
            // closing event alone, so Attempts and Placed can be chosen freely.
            FRZ_LocationsDebugDelegates::OnPlacementResult().Broadcast(Reported, Type, static_cast<ERZ_LocationPlacementResult>(0));
        }
        FRZ_LocationsDebugDelegates::OnPlacementDone().Broadcast(Reported, Type, Placed);
    }
    void Build()
    {
        FRZ_WorldDebugCaptureContext Context(World);
        // Both outputs start afresh, so a second Build in one test would not add to the rows of
        // the first.
        Locations = LocationsStatGroup();
        More.Reset();
        BuildWorldDebugLocationsTable(Context, Locations, More);
    }

    FWorldDebugTestClock Clock;
    UPCGComponent* Component = nullptr;
    URZ_ManagedLocationComponent* Reported = nullptr;
    URZ_ManagedLocationComponent* Unreported = nullptr;
    URZ_LocationsPlacer* Placer = nullptr;
    URZ_LocationPrimaryDataAsset* Type = nullptr;
    FRZ_WorldDebugStatGroup Locations;
    TArray<FRZ_WorldDebugStatGroup> More;
};

// Two passes of one type on one resource share a row. Counts and targets are summed, while the
// finding keeps the worst single pass.
TEST_F(FWorldDebugPlacementRowsTest, ResultsOfOneTypeAccumulateAndKeepTheLowestRatio)
{
    Pass(4, 4);
    Pass(1, 1);
    Build();
    ASSERT_EQ(More.Num(), 1);
    const FRZ_WorldDebugStatGroup& Placement = More[0];
    EXPECT_EQ(Placement.Id, TEXT("placement.locations"));

    const FRZ_WorldDebugStatRow* Row = FindPlacementRow(Locations, Type->GetPathName());
    ASSERT_NE(Row, nullptr);
    EXPECT_EQ(Row->GetCount(TEXT("PassPlaced")), 5);
    // Two passes with a target of 10 each give 20, while MaxPerPass below stays at 10.
    EXPECT_EQ(Row->GetCount(TEXT("Target")), 20);
    EXPECT_EQ(Row->GetCount(TEXT("MaxPerPass")), 10);
    // Something was placed, so the shortfall is a warning; only a pass that places nothing becomes
    // an error.
    EXPECT_EQ(Row->Severity, static_cast<uint8>(ERZ_WorldDebugHealth::Warning));
    ASSERT_EQ(Row->Findings.Num(), 1) << "both results fall below half: one finding";
    // The ratios are 4/10 and 1/10. The lower one is kept, not the sum 5/20.
    EXPECT_EQ(Row->Findings[0].Numerator, 1);
    EXPECT_EQ(Row->Findings[0].Denominator, 10);

    // Decision rows are per component and type, so their key joins both paths.
    const FRZ_WorldDebugStatRow* Decisions = FindPlacementRow(Placement, Component->GetPathName() + TEXT(":") + Type->GetPathName());
    ASSERT_NE(Decisions, nullptr);
    EXPECT_EQ(Decisions->GetCount(TEXT("Attempts")), 5);
    EXPECT_EQ(Decisions->GetCount(TEXT("Placed")), 5);
    EXPECT_EQ(Decisions->GetCount(TEXT("Target")), 20);
    // The note gives the target of one pass, unlike the summed Target column.
    EXPECT_TRUE(Decisions->Note.EndsWith(TEXT("\nTarget 10; eligible yes; forced no")));
    EXPECT_TRUE(Decisions->Label.StartsWith(TEXT("Outpost / ")));

    // The resource without a report marks both tables, idle: not recorded.
    for (const FRZ_WorldDebugStatGroup* Table : {static_cast<const FRZ_WorldDebugStatGroup*>(&Locations), &Placement})
    {
        bool bFound = false;
        for (const FRZ_WorldDebugCaptureIssue& Issue : Table->CaptureIssues)
        {
            if (Issue.Reason != TEXT("Placement diagnostics not recorded.")) continue;
            bFound = true;
            EXPECT_EQ(Issue.State, ERZ_WorldDebugCaptureState::NotRecorded);
            // Exactly one source also shows that the reported resource is not blamed; the check
            // must stop here before Sources[0] is read.
            ASSERT_EQ(Issue.Sources.Num(), 1);
            EXPECT_EQ(Issue.Sources[0].Path, Unreported->GetPathName());
        }
        EXPECT_TRUE(bFound) << *Table->Id;
    }
    // A report was seen: no "No completed reports" issue.
    for (const FRZ_WorldDebugCaptureIssue& Issue : Placement.CaptureIssues)
    {
        EXPECT_NE(Issue.Reason, TEXT("No completed reports. Generate with capture enabled."));
    }
}

// Nothing placed would be an error for a component with output. Without output the same report
// proves nothing, so the row stays unchecked and no decision row is made.
TEST_F(FWorldDebugPlacementRowsTest, AComponentWithoutOutputLeavesTheTargetUnverified)
{
    Component->bGenerated = false;
    Pass(3, 0);
    Build();
    ExpectUnverified(FindPlacementRow(Locations, Type->GetPathName()));
    EXPECT_TRUE(More[0].Rows.IsEmpty());
    bool bUnverified = false;
    for (const FRZ_WorldDebugCaptureIssue& Issue : Locations.CaptureIssues)
    {
        // Unavailable, not Updating: no generation is running that could still settle the target.
        bUnverified |= Issue.Reason == TEXT("Placement target unverified.") && Issue.State == ERZ_WorldDebugCaptureState::Unavailable;
    }
    EXPECT_TRUE(bUnverified);
}

// The component is idle with output, so 0 of 10 is a real result.
TEST_F(FWorldDebugPlacementRowsTest, NothingPlacedAgainstATargetIsAnError)
{
    Pass(6, 0);
    Build();
    const FRZ_WorldDebugStatRow* Row = FindPlacementRow(Locations, Type->GetPathName());
    ASSERT_NE(Row, nullptr);
    EXPECT_EQ(Row->Severity, static_cast<uint8>(ERZ_WorldDebugHealth::Error));
    ASSERT_EQ(Row->Findings.Num(), 1);
    EXPECT_EQ(Row->Findings[0].Message, TEXT("No placements from a completed placement pass with a positive target."));
    // The severity is set on the cell as well as on the row, so the table can mark the number that
    // caused it.
    EXPECT_EQ(Row->GetCellSeverity(TEXT("PassPlaced")), std::optional<uint8>(static_cast<uint8>(ERZ_WorldDebugHealth::Error)));
}

// While a generation runs, a report may still change. 1 of 10 would be a warning on an idle
// component, but here it yields neither a finding nor a decision row.
TEST_F(FWorldDebugPlacementRowsTest, AGeneratingComponentLeavesItsResultsUnverifiedAndUpdating)
{
    Component->SetGraph(NewObject<UPCGGraph>(Component));
    ASSERT_TRUE(Component->Generate()) << "a generation under way";
    // The rest of the test depends on the component still being busy at this point, so it stops if
    // the generation has already ended.
    ASSERT_TRUE(Component->IsGenerating());
    // The new generation's resources, one of them reported so far.
    Component->AddToManagedResources(Reported);
    Component->AddToManagedResources(Unreported);
    FRZ_LocationsDebugDelegates::OnManagedComponentCreated().Broadcast(Reported, Placer);
    Pass(2, 1);
    Build();

    ExpectUnverified(FindPlacementRow(Locations, Type->GetPathName()));
    ASSERT_EQ(More.Num(), 1);
    const FRZ_WorldDebugStatGroup& Placement = More[0];
    EXPECT_TRUE(Placement.Rows.IsEmpty()) << "no decisions from an unfinished pass";

    // The first issue with the reason decides. A missing issue gives false as well, so both a
    // wrong state and an absent issue fail the check.
    const auto HasUpdating = [](const FRZ_WorldDebugStatGroup& Table, const TCHAR* Reason) {
        for (const FRZ_WorldDebugCaptureIssue& Issue : Table.CaptureIssues)
        {
            if (Issue.Reason == Reason) return Issue.State == ERZ_WorldDebugCaptureState::Updating;
        }
        return false;
    };
    EXPECT_TRUE(HasUpdating(Locations, TEXT("Placement diagnostics not recorded."))) << "the resource not reported yet";
    EXPECT_TRUE(HasUpdating(Placement, TEXT("Placement diagnostics not recorded.")));
    EXPECT_TRUE(HasUpdating(Locations, TEXT("Placement target unverified.")));
    EXPECT_TRUE(HasUpdating(Placement, TEXT("Placement report unfinished.")));
}

// This calls the collector for one resource directly instead of going through Build, because only
// then can the registry be left out.
TEST_F(FWorldDebugPlacementRowsTest, WithoutALocationsRegistryThePassPlacementsCountAsLive)
{
    Pass(3, 2);
    FRZ_WorldDebugStatTable LocationsTable(LocationsStatGroup());
    FRZ_WorldDebugStatTable PlacementTable(LocationPlacementStatGroup());
    TMap<FString, int32> LocationRows;
    FRZ_WorldDebugPlacementVisit Visit;
    // The visit only points to the tables and the index, so these locals must outlive the calls
    // that use it.
    Visit.LocationsTable = &LocationsTable;
    Visit.PlacementTable = &PlacementTable;
    Visit.LocationRows = &LocationRows;
    Visit.Component = Component;
    Visit.LocationsSubsystem = nullptr;
    CollectLocationPlacementResults(Visit, Reported);

    ASSERT_EQ(LocationsTable.Rows.Num(), 1);
    const FRZ_WorldDebugStatRow& Row = LocationsTable.Rows[0];
    EXPECT_EQ(Row.Key, Type->GetPathName());
    EXPECT_EQ(Row.GetCount(TEXT("Observed")), 2) << "what the pass placed stands for the live count";
    EXPECT_EQ(Row.GetCount(TEXT("PassPlaced")), 2);
    // The map leads from the type's path to its position in Rows. A later resource with the same
    // type can then add to row 0 instead of opening a second one.
    EXPECT_EQ(LocationRows.FindChecked(Type->GetPathName()), 0) << "the row is indexed for the next resource";
    EXPECT_TRUE(Visit.CompletedSeen) << "an idle component with output reported";
    EXPECT_FALSE(Visit.IncompleteSeen);

    // With a registry the registry counts the live ones, not the pass.
    FRZ_WorldDebugStatTable WithRegistry(LocationsStatGroup());
    // Fresh tables and a fresh index keep the second call from adding to the rows of the first.
    FRZ_WorldDebugStatTable PlacementAgain(LocationPlacementStatGroup());
    TMap<FString, int32> RowsAgain;
    Visit.LocationsTable = &WithRegistry;
    Visit.PlacementTable = &PlacementAgain;
    Visit.LocationRows = &RowsAgain;
    Visit.LocationsSubsystem = URZ_LocationsWorldSubsystem::Get(World);
    // With a null registry the second half would only repeat the first case.
    ASSERT_NE(Visit.LocationsSubsystem, nullptr);
    CollectLocationPlacementResults(Visit, Reported);
    ASSERT_EQ(WithRegistry.Rows.Num(), 1);
    // Nothing was registered in this world, so the live count is 0 even though the pass reported
    // 2. The two columns come from separate sources.
    EXPECT_EQ(WithRegistry.Rows[0].GetCount(TEXT("Observed")), 0);
    EXPECT_EQ(WithRegistry.Rows[0].GetCount(TEXT("PassPlaced")), 2);
}
