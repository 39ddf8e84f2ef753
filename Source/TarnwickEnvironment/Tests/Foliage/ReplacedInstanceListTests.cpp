// The replaced-instance list on its own: records by location through the hash index, locations whose
// rounded values collide, the index after removals that move the last record, and a list that a load
// replaced.

#include "Engine/StaticMesh.h"
#include "Foliage/RZ_FoliagePartitionActor.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

namespace
{
// Needs no world: the list is a plain member, fresh for each test. Only the mesh is a UObject, and
// it is rooted because the collector cannot see the fixture's pointer.
class FReplacedInstanceList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Grass = NewObject<UStaticMesh>(GetTransientPackage(), TEXT("ListTestGrass"));
        Grass->AddToRoot();
    }
    void TearDown() override
    {
        Grass->RemoveFromRoot();
        CollectGarbage();
    }

    // Locations in slot order, so comparing them also checks which record moved where.
    TArray<FVector> Locations() const
    {
        TArray<FVector> Out;
        for (const FRZ_ReplacedInstance& Record : List.ReplacedInstanceList) Out.Add(Record.Location);
        return Out;
    }

    FRZ_ReplacedInstanceList List;
    UStaticMesh* Grass = nullptr;
};

TEST_F(FReplacedInstanceList, RecordsKeepTheTransformAndMesh)
{
    const FTransform Placed(FRotator(10, 20, 30), FVector(1, 2, 3), FVector(2, 2, 3));
    List.AddReplacedInstance(Placed, Grass);
    ASSERT_EQ(List.ReplacedInstanceList.Num(), 1);
    const FRZ_ReplacedInstance& Record = List.ReplacedInstanceList[0];
    EXPECT_TRUE(Record.GetTransform().Equals(Placed, 1e-6));
    EXPECT_EQ(Record.Mesh.Get(), Grass);
    EXPECT_NE(Record.ReplicationID, INDEX_NONE) << "a new record is marked for replication";
    // A small offset still matches: 1.04 is taken for the stored 1 and 1.06 is not, as when both
    // are rounded to tenths (1.0 against 1.1).
    EXPECT_TRUE(List.ContainsInstance(FVector(1.04, 2, 3), Grass));
    EXPECT_FALSE(List.ContainsInstance(FVector(1.06, 2, 3), Grass));
    // The place matches but the mesh does not, and a lookup needs both.
    EXPECT_FALSE(List.ContainsInstance(FVector(1, 2, 3), TSoftObjectPtr<UStaticMesh>()));
}

TEST(ReplacedInstanceHash, IsTheBzip2CrcOfTheRoundedQuantizedLocation)
{
    // Worked out apart from the code: CRC-32/BZIP2 over the little-endian int32 triples.
    EXPECT_EQ(FRZ_ReplacedInstanceList::HashLocation(FVector(100.3, 0, 0)), 0xEE1D9B31u);   // (100, 0, 0)
    // -2.6 has to give -3, where cutting off the fraction would give -2, and 1499.5 fixes the
    // halfway case as 1500.
    EXPECT_EQ(FRZ_ReplacedInstanceList::HashLocation(FVector(-2.6, 1499.5, 6.96)), 0x4EA9F761u); // (-3, 1500, 7)
}

TEST_F(FReplacedInstanceList, LocationsWhoseRoundedValuesCollideStayApart)
{
    // Both round to (100, 0, 0) and so share a hash; as they travel they differ.
    const FVector A(100.3, 0, 0);
    const FVector B(99.6, 0, 0);
    ASSERT_EQ(FRZ_ReplacedInstanceList::HashLocation(A), FRZ_ReplacedInstanceList::HashLocation(B));
    List.AddReplacedInstance(FTransform(A), Grass);
    List.AddReplacedInstance(FTransform(B), Grass);
    EXPECT_EQ(List.FindReplacedInstance(A), 0);
    EXPECT_EQ(List.FindReplacedInstance(B), 1);
    // The hash only narrows the search; the stored location decides. 100.0 equals neither 100.3
    // nor 99.6, so sharing their hash is not enough.
    EXPECT_EQ(List.FindReplacedInstance(FVector(100, 0, 0)), INDEX_NONE) << "the same hash at a third place";

    EXPECT_TRUE(List.RemoveReplacedInstance(A));
    // B moves from slot 1 to slot 0 while its hash stays the same. The second removal of A must
    // not take B in its place, and the removal of B must find it in its new slot.
    EXPECT_EQ(Locations(), TArray<FVector>({B}));
    EXPECT_FALSE(List.RemoveReplacedInstance(A));
    EXPECT_TRUE(List.RemoveReplacedInstance(B));
    EXPECT_TRUE(List.ReplacedInstanceList.IsEmpty());
}

