/*
 * Follows an actor record through the spawn manager: its creation, the bounds queries that find
 * it, its move with a live actor, its teardown and the check of its name on load. Some tests
 * create records directly with CreateActorRecord or put them into ActorRecords. Others add a
 * player and candidate locations and let SampleProximityForSpawning spawn real actors, because
 * moving and tearing down need one. The fixture supplies the manager, the type, the archetype and
 * the resolver that these tests adjust. A test that changes the cell size or clears the type runs
 * InitializeForActorType again before it ends.
 */
#include "Libraries/RZ_DynamicSpawningBlueprintFunctionLibrary.h"
#include "Logging/LogCapture.h"
#include "Misc/Paths.h"
#include "RZ_ActorSaveLoadObject.h"
#include "RZ_SaveSubsystem.h"
#include "SpawningTestFixture.h"

#include <gtest/gtest.h>

using FActorRecordTest = FSpawningTest;

TEST_F(FActorRecordTest, ANewRecordIsNamedAfterItsTypeAndBoxedAroundItsHome)
{
    const FRZ_ActorRecordHandle Handle = Manager->CreateActorRecord(EntryOf(FIntPoint(0, 0)), FVector(1000.0, 2000.0, 300.0));
    const FRZ_ActorRecord Record = RecordOf(Handle);
    // The box reaches 100 units from the home location on every axis, so X 1000 gives 900 to 1100.
    EXPECT_EQ(Record.LastKnownBounds, FBox(FVector(900.0, 1900.0, 200.0), FVector(1100.0, 2100.0, 400.0)));
    EXPECT_EQ(Record.HomeLocation, FVector(1000.0, 2000.0, 300.0));
    // The name ends in the handle's value; OnLoaded relies on this form when it checks restored
    // names.
    EXPECT_EQ(Record.ActorName, FString::Printf(TEXT("ActorType.PopulationTest_%u"), Handle.Value));
    EXPECT_FALSE(Record.SpawnedActor.IsValid());
    FRZ_ActorRecord Untouched;
    Untouched.ActorName = TEXT("kept");
    // Only one record exists, so the next value belongs to none. The lookup must fail and leave
    // the caller's record as it was.
    EXPECT_FALSE(Manager->GetActorRecord(FRZ_ActorRecordHandle{Handle.Value + 1}, Untouched));
    EXPECT_EQ(Untouched.ActorName, TEXT("kept"));
}

TEST_F(FActorRecordTest, QueriesCompareXAndYOnlyAndTouchingEdgesCount)
{
    const FRZ_ActorRecordHandle Handle = Manager->CreateActorRecord(EntryOf(FIntPoint(0, 0)), FVector(1000.0, 2000.0, 300.0));
    struct FCase
    {
        const char* What;
        FBox Query;
        bool bFound;
    };
    // The record spans X 900 to 1100 and Y 1900 to 2100. The first query starts exactly at its far
    // corner and still counts, while the third starts half a unit past X 1100 and does not. The
    // second is far above the record's top at Z 400, which makes no difference.
    const FCase Cases[] = {
        {"touching the X and Y edges", FBox(FVector(1100.0, 2100.0, 0.0), FVector(1200.0, 2200.0, 10.0)), true},
        {"above it in Z only", FBox(FVector(950.0, 1950.0, 5000.0), FVector(1050.0, 2050.0, 6000.0)), true},
        {"just beside it in X", FBox(FVector(1100.5, 1900.0, 300.0), FVector(1200.0, 2100.0, 300.0)), false},
        {"far away in another grid cell", FBox(FVector(-90000.0, -90000.0, 0.0), FVector(-80000.0, -80000.0, 0.0)), false},
    };
    for (const FCase& Case : Cases)
    {
        // Handle 7 is put in first to show that the query keeps what the caller's array already
        // holds.
        TArray<FRZ_ActorRecordHandle> Found = {FRZ_ActorRecordHandle{7}};
        Manager->QueryActorsWithinBounds(Case.Query, Found);
        ASSERT_GE(Found.Num(), 1) << Case.What;
        EXPECT_EQ(Found[0].Value, 7u) << "the output is appended to: " << Case.What;
        EXPECT_EQ(Found.Contains(Handle), Case.bFound) << Case.What;
    }
}

