/*
 * Runs the assembly spawner on origins and a weighted list of assembly assets, and checks which
 * assembly lands on which origin and how its points are placed. Each test builds small in-memory
 * assets, names them by path in an attribute set, and reads the three output pins back through one
 * helper. A "Kind" number written on the assembly points travels to the outputs, so counting kinds
 * shows which asset a point came from. The last test covers the shuffle of point transforms by
 * itself, without the node.
 */
#include "Logging/LogCapture.h"
#include "Metadata/PCGMetadata.h"
#include "PCG/RZ_PCGAssemblyArraySpawner.h"
#include "PCG/RZ_PCGHelperFunctions.h"
#include "PCGDataAsset.h"
#include "PCGNodeTestFixture.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>

namespace
{
const FName KindAttribute(TEXT("Kind"));

class FAssemblyArraySpawnerTest : public FPCGNodeTest
{
protected:
    void SetUp() override { Settings = MakeSettings<URz_PCGAssemblyArraySpawner>(); }

    // An assembly of Points (each with a "Kind" value, the first one Kind × 100) and Wildcards.
    FString MakeAssembly(const FString& Name, int32 Kind, const TArray<FPCGPoint>& Points, const TArray<FPCGPoint>& WildcardPoints)
    {
        // The name serves for both the package and the object, so it has to differ between
        // assemblies. Entries refer to the asset only through the path text returned at the end.
        UPCGDataAsset* Asset = Keep(NewObject<UPCGDataAsset>(CreatePackage(*(TEXT("/Game/AssemblyTest/") + Name)), FName(*Name)));
        UPCGPointData* Arrangement = MakeData(Points);
        UPCGMetadata* Metadata = Arrangement->MutableMetadata();
        // The default of -1 is no kind the tests use, so an output point that lost its metadata
        // entry would be counted under -1 and break the comparison.
        FPCGMetadataAttribute<int32>* KindValues = Metadata->CreateAttribute<int32>(KindAttribute, -1);
        int32 Index = 0;
        // The first point gets the hundredfold value because it is the one expected on the base
        // mesh pin. With Kind 4 it carries 400 and the later points carry 4, so the counts also
        // show whether a point went to the right pin.
        for (FPCGPoint& Point : Arrangement->GetMutablePoints()) KindValues->SetValue(Point.MetadataEntry = Metadata->AddEntry(), Index++ == 0 ? Kind * 100 : Kind);
        // The arrangement goes in first and is the only one with a tag; the wildcards follow
        // without one. The stamping test later looks for this tag on the output.
        Asset->Data.Add(Arrangement, NAME_None, {TEXT("Assembly")});
        Asset->Data.Add(MakeData(WildcardPoints), NAME_None);
        return FSoftObjectPath(Asset).ToString();
    }

    UPCGParamData* MakeEntries(const TArray<TPair<FString, double>>& Entries)
    {
        UPCGParamData* Data = Keep(NewObject<UPCGParamData>(GetTransientPackage()));
        UPCGMetadata* Metadata = Data->MutableMetadata();
        FPCGMetadataAttribute<FString>* Path = Metadata->CreateAttribute<FString>(FName(TEXT("PCGDataAsset")), FString());
        FPCGMetadataAttribute<double>* Weight = Metadata->CreateAttribute<double>(FName(TEXT("Weight")), 0.0);
        for (const TPair<FString, double>& Entry : Entries)
        {
            const int64 Key = Metadata->AddEntry();
            Path->SetValue(Key, Entry.Key);
            Weight->SetValue(Key, Entry.Value);
        }
        return Data;
    }

    UPCGPointData* MakeOrigins(int32 Num)
    {
        TArray<FPCGPoint> Points;
        for (int32 Index = 0; Index < Num; ++Index) Points.Add(PCGTestPointAt(1000.0 * Index, 37.0 * Index, 0.0));
        return MakeData(Points);
    }

    struct FOutputs
    {
        const UPCGPointData* Base = nullptr;
        const UPCGPointData* Rest = nullptr;
        const UPCGPointData* Wildcards = nullptr;
    };

