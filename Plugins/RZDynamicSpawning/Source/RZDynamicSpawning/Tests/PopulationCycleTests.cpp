/*
 * Drives a spawn manager and its budget store through sampling passes and checks the cell states,
 * budgets, records and live actors left behind. A pass turns player locations into nearby cells,
 * asks the provider for the budget of a cell that has none yet, fills resolved cells with records
 * at the resolver's candidate points, and spawns or despawns actors by distance. Candidates,
 * budget and console variables are set before the pass that has to see them. Tests that run
 * several cases in one world clear the records, cell states and cached budgets between cases, so
 * that no case inherits the slots of the one before. Debug events serve as a second view of a
 * pass, and need both a bound handler and a raised listener count.
 */
#include "Logging/LogCapture.h"
#include "RZ_ActorSaveLoadObject.h"
#include "RZ_ProximitySpawnDebugEvents.h"
#include "RZ_SaveSubsystem.h"
#include "SpawningTestFixture.h"

#include <gtest/gtest.h>

using FPopulationCycleTest = FSpawningTest;

// Both players stand in cell (0, 0), so their neighbourhoods are the same 3 by 3 block from (-1,
// -1) to (1, 1). Handling the cells per player would give 18 entries here instead of 9.
TEST_F(FPopulationCycleTest, TwoPlayersInOneCellHaveNineCellsHandledOnceEach)
{
    AddPlayer(FVector(15000.0, 15000.0, 0.0));
    AddPlayer(FVector(16000.0, 14000.0, 0.0));
    TArray<FIntPoint> Populated;
    // The event is sent only while the listener count is above zero, so binding the handler alone
    // would leave Populated empty.
    ++ProximitySpawnDebugEvents::ListenerCount;
    const FDelegateHandle Handle =
        ProximitySpawnDebugEvents::OnPopulateCells().AddLambda([&Populated](URZ_ProximitySpawnManager*, FIntPoint Cell) { Populated.Add(Cell); });
    Manager->SampleProximityForSpawning();
    // The handler writes to a local array by reference. It is unbound before the first ASSERT,
    // because a failing ASSERT returns from the test at once and would leave the handler pointing
    // at a dead array.
    ProximitySpawnDebugEvents::OnPopulateCells().Remove(Handle);
    --ProximitySpawnDebugEvents::ListenerCount;
    ASSERT_EQ(Populated.Num(), 9);
    EXPECT_EQ(Populated[0], FIntPoint(-1, -1));
    EXPECT_EQ(Populated[8], FIntPoint(1, 1));
    EXPECT_EQ(Provider->Calls, 9) << "one budget request per cell";
    EXPECT_EQ(Manager->GetCellSpawnStates().Num(), 9);

    // Radius 0: only the players' own cell.
    RZ_DynamicSpawningCVars::ProximitySpawnManagerCellSampleRadius = -3;
    // Cell states and cached budgets are both dropped, so the second pass starts from nothing and
    // its count of cells is not mixed with the nine found before. The radius of -3 must act as 0,
    // which leaves the single cell (0, 0).
    Manager->CellSpawnStates.Reset();
    Provider->Calls = 0;
    Budgets->ActorTypeBudgetCaches.Reset();
    Manager->SampleProximityForSpawning();
    EXPECT_EQ(Manager->GetCellSpawnStates().Num(), 1);
}

