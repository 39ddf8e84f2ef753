// The world's generation graph of the content folder, and the nodes that write its constant inputs.

#include "Components/InstancedStaticMeshComponent.h"
#include "Engine/StaticMesh.h"
#include "Engine/World.h"
#include "Logging/LogCapture.h"
#include "Metadata/PCGMetadata.h"
#include "Misc/Crc.h"
#include "Engine/LevelStreamingDynamic.h"
#include "Elements/PCGVoxelStampSpawner.h"
#include "PCG/TarnwickContentPCGVolume.h"
#include "PCG/TarnwickPCGSpawnLevelInstance.h"
#include "PCG/TarnwickPCGSettingsDataNodes.h"
#include "PCGComponent.h"
#include "PCGContext.h"
#include "PCGData.h"
#include "PCGGraph.h"
#include "PCGManagedResource.h"
#include "PCGPoint.h"
#include "PCGVolume.h"
#include "RZ_SpatialLoadingSubsystem.h"
#include "RZ_SpatialPointsWorldSubsystem.h"
#include "UObject/Package.h"
#include "UObject/SoftObjectPath.h"
#include "VoxelAssets.h"
#include "VoxelStampComponent.h"
#include "GeneratedMapTestFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace
{
// Builds one column as the settings nodes take it: the values are text, one string per entry, and
// are read as the given type only when BuildAttributeSet runs.
FTarnwickPCGSettingsAttribute SettingsColumn(const TCHAR* Name, EPCGMetadataTypes Type, TArray<FString> Values)
{
    FTarnwickPCGSettingsAttribute Column;
    Column.Name = FName(Name);
    Column.Type = Type;
    Column.Values = MoveTemp(Values);
    return Column;
}
}

TEST(TarnwickPCGSettingsData, ColumnsOfEveryTypeReadTheirValues)
{
    // Every column has two values, which makes two entries; value n of a column is read back under
    // item key n. Spaces around a number are accepted, and a comma separates components in the
    // vector columns while it stays part of the text in a string column.
    const TArray<FTarnwickPCGSettingsAttribute> Columns{
        SettingsColumn(TEXT("F"), EPCGMetadataTypes::Float, {TEXT("3"), TEXT(" -0.25 ")}),
        SettingsColumn(TEXT("D"), EPCGMetadataTypes::Double, {TEXT("1e10"), TEXT("0.5")}),
        SettingsColumn(TEXT("I"), EPCGMetadataTypes::Integer32, {TEXT("-2147483648"), TEXT("7")}),
        SettingsColumn(TEXT("L"), EPCGMetadataTypes::Integer64, {TEXT("9007199254740993"), TEXT("0")}),
        SettingsColumn(TEXT("B"), EPCGMetadataTypes::Boolean, {TEXT("true"), TEXT("false")}),
        SettingsColumn(TEXT("S"), EPCGMetadataTypes::String, {TEXT("a, b"), TEXT("")}),
        SettingsColumn(TEXT("N"), EPCGMetadataTypes::Name, {TEXT("Oak"), TEXT("Pine")}),
        SettingsColumn(TEXT("P"), EPCGMetadataTypes::SoftObjectPath, {TEXT("/Game/A/B.B"), TEXT("/Game/C.C")}),
        SettingsColumn(TEXT("V2"), EPCGMetadataTypes::Vector2, {TEXT("1, 2"), TEXT("-3,4.5")}),
        SettingsColumn(TEXT("V"), EPCGMetadataTypes::Vector, {TEXT("1000, 2000, 0"), TEXT("1,2,3")}),
    };
    UPCGMetadata* Metadata = NewObject<UPCGMetadata>(GetTransientPackage());
    FString Error;
    // The lookups below use the attributes without a null check, so a failed build has to stop the
    // test here.
    ASSERT_TRUE(TarnwickPCGSettingsData::BuildAttributeSet(Columns, *Metadata, Error)) << *Error;
    ASSERT_EQ(Metadata->GetNumEntries(), 2);
    EXPECT_EQ(Metadata->GetConstTypedAttribute<float>(FName(TEXT("F")))->GetValueFromItemKey(1), -0.25f);
    EXPECT_EQ(Metadata->GetConstTypedAttribute<double>(FName(TEXT("D")))->GetValueFromItemKey(0), 1e10);
    EXPECT_EQ(Metadata->GetConstTypedAttribute<int32>(FName(TEXT("I")))->GetValueFromItemKey(0), std::numeric_limits<int32>::min());
    // This is 2^53 + 1, the first whole number a double cannot hold; read by way of a double it
    // would come back as 9007199254740992.
    EXPECT_EQ(Metadata->GetConstTypedAttribute<int64>(FName(TEXT("L")))->GetValueFromItemKey(0), 9007199254740993LL) << "whole 64-bit integers, not doubles";
    EXPECT_TRUE(Metadata->GetConstTypedAttribute<bool>(FName(TEXT("B")))->GetValueFromItemKey(0));
    EXPECT_FALSE(Metadata->GetConstTypedAttribute<bool>(FName(TEXT("B")))->GetValueFromItemKey(1));
    EXPECT_EQ(Metadata->GetConstTypedAttribute<FString>(FName(TEXT("S")))->GetValueFromItemKey(0), FString(TEXT("a, b")));
    EXPECT_EQ(Metadata->GetConstTypedAttribute<FName>(FName(TEXT("N")))->GetValueFromItemKey(1), FName(TEXT("Pine")));
    EXPECT_EQ(Metadata->GetConstTypedAttribute<FSoftObjectPath>(FName(TEXT("P")))->GetValueFromItemKey(0), FSoftObjectPath(TEXT("/Game/A/B.B")));
    EXPECT_EQ(Metadata->GetConstTypedAttribute<FVector2D>(FName(TEXT("V2")))->GetValueFromItemKey(1), FVector2D(-3.0, 4.5));
    EXPECT_EQ(Metadata->GetConstTypedAttribute<FVector>(FName(TEXT("V")))->GetValueFromItemKey(0), FVector(1000.0, 2000.0, 0.0));
}

