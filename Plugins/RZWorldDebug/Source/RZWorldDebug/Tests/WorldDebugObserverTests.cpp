// The keep-alive of observed worlds and observers, and what the observation services record of the
// locations', population's and spatial streaming's debug events.

#include "Capture/RZ_WorldDebugObservation.h"
#include "PCG/RZ_LocationsDebugDelegates.h"
#include "PCG/RZ_LocationsPlacer.h"
#include "PCG/RZ_ManagedLocationComponent.h"
#include "PCGComponent.h"
#include "RZ_LocationPrimaryDataAsset.h"
#include "RZ_ProximitySpawnDebugEvents.h"
#include "RZ_ProximitySpawnManager.h"
#include "RZ_SpatialLoadingSubsystem.h"
#include "RZ_SpatialStreamingDebugDelegates.h"
#include "WorldDebugTestSupport.h"

namespace
{
// An observer that counts its starts and stops.
class UTwCountingObserver : public URZ_WorldDebugObserver
{
    // The tests fetch this observer with World->GetSubsystem and never create it themselves, so
    // its class has to be registered with the object system, which this declaration and
    // IMPLEMENT_CLASS do together.
    DECLARE_CLASS(UTwCountingObserver, URZ_WorldDebugObserver)

public:
    UTwCountingObserver() = default;
    // Starts and Stops are counted separately, so a test can tell one unbroken run from a stop
    // followed by a restart, which IsRunning alone would not show.
    void StartObserving() override { ++Starts; }
    void StopObserving() override { ++Stops; }
    int32 Starts = 0;
    int32 Stops = 0;
};
}
IMPLEMENT_CLASS(UTwCountingObserver);

class FWorldDebugObserverTest : public FWorldDebugWorldTest
{
protected:
    // Advances the clock and the core ticker in steps of 0.05 s.
    void Advance(double Seconds)
    {
        // The 1e-9 slack stops rounding in the summed 0.05 steps from adding an extra step:
        // Advance(0.35) makes 7 steps and Advance(1.0) makes 20. A span that is not a multiple of
        // 0.05 is rounded up, so 0.12 would make 3.
        for (double Done = 0.0; Done < Seconds - 1e-9; Done += 0.05)
        {
            // The clock moves before the ticker runs, so a ticker callback that compares the time
            // with a deadline already sees the new time.
            Clock.Now += 0.05;
            FTSTicker::GetCoreTicker().Tick(0.05f);
        }
    }
    // Writing Now directly moves time without running any ticker callback; Advance moves both.
    // Tests that expect an observer to stop need Advance, while pure deadline checks can assign
    // Now.
    FWorldDebugTestClock Clock;
};

// The requested duration is clamped to the range 0.1 to 6 seconds: 0 becomes 0.1, 60 becomes 6,
// and 2 passes through unchanged.
TEST_F(FWorldDebugObserverTest, AKeepAliveLastsBetweenATenthAndSixSeconds)
{
    struct FCase
    {
        double Asked;
        double Kept;
    };
    const FCase Cases[] = {{0.0, 0.1}, {60.0, 6.0}, {2.0, 2.0}};
    for (const FCase& Case : Cases)
    {
        // Each case has to start without the deadline of the case before it, because a new request
        // does not shorten a deadline that is already set.
        ResetWorldDebugObservationForTesting();
        const double Start = Clock.Now;
        URZ_WorldDebugObserver::ObserveWorld(World, Case.Asked);
        // The probes sit 0.01 s on either side of the expected deadline, so the result at the
        // exact instant is left open. For the request of 60 s they fall at 5.99 s and 6.01 s.
        Clock.Now = Start + Case.Kept - 0.01;
        EXPECT_TRUE(URZ_WorldDebugObserver::IsWorldObserved(World)) << Case.Asked;
        Clock.Now = Start + Case.Kept + 0.01;
        EXPECT_FALSE(URZ_WorldDebugObserver::IsWorldObserved(World)) << Case.Asked;
        // The free function has to agree with the class's static query once the deadline has
        // passed.
        EXPECT_FALSE(IsWorldDebugObserved(World));
    }
    // A null world is a valid question with the answer no, so callers need no check of their own.
    EXPECT_FALSE(URZ_WorldDebugObserver::IsWorldObserved(nullptr));
}