// Each case fills the same cell from nothing and compares the number of records with what the
// budget, its scale, the attempt limit and the conditions allow together.
TEST_F(FPopulationCycleTest, ABudgetFillsACellWithRecordsThatPassTheConditions)
{
    AddPlayer(FVector(15000.0, 15000.0, 0.0));
    // Five candidate points are at least as many as any budget in the table, so a lower record
    // count comes from the budget, the attempts or the conditions and not from a lack of places.
    Resolver->Candidates.Add(FIntPoint(0, 0), {FVector(100.0, 100.0, 0.0), FVector(200.0, 100.0, 0.0), FVector(300.0, 100.0, 0.0),
                                               FVector(400.0, 100.0, 0.0), FVector(500.0, 100.0, 0.0)});
    struct FCase
    {
        const char* What;
        int32 MaxBudget;
        float Scale;
        int32 AttemptLimit;
        bool bPass;
        int32 Records;
    };
    // The scaled budget is rounded up and then raised to at least one: 3 at scale 0.5 is 1.5 and
    // becomes 2, while 4 at scale 0 is 0 and becomes 1. The attempt limit cuts in after that, so
    // budget 3 with limit 0 still gives no record. A limit of -1 does not hold back the three
    // records of the first case.
    const FCase Cases[] = {
        {"budget 3", 3, 1.0f, -1, true, 3},
        {"budget 0 still admits one", 0, 1.0f, -1, true, 1},
        {"budget 3 at scale 0.5 rounds up to 2", 3, 0.5f, -1, true, 2},
        {"a scale of 0 still admits one", 4, 0.0f, -1, true, 1},
        {"attempt limit 0", 3, 1.0f, 0, true, 0},
        {"attempt limit 2", 5, 1.0f, 2, true, 2},
        {"conditions failing everywhere", 3, 1.0f, -1, false, 0},
    };
    UTwTestScaler* Scaler = NewObject<UTwTestScaler>(Archetype);
    Archetype->BudgetScalers = {Scaler};
    Archetype->SpawnConditions = {UTwTestCondition::StaticClass()};
    for (const FCase& Case : Cases)
    {
        // The records are emptied before the manager is initialised again, and the cell states and
        // budget cache go as well. A cell state left over from the previous case would already be
        // resolved and hold that case's budget.
        Manager->ActorRecords.Reset();
        Manager->InitializeForActorType(Type);
        Manager->CellSpawnStates.Reset();
        Budgets->ActorTypeBudgetCaches.Reset();
        SetBudget(Case.MaxBudget);
        Scaler->Scale = Case.Scale;
        RZ_DynamicSpawningCVars::ProximitySpawnManagerMaxSpawnAttemptsPerCell = Case.AttemptLimit;
        // The condition is listed as a class, not as an instance, so the test switches its answer
        // on the class default object.
        GetMutableDefault<UTwTestCondition>()->bPass = Case.bPass;
        RZ_DynamicSpawningCVars::ProximitySpawnManagerCellSampleRadius = 0;
        // The cells are filled directly from a given location, without the rest of a sampling
        // pass, so the records can be counted without actors being spawned for them.
        Manager->PopulateCellsNearPlayers({FVector(15000.0, 15000.0, 0.0)});
        EXPECT_EQ(Manager->GetAllActorRecords().Num(), Case.Records) << Case.What;
        const FRZ_CellSpawnState& State = Manager->GetCellSpawnStates().FindChecked(FIntPoint(0, 0));
        EXPECT_EQ(State.ResolutionState, ERZ_BudgetResolutionState::Resolved) << Case.What;
        // The number compared here is the slots in use, whatever the method name suggests: with
        // budget 5 and attempt limit 2 it is 2, the records made, and not the 3 slots still open.
        EXPECT_EQ(State.CellBudget->GetTotalRemainingBudget(), Case.Records) << Case.What;
    }
    // The default object outlives this test, and the last case leaves it failing. Without this
    // line, later tests that use the condition would get no records.
    GetMutableDefault<UTwTestCondition>()->bPass = true;
}

