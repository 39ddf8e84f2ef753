// The population hook over a running game of the real proximity spawning: a player, a budget of
// three records in the player's cell, a spawning pass sampled while the world is observed, and what
// the records, the consumed pawn and the visited cells say about it.

#include "Capture/RZ_WorldDebugCapture.h"
#include "Capture/RZ_WorldDebugObservation.h"
#include "SpawningTestFixture.h"
#include "WorldDebugTestSupport.h"

#include <gtest/gtest.h>

using namespace WorldDebugTest;

namespace
{
// The bounds run 100000 units each way from the origin. The test that moves an avatar to X =
// 100000.5 depends on this edge, so a wider rectangle would bring that record back into the frame.
const FBox2D PopulationBounds(FVector2D(-100000.0, -100000.0), FVector2D(100000.0, 100000.0));

// Scans the facts in order and returns the value of the first with this label, so a label that
// occurs several times has to be counted by a loop instead.
FString PopulationFact(const FRZ_WorldDebugEntry& Entry, const FString& Label)
{
    for (const FRZ_WorldDebugFact& Fact : Entry.Facts)
    {
        if (Fact.Label == Label) return Fact.Value;
    }
    // A missing label gives this text rather than a failure, which lets a test assert that a fact
    // is absent, as is done for "Placement".
    return TEXT("<missing>");
}

// Most tests built on this fixture go in a fixed order: add a player, call ObserveAndSample, then
// Capture. The frame is a snapshot, so a change made to the manager or its records afterwards
// shows only in a further Capture.
class FWorldDebugPopulationTest : public FSpawningTest
{
protected:
    void SetUp() override
    {
        FSpawningTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function. Without this check
        // the lines below would go on to use Resolver and Manager after a failed setup.
        if (HasFatalFailure()) return;
        // With a radius of 0 the tests count on the player's cell being the one visited cell. A
        // larger radius could add cell entries to the Population layer and upset counts such as 2
        // + 1.
        RZ_DynamicSpawningCVars::ProximitySpawnManagerCellSampleRadius = 0;
        // One candidate point for each of the three records, all in cell (0, 0). They lie 100, 200
        // and 300 units from the player at (15000, 15000), well below the spawn threshold of
        // 10000.
        Resolver->Candidates.Add(FIntPoint(0, 0), {FVector(15100.0, 15000.0, 0.0), FVector(15200.0, 15000.0, 0.0), FVector(15300.0, 15000.0, 0.0)});
        // Record, source and cell keys all start with the manager's key, so it is taken once the
        // base SetUp has provided the manager.
        ManagerKey = WorldDebugObjectKey(Manager);
    }
    // The defaults ask for all layers, nothing selected and the wide bounds. A selected key
    // matters to the result, because the details of a record are given as facts only when that
    // record is selected.
    FRZ_WorldDebugFrame Capture(const FString& Selected = FString(), uint32 Mask = RZWorldDebug::AllLayersMask,
                                const FBox2D& Bounds = PopulationBounds)
    {
        FRZ_WorldDebugQuery Query;
        Query.SelectedKey = Selected;
        Query.LayerMask = Mask;
        return FRZ_WorldDebugCapture::Capture(World, Bounds, Query);
    }
    // Observes the world (the first capture asks for the manager's sample), then runs a spawning pass.
    void ObserveAndSample()
    {
        Capture();
        Manager->SampleProximityForSpawning();
        // The clock moves after the pass, so the next capture finds a sample that is exactly 1.5
        // old. Moved before the pass, it would leave the age at 0.
        Clock.Now += 1.5;
    }
    // Must match the provider's key text exactly in form, since FindEntry looks the source up by
    // it. The pawn's path name keeps two pawns of one manager apart.
    FString SourceKey(const APawn* Pawn) const { return ManagerKey + TEXT(":population-source:") + Pawn->GetPathName(); }
    // Cell (0, 0) gives the manager's key followed by ":population-cell:X=0 Y=0".
    FString CellKey(int32 X, int32 Y) const { return ManagerKey + FString::Printf(TEXT(":population-cell:X=%d Y=%d"), X, Y); }

