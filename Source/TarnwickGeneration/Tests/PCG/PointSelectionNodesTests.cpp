/*
 * Checks the random selection and the merging of rivers, both through the nodes and through the
 * helper functions behind the selection. A selection key is computed from seed and position,
 * points are taken in key order while they keep their distance, and the rest can be asked for
 * instead. If the target cannot be reached the input object itself is passed on. The river test
 * follows one small network through the cut, the join and the change of height.
 */
#include "Logging/LogCapture.h"
#include "Metadata/PCGMetadata.h"
#include "PCG/RZ_PCGPointSelectionNodes.h"
#include "PCGNodeTestFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
TEST(SelectRandomPoints, KeyFollowsTheSeedAndThePosition)
{
    struct FCase
    {
        FVector Location;
        int32 Seed;
        uint32 Expected;
    };
    // The sum of coordinates and seed is cut toward zero and then put through one multiply and
    // add. 1.9 + 2 + 3 gives 6, the same as 1 + 2 + 3, and -10.5 + 4 gives -6, where rounding down
    // would give -7. The arithmetic is unsigned 32-bit, so large products wrap.
    const FCase Cases[] = {
        {FVector(1.0, 2.0, 3.0), 0, 6u * 196314165u + 907633515u},
        {FVector(1.9, 2.0, 3.0), 0, 6u * 196314165u + 907633515u},
        {FVector(-10.5, 0.0, 0.0), 4, static_cast<uint32>(-6) * 196314165u + 907633515u},
        {FVector(0.0, 0.0, 0.0), 2147483647, 2147483647u * 196314165u + 907633515u},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(RZPointSelection::SelectionKey(PCGTestPointAt(Case.Location.X, Case.Location.Y, Case.Location.Z), Case.Seed), Case.Expected)
            << Case.Location.X << " " << Case.Seed;
    }
}

class FPointSelectionTest : public FPCGNodeTest
{
protected:
    // Ten points on a line, 100 apart, with an attribute numbering them.
    UPCGPointData* MakeLine()
    {
        TArray<FPCGPoint> Points;
        // The offset makes the spacing uneven: neighbours are 107 or 86 apart and the last point
        // lies at 900. A minimum distance of 50 therefore rejects no point, while 1000 leaves room
        // for one.
        for (int32 Index = 0; Index < 10; ++Index) Points.Add(PCGTestPointAt(100.0 * Index + 7.0 * (Index % 3), 0.0, 0.0));
        UPCGPointData* Data = MakeData(Points);
        FPCGMetadataAttribute<int32>* Number = Data->MutableMetadata()->CreateAttribute<int32>(FName(TEXT("Number")), -1);
        int32 Next = 0;
        // The new entry is assigned to the point inside the argument list, so the value is stored
        // under the entry the point now refers to.
        for (FPCGPoint& Point : Data->GetMutablePoints()) Number->SetValue(Point.MetadataEntry = Data->MutableMetadata()->AddEntry(), Next++);
        return Data;
    }

    // Data that is not point data gives an empty array, so a wrong output type fails the
    // comparison instead of crashing.
    TArray<FVector> Locations(const UPCGData* Data)
    {
        TArray<FVector> Result;
        if (const UPCGPointData* Points = Cast<UPCGPointData>(Data))
        {
            for (const FPCGPoint& Point : Points->GetPoints()) Result.Add(Point.Transform.GetLocation());
        }
        return Result;
    }
};

TEST_F(FPointSelectionTest, SelectsSpreadPointsInKeyOrder)
{
    URZ_PCGSelectRandomPoints* Settings = MakeSettings<URZ_PCGSelectRandomPoints>();
    Settings->TargetPointAmount = 3;
    Settings->MinimumAllowedDistance = 50.0f;
    Settings->Seed = 11;
    Settings->bUseSeed = true;
    UPCGPointData* Line = MakeLine();

    TArray<FPCGPoint> Sorted = Line->GetPoints();
    // The expected order is built apart from the node, with the same key and the seed 11 set
    // above. The sort is stable so that equal keys would keep their input order.
    std::stable_sort(Sorted.begin(), Sorted.end(),
                     [](const FPCGPoint& A, const FPCGPoint& B) { return RZPointSelection::SelectionKey(A, 11) < RZPointSelection::SelectionKey(B, 11); });
    TArray<FVector> InKeyOrder;
    for (const FPCGPoint& Point : Sorted) InKeyOrder.Add(Point.Transform.GetLocation());

    const TArray<FPCGTaggedData> Selected = Run(Settings, {{FName(TEXT("In")), Line}}, FName(TEXT("Selected Points")));
    ASSERT_EQ(Selected.Num(), 1);
    ASSERT_NE(Selected[0].Data, Line);
    EXPECT_EQ(Locations(Selected[0].Data), TArray<FVector>(InKeyOrder.GetData(), 3));
    // Points keep their attribute rows.
    const UPCGPointData* Output = Cast<UPCGPointData>(Selected[0].Data);
    const FPCGMetadataAttribute<int32>* Number = Output->ConstMetadata()->GetConstTypedAttribute<int32>(FName(TEXT("Number")));
    ASSERT_NE(Number, nullptr);
    // Numbers and entries were handed out in the same order in the line, so a point's original
    // entry equals its number and can stand for it here.
    EXPECT_EQ(Number->GetValueFromItemKey(Output->GetPoints()[0].MetadataEntry), Sorted[0].MetadataEntry);

    Settings->InvertSelection = true;
    const TArray<FPCGTaggedData> Inverted = Run(Settings, {{FName(TEXT("In")), Line}}, FName(TEXT("Selected Points")));
    ASSERT_EQ(Inverted.Num(), 1);
    // The inverted selection is the remaining seven of the ten points, still in key order and
    // starting after the three selected ones.
    EXPECT_EQ(Locations(Inverted[0].Data), TArray<FVector>(InKeyOrder.GetData() + 3, 7));
}

