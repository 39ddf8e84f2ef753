// The world debugger's generated-content scan over the game's own generated world: the content
// folder's world graph (PCG/WorldGeneration.json) generated on a voxel world with the map's biomes,
// and every managed resource it left scanned as the PCG provider scans its component. What the scan
// reports is checked against the generated objects themselves.

#include "Capture/RZ_WorldDebugCapture.h"
#include "Capture/RZ_WorldDebugContentScan.h"
#include "Components/InstancedStaticMeshComponent.h"
#include "Engine/StaticMesh.h"
#include "Misc/CString.h"
#include "PCG/TarnwickContentPCGVolume.h"
#include "PCGComponent.h"
#include "PCGManagedResource.h"
#include "PCGVolume.h"
#include "UObject/SoftObjectPath.h"
#include "VoxelAssets.h"
#include "VoxelStampComponent.h"
#include "VoxelWorld.h"
#include "GeneratedMapTestFixture.h"

#include <gtest/gtest.h>

namespace
{
// The resources' items the scan examines, in its order: their instanced mesh components.
struct FGeneratedItems
{
    TArray<UInstancedStaticMeshComponent*> Instanced;
    int32 Items = 0;
    // Resources that hold neither generated components nor actors.
    int32 Other = 0;
};
}

class FWorldDebugGeneratedWorldScanTest : public FGeneratedMapFixture
{
protected:
    void SetUp() override
    {
        FGeneratedMapFixture::SetUp();
        Component = SpawnGeneratedMap(1234).Volume->GetPCGComponent();
        ASSERT_NE(Component->GetGraph(), nullptr);
        ASSERT_TRUE(Component->Generate());
        for (int32 Count = 0; Count < 600 && !Component->IsGenerated(); ++Count) Frame();
        ASSERT_TRUE(Component->IsGenerated());

        for (UPCGManagedResource* Resource : Component->GetManagedResources())
        {
            CountPCGManagedItems(Generated.Items, Resource);
            if (const UPCGManagedISMComponent* Managed = Cast<UPCGManagedISMComponent>(Resource))
            {
                Generated.Instanced.Add(Managed->GetComponent());
            }
            else if (!Cast<UPCGManagedComponent>(Resource) && !Cast<UPCGManagedComponentList>(Resource) && !Cast<UPCGManagedActors>(Resource))
            {
                ++Generated.Other;
            }
        }
        ASSERT_FALSE(Generated.Instanced.IsEmpty()) << "the world's trees, resources and branches";
        ASSERT_GT(Generated.Other, 0) << "level instances, stamps, spawn areas, locations";

        Scan.World = World;
        Scan.Content = &Content;
        Scan.Query = &Query;
        Observation.Key = WorldDebugObjectKey(Component);
        Scan.Observation = &Observation;
        Scan.Component = Component;
        Scan.ItemCounts.Add(Component, Generated.Items);
    }

    void ScanAll()
    {
        for (UPCGManagedResource* Resource : Component->GetManagedResources()) ScanPCGManagedResource(Scan, Resource);
    }

    UPCGComponent* Component = nullptr;
    FGeneratedItems Generated;
    FRZ_WorldDebugQuery Query;
    FRZ_WorldDebugPCGData Content;
    FRZ_WorldDebugContentScan Scan;
    FRZ_WorldDebugEntry Observation;
};

TEST_F(FWorldDebugGeneratedWorldScanTest, DetailsNameTheMeshesTheGenerationPlaced)
{
    Scan.bDetails = true;
    ScanAll();
    EXPECT_EQ(Observation.PCG.PCGResources, Component->GetManagedResources().Num());
    EXPECT_EQ(Scan.ItemsVisited, FMath::Min(Generated.Items, 64));
    EXPECT_EQ(Scan.ItemsOmitted, Generated.Items - Scan.ItemsVisited);

    // Every examined mesh once, in the order of the resources, each with its instance count while facts last.
    TArray<FString> Meshes;
    TArray<FString> InstanceFacts;
    for (int32 Index = 0; Index < Generated.Instanced.Num() && Index < 64; ++Index)
    {
        const UInstancedStaticMeshComponent* Instances = Generated.Instanced[Index];
        const FString Name = Instances->GetStaticMesh()->GetName();
        if (!Meshes.Contains(Name)) Meshes.Add(Name);
        InstanceFacts.Add(FString::Printf(TEXT("%s: %d"), *Name, Instances->GetInstanceCount()));
    }
    EXPECT_EQ(FString::Join(Scan.ContentNames, TEXT(", ")), FString::Join(Meshes, TEXT(", ")));
    ASSERT_LE(Scan.Facts.Num(), 16);
    TArray<FString> Seen;
    for (const FRZ_WorldDebugFact& Fact : Scan.Facts)
    {
        if (Fact.Label == TEXT("Mesh instances")) Seen.Add(Fact.Value);
    }
    ASSERT_FALSE(Seen.IsEmpty());
    for (int32 Index = 0; Index < Seen.Num(); ++Index) EXPECT_EQ(Seen[Index], InstanceFacts[Index]) << Index;
    EXPECT_GT(Scan.ResourceKinds.Num(), 1) << "the game's resource kinds beside the instanced meshes";
    EXPECT_TRUE(Scan.ResourceKinds.Contains(TEXT("PCGManagedISMComponent")));
    EXPECT_EQ(Content.PCGContentUnresolved, 0) << "only sampling counts what it cannot follow";
}