// A refused set has to meet three conditions: the call returns false, the error names the column
// and where it applies the zero-based index of the value, and no entry is left in the metadata.
TEST(TarnwickPCGSettingsData, ColumnsThatCannotBeMadeAreRefusedWithTheirName)
{
    struct FCase
    {
        const char* What;
        TArray<FTarnwickPCGSettingsAttribute> Columns;
        const TCHAR* ErrorPart;
    };
    // Several values sit just past a limit: 1e39 is finite as a double but above the largest float
    // of about 3.4e38, and 2147483648 is one more than the largest int32. In the "nan" case the
    // first value is good, so the error has to name value 1.
    const FCase Cases[] = {
        {"a float with trailing text", {SettingsColumn(TEXT("Weight"), EPCGMetadataTypes::Float, {TEXT("3x")})}, TEXT("'Weight' value 0 ('3x')")},
        {"a float past single precision", {SettingsColumn(TEXT("Weight"), EPCGMetadataTypes::Float, {TEXT("1e39")})}, TEXT("'Weight' value 0")},
        {"a number that is not finite", {SettingsColumn(TEXT("D"), EPCGMetadataTypes::Double, {TEXT("1"), TEXT("nan")})}, TEXT("'D' value 1 ('nan')")},
        {"an int32 out of range", {SettingsColumn(TEXT("Amount"), EPCGMetadataTypes::Integer32, {TEXT("2147483648")})}, TEXT("'Amount' value 0")},
        {"an integer with a fraction", {SettingsColumn(TEXT("Amount"), EPCGMetadataTypes::Integer32, {TEXT("2.5")})}, TEXT("'Amount' value 0")},
        {"an empty number", {SettingsColumn(TEXT("Amount"), EPCGMetadataTypes::Integer64, {TEXT(" ")})}, TEXT("'Amount' value 0")},
        {"a boolean other than true or false", {SettingsColumn(TEXT("On"), EPCGMetadataTypes::Boolean, {TEXT("yes")})}, TEXT("'On' value 0 ('yes')")},
        {"a vector with two components", {SettingsColumn(TEXT("At"), EPCGMetadataTypes::Vector, {TEXT("1, 2")})}, TEXT("'At' value 0")},
        {"a vector component that is no number", {SettingsColumn(TEXT("At"), EPCGMetadataTypes::Vector2, {TEXT("1, b")})}, TEXT("'At' value 0")},
        {"an empty path", {SettingsColumn(TEXT("Resource"), EPCGMetadataTypes::SoftObjectPath, {TEXT("")})}, TEXT("'Resource' value 0")},
        {"a type a column cannot hold", {SettingsColumn(TEXT("Q"), EPCGMetadataTypes::Quaternion, {TEXT("0,0,0,1")})}, TEXT("'Q' has a type")},
        {"no name", {SettingsColumn(TEXT(""), EPCGMetadataTypes::String, {TEXT("x")})}, TEXT("An attribute has no name")},
        {"a name given twice",
         {SettingsColumn(TEXT("Resource"), EPCGMetadataTypes::String, {TEXT("x")}), SettingsColumn(TEXT("Resource"), EPCGMetadataTypes::Float, {TEXT("1")})},
         TEXT("'Resource' is given twice")},
        {"columns of unlike lengths",
         {SettingsColumn(TEXT("Resource"), EPCGMetadataTypes::String, {TEXT("x"), TEXT("y")}), SettingsColumn(TEXT("Weight"), EPCGMetadataTypes::Float, {TEXT("1")})},
         TEXT("'Weight' has 1 values where the attributes before it have 2")},
    };
    for (const FCase& Case : Cases)
    {
        // New metadata for each case, so that the entry count checked below cannot come from an
        // earlier one.
        UPCGMetadata* Metadata = NewObject<UPCGMetadata>(GetTransientPackage());
        FString Error;
        EXPECT_FALSE(TarnwickPCGSettingsData::BuildAttributeSet(Case.Columns, *Metadata, Error)) << Case.What;
        EXPECT_TRUE(Error.Contains(Case.ErrorPart)) << Case.What << ": " << *Error;
        EXPECT_EQ(Metadata->GetNumEntries(), 0) << Case.What;
    }
}

