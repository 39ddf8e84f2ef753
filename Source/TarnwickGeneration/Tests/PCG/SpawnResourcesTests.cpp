/*
 * Tests a node that shares origin points out among weighted resources and gives each point a mesh
 * path. The allocation of counts is checked first as a plain function, then the whole node through
 * a fixture with ten origins and a fixed seed. Each resource data input yields one output of its
 * own, with the points in origin order and Mesh as the only attribute. Resources are named by
 * path, so a test creates the assets with MakeResource before it calls Spawn, unless it wants one
 * that cannot be found.
 */
#include "Logging/LogCapture.h"
#include "Metadata/PCGMetadata.h"
#include "PCG/RZ_PCGSpawnResources.h"
#include "Biomes/ResourceSpawnerPrimaryDataAsset.h"
#include "PCGNodeTestFixture.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
TEST(SpawnResources, AllocatesByWeight)
{
    constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float Inf = std::numeric_limits<float>::infinity();
    struct FCase
    {
        const char* Name;
        TArray<float> Weights;
        int32 Candidates;
        // An empty array means the weights could not be used at all. Zeros mean they were usable
        // but left nothing for that entry, as with no candidates.
        TArray<int32> Expected;
    };
    // Each count is weight / sum * candidates, rounded, then limited to what is left. {1, 3} over
    // 10 gives 2.5 and 7.5, hence 2 and 8. {2, 2, 1} over 4 gives 1.6, 1.6 and 0.8, but after 2
    // and 2 nothing remains for the third. {3, -1} has the sum 2, so the first share is 15, cut to
    // 10, and the negative one becomes 0. A sum that is zero or not finite gives no counts.
    const FCase Cases[] = {
        {"ties round to even", {1, 3}, 10, {2, 8}},
        {"rounding leaves a candidate unused", {1, 1, 1}, 10, {3, 3, 3}},
        {"the last ones get what is left", {2, 2, 1}, 4, {2, 2, 0}},
        {"clipped to the candidates", {3, 3, 2}, 3, {1, 1, 1}},
        {"no candidates", {1, 2}, 0, {0, 0}},
        {"a negative weight receives nothing", {3, -1}, 10, {10, 0}},
        {"no weights", {}, 10, {}},
        {"weights summing to zero", {0, 0}, 10, {}},
        {"weights cancelling out", {1, -1}, 10, {}},
        {"a weight that is not a number", {NaN, 1}, 10, {}},
        {"an infinite weight", {Inf, 1}, 10, {}},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(RZSpawnResources::AllocateCounts(Case.Weights, Case.Candidates), Case.Expected) << Case.Name;
    }
}

class FSpawnResourcesTest : public FPCGNodeTest
{
protected:
    void SetUp() override
    {
        Settings = MakeSettings<URZ_PCGSpawnResources>();
        // A fixed seed makes placements repeatable, so the tests can compare the meshes of
        // separate runs.
        Settings->Seed = 7;
        Settings->bUseSeed = true;
        TArray<FPCGPoint> Points;
        for (int32 Index = 0; Index < 10; ++Index)
        {
            FPCGPoint& Point = Points.Add_GetRef(PCGTestPointAt(100.0 * Index, 0.0, 0.0));
            // A different seed per point lets a test see that the fields of the right origin were
            // copied.
            Point.Seed = Index;
        }
        Origins = MakeData(Points);
        UPCGMetadata* Metadata = Origins->MutableMetadata();
        FPCGMetadataAttribute<int32>* Carried = Metadata->CreateAttribute<int32>(FName(TEXT("Carried")), 0);
        // Gives the origins metadata that must not show up in the output. The inner assignment
        // stores the new entry in the point and passes the same key to SetValue.
        for (FPCGPoint& Point : Origins->GetMutablePoints()) Carried->SetValue(Point.MetadataEntry = Metadata->AddEntry(), 5);
    }

    // Creates the asset in memory with MeshCount mesh paths; "Berry" with 2 gets
    // /Game/Meshes/Berry0.Berry0 and /Game/Meshes/Berry1.Berry1. No such meshes exist, as the
    // tests compare only the paths.
    UResourceSpawnerPrimaryDataAsset* MakeResource(const FString& Name, int32 MeshCount)
    {
        UResourceSpawnerPrimaryDataAsset* Resource =
            Keep(NewObject<UResourceSpawnerPrimaryDataAsset>(CreatePackage(*(TEXT("/Game/ResourceTest/") + Name)), FName(*Name)));
        for (int32 Index = 0; Index < MeshCount; ++Index)
        {
            Resource->HarvestableMeshes.Add(FSoftObjectPath(FString::Printf(TEXT("/Game/Meshes/%s%d.%s%d"), *Name, Index, *Name, Index)));
        }
        return Resource;
    }

