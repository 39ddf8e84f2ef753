/*
 * Checks the two steps that make a stream: finding a downhill path through candidate points, and
 * cutting such a path into terraces. Some tests call the RZStreamPath functions directly with
 * small hand-made point sets; the others send point data through a node's named pins and read the
 * result back with RunStream, which also checks the metadata of what it reads. The expected
 * heights can be worked out by hand from the input points.
 */
#include "Logging/LogCapture.h"
#include "PCGNodeTestFixture.h"
#include "Metadata/PCGMetadata.h"
#include "PCG/RZ_StreamPathNodes.h"
#include "PCGContext.h"
#include "PCGData.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// The points a stream node wrote on "ResultingPoints", or none when it wrote nothing.
class FStreamNodeTest : public FPCGNodeTest
{
protected:
    // An unset result means the node wrote nothing, which is kept apart from an output without
    // points. Because the method returns a value it cannot use the ASSERT macros, which return
    // without one; it uses EXPECT and then leaves by itself before a missing output would be read.
    TOptional<TArray<FPCGPoint>> RunStream(UPCGSettings* Settings, const TArray<TPair<FName, const UPCGData*>>& Inputs)
    {
        const TArray<FPCGTaggedData> Outputs = Run(Settings, Inputs, FName(TEXT("ResultingPoints")));
        EXPECT_LE(Outputs.Num(), 1);
        if (Outputs.IsEmpty()) return {};
        const UPCGPointData* Output = Cast<UPCGPointData>(Outputs[0].Data);
        EXPECT_NE(Output, nullptr);
        if (!Output) return {};
        // Fresh metadata: one entry per point, numbered by position, nothing of the inputs.
        EXPECT_EQ(Output->ConstMetadata()->GetNumEntries(), Output->GetNumPoints());
        // PathfindingNodeReadsItsPins puts an attribute on its start point so that this check has
        // something to catch.
        EXPECT_EQ(Output->ConstMetadata()->GetAttributeCount(), 0);
        for (int32 Index = 0; Index < Output->GetNumPoints(); ++Index) EXPECT_EQ(Output->GetPoints()[Index].MetadataEntry, Index);
        return Output->GetPoints();
    }
};

TEST(StreamPathfinding, LowestPointWithinRadius)
{
    struct FCase
    {
        const char* Name;
        TArray<FPCGPoint> Candidates;
        FVector Expected;
    };
    // All cases start from (0, 0, 100) with a radius of 1000. In the second one the point at
    // distance 1000 is the lower of the two, but the limit itself is excluded, so the point at 999
    // is taken.
    const FCase Cases[] = {
        {"nothing lower keeps the point", PCGTestPointsAt({FVector(10, 0, 100), FVector(20, 0, 150)}), FVector(0, 0, 100)},
        {"exactly at the radius is out of reach", PCGTestPointsAt({FVector(1000, 0, 0), FVector(0, 999, 50)}), FVector(0, 999, 50)},
        {"the lowest within reach wins", PCGTestPointsAt({FVector(500, 0, 90), FVector(-300, 300, 20), FVector(200, 0, 60)}), FVector(-300, 300, 20)},
        {"equal heights keep the earlier one", PCGTestPointsAt({FVector(100, 0, 10), FVector(200, 0, 10)}), FVector(100, 0, 10)},
        {"height does not count toward the distance", PCGTestPointsAt({FVector(0, 0, -100000)}), FVector(0, 0, -100000)},
    };
    for (const FCase& Case : Cases)
    {
        const FPCGPoint Found = RZStreamPath::FindLowestPointWithinRadius(PCGTestPointAt(0, 0, 100), Case.Candidates, 1000.0f);
        EXPECT_EQ(Found.Transform.GetLocation(), Case.Expected) << Case.Name;
    }
}

