/*
 * Checks the custom floats that instanced static mesh components store beside their instances. The
 * plain component is taken through single adds, writes, removals and a clear, then through batches
 * fed from a data block; the hierarchical one is checked for its different removal order. The
 * tests read floats back by instance index, and also look at the flat array behind them, which has
 * to stay in step with the instance list.
 */
#include "Components/HierarchicalInstancedStaticMeshComponent.h"
#include "Components/InstancedStaticMeshComponent.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

TEST(InstancedStaticMeshCustomData, EachInstanceKeepsItsFloatsThroughAddsAndRemovals)
{
    UInstancedStaticMeshComponent* Instances = NewObject<UInstancedStaticMeshComponent>(GetTransientPackage());
    Instances->AddInstance(FTransform(FVector(1.0, 0.0, 0.0)));
    // Setting the count after the first instance is in place makes the component give floats to an
    // instance that was added without them.
    Instances->SetNumCustomDataFloats(2);
    EXPECT_EQ(TArray<float>(Instances->GetCustomData(0)), (TArray<float>{0.0f, 0.0f})) << "instances placed before start at zero";
    Instances->AddInstance(FTransform(FVector(2.0, 0.0, 0.0)));
    Instances->AddInstance(FTransform(FVector(3.0, 0.0, 0.0)));
    const float A[] = {1.0f, 2.0f};
    const float B[] = {5.0f};
    const float TooMany[] = {1.0f, 2.0f, 3.0f};
    EXPECT_TRUE(Instances->SetCustomData(1, A));
    // Only float 0 of instance 2 is written; float 1 keeps its zero, which shows up as {5, 0}
    // after the removal below.
    EXPECT_TRUE(Instances->SetCustomData(2, B)) << "fewer floats write the first ones";
    EXPECT_FALSE(Instances->SetCustomData(2, TooMany));
    // With three instances the valid indices are 0 to 2, so 3 is the first one past the end.
    EXPECT_FALSE(Instances->SetCustomData(3, A));
    EXPECT_FALSE(Instances->SetCustomData(-1, A));

    // Removing an instance takes its floats with it.
    ASSERT_TRUE(Instances->RemoveInstance(0));
    ASSERT_EQ(Instances->GetInstanceCount(), 2);
    // The later instances move down by one: the floats written at index 1 are now read at 0, and
    // those of 2 at 1.
    EXPECT_EQ(TArray<float>(Instances->GetCustomData(0)), (TArray<float>{1.0f, 2.0f}));
    EXPECT_EQ(TArray<float>(Instances->GetCustomData(1)), (TArray<float>{5.0f, 0.0f}));
    EXPECT_TRUE(Instances->GetCustomData(2).IsEmpty());
    // The flat array holds count times floats: 2 instances of 2 floats.
    EXPECT_EQ(Instances->PerInstanceSMCustomData.Num(), 4);

    // A new count starts every instance at zero again; clearing drops everything.
    Instances->SetNumCustomDataFloats(3);
    EXPECT_EQ(TArray<float>(Instances->GetCustomData(1)), (TArray<float>{0.0f, 0.0f, 0.0f}));
    Instances->ClearInstances();
    EXPECT_TRUE(Instances->PerInstanceSMCustomData.IsEmpty());
    // Clearing drops the instances and their values, but the number of floats per instance stays
    // for those added later.
    EXPECT_EQ(Instances->GetNumCustomDataFloats(), 3);
}

TEST(InstancedStaticMeshCustomData, ABatchTakesItsFloatsFromTheBlockAsFarAsTheComponentCarries)
{
    UInstancedStaticMeshComponent* Instances = NewObject<UInstancedStaticMeshComponent>(GetTransientPackage());
    Instances->SetNumCustomDataFloats(2);
    FInstancedStaticMeshCustomDataBlock Block;
    Block.NumCustomDataFloats = 3;
    // The block is read in steps of its own count, 3, while the component keeps 2: the first
    // transform gets 1, 2 and the second 4, 5, so 3 and 6 are left out. Stepping by 2 would give
    // the second one 3, 4.
    Block.CustomData = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f};
    const TArray<int32> Added = Instances->AddInstances({FTransform(FVector(1, 0, 0)), FTransform(FVector(2, 0, 0))}, true, Block);
    EXPECT_EQ(Added, TArray<int32>({0, 1}));
    EXPECT_EQ(TArray<float>(Instances->GetCustomData(0)), (TArray<float>{1.0f, 2.0f}));
    EXPECT_EQ(TArray<float>(Instances->GetCustomData(1)), (TArray<float>{4.0f, 5.0f}));
    // A block too short for a transform leaves that instance at zero; without indices asked, none come back.
    Block.CustomData = {7.0f, 8.0f, 9.0f};
    EXPECT_TRUE(Instances->AddInstances({FTransform(FVector(3, 0, 0)), FTransform(FVector(4, 0, 0))}, false, Block).IsEmpty());
    EXPECT_EQ(TArray<float>(Instances->GetCustomData(2)), (TArray<float>{7.0f, 8.0f}));
    EXPECT_EQ(TArray<float>(Instances->GetCustomData(3)), (TArray<float>{0.0f, 0.0f}));
    EXPECT_EQ(Instances->GetInstanceCount(), 4);
}

TEST(InstancedStaticMeshCustomData, ARemovalAtSwapMovesTheLastInstanceAndItsFloats)
{
    UHierarchicalInstancedStaticMeshComponent* Instances = NewObject<UHierarchicalInstancedStaticMeshComponent>(GetTransientPackage());
    Instances->SetNumCustomDataFloats(1);
    for (int32 Index = 0; Index < 4; ++Index)
    {
        Instances->AddInstance(FTransform(FVector(Index, 0, 0)));
        const float Value[] = {static_cast<float>(10 + Index)};
        Instances->SetCustomData(Index, Value);
    }
    // The values start as 10, 11, 12, 13. Removing index 1 puts the last instance in its place,
    // giving 10, 13, 12; removing index 2 then just cuts the end, giving 10, 13.
    ASSERT_TRUE(Instances->RemoveInstance(1));
    ASSERT_TRUE(Instances->RemoveInstance(2)) << "the last one goes without a move";
    EXPECT_FALSE(Instances->RemoveInstance(2));
    ASSERT_EQ(Instances->GetInstanceCount(), 2);
    FTransform Moved;
    ASSERT_TRUE(Instances->GetInstanceTransform(1, Moved));
    EXPECT_EQ(Moved.GetTranslation(), FVector(3, 0, 0));
    EXPECT_EQ(Instances->PerInstanceSMCustomData, TArray<float>({10.0f, 13.0f}));
}