// The deadline is the later of the old and the new one. The requests end at Start + 6 and Start +
// 1, so at Start + 5 the world is still observed; had the second replaced the first, it would have
// lapsed four seconds earlier.
TEST_F(FWorldDebugObserverTest, ALaterShorterKeepAliveNeverMovesTheDeadlineBack)
{
    const double Start = Clock.Now;
    URZ_WorldDebugObserver::ObserveWorld(World, 6.0);
    URZ_WorldDebugObserver::ObserveWorld(World, 1.0);
    Clock.Now = Start + 5.0;
    EXPECT_TRUE(URZ_WorldDebugObserver::IsWorldObserved(World));
}

// Traced from time 0: keep-alives at 0, 1, 2, 3 and 4 s put the deadline at 10 s. The observer
// still runs at 9.9 s and has stopped by 10.25 s, the quarter second being the time the ticker may
// take to notice the lapse.
TEST_F(FWorldDebugObserverTest, AnObserverKeptAliveEverySecondRunsOnceAndStopsWithinAQuarterSecondOfItsDeadline)
{
    UTwCountingObserver* Observer = World->GetSubsystem<UTwCountingObserver>();
    ASSERT_NE(Observer, nullptr);
    for (int32 Second = 0; Second < 5; ++Second)
    {
        // Renewing a world that is already observed must only extend the deadline. If it started
        // the observer again, Starts would reach 5 here instead of 1.
        URZ_WorldDebugObserver::ObserveWorld(World, 6.0);
        Advance(1.0);
    }
    EXPECT_EQ(Observer->Starts, 1);
    EXPECT_EQ(Observer->Stops, 0);
    // The last keep-alive came 1 s ago; 5 more seconds keep it running.
    Advance(4.9);
    EXPECT_TRUE(Observer->IsRunning());
    // This brings the time to 0.25 s past the deadline. It must go through Advance, since the stop
    // is made from the core ticker and not by the clock alone.
    Advance(0.35);
    EXPECT_FALSE(Observer->IsRunning());
    EXPECT_EQ(Observer->Stops, 1);
    // Two captures 5 s apart keep it running without a stop between them.
    URZ_WorldDebugObserver::ObserveWorld(World, 6.0);
    // The second keep-alive arrives with 1 s left of the first, so the observer bridges the gap.
    // The counts of 2 starts and 1 stop therefore cover the earlier run and this single new one.
    Advance(5.0);
    URZ_WorldDebugObserver::ObserveWorld(World, 6.0);
    Advance(5.0);
    EXPECT_EQ(Observer->Starts, 2);
    EXPECT_EQ(Observer->Stops, 1);
}

// Nothing here calls ObserveWorld: the capture itself has to request the keep-alive, and for the
// longest span the clamp allows.
TEST_F(FWorldDebugObserverTest, ACaptureObservesItsWorldForSixSeconds)
{
    const double Start = Clock.Now;
    CaptureAll();
    Clock.Now = Start + 5.9;
    EXPECT_TRUE(URZ_WorldDebugObserver::IsWorldObserved(World));
    Clock.Now = Start + 6.1;
    EXPECT_FALSE(URZ_WorldDebugObserver::IsWorldObserved(World));
}

// ---- Locations