TEST(StreamPathfinding, WalksDownhillAndFillsLongJumps)
{
    // From the start: the lowest of the near points, then nothing lower near but a point 2.4 search
    // distances away within the wider radius: two fillers at 1/3 and 2/3 of the way, then that point.
    const TArray<FPCGPoint> Candidates = PCGTestPointsAt({FVector(500, 0, 90), FVector(900, 0, 80), FVector(3300, 0, 79.99), FVector(0, 5000, -50)});
    // The near radius is 1000 and the wider one 3.0 times that. From (900, 0, 80) the far point is
    // 2400 away, inside 3000, while the point at Y 5000 stays out of reach although it is the
    // lowest. The start is not part of the path.
    const TArray<FPCGPoint> Path = RZStreamPath::SampleBiomePointsAlongPath(PCGTestPointAt(0, 0, 100), Candidates, 1000.0f, 3.0f);
    ASSERT_EQ(Path.Num(), 4);
    EXPECT_EQ(Path[0].Transform.GetLocation(), FVector(900, 0, 80));
    EXPECT_NEAR(Path[1].Transform.GetLocation().X, 1700.0, 1e-3);
    EXPECT_NEAR(Path[2].Transform.GetLocation().X, 2500.0, 1e-3);
    // Heights are interpolated too: the gap falls by 0.01 in all, and the second filler still has
    // a third of that fall ahead of it.
    EXPECT_NEAR(Path[2].Transform.GetLocation().Z, 79.99 + 0.01 / 3.0, 1e-4);
    EXPECT_EQ(Path[3].Transform.GetLocation(), FVector(3300, 0, 79.99));

    // The roll of a chosen point is cleared; pitch and yaw stay.
    TArray<FPCGPoint> Rolled = PCGTestPointsAt({FVector(100, 0, 0)});
    Rolled[0].Transform.SetRotation(FRotator(10.0, 20.0, 30.0).Quaternion());
    const TArray<FPCGPoint> One = RZStreamPath::SampleBiomePointsAlongPath(PCGTestPointAt(0, 0, 100), Rolled, 1000.0f, 2.0f);
    ASSERT_EQ(One.Num(), 1);
    const FRotator Rotation = One[0].Transform.GetRotation().Rotator();
    EXPECT_NEAR(Rotation.Pitch, 10.0, 1e-3);
    EXPECT_NEAR(Rotation.Yaw, 20.0, 1e-3);
    EXPECT_NEAR(Rotation.Roll, 0.0, 1e-3);

    // One candidate is near but higher than the start, the other is lower but 5000 away, past the
    // wider radius of 2000, so the path is empty.
    EXPECT_TRUE(RZStreamPath::SampleBiomePointsAlongPath(PCGTestPointAt(0, 0, 100), PCGTestPointsAt({FVector(100, 0, 200), FVector(5000, 0, 0)}), 1000.0f, 2.0f)
                    .IsEmpty());
}

TEST_F(FStreamNodeTest, PathfindingNodeReadsItsPins)
{
    URZ_StreamPathfinding* Settings = MakeSettings<URZ_StreamPathfinding>();
    UPCGPointData* Candidates = MakeData(PCGTestPointsAt({FVector(500, 0, 90), FVector(900, 0, 80)}));
    UPCGPointData* Start = MakeData(PCGTestPointsAt({FVector(0, 0, 100)}));
    Start->MutableMetadata()->CreateAttribute<float>(FName(TEXT("Carried")), 1.0f);

    const TOptional<TArray<FPCGPoint>> Path = RunStream(Settings, {{FName(TEXT("PathfindingPoints")), Candidates}, {FName(TEXT("StartPoint")), Start}});
    ASSERT_TRUE(Path.IsSet());
    // Both candidates lie below the start. The lower one at 900 is taken in one hop, and from
    // there the point at 500 would be uphill.
    ASSERT_EQ(Path->Num(), 1);
    EXPECT_EQ((*Path)[0].Transform.GetLocation(), FVector(900, 0, 80));

    EXPECT_FALSE(RunStream(Settings, {{FName(TEXT("PathfindingPoints")), Candidates}}).IsSet());
    // The capture has to exist before the run whose error it is to hold.
    FLogCapture Capture;
    EXPECT_FALSE(RunStream(Settings, {{FName(TEXT("PathfindingPoints")), Candidates}, {FName(TEXT("StartPoint")), MakeData({})}}).IsSet());
    EXPECT_TRUE(Capture.Contains(TEXT("StartPoint contains no point."), ELogVerbosity::Error));
}

