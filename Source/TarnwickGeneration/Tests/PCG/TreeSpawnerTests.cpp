/*
 * Checks that the tree spawner repeats a pattern of resource points around each trunk point.
 * MakePattern builds small patterns whose points can be told apart by seed and by a "Fruit"
 * attribute, and the test sends two of them through the node with a filled and an empty trunk set.
 * It then compares positions, copied fields and attribute values with the pattern.
 */
#include "Logging/LogCapture.h"
#include "Metadata/PCGMetadata.h"
#include "PCG/RZ_PCGTreeSpawner.h"
#include "PCGNodeTestFixture.h"

#include <gtest/gtest.h>

namespace
{
class FTreeSpawnerTest : public FPCGNodeTest
{
protected:
    // Resource points with a "Fruit" attribute numbering them, one unit scale apart in Y.
    UPCGPointData* MakePattern(int32 Count, int32 FirstFruit)
    {
        TArray<FPCGPoint> Points;
        for (int32 Index = 0; Index < Count; ++Index)
        {
            FPCGPoint& Point = Points.Add_GetRef(PCGTestPointAt(0.0, 10.0 * Index, 100.0));
            Point.Transform.SetScale3D(FVector(2.0, 2.0, 2.0));
            Point.Density = 0.25f;
            Point.Seed = 40 + Index;
        }
        UPCGPointData* Data = MakeData(Points);
        // The default of -1 is outside the numbers handed out below, so a point that lost its
        // metadata entry on the way through the node reads as -1 and fails the comparison.
        FPCGMetadataAttribute<int32>* Fruit = Data->MutableMetadata()->CreateAttribute<int32>(FName(TEXT("Fruit")), -1);
        // Each point gets a new entry of this data's own metadata, and the value is written under
        // that same key. The loop runs over the points held by the data, since changing the local
        // array would no longer reach them.
        for (FPCGPoint& Point : Data->GetMutablePoints()) Fruit->SetValue(Point.MetadataEntry = Data->MutableMetadata()->AddEntry(), FirstFruit++);
        return Data;
    }
};

TEST_F(FTreeSpawnerTest, RepeatsThePatternAroundEveryTrunk)
{
    URZ_PCGTreeSpawner* Settings = MakeSettings<URZ_PCGTreeSpawner>();
    UPCGPointData* Trunks = MakeData(PCGTestPointsAt({FVector(1000, 0, 0), FVector(0, 2000, 50)}));
    UPCGPointData* Empty = MakeData({});
    UPCGPointData* Apples = MakePattern(3, 7);
    UPCGPointData* Pears = MakePattern(1, 20);

    const TArray<FPCGTaggedData> Outputs = Run(Settings,
                                               {{FName(TEXT("TrunkPoints")), Trunks},
                                                {FName(TEXT("TrunkPoints")), Empty},
                                                {FName(TEXT("ResourcePoints")), Apples},
                                                {FName(TEXT("ResourcePoints")), Pears}},
                                               FName(TEXT("ResourcePoints")));
    // The empty trunk set makes nothing; the other gives one output per resource set.
    ASSERT_EQ(Outputs.Num(), 2);
    const UPCGPointData* Placed = Cast<UPCGPointData>(Outputs[0].Data);
    ASSERT_NE(Placed, nullptr);
    ASSERT_EQ(Placed->GetNumPoints(), 6);
    const FPCGMetadataAttribute<int32>* Fruit = Placed->ConstMetadata()->GetConstTypedAttribute<int32>(FName(TEXT("Fruit")));
    ASSERT_NE(Fruit, nullptr);
    const FVector Trunk[] = {FVector(1000, 0, 0), FVector(0, 2000, 50)};
    for (int32 TrunkIndex = 0; TrunkIndex < 2; ++TrunkIndex)
    {
        for (int32 Index = 0; Index < 3; ++Index)
        {
            // The output holds the whole pattern for one trunk, then for the next. Index 5 is
            // trunk 1 with pattern point 2, at (0, 2020, 150), carrying fruit 9 and seed 42.
            const FPCGPoint& Point = Placed->GetPoints()[TrunkIndex * 3 + Index];
            EXPECT_EQ(Point.Transform.GetLocation(), Trunk[TrunkIndex] + FVector(0.0, 10.0 * Index, 100.0));
            EXPECT_EQ(Point.Transform.GetScale3D(), FVector(2.0, 2.0, 2.0));
            EXPECT_EQ(Point.Density, 0.25f);
            EXPECT_EQ(Point.Seed, 40 + Index);
            EXPECT_EQ(Fruit->GetValueFromItemKey(Point.MetadataEntry), 7 + Index);
        }
    }
    const UPCGPointData* PlacedPears = Cast<UPCGPointData>(Outputs[1].Data);
    ASSERT_NE(PlacedPears, nullptr);
    EXPECT_EQ(PlacedPears->GetNumPoints(), 2);
    // The inputs are left as they were.
    EXPECT_EQ(Apples->GetPoints()[0].Transform.GetLocation(), FVector(0.0, 0.0, 100.0));

    // With trunks but no resource set there is nothing to repeat, so no output is made.
    EXPECT_TRUE(Run(Settings, {{FName(TEXT("TrunkPoints")), Trunks}}, FName(TEXT("ResourcePoints"))).IsEmpty());
}
}
