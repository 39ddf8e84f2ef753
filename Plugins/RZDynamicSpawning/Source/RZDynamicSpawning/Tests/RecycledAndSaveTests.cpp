/*
 * Runs the proximity spawn manager in a ticking world and checks what becomes of its records after
 * their actors are torn down, saved or shown on screen. A torn down record is parked with an
 * expiry time on the world clock, and a timer later releases it and frees its budget slot. Saving
 * turns that time into seconds left, and loading adds the new world's clock to it. Most tests
 * begin with Populate, move the clock with AdvanceTo and then read the manager's records, registry
 * or debug report.
 */
#include "Logging/LogCapture.h"
#include "RZ_ActorSaveLoadObject.h"
#include "RZ_LevelSaveLoadObject.h"
#include "RZ_SaveSubsystem.h"
#include "RZ_SpawnRegistries.h"
#include "SpawningTestFixture.h"
#include "TimerManager.h"

#include "Engine/Canvas.h"
#include "GameFramework/HUD.h"
#include "RZ_ProximitySpawningSubsystem.h"
#include <gtest/gtest.h>

namespace
{
// Adds a populated cell and an exact clock to the common fixture. Expected times in these tests
// are absolute world seconds, so each teardown is preceded by setting the clock.
class FRecycledTest : public FSpawningTest
{
protected:
    // Three spawned records in cell (0, 0) around one player.
    TArray<FRZ_ActorRecordHandle> Populate()
    {
        // The player stands in the middle of cell (0, 0). The sample radius of 1 also takes in the
        // neighbouring cells, but candidates exist for this cell alone, so its budget of 3 yields
        // exactly three records.
        AddPlayer(FVector(15000.0, 15000.0, 0.0));
        Resolver->Candidates.Add(FIntPoint(0, 0), {FVector(14000.0, 15000.0, 0.0), FVector(12000.0, 15000.0, 0.0), FVector(16000.0, 17000.0, 0.0)});
        Manager->SampleProximityForSpawning();
        TArray<FRZ_ActorRecordHandle> Handles;
        // The handles come in the map's key order, so an index into the result says nothing about
        // which candidate location the record took.
        Manager->GetAllActorRecords().GetKeys(Handles);
        return Handles;
    }

    // Ticks until the world clock reaches Seconds.
    void AdvanceTo(double Seconds)
    {
        while (World->GetTimeSeconds() < Seconds - 1e-6) Loop.Tick(static_cast<float>(FMath::Min(0.25, Seconds - World->GetTimeSeconds())));
    }
};
}

// Expiry order must differ from teardown order for this test to mean anything. Teardown at 10 with
// respawn times 180, 60 and 120 makes the records due at 190, 70 and 130, so the second leaves
// first, then the third, then the first.
TEST_F(FRecycledTest, RecordsAreReleasedInExpiryOrderAndTheirSlotsFreed)
{
    TArray<FRZ_ActorRecordHandle> Handles = Populate();
    ASSERT_EQ(Handles.Num(), 3);
    AdvanceTo(10.0);
    const int32 RespawnTimes[] = {180, 60, 120};
    for (int32 Index = 0; Index < 3; ++Index)
    {
        // The archetype is shared by the three records, and its respawn time is read when a record
        // is torn down. Setting it just before each call gives each record a time of its own.
        Archetype->RespawnTime = RespawnTimes[Index];
        Manager->TeardownActorRecord(Handles[Index]);
    }
    // The count called remaining goes up as records take slots: it is 3 while three records are
    // held and 0 after the last is released.
    const FRZ_CellBudget& Budget = *Manager->GetCellSpawnStates().FindChecked(FIntPoint(0, 0)).CellBudget;
    EXPECT_EQ(Budget.GetTotalRemainingBudget(), 3) << "parked records keep their slots";
    struct FStep
    {
        double Time;
        int32 RecordsLeft;
    };
    // Each due time is bracketed a quarter of a second on both sides, for instance 69.75 and 70.25
    // around 70, so a release that is early or late by a timer period shows up.
    const FStep Steps[] = {{69.75, 3}, {70.25, 2}, {129.75, 2}, {130.25, 1}, {189.75, 1}, {190.25, 0}};
    for (const FStep& Step : Steps)
    {
        AdvanceTo(Step.Time);
        EXPECT_EQ(Manager->GetAllActorRecords().Num(), Step.RecordsLeft) << "at " << Step.Time;
    }
    EXPECT_FALSE(Manager->GetAllActorRecords().Contains(Handles[0]));
    EXPECT_EQ(Budget.GetTotalRemainingBudget(), 0);
    // With nothing left to expire the timer must be gone too, not left running idle.
    EXPECT_FALSE(World->GetTimerManager().TimerExists(Manager->GetRecycleTimerHandle()));
}