class FWorldDebugLocationObservationTest : public FWorldDebugObserverTest
{
protected:
    // The world is observed last, once the objects exist. The listening check right after it shows
    // that the observer binds to the delegates inside ObserveWorld, without waiting for a tick;
    // otherwise the broadcasts in the tests would go unheard.
    void SetUp() override
    {
        FWorldDebugObserverTest::SetUp();
        Observation = World->GetSubsystem<URZ_WorldDebugLocationObservation>();
        ASSERT_NE(Observation, nullptr);
        AActor* Owner = World->SpawnActor<AActor>();
        Component = NewObject<UPCGComponent>(Owner);
        // The outers run from the resource through the component to the spawned actor, so the
        // resource can be traced back to World. The placer below has no such chain.
        Resource = NewObject<URZ_ManagedLocationComponent>(Component);
        Placer = NewObject<URZ_LocationsPlacer>();
        // The asset is named because the tests compare both the recorded label, TypeA, and the
        // recorded key, which is the asset's path name.
        TypeA = NewObject<URZ_LocationPrimaryDataAsset>(GetTransientPackage(), TEXT("TypeA"));
        // This amount comes back as the Target of the recorded result.
        TypeA->MaxAmount = 3;
        TypeB = NewObject<URZ_LocationPrimaryDataAsset>(GetTransientPackage(), TEXT("TypeB"));
        URZ_WorldDebugObserver::ObserveWorld(World, 6.0);
        ASSERT_TRUE(FRZ_LocationsDebugDelegates::IsListening());
    }
    // Builds a source whose candidates are default-constructed, since the tests compare just their
    // number. The gathering event takes pointers to sources, so callers keep the returned value in
    // a local variable for the length of the broadcast.
    FRZ_BiomeCandidateEntry Source(const TCHAR* Biome, int32 Candidates)
    {
        FRZ_BiomeCandidateEntry Entry;
        Entry.BiomeName = Biome;
        Entry.Candidates.SetNum(Candidates);
        return Entry;
    }

    URZ_WorldDebugLocationObservation* Observation = nullptr;
    UPCGComponent* Component = nullptr;
    URZ_ManagedLocationComponent* Resource = nullptr;
    URZ_LocationsPlacer* Placer = nullptr;
    URZ_LocationPrimaryDataAsset* TypeA = nullptr;
    URZ_LocationPrimaryDataAsset* TypeB = nullptr;
};

// The creation event opens a report for the resource, and the later events for the same resource
// and type are merged into one result in it. Rejections arrive per biome before the entry is
// known, and reach the result when that biome's candidates are gathered.
TEST_F(FWorldDebugLocationObservationTest, APlacementPassIsRecordedEntryByEntry)
{
    FRZ_LocationsDebugDelegates::OnPlacementEntry().Broadcast(Resource, TypeA);
    EXPECT_EQ(GetLocationPlacementReport(Resource), nullptr) << "an entry before the resource's creation records nothing";

    // The flag is set before the creation event that carries the placer, and is expected back as
    // bForced on the result.
    Placer->ForcePlaceLocations = true;
    FRZ_LocationsDebugDelegates::OnManagedComponentCreated().Broadcast(Resource, Placer);
    // The boolean chooses the counter: false adds to MaskLow, here 4, and true adds to
    // MissingMasks, here 10.
    FRZ_LocationsDebugDelegates::OnCandidateRejected().Broadcast(Resource, TEXT("Meadow"), false, 4);
    FRZ_LocationsDebugDelegates::OnCandidateRejected().Broadcast(Resource, TEXT("Meadow"), true, 10);
    FRZ_LocationsDebugDelegates::OnPlacementEntry().Broadcast(Resource, TypeA);
    const FRZ_BiomeCandidateEntry Meadow = Source(TEXT("Meadow"), 7);
    FRZ_LocationsDebugDelegates::OnCandidatesGathered().Broadcast(Resource, TypeA, TArray<const FRZ_BiomeCandidateEntry*>({&Meadow}));
    // The two zeros account for the 2 attempts, and the codes 1 to 5 add one rejection each to the
    // five counters summed below. Code 7 stands for a value the recorder does not know and must
    // not disturb any counter.
    for (const uint8 Code : {0, 0, 1, 2, 3, 4, 5, 7})
    {
        FRZ_LocationsDebugDelegates::OnPlacementResult().Broadcast(Resource, TypeA, static_cast<ERZ_LocationPlacementResult>(Code));
    }
    FRZ_LocationsDebugDelegates::OnPlacementDone().Broadcast(Resource, TypeA, 2);

    const FRZ_WorldDebugPlacementReport* Report = GetLocationPlacementReport(Resource);
    ASSERT_NE(Report, nullptr);
    ASSERT_EQ(Report->Results.Num(), 1);
    const FRZ_WorldDebugPlacementResult& Result = Report->Results[0];
    EXPECT_EQ(Result.Key, TypeA->GetPathName());
    EXPECT_EQ(Result.Label, TEXT("TypeA"));
    EXPECT_EQ(Result.Target, 3);
    EXPECT_TRUE(Result.bForced);
    EXPECT_FALSE(Result.bEligible) << "a disabled type without levels, in a pass that does not place every entry";
    EXPECT_EQ(Result.Candidates, 7);
    EXPECT_EQ(Result.MaskLow, 4);
    EXPECT_EQ(Result.MissingMasks, 10);
    EXPECT_EQ(Result.Attempts, 2);
    EXPECT_EQ(Result.Center + Result.Slope + Result.MinZ + Result.Similar + Result.Overlap, 5) << "code 7 changes nothing";
    EXPECT_EQ(Result.Placed, 2);
}