TEST_F(FActorRecordTest, AQueryReachesRecordsFiledInTheNeighbouringGridCell)
{
    // Each record is filed under the cell of its centre; a query looks half a cell further on every side.
    struct FCase
    {
        const char* What;
        FVector Home;
        FBox Query;
    };
    // With cells of 30000, a centre at X 29950 lies in cell 0 though its box reaches 30050. The
    // first query starts at 30040 in cell 1, and looking 15000 further takes it back to 15040, in
    // cell 0. The third case is the mirror image: the centre at 30050 lies in cell 1 and the box
    // starts at 29950, inside the query.
    const FCase Cases[] = {
        {"left of the query's cell in X", FVector(29950.0, 15000.0, 0.0), FBox(FVector(30040.0, 14900.0, 0.0), FVector(30100.0, 15100.0, 0.0))},
        {"below the query's cell in Y", FVector(15000.0, 29950.0, 0.0), FBox(FVector(14900.0, 30040.0, 0.0), FVector(15100.0, 30100.0, 0.0))},
        {"right of the query's cell in X", FVector(30050.0, 15000.0, 0.0), FBox(FVector(29900.0, 14900.0, 0.0), FVector(29960.0, 15100.0, 0.0))},
    };
    for (const FCase& Case : Cases)
    {
        const FRZ_ActorRecordHandle Handle = Manager->CreateActorRecord(EntryOf(FIntPoint(0, 0)), Case.Home);
        TArray<FRZ_ActorRecordHandle> Found;
        Manager->QueryActorsWithinBounds(Case.Query, Found);
        // Records of earlier cases stay in the manager, so the check asks for this handle and not
        // for a count.
        EXPECT_TRUE(Found.Contains(Handle)) << Case.What;
    }
}

TEST_F(FActorRecordTest, ARecordWiderThanAGridCellIsFoundFromAnyCell)
{
    // With cells of 50 a record's box of 200 is wider than a cell: it is kept apart and every query sees it.
    RZ_DynamicSpawningCVars::ProximitySpawnManagerCellSize = 50;
    // The manager is set up again while the small cell size is in force, and the record is created
    // before the size goes back to 30000.
    Manager->InitializeForActorType(Type);
    const FRZ_ActorRecordHandle Wide = Manager->CreateActorRecord(EntryOf(FIntPoint(0, 0)), FVector(1000.0, 1000.0, 0.0));
    RZ_DynamicSpawningCVars::ProximitySpawnManagerCellSize = 30000;
    TArray<FRZ_ActorRecordHandle> Found;
    // The centre 1000 / 50 lies in cell 20, and the box ends at 1100, in cell 22. This query
    // starts at 1095 and looks only 25 further, to 1070 in cell 21, so a search by centre cell
    // alone would miss the record.
    Manager->QueryActorsWithinBounds(FBox(FVector(1095.0, 1095.0, 0.0), FVector(1100.0, 1100.0, 0.0)), Found);
    EXPECT_TRUE(Found.Contains(Wide)) << "its corner lies two cells away from its centre";
    Found.Reset();
    Manager->QueryActorsWithinBounds(FBox(FVector(1101.0, 1101.0, 0.0), FVector(1200.0, 1200.0, 0.0)), Found);
    EXPECT_FALSE(Found.Contains(Wide)) << "still only when the boxes overlap";
    // Sets the manager up under the restored size. The checks above are EXPECT rather than ASSERT,
    // so a failure does not skip this call.
    Manager->InitializeForActorType(Type);
}

