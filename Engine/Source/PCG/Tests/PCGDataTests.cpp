#include "Elements/PCGBasicElements.h"
#include "Logging/LogCapture.h"
#include "PCGDataAsset.h"
#include "UObject/GarbageCollection.h"
#include "UObject/WeakObjectPtr.h"
#include "Metadata/PCGMetadata.h"
#include "PCGComponent.h"
#include "PCGContext.h"
#include "PCGData.h"
#include "PCGGraph.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

TEST(PCGMetadata, TypedAttributesKeepAValuePerEntryAndADefaultElsewhere)
{
    UPCGMetadata* Metadata = NewObject<UPCGMetadata>();
    FPCGMetadataAttribute<float>* Weight = Metadata->CreateAttribute<float>(FName(TEXT("Weight")), 0.5f);
    FPCGMetadataAttribute<FName>* Mesh = Metadata->CreateAttribute<FName>(FName(TEXT("Mesh")), NAME_None);
    ASSERT_NE(Weight, nullptr);
    ASSERT_NE(Mesh, nullptr);
    // The same name again: the same attribute for the same type, nothing for another type.
    EXPECT_EQ(Metadata->CreateAttribute<float>(FName(TEXT("Weight")), 9.0f), Weight);
    EXPECT_EQ(Metadata->CreateAttribute<int32>(FName(TEXT("Weight")), 1), nullptr);
    EXPECT_EQ(Metadata->GetConstTypedAttribute<int32>(FName(TEXT("Weight"))), nullptr);

    const int64 First = Metadata->AddEntry();
    const int64 Second = Metadata->AddEntry();
    EXPECT_EQ(First, 0);
    EXPECT_EQ(Second, 1);
    Weight->SetValue(Second, 3.0f);
    Mesh->SetValue(First, FName(TEXT("SM_Rock")));
    EXPECT_EQ(Weight->GetValueFromItemKey(First), 0.5f);
    EXPECT_EQ(Weight->GetValueFromItemKey(Second), 3.0f);
    EXPECT_EQ(Weight->GetValueFromItemKey(-1), 0.5f);
    EXPECT_EQ(Weight->GetValueFromItemKey(1000), 0.5f);
    EXPECT_FALSE(Weight->HasValue(First));
    EXPECT_TRUE(Weight->HasValue(Second));
    EXPECT_EQ(Mesh->GetValueText(First), TEXT("SM_Rock"));
    EXPECT_EQ(Metadata->GetAttributeNames(), (TArray<FName>{FName(TEXT("Weight")), FName(TEXT("Mesh"))}));

    // A copy is independent of the original.
    UPCGMetadata* Copy = NewObject<UPCGMetadata>();
    Copy->CopyFrom(*Metadata);
    Copy->GetMutableTypedAttribute<float>(FName(TEXT("Weight")))->SetValue(Second, 7.0f);
    EXPECT_EQ(Weight->GetValueFromItemKey(Second), 3.0f);
    EXPECT_EQ(Copy->GetConstTypedAttribute<float>(FName(TEXT("Weight")))->GetValueFromItemKey(Second), 7.0f);
    EXPECT_EQ(Copy->GetNumEntries(), 2);
    EXPECT_TRUE(Copy->DeleteAttribute(FName(TEXT("Mesh"))));
    EXPECT_FALSE(Copy->HasAttribute(FName(TEXT("Mesh"))));
    EXPECT_TRUE(Metadata->HasAttribute(FName(TEXT("Mesh"))));
}

TEST(PCGData, DuplicatedPointDataOwnsItsPointsAndMetadata)
{
    UPCGPointData* Original = NewObject<UPCGPointData>();
    FPCGPoint Point(FTransform(FVector(1.0, 2.0, 3.0)), 0.25f, 77);
    Point.MetadataEntry = Original->MutableMetadata()->AddEntry();
    Original->GetMutablePoints().Add(Point);
    Original->MutableMetadata()->CreateAttribute<int32>(FName(TEXT("Kind")), 0)->SetValue(Point.MetadataEntry, 4);

    UPCGPointData* Copy = Cast<UPCGPointData>(Original->DuplicateData());
    ASSERT_NE(Copy, nullptr);
    ASSERT_EQ(Copy->GetNumPoints(), 1);
    EXPECT_EQ(Copy->GetPoints()[0].Seed, 77);
    EXPECT_EQ(Copy->GetPoints()[0].GetLocation(), FVector(1.0, 2.0, 3.0));
    EXPECT_EQ(Copy->ConstMetadata()->GetConstTypedAttribute<int32>(FName(TEXT("Kind")))->GetValueFromItemKey(0), 4);
    Copy->GetMutablePoints()[0].Density = 1.0f;
    EXPECT_EQ(Original->GetPoints()[0].Density, 0.25f);
    EXPECT_NE(Copy->ConstMetadata(), Original->ConstMetadata());
    EXPECT_EQ(Original->GetDataType(), EPCGDataType::Point);
    EXPECT_EQ(NewObject<UPCGParamData>()->GetDataType(), EPCGDataType::Param);
}

