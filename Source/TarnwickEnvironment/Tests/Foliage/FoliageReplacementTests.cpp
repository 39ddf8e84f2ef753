// The foliage replacement: cells and quantized locations, removal records per cell, restores on
// request and on schedule, bounds removal, restores that have to wait for their component, instances
// outside their component's cell, saved remaining times, and what a client does.

#include "Foliage/RZ_FoliageCells.h"
#include "FoliageReplacementTestWorld.h"
#include "Logging/LogCapture.h"
#include "ScriptHost.h"
#include "ScriptReach.h"

#include <cmath>
#include <limits>

using namespace FoliageTest;

namespace
{
// Adds nothing to the shared fixture; it gives the tests of this file a suite name of their own.
class FFoliageReplacement : public FFoliageWorld
{
};

// Cells are 10000 units wide and centred on multiples of that width. The expected values follow
// floor(v / 10000 + 0.5) * 10000, which sends a tie upwards on both sides of zero.
TEST(FoliageCells, SnapHalfACellUpToTheNextCentreAndKeepHalfACellBelow)
{
    struct FCase
    {
        double Value;
        double Snapped;
    };
    // For -5000 the sum is -0.5 + 0.5 = 0, so it stays in cell 0, while -5000.001 falls just below
    // zero and lands in -10000. Rounding halves away from zero would get -5000 and -15000 wrong.
    const FCase Cases[] = {{5000.0, 10000.0},  {-5000.0, 0.0},       {4999.999, 0.0}, {-5000.001, -10000.0},
                           {15000.0, 20000.0}, {-15000.0, -10000.0}, {0.0, 0.0},      {123456.0, 120000.0}};
    for (const FCase& Case : Cases) EXPECT_EQ(RZFoliageCells::SnapToCell(Case.Value), Case.Snapped) << Case.Value;
    // A cell size of 0 switches the snapping off and returns the value as it is, with no division
    // by zero.
    EXPECT_EQ(RZFoliageCells::SnapToCell(1234.5, 0.0), 1234.5);
    // Height plays no part: a cell is a column, so z 99999 does not matter.
    EXPECT_EQ(RZFoliageCells::CellOf(FVector(5000.0, -5000.0, 99999.0)), FIntPoint(10000, 0));
    // -24999 gives floor(-1.9999) = -2 and so -20000; the tie at 25000 goes up to 30000.
    EXPECT_EQ(RZFoliageCells::CellOf(FVector(-24999.0, 25000.0, 0.0)), FIntPoint(-20000, 30000));
}

// Unlike the cells, locations round ties away from zero, so 0.25 and -0.25 become three tenths on
// either side.
TEST(FoliageCells, QuantizeToATenthRoundingHalvesAwayFromZero)
{
    struct FCase
    {
        FVector In;
        FVector Out;
    };
    const double Nan = std::numeric_limits<double>::quiet_NaN();
    // The expected values are written as products because 3 * 0.1 is not the same double as 0.3.
    // One NaN turns the whole vector into zero, and one component as large as 1e60 leaves the
    // whole vector alone, its 0.25 included.
    const FCase Cases[] = {
        {FVector(0.25, -0.25, 1.04), FVector(3 * 0.1, -3 * 0.1, 10 * 0.1)},
        {FVector(12.34, 0.0, -7.06), FVector(123 * 0.1, 0.0, -71 * 0.1)},
        {FVector(Nan, 1.0, 2.0), FVector::ZeroVector},
        {FVector(1e60, 0.25, 0.0), FVector(1e60, 0.25, 0.0)},
        {FVector(0x1p53, 0x1p52, -0x1p55), FVector(0x1p53, 0x1p52, -0x1p55)},
    };
    for (const FCase& Case : Cases)
    {
        const FVector Out = RZFoliageCells::QuantizeLocation(Case.In);
        // Compared exactly, without a tolerance, so a change in how the tenth is multiplied back
        // shows up even in the last bit.
        EXPECT_EQ(Out.X, Case.Out.X) << TCHAR_TO_UTF8(*Case.In.ToString());
        EXPECT_EQ(Out.Y, Case.Out.Y) << TCHAR_TO_UTF8(*Case.In.ToString());
        EXPECT_EQ(Out.Z, Case.Out.Z) << TCHAR_TO_UTF8(*Case.In.ToString());
    }
    // 1.01 and 0.96 both round to 10 tenths, and 2.04 to 20, so the two are the same place. Below,
    // 1.06 rounds to 11 and 1.04 to 10: only 0.02 apart, yet different places.
    EXPECT_TRUE(RZFoliageCells::SameQuantizedLocation(FVector(1.01, 2.0, 3.0), FVector(0.96, 2.04, 3.0)));
    EXPECT_FALSE(RZFoliageCells::SameQuantizedLocation(FVector(1.06, 2.0, 3.0), FVector(1.04, 2.0, 3.0)));
}

TEST_F(FFoliageReplacement, RemovalsAreRecordedInThePartitionActorOfTheirCell)
{
    // Two in the cell at the origin, one exactly half a cell up (the next cell), one half a cell down.
    const TArray<FVector> At = {FVector(100, 200, 0), FVector(-300, 900, 50), FVector(5000, 0, 0), FVector(-5000, 0, 0)};
    URZ_InteractableFoliageStaticMeshComponent* Bushes = Foliage(FVector::ZeroVector, At);
    // Each index is looked up just before its removal, since the removal before it shortened the
    // list.
    for (const FVector& Location : At) Replacement()->RegisterRemovedInstance(Bushes, IndexAt(*Bushes, Location), 0.0f);

    EXPECT_EQ(Bushes->GetInstanceCount(), 0);
    const auto& Actors = Replacement()->GetFoliagePartitionActors();
    // Four removals need only two cells, so a partition actor is made once per cell and then
    // shared.
    ASSERT_EQ(Actors.Num(), 2);
    ARZ_FoliagePartitionActor* Centre = Replacement()->FindPartitionActor(FVector::ZeroVector);
    ARZ_FoliagePartitionActor* East = Replacement()->FindPartitionActor(FVector(10000, 0, 0));
    ASSERT_NE(Centre, nullptr);
    ASSERT_NE(East, nullptr);
    // A partition actor stands at the centre of its cell, not at the first removal recorded in it.
    EXPECT_EQ(Centre->GetActorLocation(), FVector(0, 0, 0));
    EXPECT_EQ(East->GetActorLocation(), FVector(10000, 0, 0));
    // (-5000, 0, 0) belongs here because the lower edge of a cell is part of it, while (5000, 0,
    // 0) already counts for the eastern cell.
    EXPECT_EQ(Centre->ReplacedInstances.ReplacedInstanceList.Num(), 3);
    EXPECT_EQ(East->ReplacedInstances.ReplacedInstanceList.Num(), 1);
    for (const FVector& Location : At) EXPECT_TRUE(Replacement()->IsInstanceRemoved(Location, Grass)) << TCHAR_TO_UTF8(*Location.ToString());
    EXPECT_FALSE(Replacement()->IsInstanceRemoved(At[0], Fern)) << "another mesh at the same place";
    // One unit higher is ten tenths away, so it is another place although cell and mesh are the
    // same.
    EXPECT_FALSE(Replacement()->IsInstanceRemoved(FVector(100, 200, 1), Grass));
    EXPECT_EQ(Replacement()->GetNumScheduledRestores(), 0) << "no delay, no schedule";
}

TEST_F(FFoliageReplacement, ARestoreOnRequestPutsTheInstanceBackAndDropsTheRecord)
{
    const FTransform Placed(FRotator(0, 45, 0), FVector(300, 400, 10), FVector(1.5));
    // The first instance stays put, so Placed is at index 1 both before its removal and after its
    // return to the end of the list.
    URZ_InteractableFoliageStaticMeshComponent* Bushes = Foliage(FVector::ZeroVector, {FVector(1.0, 2.0, 3.0)});
    Bushes->AddInstance(Placed, true);
    Replacement()->RegisterRemovedInstance(Bushes, 1, 0.0f);
    ASSERT_EQ(Bushes->GetInstanceCount(), 1);

    Replacement()->RegisterRestoredInstance(Placed.GetTranslation());
    ASSERT_EQ(Bushes->GetInstanceCount(), 2);
    FTransform Back;
    ASSERT_TRUE(Bushes->GetInstanceTransform(1, Back, true));
    // The caller passes only a location, so the rotation of 45 degrees and the scale of 1.5 must
    // have been kept in the record.
    EXPECT_TRUE(Back.Equals(Placed, 1e-6));
    EXPECT_FALSE(Replacement()->IsInstanceRemoved(Placed.GetTranslation(), Grass));
    // The partition actor stays even when its last record is gone; only the list is empty.
    EXPECT_TRUE(Replacement()->FindPartitionActor(FVector::ZeroVector)->ReplacedInstances.ReplacedInstanceList.IsEmpty());

    // A second restore finds no record and adds nothing.
    Replacement()->RegisterRestoredInstance(Placed.GetTranslation());
    EXPECT_EQ(Bushes->GetInstanceCount(), 2);
}

TEST_F(FFoliageReplacement, AnInstanceStandingAtTheRestoreLocationIsNotAddedTwice)
{
    URZ_InteractableFoliageStaticMeshComponent* Bushes = Foliage(FVector::ZeroVector, {FVector(10, 10, 0)});
    Replacement()->RegisterRemovedInstance(Bushes, 0, 0.0f);
    // 10.02 and 9.98 both quantize to 10.0, so this newcomer counts as standing at the restore
    // location without matching it exactly.
    Bushes->AddInstance(FTransform(FVector(10.02, 9.98, 0)), true);
    Replacement()->RegisterRestoredInstance(FVector(10, 10, 0));
    EXPECT_EQ(Bushes->GetInstanceCount(), 1);
    // The record goes although nothing was added: the place is filled, so the restore counts as
    // done.
    EXPECT_FALSE(Replacement()->IsInstanceRemoved(FVector(10, 10, 0), Grass));
}

TEST_F(FFoliageReplacement, ScheduledRestoresFallDueAtTheirDelay)
{
    URZ_InteractableFoliageStaticMeshComponent* Bushes = Foliage(FVector::ZeroVector, {FVector(50, 0, 0), FVector(60, 0, 0)});
    // Index 1 is removed first so that index 0 still means the instance at (50, 0, 0) in the next
    // call.
    Replacement()->RegisterRemovedInstance(Bushes, 1, 2.0f);
    Replacement()->RegisterRemovedInstance(Bushes, 0, -1.0f);
    EXPECT_EQ(Replacement()->GetNumScheduledRestores(), 1) << "a delay of 0 or less removes for good";
    // Seven ticks of 0.25 s stop short of the 2 s delay; the two ticks after that bring the clock
    // to 2.25 s.
    Advance(1.75f);
    EXPECT_FALSE(HasInstanceAt(*Bushes, FVector(60, 0, 0)));
    Advance(0.5f);
    EXPECT_TRUE(HasInstanceAt(*Bushes, FVector(60, 0, 0)));
    EXPECT_FALSE(HasInstanceAt(*Bushes, FVector(50, 0, 0)));
    EXPECT_EQ(Replacement()->GetNumScheduledRestores(), 0);

    // A schedule of 0 comes due once the timers move on.
    Replacement()->ScheduleRestore(FVector(50, 0, 0), 0.0f);
    // The call itself restores nothing even at a delay of 0. It also shows that an instance
    // removed for good can be given a schedule later.
    EXPECT_FALSE(HasInstanceAt(*Bushes, FVector(50, 0, 0)));
    Advance(0.01f, 0.01f);
    EXPECT_TRUE(HasInstanceAt(*Bushes, FVector(50, 0, 0)));
    EXPECT_TRUE(Replacement()->GetRestoreRegistry().ExpirationQueue.IsEmpty());
}

// A second schedule for a location replaces the first, whether it is due sooner or later. The
// entry left over from the first may stay in the queue until its time, but must then do nothing.
TEST_F(FFoliageReplacement, ARescheduleKeepsOnlyTheLastExpiry)
{
    struct FCase
    {
        float First;
        float Second;
    };
    // With 5 then 2 the restore comes at 2 s and the old entry runs out afterwards. With 2 then 5
    // the old entry runs out first and must not restore early.
    const FCase Cases[] = {{5.0f, 2.0f}, {2.0f, 5.0f}};
    for (const FCase& Case : Cases)
    {
        const FVector Location(700, 700, 0);
        URZ_InteractableFoliageStaticMeshComponent* Bushes = Foliage(FVector::ZeroVector, {Location});
        Replacement()->RegisterRemovedInstance(Bushes, 0, Case.First);
        Replacement()->ScheduleRestore(Location, Case.Second);
        // Stops a quarter second before the second expiry. In the 2 then 5 case that is 4.75 s,
        // well past the first one.
        Advance(Case.Second - 0.25f);
        EXPECT_EQ(Bushes->GetInstanceCount(), 0) << Case.First << " then " << Case.Second;
        Advance(0.5f);
        EXPECT_EQ(Bushes->GetInstanceCount(), 1) << Case.First << " then " << Case.Second;
        // The stale entry of the first schedule finds nothing to do.
        Bushes->ClearInstances();
        // The component was emptied just before, so a leftover entry that still restored would
        // raise the count to 1. The wait is longer than either delay counted from here.
        Advance(std::max(Case.First, Case.Second) + 0.5f);
        EXPECT_EQ(Bushes->GetInstanceCount(), 0) << Case.First << " then " << Case.Second;
        EXPECT_TRUE(Replacement()->GetRestoreRegistry().ExpirationQueue.IsEmpty());
        // The next round puts a new component with the same mesh in the same cell. This one still
        // exists, so it has to be taken out or a restore could go to it.
        Replacement()->UnregisterComponentForReplacement(Bushes);
    }
}

// An early restore must cancel its schedule. Otherwise the timer would bring back the same place
// after a later removal meant to last.
TEST_F(FFoliageReplacement, AnEarlyRestoreLeavesNothingForTheTimer)
{
    const FVector Location(-800, 20, 0);
    URZ_InteractableFoliageStaticMeshComponent* Bushes = Foliage(FVector::ZeroVector, {Location});
    Replacement()->RegisterRemovedInstance(Bushes, 0, 3.0f);
    Replacement()->RegisterRestoredInstance(Location);
    EXPECT_EQ(Bushes->GetInstanceCount(), 1);
    // Removed without a delay, so the only thing that could bring it back is the schedule of the
    // first removal.
    Replacement()->RegisterRemovedInstance(Bushes, 0, 0.0f);
    Advance(3.5f);
    EXPECT_EQ(Bushes->GetInstanceCount(), 0) << "the old schedule must not restore the new removal";
}

// The box is closed: an instance exactly on a face or corner goes, and one a hundredth outside
// stays.
TEST_F(FFoliageReplacement, RemovalInBoundsIncludesTheBoxFaces)
{
    const FBox Bounds(FVector(0, 0, 0), FVector(100, 100, 100));
    URZ_InteractableFoliageStaticMeshComponent* Bushes =
        Foliage(FVector::ZeroVector, {FVector(100, 50, 50), FVector(0, 0, 0), FVector(50, 50, 50), FVector(100.01, 50, 50), FVector(50, -0.01, 50)});
    // No mesh or component is given; the instances are found by place, and each gets a removal
    // record as if removed one by one.
    EXPECT_TRUE(Replacement()->RemoveFoliageInBounds(Bounds));
    const TArray<FVector> Left = InstanceLocations(*Bushes);
    ASSERT_EQ(Left.Num(), 2);
    // The exact location decides, not the quantized one: 100.01 quantizes to 100.0, which would
    // lie on the face and be removed. The same goes for -0.01 below.
    EXPECT_TRUE(HasInstanceAt(*Bushes, FVector(100.01, 50, 50)));
    EXPECT_TRUE(HasInstanceAt(*Bushes, FVector(50, -0.01, 50)));
    for (const FVector& Removed : {FVector(100, 50, 50), FVector(0, 0, 0), FVector(50, 50, 50)})
    {
        EXPECT_TRUE(Replacement()->IsInstanceRemoved(Removed, Grass)) << TCHAR_TO_UTF8(*Removed.ToString());
    }
    EXPECT_EQ(Replacement()->GetNumScheduledRestores(), 0);
    // The result tells whether the request was carried out, not whether anything was removed, so
    // an empty area gives true and only a refused request gives false.
    EXPECT_TRUE(Replacement()->RemoveFoliageInBounds(FBox(FVector(5000, 5000, 0), FVector(5100, 5100, 10)))) << "nothing there is still done";
    EXPECT_FALSE(Replacement()->RemoveFoliageInBounds(FBox())) << "an invalid box";
}

// A failed restore is not lost. The record stays, so the place still counts as removed, and the
// request waits in AwaitingRestore until a component with the right mesh registers in reach.
TEST_F(FFoliageReplacement, ARestoreThatFailsKeepsItsRecordUntilAComponentIsThere)
{
    const FVector Location(400, 400, 0);
    URZ_InteractableFoliageStaticMeshComponent* Bushes = Foliage(FVector::ZeroVector, {Location});
    Replacement()->RegisterRemovedInstance(Bushes, 0, 0.0f);
    Replacement()->UnregisterComponentForReplacement(Bushes);
    {
        // The scope ends the capture before the later steps, so the warning must come from this
        // one restore.
        FLogCapture Capture;
        Replacement()->RegisterRestoredInstance(Location);
        EXPECT_TRUE(Capture.Contains(FName(TEXT("LogTWLandscape")), ELogVerbosity::Warning, TEXT("RestoreInstance: no registered component for this cell/mesh.")));
    }
    EXPECT_EQ(Bushes->GetInstanceCount(), 0);
    EXPECT_TRUE(Replacement()->IsInstanceRemoved(Location, Grass)) << "the record stays";
    // The request itself is remembered, apart from the record, so a later registration knows which
    // removed instances are wanted back.
    EXPECT_EQ(Replacement()->GetRestoreRegistry().AwaitingRestore.Num(), 1);

    // Foliage of another mesh in the cell is no home for it; the grass coming back is.
    URZ_InteractableFoliageStaticMeshComponent* Ferns = Foliage(World, Fern, FVector::ZeroVector, {FVector(10, 10, 0)});
    // Nothing was added to the ferns: the mesh must match as well as the cell.
    EXPECT_EQ(Ferns->GetInstanceCount(), 1);
    EXPECT_TRUE(Replacement()->IsInstanceRemoved(Location, Grass));
    // Registering is what retries the waiting restore; no timer or second request is involved.
    Replacement()->RegisterComponentForReplacement(Bushes);
    EXPECT_TRUE(HasInstanceAt(*Bushes, Location));
    EXPECT_FALSE(Replacement()->IsInstanceRemoved(Location, Grass));
    EXPECT_TRUE(Replacement()->GetRestoreRegistry().AwaitingRestore.IsEmpty());
}

// The same waiting applies when the timer makes the request: the expiry is used up with no
// component there, and the record must survive it.
TEST_F(FFoliageReplacement, ADueRestoreWithoutAComponentWaitsForOne)
{
    const FVector Location(-2000, 3000, 0);
    URZ_InteractableFoliageStaticMeshComponent* Bushes = Foliage(FVector::ZeroVector, {Location});
    Replacement()->RegisterRemovedInstance(Bushes, 0, 1.0f);
    Replacement()->UnregisterComponentForReplacement(Bushes);
    Advance(1.5f);
    EXPECT_TRUE(Replacement()->IsInstanceRemoved(Location, Grass));
    // Foliage that streams in again with the instance filters it first, then gets it back.
    URZ_InteractableFoliageStaticMeshComponent* Again = Foliage(FVector::ZeroVector, {Location, FVector(1, 1, 1)});
    // The component registered once when it began play. Registering and applying the removals
    // again must neither drop the instance that came back nor add it twice.
    Replacement()->RegisterComponentForReplacement(Again);
    Replacement()->ApplyPendingRemovals(Again);
    // Location once and (1, 1, 1) once. A third instance would mean that the waiting restore added
    // to one that was never filtered out.
    EXPECT_EQ(Again->GetInstanceCount(), 2);
    EXPECT_TRUE(HasInstanceAt(*Again, Location));
    EXPECT_FALSE(Replacement()->IsInstanceRemoved(Location, Grass));
}

// A component is looked up by cell, but its instances can lie far from it. Restores must therefore
// find it through the cells of its instances too, not only through the cell it stands in.
TEST_F(FFoliageReplacement, InstancesOutsideTheirComponentsCellAreRestored)
{
    // The component stands in the cell at the origin; its instances reach two cells east and one
    // cell north-west.
    const FVector Far(25000, 0, 0);
    const FVector NorthWest(-9000, 12000, 0);
    URZ_InteractableFoliageStaticMeshComponent* Bushes = Foliage(FVector(100, 100, 0), {FVector(0, 0, 0), Far, NorthWest});
    Replacement()->RegisterRemovedInstance(Bushes, IndexAt(*Bushes, Far), 0.0f);
    Replacement()->RegisterRemovedInstance(Bushes, IndexAt(*Bushes, NorthWest), 0.0f);
    // Records follow the instance: both lie in the cells of the removed instances, and the
    // component's own cell at the origin has none.
    EXPECT_EQ(Replacement()->GetFoliagePartitionActors().Num(), 2);
    Replacement()->RegisterRestoredInstance(Far);
    Replacement()->RegisterRestoredInstance(NorthWest);
    EXPECT_TRUE(HasInstanceAt(*Bushes, Far));
    EXPECT_TRUE(HasInstanceAt(*Bushes, NorthWest));

    // Registered after the instances were added elsewhere: it is still found there.
    URZ_InteractableFoliageStaticMeshComponent* Late = Foliage(FVector::ZeroVector, {FVector(1, 1, 1)});
    // Added after the component registered, so the cell around (40000, 40000) was unknown at that
    // time. The later restore there must still lead to this component.
    Late->AddInstance(FTransform(FVector(41000, 41000, 0)), true);
    Replacement()->RegisterRemovedInstance(Late, 1, 0.0f);
    Replacement()->RegisterRestoredInstance(FVector(41000, 41000, 0));
    EXPECT_TRUE(HasInstanceAt(*Late, FVector(41000, 41000, 0)));
}

TEST_F(FFoliageReplacement, AComponentThatMovesCellsIsFoundInItsNewCell)
{
    // It has no instances, so only the component's own location can place it in a cell.
    URZ_InteractableFoliageStaticMeshComponent* Bushes = Foliage(FVector::ZeroVector, {});
    Bushes->GetOwner()->SetActorLocation(FVector(30000, 0, 0));
    // Registering again moves the entry instead of adding a second one: x 30100 snaps to the cell
    // at 30000, and the lookup at the origin then finds nothing.
    Replacement()->RegisterComponentForReplacement(Bushes);
    EXPECT_EQ(Replacement()->FindRegisteredComponent(FVector(30100, 0, 0), Grass), Bushes);
    EXPECT_EQ(Replacement()->FindRegisteredComponent(FVector(0, 0, 0), Grass), nullptr);
    Replacement()->UnregisterComponentForReplacement(Bushes);
    EXPECT_EQ(Replacement()->FindRegisteredComponent(FVector(30100, 0, 0), Grass), nullptr);
    // Capture starts after the first unregister, so it covers only the repeated one, which must
    // pass in silence.
    FLogCapture Capture;
    Replacement()->UnregisterComponentForReplacement(Bushes);
    EXPECT_EQ(Capture.Num(), 0) << "a component that is not registered is left alone";
}

TEST_F(FFoliageReplacement, AnInvalidIndexIsReportedAndRemovesNothing)
{
    URZ_InteractableFoliageStaticMeshComponent* Bushes = Foliage(FVector::ZeroVector, {FVector(5, 5, 5)});
    FLogCapture Capture;
    Replacement()->RegisterRemovedInstance(Bushes, 7, 1.0f);
    EXPECT_TRUE(Capture.Contains(FName(TEXT("LogTWLandscape")), ELogVerbosity::Warning, TEXT("RegisterRemovedInstance: invalid instance index 7.")));
    EXPECT_EQ(Bushes->GetInstanceCount(), 1);
    // The index is refused before anything else happens, so not even an empty partition actor or a
    // schedule is left behind.
    EXPECT_TRUE(Replacement()->GetFoliagePartitionActors().IsEmpty());
    EXPECT_EQ(Replacement()->GetNumScheduledRestores(), 0);
}

// A due time is bound to the clock of its world, which starts at 0 again after a load. What is
// saved is therefore the time left, turned back into a due time by the new world.
TEST_F(FFoliageReplacement, ASaveKeepsTheTimeThatWasLeftNotTheClock)
{
    const FVector Location(900, -900, 0);
    URZ_InteractableFoliageStaticMeshComponent* Bushes = Foliage(FVector::ZeroVector, {Location});
    // Moves the clock well away from 0, so a due time saved by mistake would stand out. Removal at
    // 100 s with a delay of 30 is due at 130, and at 110 s that leaves 20.
    Advance(100.0f, 1.0f);
    Replacement()->RegisterRemovedInstance(Bushes, 0, 30.0f);
    Advance(10.0f);
    // Has to run before the registry is read or copied, as it is what fills SavedRestores with the
    // remaining times.
    Replacement()->CaptureSavedRestores();
    const TArray<FRZ_FoliageSavedRestore>& Saved = Replacement()->GetRestoreRegistry().SavedRestores;
    ASSERT_EQ(Saved.Num(), 1);
    EXPECT_EQ(Saved[0].Location, Location);
    EXPECT_NEAR(Saved[0].RemainingTime, 20.0, 1e-3);

    // A world whose clock starts at 0 gets the saved registry: the restore waits the 20 s left.
    UWorld* Loaded = StartWorld(TEXT("FoliageTestLoadedMap"), NM_Standalone);
    // Found by name through reflection and copied as a whole property, the way a save would carry
    // it. The SaveGame flag is checked because only flagged properties belong in a save.
    FProperty* Property = URZ_FoliageReplacementWorldSubsystem::StaticClass()->FindPropertyByName(TEXT("RestoreRegistry"));
    ASSERT_NE(Property, nullptr);
    ASSERT_TRUE(Property->HasAnyPropertyFlags(CPF_SaveGame));
    Property->CopyCompleteValue(Property->ContainerPtrToValuePtr<void>(Replacement(Loaded)),
                                Property->ContainerPtrToValuePtr<void>(Replacement()));
    // The new foliage lacks the removed instance, so if it stands there at the end, the restore
    // put it there.
    URZ_InteractableFoliageStaticMeshComponent* Regrown = Foliage(Loaded, Grass, FVector::ZeroVector, {FVector(1, 1, 1)});
    ARZ_FoliagePartitionActor* Cell = Loaded->SpawnActor<ARZ_FoliagePartitionActor>(ARZ_FoliagePartitionActor::StaticClass());
    ASSERT_NE(Cell, nullptr);
    Cell->ReplacedInstances.AddReplacedInstance(FTransform(Location), Grass);
    // The copied registry holds the schedule, but the transform and mesh are in the partition
    // actor's record. The record is handed over before the waits are resumed, so a due restore has
    // something to put back.
    Replacement(Loaded)->AdoptPartitionActor(Cell);
    Replacement(Loaded)->ResumeSavedRestores();
    // At 19.5 s the wait of 20 s is still running; one more second ends it.
    Advance(Loaded, 19.5f);
    EXPECT_FALSE(HasInstanceAt(*Regrown, Location));
    Advance(Loaded, 1.0f);
    EXPECT_TRUE(HasInstanceAt(*Regrown, Location));
}

// Only the side with authority may change foliage. A client refuses the calls, then follows the
// records that replication brings.
TEST_F(FFoliageReplacement, AClientWarnsAndChangesNothingButAppliesWhatArrives)
{
    UWorld* Client = StartWorld(TEXT("FoliageTestClientMap"), NM_Client);
    URZ_FoliageReplacementWorldSubsystem* OnClient = Replacement(Client);
    ASSERT_NE(OnClient, nullptr);
    const FVector Location(1500, 1500, 0);
    URZ_InteractableFoliageStaticMeshComponent* Bushes = Foliage(Client, Grass, FVector::ZeroVector, {Location, FVector(1, 1, 0)});
    {
        FLogCapture Capture;
        OnClient->RegisterRemovedInstance(Bushes, 0, 5.0f);
        OnClient->RegisterRestoredInstance(Location);
        EXPECT_TRUE(Capture.Contains(FName(TEXT("LogTWLandscape")), ELogVerbosity::Warning, TEXT("RegisterRemovedInstance: called without authority; ignored.")));
        EXPECT_TRUE(Capture.Contains(FName(TEXT("LogTWLandscape")), ELogVerbosity::Warning, TEXT("RegisterRestoredInstance: called without authority; ignored.")));
    }
    OnClient->ScheduleRestore(Location, 1.0f);
    // The box covers both instances, so the false result and the unchanged count come from the
    // missing authority and not from an empty area.
    EXPECT_FALSE(OnClient->RemoveFoliageInBounds(FBox(FVector(-1e5), FVector(1e5))));
    EXPECT_EQ(Bushes->GetInstanceCount(), 2);
    EXPECT_EQ(OnClient->GetNumScheduledRestores(), 0);
    // A refused call must not create a partition actor either; on a client those arrive from the
    // server.
    EXPECT_TRUE(OnClient->GetFoliagePartitionActors().IsEmpty());

    // A record arrives (the location as it travelled, a tenth apart at most): the instance goes and
    // foliage that appears later is filtered; the record's removal brings it back.
    ARZ_FoliagePartitionActor* Cell = Client->SpawnActor<ARZ_FoliagePartitionActor>(ARZ_FoliagePartitionActor::StaticClass());
    ASSERT_NE(Cell, nullptr);
    // Spawned locally, the actor would have authority. This role makes it act as a copy received
    // from a server, which is the case under test.
    Cell->SetRole(ROLE_SimulatedProxy);
    // 1500.04 and 1499.96 both quantize to 1500.0, so the record still matches the instance at
    // exactly 1500.
    Cell->ReplacedInstances.ReplacedInstanceList.AddDefaulted_GetRef().Location = FVector(1500.04, 1499.96, 0);
    Cell->ReplacedInstances.ReplacedInstanceList.Last().Mesh = Grass;
    int32 Added[] = {0};
    // Called by hand in place of the network: the item is already in the list, the array holds its
    // index, and 1 is the list's size afterwards.
    Cell->ReplacedInstances.PostReplicatedAdd(TArrayView<int32>(Added), 1);
    EXPECT_FALSE(HasInstanceAt(*Bushes, Location));
    EXPECT_EQ(Bushes->GetInstanceCount(), 1);
    EXPECT_TRUE(OnClient->IsInstanceRemoved(Location, Grass));
    EXPECT_FALSE(OnClient->IsInstanceRemoved(Location, Fern));

    // Runs while the item is still in the list, as replication does before a removal, so its
    // location and mesh can still be read. The 0 is the size the list will have.
    Cell->ReplacedInstances.PreReplicatedRemove(TArrayView<int32>(Added), 0);
    EXPECT_EQ(Bushes->GetInstanceCount(), 2);
    EXPECT_FALSE(OnClient->IsInstanceRemoved(Location, Grass));
    // The client's own list of removals empties too; an entry left here would filter foliage that
    // appears later.
    EXPECT_TRUE(OnClient->GetPendingRemovals().IsEmpty());
}

// When a partition actor goes away on a client, its records no longer hold there. No foliage
// exists in this test, so it looks only at the client's remembered removals.
TEST_F(FFoliageReplacement, AClientForgetsTheRemovalsOfAPartitionActorThatLeaves)
{
    UWorld* Client = StartWorld(TEXT("FoliageTestClientMap"), NM_Client);
    ARZ_FoliagePartitionActor* Cell = Client->SpawnActor<ARZ_FoliagePartitionActor>(ARZ_FoliagePartitionActor::StaticClass());
    ASSERT_NE(Cell, nullptr);
    Cell->SetRole(ROLE_SimulatedProxy);
    for (const FVector& Location : {FVector(10, 0, 0), FVector(20, 0, 0), FVector(30, 0, 0)})
    {
        Cell->ReplacedInstances.ReplacedInstanceList.AddDefaulted_GetRef().Location = Location;
        Cell->ReplacedInstances.ReplacedInstanceList.Last().Mesh = Grass;
    }
    // One call reports three new records, so each index has to be handled and not just the first.
    int32 Added[] = {0, 1, 2};
    Cell->ReplacedInstances.PostReplicatedAdd(TArrayView<int32>(Added), 3);
    EXPECT_TRUE(Replacement(Client)->IsInstanceRemoved(FVector(20, 0, 0), Grass));
    // Destroyed without a PreReplicatedRemove for its items; leaving the world has to clear all
    // three by itself.
    Cell->Destroy(true);
    EXPECT_FALSE(Replacement(Client)->IsInstanceRemoved(FVector(20, 0, 0), Grass));
    EXPECT_TRUE(Replacement(Client)->GetPendingRemovals().IsEmpty());
}
}