namespace
{
// One generated point: where it is and what it carries.
using FPlacedPoint = std::tuple<double, double, double, std::string>;
// The graph's outputs by kind ("Stamps", "Resources", "Trunks", "Trees" (the branches around the
// trunks), "River", "Locations"), point by point.
using FGraphPlacement = std::map<std::string, std::vector<FPlacedPoint>>;

// What one generation placed: its points, and the mesh instances made of them.
struct FGeneration
{
    // Points keep the order in which the outputs and their points were read, so two placements are
    // equal only if the order matches too.
    FGraphPlacement Points;
    // Instances per mesh path.
    std::map<std::string, int32> Instances;
    // Over every instanced component in order: its mesh path and each instance's world transform.
    uint32 InstanceCrc = 0;
    // The level instances placed, by name, each with whether the loading service holds it on the
    // level instances' grid.
    std::map<std::string, bool> LevelInstances;
    // The spawn areas registered with the world's spatial points: each box's corners and its tags.
    std::vector<std::tuple<double, double, double, double, double, double, std::string>> SpawnAreas;
    // The world's spatial points before the generation, and once it was cleaned up.
    int32 SpatialPointsBefore = -1;
    // Both counts start at -1, which no count can be, so a generation that gave up early is not
    // mistaken for one that found 0 points.
    int32 SpatialPointsAfterCleanup = -1;
    // The stamps in the stepped terrain's instanced stamp component: each one's world place, its
    // "MicrobiomeMetadata" object's path and its "SizeX" and "SizeY"; and how many are left after
    // the clean-up.
    std::vector<FPlacedPoint> StepTerrainStamps;
    // Runs parallel to StepTerrainStamps: the same index is the same stamp. A size the stamp does
    // not override is stored as 0.
    std::vector<std::pair<float, float>> StepTerrainSizes;
    int32 StepTerrainStampsAfterCleanup = -1;
};

// Generate runs one whole generation and copies what it placed into plain values, so the tests can
// compare several generations after their actors are gone. The small helpers sort and count those
// values.
class FWorldGenerationGraphTest : public FGeneratedMapFixture
{
protected:
    // Generates the content's world graph on a world of the seed, with the map's biomes and volume.
    FGeneration Generate(int32 Seed)
    {
        const auto [VoxelWorld, StepTerrain, StampComponent, Volume] = SpawnGeneratedMap(Seed);
        UPCGComponent* Component = Volume->GetPCGComponent();
        UPCGGraph* Graph = Component->GetGraph();
        EXPECT_NE(Graph, nullptr);
        if (!Graph) return {};
        // The locations placer is the graph's output; every node runs, and here every branch's end is seen.
        EXPECT_EQ(Graph->GetOutputNodeName(), FName(TEXT("PlaceLocations")));
        // This has to come before Generate. With the placer still set as the output node, the
        // stamps, resources, trees and river would not appear in the output read below.
        Graph->SetOutputNode(FName());
        URZ_SpatialPointsWorldSubsystem* SpatialPoints = URZ_SpatialPointsWorldSubsystem::Get(World);
        EXPECT_NE(SpatialPoints, nullptr);
        if (!SpatialPoints) return {};
        // Counted before the generation adds its own, as the number the clean-up has to return to.
        const int32 SpatialPointsBefore = SpatialPoints->Num();
        EXPECT_TRUE(Component->Generate());
        // The generation goes on over several frames, so the world is advanced until it reports
        // the end, at most 600 times. The loop variable hides the method of the same name, hence
        // "this->".
        for (int32 Frame = 0; Frame < 600 && !Component->IsGenerated(); ++Frame) this->Frame();
        EXPECT_TRUE(Component->IsGenerated()) << "seed " << Seed;

        FGeneration Generation;
        Generation.SpatialPointsBefore = SpatialPointsBefore;
        TArray<FRZ_SpatialPoint> Areas;
        // The box reaches 1e7 units each way from the origin, and the areas are taken from
        // whatever the world holds inside it.
        SpatialPoints->QuerySpatialPoints(FBox(FVector(-1e7), FVector(1e7)), Areas);
        for (const FRZ_SpatialPoint& Area : Areas)
        {
            const FVector Min = Area.Bounds.Min;
            const FVector Max = Area.Bounds.Max;
            Generation.SpawnAreas.emplace_back(Min.X, Min.Y, Min.Z, Max.X, Max.Y, Max.Z, Area.Tags.ToStringSimple().ToStdString());
        }
        // Sorting makes the comparison of two generations independent of the order in which the
        // query returns the areas.
        std::sort(Generation.SpawnAreas.begin(), Generation.SpawnAreas.end());
        for (const FPCGTaggedData& Item : Component->GetGeneratedGraphOutput().TaggedData)
        {
            const UPCGPointData* Points = Cast<UPCGPointData>(Item.Data);
            if (!Points) continue;
            const UPCGMetadata* Metadata = Points->ConstMetadata();
            const auto* Mesh = Metadata->GetConstTypedAttribute<FSoftObjectPath>(FName(TEXT("Mesh")));
            const auto* Stamp = Metadata->GetConstTypedAttribute<FSoftObjectPath>(FName(TEXT("MicrobiomeMetadata")));
            // The kind is worked out from the data, in this order: a "MicrobiomeMetadata"
            // attribute means stamps, a "Mesh" attribute is decided by the mesh of the first
            // point, and of the rest the default output pin means the river. An empty mesh set has
            // no first point, so it passes an empty path and is filed under "Resources".
            std::string Kind;
            if (Stamp) Kind = "Stamps";
            else if (Mesh) Kind = KindOfMesh(Points->GetNumPoints() > 0 ? Mesh->GetValueFromItemKey(Points->GetPoints()[0].MetadataEntry) : FSoftObjectPath());
            else if (Item.Pin == PCGPinConstants::DefaultOutputLabel()) Kind = "River";
            else Kind = "Locations";
            // The entry is made even when the output has no points, so a count of 1 for a kind
            // shows that such an output exists, not that it is filled.
            std::vector<FPlacedPoint>& Out = Generation.Points[Kind];
            for (const FPCGPoint& Point : Points->GetPoints())
            {
                const FVector At = Point.Transform.GetLocation();
                // The text kept with a point is its biome path or its mesh path; river and
                // location points carry neither and keep the text of an empty path.
                const FSoftObjectPath Carried = Stamp ? Stamp->GetValueFromItemKey(Point.MetadataEntry)
                                                      : Mesh ? Mesh->GetValueFromItemKey(Point.MetadataEntry) : FSoftObjectPath();
                Out.emplace_back(At.X, At.Y, At.Z, Carried.ToString().ToStdString());
            }
        }
        // The instances are not part of the graph's output. They are found through the resources
        // the component manages, of which only the instanced mesh ones pass the cast.
        for (UPCGManagedResource* Resource : Component->GetManagedResources())
        {
            const UPCGManagedISMComponent* Managed = Cast<UPCGManagedISMComponent>(Resource);
            const UInstancedStaticMeshComponent* Instances = Managed ? Managed->GetComponent() : nullptr;
            if (!Instances) continue;
            const FString MeshPath = Instances->GetStaticMesh() ? Instances->GetStaticMesh()->GetPathName() : FString();
            // Added up rather than assigned, since more than one component can show the same mesh.
            Generation.Instances[MeshPath.ToStdString()] += Instances->GetInstanceCount();
            // Each checksum is the starting value of the next, so the final number depends on
            // every mesh path and transform and also on their order.
            Generation.InstanceCrc = FCrc::StrCrc32(*MeshPath, Generation.InstanceCrc);
            FTransform Transform;
            // The call returns false for an index past the last instance, which ends the loop; the
            // last argument asks for world space.
            for (int32 Index = 0; Instances->GetInstanceTransform(Index, Transform, true); ++Index)
            {
                const FVector At = Transform.GetLocation();
                const FQuat Rotation = Transform.GetRotation();
                // Position and rotation go into the checksum, scale does not. Seven doubles in an
                // array have no padding, so the bytes hashed are exactly these values.
                const double Values[7] = {At.X, At.Y, At.Z, Rotation.X, Rotation.Y, Rotation.Z, Rotation.W};
                Generation.InstanceCrc = FCrc::MemCrc32(Values, sizeof(Values), Generation.InstanceCrc);
            }
        }
        const URZ_SpatialLoadingSubsystem* Loading = World->GetSubsystem<URZ_SpatialLoadingSubsystem>();
        const FRZ_StreamingGrid* LevelGrid = Loading ? Loading->FindGrid(FName(TEXT("PCGLevelInstances"))) : nullptr;
        for (UPCGManagedResource* Resource : Component->GetManagedResources())
        {
            const URZ_PCGManagedLevelInstances* Levels = Cast<URZ_PCGManagedLevelInstances>(Resource);
            if (!Levels) continue;
            for (const auto& [Name, Streaming] : Levels->Levels)
            {
                // A level without a handle, or a world without the grid, is still recorded, with
                // false. That way a test can tell a level that was placed but not registered from
                // one that was never placed.
                const FRZ_StreamingHandle* Handle = Levels->Handles.Find(Name);
                bool bOnGrid = false;
                if (Handle && LevelGrid)
                {
                    // The grid keeps handles per cell, so all cells are searched; one cell holding
                    // the handle is enough.
                    for (const auto& [Key, Cell] : LevelGrid->Cells) bOnGrid = bOnGrid || Cell.Handles.Contains(Handle->Handle);
                }
                Generation.LevelInstances[Name.ToString().ToStdString()] = bOnGrid;
            }
        }
        for (int32 Index = 0; Index < StampComponent->GetNumStamps(); ++Index)
        {
            // The cast is unchecked and relies on the component holding only height graph stamps.
            // The pointer does not own the stamp and is used only within this pass of the loop.
            const auto* Stamp = static_cast<const FVoxelHeightGraphStamp*>(StampComponent->GetStamp(Index).get());
            // A stamp's transform is relative to its component. In a product of transforms the
            // left one is applied first, so this goes from the stamp to the component and then to
            // the world.
            const FVector At = (Stamp->Transform * StampComponent->GetComponentTransform()).GetLocation();
            const FVoxelPinValue* Metadata = Stamp->ParameterOverrides.Find(FName(TEXT("MicrobiomeMetadata")));
            const FVoxelPinValue* SizeX = Stamp->ParameterOverrides.Find(FName(TEXT("SizeX")));
            const FVoxelPinValue* SizeY = Stamp->ParameterOverrides.Find(FName(TEXT("SizeY")));
            Generation.StepTerrainStamps.emplace_back(At.X, At.Y, At.Z,
                                                      Metadata && Metadata->Object ? Metadata->Object->GetPathName().ToStdString() : std::string());
            Generation.StepTerrainSizes.emplace_back(SizeX ? SizeX->Float : 0.0f, SizeY ? SizeY->Float : 0.0f);
        }
        // The clean-up takes away what the generation placed, so everything above has to be read
        // before it; the two counts after it show what stayed behind.
        Component->Cleanup();
        Generation.SpatialPointsAfterCleanup = SpatialPoints->Num();
        Generation.StepTerrainStampsAfterCleanup = StampComponent->GetNumStamps();
        // Each call spawns a map of its own, so this one is destroyed and a frame run before a
        // further call in the same test builds the next.
        StepTerrain->Destroy();
        Volume->Destroy();
        VoxelWorld->Destroy();
        Frame();
        return Generation;
    }

