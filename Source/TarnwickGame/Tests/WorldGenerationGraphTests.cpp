// The world's generation graph of the content folder, and the nodes that write its constant inputs.

#include "Engine/World.h"
#include "Logging/LogCapture.h"
#include "Metadata/PCGMetadata.h"
#include "PCG/TarnwickContentPCGVolume.h"
#include "PCG/TarnwickPCGSettingsDataNodes.h"
#include "PCGComponent.h"
#include "PCGContext.h"
#include "PCGData.h"
#include "PCGGraph.h"
#include "PCGPoint.h"
#include "UObject/Package.h"
#include "UObject/SoftObjectPath.h"
#include "VoxelAssets.h"
#include "WorldGenerationTestFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace
{
// Makes one column whose values are still text; parsing by type is left to BuildAttributeSet, so a
// column with bad text can be made here and refused there.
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
    // Made in the transient package because the metadata is only needed in memory.
    UPCGMetadata* Metadata = NewObject<UPCGMetadata>(GetTransientPackage());
    FString Error;
    // Fatal, because the typed lookups below are dereferenced without a null check.
    ASSERT_TRUE(TarnwickPCGSettingsData::BuildAttributeSet(Columns, *Metadata, Error)) << *Error;
    // Entries are rows, not columns: ten columns with two values each give two entries, and a
    // value's position in its column is its item key.
    ASSERT_EQ(Metadata->GetNumEntries(), 2);
    // Spaces around a number are ignored. Exact comparison works because -0.25 has an exact binary
    // form.
    EXPECT_EQ(Metadata->GetConstTypedAttribute<float>(FName(TEXT("F")))->GetValueFromItemKey(1), -0.25f);
    EXPECT_EQ(Metadata->GetConstTypedAttribute<double>(FName(TEXT("D")))->GetValueFromItemKey(0), 1e10);
    // The lowest int32 is accepted, so the range includes its end; the refusal test below covers
    // 2147483648, one past the upper end.
    EXPECT_EQ(Metadata->GetConstTypedAttribute<int32>(FName(TEXT("I")))->GetValueFromItemKey(0), std::numeric_limits<int32>::min());
    // The number is 2^53 + 1. A parse that went through a double would give 9007199254740992 and
    // fail here.
    EXPECT_EQ(Metadata->GetConstTypedAttribute<int64>(FName(TEXT("L")))->GetValueFromItemKey(0), 9007199254740993LL) << "whole 64-bit integers, not doubles";
    EXPECT_TRUE(Metadata->GetConstTypedAttribute<bool>(FName(TEXT("B")))->GetValueFromItemKey(0));
    EXPECT_FALSE(Metadata->GetConstTypedAttribute<bool>(FName(TEXT("B")))->GetValueFromItemKey(1));
    // The comma is part of the text in a string column; it separates components only in vector
    // columns.
    EXPECT_EQ(Metadata->GetConstTypedAttribute<FString>(FName(TEXT("S")))->GetValueFromItemKey(0), FString(TEXT("a, b")));
    EXPECT_EQ(Metadata->GetConstTypedAttribute<FName>(FName(TEXT("N")))->GetValueFromItemKey(1), FName(TEXT("Pine")));
    EXPECT_EQ(Metadata->GetConstTypedAttribute<FSoftObjectPath>(FName(TEXT("P")))->GetValueFromItemKey(0), FSoftObjectPath(TEXT("/Game/A/B.B")));
    // Written as "-3,4.5": the space after the comma is optional, as the first row of the column
    // has one.
    EXPECT_EQ(Metadata->GetConstTypedAttribute<FVector2D>(FName(TEXT("V2")))->GetValueFromItemKey(1), FVector2D(-3.0, 4.5));
    EXPECT_EQ(Metadata->GetConstTypedAttribute<FVector>(FName(TEXT("V")))->GetValueFromItemKey(0), FVector(1000.0, 2000.0, 0.0));
}

// Each case breaks one rule and names the part of the message that lets the author of a column
// find the mistake: the column and, for bad text, the index of the value.
TEST(TarnwickPCGSettingsData, ColumnsThatCannotBeMadeAreRefusedWithTheirName)
{
    struct FCase
    {
        const char* What;
        TArray<FTarnwickPCGSettingsAttribute> Columns;
        // Only a part of the message, so the rest of its wording may change without breaking the
        // case.
        const TCHAR* ErrorPart;
    };
    // Limits are tried just past what fits: 1e39 is above the largest float, about 3.4e38, and
    // 2147483648 is one above the largest int32. The "nan" stands in the second row, so the
    // message has to say value 1, not 0. A text of a single space counts as empty.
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
        UPCGMetadata* Metadata = NewObject<UPCGMetadata>(GetTransientPackage());
        FString Error;
        // Not fatal, so one wrong case does not hide the ones after it; the case's description is
        // added to the failure.
        EXPECT_FALSE(TarnwickPCGSettingsData::BuildAttributeSet(Case.Columns, *Metadata, Error)) << Case.What;
        EXPECT_TRUE(Error.Contains(Case.ErrorPart)) << Case.What << ": " << *Error;
        // A refusal leaves no entries behind, even where an earlier value or column was good, as
        // with the 1 before "nan".
        EXPECT_EQ(Metadata->GetNumEntries(), 0) << Case.What;
    }
}