TEST_F(FPopulationCycleTest, ARecordExactlyAtSpawnDistanceIsNotSpawnedButStaysAliveOnceSpawned)
{
    AddPlayer(FVector(15000.0, 15000.0, 0.0));
    RZ_DynamicSpawningCVars::ProximitySpawnManagerCellSampleRadius = 0;
    // This first pass only resolves the cell's budget. A record in a cell whose budget is still
    // open is not spawned, so without it the distance check below would not be what decides.
    Manager->SampleProximityForSpawning();
    ASSERT_EQ(Manager->GetCellSpawnStates().FindChecked(FIntPoint(0, 0)).ResolutionState, ERZ_BudgetResolutionState::Resolved);
    // 25000 - 15000 is 10000, exactly the spawn distance, which must count as outside.
    const FRZ_ActorRecordHandle AtEdge = Manager->CreateActorRecord(EntryOf(FIntPoint(0, 0)), FVector(25000.0, 15000.0, 0.0));
    // The horizontal distance is 9999, just inside. With the height of 900 included it would be
    // about 10039 and outside, so this record also pins down that height is left out of the test.
    const FRZ_ActorRecordHandle Inside = Manager->CreateActorRecord(EntryOf(FIntPoint(0, 0)), FVector(24999.0, 15000.0, 900.0));
    Manager->SampleProximityForSpawning();
    EXPECT_FALSE(Manager->GetActiveActors().Contains(AtEdge)) << "the test is strictly less than the spawn distance";
    ASSERT_TRUE(Manager->GetActiveActors().Contains(Inside));
    // Walked out beyond spawn distance but within the cull square: kept.
    RecordOf(Inside).SpawnedActor->SetActorLocation(FVector(30000.0, 15000.0, 0.0));
    Manager->SampleProximityForSpawning();
    EXPECT_TRUE(RecordOf(Inside).SpawnedActor.IsValid());
}

TEST_F(FPopulationCycleTest, ADespawnedActorComesBackAtItsLastPlaceWithItsSavedStateBeforeBeginPlay)
{
    // The pawn is kept in a variable because the test moves it away and back to force the despawn
    // and the second spawn.
    APawn* Player = AddPlayer(FVector(15000.0, 15000.0, 0.0));
    Resolver->Candidates.Add(FIntPoint(0, 0), {FVector(14000.0, 15000.0, 0.0)});
    SetBudget(1);
    Manager->SampleProximityForSpawning();
    ASSERT_EQ(Manager->GetActiveActors().Num(), 1);
    const FRZ_ActorRecordHandle Handle = *Manager->GetActiveActors().begin();
    ATwSpawnedTestActor* Actor = Cast<ATwSpawnedTestActor>(RecordOf(Handle).SpawnedActor.Get());
    ASSERT_NE(Actor, nullptr);
    // Health and place are changed after the spawn, so that the values found later can only come
    // from the save and not from the class defaults or the candidate point at (14000, 15000, 0).
    Actor->Health = 37;
    Actor->SetActorLocation(FVector(12000.0, 16000.0, 40.0));

    // The player leaves: the actor is saved to its own file and destroyed; the record stays.
    Player->SetActorLocation(FVector(500000.0, 500000.0, 0.0));
    Manager->SampleProximityForSpawning();
    // The save has to be finished before the test looks for the file and before the actor is asked
    // for again.
    SettleSaves();
    EXPECT_TRUE(Manager->GetActiveActors().IsEmpty());
    // The pointer is only asked whether its object is still in use. Destruction in the engine
    // marks an actor first and frees it later, so either answer counts as gone.
    EXPECT_TRUE(!IsValid(Actor) || Actor->IsActorBeingDestroyed());
    ASSERT_TRUE(Manager->GetAllActorRecords().Contains(Handle));
    const FString File = FPaths::Combine(FPaths::ProjectSavedDir(), TEXT("SaveGames"), TEXT("SpawnedActors"), RecordOf(Handle).ActorName + TEXT(".json"));
    ASSERT_NE(RecordOf(Handle).SaveLoadObject, nullptr);
    EXPECT_TRUE(RecordOf(Handle).SaveLoadObject->ExistsOnDisk()) << *RecordOf(Handle).SaveLoadObject->GetSaveFilePath();

    // It comes back: at the centre of its last bounds, with its state loaded before it began play.
    Player->SetActorLocation(FVector(15000.0, 15000.0, 0.0));
    Manager->SampleProximityForSpawning();
    ATwSpawnedTestActor* Again = Cast<ATwSpawnedTestActor>(RecordOf(Handle).SpawnedActor.Get());
    ASSERT_NE(Again, nullptr);
    // A new actor must have been made from the record. The handle stays the same across both
    // lives, and it is the handle that ties the saved state to the new actor.
    EXPECT_NE(Again, Actor);
    EXPECT_EQ(Again->GetActorLocation(), FVector(12000.0, 16000.0, 40.0));
    EXPECT_EQ(Again->HealthAtBeginPlay, 37);
}