    // Passing null leaves that pin without any data, which is different from passing an empty set.
    // The context is kept in the fixture so that a test can still read tags and raw outputs
    // afterwards; the next call replaces it, so results should be read before running again.
    FOutputs RunSpawner(const UPCGData* Origins, const UPCGData* Entries)
    {
        TArray<TPair<FName, const UPCGData*>> Inputs;
        if (Origins) Inputs.Add({FName(TEXT("OriginPoints")), Origins});
        if (Entries) Inputs.Add({FName(TEXT("AssemblyData")), Entries});
        Context = Settings->GetElement()->CreateContext();
        Context->Settings = Settings;
        for (const auto& Input : Inputs) Context->InputData.Add(Input.Value, Input.Key);
        // Execute must report that it is done on its first call, as nothing here calls it a second
        // time.
        EXPECT_TRUE(Settings->GetElement()->Execute(Context.get()));
        FOutputs Outputs;
        // Gives null both when the pin has no data and when it has several items, so a non-null
        // result also proves that there was exactly one point data.
        auto Single = [this](const TCHAR* Pin) -> const UPCGPointData* {
            const TArray<FPCGTaggedData> Items = Context->OutputData.GetInputsByPin(FName(Pin));
            return Items.Num() == 1 ? Cast<UPCGPointData>(Items[0].Data) : nullptr;
        };
        Outputs.Base = Single(TEXT("BaseMeshPoints"));
        Outputs.Rest = Single(TEXT("ResultingAssemblyPoints"));
        Outputs.Wildcards = Single(TEXT("WildcardPoints"));
        return Outputs;
    }

    static std::map<int32, int32> CountKinds(const UPCGPointData& Data)
    {
        std::map<int32, int32> Counts;
        // The attribute must exist even when the data has no points; a run that places nothing
        // still has to output the "Kind" column.
        const FPCGMetadataAttribute<int32>* Kind = Data.ConstMetadata()->GetConstTypedAttribute<int32>(KindAttribute);
        EXPECT_NE(Kind, nullptr);
        if (!Kind) return Counts;
        for (const FPCGPoint& Point : Data.GetPoints()) ++Counts[Kind->GetValueFromItemKey(Point.MetadataEntry)];
        return Counts;
    }

