/*
 * Executes the static mesh spawner element directly on hand-made point data in a game world and
 * checks the instanced components it leaves behind. A test builds points that carry mesh paths,
 * passes them to Run, then reads the result from two sides: the returned output collection and the
 * managed resources of the volume's PCG component. Those resources stay until Cleanup is called,
 * so a test that runs the element twice cleans up in between, or the first run's components would
 * be counted again. The meshes are made in memory under the paths that the points name.
 */
#include "Components/HierarchicalInstancedStaticMeshComponent.h"
#include "Components/InstancedStaticMeshComponent.h"
#include "Elements/PCGStaticMeshSpawner.h"
#include "Engine/StaticMesh.h"
#include "Logging/LogCapture.h"
#include "Metadata/PCGMetadata.h"
#include "PCGContext.h"
#include "PCGData.h"
#include "PCGManagedResource.h"
#include "PCGTestFixture.h"
#include "UObject/Package.h"
#include "UObject/SoftObjectPath.h"

#include <gtest/gtest.h>

// Writes, per instance, the index of its point and its slot: what a test can check instance by instance.
class UPCGTestIndexPacker : public UPCGInstanceDataPackerBase
{
    DECLARE_CLASS(UPCGTestIndexPacker, UPCGInstanceDataPackerBase)

public:
    // Up to ten floats keep the values distinct, since a value is the point index times ten plus
    // the slot; an eleventh slot of point 0 would read like slot 0 of point 1.
    int32 FloatsPerInstance = 2;
    // Packs one float short of what the instances need.
    bool bShort = false;

    // Appends the floats instance after instance in the order of PointIndices, so the floats of
    // instance i start at i * FloatsPerInstance.
    void PackInstances(FPCGContext& Context, const UPCGSpatialData* InSpatialData, const FPCGMeshInstanceList& InstanceList,
                       FPCGPackedCustomData& OutPackedCustomData) const override
    {
        OutPackedCustomData.NumCustomDataFloats = FloatsPerInstance;
        for (const int32 PointIndex : InstanceList.PointIndices)
        {
            // With two floats per instance, point 2 gives 20 and 21, so a float that lands on the
            // wrong instance or slot shows by its value.
            for (int32 Slot = 0; Slot < FloatsPerInstance; ++Slot) OutPackedCustomData.CustomData.Add(static_cast<float>(PointIndex * 10 + Slot));
        }
        // Needs at least one packed float. One instance of two floats is left with a single float,
        // the case the warning check relies on.
        if (bShort) OutPackedCustomData.CustomData.Pop();
    }
};
IMPLEMENT_CLASS(UPCGTestIndexPacker);

namespace
{
class FPCGStaticMeshSpawnerTest : public FPCGWorldFixture
{
protected:
    void SetUp() override
    {
        FPCGWorldFixture::SetUp();
        // The volume stands away from the origin, so instances placed relative to the actor would
        // show up 1000 off in X.
        Volume = SpawnVolume(nullptr, EPCGComponentGenerationTrigger::GenerateOnDemand, FVector(1000.0, 0.0, 0.0));
        Settings = NewObject<UPCGStaticMeshSpawnerSettings>(World);
        Settings->MeshAttribute = FName(TEXT("Mesh"));
        for (const TCHAR* Name : {TEXT("SM_SpawnerA"), TEXT("SM_SpawnerB")})
        {
            // An object path is the package path, a dot and the object name, so each mesh gets a
            // package of its own and can be found as /Game/Tests/SM_SpawnerA.SM_SpawnerA.
            UPackage* Package = CreatePackage(*FString::Printf(TEXT("/Game/Tests/%s"), Name));
            NewObject<UStaticMesh>(Package, FName(Name));
        }
    }

    // Points at X = 100 * index; each carries the mesh path given for it ("" = an empty path,
    // nullptr = no metadata row).
    UPCGPointData* MakePoints(std::initializer_list<const TCHAR*> Meshes, FName Attribute = FName(TEXT("Mesh")))
    {
        UPCGPointData* Data = NewObject<UPCGPointData>(World);
        FPCGMetadataAttribute<FSoftObjectPath>* Mesh = Data->MutableMetadata()->CreateAttribute<FSoftObjectPath>(Attribute, FSoftObjectPath());
        TArray<FPCGPoint>& Points = Data->GetMutablePoints();
        for (const TCHAR* Path : Meshes)
        {
            FPCGPoint& Point = Points.AddDefaulted_GetRef();
            // The point is already in the array here, hence the minus one: the third point sees
            // Num() = 3 and goes to X = 200.
            Point.Transform.SetLocation(FVector(100.0 * (Points.Num() - 1), 5.0, 0.0));
            // The point keeps its default metadata entry, which differs from a row that holds an
            // empty path.
            if (!Path) continue;
            Point.MetadataEntry = Data->MutableMetadata()->AddEntry();
            Mesh->SetValue(Point.MetadataEntry, FSoftObjectPath(Path));
        }
        return Data;
    }