    FWorldDebugTestClock Clock;
    FString ManagerKey;
};
}

TEST_F(FWorldDebugPopulationTest, BeforeAnySampleTheManagerSaysSoAndItsRecordsHaveNoRequesters)
{
    AddPlayer(FVector(15000.0, 15000.0, 0.0));
    const FRZ_WorldDebugFrame Frame = Capture();
    bool bNote = false;
    // Before the first sample the note goes under the manager's own name; after one, the notes use
    // the population type. The loop searches for the note instead of counting, so other
    // availability notes do not disturb it.
    for (const FRZ_WorldDebugFact& Fact : Frame.Availability) bNote = bNote || (Fact.Label == Manager->GetName() && Fact.Value == TEXT("No recorded population sample"));
    EXPECT_TRUE(bNote);
    // A player is in the world, yet there is no source: sources come from the recorded sample, not
    // from the pawns present at capture time.
    EXPECT_EQ(CountOf(Frame, ERZ_WorldDebugLayer::PopulationSources), 0);
}

TEST_F(FWorldDebugPopulationTest, SpawnedRecordsStandAtTheirAvatarsAndNameTheSourceThatRequestedThem)
{
    ATwPopulationTestPawn* Pawn = AddPlayer(FVector(15000.0, 15000.0, 0.0));
    ObserveAndSample();
    ASSERT_EQ(Manager->GetAllActorRecords().Num(), 3);
    const FRZ_WorldDebugPopulationSample& Sample = GetPopulationSample(Manager);
    ASSERT_TRUE(Sample.bSampled);
    ASSERT_EQ(Sample.Sources.Num(), 1);

    const FRZ_WorldDebugFrame Frame = Capture();
    int32 Records = 0;
    for (const TPair<FRZ_ActorRecordHandle, FRZ_ActorRecord>& Pair : Manager->GetAllActorRecords())
    {
        const FRZ_ActorRecord& Record = Pair.Value;
        // A record's key is the manager's key, a colon and the record's actor name.
        const FRZ_WorldDebugEntry* Entry = Frame.FindEntry(ManagerKey + TEXT(":") + Record.ActorName);
        ASSERT_NE(Entry, nullptr) << *Record.ActorName;
        ++Records;
        EXPECT_EQ(Entry->Layer, ERZ_WorldDebugLayer::Population);
        EXPECT_EQ(Entry->Label, Record.ActorName);
        EXPECT_EQ(Entry->Population.PopulationType, Sample.PopulationType);
        ASSERT_TRUE(Record.SpawnedActor.IsValid());
        EXPECT_EQ(Entry->State, ERZ_WorldDebugState::Present);
        EXPECT_TRUE(Entry->bActive);
        EXPECT_EQ(Entry->Object.Get(), Record.SpawnedActor.Get());
        EXPECT_EQ(Entry->Position, Record.SpawnedActor->GetActorLocation());
        // The expected requester is worked out from the sample. A record the source did not ask
        // for must have an empty list, so both outcomes are covered.
        const bool bRequested = Sample.Sources[0].RequestedRecords.Contains(Record.ActorName);
        EXPECT_EQ(Entry->Requesters, bRequested ? TArray<FString>({SourceKey(Pawn)}) : TArray<FString>()) << *Record.ActorName;
        // No key was selected for this capture, so the records carry no facts. The same records
        // show four once selected.
        EXPECT_TRUE(Entry->Facts.IsEmpty());
    }
    EXPECT_EQ(Records, 3);
    // Guards the requester check in the loop: with an empty request list every record would expect
    // no requesters, and the test would pass without a source ever being named.
    EXPECT_FALSE(Sample.Sources[0].RequestedRecords.IsEmpty()) << "the pass requested the records it spawned";
}