    // Sorts by asset name alone. Whatever is not listed, an empty path included, counts as a
    // resource, so a new trunk or branch mesh in the content has to be added here or its points
    // land in the wrong kind.
    static std::string KindOfMesh(const FSoftObjectPath& Mesh)
    {
        const FString Name = Mesh.GetAssetName();
        if (Name == TEXT("SM_FallenBranch")) return "Trees";
        if (Name == TEXT("SM_Oak") || Name == TEXT("SM_Pine")) return "Trunks";
        return "Resources";
    }

    static int32 Total(const std::map<std::string, int32>& Instances)
    {
        int32 Sum = 0;
        for (const auto& [Mesh, Count] : Instances) Sum += Count;
        return Sum;
    }

    // Repeated paths collapse into one, which lets a test name exactly the biomes or meshes that
    // may occur.
    static std::set<std::string> CarriedBy(const std::vector<FPlacedPoint>& Points)
    {
        std::set<std::string> Carried;
        for (const FPlacedPoint& Point : Points) Carried.insert(std::get<3>(Point));
        return Carried;
    }
};
}

TEST_F(FWorldGenerationGraphTest, OneSeedPlacesTheSameStampsResourcesTreesAndRiverAndAnotherSeedOthers)
{
    // The first two runs share a seed and are separate generations, each on its own map, so equal
    // results cannot come from reading the same one twice.
    const FGeneration FirstGeneration = Generate(1234);
    const FGeneration AgainGeneration = Generate(1234);
    const FGeneration OtherGeneration = Generate(98765);
    const FGraphPlacement& First = FirstGeneration.Points;
    const FGraphPlacement& Again = AgainGeneration.Points;
    const FGraphPlacement& Other = OtherGeneration.Points;

    // The content's microbiomes: 3 forest, 2 meadow and 2 highland stamps, each naming its biome.
    ASSERT_EQ(First.count("Stamps"), 1u);
    EXPECT_EQ(First.at("Stamps").size(), 7u);
    EXPECT_EQ(CarriedBy(First.at("Stamps")),
              (std::set<std::string>{"/Game/Biomes/Forest.Forest", "/Game/Biomes/Highlands.Highlands", "/Game/Biomes/Meadow.Meadow"}));
    ASSERT_EQ(First.count("Resources"), 1u);
    EXPECT_GT(First.at("Resources").size(), 50u);
    EXPECT_EQ(CarriedBy(First.at("Resources")), (std::set<std::string>{"/Game/PCG/Meshes/SM_BerryBush.SM_BerryBush", "/Game/PCG/Meshes/SM_Boulder.SM_Boulder"}));
    ASSERT_EQ(First.count("Trees"), 1u);
    EXPECT_GT(First.at("Trees").size(), 30u);
    EXPECT_EQ(First.at("Trees").size() % 3, 0u) << "three branches around every trunk";
    EXPECT_EQ(CarriedBy(First.at("Trees")), (std::set<std::string>{"/Game/PCG/Meshes/SM_FallenBranch.SM_FallenBranch"}));
    ASSERT_EQ(First.count("River"), 1u);
    // Two points are the least that give the loop below a pair to compare.
    EXPECT_GE(First.at("River").size(), 2u);
    const std::vector<FPlacedPoint>& River = First.at("River");
    for (size_t Index = 1; Index < River.size(); ++Index)
    {
        // Points are in flow order, so each may be at most as high as the one before it; the small
        // allowance covers rounding, and level stretches pass.
        EXPECT_LE(std::get<2>(River[Index]), std::get<2>(River[Index - 1]) + 1e-3) << "the river never flows uphill, point " << Index;
    }
    EXPECT_EQ(First.count("Locations"), 1u);

    // Compares the whole map, so trunks and locations are covered here although they are left out
    // of the list for the other seed below.
    EXPECT_EQ(First, Again) << "the same seed places the same points";
    for (const char* Kind : {"Stamps", "Resources", "Trees", "River"})
    {
        // "at" throws for a kind that is not there, so a missing one ends the test here with its
        // name.
        ASSERT_EQ(Other.count(Kind), 1u) << Kind;
        EXPECT_NE(First.at(Kind), Other.at(Kind)) << Kind << " do not change with the seed";
    }
}