    // Executes the element on the test's own stack context, with the volume's component as the
    // source. Placed components are therefore looked up on that component, not in the returned
    // collection.
    FPCGDataCollection Run(const UPCGPointData* Points)
    {
        FPCGContext Context;
        Context.InputData.Add(Points, PCGPinConstants::DefaultInputLabel());
        Context.SourceComponent = Volume->GetPCGComponent();
        Context.Settings = Settings;
        // The element has to finish in one call. A fatal ASSERT can't be used here because the
        // function returns a value.
        EXPECT_TRUE(Settings->GetElement()->Execute(&Context));
        return Context.OutputData;
    }

    // Lists components in the order of the managed resources, which the tests compare with the
    // order in which meshes first appear. Resources of another kind are skipped.
    TArray<UInstancedStaticMeshComponent*> ManagedInstances() const
    {
        TArray<UInstancedStaticMeshComponent*> Found;
        for (UPCGManagedResource* Resource : Volume->GetPCGComponent()->GetManagedResources())
        {
            const UPCGManagedISMComponent* Managed = Cast<UPCGManagedISMComponent>(Resource);
            if (Managed) Found.Add(Managed->GetComponent());
        }
        return Found;
    }

    // Counts up until GetInstanceTransform refuses the index, which ends the list without asking
    // for the instance count. The last argument asks for world space.
    static TArray<double> InstanceXs(const UInstancedStaticMeshComponent* Instances)
    {
        TArray<double> Xs;
        FTransform Transform;
        for (int32 Index = 0; Instances->GetInstanceTransform(Index, Transform, true); ++Index) Xs.Add(Transform.GetLocation().X);
        return Xs;
    }

    APCGVolume* Volume = nullptr;
    UPCGStaticMeshSpawnerSettings* Settings = nullptr;
};
}

TEST_F(FPCGStaticMeshSpawnerTest, OneManagedInstancedComponentPerMeshWithAnInstanceAtEveryPoint)
{
    // Mesh A at points 0 and 2, mesh B at point 1, then a point without a row and one with an
    // empty path: five points, three instances, two components.
    const UPCGPointData* Points = MakePoints({TEXT("/Game/Tests/SM_SpawnerA.SM_SpawnerA"), TEXT("/Game/Tests/SM_SpawnerB.SM_SpawnerB"),
                                              TEXT("/Game/Tests/SM_SpawnerA.SM_SpawnerA"), nullptr, TEXT("")});
    const FPCGDataCollection Output = Run(Points);

    const TArray<UInstancedStaticMeshComponent*> Instances = ManagedInstances();
    ASSERT_EQ(Instances.Num(), 2) << "meshes in the order they first appear; points without a mesh place nothing";
    ASSERT_TRUE(Instances[0] && Instances[1]);
    // Mesh A comes first because point 0 names it, so the index into Instances follows first use.
    EXPECT_EQ(Instances[0]->GetStaticMesh()->GetName(), FString(TEXT("SM_SpawnerA")));
    EXPECT_EQ(Instances[1]->GetStaticMesh()->GetName(), FString(TEXT("SM_SpawnerB")));
    // World places, whatever the actor's own location.
    EXPECT_EQ(InstanceXs(Instances[0]), (TArray<double>{0.0, 200.0}));
    EXPECT_EQ(InstanceXs(Instances[1]), (TArray<double>{100.0}));
    EXPECT_EQ(Instances[0]->GetOwner(), Volume);
    EXPECT_EQ(Instances[0]->GetNumCustomDataFloats(), 0) << "no packer, no custom data";

    // The points pass on unchanged.
    ASSERT_EQ(Output.TaggedData.Num(), 1);
    // Compares pointers: the output has to be the very input object, not an equal copy.
    EXPECT_EQ(Output.TaggedData[0].Data, Points);
    EXPECT_EQ(Output.TaggedData[0].Pin, PCGPinConstants::DefaultOutputLabel());

    // Cleaning up the component removes what the spawner placed.
    Volume->GetPCGComponent()->Cleanup();
    EXPECT_TRUE(Volume->GetPCGComponent()->GetManagedResources().IsEmpty());
    EXPECT_TRUE(Instances[0]->IsBeingDestroyed() || !IsValid(Instances[0]));
}

TEST_F(FPCGStaticMeshSpawnerTest, ComponentsAreOfTheClassAskedAndCarryTheGeneratedTag)
{
    Run(MakePoints({TEXT("/Game/Tests/SM_SpawnerA.SM_SpawnerA")}));
    TArray<UInstancedStaticMeshComponent*> Plain = ManagedInstances();
    ASSERT_EQ(Plain.Num(), 1);
    // Compares the exact class. The hierarchical component derives from the plain one, so an IsA
    // check would accept either.
    EXPECT_EQ(Plain[0]->GetClass(), UInstancedStaticMeshComponent::StaticClass()) << "no class asked: plain instanced meshes";
    EXPECT_TRUE(Plain[0]->ComponentHasTag(UPCGStaticMeshSpawnerSettings::GeneratedComponentTag));
    Volume->GetPCGComponent()->Cleanup();

    // Takes effect on the next run; the cleanup above keeps the plain component out of the second
    // count.
    Settings->ComponentClass = UHierarchicalInstancedStaticMeshComponent::StaticClass();
    Run(MakePoints({TEXT("/Game/Tests/SM_SpawnerA.SM_SpawnerA"), TEXT("/Game/Tests/SM_SpawnerA.SM_SpawnerA")}));
    const TArray<UInstancedStaticMeshComponent*> Asked = ManagedInstances();
    ASSERT_EQ(Asked.Num(), 1);
    EXPECT_EQ(Asked[0]->GetClass(), UHierarchicalInstancedStaticMeshComponent::StaticClass());
    EXPECT_EQ(InstanceXs(Asked[0]), (TArray<double>{0.0, 100.0}));
    EXPECT_TRUE(Asked[0]->ComponentHasTag(UPCGStaticMeshSpawnerSettings::GeneratedComponentTag));
}

