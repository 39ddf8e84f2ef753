/*
 * Checks the data that passes between nodes: metadata tables, point data and its shared arrays,
 * seeds, log prefixes and data assets. A point carries only a key into its own data's metadata, so
 * the tests follow that key through duplication and inheritance. Point arrays are shared until one
 * side changes them, and arrays that nobody holds go to a process-wide pool that later data draws
 * from. The pool tests therefore trim it first and again at the end, so that arrays from other
 * tests neither count nor linger.
 */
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

#include <vector>

TEST(PCGMetadata, TypedAttributesKeepAValuePerEntryAndADefaultElsewhere)
{
    UPCGMetadata* Metadata = NewObject<UPCGMetadata>();
    FPCGMetadataAttribute<float>* Weight = Metadata->CreateAttribute<float>(FName(TEXT("Weight")), 0.5f);
    FPCGMetadataAttribute<FName>* Mesh = Metadata->CreateAttribute<FName>(FName(TEXT("Mesh")), NAME_None);
    ASSERT_NE(Weight, nullptr);
    ASSERT_NE(Mesh, nullptr);
    // The same name again: the same attribute for the same type, nothing for another type.
    EXPECT_EQ(Metadata->CreateAttribute<float>(FName(TEXT("Weight")), 9.0f), Weight);
    // A name belongs to one type: asking for it as another type gives null rather than a converted
    // or replaced attribute, so callers must check the result.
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
    // Keys without a row are legal to read: -1, the mark of a point without metadata, and 1000,
    // past the two entries, both give the default.
    EXPECT_EQ(Weight->GetValueFromItemKey(-1), 0.5f);
    EXPECT_EQ(Weight->GetValueFromItemKey(1000), 0.5f);
    // Reading First gives 0.5 just as a stored 0.5 would; HasValue is what tells an entry without
    // a value from one that was set.
    EXPECT_FALSE(Weight->HasValue(First));
    EXPECT_TRUE(Weight->HasValue(Second));
    EXPECT_EQ(Mesh->GetValueText(First), TEXT("SM_Rock"));
    EXPECT_EQ(Metadata->GetAttributeNames(), (TArray<FName>{FName(TEXT("Weight")), FName(TEXT("Mesh"))}));

    // A copy is independent of the original.
    UPCGMetadata* Copy = NewObject<UPCGMetadata>();
    Copy->CopyFrom(*Metadata);
    // Entry keys survive the copy, so Second addresses the same row in both tables and the write
    // to 7 must not show in the original's 3.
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
    // The row is added first because the point stores its key; the attribute made below then sets
    // its value under that same key.
    Point.MetadataEntry = Original->MutableMetadata()->AddEntry();
    Original->GetMutablePoints().Add(Point);
    Original->MutableMetadata()->CreateAttribute<int32>(FName(TEXT("Kind")), 0)->SetValue(Point.MetadataEntry, 4);

    UPCGPointData* Copy = Cast<UPCGPointData>(Original->DuplicateData());
    ASSERT_NE(Copy, nullptr);
    ASSERT_EQ(Copy->GetNumPoints(), 1);
    EXPECT_TRUE(Copy->SharesPointsWith(*Original)) << "nothing is copied until one of them changes";
    EXPECT_EQ(Copy->GetPoints()[0].Seed, 77);
    EXPECT_EQ(Copy->GetPoints()[0].GetLocation(), FVector(1.0, 2.0, 3.0));
    EXPECT_EQ(Copy->ConstMetadata()->GetConstTypedAttribute<int32>(FName(TEXT("Kind")))->GetValueFromItemKey(0), 4);
    // Asking for the mutable points is what separates the two arrays, before the write lands. Code
    // that only reads should use GetPoints, which keeps them shared.
    Copy->GetMutablePoints()[0].Density = 1.0f;
    EXPECT_EQ(Original->GetPoints()[0].Density, 0.25f);
    EXPECT_FALSE(Copy->SharesPointsWith(*Original));
    EXPECT_NE(Copy->ConstMetadata(), Original->ConstMetadata());
    EXPECT_EQ(Original->GetDataType(), EPCGDataType::Point);
    EXPECT_EQ(NewObject<UPCGParamData>()->GetDataType(), EPCGDataType::Param);
}