// An actor gone without a teardown keeps its record active and its slot taken: it is neither saved,
// despawned, spawned again nor replaced until the record is torn down, which then waits out the
// respawn time before the cell fills the slot again.
TEST_F(FPopulationCycleTest, ARecordWhoseActorIsGoneStaysActiveUntilItsTeardown)
{
    AddPlayer(FVector(15000.0, 15000.0, 0.0));
    Resolver->Candidates.Add(FIntPoint(0, 0), {FVector(14000.0, 15000.0, 0.0)});
    SetBudget(1);
    // The respawn time is what holds the slot after the teardown below, so it is set before
    // anything is spawned.
    Archetype->RespawnTime = 20;
    RZ_DynamicSpawningCVars::ProximitySpawnManagerCellSampleRadius = 0;
    Manager->SampleProximityForSpawning();
    ASSERT_EQ(Manager->GetActiveActors().Num(), 1);
    const FRZ_ActorRecordHandle First = *Manager->GetActiveActors().begin();
    AActor* Actor = RecordOf(First).SpawnedActor.Get();
    ASSERT_NE(Actor, nullptr);
    // Gone by a way that tells nobody: the manager hears nothing of it.
    Actor->OnDestroyed.RemoveAll(Manager);
    Actor->Destroy();
    // The count is taken before the three updates, so any transform request they make shows up as
    // a difference.
    const int32 ResolverCalls = Resolver->Calls;
    for (int32 Update = 0; Update < 3; ++Update) Manager->SampleProximityForSpawning();
    EXPECT_TRUE(Manager->GetActiveActors().Contains(First)) << "still active";
    EXPECT_EQ(Manager->GetAllActorRecords().Num(), 1) << "not deleted, not replaced";
    EXPECT_EQ(Manager->GetCellSpawnStates().FindChecked(FIntPoint(0, 0)).CellBudget->GetTotalRemainingBudget(), 1);
    EXPECT_EQ(Resolver->Calls, ResolverCalls) << "a full cell asks for no transforms";

    // The teardown recycles it; the slot comes free only when the respawn time is over.
    Manager->TeardownActorRecord(First);
    EXPECT_FALSE(Manager->GetActiveActors().Contains(First));
    EXPECT_TRUE(Manager->RecycledRegistry.IsRecycled(First));
    // A recycled record still holds its slot, so a pass during the wait must not create a second
    // one.
    Manager->SampleProximityForSpawning();
    EXPECT_EQ(Manager->GetAllActorRecords().Num(), 1);
    // 21 seconds is one more than the respawn time of 20. The record disappears as time passes,
    // without a sampling pass, and the next pass then fills the free slot.
    Advance(21.0f);
    EXPECT_FALSE(Manager->GetAllActorRecords().Contains(First));
    Manager->SampleProximityForSpawning();
    EXPECT_EQ(Manager->GetAllActorRecords().Num(), 1) << "the freed slot is filled again";
}