// A script clears a box of foliage and asks one of the removed instances back after a second.
TEST_F(FFoliageReplacement, AScriptClearsABoxAndSchedulesARestore)
{
    // The first two lie inside the script's box from (0, 0, -10) to (100, 100, 10) and the third
    // far outside it.
    URZ_InteractableFoliageStaticMeshComponent* Bushes = Foliage(FVector::ZeroVector, {FVector(10, 10, 0), FVector(20, 20, 0), FVector(500, 500, 0)});
    FScriptHost Host;
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Clear"), TEXT("Clear.as"), R"(
        int Run(URZ_FoliageReplacementWorldSubsystem@ Replacement)
        {
            FVector Low;
            Low.Z = -10.0;
            FVector High;
            High.X = 100.0;
            High.Y = 100.0;
            High.Z = 10.0;
            FBox Bounds;
            Bounds.Min = Low;
            Bounds.Max = High;
            Bounds.IsValid = 1;
            if (!Replacement.RemoveFoliageInBounds(Bounds)) return 0;
            FVector At;
            At.X = 20.0;
            At.Y = 20.0;
            Replacement.ScheduleRestore(At, 1.0f);
            return 1;
        }
    )"));
    const TOptional<int32> Result = RunScriptIntFunction(Host, TEXT("Clear"), "int Run(URZ_FoliageReplacementWorldSubsystem@)", {Replacement()});
    // -1 stands for a script that gave no result, which keeps it apart from the 0 the script
    // returns when the box was refused.
    const int32 Seen = Result.Get(-1);
    EXPECT_EQ(Seen, 1);
    EXPECT_EQ(InstanceLocations(*Bushes), TArray<FVector>({FVector(500, 500, 0)}));
    // The script asked for 1 s, and five ticks of 0.25 s pass it.
    Advance(1.25f);
    EXPECT_TRUE(HasInstanceAt(*Bushes, FVector(20, 20, 0)));
    // Cleared by the same call but never scheduled, so it stays away.
    EXPECT_FALSE(HasInstanceAt(*Bushes, FVector(10, 10, 0)));
}