TEST_F(FWorldGenerationGraphTest, TheBiomeStampsBecomeTheSteppedTerrainsStampsAndGoWithTheCleanup)
{
    const FGeneration Generation = Generate(1234);
    ASSERT_EQ(Generation.Points.count("Stamps"), 1u);
    const std::vector<FPlacedPoint>& Points = Generation.Points.at("Stamps");
    ASSERT_EQ(Points.size(), 7u);
    // One stamp per stamp point, in their order, where the point stands and naming its biome.
    ASSERT_EQ(Generation.StepTerrainStamps.size(), Points.size());
    for (size_t Index = 0; Index < Points.size(); ++Index)
    {
        const auto& [X, Y, Z, Biome] = Generation.StepTerrainStamps[Index];
        EXPECT_NEAR(X, std::get<0>(Points[Index]), 1e-6) << Index;
        EXPECT_NEAR(Y, std::get<1>(Points[Index]), 1e-6) << Index;
        EXPECT_NEAR(Z, std::get<2>(Points[Index]), 1e-6) << Index;
        EXPECT_EQ(Biome, std::get<3>(Points[Index])) << Index << ": the metadata object of the point's path";
        // The content's sizes lie between 6000 and 16000 and are whole numbers.
        const auto [SizeX, SizeY] = Generation.StepTerrainSizes[Index];
        // A stamp without a size override was recorded with 0 and fails this lower bound.
        EXPECT_GE(SizeX, 6000.0f) << Index;
        EXPECT_LE(SizeX, 16000.0f) << Index;
        EXPECT_GE(SizeY, 6000.0f) << Index;
        EXPECT_LE(SizeY, 16000.0f) << Index;
        // Going through an integer cuts off any fraction: 7200 comes back as 7200, while 7200.5
        // would come back as 7200 and differ.
        EXPECT_EQ(SizeX, static_cast<float>(static_cast<int32>(SizeX))) << Index;
    }
    // The count starts at -1, so 0 shows that the component was really asked after the clean-up.
    EXPECT_EQ(Generation.StepTerrainStampsAfterCleanup, 0);
}