TEST(PCGData, DataInitializedFromAnotherInheritsItsMetadataButNotItsPoints)
{
    UPCGPointData* Source = NewObject<UPCGPointData>();
    FPCGPoint Point(FTransform(FVector(1.0, 2.0, 3.0)), 1.0f, 5);
    Point.MetadataEntry = Source->MutableMetadata()->AddEntry();
    Source->GetMutablePoints().Add(Point);
    Source->MutableMetadata()->CreateAttribute<int32>(FName(TEXT("Kind")), -1)->SetValue(Point.MetadataEntry, 4);

    UPCGPointData* Derived = NewObject<UPCGPointData>();
    Derived->InitializeFromData(Source);
    EXPECT_EQ(Derived->GetNumPoints(), 0);
    // The point is copied with its key 0, which stays meaningful because Derived inherited the row
    // of that key. Added to data without that metadata, the same point would lose its Kind.
    Derived->GetMutablePoints().Add(Source->GetPoints()[0]);
    const auto* Kind = Derived->ConstMetadata()->GetConstTypedAttribute<int32>(FName(TEXT("Kind")));
    ASSERT_NE(Kind, nullptr);
    EXPECT_EQ(Kind->GetValueFromItemKey(Derived->GetPoints()[0].MetadataEntry), 4);
    EXPECT_EQ(Kind->GetDefaultValue(), -1);
    // New entries come after the inherited ones; the source's table is its own.
    EXPECT_EQ(Derived->MutableMetadata()->AddEntry(), 1);
    EXPECT_NE(Derived->ConstMetadata(), Source->ConstMetadata());
    EXPECT_EQ(Source->ConstMetadata()->GetNumEntries(), 1);

    // An override parent wins over the source's metadata.
    UPCGParamData* Other = NewObject<UPCGParamData>();
    // This table has an attribute but no entries; attributes are inherited even when there are no
    // rows.
    Other->MutableMetadata()->CreateAttribute<float>(FName(TEXT("Weight")), 2.0f);
    UPCGPointData* Overridden = NewObject<UPCGPointData>();
    Overridden->InitializeFromData(Source, Other->ConstMetadata());
    EXPECT_TRUE(Overridden->ConstMetadata()->HasAttribute(FName(TEXT("Weight"))));
    EXPECT_FALSE(Overridden->ConstMetadata()->HasAttribute(FName(TEXT("Kind"))));
}

// GetWorldBounds must return an ordered box even when a scale is negative, since a mirrored axis
// swaps its two ends.
TEST(PCGData, PointWorldBoundsScaleAndMoveTheLocalBounds)
{
    FPCGPoint Point;
    Point.SetLocalBounds(FBox(FVector(-10.0, -20.0, 0.0), FVector(10.0, 20.0, 5.0)));
    Point.Transform.SetLocation(FVector(100.0, 0.0, 0.0));
    Point.Transform.SetScale3D(FVector(2.0, -1.0, 1.0));
    const FBox Bounds = Point.GetWorldBounds();
    // On X, -10 and 10 are doubled and moved by 100, giving 80 and 120. On Y the scale of -1 turns
    // -20 and 20 into 20 and -20, which have to be sorted again, or Min would lie above Max.
    EXPECT_EQ(Bounds.Min, FVector(80.0, -20.0, 0.0));
    EXPECT_EQ(Bounds.Max, FVector(120.0, 20.0, 5.0));
}

// The seed has four cases: 42 when neither side gives one, either seed alone unchanged, and a
// combination when both are present. The settings' seed of 99 counts only while bUseSeed is on.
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
    // The combination depends on the order of its arguments, so the row with both seeds expects
    // the settings' seed first and the component's second.
    EXPECT_NE(PCGHelpers::ComputeSeed(1, 2), PCGHelpers::ComputeSeed(2, 1));
}

TEST(PCGLog, NodeMessagesNameTheSourceAndTheTask)
{
    FLogCapture Capture;
    // A null context is allowed: the message is still logged, with both the source and the task
    // falling back to their unknown names.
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
    // Nothing else refers to the asset, so it is rooted; the points then survive only if the asset
    // reports its data to the collector.
    Asset->AddToRoot();
    UPCGPointData* Points = NewObject<UPCGPointData>(GetTransientPackage());
    Points->GetMutablePoints().AddDefaulted(3);
    Asset->Data.Add(Points, FName(TEXT("Points")));
    // A weak pointer watches the points without keeping them alive, so it shows what the collector
    // did.
    const FWeakObjectPtr Weak(Points);
    CollectGarbage();
    ASSERT_TRUE(Weak.IsValid());
    EXPECT_EQ(Asset->Data.GetPointInputsByPin(FName(TEXT("Points"))).Num(), 1);
    // The asset itself stays rooted here, so the points can only die because the emptied
    // collection no longer refers to them.
    Asset->Data.Reset();
    CollectGarbage();
    EXPECT_FALSE(Weak.IsValid());
    Asset->RemoveFromRoot();
}