// Gameplay that destroys a spawned actor sends its record through the teardown (recycled while its
// archetype may respawn, deleted otherwise); the manager's own despawn and deletion do not.
TEST_F(FPopulationCycleTest, DestroyingASpawnedActorTearsItsRecordDown)
{
    APawn* Player = AddPlayer(FVector(15000.0, 15000.0, 0.0));
    Resolver->Candidates.Add(FIntPoint(0, 0), {FVector(14000.0, 15000.0, 0.0)});
    SetBudget(1);
    struct FCase
    {
        const char* What;
        bool bCanRespawn;
        bool bRecycled;
        bool bKept;
    };
    const FCase Cases[] = {{"may respawn: recycled", true, true, true}, {"may not respawn: deleted", false, false, false}};
    // Every record, registry and budget forgotten, then one sampling that spawns the one actor the budget allows.
    const auto SpawnOneAfresh = [&]
    {
        Manager->ActorRecords.Reset();
        Manager->ActiveActors.Reset();
        Manager->RecycledRegistry = FRZ_RecycledActorRegistry();
        Manager->InitializeForActorType(Type);
        Manager->CellSpawnStates.Reset();
        Budgets->ActorTypeBudgetCaches.Reset();
        Manager->SampleProximityForSpawning();
        return Manager->GetActiveActors().Num() == 1 ? *Manager->GetActiveActors().begin() : FRZ_ActorRecordHandle();
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        Archetype->CanRespawn = Case.bCanRespawn;
        const FRZ_ActorRecordHandle Handle = SpawnOneAfresh();
        ASSERT_EQ(Manager->GetActiveActors().Num(), 1);
        // The teardown runs inside this call, through the actor's destruction delegate, so the
        // results can be checked right after it without a tick or another pass.
        RecordOf(Handle).SpawnedActor->Destroy();
        EXPECT_FALSE(Manager->GetActiveActors().Contains(Handle));
        EXPECT_EQ(Manager->RecycledRegistry.IsRecycled(Handle), Case.bRecycled);
        EXPECT_EQ(Manager->GetAllActorRecords().Contains(Handle), Case.bKept);
        // Destruction by gameplay does not open the slot at once, even when the record itself is
        // deleted. A failed spawn differs here: it brings the count down to 0.
        EXPECT_EQ(Manager->GetCellSpawnStates().FindChecked(FIntPoint(0, 0)).CellBudget->GetTotalRemainingBudget(), 1)
            << "the slot stays used either way";
    }

    // A despawn destroys the actor without a teardown: the record stays inactive, not recycled.
    Archetype->CanRespawn = true;
    const FRZ_ActorRecordHandle Despawned = SpawnOneAfresh();
    ASSERT_EQ(Manager->GetActiveActors().Num(), 1);
    // Moving the only player far away makes the manager despawn the actor itself, which saves it
    // and must not be taken for its death.
    Player->SetActorLocation(FVector(500000.0, 500000.0, 0.0));
    Manager->SampleProximityForSpawning();
    SettleSaves();
    EXPECT_TRUE(Manager->GetActiveActors().IsEmpty());
    EXPECT_TRUE(Manager->GetAllActorRecords().Contains(Despawned));
    EXPECT_FALSE(Manager->RecycledRegistry.IsRecycled(Despawned));
}

// A handler that reports a failed spawn: the record goes and its slot is free.
TEST_F(FPopulationCycleTest, ARecordWhoseSpawnFailedGivesItsSlotBack)
{
    AddPlayer(FVector(15000.0, 15000.0, 0.0));
    Resolver->Candidates.Add(FIntPoint(0, 0), {FVector(14000.0, 15000.0, 0.0)});
    SetBudget(1);
    Manager->SampleProximityForSpawning();
    ASSERT_EQ(Manager->GetAllActorRecords().Num(), 1);
    const FRZ_ActorRecordHandle Second = Manager->GetAllActorRecords().begin()->Key;
    FLogCapture Capture;
    // The name is copied before the call because the record is deleted during it and could not be
    // asked afterwards.
    const FString Name = RecordOf(Second).ActorName;
    Manager->OnRecordActorSpawned(nullptr, Second);
    EXPECT_TRUE(Capture.Contains(FName(TEXT("LogRZ_ActorRecord")), ELogVerbosity::Warning,
                                 FString::Printf(TEXT("LoadRecord: SpawnedActor is not valid for actor '%s'."), *Name)));
    EXPECT_FALSE(Manager->GetAllActorRecords().Contains(Second));
    // The used count falls from 1 to 0, so a later pass may fill the slot again.
    EXPECT_EQ(Manager->GetCellSpawnStates().FindChecked(FIntPoint(0, 0)).CellBudget->GetTotalRemainingBudget(), 0);
}

