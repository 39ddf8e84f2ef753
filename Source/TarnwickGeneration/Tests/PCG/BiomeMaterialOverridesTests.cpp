/*
 * Runs the node that looks up each point's mesh, compares the mesh's materials with a biome's
 * override list, and writes the replacements into three attributes per point. The fixture builds
 * materials, meshes and biome collections as in-memory objects and passes them to the node by
 * path. Results are read back as rows of three material names, so an expected table can be
 * compared in one go. The tests go from a normal lookup, through biomes that change nothing, to
 * faulty biome inputs, which stop all output, and faulty point inputs, which are dropped one by
 * one.
 */
#include "Engine/StaticMesh.h"
#include "Logging/LogCapture.h"
#include "Materials/MaterialInterface.h"
#include "Metadata/PCGMetadata.h"
#include "Biomes/PCGMicroBiomeAssets.h"
#include "PCG/RZ_PCGApplyBiomeMaterialOverrides.h"
#include "PCGNodeSteps.h"
#include "PCGNodeTestFixture.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace
{
using FOverrideRow = std::array<std::string, 3>;

class FBiomeMaterialOverridesTest : public FPCGNodeTest
{
protected:
    void SetUp() override { Settings = MakeSettings<URZ_PCGApplyBiomeMaterialOverrides>(); }

    static FString GamePath(const FString& Name) { return FString::Printf(TEXT("/Game/OverrideTest/%s.%s"), *Name, *Name); }

    UMaterial* Material(const FString& Name)
    {
        // A material already made under this name is used again, so a mesh slot and a biome entry
        // that name "Stone" mean the same object and path. The node can only match them if that
        // holds.
        if (UMaterial* Found = FindObject<UMaterial>(nullptr, *GamePath(Name))) return Found;
        return Keep(NewObject<UMaterial>(CreatePackage(*(TEXT("/Game/OverrideTest/") + Name)), FName(*Name)));
    }

    // A mesh whose slots hold the named materials (an empty name leaves a slot without one).
    FSoftObjectPath Mesh(const FString& Name, const TArray<FString>& Slots)
    {
        UStaticMesh* Result = Keep(NewObject<UStaticMesh>(CreatePackage(*(TEXT("/Game/OverrideTest/") + Name)), FName(*Name)));
        // The order matters: the position in this list decides which of the numbered override
        // attributes a material ends up in.
        for (const FString& Slot : Slots) Result->StaticMaterials.Add(FStaticMaterial{Slot.IsEmpty() ? nullptr : Material(Slot), NAME_None});
        return FSoftObjectPath(Result);
    }

    // A biome collection with the overrides (original, override) by material name.
    FSoftObjectPath Biome(const FString& Name, const TArray<TPair<FString, FString>>& Overrides)
    {
        UPCGMicroBiomeDataCollection* Result =
            Keep(NewObject<UPCGMicroBiomeDataCollection>(CreatePackage(*(TEXT("/Game/OverrideTest/") + Name)), FName(*Name)));
        // Entries keep their order and duplicates are let through, since one test depends on which
        // of two entries for the same material wins. An empty original name becomes a null path,
        // while the override is always a real material.
        for (const TPair<FString, FString>& Entry : Overrides)
        {
            Result->BiomeMaterialOverrides.Add(FRZ_PCGBiomeMaterialOverride{
                Entry.Key.IsEmpty() ? FSoftObjectPath() : FSoftObjectPath(Material(Entry.Key)), FSoftObjectPath(Material(Entry.Value))});
        }
        return FSoftObjectPath(Result);
    }

    // Writes one entry per path. No rows gives a set that has the attribute but no entries, and
    // another attribute name gives a set in which the node can't find its biome.
    UPCGParamData* BiomeSet(const TArray<FSoftObjectPath>& Rows, FName Attribute = FName(TEXT("MicroBiomeData")))
    {
        UPCGParamData* Set = Keep(NewObject<UPCGParamData>(GetTransientPackage()));
        FPCGMetadataAttribute<FSoftObjectPath>* Values = Set->MutableMetadata()->CreateAttribute<FSoftObjectPath>(Attribute, FSoftObjectPath());
        for (const FSoftObjectPath& Row : Rows) Values->SetValue(Set->MutableMetadata()->AddEntry(), Row);
        return Set;
    }

    // Points naming the meshes in turn; the first point has no metadata entry of its own when asked.
    UPCGPointData* Points(const TArray<FSoftObjectPath>& Meshes, bool bFirstWithoutEntry = false)
    {
        UPCGPointData* Data = MakeData({});
        UPCGMetadata* Metadata = Data->MutableMetadata();
        // When the first point is to have no entry, its mesh becomes the attribute's default
        // value. Such a point still names a mesh, yet has no row of its own to which an override
        // could be written.
        FPCGMetadataAttribute<FSoftObjectPath>* Attribute =
            Metadata->CreateAttribute<FSoftObjectPath>(FName(TEXT("Mesh")), bFirstWithoutEntry && !Meshes.IsEmpty() ? Meshes[0] : FSoftObjectPath());
        TArray<FPCGPoint> Result;
        for (int32 Index = 0; Index < Meshes.Num(); ++Index)
        {
            FPCGPoint Point = PCGTestPointAt(Index, 0, 0);
            if (!(bFirstWithoutEntry && Index == 0))
            {
                Point.MetadataEntry = Metadata->AddEntry();
                Attribute->SetValue(Point.MetadataEntry, Meshes[Index]);
            }
            Result.Add(Point);
        }
        Data->SetPoints(Result);
        return Data;
    }

    // Either list may be empty, which leaves that pin without data. The inputs keep their order,
    // and the tests rely on the outputs following the order of the point inputs.
    TArray<FPCGTaggedData> Apply(const TArray<const UPCGData*>& PointInputs, const TArray<const UPCGData*>& BiomeInputs)
    {
        TArray<TPair<FName, const UPCGData*>> Labelled;
        for (const UPCGData* Input : PointInputs) Labelled.Add({FName(TEXT("Points")), Input});
        for (const UPCGData* Input : BiomeInputs) Labelled.Add({FName(TEXT("Biome")), Input});
        PCGStepUntilFinished(*Settings, Context, Labelled, FName(TEXT("Out")));
        return Context->OutputData.TaggedData;
    }

    // Per point, the three overrides by material name ("" for none).
    static TArray<FOverrideRow> Rows(const FPCGTaggedData& Item)
    {
        TArray<FOverrideRow> Result;
        const UPCGPointData* Data = Cast<UPCGPointData>(Item.Data);
        EXPECT_NE(Data, nullptr);
        if (!Data) return Result;
        const UPCGMetadata* Metadata = Data->ConstMetadata();
        for (const FPCGPoint& Point : Data->GetPoints())
        {
            // Overrides are stored per metadata entry, so a point that came in without one has to
            // be given one by the node.
            EXPECT_GE(Point.MetadataEntry, 0) << "every point gets an entry of its own";
            FOverrideRow Row;
            for (int32 Slot = 0; Slot < 3; ++Slot)
            {
                // All three attributes must exist even if no point has an override, so that later
                // readers need not test for them. A missing one is reported and its cell stays
                // empty.
                const auto* Attribute = Metadata->GetConstTypedAttribute<FSoftObjectPath>(FName(*FString::Printf(TEXT("MaterialOverride%d"), Slot)));
                EXPECT_NE(Attribute, nullptr) << Slot;
                if (!Attribute) continue;
                const FSoftObjectPath Value = Attribute->GetValueFromItemKey(Point.MetadataEntry);
                // Only the object name is kept, so "/Game/OverrideTest/WetStone.WetStone" becomes
                // "WetStone".
                Row[Slot] = Value.IsNull() ? std::string() : std::string(*Value.GetAssetName());
            }
            Result.Add(Row);
        }
        return Result;
    }

    URZ_PCGApplyBiomeMaterialOverrides* Settings = nullptr;
};

TEST_F(FBiomeMaterialOverridesTest, EachSlotTakesTheBiomeOverrideOfItsMaterial)
{
    // Four slots, one more than there are override attributes. The fourth is Leaf, for which the
    // biome does have an override, and it must still have no effect.
    const FSoftObjectPath Rock = Mesh(TEXT("SM_Rock"), {TEXT("Stone"), TEXT("Moss"), TEXT("Bark"), TEXT("Leaf")});
    const FSoftObjectPath Bush = Mesh(TEXT("SM_Bush"), {TEXT("Leaf")});
    // The first slot is null, and the biome below has an entry whose original is null too. These
    // must not match, so "Nothing" may not turn up in any row.
    const FSoftObjectPath Gap = Mesh(TEXT("SM_Gap"), {TEXT(""), TEXT("Stone")});
    const FSoftObjectPath Swamp = Biome(TEXT("Swamp"), {{TEXT("Stone"), TEXT("WetStone")},
                                                        {TEXT("Leaf"), TEXT("DarkLeaf")},
                                                        {TEXT("Stone"), TEXT("Ignored")}, // the first entry for a material wins
                                                        {TEXT(""), TEXT("Nothing")},
                                                        {TEXT("Bark"), TEXT("WetBark")}});
    // The third point has an empty mesh path, which is allowed and gives an empty row without a
    // warning. The rock is named twice to show that a mesh met again gives the same result.
    UPCGPointData* Input = Points({Rock, Bush, FSoftObjectPath(), Gap, Rock});
    // An unrelated attribute shows that the node carries the input's metadata over to its output.
    Input->MutableMetadata()->CreateAttribute<int32>(FName(TEXT("Kind")), 3);
    FLogCapture Capture;
    const TArray<FPCGTaggedData> Outputs = Apply({Input}, {BiomeSet({Swamp})});
    ASSERT_EQ(Outputs.Num(), 1);
    // The node has to write to a copy, since the same input data may also feed other nodes.
    EXPECT_NE(Outputs[0].Data, Input);
    EXPECT_TRUE(Outputs[0].Data->ConstMetadata()->HasAttribute(FName(TEXT("Kind"))));
    EXPECT_FALSE(Input->ConstMetadata()->HasAttribute(FName(TEXT("MaterialOverride0")))) << "the input is left as it was";
    const TArray<FOverrideRow> Expected = {
        {"WetStone", "", "WetBark"}, // Moss has no override; the fourth slot is never looked at
        {"DarkLeaf", "", ""},        // one slot
        {"", "", ""},                // no mesh
        {"", "WetStone", ""},        // a slot without material
        {"WetStone", "", "WetBark"},
    };
    EXPECT_EQ(Rows(Outputs[0]), Expected);
    EXPECT_EQ(Capture.GetMessages(FName(TEXT("LogPCG"))).Num(), 0);
}

TEST_F(FBiomeMaterialOverridesTest, NoBiomeOrNoOverridesGiveEmptyAttributes)
{
    const FSoftObjectPath Rock = Mesh(TEXT("SM_Plain"), {TEXT("Granite")});
    const FSoftObjectPath Missing(TEXT("/Game/OverrideTest/SM_Gone.SM_Gone"));
    const FSoftObjectPath Bare = Biome(TEXT("Bare"), {});
    struct FCase
    {
        const char* Name;
        TArray<const UPCGData*> Biomes;
    };
    // An empty path and a set without rows count as having no biome, just like an unconnected pin,
    // and none of them is an error. Two rows, by contrast, are one, as the next test shows.
    const FCase Cases[] = {
        {"nothing on Biome", {}},
        {"a collection without overrides", {BiomeSet({Bare})}},
        {"an empty path", {BiomeSet({FSoftObjectPath()})}},
        {"a set with no rows", {BiomeSet({})}},
    };
    for (const FCase& Case : Cases)
    {
        FLogCapture Capture;
        // No mesh is loaded when nothing can be overridden, so a missing one gives no warning either.
        const TArray<FPCGTaggedData> Outputs = Apply({Points({Rock, Missing}, true)}, Case.Biomes);
        ASSERT_EQ(Outputs.Num(), 1) << Case.Name;
        EXPECT_EQ(Rows(Outputs[0]), (TArray<FOverrideRow>{{"", "", ""}, {"", "", ""}})) << Case.Name;
        EXPECT_EQ(Capture.GetMessages(FName(TEXT("LogPCG"))).Num(), 0) << Case.Name;
    }
}

TEST_F(FBiomeMaterialOverridesTest, BiomeProblemsOutputNothingAfterOneError)
{
    const FSoftObjectPath Swamp = Biome(TEXT("Marsh"), {{TEXT("Clay"), TEXT("WetClay")}});
    const FSoftObjectPath Rock = Mesh(TEXT("SM_Clay"), {TEXT("Clay")});
    UPCGPointData* WithPoints = MakeData({PCGTestPointAt(0, 0, 0)});
    // The mesh is given only as the attribute's default, which is enough for a valid point input.
    // The same data is used below as a biome input of the wrong type.
    WithPoints->MutableMetadata()->CreateAttribute<FSoftObjectPath>(FName(TEXT("Mesh")), Rock);
    // This path leads to an object that exists but is a material. It must give the same message as
    // a path that leads nowhere.
    UPCGParamData* NotABiome = BiomeSet({FSoftObjectPath(Keep(NewObject<UMaterial>(CreatePackage(TEXT("/Game/OverrideTest/NotBiome")), FName(TEXT("NotBiome")))))});
    UPCGParamData* WrongName = BiomeSet({Swamp}, FName(TEXT("Other")));
    struct FCase
    {
        TArray<const UPCGData*> Biomes;
        FString Line;
    };
    // The first two cases differ in kind: two sets are too many, and point data is not an
    // attribute set. Two rows in one set have a message of their own, even though both name the
    // same biome.
    const FCase Cases[] = {
        {{BiomeSet({Swamp}), BiomeSet({Swamp})}, TEXT("Expected one attribute set on the Biome pin.")},
        {{WithPoints}, TEXT("Expected one attribute set on the Biome pin.")},
        {{BiomeSet({Swamp, Swamp})}, TEXT("Expected exactly one biome soft object path in attribute 'MicroBiomeData'.")},
        {{WrongName}, TEXT("Cannot access attribute 'MicroBiomeData'.")},
        {{NotABiome}, TEXT("Could not load micro biome data collection '/Game/OverrideTest/NotBiome.NotBiome'.")},
        {{BiomeSet({FSoftObjectPath(TEXT("/Game/OverrideTest/Nowhere.Nowhere"))})},
         TEXT("Could not load micro biome data collection '/Game/OverrideTest/Nowhere.Nowhere'.")},
    };
    for (const FCase& Case : Cases)
    {
        FLogCapture Capture;
        // The point input is valid in every case, so an empty result can only come from the biome.
        EXPECT_TRUE(Apply({WithPoints}, Case.Biomes).IsEmpty()) << *Case.Line;
        EXPECT_EQ(Capture.GetMessages(FName(TEXT("LogPCG"))).Num(), 1) << *Case.Line;
        EXPECT_TRUE(Capture.Contains(Case.Line, ELogVerbosity::Error)) << *Case.Line;
    }
    // With every point input empty the node stops before looking at the biome: no output, no line.
    FLogCapture Capture;
    // The biome set has two rows, which was an error above; here it must go unnoticed.
    EXPECT_TRUE(Apply({MakeData({})}, {BiomeSet({Swamp, Swamp})}).IsEmpty());
    EXPECT_EQ(Capture.GetMessages(FName(TEXT("LogPCG"))).Num(), 0);
}

TEST_F(FBiomeMaterialOverridesTest, BadPointInputsAreDroppedAndMissingMeshesWarnOnce)
{
    const FSoftObjectPath Swamp = Biome(TEXT("Fen"), {{TEXT("Peat"), TEXT("WetPeat")}});
    const FSoftObjectPath Peat = Mesh(TEXT("SM_Peat"), {TEXT("Peat")});
    const FSoftObjectPath Missing(TEXT("/Game/OverrideTest/SM_Lost.SM_Lost"));
    // The path is right but stored as a string. The node doesn't convert it and rejects the input
    // because of the attribute's type.
    UPCGPointData* StringMesh = MakeData({PCGTestPointAt(0, 0, 0)});
    StringMesh->MutableMetadata()->CreateAttribute<FString>(FName(TEXT("Mesh")), Peat.ToString());
    // It has neither points nor a "Mesh" attribute. With no points to look up, the lack of the
    // attribute is not an error.
    UPCGPointData* EmptyWithoutMesh = MakeData({});
    UPCGParamData* NotPoints = BiomeSet({});

    FLogCapture Capture;
    // Of the five inputs, the first two are dropped with one error each. The other three are
    // output in order, so the empty set is Outputs[0]. It is kept here because other inputs do
    // have points; with nothing but empty inputs the node outputs nothing.
    const TArray<FPCGTaggedData> Outputs = Apply({NotPoints, StringMesh, EmptyWithoutMesh, Points({Missing, Peat}), Points({Missing})}, {BiomeSet({Swamp})});
    ASSERT_EQ(Outputs.Num(), 3);
    EXPECT_EQ(Rows(Outputs[0]), TArray<FOverrideRow>{});
    for (const TCHAR* Name : {TEXT("MaterialOverride0"), TEXT("MaterialOverride1"), TEXT("MaterialOverride2")})
    {
        EXPECT_TRUE(Outputs[0].Data->ConstMetadata()->HasAttribute(FName(Name))) << "an empty set without Mesh is output with " << Name;
    }
    // The mesh that can't be loaded empties only its own point's row. The next point in the same
    // data still gets its override.
    EXPECT_EQ(Rows(Outputs[1]), (TArray<FOverrideRow>{{"", "", ""}, {"WetPeat", "", ""}}));
    EXPECT_EQ(Rows(Outputs[2]), (TArray<FOverrideRow>{{"", "", ""}}));
    EXPECT_TRUE(Capture.Contains(TEXT("Expected point data with metadata on the Points pin."), ELogVerbosity::Error));
    EXPECT_TRUE(Capture.Contains(TEXT("Points must have a Mesh attribute of type Soft Object Path."), ELogVerbosity::Error));
    EXPECT_EQ(Capture.Count(ELogVerbosity::Error), 2);
    // The lost mesh is named by two different inputs, so warnings have to be remembered across the
    // whole run and not per input.
    EXPECT_EQ(Capture.Count(ELogVerbosity::Warning), 1) << "one warning per mesh path, for all inputs";
    EXPECT_TRUE(Capture.Contains(TEXT("Could not load static mesh '/Game/OverrideTest/SM_Lost.SM_Lost'; leaving its material overrides empty."),
                                 ELogVerbosity::Warning));
}
}