// Rejections belong to the source and not to a placement entry. The tally of 5 is handed to the
// first entry that gathers Forest and is then used up, so adding MaskLow over the results gives 5
// and not 10.
TEST_F(FWorldDebugLocationObservationTest, TwoEntriesGatheringOneSourceCountItsRejectionsOnce)
{
    FRZ_LocationsDebugDelegates::OnManagedComponentCreated().Broadcast(Resource, Placer);
    FRZ_LocationsDebugDelegates::OnCandidateRejected().Broadcast(Resource, TEXT("Forest"), false, 5);
    const FRZ_BiomeCandidateEntry Forest = Source(TEXT("Forest"), 3);
    for (URZ_LocationPrimaryDataAsset* Type : {TypeA, TypeB})
    {
        FRZ_LocationsDebugDelegates::OnPlacementEntry().Broadcast(Resource, Type);
        FRZ_LocationsDebugDelegates::OnCandidatesGathered().Broadcast(Resource, Type, TArray<const FRZ_BiomeCandidateEntry*>({&Forest}));
    }
    const FRZ_WorldDebugPlacementReport* Report = GetLocationPlacementReport(Resource);
    ASSERT_NE(Report, nullptr);
    ASSERT_EQ(Report->Results.Num(), 2);
    EXPECT_EQ(Report->Results[0].MaskLow, 5);
    EXPECT_EQ(Report->Results[1].MaskLow, 0) << "the first gathering took the tally";
    EXPECT_EQ(Report->Results[0].Candidates, 3);
    EXPECT_EQ(Report->Results[1].Candidates, 3) << "candidates are each entry's own";
}

TEST_F(FWorldDebugLocationObservationTest, ASecondCreationStartsOverAndAReleaseOrAStopForgets)
{
    FRZ_LocationsDebugDelegates::OnManagedComponentCreated().Broadcast(Resource, Placer);
    FRZ_LocationsDebugDelegates::OnPlacementEntry().Broadcast(Resource, TypeA);
    // Creating the same resource again empties its report but keeps it registered, so the lookup
    // still succeeds with no results. A release, by contrast, makes the lookup return null.
    FRZ_LocationsDebugDelegates::OnManagedComponentCreated().Broadcast(Resource, Placer);
    ASSERT_NE(GetLocationPlacementReport(Resource), nullptr);
    EXPECT_TRUE(GetLocationPlacementReport(Resource)->Results.IsEmpty());
    FRZ_LocationsDebugDelegates::OnManagedComponentReleased().Broadcast(Resource);
    EXPECT_EQ(GetLocationPlacementReport(Resource), nullptr);

    FRZ_LocationsDebugDelegates::OnManagedComponentCreated().Broadcast(Resource, Placer);
    // The 6 s keep-alive from SetUp has to lapse and the ticker has to notice it, hence 6.5 s
    // through Advance. The stop unbinds the delegates and also drops the report that was just
    // opened.
    Advance(6.5);
    EXPECT_FALSE(FRZ_LocationsDebugDelegates::IsListening()) << "nobody observes the world any more";
    EXPECT_EQ(Observation->NumReports(), 0);
}