// With radius 0 only the player's own cell is sampled for filling. Cell (1, 0) still gets a state,
// because a record in it lies 30500 - 25000 = 5500 from the player, within spawn distance, and
// needs its budget before it may spawn.
TEST_F(FPopulationCycleTest, ARecordInAnUnknownCellWaitsForItsBudget)
{
    AddPlayer(FVector(25000.0, 15000.0, 0.0));
    RZ_DynamicSpawningCVars::ProximitySpawnManagerCellSampleRadius = 0;
    // A record restored into a cell never sampled (its cell lies beyond the sample radius).
    const FRZ_ActorRecordHandle Handle = Manager->CreateActorRecord(EntryOf(FIntPoint(1, 0)), FVector(30500.0, 15000.0, 0.0));
    // The provider now holds its answer back until Flush, which keeps the cell in the Resolving
    // state long enough to be observed.
    Provider->bAnswerAtOnce = false;
    Manager->SampleProximityForSpawning();
    EXPECT_EQ(Manager->GetCellSpawnStates().FindChecked(FIntPoint(1, 0)).ResolutionState, ERZ_BudgetResolutionState::Resolving);
    EXPECT_FALSE(Manager->GetActiveActors().Contains(Handle));
    Provider->Flush();
    // Another pass is run after the answer has arrived, and by its end the waiting record has its
    // actor.
    Manager->SampleProximityForSpawning();
    EXPECT_TRUE(Manager->GetActiveActors().Contains(Handle));
}

// The first pass with handlers bound runs without a listener count and must stay silent. The
// second is counted and must report once per player.
TEST_F(FPopulationCycleTest, DebugEventsReportEachPlayerAndRecordOnlyWhileSomeoneListens)
{
    AddPlayer(FVector(15000.0, 15000.0, 0.0));
    AddPlayer(FVector(15500.0, 15000.0, 0.0));
    RZ_DynamicSpawningCVars::ProximitySpawnManagerCellSampleRadius = 0;
    Manager->SampleProximityForSpawning();
    // The record is 200 from the first player and 300 from the second, so both have it in range.
    const FRZ_ActorRecordHandle Near = Manager->CreateActorRecord(EntryOf(FIntPoint(0, 0)), FVector(15200.0, 15000.0, 0.0));
    TArray<int32> Candidates;
    TArray<FRZ_ActorRecordHandle> Requested;
    const FDelegateHandle CandidateHandle = ProximitySpawnDebugEvents::OnSpawnCandidate().AddLambda(
        [&Candidates](URZ_ProximitySpawnManager*, int32 Index, const FVector&) { Candidates.Add(Index); });
    const FDelegateHandle RequestedHandle = ProximitySpawnDebugEvents::OnRecordSpawnRequested().AddLambda(
        [&Requested](URZ_ProximitySpawnManager*, int32, FRZ_ActorRecordHandle Handle) { Requested.Add(Handle); });
    Manager->SampleProximityForSpawning();
    EXPECT_TRUE(Candidates.IsEmpty()) << "bound, but nobody counted as listening";
    // The silent pass has already spawned the record. The teardown takes it out of the active set
    // before the pass that is listened to.
    Manager->TeardownActorRecord(*Manager->GetActiveActors().begin());
    ++ProximitySpawnDebugEvents::ListenerCount;
    Manager->SampleProximityForSpawning();
    --ProximitySpawnDebugEvents::ListenerCount;
    ProximitySpawnDebugEvents::OnSpawnCandidate().Remove(CandidateHandle);
    ProximitySpawnDebugEvents::OnRecordSpawnRequested().Remove(RequestedHandle);
    // The values are player indices in the order the players were added.
    EXPECT_EQ(Candidates, TArray<int32>({0, 1}));
    // Only reports for this record are counted, so requests for other records would not disturb
    // the number.
    EXPECT_EQ(Requested.FilterByPredicate([Near](const FRZ_ActorRecordHandle& Handle) { return Handle == Near; }).Num(), 2)
        << "a record near both players is reported for each";
}