TEST_F(FWorldDebugPopulationTest, ASelectedRecordTellsItsAvatarProviderAndArchetype)
{
    AddPlayer(FVector(15000.0, 15000.0, 0.0));
    ObserveAndSample();
    ASSERT_FALSE(Manager->GetAllActorRecords().IsEmpty());
    const FRZ_ActorRecord& Record = Manager->GetAllActorRecords().begin()->Value;
    const FString Key = ManagerKey + TEXT(":") + Record.ActorName;

    // The selected key is passed in upper case and the entry still gets its details, so selection
    // has to ignore case.
    const FRZ_WorldDebugFrame Frame = Capture(Key.ToUpper());
    const FRZ_WorldDebugEntry* Entry = Frame.FindEntry(Key);
    ASSERT_NE(Entry, nullptr);
    const TArray<FString> Expected = {
        TEXT("Avatar|observed spawned actor"),
        TEXT("Budget provider|ActorBudgetSource.PopulationTest"),
        TEXT("Archetype|TwTestArchetype"),
        FString::Printf(TEXT("Archetype id|%u"), ArchetypeHandle.ArchetypeHash),
    };
    // Compares all fact lines at once, so an extra fact, a missing one or a changed order fails as
    // well as a wrong value.
    EXPECT_EQ(FactLines(*Entry), Lines(Expected)) << *FactLines(*Entry);

    // A cell whose budget is gone cannot name the archetype.
    Manager->CellSpawnStates.Reset();
    // The record itself is unchanged, but its archetype name is found through the cell's spawn
    // state at capture time, so emptying those states is enough to lose it.
    const FRZ_WorldDebugFrame Unresolved = Capture(Key);
    EXPECT_EQ(PopulationFact(*Unresolved.FindEntry(Key), TEXT("Archetype")), TEXT("Unavailable: cell budget unresolved"));
}

TEST_F(FWorldDebugPopulationTest, ADespawnedRecordIsAbsentAtTheCentreOfItsLastKnownBounds)
{
    AddPlayer(FVector(15000.0, 15000.0, 0.0));
    ObserveAndSample();
    ASSERT_FALSE(Manager->GetAllActorRecords().IsEmpty());
    const FRZ_ActorRecord& Record = Manager->GetAllActorRecords().begin()->Value;
    ASSERT_TRUE(Record.SpawnedActor.IsValid());
    // Destroying the avatar leaves the record in the manager. The record's actor reference no
    // longer resolves, which is what turns the entry to Absent.
    Record.SpawnedActor->Destroy();
    const FString Key = ManagerKey + TEXT(":") + Record.ActorName;

    const FRZ_WorldDebugFrame Frame = Capture(Key);
    const FRZ_WorldDebugEntry* Entry = Frame.FindEntry(Key);
    ASSERT_NE(Entry, nullptr);
    EXPECT_EQ(Entry->State, ERZ_WorldDebugState::Absent);
    EXPECT_FALSE(Entry->bActive);
    EXPECT_EQ(Entry->Object.Get(), nullptr);
    // With no avatar to ask, the position falls back to the centre of the record's last known
    // bounds.
    EXPECT_EQ(Entry->Position, Record.LastKnownBounds.GetCenter());
    // Must be fatal, because the next check reads the fact at index 0.
    ASSERT_FALSE(Entry->Facts.IsEmpty());
    EXPECT_EQ(Entry->Facts[0].Label + TEXT("|") + Entry->Facts[0].Value, TEXT("Avatar|absent; position is last known"));
}