// Looks only at the graph file and generates nothing: it follows the edges that leave the stamp
// node and checks the settings of the node at their other end.
TEST(WorldGenerationContent, TheBiomeStampPointsGoToTheSteppedTerrainAsStampsThatMoveNoHeight)
{
    FString Error;
    const UPCGGraph* Graph = UPCGGraph::LoadFromContentFile(TEXT("PCG/WorldGeneration.json"), GetTransientPackage(), Error);
    ASSERT_NE(Graph, nullptr) << *Error;
    const int32 Spawner = Graph->FindNodeIndex(FName(TEXT("BiomeStamps")));
    ASSERT_NE(Spawner, INDEX_NONE);
    // Counts the matching edges, because without any the loop would check nothing and the test
    // would pass.
    int32 Fed = 0;
    for (const FPCGEdge& Edge : Graph->GetEdges())
    {
        // Edges name their nodes by index into the graph's node list, which is why the spawner was
        // looked up as an index. Edges from its other pins are passed over.
        if (Edge.FromNode != Spawner || Edge.FromPin != FName(TEXT("OutputPoints"))) continue;
        const auto* Stamps = Cast<UPCGVoxelStampSpawnerSettings>(Graph->GetNodes()[Edge.ToNode]->GetSettings());
        ASSERT_NE(Stamps, nullptr) << "the biome stamp points go to the voxel stamp step";
        ++Fed;
        EXPECT_EQ(Stamps->TargetActorTag, FName(TEXT("StepTerrain")));
        // The stamps only mark the micro-biomes: they move no height.
        EXPECT_EQ(Stamps->Height, 0.0f);
        // Adding a height of 0 leaves the terrain as it is; another blend mode could still change
        // it at that height.
        EXPECT_EQ(Stamps->BlendMode, EVoxelBlendMode::Additive);
    }
    EXPECT_EQ(Fed, 1);
}