TEST_F(FPopulationCycleTest, DebugEventsTellRecordsOutOfRangeAndSpawnedAndEndEachUpdate)
{
    AddPlayer(FVector(15000.0, 15000.0, 0.0));
    RZ_DynamicSpawningCVars::ProximitySpawnManagerCellSampleRadius = 0;
    Manager->SampleProximityForSpawning();
    ASSERT_EQ(Manager->GetCellSpawnStates().FindChecked(FIntPoint(0, 0)).ResolutionState, ERZ_BudgetResolutionState::Resolved);
    // Within the cull square but beyond spawn distance, and near the player.
    Manager->CreateActorRecord(EntryOf(FIntPoint(0, 0)), FVector(27000.0, 15000.0, 0.0));
    const FRZ_ActorRecordHandle Near = Manager->CreateActorRecord(EntryOf(FIntPoint(0, 0)), FVector(15500.0, 15000.0, 0.0));
    const FString NearName = RecordOf(Near).ActorName;
    TArray<FString> Events;
    const FDelegateHandle OutOfRange = ProximitySpawnDebugEvents::OnRecordOutOfRange().AddLambda(
        [&Events](URZ_ProximitySpawnManager*, int32 Index) { Events.Add(FString::Printf(TEXT("out of range %d"), Index)); });
    const FDelegateHandle InResolvedCell = ProximitySpawnDebugEvents::OnRecordAlreadyInResolvedCell().AddLambda(
        [&Events, this](URZ_ProximitySpawnManager*, int32 Index, const FRZ_ActorRecord& Record) {
            // The number of active actors is written down while the event runs. A value of 0 shows
            // that the report comes before the spawn, which a check after the pass could not tell.
            Events.Add(FString::Printf(TEXT("spawning %d %s, active %d"), Index, *Record.ActorName, Manager->GetActiveActors().Num()));
        });
    const FDelegateHandle End = ProximitySpawnDebugEvents::OnBudgetResolutionState().AddLambda(
        [&Events](URZ_ProximitySpawnManager*) { Events.Add(TEXT("end")); });
    ++ProximitySpawnDebugEvents::ListenerCount;
    Manager->SampleProximityForSpawning();
    --ProximitySpawnDebugEvents::ListenerCount;
    ProximitySpawnDebugEvents::OnRecordOutOfRange().Remove(OutOfRange);
    ProximitySpawnDebugEvents::OnRecordAlreadyInResolvedCell().Remove(InResolvedCell);
    ProximitySpawnDebugEvents::OnBudgetResolutionState().Remove(End);
    ASSERT_EQ(Events.Num(), 3) << TCHAR_TO_UTF8(*FString::Join(Events, TEXT("; ")));
    // The two record events are looked up without regard to their order, since that follows the
    // order of the records. Only the closing event has a fixed place.
    EXPECT_TRUE(Events.Contains(TEXT("out of range 0")));
    EXPECT_TRUE(Events.Contains(FString::Printf(TEXT("spawning 0 %s, active 0"), *NearName))) << "told before the actor is requested";
    EXPECT_EQ(Events.Last(), TEXT("end"));
    EXPECT_TRUE(Manager->GetActiveActors().Contains(Near));
}

// Both requests name cell (3, 3) and differ only in actor type. If budgets were kept by cell
// alone, the second request would be served from the first and the provider would be called once
// instead of twice.
TEST_F(FPopulationCycleTest, BudgetsOfOneCellForTwoActorTypesAreIndependent)
{
    URZ_ActorTypeSettings* Other = NewObject<URZ_ActorTypeSettings>();
    Other->Tag = MakeTag(TEXT("ActorType.PopulationOther"));
    int32 Answers = 0;
    Budgets->RequestCellBudget(FIntPoint(3, 3), Type, FOnCellBudgetResolved::CreateLambda([&Answers](FIntPoint, const FRZ_CellBudget&) { ++Answers; }));
    Budgets->RequestCellBudget(FIntPoint(3, 3), Other, FOnCellBudgetResolved::CreateLambda([&Answers](FIntPoint, const FRZ_CellBudget&) { ++Answers; }));
    EXPECT_EQ(Answers, 2);
    EXPECT_EQ(Provider->Calls, 2) << "each type asks the providers for the cell";
}