    URz_PCGAssemblyArraySpawner* Settings = nullptr;
};

TEST_F(FAssemblyArraySpawnerTest, OriginsAreSharedByWeight)
{
    // Each assembly has two points, one base and one other. That is why the base and the rest pins
    // must both hold as many points as there are origins.
    const FString A = MakeAssembly(TEXT("WeightA"), 1, PCGTestPointsAt({FVector(0, 0, 0), FVector(10, 0, 0)}), {});
    const FString B = MakeAssembly(TEXT("WeightB"), 2, PCGTestPointsAt({FVector(0, 0, 0), FVector(0, 10, 0)}), {});
    const FString C = MakeAssembly(TEXT("WeightC"), 3, PCGTestPointsAt({FVector(0, 0, 0), FVector(0, 0, 10)}), {});
    struct FCase
    {
        const char* Name;
        TArray<TPair<FString, double>> Entries;
        int32 Origins;
        // Base meshes per kind at least (and exactly, when AtLeast is false).
        std::map<int32, int32> Expected;
        bool AtLeast;
    };
    // Shares are origins times weight over the sum. With weights 1 and 3 and ten origins they are
    // 2.5 and 7.5, which round to the even neighbours 2 and 8 and use up all ten. With three equal
    // weights each share is 3.33, rounded to 3, so one origin is left and any of the three kinds
    // may have 4; only the minimum is checked there.
    const FCase Cases[] = {
        {"ties round to even", {{A, 1.0}, {B, 3.0}}, 10, {{100, 2}, {200, 8}}, false},
        {"rounding leaves one origin for a drawn entry", {{A, 1.0}, {B, 1.0}, {C, 1.0}}, 10, {{100, 3}, {200, 3}, {300, 3}}, true},
        {"a negative weight places nothing", {{A, 3.0}, {B, -1.0}}, 4, {{100, 4}}, false},
        {"no origins", {{A, 1.0}}, 0, {}, false},
    };
    for (const FCase& Case : Cases)
    {
        const FOutputs Outputs = RunSpawner(MakeOrigins(Case.Origins), MakeEntries(Case.Entries));
        ASSERT_NE(Outputs.Base, nullptr) << Case.Name;
        ASSERT_NE(Outputs.Rest, nullptr) << Case.Name;
        EXPECT_EQ(Outputs.Base->GetNumPoints(), Case.Origins) << Case.Name;
        EXPECT_EQ(Outputs.Rest->GetNumPoints(), Case.Origins) << Case.Name << ": one more point per instance";
        const std::map<int32, int32> Counts = CountKinds(*Outputs.Base);
        if (Case.AtLeast)
        {
            // A kind that was never placed makes at() throw, which fails the test as well.
            for (const auto& [Kind, Count] : Case.Expected) EXPECT_GE(Counts.at(Kind), Count) << Case.Name;
        }
        else
        {
            EXPECT_EQ(Counts, Case.Expected) << Case.Name;
        }
        // Every instance sits on its own origin.
        std::vector<double> Xs;
        // Origins lie 1000 apart in X and every base point sits at its assembly's zero, so X alone
        // identifies the origin. After sorting, two equal neighbours would mean that an origin was
        // used twice.
        for (const FPCGPoint& Point : Outputs.Base->GetPoints()) Xs.push_back(Point.GetLocation().X);
        std::sort(Xs.begin(), Xs.end());
        EXPECT_EQ(std::adjacent_find(Xs.begin(), Xs.end()), Xs.end()) << Case.Name;
    }
}

TEST_F(FAssemblyArraySpawnerTest, StampsPointsOntoTheirOrigin)
{
    // The offset (10, 0, 5) turned by 90 degrees of yaw becomes (0, 10, 5), which puts the point
    // at (100, 210, 305). Had the origin's scale of 2 been applied to the offset, it would be at
    // (100, 220, 310). The zero scale is read as 1 and then multiplied by the origin's 2.
    FPCGPoint Second = PCGTestPointAt(10.0, 0.0, 5.0);
    Second.Transform.SetScale3D(FVector(0.0, 0.0, 0.0));
    Second.Density = 0.25f;
    // Turned by the same yaw, (0, 20, 0) becomes (-20, 0, 0), hence X = 80 below. The uneven scale
    // (1, 3, 1) shows that scales are multiplied per axis, giving (2, 6, 2).
    FPCGPoint Wildcard = PCGTestPointAt(0.0, 20.0, 0.0);
    Wildcard.Transform.SetScale3D(FVector(1.0, 3.0, 1.0));
    const FString Path = MakeAssembly(TEXT("Stamp"), 4, {PCGTestPointAt(0.0, 0.0, 0.0), Second}, {Wildcard});

    FPCGPoint Origin = PCGTestPointAt(100.0, 200.0, 300.0);
    Origin.Transform.SetRotation(FRotator(0.0, 90.0, 0.0).Quaternion());
    Origin.Transform.SetScale3D(FVector(2.0, 2.0, 2.0));
    const FOutputs Outputs = RunSpawner(MakeData({Origin}), MakeEntries({{Path, 1.0}}));
    ASSERT_NE(Outputs.Base, nullptr);
    ASSERT_NE(Outputs.Rest, nullptr);
    ASSERT_NE(Outputs.Wildcards, nullptr);
    ASSERT_EQ(Outputs.Base->GetNumPoints(), 1);
    ASSERT_EQ(Outputs.Rest->GetNumPoints(), 1);
    ASSERT_EQ(Outputs.Wildcards->GetNumPoints(), 1);

    const FPCGPoint& Base = Outputs.Base->GetPoints()[0];
    EXPECT_TRUE(Base.GetLocation().Equals(FVector(100.0, 200.0, 300.0), 1e-6));
    EXPECT_EQ(CountKinds(*Outputs.Base), (std::map<int32, int32>{{400, 1}}));

    // Turned by the origin's yaw but not pushed out by its scale; a zero scale counts as one.
    const FPCGPoint& Placed = Outputs.Rest->GetPoints()[0];
    EXPECT_TRUE(Placed.GetLocation().Equals(FVector(100.0, 210.0, 305.0), 1e-6)) << *Placed.GetLocation().ToString();
    EXPECT_TRUE(Placed.Transform.GetScale3D().Equals(FVector(2.0, 2.0, 2.0), 1e-9));
    EXPECT_NEAR(Placed.Transform.Rotator().Yaw, 90.0, 1e-6);
    EXPECT_FLOAT_EQ(Placed.Density, 0.25f);
    // The seed comes from the final position, not from the assembly point or the origin, so equal
    // assemblies on different origins get seeds of their own.
    EXPECT_EQ(Placed.Seed, RZAssemblySpawner::SeedFromPosition(FVector(100.0, 210.0, 305.0)));
    EXPECT_EQ(CountKinds(*Outputs.Rest), (std::map<int32, int32>{{4, 1}}));

    const FPCGPoint& PlacedWildcard = Outputs.Wildcards->GetPoints()[0];
    EXPECT_TRUE(PlacedWildcard.GetLocation().Equals(FVector(80.0, 200.0, 300.0), 1e-6)) << *PlacedWildcard.GetLocation().ToString();
    EXPECT_TRUE(PlacedWildcard.Transform.GetScale3D().Equals(FVector(2.0, 6.0, 2.0), 1e-9));
    EXPECT_GE(PlacedWildcard.MetadataEntry, 0);

    // The arrangement's tags go with its points.
    EXPECT_TRUE(Context->OutputData.GetInputsByPin(FName(TEXT("ResultingAssemblyPoints")))[0].Tags.Contains(TEXT("Assembly")));
}

TEST_F(FAssemblyArraySpawnerTest, SeedFromPositionWrapsAndTruncates)
{
    struct FCase
    {
        FVector Position;
        int32 Expected;
    };
    // Each axis is cut to an integer, multiplied, and added to a constant; the three results are
    // joined by XOR. In the second case 1.9 becomes 1 and -0.9 becomes 0, where rounding down
    // would give -1. In the third case X = -1 is written as a subtraction from 0u, because the
    // expected values rely on unsigned wrap-around; the same sum in signed integers could
    // overflow, which C++ leaves undefined.
    const FCase Cases[] = {
        {FVector(0, 0, 0), static_cast<int32>(907633515u ^ 453816763u ^ 453816743u)},
        {FVector(1.9, -0.9, 0), static_cast<int32>((196314165u + 907633515u) ^ 453816763u ^ 453816743u)},
        {FVector(-1, 2, 3), static_cast<int32>((0u - 196314165u + 907633515u) ^ (2u * 73148459u + 453816763u) ^ (3u * 34731343u + 453816743u))},
    };
    for (const FCase& Case : Cases) EXPECT_EQ(RZAssemblySpawner::SeedFromPosition(Case.Position), Case.Expected) << *Case.Position.ToString();
}

TEST_F(FAssemblyArraySpawnerTest, EntriesWithoutAPositiveSumPlaceNothing)
{
    const FString A = MakeAssembly(TEXT("Empty"), 1, PCGTestPointsAt({FVector(0, 0, 0)}), {});
    // The sum has to be finite as well as above zero: one infinite weight spoils the whole list,
    // even next to a normal one. The zero case has two entries, so it is the sum that counts and
    // not the length of the list.
    const TPair<const char*, TArray<TPair<FString, double>>> Cases[] = {
        {"no entries", {}},
        {"weights summing to zero", {{A, 0.0}, {A, 0.0}}},
        {"a weight that is not a number", {{A, std::numeric_limits<double>::quiet_NaN()}}},
        {"an infinite weight", {{A, std::numeric_limits<double>::infinity()}, {A, 1.0}}},
    };
    for (const auto& Case : Cases)
    {
        FLogCapture Capture;
        const FOutputs Outputs = RunSpawner(MakeOrigins(5), MakeEntries(Case.Value));
        ASSERT_NE(Outputs.Base, nullptr) << Case.Key;
        // The pins still carry point data here, only without points, and the single warning is the
        // one log line allowed.
        EXPECT_EQ(Outputs.Base->GetNumPoints(), 0) << Case.Key;
        EXPECT_EQ(Outputs.Rest->GetNumPoints(), 0) << Case.Key;
        EXPECT_EQ(Outputs.Wildcards->GetNumPoints(), 0) << Case.Key;
        EXPECT_EQ(Capture.GetMessages(FName(TEXT("LogPCG"))).Num(), 1) << Case.Key;
        EXPECT_TRUE(Capture.Contains(TEXT("no assemblies are placed"), ELogVerbosity::Warning)) << Case.Key;
    }
}

TEST_F(FAssemblyArraySpawnerTest, MissingEntriesAreAnErrorAndUnknownAssembliesUseNoOrigins)
{
    {
        FLogCapture Capture;
        // With no data on the assembly pin the node outputs nothing at all, unlike an empty list
        // of entries, which gives empty point data and a warning.
        RunSpawner(MakeOrigins(3), nullptr);
        EXPECT_TRUE(Context->OutputData.TaggedData.IsEmpty());
        EXPECT_TRUE(Capture.Contains(TEXT("An assembly property is empty."), ELogVerbosity::Error));
    }
    // An entry that names no loaded assembly places nothing and leaves its origins to the others.
    const FString Real = MakeAssembly(TEXT("Real"), 5, PCGTestPointsAt({FVector(0, 0, 0), FVector(1, 0, 0)}), {});
    UPCGDataAsset* Bare = Keep(NewObject<UPCGDataAsset>(CreatePackage(TEXT("/Game/AssemblyTest/Bare")), FName(TEXT("Bare"))));
    // Three equal weights over four origins make a share of 1.33, rounded to 1 each, with one
    // origin left over. One path leads to no object and another to an asset holding no data. Every
    // placed base point must therefore be of kind 500, and there is at least one; the exact number
    // is left open.
    const FOutputs Outputs = RunSpawner(MakeOrigins(4), MakeEntries({{TEXT("/Game/Nowhere/Gone.Gone"), 1.0}, {Real, 1.0}, {FSoftObjectPath(Bare).ToString(), 1.0}}));
    ASSERT_NE(Outputs.Base, nullptr);
    EXPECT_EQ(CountKinds(*Outputs.Base).at(500), Outputs.Base->GetNumPoints());
    EXPECT_GE(Outputs.Base->GetNumPoints(), 1);
    std::vector<double> Xs;
    for (const FPCGPoint& Point : Outputs.Base->GetPoints()) Xs.push_back(Point.GetLocation().X);
    std::sort(Xs.begin(), Xs.end());
    EXPECT_EQ(std::adjacent_find(Xs.begin(), Xs.end()), Xs.end());
}

TEST(AssemblyShuffle, MovesOnlyTransformsAndIsStable)
{
    TArray<FPCGPoint> Points;
    for (int32 Index = 0; Index < 50; ++Index)
    {
        FPCGPoint& Point = Points.Add_GetRef(PCGTestPointAt(113.0 * Index, 7.0 * Index, 0.0));
        // The density records the original index, so it reveals whether anything besides the
        // transform moved along.
        Point.Density = static_cast<float>(Index);
    }
    TArray<FPCGPoint> Shuffled = Points;
    URZ_PCGHelperFunctions::ShufflePointTransforms(Shuffled);
    TArray<FPCGPoint> Again = Points;
    // Shuffling a second copy of the same input must give exactly the same places, hence the
    // tolerance of zero in the comparison.
    URZ_PCGHelperFunctions::ShufflePointTransforms(Again);
    std::vector<double> Before, After;
    int32 Moved = 0;
    for (int32 Index = 0; Index < Points.Num(); ++Index)
    {
        EXPECT_EQ(Shuffled[Index].Density, Points[Index].Density);
        EXPECT_TRUE(Shuffled[Index].GetLocation().Equals(Again[Index].GetLocation(), 0.0));
        // Without counting moved points, a shuffle that did nothing would pass all the other
        // checks.
        Moved += Shuffled[Index].GetLocation().Equals(Points[Index].GetLocation(), 0.0) ? 0 : 1;
        Before.push_back(Points[Index].GetLocation().X);
        After.push_back(Shuffled[Index].GetLocation().X);
    }
    std::sort(Before.begin(), Before.end());
    std::sort(After.begin(), After.end());
    // The X values are all different (113 times the index), so equal sorted lists mean that no
    // place was lost or used twice.
    EXPECT_EQ(Before, After);
    EXPECT_GT(Moved, 0);
}
}
