/*
 * Checks the nodes that turn micro biome assets into attribute sets. The fixture builds
 * collections of entries, children and wildcards in memory, passes their paths as a string column
 * and reads the resulting columns by name and type. Rows from several collections are joined in
 * one set, so the tests look closely at ParentIndex and ChildIndex, which tie a child or wildcard
 * row to its owner. Two further tests cover the assets themselves: the order of reflected fields,
 * which the nodes' columns are taken from, the asset ids and the list of biome tags.
 */
#include "GameplayTagsManager.h"
#include "Logging/LogCapture.h"
#include "Metadata/PCGMetadata.h"
#include "Biomes/PCGMicroBiomeAssets.h"
#include "PCG/RZ_MicroBiomeExtractionNodes.h"
#include "PCGNodeTestFixture.h"
#include "UObject/Package.h"
#include "UObject/Class.h"
#include "UObject/UnrealType.h"
#include "VoxelAssets.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
class FMicroBiomeExtractionTest : public FPCGNodeTest
{
protected:
    template <typename T>
    T* MakeAsset(const FString& Name)
    {
        // Package and object get the same name, so PathOf gives a path such as
        // /Game/MicroBiomeTest/First.First, by which the node can find the object in memory.
        return Keep(NewObject<T>(CreatePackage(*(TEXT("/Game/MicroBiomeTest/") + Name)), FName(*Name)));
    }

    static FString PathOf(const UObject* Object) { return FSoftObjectPath(Object).ToString(); }

    UPCGParamData* MakePathSet(const TCHAR* Column, const TArray<FString>& Paths)
    {
        UPCGParamData* Data = Keep(NewObject<UPCGParamData>(GetTransientPackage()));
        UPCGMetadata* Metadata = Data->MutableMetadata();
        // The column is created even when there are no paths. An empty list thus gives an input
        // with the right attribute and no entries, which is not the same as a missing column.
        FPCGMetadataAttribute<FString>* Attribute = Metadata->CreateAttribute<FString>(FName(Column), FString());
        for (const FString& Path : Paths) Attribute->SetValue(Metadata->AddEntry(), Path);
        return Data;
    }

    // The one output set of a run.
    const UPCGMetadata* RunSingle(UPCGSettings* Settings, const UPCGData* Input, FName OutputPin = FName(TEXT("OutputData")))
    {
        const TArray<FPCGTaggedData> Outputs = Run(Settings, {{FName(TEXT("InputData")), Input}}, OutputPin);
        EXPECT_EQ(Outputs.Num(), 1);
        // Null when the number of outputs is wrong, so callers assert on the result before using
        // it. The metadata belongs to the output's data object, not to the local array.
        return Outputs.Num() == 1 ? Outputs[0].Data->ConstMetadata() : nullptr;
    }

    template <typename T>
    static std::vector<T> ColumnValues(const UPCGMetadata& Metadata, const TCHAR* Name)
    {
        // The values are in entry order, from key 0 up. The attribute must have exactly the type
        // T; otherwise the expectation fails and the vector is empty, which callers that index
        // into it have to consider.
        std::vector<T> Values;
        const FPCGMetadataAttribute<T>* Attribute = Metadata.GetConstTypedAttribute<T>(FName(Name));
        EXPECT_NE(Attribute, nullptr) << Name;
        if (!Attribute) return Values;
        for (int64 Entry = 0; Entry < Metadata.GetNumEntries(); ++Entry) Values.push_back(Attribute->GetValueFromItemKey(Entry));
        return Values;
    }