TEST_F(FStreamNodeTest, SteppingTerracesTheStream)
{
    URZ_StreamPathStepping* Settings = MakeSettings<URZ_StreamPathStepping>();

    // A stream that never rises past the threshold keeps its points; heights snap 70 % toward the
    // terrace (the last point's height), the first point is never changed.
    const TOptional<TArray<FPCGPoint>> Flat =
        RunStream(Settings, {{FName(TEXT("StreamPoints")), MakeData(PCGTestPointsAt({FVector(0, 0, 250), FVector(100, 0, 200), FVector(200, 0, 100), FVector(300, 0, 0)}))}});
    ASSERT_TRUE(Flat.IsSet());
    ASSERT_EQ(Flat->Num(), 4);
    // With the terrace at 0 a height keeps 30 % of itself: 200 becomes 60 and 100 becomes 30. The
    // first point would become 75 if it were snapped as well.
    const double FlatHeights[] = {250.0, 60.0, 30.0, 0.0};
    for (int32 Index = 0; Index < 4; ++Index) EXPECT_NEAR((*Flat)[Index].Transform.GetLocation().Z, FlatHeights[Index], 1e-3) << Index;

    const TOptional<TArray<FPCGPoint>> Single = RunStream(Settings, {{FName(TEXT("StreamPoints")), MakeData(PCGTestPointsAt({FVector(5, 6, 7)}))}});
    ASSERT_TRUE(Single.IsSet());
    ASSERT_EQ(Single->Num(), 1);
    EXPECT_EQ((*Single)[0].Transform.GetLocation(), FVector(5, 6, 7));

    // Two rises past the threshold: a step point lands right after each point where one was found
    // (points 3 and 1), placed and pulled toward the line between that point's neighbours.
    const TOptional<TArray<FPCGPoint>> Stepped = RunStream(
        Settings, {{FName(TEXT("StreamPoints")), MakeData(PCGTestPointsAt({FVector(0, 0, 2600), FVector(100, 0, 2500), FVector(200, 0, 1400), FVector(300, 0, 1300),
                                                                    FVector(400, 0, 200), FVector(500, 0, 100), FVector(600, 0, 0)}))}});
    ASSERT_TRUE(Stepped.IsSet());
    // Seven points and two step points. Seen from the last point upward, the terrace is 0 until
    // point 3 passes the threshold and makes 1300 the new terrace; point 1 at 2500 does the same
    // again.
    ASSERT_EQ(Stepped->Num(), 9);
    const FVector FirstStep = (*Stepped)[5].Transform.GetLocation();
    EXPECT_NEAR(FirstStep.X, 389.2349, 1e-3);
    EXPECT_NEAR(FirstStep.Y, 0.0, 1e-9);
    // A tenth of the way from point 4, already snapped to 60, up to point 2, still at its old
    // 1400: 60 + 0.1 * 1340 = 194.
    EXPECT_NEAR(FirstStep.Z, 194.0, 1e-3);
    const FVector Pulled = (*Stepped)[4].Transform.GetLocation();
    EXPECT_NEAR(Pulled.X, 225.1013, 1e-3);
    EXPECT_NEAR(Pulled.Z, 1300.0, 1e-3);
    // The second step sits between the old points 1 and 2, a tenth of the way from point 2 (snapped to
    // 1330) up to point 0.
    EXPECT_EQ((*Stepped)[0].Transform.GetLocation(), FVector(0, 0, 2600));
    EXPECT_NEAR((*Stepped)[2].Transform.GetLocation().Z, 1330.0 + 0.1 * (2600.0 - 1330.0), 1e-3);
    // Old point 2 is snapped toward the terrace of point 3: 1300 + 0.3 * 100.
    EXPECT_NEAR((*Stepped)[3].Transform.GetLocation().Z, 1330.0, 1e-3);
    EXPECT_NEAR((*Stepped)[8].Transform.GetLocation().Z, 0.0, 1e-9);
    EXPECT_NEAR((*Stepped)[6].Transform.GetLocation().Z, 60.0, 1e-3);
}