TEST_F(FActorRecordTest, AMovingActorCarriesItsRecordAcrossGridCells)
{
    AddPlayer(FVector(15000.0, 15000.0, 0.0));
    Manager->SampleProximityForSpawning();
    ASSERT_EQ(Manager->GetActiveActors().Num(), 0) << "no candidates yet";
    // The first sample ended without a candidate, which leaves the cell under its budget, so the
    // next sample asks the resolver again and now gets a location.
    Resolver->Candidates.Add(FIntPoint(0, 0), {FVector(14000.0, 15000.0, 0.0)});
    Manager->SampleProximityForSpawning();
    // With exactly one record, begin() below is valid and can only be the record of the spawned
    // actor.
    ASSERT_EQ(Manager->GetAllActorRecords().Num(), 1);
    const FRZ_ActorRecordHandle Handle = Manager->GetAllActorRecords().begin()->Key;
    AActor* Actor = RecordOf(Handle).SpawnedActor.Get();
    ASSERT_NE(Actor, nullptr);
    URZ_ActorRecordComponent* Component = Actor->FindComponentByClass<URZ_ActorRecordComponent>();
    ASSERT_NE(Component, nullptr);
    // This pair links the actor back to its record, by manager and handle.
    EXPECT_EQ(Component->Manager.Get(), Manager);
    EXPECT_EQ(Component->RecordHandle, Handle);

    // X 45000 is in cell 1, while the spawn location at X 14000 was in cell 0. The Z of 50 shows
    // that the stored bounds follow the height as well.
    Actor->SetActorLocation(FVector(45000.0, 15000.0, 50.0));
    EXPECT_EQ(RecordOf(Handle).LastKnownBounds.GetCenter(), FVector(45000.0, 15000.0, 50.0));
    TArray<FRZ_ActorRecordHandle> Found;
    Manager->QueryActorsWithinBounds(FBox(FVector(44000.0, 14000.0, 0.0), FVector(46000.0, 16000.0, 0.0)), Found);
    EXPECT_TRUE(Found.Contains(Handle)) << "the grid entry moved with the actor";
    Found.Reset();
    // This box covers the old location at X 14000; a grid entry left behind there, or stale
    // bounds, would show up here.
    Manager->QueryActorsWithinBounds(FBox(FVector(13000.0, 14000.0, 0.0), FVector(14500.0, 16000.0, 0.0)), Found);
    EXPECT_FALSE(Found.Contains(Handle));
}

TEST_F(FActorRecordTest, TeardownRecyclesRespawnableRecordsAndDeletesTheOthersWithTheirFiles)
{
    AddPlayer(FVector(15000.0, 15000.0, 0.0));
    Resolver->Candidates.Add(FIntPoint(0, 0), {FVector(14000.0, 15000.0, 0.0), FVector(9000.0, 9000.0, 0.0)});
    SetBudget(2);
    Manager->SampleProximityForSpawning();
    ASSERT_EQ(Manager->GetActiveActors().Num(), 2);
    TArray<FRZ_ActorRecordHandle> Handles;
    // Both records come from the same setup, so it does not matter which of them is torn down
    // first.
    Manager->GetAllActorRecords().GetKeys(Handles);

    // Respawnable: parked, the actor is left to gameplay.
    AActor* First = RecordOf(Handles[0]).SpawnedActor.Get();
    // This request starts from the actor and reaches the record through its component; the second
    // teardown below names the record by its handle instead.
    URZ_DynamicSpawningBlueprintFunctionLibrary::RequestActorTeardown(First);
    EXPECT_TRUE(Manager->RecycledRegistry.IsRecycled(Handles[0]));
    EXPECT_FALSE(Manager->GetActiveActors().Contains(Handles[0]));
    EXPECT_TRUE(IsValid(First) && !First->IsActorBeingDestroyed());

    // Its record no longer follows the actor.
    const FBox Parked = RecordOf(Handles[0]).LastKnownBounds;
    First->SetActorLocation(FVector(45000.0, 15000.0, 0.0));
    EXPECT_EQ(RecordOf(Handles[0]).LastKnownBounds, Parked);

    // Not respawnable: the record, its actor and its actor save file go.
    Archetype->CanRespawn = false;
    // Copied before the teardown, because the record is gone afterwards and its save object is
    // still needed to look at the disk.
    FRZ_ActorRecord Second = RecordOf(Handles[1]);
    AActor* SecondActor = Second.SpawnedActor.Get();
    ASSERT_NE(Second.SaveLoadObject, nullptr);
    Second.SaveLoadObject->Save();
    // The save has to be finished first; without a file on disk, its absence after the teardown
    // would prove nothing.
    SettleSaves();
    ASSERT_TRUE(Second.SaveLoadObject->ExistsOnDisk());
    // CanRespawn was changed after the actor spawned and still decides the outcome here.
    Manager->TeardownActorRecord(Handles[1]);
    EXPECT_FALSE(Manager->GetAllActorRecords().Contains(Handles[1]));
    // An actor that is already invalid and one still on its way out both count as gone.
    EXPECT_TRUE(!IsValid(SecondActor) || SecondActor->IsActorBeingDestroyed());
    EXPECT_FALSE(Second.SaveLoadObject->ExistsOnDisk());

    // An actor without a record component changes nothing and says so.
    AActor* Stranger = World->SpawnActor<ATwSpawnedTestActor>();
    FLogCapture Capture;
    URZ_DynamicSpawningBlueprintFunctionLibrary::RequestActorTeardown(Stranger);
    EXPECT_TRUE(Capture.Contains(FName(TEXT("LogRZ_DynamicSpawningBlueprintFunctionLibrary")), ELogVerbosity::Warning,
                                 TEXT("RequestActorTeardown: Actor does not have an ActorRecordComponent. Actor: TwSpawnedTestActor")));
    // The one record left is the parked first one.
    EXPECT_EQ(Manager->GetAllActorRecords().Num(), 1);
}