TEST_F(FReplacedInstanceList, TwoRecordsAtOnePlaceGoOneAtATimeLastFirst)
{
    List.AddReplacedInstance(FTransform(FRotator(0, 10, 0), FVector(5, 5, 5)), Grass);
    // 5.01 counts as the same place as 5, so one location now has two records, told apart by their
    // yaw of 10 and 80.
    List.AddReplacedInstance(FTransform(FRotator(0, 80, 0), FVector(5.01, 5, 5)), Grass);
    EXPECT_TRUE(List.RemoveReplacedInstance(FVector(5, 5, 5)));
    ASSERT_EQ(List.ReplacedInstanceList.Num(), 1);
    // The later record, with yaw 80, went first.
    EXPECT_NEAR(List.ReplacedInstanceList[0].Rotation.Yaw, 10.0, 1e-6);
    EXPECT_TRUE(List.RemoveReplacedInstance(FVector(5, 5, 5)));
    EXPECT_TRUE(List.ReplacedInstanceList.IsEmpty());
}

TEST_F(FReplacedInstanceList, TheIndexFollowsTheRecordThatMovesIntoARemovedSlot)
{
    const TArray<FVector> At = {FVector(0, 0, 0), FVector(10, 0, 0), FVector(20, 0, 0), FVector(30, 0, 0)};
    for (const FVector& Location : At) List.AddReplacedInstance(FTransform(Location), Grass);
    ASSERT_TRUE(List.RemoveReplacedInstance(At[1]));
    // The last record fills the gap: slots 0, 10, 20, 30 become 0, 30, 20. The index entry for 30
    // must change from 3 to 1, or the next lookup would read past the end.
    EXPECT_EQ(Locations(), TArray<FVector>({At[0], At[3], At[2]}));
    EXPECT_EQ(List.FindReplacedInstance(At[3]), 1);
    // At[2] is now in the last slot, so nothing moves in to replace it and its index entry simply
    // has to go.
    ASSERT_TRUE(List.RemoveReplacedInstance(At[2]));
    EXPECT_EQ(List.FindReplacedInstance(At[2]), INDEX_NONE) << "the last record leaves no index behind";
    ASSERT_TRUE(List.RemoveReplacedInstance(At[3]));
    ASSERT_TRUE(List.RemoveReplacedInstance(At[0]));
    EXPECT_TRUE(List.ReplacedInstanceList.IsEmpty());
}

TEST_F(FReplacedInstanceList, AListReplacedFromOutsideIsFoundAgain)
{
    List.AddReplacedInstance(FTransform(FVector(1, 1, 1)), Grass);
    // This lookup goes through the index while it still describes the old record, so the index is
    // out of date after the swap below.
    EXPECT_EQ(List.FindReplacedInstance(FVector(1, 1, 1)), 0);
    // What a load does: the records change under the index.
    TArray<FRZ_ReplacedInstance> Loaded;
    for (const FVector& Location : {FVector(7, 7, 7), FVector(8, 8, 8)})
    {
        Loaded.AddDefaulted_GetRef().Location = Location;
        Loaded.Last().Mesh = Grass;
    }
    // Assigned straight to the array, past the add and remove methods, so nothing tells the index.
    // The old entry would send (1, 1, 1) to slot 0, which now holds (7, 7, 7); the lookups below
    // must notice.
    List.ReplacedInstanceList = MoveTemp(Loaded);
    EXPECT_EQ(List.FindReplacedInstance(FVector(1, 1, 1)), INDEX_NONE);
    EXPECT_EQ(List.FindReplacedInstance(FVector(8, 8, 8)), 1);
    EXPECT_TRUE(List.ContainsInstance(FVector(7, 7, 7), Grass));
}
}