TEST(PCGData, PointWorldBoundsScaleAndMoveTheLocalBounds)
{
    FPCGPoint Point;
    Point.SetLocalBounds(FBox(FVector(-10.0, -20.0, 0.0), FVector(10.0, 20.0, 5.0)));
    Point.Transform.SetLocation(FVector(100.0, 0.0, 0.0));
    Point.Transform.SetScale3D(FVector(2.0, -1.0, 1.0));
    const FBox Bounds = Point.GetWorldBounds();
    EXPECT_EQ(Bounds.Min, FVector(80.0, -20.0, 0.0));
    EXPECT_EQ(Bounds.Max, FVector(120.0, 20.0, 5.0));
}

TEST(PCGContext, SeedComesFromSettingsAndComponentOr42)
{
    UPCGComponent* Component = NewObject<UPCGComponent>();
    Component->Seed = 1234;
    UPCGSettings* Settings = NewObject<UPCGDensityFilterSettings>();
    Settings->Seed = 99;
    struct FCase
    {
        const char* What;
        bool bComponent;
        bool bSettingsSeed;
        int32 Expected;
    };
    const FCase Cases[] = {
        {"neither", false, false, 42},
        {"component only", true, false, 1234},
        {"settings only", false, true, 99},
        {"both", true, true, PCGHelpers::ComputeSeed(99, 1234)},
    };
    for (const FCase& Case : Cases)
    {
        FPCGContext Context;
        Settings->bUseSeed = Case.bSettingsSeed;
        Context.Settings = Settings;
        if (Case.bComponent) Context.SourceComponent = Component;
        EXPECT_EQ(Context.GetSeed(), Case.Expected) << Case.What;
    }
    EXPECT_NE(PCGHelpers::ComputeSeed(1, 2), PCGHelpers::ComputeSeed(2, 1));
}

TEST(PCGLog, NodeMessagesNameTheSourceAndTheTask)
{
    FLogCapture Capture;
    PCGLog::LogMessage(nullptr, ELogVerbosity::Warning, TEXT("Failed to load level instance"));
    FPCGContext Context;
    UPCGNode* Node = NewObject<UPCGNode>();
    Node->NodeTitle = FName(TEXT("Spawner"));
    Context.Node = Node;
    PCGLog::LogMessage(&Context, ELogVerbosity::Log, TEXT("Done"));
    const TArray<FCapturedLogMessage> Messages = Capture.GetMessages(FName(TEXT("LogPCG")));
    ASSERT_EQ(Messages.Num(), 2);
    EXPECT_EQ(Messages[0].Message, TEXT("[UnknownSource - UnknownTask]: Failed to load level instance"));
    EXPECT_EQ(Messages[0].Verbosity, ELogVerbosity::Warning);
    EXPECT_EQ(Messages[1].Message, TEXT("[UnknownSource - Spawner]: Done"));
}

TEST(PCGData, DataAssetsKeepTheirDataAlive)
{
    UPCGDataAsset* Asset = NewObject<UPCGDataAsset>();
    Asset->AddToRoot();
    UPCGPointData* Points = NewObject<UPCGPointData>(GetTransientPackage());
    Points->GetMutablePoints().AddDefaulted(3);
    Asset->Data.Add(Points, FName(TEXT("Points")));
    const FWeakObjectPtr Weak(Points);
    CollectGarbage();
    ASSERT_TRUE(Weak.IsValid());
    EXPECT_EQ(Asset->Data.GetPointInputsByPin(FName(TEXT("Points"))).Num(), 1);
    Asset->Data.Reset();
    CollectGarbage();
    EXPECT_FALSE(Weak.IsValid());
    Asset->RemoveFromRoot();
}