    // Two collections: the first with an entry of two children (the second with a wildcard), an entry
    // without children but with a wildcard; the second with one entry of one child.
    void MakeTwoCollections()
    {
        First = MakeAsset<UPCGMicroBiomeDataCollection>(TEXT("First"));
        Second = MakeAsset<UPCGMicroBiomeDataCollection>(TEXT("Second"));
        Resources = MakeAsset<UResourceCollectionPrimaryDataAsset>(TEXT("Stones"));

        // Every field set here differs from its default, so row 0 can be told from the rows that
        // keep the defaults, for example a distance of 250 against 100.
        FPCGMicroBiomeAssetCollectionData WithChildren;
        WithChildren.AssetType.AssetType = EAssetTypeEnum::Mesh;
        WithChildren.AssetType.Resources = Resources;
        WithChildren.AssetType.SizeCategory = ESizeCategory::Tiny;
        WithChildren.Placement.MinDistanceFromSelf = 250.0f;
        WithChildren.Filtering.SpatialNoiseScale = 3.0f;
        WithChildren.HasBounds = true;
        // Has no wildcards, so the wildcard of the second child must report child index 1 and not
        // 0.
        FPCGChildEntry ChildA;
        ChildA.Placement.AssetRatio = 0.1f;
        FPCGChildEntry ChildB;
        ChildB.Placement.AssetRatio = 0.2f;
        ChildB.Filtering.MaxChildAmount = 7;
        FPCGWildcardEntry OfChildB;
        // The amounts serve as labels for the wildcards: 21 belongs to the second child of the
        // first entry, 11 to the second entry itself, 31 to the only child of the last entry.
        OfChildB.Placement.MaxWildcardAmount = 21;
        ChildB.WildcardEntries.Add(OfChildB);
        // The list takes copies, so each child must have its wildcards before this line, and each
        // entry its children before it goes into MicroBiomeAssets.
        WithChildren.ChildEntries = {ChildA, ChildB};

        FPCGMicroBiomeAssetCollectionData Plain;
        // A disabled entry is still expected as a row; leaving it out would also shift the parent
        // indices of all later rows.
        Plain.Enabled = false;
        FPCGWildcardEntry OfPlain;
        OfPlain.Placement.MaxWildcardAmount = 11;
        Plain.WildcardEntries.Add(OfPlain);
        First->MicroBiomeAssets = {WithChildren, Plain};

        FPCGMicroBiomeAssetCollectionData Later;
        FPCGChildEntry ChildC;
        ChildC.Placement.AssetRatio = 0.3f;
        FPCGWildcardEntry OfChildC;
        OfChildC.Placement.MaxWildcardAmount = 31;
        ChildC.WildcardEntries.Add(OfChildC);
        Later.ChildEntries = {ChildC};
        Second->MicroBiomeAssets = {Later};
    }

    UPCGMicroBiomeDataCollection* First = nullptr;
    UPCGMicroBiomeDataCollection* Second = nullptr;
    UResourceCollectionPrimaryDataAsset* Resources = nullptr;
};

TEST_F(FMicroBiomeExtractionTest, AssetEntriesSpanEveryCollectionOfTheInput)
{
    MakeTwoCollections();
    const UPCGMetadata* Rows = RunSingle(MakeSettings<URZ_ExtractAssetEntries>(), MakePathSet(TEXT("MicroBiomeData"), {PathOf(First), PathOf(Second)}));
    ASSERT_NE(Rows, nullptr);
    // Two entries of First and one of Second, in the order of the input paths.
    EXPECT_EQ(Rows->GetNumEntries(), 3);
    EXPECT_EQ(ColumnValues<bool>(*Rows, TEXT("Enabled")), (std::vector<bool>{true, false, true}));
    // Enums arrive as int32. Row 0 has Mesh, which is 2, and the others keep the default 0; in the
    // next column Tiny is 4 and the default is 2.
    EXPECT_EQ(ColumnValues<int32>(*Rows, TEXT("AssetType")), (std::vector<int32>{2, 0, 0}));
    EXPECT_EQ(ColumnValues<int32>(*Rows, TEXT("SizeCategory")), (std::vector<int32>{4, 2, 2}));
    EXPECT_EQ(ColumnValues<float>(*Rows, TEXT("MinDistanceFromSelf")), (std::vector<float>{250.0f, 100.0f, 100.0f}));
    EXPECT_EQ(ColumnValues<float>(*Rows, TEXT("SpatialNoiseScale")), (std::vector<float>{3.0f, 1.0f, 1.0f}));
    EXPECT_EQ(ColumnValues<bool>(*Rows, TEXT("HasBounds")), (std::vector<bool>{true, false, false}));
    // Nested structs are flattened: Resources is a field of AssetType, yet its column carries the
    // bare field name. An unset reference becomes a null path.
    const std::vector<FSoftObjectPath> Paths = ColumnValues<FSoftObjectPath>(*Rows, TEXT("Resources"));
    ASSERT_EQ(Paths.size(), 3u);
    EXPECT_EQ(Paths[0], FSoftObjectPath(Resources));
    EXPECT_TRUE(Paths[1].IsNull());
    // The order is pitch, yaw, roll, so the default minimum turns only the yaw.
    EXPECT_EQ(ColumnValues<FRotator>(*Rows, TEXT("RandomRotationMin"))[0], FRotator(0.0, -180.0, 0.0));
    // Fields a row leaves out, and no parent index.
    EXPECT_FALSE(Rows->HasAttribute(FName(TEXT("CollectionName"))));
    EXPECT_FALSE(Rows->HasAttribute(FName(TEXT("ParentIndex"))));
}