// ---- Population

class FWorldDebugPopulationObservationTest : public FWorldDebugObserverTest
{
protected:
    void SetUp() override
    {
        FWorldDebugObserverTest::SetUp();
        Observation = World->GetSubsystem<URZ_WorldDebugPopulationObservation>();
        ASSERT_NE(Observation, nullptr);
        Manager = NewObject<URZ_ProximitySpawnManager>(World);
        URZ_WorldDebugObserver::ObserveWorld(World, 6.0);
        // The listener count must already be above zero when ObserveWorld returns, as the tests
        // broadcast without ticking first.
        ASSERT_GT(ProximitySpawnDebugEvents::ListenerCount, 0);
    }
    URZ_WorldDebugPopulationObservation* Observation = nullptr;
    URZ_ProximitySpawnManager* Manager = nullptr;
};

// A manager is sampled only after GetPopulationSample has asked for it. The first pass is
// therefore dropped, the query that finds it unsampled registers the manager, and the second,
// similar pass is recorded.
TEST_F(FWorldDebugPopulationObservationTest, OnlyAManagerAProviderAskedForIsSampledWithThePawnOfEachPosition)
{
    APawn* First = AddPawn(FVector(1.0, 2.0, 3.0));
    APawn* Second = AddPawn(FVector(4.0, 5.0, 6.0));
    const TArray<FVector> Positions = {FVector(1.0, 2.0, 3.0), FVector(4.0, 5.0, 6.0)};
    ProximitySpawnDebugEvents::OnSampleProximity().Broadcast(Manager, Positions, TArray<const APawn*>({First, Second}));
    ProximitySpawnDebugEvents::OnBudgetResolutionState().Broadcast(Manager);
    EXPECT_FALSE(GetPopulationSample(Manager).bSampled) << "nobody asked for this manager before the pass";

    ProximitySpawnDebugEvents::OnSampleProximity().Broadcast(Manager, Positions, TArray<const APawn*>({First, Second}));
    ProximitySpawnDebugEvents::OnSpawnCandidate().Broadcast(Manager, 1, FVector(4.0, 5.0, 6.0));
    ProximitySpawnDebugEvents::OnRecordOutOfRange().Broadcast(Manager, 1);
    // Index 9 lies outside the two sources, so just the event for index 1 is counted.
    ProximitySpawnDebugEvents::OnRecordOutOfRange().Broadcast(Manager, 9);
    // One cell more than the limit is sent: the list stays at MaxCells and the surplus is counted
    // in OmittedCells.
    for (int32 Cell = 0; Cell < FRZ_WorldDebugPopulationSample::MaxCells + 1; ++Cell)
    {
        ProximitySpawnDebugEvents::OnPopulateCells().Broadcast(Manager, FIntPoint(Cell, 0));
    }
    ProximitySpawnDebugEvents::OnBudgetResolutionState().Broadcast(Manager);
    const FRZ_WorldDebugPopulationSample& Sample = GetPopulationSample(Manager);
    ASSERT_TRUE(Sample.bSampled);
    ASSERT_EQ(Sample.Sources.Num(), 2);
    EXPECT_EQ(Sample.Sources[0].Pawn.Get(), First);
    EXPECT_EQ(Sample.Sources[1].Pawn.Get(), Second);
    EXPECT_EQ(Sample.Sources[1].PawnPath, Second->GetPathName());
    EXPECT_TRUE(Sample.Sources[1].bHasCull);
    EXPECT_EQ(Sample.Sources[1].OutsideSpawnDistance, 1) << "an index outside the sources is ignored";
    EXPECT_EQ(Sample.Cells.Num(), FRZ_WorldDebugPopulationSample::MaxCells);
    EXPECT_EQ(Sample.OmittedCells, 1);
    // The manager was created bare and holds no state for cell (0, 0), so the resolution falls
    // back to this text.
    EXPECT_EQ(Sample.Cells[0].Resolution, TEXT("No cell state"));
}