namespace
{
// One generated point: where it is and what it carries.
using FPlacedPoint = std::tuple<double, double, double, std::string>;
// The graph's outputs by kind ("Stamps", "Resources", "Trees", "River", "Locations"), point by point.
using FGraphPlacement = std::map<std::string, std::vector<FPlacedPoint>>;

// Generate runs the whole graph for one seed and sorts its points by kind, so that a test can
// compare complete placements with plain equality. It cleans up after itself and can be called
// repeatedly within one test.
class FWorldGenerationGraphTest : public FWorldGenerationFixture
{
protected:
    // Generates the content's world graph on a world of the seed, with the map's biomes and volume.
    FGraphPlacement Generate(int32 Seed)
    {
        // Spawning is deferred so that the seed and the biomes are in place before the world
        // finishes spawning.
        AVoxelWorld* VoxelWorld = World->SpawnActorDeferred<AVoxelWorld>(AVoxelWorld::StaticClass(), FTransform());
        VoxelWorld->Seed = Seed;
        for (const TCHAR* Biome : {TEXT("/Game/Biomes/Forest.Forest"), TEXT("/Game/Biomes/Highlands.Highlands"), TEXT("/Game/Biomes/Meadow.Meadow")})
        {
            VoxelWorld->Biomes.Add(Cast<UVoxelFloatMetadata>(FSoftObjectPath(Biome).TryLoad()));
        }
        VoxelWorld->FinishSpawning(FTransform());
        // The volume is spawned only once the voxel world has become idle, so generation does not
        // start on a world that is still working.
        FramesUntilIdle();

        ATarnwickContentPCGVolume* Volume = World->SpawnActorDeferred<ATarnwickContentPCGVolume>(ATarnwickContentPCGVolume::StaticClass(), FTransform());
        // Also set before spawning finishes: the graph is asked for right after FinishSpawning and
        // has to be there by then.
        Volume->GraphFile = TEXT("PCG/WorldGeneration.json");
        Volume->BoxExtent = FVector(100000.0, 100000.0, 20000.0);
        Volume->FinishSpawning(FTransform());
        UPCGComponent* Component = Volume->GetPCGComponent();
        UPCGGraph* Graph = Component->GetGraph();
        EXPECT_NE(Graph, nullptr);
        // The check above does not stop the function, and a fatal one is not possible where a
        // value is returned, so the null graph leaves here with an empty placement.
        if (!Graph) return {};
        // The locations placer is the graph's output; every node runs, and here every branch's end is seen.
        EXPECT_EQ(Graph->GetOutputNodeName(), FName(TEXT("PlaceLocations")));
        // With the output node's name cleared, the results at the end of every branch are
        // collected, not just those of PlaceLocations.
        Graph->SetOutputNode(FName());
        EXPECT_TRUE(Component->Generate());
        // Generation runs over several frames; the loop stops when it is done or after 600 frames,
        // so a stuck graph fails instead of hanging. The counter hides the method of the same
        // name, hence this->.
        for (int32 Frame = 0; Frame < 600 && !Component->IsGenerated(); ++Frame) this->Frame();
        EXPECT_TRUE(Component->IsGenerated()) << "seed " << Seed;

        FGraphPlacement Placement;
        for (const FPCGTaggedData& Item : Component->GetGeneratedGraphOutput().TaggedData)
        {
            const UPCGPointData* Points = Cast<UPCGPointData>(Item.Data);
            // Outputs that are not point data have no place in the comparison and are passed over.
            if (!Points) continue;
            const UPCGMetadata* Metadata = Points->ConstMetadata();
            // A missing attribute gives null, and that absence is what tells the kinds apart
            // below.
            const auto* Mesh = Metadata->GetConstTypedAttribute<FSoftObjectPath>(FName(TEXT("Mesh")));
            const auto* Stamp = Metadata->GetConstTypedAttribute<FSoftObjectPath>(FName(TEXT("MicrobiomeMetadata")));
            std::string Kind = Item.Pin.ToString().ToStdString();
            // The order matters: the stamp attribute wins, then the mesh, then the pin. A mesh on
            // the ResourcePoints pin is a tree output and a mesh on another pin a resource;
            // without either attribute, the default output pin means the river and the rest are
            // locations.
            if (Stamp) Kind = "Stamps";
            else if (Mesh && Item.Pin == FName(TEXT("ResourcePoints"))) Kind = "Trees";
            else if (Mesh) Kind = "Resources";
            else if (Item.Pin == PCGPinConstants::DefaultOutputLabel()) Kind = "River";
            else Kind = "Locations";
            // Outputs of one kind are appended to the same list. The key is created even for an
            // output without points, so its presence alone does not prove that something was
            // placed.
            std::vector<FPlacedPoint>& Out = Placement[Kind];
            for (const FPCGPoint& Point : Points->GetPoints())
            {
                const FVector At = Point.Transform.GetLocation();
                // Points of the river and the locations carry neither attribute and get an empty
                // path, so only their positions are compared.
                const FSoftObjectPath Carried = Stamp ? Stamp->GetValueFromItemKey(Point.MetadataEntry)
                                                      : Mesh ? Mesh->GetValueFromItemKey(Point.MetadataEntry) : FSoftObjectPath();
                Out.emplace_back(At.X, At.Y, At.Z, Carried.ToString().ToStdString());
            }
        }
        // Both actors go and a frame passes before the return, so the next seed is not generated
        // beside the remains of this one.
        Volume->Destroy();
        VoxelWorld->Destroy();
        Frame();
        return Placement;
    }