TEST_F(FMicroBiomeExtractionTest, ChildrenAndWildcardsPointAtTheirOwners)
{
    MakeTwoCollections();
    UPCGParamData* Input = MakePathSet(TEXT("MicroBiomeData"), {PathOf(First), PathOf(Second)});

    const UPCGMetadata* Children = RunSingle(MakeSettings<URZ_ExtractChildEntries>(), Input);
    ASSERT_NE(Children, nullptr);
    // The entry without children still counts: the second collection's entry is number 2.
    EXPECT_EQ(ColumnValues<int32>(*Children, TEXT("ParentIndex")), (std::vector<int32>{0, 0, 2}));
    // The third ratio comes from the second collection, which shows that the rows continue across
    // the input.
    EXPECT_EQ(ColumnValues<float>(*Children, TEXT("AssetRatio")), (std::vector<float>{0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(ColumnValues<int32>(*Children, TEXT("MaxChildAmount")), (std::vector<int32>{0, 7, 0}));
    EXPECT_EQ(ColumnValues<float>(*Children, TEXT("CustomBoundsSize")), (std::vector<float>{30.0f, 30.0f, 30.0f}));

    const UPCGMetadata* Wildcards = RunSingle(MakeSettings<URZ_ExtractWildcardEntries>(), Input);
    ASSERT_NE(Wildcards, nullptr);
    // Per entry: its own wildcards first, then its children's, with the child's place in its entry.
    EXPECT_EQ(ColumnValues<int32>(*Wildcards, TEXT("MaxWildcardAmount")), (std::vector<int32>{21, 11, 31}));
    // Parent indices count entries over all collections: the wildcard 31 belongs to entry 2, the
    // first entry of the second collection.
    EXPECT_EQ(ColumnValues<int32>(*Wildcards, TEXT("ParentIndex")), (std::vector<int32>{0, 1, 2}));
    // -1 marks a wildcard that belongs to the entry itself. Otherwise the index counts within the
    // entry and starts again for each: the child of the last entry is 0 here, although it is the
    // third child row overall.
    EXPECT_EQ(ColumnValues<int32>(*Wildcards, TEXT("ChildIndex")), (std::vector<int32>{1, -1, 0}));
}

TEST_F(FMicroBiomeExtractionTest, EmptyInputsGiveEmptySetsWithEveryColumn)
{
    // Needed for Resources, which the last case uses as an asset of the wrong class.
    MakeTwoCollections();
    struct FCase
    {
        UPCGSettings* Settings;
        const TCHAR* Column;
        // The full number of columns, index columns included. Adding or removing an extracted
        // field changes it.
        int32 NumColumns;
    };
    // The biome node reads its paths from another input column than the three entry nodes.
    const FCase Cases[] = {
        {MakeSettings<URZ_ExtractAssetEntries>(), TEXT("MicroBiomeData"), 27},
        {MakeSettings<URZ_ExtractChildEntries>(), TEXT("MicroBiomeData"), 27},
        {MakeSettings<URZ_ExtractWildcardEntries>(), TEXT("MicroBiomeData"), 19},
        {MakeSettings<URZ_ExtractBiomeEntries>(), TEXT("MicroBiomes"), 13},
    };
    for (const FCase& Case : Cases)
    {
        const UPCGMetadata* Rows = RunSingle(Case.Settings, MakePathSet(Case.Column, {}));
        ASSERT_NE(Rows, nullptr) << *Case.Settings->GetClass()->GetName();
        EXPECT_EQ(Rows->GetNumEntries(), 0);
        // Columns must exist even without rows, so that later nodes can still find the attributes
        // by name.
        EXPECT_EQ(Rows->GetAttributeCount(), Case.NumColumns) << *Case.Settings->GetClass()->GetName();
    }
    // A path that names no loaded collection of the class gives no entries, with a warning.
    FLogCapture Capture;
    const UPCGMetadata* Rows = RunSingle(MakeSettings<URZ_ExtractAssetEntries>(), MakePathSet(TEXT("MicroBiomeData"), {PathOf(Resources), TEXT("/Game/Gone.Gone")}));
    ASSERT_NE(Rows, nullptr);
    EXPECT_EQ(Rows->GetNumEntries(), 0);
    // One warning for each path: the first names a live object of another class, the second names
    // nothing. Neither stops the node, which still gives one empty set.
    EXPECT_EQ(Capture.Count(ELogVerbosity::Warning), 2);
}

TEST_F(FMicroBiomeExtractionTest, BiomeEntriesCarryTheirVoxelMetadata)
{
    UPCGMicroBiomeDataCollection* Meadow = MakeAsset<UPCGMicroBiomeDataCollection>(TEXT("MeadowData"));
    // The voxel metadata hangs on the data asset and not on the biome entry, so the node has to
    // resolve the entry's soft path to fill the column.
    Meadow->MicroBiomeMetaData = MakeAsset<UVoxelFloatMetadata>(TEXT("MeadowMetadata"));
    UPCGMicroBiomeDataCollection* Bare = MakeAsset<UPCGMicroBiomeDataCollection>(TEXT("BareData"));
    URZ_MicroBiomeCollection* Collection = MakeAsset<URZ_MicroBiomeCollection>(TEXT("World"));
    FMicroBiomeData A;
    A.MicroBiomeDataAsset = FSoftObjectPath(Meadow);
    A.Amount = 3;
    A.StampValues.SizeXMax = 1234.0f;
    FMicroBiomeData B;
    B.MicroBiomeDataAsset = FSoftObjectPath(Bare);
    Collection->MicroBiomes = {A, B};

    const UPCGMetadata* Rows = RunSingle(MakeSettings<URZ_ExtractBiomeEntries>(), MakePathSet(TEXT("MicroBiomes"), {PathOf(Collection)}));
    ASSERT_NE(Rows, nullptr);
    const std::vector<FSoftObjectPath> Metadata = ColumnValues<FSoftObjectPath>(*Rows, TEXT("VoxelMetadata"));
    ASSERT_EQ(Metadata.size(), 2u);
    EXPECT_EQ(Metadata[0], FSoftObjectPath(Meadow->MicroBiomeMetaData.Get()));
    // Data that resolves but has no metadata is no error; its row simply carries a null path.
    EXPECT_TRUE(Metadata[1].IsNull());
    EXPECT_EQ(ColumnValues<int32>(*Rows, TEXT("Amount")), (std::vector<int32>{3, 0}));
    // SizeXMax sits inside StampValues and is flattened into a column of its own; the second row
    // shows its default.
    EXPECT_EQ(ColumnValues<float>(*Rows, TEXT("SizeXMax")), (std::vector<float>{1234.0f, 10000.0f}));
    EXPECT_EQ(ColumnValues<float>(*Rows, TEXT("TargetDistanceFromStart")), (std::vector<float>{300000.0f, 300000.0f}));

    // A microbiome whose data does not load ends the execution without output.
    FMicroBiomeData Missing;
    Missing.MicroBiomeDataAsset = FSoftObjectPath(TEXT("/Game/MicroBiomeTest/Nowhere.Nowhere"));
    // Added behind two valid entries, so the empty output shows that one failure drops the whole
    // set and not just its own row.
    Collection->MicroBiomes.Add(Missing);
    FLogCapture Capture;
    EXPECT_TRUE(Run(MakeSettings<URZ_ExtractBiomeEntries>(), {{FName(TEXT("InputData")), MakePathSet(TEXT("MicroBiomes"), {PathOf(Collection)})}},
                    FName(TEXT("OutputData")))
                    .IsEmpty());
    EXPECT_TRUE(Capture.Contains(TEXT("Failed to resolve MicroBiomeDataAsset for MicroBiome Nowhere"), ELogVerbosity::Error));
}

TEST_F(FMicroBiomeExtractionTest, CollectionPropertiesComeFromTheFirstEntry)
{
    UPCGMicroBiomeDataCollection* Lake = MakeAsset<UPCGMicroBiomeDataCollection>(TEXT("LakeData"));
    Lake->IsWaterBiome = true;
    Lake->MicroBiomeMetaData = MakeAsset<UVoxelFloatMetadata>(TEXT("LakeMetadata"));
    UPCGMicroBiomeDataCollection* Bare = MakeAsset<UPCGMicroBiomeDataCollection>(TEXT("PlainData"));

    struct FCase
    {
        UPCGMicroBiomeDataCollection* Collection;
        FString Name;
        bool bWater;
    };
    // A collection without voxel metadata gives an empty name, still as one row, and leaves the
    // water flag false.
    const FCase Cases[] = {{Lake, TEXT("LakeMetadata"), true}, {Bare, FString(), false}};
    for (const FCase& Case : Cases)
    {
        // The second path names nothing. One row and no failure show that only the first entry is
        // used.
        UPCGParamData* Input = MakePathSet(TEXT("Microbiome_List"), {PathOf(Case.Collection), TEXT("/Game/Ignored.Ignored")});
        const UPCGMetadata* Name = RunSingle(MakeSettings<URZ_ExtractBiomeMetadataName>(), Input);
        ASSERT_NE(Name, nullptr);
        EXPECT_EQ(ColumnValues<FString>(*Name, TEXT("MicrobiomeMetadataName")), (std::vector<FString>{Case.Name}));
        // This node's output pin has a name of its own, so the default of RunSingle does not fit.
        const UPCGMetadata* Water = RunSingle(MakeSettings<URZ_ExtractIsWaterBiome>(), Input, FName(TEXT("IsWaterBiome")));
        ASSERT_NE(Water, nullptr);
        EXPECT_EQ(ColumnValues<bool>(*Water, TEXT("IsWaterBiome")), (std::vector<bool>{Case.bWater}));
    }

    // A missing column or a path that is no collection: an error naming it and no output.
    const TPair<UPCGParamData*, const TCHAR*> Failures[] = {
        {MakePathSet(TEXT("OtherColumn"), {PathOf(Lake)}), TEXT("Microbiome_List")},
        {MakePathSet(TEXT("Microbiome_List"), {TEXT("/Game/MicroBiomeTest/Nowhere.Nowhere")}), TEXT("/Game/MicroBiomeTest/Nowhere.Nowhere")},
    };
    for (const auto& [Input, Text] : Failures)
    {
        FLogCapture Capture;
        EXPECT_TRUE(Run(MakeSettings<URZ_ExtractIsWaterBiome>(), {{FName(TEXT("InputData")), Input}}, FName(TEXT("IsWaterBiome"))).IsEmpty());
        // Only the part of the message that names the missing column or the path is checked, so
        // the wording around it may change.
        EXPECT_TRUE(Capture.Contains(Text, ELogVerbosity::Error)) << Text;
    }
}

TEST(MicroBiomeAssets, ReflectedFieldsInDeclarationOrder)
{
    // Collects the names in the order the field iterator gives them, inherited fields included.
    auto FieldNames = [](const UStruct* Struct) {
        std::vector<FString> Names;
        for (TFieldIterator<FProperty> Field(Struct); Field; ++Field) Names.push_back(Field->GetName());
        return Names;
    };
    // The entry's asset type extends the wildcard's, the child's filtering the entry's (the iterator
    // gives a struct's own fields before the inherited ones).
    EXPECT_EQ(FieldNames(FAssetType::StaticStruct()), (std::vector<FString>{TEXT("SizeCategory"), TEXT("AssetType"), TEXT("Resources"), TEXT("Assemblies"), TEXT("Meshes")}));
    // DistanceFadeNoise and MaxChildAmount are the child's own fields; the seven after them are
    // inherited.
    EXPECT_EQ(FieldNames(FChildFiltering::StaticStruct()),
              (std::vector<FString>{TEXT("DistanceFadeNoise"), TEXT("MaxChildAmount"), TEXT("SlopeFilterMin"), TEXT("SlopeFilterMax"), TEXT("KnockoutMin"),
                                    TEXT("KnockoutMax"), TEXT("SpatialNoiseMin"), TEXT("SpatialNoiseMax"), TEXT("SpatialNoiseScale")}));
    // Only the number is pinned here. A nested struct counts as one field, however many columns it
    // later gives.
    EXPECT_EQ(FieldNames(FPCGMicroBiomeAssetCollectionData::StaticStruct()).size(), 14u);
}

TEST(MicroBiomeAssets, IdsAndBiomeTagChoices)
{
    URZ_MicroBiomeCollection* Collection = NewObject<URZ_MicroBiomeCollection>(GetTransientPackage(), FName(TEXT("Worldwide")));
    UPCGMicroBiomeDataCollection* Data = NewObject<UPCGMicroBiomeDataCollection>(GetTransientPackage(), FName(TEXT("Swamp")));
    // The id is a type name and the object's name, joined by a colon. The type names are fixed
    // strings that differ from the class names.
    EXPECT_EQ(Collection->GetPrimaryAssetId().ToString(), TEXT("MicroBiomeCollection:Worldwide"));
    EXPECT_EQ(Data->GetPrimaryAssetId().ToString(), TEXT("MicroBiome:Swamp"));
    EXPECT_EQ(NewObject<UPCGAssemblyCollectionPrimaryDataAsset>(GetTransientPackage())->AssetName, FName(TEXT("PCGAssemblyCollection")));

    // "None" first, then the tags below "Biome.Data" in order (and nothing from elsewhere).
    UGameplayTagsManager& Manager = UGameplayTagsManager::Get();
    // Registered last before first, so the order checked below cannot be the order of
    // registration. The manager is shared by the whole process, so these tags remain for tests
    // that run later.
    Manager.AddNativeGameplayTag(FName(TEXT("Biome.Data.Zz_ExtractionTestLast")));
    Manager.AddNativeGameplayTag(FName(TEXT("Biome.Data.Aa_ExtractionTestFirst")));
    Manager.AddNativeGameplayTag(FName(TEXT("Biome.Other.Bb_ExtractionTestElsewhere")));
    const TArray<FString> Tags = URZ_PCGBiomeMaterialOverrideOptions::GetBiomeTags();
    // A lower bound, because other code in the process may have registered tags below Biome.Data
    // as well. The odd prefixes are there to put the two test tags at the ends of the sorted list.
    ASSERT_GE(Tags.Num(), 3);
    EXPECT_EQ(Tags[0], TEXT("None"));
    EXPECT_EQ(Tags[1], TEXT("Biome.Data.Aa_ExtractionTestFirst"));
    EXPECT_EQ(Tags.Last(), TEXT("Biome.Data.Zz_ExtractionTestLast"));
    // Covers the whole list, so the tag registered under Biome.Other must be absent.
    for (const FString& Tag : Tags) EXPECT_TRUE(Tag == TEXT("None") || Tag.StartsWith(TEXT("Biome.Data."))) << *Tag;
}
}