TEST_F(FPCGStaticMeshSpawnerTest, ThePackersFloatsReachEachInstance)
{
    UPCGTestIndexPacker* Packer = NewObject<UPCGTestIndexPacker>(World);
    Settings->InstanceDataPackerParameters = Packer;
    // Mesh B is named first, so Instances[0] is mesh B and the packed floats must be split by
    // mesh: points 0 and 2 against point 1.
    Run(MakePoints({TEXT("/Game/Tests/SM_SpawnerB.SM_SpawnerB"), TEXT("/Game/Tests/SM_SpawnerA.SM_SpawnerA"), TEXT("/Game/Tests/SM_SpawnerB.SM_SpawnerB")}));
    const TArray<UInstancedStaticMeshComponent*> Instances = ManagedInstances();
    ASSERT_EQ(Instances.Num(), 2);
    // Fatal, because the reads of custom data below need the two floats to be there.
    ASSERT_EQ(Instances[0]->GetNumCustomDataFloats(), 2);
    // Mesh B stands at points 0 and 2, mesh A at point 1.
    EXPECT_EQ(TArray<float>(Instances[0]->GetCustomData(0)), (TArray<float>{0.0f, 1.0f}));
    EXPECT_EQ(TArray<float>(Instances[0]->GetCustomData(1)), (TArray<float>{20.0f, 21.0f}));
    EXPECT_EQ(TArray<float>(Instances[1]->GetCustomData(0)), (TArray<float>{10.0f, 11.0f}));

    // Packed data that does not fit the instances is not used, and says so.
    Volume->GetPCGComponent()->Cleanup();
    Packer->bShort = true;
    // Starts after the first, well-packed run, so the warning can come from the short run alone.
    FLogCapture Capture;
    Run(MakePoints({TEXT("/Game/Tests/SM_SpawnerA.SM_SpawnerA")}));
    const TArray<UInstancedStaticMeshComponent*> Short = ManagedInstances();
    ASSERT_EQ(Short.Num(), 1);
    // The mismatch costs the custom data but not the instance, which is still placed.
    EXPECT_EQ(Short[0]->GetInstanceCount(), 1);
    EXPECT_EQ(Short[0]->GetNumCustomDataFloats(), 0);
    EXPECT_TRUE(Capture.Contains(TEXT("holds 1 floats where 1 instances of 2 need 2"), ELogVerbosity::Warning));
}

TEST_F(FPCGStaticMeshSpawnerTest, AMissingAttributeOrMeshPlacesNothingAndIsReported)
{
    // One way to fail: the attribute name the points carry, the path in it, and the log line with
    // its severity that must follow.
    struct FCase
    {
        const char* What;
        FName Attribute;
        const TCHAR* Mesh;
        ELogVerbosity::Type Verbosity;
        const TCHAR* Message;
    };
    const FCase Cases[] = {
        {"no such attribute", FName(TEXT("Other")), TEXT("/Game/Tests/SM_SpawnerA.SM_SpawnerA"), ELogVerbosity::Error,
         TEXT("Attribute 'Mesh' does not exist or holds no object paths")},
        {"a mesh that does not load", FName(TEXT("Mesh")), TEXT("/Game/Tests/SM_Nowhere.SM_Nowhere"), ELogVerbosity::Warning,
         TEXT("Unable to load mesh '/Game/Tests/SM_Nowhere.SM_Nowhere'")},
    };
    for (const FCase& Case : Cases)
    {
        // A fresh capture per case keeps one case's message from satisfying the next.
        FLogCapture Capture;
        // The settings read 'Mesh', so points whose attribute is called 'Other' have nothing to
        // offer them, although the path itself is good.
        const UPCGPointData* Points = MakePoints({Case.Mesh}, Case.Attribute);
        const FPCGDataCollection Output = Run(Points);
        // No cleanup is needed between the cases, as neither may leave a component behind.
        EXPECT_TRUE(ManagedInstances().IsEmpty()) << Case.What;
        EXPECT_TRUE(Capture.Contains(Case.Message, Case.Verbosity)) << Case.What;
        ASSERT_EQ(Output.TaggedData.Num(), 1) << Case.What;
        EXPECT_EQ(Output.TaggedData[0].Data, Points) << Case.What << ": the points still pass on";
    }
}