TEST_F(FWorldDebugPopulationTest, ARecordWhoseAvatarStandsJustOutsideTheBoundsIsLeftOut)
{
    AddPlayer(FVector(15000.0, 15000.0, 0.0));
    ObserveAndSample();
    ASSERT_FALSE(Manager->GetAllActorRecords().IsEmpty());
    // Taken from ActorRecords directly, since the test writes to the record and needs a reference
    // it can change.
    FRZ_ActorRecord& Record = Manager->ActorRecords.begin()->Value;
    ASSERT_TRUE(Record.SpawnedActor.IsValid());
    // The avatar walked off to beyond the rectangle; the last known bounds it had still reach inside.
    Record.SpawnedActor->SetActorLocation(FVector(100000.5, 15000.0, 0.0));
    // This box spans X 99000 to 101000 and its centre lies right on the edge at 100000. A filter
    // using the box or its centre would keep the record; only the avatar's own position, 100000.5,
    // puts it outside.
    Record.LastKnownBounds = FBox(FVector(99000.0, 14000.0, -100.0), FVector(101000.0, 16000.0, 100.0));
    const FRZ_WorldDebugFrame Frame = Capture();
    EXPECT_EQ(Frame.FindEntry(ManagerKey + TEXT(":") + Record.ActorName), nullptr);
    EXPECT_EQ(CountOf(Frame, ERZ_WorldDebugLayer::Population), 2 + 1) << "the other two records and the visited cell";
}

TEST_F(FWorldDebugPopulationTest, TheConsumedPawnIsASourceWithItsSpawnDistanceCullBoxAndQueryCounts)
{
    ATwPopulationTestPawn* Pawn = AddPlayer(FVector(15000.0, 15000.0, 0.0));
    ObserveAndSample();
    const FRZ_WorldDebugPopulationSample& Sample = GetPopulationSample(Manager);
    ASSERT_EQ(Sample.Sources.Num(), 1);
    const FRZ_WorldDebugPopulationSourceSample& Source = Sample.Sources[0];

    const FRZ_WorldDebugFrame Frame = Capture(SourceKey(Pawn));
    const FRZ_WorldDebugEntry* Entry = Frame.FindEntry(SourceKey(Pawn));
    ASSERT_NE(Entry, nullptr);
    EXPECT_EQ(Entry->Layer, ERZ_WorldDebugLayer::PopulationSources);
    EXPECT_EQ(Entry->Label, TEXT("Population source / ") + Sample.PopulationType + TEXT(" / ") + Pawn->GetName());
    EXPECT_TRUE(Entry->ContextName.IsEmpty());
    EXPECT_TRUE(Entry->bHasPosition);
    EXPECT_EQ(Entry->Position, FVector(15000.0, 15000.0, 0.0));
    // 10000 units is the spawn threshold that the facts below give as 100.0 m, at 100 units per
    // metre.
    EXPECT_DOUBLE_EQ(Entry->Radius, 10000.0);
    // Extent is a half size: 20000 units each way, shown below as a cull extent of 200 m.
    EXPECT_EQ(Entry->Extent, FVector2D(20000.0, 20000.0));
    // The entry's object is the manager that took the sample; the pawn is linked through Parent
    // instead.
    EXPECT_EQ(Entry->Object.Get(), Manager);
    EXPECT_EQ(Entry->Parent, WorldDebugObjectKey(Pawn));
    EXPECT_EQ(Entry->State, ERZ_WorldDebugState::Present);
    EXPECT_TRUE(Entry->Population.bPopulationSource);
    EXPECT_EQ(Entry->Population.PopulationRequests, Source.RequestsIssued);
    EXPECT_TRUE(Entry->Population.bHasSampleAge);
    EXPECT_DOUBLE_EQ(Entry->Population.PopulationSampleAge, 1.5);

    EXPECT_EQ(PopulationFact(*Entry, TEXT("Consumed pawn")), Pawn->GetPathName());
    EXPECT_EQ(PopulationFact(*Entry, TEXT("Spawn threshold")), TEXT("100.0 m / XY distance, strict less-than"));
    EXPECT_EQ(PopulationFact(*Entry, TEXT("Sampled cull extent (m)")), TEXT("X=200.000 Y=200.000 Z=200.000"));
    EXPECT_EQ(PopulationFact(*Entry, TEXT("Requests issued")), FString::FromInt(Source.RequestsIssued));
    // Requests are counted in full while the names kept may be fewer, and this fact states the
    // difference. With 3 requests and 3 names kept it reads 0.
    EXPECT_EQ(PopulationFact(*Entry, TEXT("Omitted request names")), FString::FromInt(Source.RequestsIssued - Source.RequestedRecords.Num()));
    EXPECT_EQ(PopulationFact(*Entry, TEXT("Placement")), TEXT("<missing>"));
    int32 Requested = 0;
    // Each kept name has a fact of its own under the same label, so they are counted here;
    // PopulationFact would find just the first.
    for (const FRZ_WorldDebugFact& Fact : Entry->Facts) Requested += Fact.Label == TEXT("Requested record") ? 1 : 0;
    EXPECT_EQ(Requested, Source.RequestedRecords.Num());
}