    // Reduces the points to the distinct paths they carry, so a test can demand exactly these
    // assets and no others, whatever their number.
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
    // The runs share one test world; the repeat directly after the first also shows that nothing
    // left over from a run changes the next.
    const FGraphPlacement First = Generate(1234);
    const FGraphPlacement Again = Generate(1234);
    const FGraphPlacement Other = Generate(98765);

    // The content's microbiomes: 3 forest, 2 meadow and 2 highland stamps, each naming its biome.
    ASSERT_EQ(First.count("Stamps"), 1u);
    EXPECT_EQ(First.at("Stamps").size(), 7u);
    EXPECT_EQ(CarriedBy(First.at("Stamps")),
              (std::set<std::string>{"/Game/Biomes/Forest.Forest", "/Game/Biomes/Highlands.Highlands", "/Game/Biomes/Meadow.Meadow"}));
    ASSERT_EQ(First.count("Resources"), 1u);
    // Only a lower bound, unlike the seven stamps: it rules out a nearly empty result without
    // fixing the exact number.
    EXPECT_GT(First.at("Resources").size(), 50u);
    EXPECT_EQ(CarriedBy(First.at("Resources")), (std::set<std::string>{"/Game/PCG/Meshes/SM_BerryBush.SM_BerryBush", "/Game/PCG/Meshes/SM_Boulder.SM_Boulder"}));
    ASSERT_EQ(First.count("Trees"), 1u);
    EXPECT_GT(First.at("Trees").size(), 30u);
    // Each trunk adds three branches, so a total such as 33 passes while 34 would mean an
    // incomplete group.
    EXPECT_EQ(First.at("Trees").size() % 3, 0u) << "three branches around every trunk";
    EXPECT_EQ(CarriedBy(First.at("Trees")), (std::set<std::string>{"/Game/PCG/Meshes/SM_FallenBranch.SM_FallenBranch"}));
    ASSERT_EQ(First.count("River"), 1u);
    EXPECT_GE(First.at("River").size(), 2u);
    const std::vector<FPlacedPoint>& River = First.at("River");
    // Starts at 1 because each point is compared with the one before it. Element 2 is the height,
    // which may rise by at most 0.001, enough to absorb rounding.
    for (size_t Index = 1; Index < River.size(); ++Index)
    {
        EXPECT_LE(std::get<2>(River[Index]), std::get<2>(River[Index - 1]) + 1e-3) << "the river never flows uphill, point " << Index;
    }
    // For locations only their presence is checked; they are also left out of the comparison
    // between seeds below.
    EXPECT_EQ(First.count("Locations"), 1u);

    // Compares the whole maps: kinds, number and order of points, exact coordinates and carried
    // paths. A different order alone would fail.
    EXPECT_EQ(First, Again) << "the same seed places the same points";
    for (const char* Kind : {"Stamps", "Resources", "Trees", "River"})
    {
        // Fatal, because at() on a missing kind would throw in the next line.
        ASSERT_EQ(Other.count(Kind), 1u) << Kind;
        // One differing point is enough to make the lists unequal. Each kind is compared by
        // itself, so a branch that ignores the seed is not hidden by the others.
        EXPECT_NE(First.at(Kind), Other.at(Kind)) << Kind << " do not change with the seed";
    }
}
