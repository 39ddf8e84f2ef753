/*
 * Runs two nodes that work on point locations: one orders points by their distance to a center,
 * the other replaces chosen coordinates. Each case builds point data, runs the node and compares
 * the output locations in order. Both nodes are fed and read through a pin labelled "Out". The
 * sort must leave its input as it was, and data that is not spatial gives no output from either
 * node.
 */
#include "PCG/RZ_PCGPointLocationNodes.h"
#include "PCGNodeTestFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
class FPointLocationNodesTest : public FPCGNodeTest
{
protected:
    static std::vector<FVector> Locations(const FPCGTaggedData& Item)
    {
        std::vector<FVector> Result;
        for (const FPCGPoint& Point : Cast<UPCGPointData>(Item.Data)->GetPoints()) Result.push_back(Point.GetLocation());
        return Result;
    }
};

TEST_F(FPointLocationNodesTest, SortsNearestFirstWithoutTouchingTheInput)
{
    struct FCase
    {
        FVector Center;
        std::vector<FVector> In;
        std::vector<FVector> Out;
    };
    // The first case has distances 3, 5 and 10, with the negative X nearest, so the coordinate
    // itself is not the key. In the second the center is far out on X, which makes the largest X
    // the nearest and reverses the order.
    const FCase Cases[] = {
        {FVector(0, 0, 0), {FVector(10, 0, 0), FVector(-3, 0, 0), FVector(5, 0, 0)}, {FVector(-3, 0, 0), FVector(5, 0, 0), FVector(10, 0, 0)}},
        {FVector(1e6, 0, 0), {FVector(10, 7, 0), FVector(30, -2, 0), FVector(-5, 0, 9)}, {FVector(30, -2, 0), FVector(10, 7, 0), FVector(-5, 0, 9)}},
        // Equal distances keep their order.
        {FVector(0, 0, 0), {FVector(0, 2, 0), FVector(2, 0, 0), FVector(0, 0, 2)}, {FVector(0, 2, 0), FVector(2, 0, 0), FVector(0, 0, 2)}},
    };
    for (const FCase& Case : Cases)
    {
        URZ_PCGSortFromDistanceToCenter* Settings = MakeSettings<URZ_PCGSortFromDistanceToCenter>();
        Settings->Center = Case.Center;
        TArray<FPCGPoint> Points;
        for (const FVector& Location : Case.In) Points.Add(PCGTestPointAt(Location.X, Location.Y, Location.Z));
        UPCGPointData* Input = MakeData(Points);
        const TArray<FPCGTaggedData> Outputs = Run(Settings, {{FName(TEXT("Out")), Input}}, FName(TEXT("Out")));
        ASSERT_EQ(Outputs.Num(), 1);
        EXPECT_EQ(Locations(Outputs[0]), Case.Out);
        // In the first two cases the nearest point is not the first, so a sort done on the input
        // would change this location.
        EXPECT_EQ(Input->GetPoints()[0].GetLocation(), Case.In[0]);
    }
}

TEST_F(FPointLocationNodesTest, OverridesOnlyTheChosenCoordinates)
{
    URZ_PCGOverrideLocation* Settings = MakeSettings<URZ_PCGOverrideLocation>();
    Settings->SetZ = true;
    // X is given a value but its switch is not set, so the 99 must not appear. Z is switched on
    // with its value left at the default, which turns 250 and -8 into 0.
    Settings->X = 99.0f;
    FPCGPoint Point = PCGTestPointAt(4.0, -6.0, 250.0);
    // A density other than the usual one shows that the rest of the point is carried over with the
    // new location.
    Point.Density = 0.3f;
    const TArray<FPCGTaggedData> Outputs = Run(Settings, {{FName(TEXT("Out")), MakeData({Point, PCGTestPointAt(1.0, 2.0, -8.0)})}}, FName(TEXT("Out")));
    ASSERT_EQ(Outputs.Num(), 1);
    EXPECT_EQ(Locations(Outputs[0]), (std::vector<FVector>{FVector(4.0, -6.0, 0.0), FVector(1.0, 2.0, 0.0)}));
    EXPECT_FLOAT_EQ(Cast<UPCGPointData>(Outputs[0].Data)->GetPoints()[0].Density, 0.3f);

    // Attribute sets give no output; with no spatial input the node ends at once.
    UPCGParamData* Params = Keep(NewObject<UPCGParamData>(GetTransientPackage()));
    EXPECT_TRUE(Run(Settings, {{FName(TEXT("Out")), Params}}, FName(TEXT("Out"))).IsEmpty());
    EXPECT_TRUE(Run(MakeSettings<URZ_PCGSortFromDistanceToCenter>(), {{FName(TEXT("Out")), Params}}, FName(TEXT("Out"))).IsEmpty());
}
}