TEST_F(FActorRecordTest, LoadedRecordNamesAreCheckedBeforeTheyNameFiles)
{
    struct FCase
    {
        const char* What;
        FString Name;
        bool bRebuilt;
    };
    // The control's empty Name is not used, since bRebuilt is false and the loop fills in the
    // proper name. The fourth name has the right form but ends in 1 instead of 4242, so the form
    // alone is not enough while the type is known.
    const FCase Cases[] = {
        {"the form the records make (control)", FString(), false},
        {"a path out of the save folder", TEXT("../../x"), true},
        {"an absolute path", TEXT("/etc/passwd"), true},
        {"another record's name", TEXT("ActorType.PopulationTest_1"), true},
        {"empty", TEXT(""), true},
    };
    for (const FCase& Case : Cases)
    {
        Manager->ActorRecords.Reset();
        const FRZ_ActorRecordHandle Handle{4242u};
        FRZ_ActorRecord Record;
        Record.BudgetEntryHandle = EntryOf(FIntPoint(0, 0));
        Record.ActorName = Case.bRebuilt ? Case.Name : FString(TEXT("ActorType.PopulationTest_4242"));
        Record.LastKnownBounds = FBox(FVector(0.0), FVector(200.0));
        // Put straight into the map, as a loaded record would be, so that OnLoaded is the first to
        // look at its name.
        Manager->ActorRecords.Add(Handle, Record);
        // A new capture per case keeps the warning count to that case.
        FLogCapture Capture;
        Manager->OnLoaded();
        ASSERT_TRUE(Manager->GetAllActorRecords().Contains(Handle)) << Case.What;
        EXPECT_EQ(RecordOf(Handle).ActorName, TEXT("ActorType.PopulationTest_4242")) << Case.What;
        EXPECT_EQ(Capture.Count(ELogVerbosity::Warning), Case.bRebuilt ? 1 : 0) << Case.What;
    }
    // Without its type a record keeps a name of the form only, and loses one that could leave the folder.
    Manager->ActorRecords.Reset();
    FRZ_ActorRecord Kept;
    Kept.ActorName = TEXT("ActorType.Gone_7");
    Manager->ActorRecords.Add(FRZ_ActorRecordHandle{7u}, Kept);
    FRZ_ActorRecord Escaping;
    Escaping.ActorName = TEXT("../../x_8");
    Manager->ActorRecords.Add(FRZ_ActorRecordHandle{8u}, Escaping);
    // With no type there is no tag to rebuild a name from. Both names end in their own handle's
    // value, so record 8 is dropped for its path and not for its number.
    Manager->ActorTypeSettings = nullptr;
    FLogCapture Capture;
    Manager->OnLoaded();
    EXPECT_TRUE(Manager->GetAllActorRecords().Contains(FRZ_ActorRecordHandle{7u}));
    EXPECT_FALSE(Manager->GetAllActorRecords().Contains(FRZ_ActorRecordHandle{8u}));
    EXPECT_TRUE(Capture.Contains(FName(TEXT("LogRZ_ProximitySpawnManager")), ELogVerbosity::Warning,
                                 TEXT("OnLoaded: dropping actor record 8 with the unusable name '../../x_8'.")));
    // Gives the manager back the type that was cleared above.
    Manager->InitializeForActorType(Type);
}