TEST_F(FWorldDebugGeneratedWorldScanTest, SampledInstancesStandWhereTheGenerationPutThemInsideTheBiome)
{
    // A selected biome over the western half of the volume.
    FRZ_WorldDebugEntry West;
    West.Key = TEXT("biome:west");
    West.Layer = ERZ_WorldDebugLayer::Biomes;
    West.Position = FVector(-50000.0, 0.0, 0.0);
    West.Extent = FVector2D(50000.0, 100000.0);
    Scan.Candidates.Add(West);
    TMap<FString, FRZ_WorldDebugContentAllowance> Allowances;
    Allowances.Add(West.Key, FRZ_WorldDebugContentAllowance{64, 400, 100000});
    Scan.Allowances = &Allowances;
    Scan.bSample = true;
    Scan.SampleLimit = 64;
    ScanAll();

    EXPECT_EQ(Content.PCGContentUnresolved, Generated.Other) << "every resource kind without items, nothing else";
    // The generation's items are its instanced meshes: the 400 transforms go to the first 64 of them,
    // evenly, the first taking the remainder, each taking at most its own instances.
    ASSERT_EQ(Generated.Items, Generated.Instanced.Num());
    const int32 Shared = FMath::Min(64, Generated.Items);
    int32 Examined = 0;
    int32 Expected = 0;
    for (int32 Index = 0; Index < Shared; ++Index)
    {
        const int32 Count = Generated.Instanced[Index]->GetInstanceCount();
        Examined += Count;
        Expected += FMath::Min(Count, 400 / Shared + (Index < 400 % Shared ? 1 : 0));
    }
    EXPECT_EQ(Scan.InstancesSampled + Scan.InstancesSkipped, Examined);
    EXPECT_EQ(Scan.InstancesSampled, Expected);

    // Each output once, at its instance, inside the biome; the ones outside went nowhere.
    ASSERT_FALSE(Content.PCGContent.IsEmpty());
    EXPECT_LT(Content.PCGContent.Num(), Scan.InstancesSampled) << "instances east of the biome are not attributed";
    TSet<FString> Keys;
    for (const FRZ_WorldDebugPCGOutput& Output : Content.PCGContent)
    {
        EXPECT_FALSE(Keys.Contains(Output.Key)) << *Output.Key;
        Keys.Add(Output.Key);
        EXPECT_LE(Output.Position.X, 0.0) << *Output.Key;
        const int32 Hash = Output.Key.Find(TEXT("#"), ESearchCase::CaseSensitive, ESearchDir::FromEnd);
        ASSERT_NE(Hash, INDEX_NONE) << *Output.Key;
        const UInstancedStaticMeshComponent* Instances = nullptr;
        for (const UInstancedStaticMeshComponent* Candidate : Generated.Instanced)
        {
            if (Candidate->GetPathName() == Output.Resource) Instances = Candidate;
        }
        ASSERT_NE(Instances, nullptr) << *Output.Resource;
        const int32 Index = FCString::Atoi(*Output.Key.Mid(Hash + 1));
        FTransform Transform;
        ASSERT_TRUE(Instances->GetInstanceTransform(Index, Transform, true)) << *Output.Key;
        EXPECT_EQ(Output.Position, Transform.GetTranslation()) << *Output.Key;
        EXPECT_EQ(Output.Kind, FString::Printf(TEXT("Mesh instance %d"), Index));
        EXPECT_EQ(Output.Label, Instances->GetStaticMesh()->GetName());
    }
    EXPECT_EQ(Scan.AttributedTo.Num(), Content.PCGContent.Num());
}
