#include "Components/InstancedStaticMeshComponent.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

TEST(InstancedStaticMeshCustomData, EachInstanceKeepsItsFloatsThroughAddsAndRemovals)
{
    UInstancedStaticMeshComponent* Instances = NewObject<UInstancedStaticMeshComponent>(GetTransientPackage());
    Instances->AddInstance(FTransform(FVector(1.0, 0.0, 0.0)));
    Instances->SetNumCustomDataFloats(2);
    EXPECT_EQ(TArray<float>(Instances->GetCustomData(0)), (TArray<float>{0.0f, 0.0f})) << "instances placed before start at zero";
    Instances->AddInstance(FTransform(FVector(2.0, 0.0, 0.0)));
    Instances->AddInstance(FTransform(FVector(3.0, 0.0, 0.0)));
    const float A[] = {1.0f, 2.0f};
    const float B[] = {5.0f};
    const float TooMany[] = {1.0f, 2.0f, 3.0f};
    EXPECT_TRUE(Instances->SetCustomData(1, A));
    EXPECT_TRUE(Instances->SetCustomData(2, B)) << "fewer floats write the first ones";
    EXPECT_FALSE(Instances->SetCustomData(2, TooMany));
    EXPECT_FALSE(Instances->SetCustomData(3, A));
    EXPECT_FALSE(Instances->SetCustomData(-1, A));

    // Removing an instance takes its floats with it.
    ASSERT_TRUE(Instances->RemoveInstance(0));
    ASSERT_EQ(Instances->GetInstanceCount(), 2);
    EXPECT_EQ(TArray<float>(Instances->GetCustomData(0)), (TArray<float>{1.0f, 2.0f}));
    EXPECT_EQ(TArray<float>(Instances->GetCustomData(1)), (TArray<float>{5.0f, 0.0f}));
    EXPECT_TRUE(Instances->GetCustomData(2).IsEmpty());
    EXPECT_EQ(Instances->PerInstanceSMCustomData.Num(), 4);

    // A new count starts every instance at zero again; clearing drops everything.
    Instances->SetNumCustomDataFloats(3);
    EXPECT_EQ(TArray<float>(Instances->GetCustomData(1)), (TArray<float>{0.0f, 0.0f, 0.0f}));
    Instances->ClearInstances();
    EXPECT_TRUE(Instances->PerInstanceSMCustomData.IsEmpty());
    EXPECT_EQ(Instances->GetNumCustomDataFloats(), 3);
}