TEST_F(FStreamNodeTest, SteppingRejectsAStepHeightMinAtOrBelowZero)
{
    URZ_StreamPathStepping* Settings = MakeSettings<URZ_StreamPathStepping>();
    UPCGPointData* Stream = MakeData(PCGTestPointsAt({FVector(0, 0, 2000), FVector(100, 0, 1000000.01)}));
    // NaN compares false with every number, so a plain test for "at or below 0" would let it
    // through; it has to be refused as well.
    for (const float Value : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        Settings->StepHeightMin = Value;
        FLogCapture Capture;
        EXPECT_FALSE(RunStream(Settings, {{FName(TEXT("StreamPoints")), Stream}}).IsSet()) << Value;
        EXPECT_TRUE(Capture.Contains(TEXT("StepHeightMin must be above 0"), ELogVerbosity::Error)) << Value;
    }

    // A threshold below the rounding of the last point's height never steps at that point: it has no
    // downstream neighbour.
    Settings->StepHeightMin = 1e-6f;
    // In single precision 1000000.01 rounds to 1000000.0, as neighbouring values there are 0.0625
    // apart. The 0.01 that is left counts as a rise far above the threshold of 1e-6.
    const TOptional<TArray<FPCGPoint>> Result = RunStream(Settings, {{FName(TEXT("StreamPoints")), Stream}});
    ASSERT_TRUE(Result.IsSet());
    ASSERT_EQ(Result->Num(), 2);
    EXPECT_EQ((*Result)[0].Transform.GetLocation(), FVector(0, 0, 2000));
    EXPECT_EQ((*Result)[1].Transform.GetLocation().X, 100.0);
    EXPECT_EQ((*Result)[1].Transform.GetLocation().Y, 0.0);
    EXPECT_NEAR((*Result)[1].Transform.GetLocation().Z, 1000000.0, 0.02);
}
}

TEST_F(FStreamNodeTest, StepPointsCopyTheirDownstreamNeighbourAndOtherFieldsStay)
{
    URZ_StreamPathStepping* Settings = MakeSettings<URZ_StreamPathStepping>();
    TArray<FPCGPoint> Points = PCGTestPointsAt({FVector(0, 0, 2600), FVector(100, 0, 2500), FVector(200, 0, 1400), FVector(300, 0, 1300), FVector(400, 0, 200),
                                                FVector(500, 0, 100), FVector(600, 0, 0)});
    for (int32 Index = 0; Index < Points.Num(); ++Index)
    {
        // Seed, density and yaw differ from point to point, so an output point shows which input
        // it was copied from.
        Points[Index].Seed = 100 + Index;
        Points[Index].Density = 0.1f * static_cast<float>(Index + 1);
        Points[Index].Transform.SetRotation(FRotator(0.0, 10.0 * Index, 0.0).Quaternion());
    }
    const TArray<FPCGPoint> Stepped = RZStreamPath::StepPath(Points, *Settings, 42);
    ASSERT_EQ(Stepped.Num(), 9);
    // Output order: points 0, 1, step, 2, 3, step, 4, 5, 6; each step copies the point after it.
    const int32 Source[] = {0, 1, 2, 2, 3, 4, 4, 5, 6};
    for (int32 Index = 0; Index < Stepped.Num(); ++Index)
    {
        const FPCGPoint& From = Points[Source[Index]];
        EXPECT_EQ(Stepped[Index].Seed, From.Seed) << Index;
        EXPECT_EQ(Stepped[Index].Density, From.Density) << Index;
        EXPECT_TRUE(Stepped[Index].Transform.GetRotation().Equals(From.Transform.GetRotation(), 1e-12)) << Index;
    }
    // A step shares these fields with the point after it but must not stand in the same place.
    EXPECT_NE(Stepped[2].Transform.GetLocation(), Stepped[3].Transform.GetLocation());
    EXPECT_NE(Stepped[5].Transform.GetLocation(), Stepped[6].Transform.GetLocation());
}