TEST_F(FPointSelectionTest, SelectionKeepsItsDistanceOrPassesTheInputOn)
{
    URZ_PCGSelectRandomPoints* Settings = MakeSettings<URZ_PCGSelectRandomPoints>();
    // Exactly the minimum distance apart is far enough.
    TArray<FPCGPoint> Rest;
    // The points lie exactly 5 apart (3, 4, 5). At a minimum of 5 both are taken; at 5.01 the
    // second is refused and goes to the rest.
    EXPECT_EQ(RZPointSelection::SelectSpread(PCGTestPointsAt({FVector(0, 0, 0), FVector(3, 4, 0)}), 0, 2, 5.0f, Rest).Num(), 2);
    Rest.Reset();
    EXPECT_EQ(RZPointSelection::SelectSpread(PCGTestPointsAt({FVector(0, 0, 0), FVector(3, 4, 0)}), 0, 2, 5.01f, Rest).Num(), 1);
    EXPECT_EQ(Rest.Num(), 1);

    struct FCase
    {
        const char* Name;
        uint8 Target;
        float Distance;
    };
    // The line has ten points, so 11 cannot be met. With a minimum of 1000 a single point fits on
    // the 900 long line, which is short of the 3 wanted.
    const FCase Cases[] = {{"more wanted than there are", 11, 1.0f}, {"too close to reach the target", 3, 1000.0f}};
    UPCGPointData* Line = MakeLine();
    for (const FCase& Case : Cases)
    {
        Settings->TargetPointAmount = Case.Target;
        Settings->MinimumAllowedDistance = Case.Distance;
        const TArray<FPCGTaggedData> Outputs = Run(Settings, {{FName(TEXT("In")), Line}}, FName(TEXT("Selected Points")));
        ASSERT_EQ(Outputs.Num(), 1) << Case.Name;
        EXPECT_EQ(Outputs[0].Data, Line) << Case.Name;
    }
    // A target of zero is not treated as one that was missed: the node gives no output at all
    // instead of passing the input on.
    Settings->TargetPointAmount = 0;
    EXPECT_TRUE(Run(Settings, {{FName(TEXT("In")), Line}}, FName(TEXT("Selected Points"))).IsEmpty());
}

TEST_F(FPointSelectionTest, RiversEndWhereTheyMeetAnotherRiver)
{
    URZ_PCGRemoveDuplicates2D* Settings = MakeSettings<URZ_PCGRemoveDuplicates2D>();
    Settings->ProximityThreshold = 500.0f;
    struct FRiverPoint
    {
        FVector Location;
        double River;
    };
    // Rivers 1 to 3 are listed in flow order. The third point of river 1 is about 361 from the
    // start of river 2, within the threshold of 500, and the fourth about 854, outside it.
    const FRiverPoint Input[] = {
        {FVector(0, 0, 100), 1},       {FVector(1000, 0, 90), 1},    {FVector(2000, 0, 80), 1}, {FVector(3000, 0, 70), 1},
        {FVector(2200, 300, 120), 2},  {FVector(2200, 3000, 110), 2}, {FVector(2300, 3100, 10), 3},
        {FVector(-5000, -5000, 0), 0},
    };
    TArray<FPCGPoint> Points;
    for (const FRiverPoint& Point : Input) Points.Add(PCGTestPointAt(Point.Location.X, Point.Location.Y, Point.Location.Z));
    UPCGPointData* Rivers = MakeData(Points);
    UPCGMetadata* Metadata = Rivers->MutableMetadata();
    FPCGMetadataAttribute<double>* RiverIndex = Metadata->CreateAttribute<double>(FName(TEXT("RiverIndex")), 0.0);
    for (int32 Index = 0; Index < Rivers->GetNumPoints(); ++Index)
    {
        FPCGPoint& Point = Rivers->GetMutablePoints()[Index];
        // The index pairs each point with its row of the table, and the entry is created first
        // because the river number is stored under it.
        RiverIndex->SetValue(Point.MetadataEntry = Metadata->AddEntry(), Input[Index].River);
    }

    // River 1 is cut at its third point, which is replaced by the one at height 120. That is 40
    // above its own 80, so the earlier heights 100 and 90 become 140 and 130, and the fourth point
    // is dropped. River 2 joins river 3 from 110 down to 10, so its start stays at 120.
    const TArray<FPCGTaggedData> Outputs = Run(Settings, {{FName(TEXT("In")), Rivers}}, FName(TEXT("Output points")));
    ASSERT_EQ(Outputs.Num(), 1);
    // River 1 ends on river 2's point, lifted by the height it climbs; river 2 ends on river 3 (it may
    // not end on river 1, merged already); river 3 and the point of index 0 keep everything.
    EXPECT_EQ(Locations(Outputs[0].Data), (TArray<FVector>{FVector(0, 0, 140), FVector(1000, 0, 130), FVector(2200, 300, 120), FVector(2200, 300, 120),
                                                           FVector(2300, 3100, 10), FVector(2300, 3100, 10), FVector(-5000, -5000, 0)}));

    // Without river indices the input passes on.
    UPCGPointData* Plain = MakeData(PCGTestPointsAt({FVector(0, 0, 0)}));
    const TArray<FPCGTaggedData> Passed = Run(Settings, {{FName(TEXT("In")), Plain}}, FName(TEXT("Output points")));
    ASSERT_EQ(Passed.Num(), 1);
    // The point data has no river attribute, so the rivers cannot be told apart and the same
    // object comes back.
    EXPECT_EQ(Passed[0].Data, Plain);
}
}