TEST_F(FWorldDebugPopulationTest, ASourceWhoseSquareOnlyTouchesTheBoundsIsKeptAndOneBeyondIsDropped)
{
    ATwPopulationTestPawn* Pawn = AddPlayer(FVector(15000.0, 15000.0, 0.0));
    ObserveAndSample();
    // r is the cull half size, 20000: the square reaches X = -5000 and X = 35000.
    const FRZ_WorldDebugFrame Touching = Capture(FString(), RZWorldDebug::AllLayersMask, FBox2D(FVector2D(35000.0, 0.0), FVector2D(50000.0, 1.0)));
    // Sharing the edge X = 35000 is enough to be kept. The rectangle's Y range of 0 to 1 lies well
    // inside the square, so X alone decides.
    EXPECT_NE(Touching.FindEntry(SourceKey(Pawn)), nullptr);
    // Half a unit further, at 35000.5, there is no contact left and the source is dropped.
    const FRZ_WorldDebugFrame Beyond = Capture(FString(), RZWorldDebug::AllLayersMask, FBox2D(FVector2D(35000.5, 0.0), FVector2D(50000.0, 1.0)));
    EXPECT_EQ(Beyond.FindEntry(SourceKey(Pawn)), nullptr);
}

TEST_F(FWorldDebugPopulationTest, AVisitedCellShowsItsRegionResolutionAndOccupiedBudget)
{
    AddPlayer(FVector(15000.0, 15000.0, 0.0));
    ObserveAndSample();
    ASSERT_EQ(Manager->GetAllActorRecords().Num(), 3);
    const FString Key = CellKey(0, 0);
    const FRZ_WorldDebugFrame Frame = Capture(Key);
    const FRZ_WorldDebugEntry* Cell = Frame.FindEntry(Key);
    ASSERT_NE(Cell, nullptr);
    const FRZ_WorldDebugPopulationSample& Sample = GetPopulationSample(Manager);
    EXPECT_EQ(Cell->Layer, ERZ_WorldDebugLayer::Population);
    EXPECT_EQ(Cell->Label, Sample.PopulationType + TEXT(" / population budget cell / X=0 Y=0"));
    // Position is the cell's centre and Extent its half size, so cell (0, 0) covers 0 to 30000 on
    // both axes.
    EXPECT_EQ(Cell->Position, FVector(15000.0, 15000.0, 0.0));
    EXPECT_EQ(Cell->Extent, FVector2D(15000.0, 15000.0));
    EXPECT_EQ(Cell->State, ERZ_WorldDebugState::Present);
    EXPECT_TRUE(Cell->Population.bPopulationCell);
    EXPECT_EQ(Cell->Object.Get(), Manager);
    const FString EntryLabel = TEXT("ActorBudgetSource.PopulationTest / TwTestArchetype");
    EXPECT_EQ(PopulationFact(*Cell, TEXT("Budget resolution at sample end")), TEXT("Resolved"));
    // The first number is the cell's resolved budget and the second how much of it is taken: all
    // three records were spawned, hence 3 / 3.
    EXPECT_EQ(PopulationFact(*Cell, EntryLabel), TEXT("Resolved 3 / occupied 3"));
    EXPECT_EQ(PopulationFact(*Cell, TEXT("Meaning")), TEXT("Visited in last population sample\nXY budget region; actor presence independent"));

    // A cell still resolving has no live budgets to show.
    Manager->CellSpawnStates.FindChecked(FIntPoint(0, 0)).ResolutionState = ERZ_BudgetResolutionState::Resolving;
    const FRZ_WorldDebugFrame Resolving = Capture(Key);
    // The state was changed after the pass and shows at once, so the budget lines follow the
    // manager's live cell state and not a copy from the sample.
    EXPECT_EQ(PopulationFact(*Resolving.FindEntry(Key), TEXT("Resolved archetype budgets")), TEXT("Unavailable: cell not resolved"));
}