TEST_F(FWorldGenerationGraphTest, ResourcesAndTreesBecomeMeshInstancesTheSameForOneSeed)
{
    const FGeneration First = Generate(1234);
    const FGeneration Again = Generate(1234);
    const FGeneration Other = Generate(98765);

    // One instance at every resource, trunk and branch point, of the mesh the point names.
    ASSERT_EQ(First.Points.count("Resources"), 1u);
    ASSERT_EQ(First.Points.count("Trunks"), 1u);
    ASSERT_EQ(First.Points.count("Trees"), 1u);
    // The points are tallied by the mesh they name. Comparing this with the instance counts finds
    // a missing mesh, an extra one and a wrong number alike.
    std::map<std::string, int32> Expected;
    for (const char* Kind : {"Resources", "Trunks", "Trees"})
    {
        for (const FPlacedPoint& Point : First.Points.at(Kind)) ++Expected[std::get<3>(Point)];
    }
    EXPECT_EQ(First.Instances, Expected);
    EXPECT_EQ(First.Instances.size(), 5u) << "boulder, berry bush, oak, pine and fallen branch";
    EXPECT_GT(Total(First.Instances), 100);
    // Holds the branch count against both trunk meshes together: 10 oaks and 5 pines, for example,
    // would need 45 branches.
    EXPECT_EQ(First.Instances.at("/Game/PCG/Meshes/SM_FallenBranch.SM_FallenBranch"),
              3 * (First.Instances.at("/Game/PCG/Meshes/SM_Oak.SM_Oak") + First.Instances.at("/Game/PCG/Meshes/SM_Pine.SM_Pine")))
        << "three branches around every trunk";

    EXPECT_EQ(First.Instances, Again.Instances);
    // The counts above would stay equal if an instance had only moved or turned; the checksum
    // would not.
    EXPECT_EQ(First.InstanceCrc, Again.InstanceCrc) << "the same seed places the same instances";
    EXPECT_NE(First.InstanceCrc, Other.InstanceCrc) << "another seed places others";
}