    // Writes one metadata entry per pair, so a resource listed twice stays two entries, each with
    // its own weight. An empty list still creates both attributes.
    UPCGParamData* MakeResourceData(const TArray<TPair<FString, double>>& Entries)
    {
        UPCGParamData* Data = Keep(NewObject<UPCGParamData>(GetTransientPackage()));
        UPCGMetadata* Metadata = Data->MutableMetadata();
        FPCGMetadataAttribute<FSoftObjectPath>* Resource = Metadata->CreateAttribute<FSoftObjectPath>(FName(TEXT("Resource")), FSoftObjectPath());
        FPCGMetadataAttribute<double>* Weight = Metadata->CreateAttribute<double>(FName(TEXT("Weight")), 0.0);
        for (const TPair<FString, double>& Entry : Entries)
        {
            const int64 Key = Metadata->AddEntry();
            Resource->SetValue(Key, FSoftObjectPath(Entry.Key));
            Weight->SetValue(Key, Entry.Value);
        }
        return Data;
    }

    // Sends the shared origins along with each set of resource data and collects the outputs in
    // the order the node gives them. An output that is not point data fails the test and is left
    // out of the result.
    TArray<const UPCGPointData*> Spawn(const TArray<const UPCGData*>& ResourceData)
    {
        TArray<TPair<FName, const UPCGData*>> Inputs = {{FName(TEXT("OriginPoints")), Origins}};
        for (const UPCGData* Data : ResourceData) Inputs.Add({FName(TEXT("ResourceData")), Data});
        TArray<const UPCGPointData*> Outputs;
        for (const FPCGTaggedData& Item : Run(Settings, Inputs, FName(TEXT("OutputPoints"))))
        {
            const UPCGPointData* Output = Cast<UPCGPointData>(Item.Data);
            EXPECT_NE(Output, nullptr);
            if (Output) Outputs.Add(Output);
        }
        return Outputs;
    }

    // Looks each mesh up through the point's own entry, because the rows are shuffled against the
    // points and row order would give the wrong mesh. Without the attribute it returns empty
    // strings, one per point.
    static TArray<FString> MeshesOf(const UPCGPointData& Output)
    {
        const FPCGMetadataAttribute<FSoftObjectPath>* Mesh = Output.ConstMetadata()->GetConstTypedAttribute<FSoftObjectPath>(FName(TEXT("Mesh")));
        EXPECT_NE(Mesh, nullptr);
        TArray<FString> Meshes;
        for (const FPCGPoint& Point : Output.GetPoints()) Meshes.Add(Mesh ? Mesh->GetValueFromItemKey(Point.MetadataEntry).ToString() : FString());
        return Meshes;
    }

    URZ_PCGSpawnResources* Settings = nullptr;
    UPCGPointData* Origins = nullptr;
};

TEST_F(FSpawnResourcesTest, PlacesAShareOfMeshesPerResourceAndInterleavesThem)
{
    MakeResource(TEXT("Berry"), 2);
    MakeResource(TEXT("Stone"), 3);
    const UPCGParamData* Data = MakeResourceData({{TEXT("/Game/ResourceTest/Berry.Berry"), 1.0}, {TEXT("/Game/ResourceTest/Stone.Stone"), 3.0}});

    const TArray<const UPCGPointData*> Outputs = Spawn({Data});
    ASSERT_EQ(Outputs.Num(), 1);
    const UPCGPointData& Output = *Outputs[0];
    ASSERT_EQ(Output.GetNumPoints(), 10);
    EXPECT_EQ(Output.ConstMetadata()->GetAttributeNames(), TArray<FName>{FName(TEXT("Mesh"))});

    // Points keep their place and fields; their entries are a permutation of the output's rows.
    TArray<int64> Entries;
    for (int32 Index = 0; Index < 10; ++Index)
    {
        EXPECT_EQ(Output.GetPoints()[Index].Transform.GetLocation(), Origins->GetPoints()[Index].Transform.GetLocation());
        EXPECT_EQ(Output.GetPoints()[Index].Seed, Index);
        Entries.Add(Output.GetPoints()[Index].MetadataEntry);
    }
    // Sorted, the entries must read 0 to 9, which shows that each row is used by exactly one
    // point.
    Entries.Sort();
    for (int32 Index = 0; Index < 10; ++Index) EXPECT_EQ(Entries[Index], Index);

    const TArray<FString> Meshes = MeshesOf(Output);
    int32 Berries = 0;
    int32 Stones = 0;
    for (const FString& Mesh : Meshes)
    {
        Berries += Mesh.StartsWith(TEXT("/Game/Meshes/Berry")) ? 1 : 0;
        Stones += Mesh.StartsWith(TEXT("/Game/Meshes/Stone")) ? 1 : 0;
    }
    // Weights 1 and 3 over ten points, as in the first allocation case.
    EXPECT_EQ(Berries, 2);
    EXPECT_EQ(Stones, 8);
    // Interleaved: the two berries are not simply the first two points.
    EXPECT_FALSE(Meshes[0].StartsWith(TEXT("/Game/Meshes/Berry")) && Meshes[1].StartsWith(TEXT("/Game/Meshes/Berry")));

    // The same seed and inputs give the same placement; another seed another one.
    EXPECT_EQ(MeshesOf(*Spawn({Data})[0]), Meshes);
    // The run before this matched the first one, so no random state carries over between
    // executions; changing the seed is what alters the result.
    Settings->Seed = 8;
    EXPECT_NE(MeshesOf(*Spawn({Data})[0]), Meshes);
}