TEST_F(FWorldDebugPopulationTest, WithOnlyTheSourcesLayerNoRecordsAreMadeButSourcesAre)
{
    ATwPopulationTestPawn* Pawn = AddPlayer(FVector(15000.0, 15000.0, 0.0));
    ObserveAndSample();
    const FRZ_WorldDebugFrame Frame = Capture(FString(), RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::PopulationSources));
    // Zero covers the visited cell as well as the records, since both belong to the Population
    // layer.
    EXPECT_EQ(CountOf(Frame, ERZ_WorldDebugLayer::Population), 0);
    EXPECT_NE(Frame.FindEntry(SourceKey(Pawn)), nullptr);
    // With neither population layer in the mask the source goes too, although the sample that
    // holds it still exists.
    const FRZ_WorldDebugFrame Neither = Capture(FString(), RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::Locations));
    EXPECT_EQ(Neither.FindEntry(SourceKey(Pawn)), nullptr);
}

TEST_F(FWorldDebugPopulationTest, ASampleWithoutPawnsSaysSoAndStillShowsNoSources)
{
    // No player is added. The pass still records a sample, which sets this case apart from a
    // manager that has not been sampled at all.
    ObserveAndSample();
    const FRZ_WorldDebugPopulationSample& Sample = GetPopulationSample(Manager);
    ASSERT_TRUE(Sample.bSampled);
    const FRZ_WorldDebugFrame Frame = Capture();
    bool bNote = false;
    for (const FRZ_WorldDebugFact& Fact : Frame.Availability) bNote = bNote || (Fact.Label == Sample.PopulationType && Fact.Value == TEXT("No player pawns in last sample"));
    EXPECT_TRUE(bNote);
    EXPECT_EQ(CountOf(Frame, ERZ_WorldDebugLayer::PopulationSources), 0);
}

TEST(WorldDebugPopulationProvider, AWorldWithoutTheSpawningServiceOnlySaysSo)
{
    FWorldDebugTestClock Clock;
    UWorld* World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("WDPopulationBare")));
    ASSERT_NE(World, nullptr);
    // The test's precondition: a plain game world has no proximity spawning subsystem. If one were
    // created here, the note below would not be the right answer.
    ASSERT_EQ(World->GetSubsystem<URZ_ProximitySpawningSubsystem>(), nullptr);
    FRZ_WorldDebugQuery Query;
    // Limits the query to the Population layer, and the count of exactly one availability note
    // below is stated for that mask.
    Query.LayerMask = RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::Population);
    const FRZ_WorldDebugFrame Frame = FRZ_WorldDebugCapture::Capture(World, PopulationBounds, Query);
    ASSERT_EQ(Frame.Availability.Num(), 1);
    EXPECT_EQ(Frame.Availability[0].Label, TEXT("Population"));
    EXPECT_EQ(Frame.Availability[0].Value, TEXT("Authority subsystem unavailable"));
    World->DestroyWorld(false);
}
