/*
 * Runs the capture node in a real game world and checks both what it outputs and what the world's
 * store holds afterwards. The fixture builds a world, a component with a named graph, the node's
 * settings and one point; Run executes the node with them, and the tests read the result through
 * GetSnapshot or GetLabels. The console variable is shared by the whole process, so the fixture
 * switches it on before a test and off afterwards. A last test, without the fixture, checks the
 * default options.
 */
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "HAL/IConsoleManager.h"
#include "PCGComponent.h"
#include "PCGData.h"
#include "PCGGraph.h"
#include "PCGPartitionActor.h"
#include "RZ_PCGCaptureFingerprint.h"
#include "RZ_PCGFingerprintSettings.h"
#include "RZ_PCGFingerprintSubsystem.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

namespace
{
void SetCapture(int32 Value)
{
    // The name must match the variable registered beside the node, or the lookup returns null.
    // Using one priority for all calls lets a later value replace an earlier one.
    IConsoleManager::Get().FindConsoleVariable(TEXT("rz.PCG.Capture"))->Set(*FString::FromInt(Value), ECVF_SetByConsole);
}
}

class RZ_PCGCaptureFingerprintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("CaptureMap")));
        World->InitWorld();
        Store = World->GetSubsystem<URZ_PCGFingerprintSubsystem>();
        ASSERT_NE(Store, nullptr);
        AActor* Owner = World->SpawnActor<AActor>(AActor::StaticClass(), FActorSpawnParameters{});
        // The actor is the component's outer, which gives the component its owner and its world;
        // the node needs that world to find the store. A plain actor is no partition cell.
        Component = NewObject<UPCGComponent>(Owner);
        Component->Graph = NewObject<UPCGGraph>(GetTransientPackage(), FName(TEXT("ForestGraph")));
        Settings = NewObject<URZ_PCGCaptureFingerprint>(GetTransientPackage());
        Settings->Label = FName(TEXT("Trees"));
        Points = NewObject<UPCGPointData>(GetTransientPackage());
        Points->SetPoints({FPCGPoint(FTransform(FVector(1.0, 2.0, 3.0)), 1.0f, 4)});
        SetCapture(1);
    }
    void TearDown() override
    {
        // Capturing goes off first, then the world goes, and the collection frees the objects that
        // the test created before the next one starts.
        SetCapture(0);
        World->DestroyWorld(false);
        CollectGarbage();
    }

    // Runs the node once over the given inputs; answers what it output.
    FPCGDataCollection Run(const TArray<FPCGTaggedData>& Inputs, UPCGComponent* Source)
    {
        FPCGContext Context;
        Context.InputData.TaggedData = Inputs;
        Context.Settings = Settings;
        Context.SourceComponent = Source;
        // Goes through the public Execute, as ExecuteInternal is protected. Source may be null,
        // which stands for a node without a generating component.
        EXPECT_TRUE(Settings->CreateElement()->Execute(&Context));
        return Context.OutputData;
    }

    TArray<FPCGTaggedData> MixedInputs() const
    {
        FPCGTaggedData Spatial{Points, {TEXT("Tree")}, FName(TEXT("In"))};
        FPCGTaggedData Attributes{NewObject<UPCGParamData>(GetTransientPackage()), {}, FName(TEXT("In"))};
        // The attribute set comes first, so an output holding just the points shows that the node
        // filters by type and not by position.
        return {Attributes, Spatial};
    }

    UWorld* World = nullptr;
    URZ_PCGFingerprintSubsystem* Store = nullptr;
    UPCGComponent* Component = nullptr;
    URZ_PCGCaptureFingerprint* Settings = nullptr;
    UPCGPointData* Points = nullptr;
};

TEST_F(RZ_PCGCaptureFingerprintTest, PassesSpatialDataOnAndFilesOnePartitionPerExecution)
{
    const FPCGDataCollection Output = Run(MixedInputs(), Component);
    ASSERT_EQ(Output.TaggedData.Num(), 1);
    EXPECT_EQ(Output.TaggedData[0].Data, Points);
    EXPECT_TRUE(Output.TaggedData[0].Tags.Contains(TEXT("Tree")));
    // A second execution with the same label adds a partition instead of replacing the first,
    // hence the two partitions expected below.
    Run(MixedInputs(), Component);

    FRZ_PCGFingerprintSnapshot Snapshot;
    ASSERT_TRUE(Store->GetSnapshot(FName(TEXT("Trees")), Snapshot));
    EXPECT_EQ(Snapshot.Label, FString(TEXT("Trees")));
    EXPECT_EQ(Snapshot.GraphName, FString(TEXT("ForestGraph")));
    EXPECT_EQ(Snapshot.FormatVersion, 1);
    ASSERT_EQ(Snapshot.Partitions.Num(), 2);
    const FRZ_PCGPartitionFingerprint& First = Snapshot.Partitions[0];
    EXPECT_EQ(First.GridCoord, FIntVector(FRZ_PCGPartitionFingerprint::NoGridCoord));
    // Spells the number out, so that a changed NoGridCoord fails here although the comparison
    // above would still pass.
    EXPECT_EQ(First.GridCoord.X, -2147483647 - 1);
    EXPECT_EQ(First.GridSize, 0);
    ASSERT_EQ(First.Data.Num(), 1);
    EXPECT_EQ(First.Data[0].Pin, FName(TEXT("In")));
    EXPECT_EQ(First.Data[0].Tags, TArray<FString>{TEXT("Tree")});
    EXPECT_EQ(First.Data[0].NumPoints, 1);
}