TEST_F(FSpawnResourcesTest, EachResourceSetDrawsFromAllTheCandidates)
{
    MakeResource(TEXT("Berry"), 4);
    // One resource in two entries of equal weight: 5 + 5 points cover all ten origins.
    const UPCGParamData* First = MakeResourceData({{TEXT("/Game/ResourceTest/Berry.Berry"), 1.0}, {TEXT("/Game/ResourceTest/Berry.Berry"), 1.0}});
    const UPCGParamData* Second = MakeResourceData({{TEXT("/Game/ResourceTest/Berry.Berry"), 2.0}});

    const TArray<const UPCGPointData*> Outputs = Spawn({First, Second});
    ASSERT_EQ(Outputs.Num(), 2);
    // Both sets fill all ten points. If the first used up the candidates, the second would come
    // out empty.
    EXPECT_EQ(Outputs[0]->GetNumPoints(), 10);
    EXPECT_EQ(Outputs[1]->GetNumPoints(), 10);
    for (int32 Index = 0; Index < 10; ++Index)
    {
        EXPECT_EQ(Outputs[1]->GetPoints()[Index].Transform.GetLocation(), Origins->GetPoints()[Index].Transform.GetLocation());
    }
    // The mesh stream runs on into the second set, the shuffle starts over: so the second set's meshes
    // are not a repeat of the first's.
    EXPECT_NE(MeshesOf(*Outputs[0]), MeshesOf(*Outputs[1]));
}

TEST_F(FSpawnResourcesTest, ResourcesWithoutMeshesKeepTheDefaultPath)
{
    MakeResource(TEXT("Empty"), 0);
    // The first asset exists but lists no meshes, and the second is never created. Equal weights
    // give each of them 5 of the 10 points.
    const UPCGParamData* Data = MakeResourceData({{TEXT("/Game/ResourceTest/Empty.Empty"), 1.0}, {TEXT("/Game/ResourceTest/Unloaded.Unloaded"), 1.0}});

    FLogCapture Capture;
    const TArray<const UPCGPointData*> Outputs = Spawn({Data});
    ASSERT_EQ(Outputs.Num(), 1);
    ASSERT_EQ(Outputs[0]->GetNumPoints(), 10);
    // Both sides go through FSoftObjectPath, so the comparison does not depend on how a path
    // without a package is printed.
    for (const FString& Mesh : MeshesOf(*Outputs[0])) EXPECT_EQ(Mesh, FSoftObjectPath(TEXT("NoPathSupplied")).ToString());
    // One warning naming the resource for each of its points.
    int32 EmptyWarnings = 0;
    int32 UnloadedWarnings = 0;
    for (const FCapturedLogMessage& Message : Capture.GetMessages(FName(TEXT("LogPCG"))))
    {
        // Counted by resource path, so ten warnings that all named the same resource would not
        // pass.
        EmptyWarnings += Message.Verbosity == ELogVerbosity::Warning && Message.Message.Contains(TEXT("/Game/ResourceTest/Empty.Empty")) ? 1 : 0;
        UnloadedWarnings += Message.Verbosity == ELogVerbosity::Warning && Message.Message.Contains(TEXT("/Game/ResourceTest/Unloaded.Unloaded")) ? 1 : 0;
    }
    EXPECT_EQ(EmptyWarnings, 5);
    EXPECT_EQ(UnloadedWarnings, 5);
}

TEST_F(FSpawnResourcesTest, WeightsWithoutAPositiveSumPlaceNothing)
{
    MakeResource(TEXT("Berry"), 2);
    // None of these has a usable sum: 0 + 0, nothing to add up, and NaN.
    const TArray<TPair<FString, TArray<TPair<FString, double>>>> Cases = {
        {TEXT("zero weights"), {{TEXT("/Game/ResourceTest/Berry.Berry"), 0.0}, {TEXT("/Game/ResourceTest/Berry.Berry"), 0.0}}},
        {TEXT("no entries"), {}},
        {TEXT("not a number"), {{TEXT("/Game/ResourceTest/Berry.Berry"), std::numeric_limits<double>::quiet_NaN()}}},
    };
    for (const TPair<FString, TArray<TPair<FString, double>>>& Case : Cases)
    {
        FLogCapture Capture;
        const TArray<const UPCGPointData*> Outputs = Spawn({MakeResourceData(Case.Value)});
        // The output is still delivered, just without points, so a set that places nothing keeps
        // its position among the outputs.
        ASSERT_EQ(Outputs.Num(), 1) << *Case.Key;
        EXPECT_EQ(Outputs[0]->GetNumPoints(), 0) << *Case.Key;
        // One message for the whole set, unlike the warning per point for a resource without
        // meshes.
        EXPECT_EQ(Capture.GetMessages(FName(TEXT("LogPCG"))).Num(), 1) << *Case.Key;
        EXPECT_TRUE(Capture.Contains(TEXT("no resources are placed"), ELogVerbosity::Warning)) << *Case.Key;
    }
}
}