TEST_F(FWorldDebugPopulationObservationTest, AManagerNobodyAsksAboutForSixSecondsIsDropped)
{
    GetPopulationSample(Manager);
    EXPECT_EQ(Observation->NumManagers(), 1);
    Clock.Now += 6.5;
    // The clock jump also ran out the world's own keep-alive, so it is renewed here. Only the
    // manager's six seconds without a query are then left to decide the outcome.
    URZ_WorldDebugObserver::ObserveWorld(World, 6.0);
    URZ_ProximitySpawnManager* Other = NewObject<URZ_ProximitySpawnManager>(World);
    // A pass of another manager is enough to clear out the stale one. That other manager was never
    // asked for, so it is not added either and the count falls to 0.
    ProximitySpawnDebugEvents::OnSampleProximity().Broadcast(Other, TArray<FVector>(), TArray<const APawn*>());
    EXPECT_EQ(Observation->NumManagers(), 0);
}

// ---- Spatial streaming

TEST_F(FWorldDebugObserverTest, AnotherWorldsDemandUpdateLeavesThisWorldsDemandAlone)
{
    // The grid events carry no subsystem, so the service has to attribute them to the update that
    // is open at that moment. Updates can nest, and when the inner one ends the outer one must
    // become current again.
    URZ_WorldDebugSpatialObservation* Observation = World->GetSubsystem<URZ_WorldDebugSpatialObservation>();
    URZ_SpatialLoadingSubsystem* Streaming = World->GetSubsystem<URZ_SpatialLoadingSubsystem>();
    ASSERT_TRUE(Observation && Streaming);
    UWorld* Other = UWorld::CreateWorld(EWorldType::Game, false, TEXT("OtherDebugWorld"));
    Other->InitWorld();
    URZ_SpatialLoadingSubsystem* OtherStreaming = Other->GetSubsystem<URZ_SpatialLoadingSubsystem>();
    ASSERT_NE(OtherStreaming, nullptr);
    URZ_WorldDebugObserver::ObserveWorld(World, 6.0);

    FRZ_StreamingGrid Grid;
    Grid.Settings.GridName = TEXT("Main");
    FRZ_SpatialStreamingDebugDelegates::OnUpdateElements.Broadcast(Streaming);
    FRZ_SpatialStreamingDebugDelegates::OnGridUpdate.Broadcast(Grid, 1);
    // The other world's update runs inside this one's.
    FRZ_SpatialStreamingDebugDelegates::OnUpdateElements.Broadcast(OtherStreaming);
    // These two events belong to the other world. If they leaked, this world's demand would show 3
    // sources instead of 1, or a cell for source 2.
    FRZ_SpatialStreamingDebugDelegates::OnGridUpdate.Broadcast(Grid, 3);
    FRZ_SpatialStreamingDebugDelegates::OnGridCellUpdate.Broadcast(Grid, 2, FRZ_CellKey());
    FRZ_SpatialStreamingDebugDelegates::OnElementsUpdated.Broadcast(OtherStreaming);
    // The end of the other world's update must not publish the demand still being collected for
    // this one; that waits for the end event of this world's own subsystem.
    EXPECT_FALSE(Observation->GetDemand().DemandTime.has_value());
    FRZ_CellKey Cell;
    Cell.X = 4;
    // This cell arrives after the nested update has closed and must count for this world again,
    // under source 0.
    FRZ_SpatialStreamingDebugDelegates::OnGridCellUpdate.Broadcast(Grid, 0, Cell);
    FRZ_SpatialStreamingDebugDelegates::OnElementsUpdated.Broadcast(Streaming);
    const FRZ_WorldDebugSpatialDemand& Demand = Observation->GetDemand();
    ASSERT_TRUE(Demand.DemandTime.has_value());
    const TArray<TSet<FRZ_CellKey>>* Cells = Demand.SourceCells.Find(TEXT("Main"));
    ASSERT_NE(Cells, nullptr);
    ASSERT_EQ(Cells->Num(), 1);
    EXPECT_TRUE((*Cells)[0].Contains(Cell));
    Other->DestroyWorld(false);
}