TEST_F(RZ_PCGCaptureFingerprintTest, RecordsNothingWhenOffOrWithoutAGeneratingComponent)
{
    SetCapture(0);
    // The output is the same with capturing off; just the store stays empty.
    EXPECT_EQ(Run(MixedInputs(), Component).TaggedData.Num(), 1);
    EXPECT_TRUE(Store->GetLabels().IsEmpty());

    SetCapture(1);
    // Capturing is on again, but without a component there is no world and so no store to file
    // into.
    EXPECT_EQ(Run(MixedInputs(), nullptr).TaggedData.Num(), 1);
    EXPECT_TRUE(Store->GetLabels().IsEmpty());
}

TEST_F(RZ_PCGCaptureFingerprintTest, PartitionCellsAndGraphlessComponentsAreFiledAsTheyAre)
{
    // Only attribute sets: a partition with no data is still filed.
    Run({FPCGTaggedData{NewObject<UPCGParamData>(GetTransientPackage()), {}, FName(TEXT("In"))}}, Component);

    // A cell of the partition grid, whose component has no graph: the snapshot keeps its graph name.
    APCGPartitionActor* Cell = World->SpawnActor<APCGPartitionActor>(APCGPartitionActor::StaticClass(), FActorSpawnParameters{});
    // A negative coordinate shows that the sign survives the trip into the snapshot.
    Cell->GridCoord = FIntVector(2, -3, 0);
    Cell->PCGGridSize = 25600;
    // Created inside the cell, so GetOwner yields the partition actor. No graph is assigned, which
    // makes the node pass an empty graph name.
    UPCGComponent* Local = NewObject<UPCGComponent>(Cell);
    Run(MixedInputs(), Local);

    FRZ_PCGFingerprintSnapshot Snapshot;
    ASSERT_TRUE(Store->GetSnapshot(FName(TEXT("Trees")), Snapshot));
    ASSERT_EQ(Snapshot.Partitions.Num(), 2);
    EXPECT_TRUE(Snapshot.Partitions[0].Data.IsEmpty());
    EXPECT_EQ(Snapshot.Partitions[1].GridCoord, FIntVector(2, -3, 0));
    EXPECT_EQ(Snapshot.Partitions[1].GridSize, 25600);
    EXPECT_EQ(Snapshot.GraphName, FString(TEXT("ForestGraph")));

    // A new label first used by a graphless component has no graph name.
    Settings->Label = FName(TEXT("Cells"));
    // The store makes a new snapshot for this label, and the empty graph name does not overwrite
    // anything, so GraphName stays at its default.
    Run(MixedInputs(), Local);
    ASSERT_TRUE(Store->GetSnapshot(FName(TEXT("Cells")), Snapshot));
    EXPECT_TRUE(Snapshot.GraphName.IsEmpty());
}

TEST(RZ_PCGFingerprintSettings, DefaultsNameTheComparisonOptions)
{
    // Reads the class default object, so these checks cover the member initialisers together with
    // any configuration loaded over them.
    const URZ_PCGFingerprintSettings* Settings = GetDefault<URZ_PCGFingerprintSettings>();
    EXPECT_EQ(Settings->DefaultLabel, FName(TEXT("Default")));
    EXPECT_TRUE(Settings->IgnoreAttributes.IsEmpty());
    EXPECT_TRUE(Settings->IncludeAttributes.IsEmpty());
    EXPECT_TRUE(Settings->bIgnorePointOrder);
    EXPECT_TRUE(Settings->bRequireSameAttributeSet);
    EXPECT_EQ(Settings->BoundsTolerance, 0.0);
    const URZ_PCGCaptureFingerprint* Node = GetDefault<URZ_PCGCaptureFingerprint>();
    EXPECT_EQ(Node->Label, FName(TEXT("Default")));
    EXPECT_TRUE(Node->bIncludeMetadata);
}