// The map holds the time that counts, while the queue may hold several entries for one handle. A
// is queued for 100 and again for 250, and the map says 250, so the entry at 100 no longer matches
// and must not release it.
TEST_F(FRecycledTest, ARegisteredAgainRecordIsReleasedOnceAtItsLaterTime)
{
    FRZ_RecycledActorRegistry Registry;
    const FRZ_ActorRecordHandle A{1u};
    const FRZ_ActorRecordHandle B{2u};
    Registry.HandleToExpirationTime.Add(A, 250.0f);
    Registry.Push(A, 100.0f);
    Registry.Push(A, 250.0f);
    Registry.HandleToExpirationTime.Add(B, 100.0f);
    Registry.Push(B, 100.0f);
    TArray<FRZ_ActorRecordHandle> Released;
    Registry.PopExpired(100.0f, Released);
    EXPECT_EQ(Released, TArray<FRZ_ActorRecordHandle>({B})) << "the stale entry of A is dropped";
    ASSERT_EQ(Registry.ExpirationQueue.Num(), 1);
    EXPECT_EQ(Registry.ExpirationQueue[0].ExpireTime, 250.0f);
    // PopExpired appends to the array it is given, so B from the first call is still in front of
    // A.
    Registry.PopExpired(250.0f, Released);
    EXPECT_EQ(Released, TArray<FRZ_ActorRecordHandle>({B, A}));
}

// The clock of a loaded world need not agree with the one that was saved, so absolute times cannot
// be stored. Teardown at 40 with 60 seconds to wait is due at 100; the save holds 60, and a load
// at 45 makes it 105.
TEST_F(FRecycledTest, AWorldSaveTakesTimeLeftAndALoadCountsOnFromTheLoadedClock)
{
    TArray<FRZ_ActorRecordHandle> Handles = Populate();
    AdvanceTo(40.0);
    Archetype->RespawnTime = 60;
    Manager->TeardownActorRecord(Handles[0]);
    URZ_ProximitySpawnManager_SaveLoadHandler* Handler = NewObject<URZ_ProximitySpawnManager_SaveLoadHandler>();
    TSharedPtr<FJsonObject> Record = MakeShared<FJsonObject>();
    Handler->PrepareSave(Manager, Record);
    // The copy has to be taken between PrepareSave and OnSaved. PrepareSave rewrites the live
    // registry to time left, and OnSaved turns it back, so a copy taken later would hold 100
    // instead of 60.
    const FRZ_RecycledActorRegistry Saved = Manager->RecycledRegistry;
    Handler->OnSaved(Manager, Record);
    EXPECT_FLOAT_EQ(Saved.HandleToExpirationTime.FindChecked(Handles[0]), 60.0f) << "saved as the time left";
    EXPECT_FLOAT_EQ(Manager->RecycledRegistry.HandleToExpirationTime.FindChecked(Handles[0]), 100.0f) << "the running clock is untouched";

    // Loaded into a world whose clock stands at 45: due at 105, not at 100 nor 40 + 60 of the old run.
    AdvanceTo(45.0);
    // Stands in for the loader, which would have filled the registry with the saved values before
    // OnLoaded is called.
    Manager->RecycledRegistry = Saved;
    Handler->OnLoaded(Manager, Record);
    EXPECT_FLOAT_EQ(Manager->RecycledRegistry.HandleToExpirationTime.FindChecked(Handles[0]), 105.0f);
    AdvanceTo(104.75);
    EXPECT_TRUE(Manager->GetAllActorRecords().Contains(Handles[0]));
    AdvanceTo(105.25);
    EXPECT_FALSE(Manager->GetAllActorRecords().Contains(Handles[0]));
}