TEST(PCGData, SharedPointsAreCopiedOnTheFirstChangeOnly)
{
    UPCGPointData* Source = NewObject<UPCGPointData>();
    Source->SetPoints({FPCGPoint(FTransform(FVector(1.0, 0.0, 0.0)), 0.5f, 1), FPCGPoint(FTransform(FVector(2.0, 0.0, 0.0)), 0.5f, 2)});
    UPCGPointData* Shared = NewObject<UPCGPointData>();
    Shared->SharePoints(*Source);
    ASSERT_TRUE(Shared->SharesPointsWith(*Source));
    // The addresses are compared, not the contents: equal points in two arrays would not prove
    // sharing.
    EXPECT_EQ(&Shared->GetPoints(), &Source->GetPoints());

    // Changing either side leaves the other as it was.
    Source->GetMutablePoints()[0].Seed = 10;
    EXPECT_FALSE(Shared->SharesPointsWith(*Source));
    // Source was changed to 10 while Shared still reads 1, so the writer moves to a new array and
    // the other holder keeps the old one.
    EXPECT_EQ(Shared->GetPoints()[0].Seed, 1);
    // Shared no longer holds this array, so a second mutable access must not copy it again;
    // otherwise each access in a loop would cost a full copy and leave earlier references pointing
    // at an old array.
    TArray<FPCGPoint>& Own = Source->GetMutablePoints();
    EXPECT_EQ(&Own, &Source->GetPoints()) << "data that owns its points changes them in place";

    // Replacing shared points gives the data its own array and leaves the sharer's alone.
    Shared->SharePoints(*Source);
    Shared->SetPoints({FPCGPoint()});
    EXPECT_EQ(Shared->GetNumPoints(), 1);
    EXPECT_EQ(Source->GetNumPoints(), 2);
    EXPECT_EQ(Source->GetPoints()[0].Seed, 10);
}

TEST(PCGData, PointArraysNobodyHoldsAreKeptLargestFirstWithinTheLimits)
{
    // The pool outlives single tests, so it is emptied before anything is counted.
    PCGPointBuffers::Trim();
    ASSERT_EQ(PCGPointBuffers::GetNumKept(), 0);
    {
        // The array goes back to the pool when its last shared pointer is destroyed, here at the
        // end of the block.
        TSharedPtr<TArray<FPCGPoint>> Buffer = PCGPointBuffers::Acquire();
        Buffer->Reserve(1000);
        Buffer->AddDefaulted(10);
    }
    ASSERT_EQ(PCGPointBuffers::GetNumKept(), 1);
    // The size counted is the reserved room, 1000 points, not the 10 points that were in use.
    EXPECT_GE(PCGPointBuffers::GetKeptBytes(), 1000 * static_cast<int64>(sizeof(FPCGPoint)));
    {
        const TSharedPtr<TArray<FPCGPoint>> Again = PCGPointBuffers::Acquire();
        EXPECT_EQ(Again->Num(), 0) << "a kept array comes back empty";
        EXPECT_GE(Again->Max(), 1000) << "with its room";
        // An array in use has left the pool and does not count as kept until it is released again.
        EXPECT_EQ(PCGPointBuffers::GetNumKept(), 0);
    }

    // More arrays than may be kept: the largest stay.
    PCGPointBuffers::Trim();
    {
        std::vector<TSharedPtr<TArray<FPCGPoint>>> Many;
        // The arrays grow in steps of 100 up to 100 * (MaxKept + 4). Four more than the limit are
        // released, so the pool has to choose by size and not by order of arrival.
        for (int32 Index = 0; Index < PCGPointBuffers::MaxKept + 4; ++Index)
        {
            Many.push_back(PCGPointBuffers::Acquire());
            Many.back()->Reserve(100 * (Index + 1));
        }
        // An array that never held anything is not kept.
        Many.push_back(PCGPointBuffers::Acquire());
    }
    EXPECT_EQ(PCGPointBuffers::GetNumKept(), PCGPointBuffers::MaxKept);
    // Acquire hands out the largest kept array first. The temporary pointer returns it at the end
    // of this statement, so the following Trim finds it in the pool again.
    EXPECT_GE(PCGPointBuffers::Acquire()->Max(), 100 * (PCGPointBuffers::MaxKept + 4));
    PCGPointBuffers::Trim();
    EXPECT_EQ(PCGPointBuffers::GetNumKept(), 0);
    EXPECT_EQ(PCGPointBuffers::GetKeptBytes(), 0);

    // A few points do not hold on to a large kept array: it goes back, the points move to one of their size.
    GetDefault<UPCGPointData>();  // the class default object is made before the array is kept
    {
        TSharedPtr<TArray<FPCGPoint>> Large = PCGPointBuffers::Acquire();
        Large->Reserve(5000);
    }
    UPCGPointData* Few = NewObject<UPCGPointData>();
    // New point data takes its array from the pool, so it starts with the room for 5000 points
    // left by Large although it is empty.
    ASSERT_GE(Few->GetPoints().Max(), 5000);
    Few->GetMutablePoints().Add(FPCGPoint(FTransform(FVector(3.0, 0.0, 0.0)), 1.0f, 3));
    Few->ReleaseUnusedRoom();
    EXPECT_LT(Few->GetPoints().Max(), 100);
    ASSERT_EQ(Few->GetNumPoints(), 1);
    EXPECT_EQ(Few->GetPoints()[0].Seed, 3);
    // The large array is available to the next user again instead of staying tied to a single
    // point.
    EXPECT_EQ(PCGPointBuffers::GetNumKept(), 1);
    PCGPointBuffers::Trim();
}
