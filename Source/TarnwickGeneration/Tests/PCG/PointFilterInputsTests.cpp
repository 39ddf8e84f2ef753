/*
 * Runs the three point filters through the same two checks, with a table that gives each node's
 * settings, output pin and error text. The first check feeds data that holds no points and expects
 * the same object back with one error. The second feeds a tagged river and expects new point data
 * whose attribute values can still be read. Log capture is started anew for each run, so messages
 * of one node cannot count for the next.
 */
#include "Logging/LogCapture.h"
#include "Metadata/PCGMetadata.h"
#include "PCG/RZ_PCGAdjustRiverPoints.h"
#include "PCG/RZ_PCGPointSelectionNodes.h"
#include "PCGNodeTestFixture.h"

#include <gtest/gtest.h>

// The three point filters (random selection, river junctions, river adjustment) take every input
// item on its own: an item they cannot read passes on unchanged with one error, the others come out
// as new point data that inherits the input's attributes.
namespace
{
class FPointFilterInputsTest : public FPCGNodeTest
{
protected:
    // What differs between the nodes; everything else in the checks is shared.
    struct FNode
    {
        const char* Name;
        UPCGSettings* Settings;
        FName OutputLabel;
        // The error of spatial data that gives no points.
        const TCHAR* SpatialWithoutPointsError;
    };

    TArray<FNode> Nodes()
    {
        URZ_PCGSelectRandomPoints* Selection = MakeSettings<URZ_PCGSelectRandomPoints>();
        // The river has two points, and this node hands its input on when it cannot reach the
        // target. A target of 1 is met by the first point, whatever the minimum distance, so new
        // data is made.
        Selection->TargetPointAmount = 1;
        URZ_PCGRemoveDuplicates2D* Junctions = MakeSettings<URZ_PCGRemoveDuplicates2D>();
        return {
            {"select random points", Selection, FName(TEXT("Selected Points")), TEXT("Unable to get point data from input")},
            // The junction node asks for point data itself.
            {"river junctions", Junctions, FName(TEXT("Output points")), TEXT("Invalid input data")},
            {"adjust river points", MakeSettings<URZ_PCGAdjustRiverPoints>(), FName(TEXT("Out")), TEXT("Unable to get point data from input")},
        };
    }

    // Two falling points of river 1, each with its "Kind" value.
    UPCGPointData* MakeRiver()
    {
        // The heights fall from 20 to 10 along the river, and the X values 0 and 100 identify the
        // points later, when a node may have dropped one.
        UPCGPointData* Data = MakeData(PCGTestPointsAt({FVector(0, 0, 20), FVector(100, 0, 10)}));
        UPCGMetadata* Metadata = Data->MutableMetadata();
        // The default of -1 differs from the values 7 and 8, so a point that lost its row shows up
        // as -1.
        auto* Kind = Metadata->CreateAttribute<int32>(FName(TEXT("Kind")), -1);
        auto* River = Metadata->CreateAttribute<double>(FName(TEXT("RiverIndex")), 0.0);
        int32 Next = 7;
        for (FPCGPoint& Point : Data->GetMutablePoints())
        {
            // A point needs a metadata entry of its own before values are set, since attribute
            // values are stored by entry and not in the point.
            Point.MetadataEntry = Metadata->AddEntry();
            Kind->SetValue(Point.MetadataEntry, Next++);
            River->SetValue(Point.MetadataEntry, 1.0);
        }
        return Data;
    }
};

TEST_F(FPointFilterInputsTest, ItemsThatAreNotPointsPassOnWithTheirError)
{
    UPCGParamData* AttributeSet = Keep(NewObject<UPCGParamData>(GetTransientPackage()));
    // Spatial data of a kind that cannot be sampled into points.
    UPCGSpatialData* Unsampled = Keep(NewObject<UPCGSpatialData>(GetTransientPackage()));
    for (const FNode& Node : Nodes())
    {
        struct FCase
        {
            const char* Name;
            const UPCGData* Input;
            const TCHAR* Error;
        };
        const FCase Cases[] = {
            {"attribute set", AttributeSet, TEXT("Invalid input data")},
            {"spatial data without points", Unsampled, Node.SpatialWithoutPointsError},
        };
        for (const FCase& Case : Cases)
        {
            FLogCapture Capture;
            const TArray<FPCGTaggedData> Outputs = Run(Node.Settings, {{FName(TEXT("In")), Case.Input}}, Node.OutputLabel);
            ASSERT_EQ(Outputs.Num(), 1) << Node.Name << ", " << Case.Name;
            // Compares the pointers: the item itself has to be passed on, not a copy of it.
            EXPECT_EQ(Outputs[0].Data, Case.Input) << Node.Name << ", " << Case.Name;
            const TArray<FCapturedLogMessage> Messages = Capture.GetMessages(FName(TEXT("LogPCG")));
            ASSERT_EQ(Messages.Num(), 1) << Node.Name << ", " << Case.Name;
            // Only the end of the message is compared, because the part before the bracket is a
            // prefix added to the error text.
            EXPECT_TRUE(Messages[0].Message.EndsWith(FString(TEXT("]: ")) + Case.Error)) << Node.Name << ", " << Case.Name << ": " << *Messages[0].Message;
            EXPECT_EQ(Messages[0].Verbosity, ELogVerbosity::Error) << Node.Name << ", " << Case.Name;
        }
    }
}

TEST_F(FPointFilterInputsTest, NewPointDataInheritsTheInputsAttributesAndKeepsItsTags)
{
    UPCGPointData* River = MakeRiver();
    for (const FNode& Node : Nodes())
    {
        FLogCapture Capture;
        // The context is filled by hand here because the input item has to carry a tag.
        Context = Node.Settings->GetElement()->CreateContext();
        Context->Settings = Node.Settings;
        Context->InputData.Add(River, FName(TEXT("In")), {TEXT("Spring")});
        // True means that the element finished within this call, so the output can be read at
        // once.
        ASSERT_TRUE(Node.Settings->GetElement()->Execute(Context.get())) << Node.Name;
        const TArray<FPCGTaggedData> Outputs = Context->OutputData.GetInputsByPin(Node.OutputLabel);
        ASSERT_EQ(Outputs.Num(), 1) << Node.Name;
        EXPECT_TRUE(Outputs[0].Tags.Num() == 1 && Outputs[0].Tags.Contains(TEXT("Spring"))) << Node.Name;
        const UPCGPointData* Output = Cast<UPCGPointData>(Outputs[0].Data);
        ASSERT_NE(Output, nullptr) << Node.Name;
        // The opposite of the first check: returning the input itself would make the attribute
        // checks below pass without any inheritance.
        ASSERT_NE(Output, River) << Node.Name;
        ASSERT_GE(Output->GetNumPoints(), 1) << Node.Name;
        const auto* Kind = Output->ConstMetadata()->GetConstTypedAttribute<int32>(FName(TEXT("Kind")));
        ASSERT_NE(Kind, nullptr) << Node.Name;
        EXPECT_EQ(Kind->GetDefaultValue(), -1) << Node.Name;
        for (const FPCGPoint& Point : Output->GetPoints())
        {
            // The expected value goes by X and not by index, since the selection keeps one of the
            // two points and either may be the one.
            const int32 Expected = Point.Transform.GetLocation().X == 0.0 ? 7 : 8;
            EXPECT_EQ(Kind->GetValueFromItemKey(Point.MetadataEntry), Expected) << Node.Name;
        }
        EXPECT_TRUE(Capture.GetMessages(FName(TEXT("LogPCG"))).IsEmpty()) << Node.Name;
    }
}
}
