/*
 * Checks how a river's points are made to run downhill, first through the plain function with bare
 * heights and then through the whole node with tagged inputs. The first test looks only at the Z
 * values and the number of points left. The second looks at what a lowered point keeps of its own
 * data, and at what the node does with an input that is not point data.
 */
#include "Logging/LogCapture.h"
#include "Metadata/PCGMetadata.h"
#include "PCG/RZ_PCGAdjustRiverPoints.h"
#include "PCGNodeTestFixture.h"

#include <gtest/gtest.h>

namespace
{
TEST(AdjustRiverPoints, FlattensEveryRise)
{
    struct FCase
    {
        const char* Name;
        TArray<double> Heights;
        TArray<double> Expected;
    };
    // In the longer rise, 12 is the first point above 10 and is dropped. The points at 13 and 11
    // stay but are lowered in equal steps from 10 to the closing 9, a third each, so five points
    // become four.
    const FCase Cases[] = {
        {"empty", {}, {}},
        {"one point", {5}, {5}},
        {"never rising", {10, 10, 8, 8, 3}, {10, 10, 8, 8, 3}},
        {"a one-point rise is dropped", {10, 12, 8}, {10, 8}},
        {"a longer rise is spread down to its end", {10, 12, 13, 11, 9}, {10, 10.0 - 1.0 / 3.0, 10.0 - 2.0 / 3.0, 9}},
        {"a rise to the end", {10, 12, 14}, {10, 12}},
        {"a rise on the last point", {10, 9, 12}, {10, 9}},
        {"two rises", {10, 12, 8, 9, 7}, {10, 8, 7}},
    };
    for (const FCase& Case : Cases)
    {
        TArray<FPCGPoint> Points;
        for (int32 Index = 0; Index < Case.Heights.Num(); ++Index) Points.Add(PCGTestPointAt(100.0 * Index, 0.0, Case.Heights[Index]));
        const TArray<FPCGPoint> Result = RZRiverPoints::AdjustRiverPoints(Points);
        ASSERT_EQ(Result.Num(), Case.Expected.Num()) << Case.Name;
        for (int32 Index = 0; Index < Result.Num(); ++Index)
        {
            EXPECT_NEAR(Result[Index].Transform.GetLocation().Z, Case.Expected[Index], 1e-6) << Case.Name << " " << Index;
        }
    }
}

class FAdjustRiverPointsTest : public FPCGNodeTest
{
};

TEST_F(FAdjustRiverPointsTest, KeepsPositionsAndPassesOtherDataOn)
{
    URZ_PCGAdjustRiverPoints* Settings = MakeSettings<URZ_PCGAdjustRiverPoints>();
    TArray<FPCGPoint> Points = PCGTestPointsAt({FVector(0, 0, 10), FVector(100, 5, 12), FVector(200, 6, 13), FVector(300, 7, 11), FVector(400, 8, 9)});
    // The third point is given values unlike its neighbours' because it survives the rise as
    // output point 1, while the second point, at X = 100, is removed.
    Points[2].Density = 0.5f;
    Points[2].Seed = 17;
    Points[2].Transform.SetScale3D(FVector(3.0, 3.0, 3.0));
    UPCGPointData* River = MakeData(Points);
    UPCGParamData* NotPoints = Keep(NewObject<UPCGParamData>(GetTransientPackage()));

    FLogCapture Capture;
    const TArray<FPCGTaggedData> Outputs = Run(Settings, {{FName(TEXT("In")), River}, {FName(TEXT("In")), NotPoints}}, FName(TEXT("Out")));
    ASSERT_EQ(Outputs.Num(), 2);
    const UPCGPointData* Adjusted = Cast<UPCGPointData>(Outputs[0].Data);
    ASSERT_NE(Adjusted, nullptr);
    ASSERT_EQ(Adjusted->GetNumPoints(), 4);
    // The interpolated point keeps its place, rotation, scale, density and seed.
    const FPCGPoint& Lowered = Adjusted->GetPoints()[1];
    EXPECT_EQ(Lowered.Transform.GetLocation().X, 200.0);
    EXPECT_EQ(Lowered.Transform.GetLocation().Y, 6.0);
    EXPECT_EQ(Lowered.Transform.GetScale3D(), FVector(3.0, 3.0, 3.0));
    EXPECT_EQ(Lowered.Density, 0.5f);
    EXPECT_EQ(Lowered.Seed, 17);
    EXPECT_EQ(Adjusted->GetPoints()[3].Transform.GetLocation(), FVector(400, 8, 9));

    // The parameter data comes out as the very same object, after the river, although it is also
    // logged as an error.
    EXPECT_EQ(Outputs[1].Data, NotPoints);
    EXPECT_TRUE(Capture.Contains(TEXT("Invalid input data"), ELogVerbosity::Error));
}
}