// Builds the cell states by hand so that the counts in the report are known, then checks the text
// and its drawing on a HUD. The wording and spaces are compared exactly, trailing space included.
TEST_F(FRecycledTest, TheReportCountsCellsBudgetsAndRecords)
{
    TArray<FRZ_ActorRecordHandle> Handles = Populate();
    // Two resolved cells and a resolving one, the viewer in a resolved one.
    Manager->CellSpawnStates.Reset();
    FRZ_CellSpawnState Resolved;
    Resolved.ResolutionState = ERZ_BudgetResolutionState::Resolved;
    Resolved.CellBudget->ProviderLists.Add(SourceTag, Provider->NextList);
    // A fresh budget counts from 0, so adding 3 to an entry with a maximum of 3 gives the 3 / 3
    // expected below. The other two cells have no provider lists and add nothing to the total.
    Resolved.CellBudget->AdjustRemainingBudget(EntryOf(FIntPoint(0, 0)), 3);
    Manager->CellSpawnStates.Add(FIntPoint(0, 0), Resolved);
    FRZ_CellSpawnState Other;
    Other.ResolutionState = ERZ_BudgetResolutionState::Resolved;
    Manager->CellSpawnStates.Add(FIntPoint(1, 0), Other);
    FRZ_CellSpawnState Resolving;
    Resolving.ResolutionState = ERZ_BudgetResolutionState::Resolving;
    Manager->CellSpawnStates.Add(FIntPoint(2, 0), Resolving);
    AdvanceTo(10.0);
    Archetype->RespawnTime = 20;
    Manager->TeardownActorRecord(Handles[1]);
    // Torn down at 10 with 20 seconds to wait, the record is due at 30. At 17.66 that leaves 12.34
    // seconds, which prints as 12.3 and lies well away from a rounding edge.
    AdvanceTo(17.66);

    const TArray<FString> Lines = Manager->BuildDebugReport(FIntPoint(0, 0));
    ASSERT_EQ(Lines.Num(), 8);
    EXPECT_EQ(Lines[0], TEXT("---- Proximity Spawner : ActorType.PopulationTest ----"));
    // The number in brackets counts the viewer's own cell. Cell (1, 0) is resolved as well and
    // lies next to it, yet the figure is 1.
    EXPECT_EQ(Lines[1], TEXT("  Cells  Resolved: 2 (1)   Resolving: 1 (0)   Unresolved: 0 (0)"));
    EXPECT_EQ(Lines[2], TEXT("  Total Budget: Remaining Budget / Max Budget : 3 / 3 "));
    EXPECT_EQ(Lines[3], TEXT("  Current Cell Budget: Remaining Budget / Max Budget : 3 / 3 "));
    EXPECT_EQ(Lines[4], TEXT("  Registered Actors: 3"));
    EXPECT_EQ(Lines[5], TEXT("  Active Actors: 2"));
    EXPECT_EQ(Lines[6], TEXT("  Pending Recycled Records: 1"));
    EXPECT_EQ(Lines[7], TEXT("  Next Recycle Check / Next Expiration: 12.3s / 12.3s"));
    // Without a viewer cell the report keeps its lines, and the figures in brackets fall to 0.
    EXPECT_EQ(Manager->BuildDebugReport(NullOpt)[1], TEXT("  Cells  Resolved: 2 (0)   Resolving: 1 (0)   Unresolved: 0 (0)"));
    const TArray<FString> Labels = Manager->BuildDebugRecordLabels();
    EXPECT_EQ(Labels.Num(), 3);
    EXPECT_TRUE(Labels.Contains(TEXT("Recycled\nRecycled: 12.3s remaining")));
    EXPECT_TRUE(Labels.Contains(TEXT("Active")));

    // A HUD showing "ProximitySpawning" draws the report on its canvas, each line in its colour, and
    // puts each record's label at the record; nothing is drawn while the category is off.
    URZ_ProximitySpawningSubsystem* Spawning = World->GetSubsystem<URZ_ProximitySpawningSubsystem>();
    ASSERT_NE(Spawning, nullptr);
    Spawning->ProximitySpawnManagers = {Manager};
    AHUD* HUD = World->SpawnActor<AHUD>(AHUD::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    UCanvas* Canvas = NewObject<UCanvas>(GetTransientPackage());
    // Drawn once before ShowDebug, so that the lines found later are known to come from the
    // category being switched on.
    HUD->PostRender(Canvas);
    EXPECT_TRUE(Canvas->DisplayDebugManager.GetLines().IsEmpty());
    HUD->ShowDebug(FName(TEXT("ProximitySpawning")));
    HUD->PostRender(Canvas);
    const TArray<FDisplayDebugLine>& Drawn = Canvas->DisplayDebugManager.GetLines();
    ASSERT_EQ(Drawn.Num(), 8);
    const FColor Colors[] = {FColor::Yellow, FColor::Cyan, FColor::Yellow, FColor::Green, FColor::Cyan, FColor::Cyan, FColor::Green, FColor::Green};
    for (int32 Index = 0; Index < 8; ++Index)
    {
        // The HUD's lines match the report made without a viewer cell. The world does not tick
        // between drawing and comparing, so the seconds in the last line agree.
        EXPECT_EQ(Drawn[Index].Text, Manager->BuildDebugReport(NullOpt)[Index]) << Index;
        EXPECT_EQ(Drawn[Index].Color, Colors[Index]) << Index;
    }
    EXPECT_GT(Drawn[1].Y, Drawn[0].Y) << "one line under the other";
    ASSERT_EQ(HUD->DebugTextList.Num(), 3);
    EXPECT_TRUE(HUD->DebugTextList.ContainsByPredicate([](const FDebugTextInfo& Text) { return Text.DebugText == TEXT("Recycled\nRecycled: 12.3s remaining"); }));
    HUD->PostRender(Canvas);
    EXPECT_EQ(HUD->DebugTextList.Num(), 3) << "each drawing shows the labels once";
    Spawning->ProximitySpawnManagers.Reset();
}

// Covers the two labels that the previous test does not reach. A held spawn request leaves its
// record at Spawning, and a record made directly, without sampling, stays Inactive.
TEST_F(FRecycledTest, TheReportShowsRecordsWaitingForTheirActorAndNoTimer)
{
    URZ_SpawnActorHandlerWorldSubsystem* Handlers = World->GetSubsystem<URZ_SpawnActorHandlerWorldSubsystem>();
    ASSERT_NE(Handlers, nullptr);
    UTwTestSpawnHandler* Handler = Cast<UTwTestSpawnHandler>(Handlers->GetOrCreateSpawnHandler(Archetype));
    ASSERT_NE(Handler, nullptr);
    Handler->bHold = true;
    AddPlayer(FVector(15000.0, 15000.0, 0.0));
    // Radius 0 samples the player's own cell alone. TearDown puts it back to 1.
    RZ_DynamicSpawningCVars::ProximitySpawnManagerCellSampleRadius = 0;
    Resolver->Candidates.Add(FIntPoint(0, 0), {FVector(14000.0, 15000.0, 0.0)});
    SetBudget(1);
    Manager->SampleProximityForSpawning();
    Handler->bHold = false;
    // The record counts as active from the moment its spawn is requested, although the handler has
    // not delivered an actor.
    ASSERT_EQ(Manager->GetActiveActors().Num(), 1);
    Manager->CreateActorRecord(EntryOf(FIntPoint(3, 3)), FVector(100000.0, 100000.0, 0.0));

    TArray<FString> Labels = Manager->BuildDebugRecordLabels();
    Labels.Sort();
    EXPECT_EQ(Labels, TArray<FString>({TEXT("Inactive"), TEXT("Spawning")}));
    // No record was torn down, so there is no timer and no expiry, and both times read -1.0s.
    EXPECT_EQ(Manager->BuildDebugReport(FIntPoint(0, 0))[7], TEXT("  Next Recycle Check / Next Expiration: -1.0s / -1.0s"));
}

TEST_F(FRecycledTest, AWorldSaveAndLoadBringsBackRecordsTimersAndActors)
{
    TArray<FRZ_ActorRecordHandle> Handles = Populate();
    ASSERT_EQ(Manager->GetActiveActors().Num(), 3);
    AdvanceTo(30.0);
    Archetype->RespawnTime = 100;
    Manager->TeardownActorRecord(Handles[0]);
    // Different health values, 11 and 12, show later that each actor got its own state back and
    // not its neighbour's.
    for (int32 Index = 1; Index < 3; ++Index) Cast<ATwSpawnedTestActor>(RecordOf(Handles[Index]).SpawnedActor.Get())->Health = 10 + Index;

    URZ_SaveSubsystem* Saves = URZ_SaveSubsystem::Get();
    URZ_LevelSaveLoadObject* Save = NewObject<URZ_LevelSaveLoadObject>(Saves);
    Save->Initialize(World, TEXT("PopulationWorld"), nullptr, TEXT(""));
    Saves->SetOutermostSaveObject(Save);
    Save->Save();
    // The save finishes on worker threads and game thread tasks, so its result can be read only
    // after both have run dry.
    SettleSaves();
    ASSERT_TRUE(Save->DidSaveSucceed()) << *Save->GetOperationError();

    // A new run of the program with the same content.
    Loop.Exit();
    ASSERT_TRUE(Loop.Init(FEngineLoop::FInitParams()));
    // The world and its subsystems are new after the restart, so the fixture's pointers are
    // fetched again. Manager and Spawning are not, and the rest of the test uses Restored and
    // Loaded instead.
    World = Loop.GetWorld();
    GameState = World->GetGameState();
    GameState->PlayerArray.Reset();
    Budgets = World->GetSubsystem<URZ_SpatialBudgetSubsystem>();
    Provider = NewObject<UTwTestBudgetProvider>(Budgets);
    Provider->ProviderTag = SourceTag;
    // SetBudget writes into Provider, so it has to follow the new provider. It uses the
    // ArchetypeHandle from before the restart, which lets the loaded records match the entry in
    // the new budget.
    SetBudget(3);
    Budgets->BudgetProviders = {Provider};
    Resolvers = World->GetSubsystem<URZ_SpatialSpawnResolverSubsystem>();
    Resolver = NewObject<UTwTestResolver>(Resolvers);
    Resolver->ProviderTag = SourceTag;
    Resolvers->ResolversByTag.Add(SourceTag, Resolver);
    AdvanceTo(5.0);
    Saves = URZ_SaveSubsystem::Get();
    URZ_LevelSaveLoadObject* Load = NewObject<URZ_LevelSaveLoadObject>(Saves);
    Load->Initialize(World, TEXT("PopulationWorld"), nullptr, TEXT(""));
    Saves->SetOutermostSaveObject(Load);
    Load->Load();
    ASSERT_TRUE(Load->DidLoadSucceed()) << *Load->GetOperationError();

    URZ_ProximitySpawningSubsystem* Restored = World->GetSubsystem<URZ_ProximitySpawningSubsystem>();
    ASSERT_EQ(Restored->GetProximitySpawnManagers().Num(), 1);
    URZ_ProximitySpawnManager* Loaded = Restored->GetProximitySpawnManagers()[0];
    ASSERT_NE(Loaded, nullptr);
    EXPECT_EQ(Loaded->GetActorTypeSettings(), Type);
    ASSERT_EQ(Loaded->GetAllActorRecords().Num(), 3);
    EXPECT_FLOAT_EQ(Loaded->RecycledRegistry.HandleToExpirationTime.FindChecked(Handles[0]), 105.0f) << "100 seconds left at the save, from 5";
    // A load brings back records but no actors. Those appear at the first sampling with a player
    // near.
    EXPECT_TRUE(Loaded->GetActiveActors().IsEmpty());

    AddPlayer(FVector(15000.0, 15000.0, 0.0));
    Loaded->SampleProximityForSpawning();
    EXPECT_EQ(Loaded->GetAllActorRecords().Num(), 3) << "the loaded records fill the budget";
    EXPECT_EQ(Loaded->GetActiveActors().Num(), 2) << "the recycled record is not spawned";
    for (int32 Index = 1; Index < 3; ++Index)
    {
        FRZ_ActorRecord Record;
        ASSERT_TRUE(Loaded->GetActorRecord(Handles[Index], Record));
        const ATwSpawnedTestActor* Actor = Cast<ATwSpawnedTestActor>(Record.SpawnedActor.Get());
        ASSERT_NE(Actor, nullptr);
        // Health is checked as it stood when BeginPlay ran, so restoring it only after the actor
        // had started would fail.
        EXPECT_EQ(Actor->HealthAtBeginPlay, 10 + Index) << "the actor spawned at the save is restored as it was";
    }
}

// Records due at the same time leave in the same timer call; a record whose time ran out before
// the world it is loaded into reached its clock leaves at the first tick after the load.
TEST_F(FRecycledTest, RecordsDueTogetherLeaveTogetherAndOnesOverdueAtALoadLeaveAtOnce)
{
    TArray<FRZ_ActorRecordHandle> Handles = Populate();
    ASSERT_EQ(Handles.Num(), 3);
    AdvanceTo(10.0);
    Archetype->RespawnTime = 30;
    Manager->TeardownActorRecord(Handles[0]);
    Manager->TeardownActorRecord(Handles[1]);
    AdvanceTo(39.75);
    EXPECT_EQ(Manager->GetAllActorRecords().Num(), 3);
    // One tick across the moment both are due: one timer call releases both.
    Loop.Tick(0.5f);
    EXPECT_EQ(Manager->GetAllActorRecords().Num(), 1) << "both due at 40";

    Archetype->RespawnTime = 60;
    Manager->TeardownActorRecord(Handles[2]);
    URZ_ProximitySpawnManager_SaveLoadHandler* Handler = NewObject<URZ_ProximitySpawnManager_SaveLoadHandler>();
    TSharedPtr<FJsonObject> Record = MakeShared<FJsonObject>();
    Handler->PrepareSave(Manager, Record);
    FRZ_RecycledActorRegistry Saved = Manager->RecycledRegistry;
    Handler->OnSaved(Manager, Record);
    // Saved as overdue by five seconds.
    Saved.HandleToExpirationTime.FindChecked(Handles[2]) = -5.0f;
    for (auto& Entry : Saved.ExpirationQueue) Entry.ExpireTime = -5.0f;
    Manager->RecycledRegistry = Saved;
    Handler->OnLoaded(Manager, Record);
    ASSERT_TRUE(Manager->GetAllActorRecords().Contains(Handles[2]));
    // OnLoaded must start the timer itself even when the time has already passed: the clock of
    // 40.25 plus -5 gives 35.25. The record is still there now and goes at the next tick.
    ASSERT_TRUE(World->GetTimerManager().TimerExists(Manager->GetRecycleTimerHandle()));
    Loop.Tick(0.01f);
    EXPECT_FALSE(Manager->GetAllActorRecords().Contains(Handles[2]));
}