TEST_F(FWorldGenerationGraphTest, TheRiversSpringIsALevelInstanceStreamedOnItsGrid)
{
    const FGeneration First = Generate(1234);
    const FGeneration Again = Generate(1234);
    const FGeneration Other = Generate(98765);

    // One spring, at the river's first point, registered with the loading service on its grid.
    ASSERT_EQ(First.LevelInstances.size(), 1u);
    // Reading the first entry is allowed only because the size was asserted to be 1.
    const auto& [Name, bOnGrid] = *First.LevelInstances.begin();
    EXPECT_TRUE(bOnGrid) << Name;
    ASSERT_EQ(First.Points.count("River"), 1u);
    ASSERT_FALSE(First.Points.at("River").empty());
    // Named after the spring's truncated location, which lies on the river (the path's search
    // distance from one of its points).
    int32 X = 0;
    int32 Y = 0;
    int32 Z = 0;
    // The return value is the number of fields read, so 3 means the prefix matched and all
    // coordinates were found. A name ending in "_1200_-340_85" gives X 1200, Y -340 and Z 85.
    ASSERT_EQ(std::sscanf(Name.c_str(), "LI_RiverSpring_%d_%d_%d", &X, &Y, &Z), 3) << Name;
    // Starts at the largest double so that the first river point replaces it.
    double Nearest = std::numeric_limits<double>::max();
    for (const FPlacedPoint& Point : First.Points.at("River"))
    {
        // Measured in the XY plane only, so a difference in height between the spring and the
        // river does not count.
        Nearest = FMath::Min(Nearest, FVector2D(std::get<0>(Point) - X, std::get<1>(Point) - Y).Size());
    }
    EXPECT_LE(Nearest, 3000.0) << Name;

    EXPECT_EQ(First.LevelInstances, Again.LevelInstances);
    // The name holds the coordinates, so a spring in another place is enough to make the maps
    // differ.
    EXPECT_NE(First.LevelInstances, Other.LevelInstances);
}

TEST_F(FWorldGenerationGraphTest, SampledSurfacePointsBecomeSpawnAreasTheSameForOneSeedAndGoWithTheCleanup)
{
    const FGeneration First = Generate(1234);
    const FGeneration Again = Generate(1234);
    const FGeneration Other = Generate(98765);

    // Every sampled surface point has a biome value of 0 or more, so each gives one spawn area: the
    // point's 200-wide bounds centred on it, on the terrain.
    ASSERT_EQ(First.SpatialPointsBefore, 0);
    ASSERT_GT(First.SpawnAreas.size(), 100u);
    // A set keeps each height once, so flat ground would leave a single value however many areas
    // there are.
    std::set<double> Heights;
    for (const auto& [MinX, MinY, MinZ, MaxX, MaxY, MaxZ, Tags] : First.SpawnAreas)
    {
        EXPECT_DOUBLE_EQ(MaxX - MinX, 200.0);
        EXPECT_DOUBLE_EQ(MaxY - MinY, 200.0);
        EXPECT_DOUBLE_EQ(MaxZ - MinZ, 200.0);
        // The middle of the box is the height of the sampled point, as the bounds are centred on
        // it.
        Heights.insert((MinZ + MaxZ) * 0.5);
    }
    EXPECT_GT(Heights.size(), 10u) << "the areas follow the terrain's heights";

    EXPECT_EQ(First.SpawnAreas, Again.SpawnAreas) << "the same seed registers the same areas";
    EXPECT_NE(First.SpawnAreas, Other.SpawnAreas) << "another seed's terrain gives other areas";
    // Each generation is held against its own count from before, so areas left over by one run do
    // not hide in the next.
    for (const FGeneration* Generation : {&First, &Again, &Other})
    {
        EXPECT_EQ(Generation->SpatialPointsAfterCleanup, Generation->SpatialPointsBefore) << "cleaning up the generation removes its spawn areas";
    }
}
