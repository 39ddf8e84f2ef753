/*
 * Runs the node behind URZ_ExtractStructArray against an asset that holds an array of structs,
 * each with an inner array of structs, and checks that the inner elements come out as rows of
 * attributes. SetUp fills the reflected test types below into one asset; the tests pass its path
 * as text through MakePaths, run the node with the fixture's Run, and read back the output
 * metadata and the captured log. The first test runs the settings with their default property
 * names, so those defaults have to match the names registered here.
 */
#include "Logging/LogCapture.h"
#include "Metadata/PCGMetadata.h"
#include "Biomes/PCGMicroBiomeTypes.h"
#include "PCG/RZ_ExtractStructArray.h"
#include "PCGNodeTestFixture.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/SoftObjectPtr.h"

#include <gtest/gtest.h>

#include <vector>

// The inner element. It has one field for each kind of value the node converts, plus Skipped and
// Small, which it is expected to leave out.
struct FStructArrayTestInner
{
    DECLARE_STRUCT(FStructArrayTestInner)

    bool bFlag = false;
    float Weight = 0.0f;
    FName Label;
    TSoftObjectPtr<UObject> Soft;
    TObjectPtr<UObject> Hard;
    EAssetTypeEnum Kind = EAssetTypeEnum::Resource;
    uint32 Bits = 0;
    int64 Big = 0;
    FVector Offset = FVector::ZeroVector;
    TArray<int32> Skipped;
    uint16 Small = 0;
};

struct FStructArrayTestOuter
{
    DECLARE_STRUCT(FStructArrayTestOuter)

    TArray<FStructArrayTestInner> Wildcards;
    // Exists for the error case where the inner name finds a property that is no array.
    int32 NotAnArray = 0;
};

class UStructArrayTestAsset : public UObject
{
    DECLARE_CLASS(UStructArrayTestAsset, UObject)

public:
    TArray<FStructArrayTestOuter> CaveAssets;
    // An array whose elements are not structs, for the error case on the outer name.
    TArray<int32> Numbers;
};

// The strings given here are the names the node looks up and the attribute names the first test
// reads, so a rename has to be made in both places.
IMPLEMENT_STRUCT(FStructArrayTestInner)
    .Property("bFlag", &ThisStruct::bFlag)
    .Property("Weight", &ThisStruct::Weight)
    .Property("Label", &ThisStruct::Label)
    .Property("Soft", &ThisStruct::Soft)
    .Property("Hard", &ThisStruct::Hard)
    .Property("Kind", &ThisStruct::Kind)
    .Property("Bits", &ThisStruct::Bits)
    .Property("Big", &ThisStruct::Big)
    .Property("Offset", &ThisStruct::Offset)
    .Property("Skipped", &ThisStruct::Skipped)
    .Property("Small", &ThisStruct::Small);
IMPLEMENT_STRUCT(FStructArrayTestOuter).Property("Wildcards", &ThisStruct::Wildcards).Property("NotAnArray", &ThisStruct::NotAnArray);
IMPLEMENT_CLASS(UStructArrayTestAsset).Property("CaveAssets", &ThisClass::CaveAssets).Property("Numbers", &ThisClass::Numbers);

namespace
{
class FExtractStructArrayTest : public FPCGNodeTest
{
protected:
    void SetUp() override
    {
        Asset = Keep(NewObject<UStructArrayTestAsset>(CreatePackage(TEXT("/Game/StructArrayTest/Caves")), FName(TEXT("Caves"))));
        FStructArrayTestOuter First;
        // Gives the rows distinct values in order: weights 0.0, 0.5, 1.0, labels W0, W1, W2, and
        // bFlag true only in the middle. A swapped or repeated row would show.
        for (int32 Index = 0; Index < 3; ++Index)
        {
            FStructArrayTestInner& Inner = First.Wildcards.AddDefaulted_GetRef();
            Inner.bFlag = Index == 1;
            Inner.Weight = 0.5f * Index;
            Inner.Label = FName(*FString::Printf(TEXT("W%d"), Index));
            Inner.Soft = TSoftObjectPtr<UObject>(FSoftObjectPath(TEXT("/Game/Rocks/Rock.Rock")));
            // Only the last element points at an object, so both a null and a set hard pointer are
            // converted. The asset itself serves as the target.
            Inner.Hard = Index == 2 ? static_cast<UObject*>(Asset) : nullptr;
            Inner.Kind = EAssetTypeEnum::Mesh;
            // Does not fit a signed 32-bit integer. The attribute is an int32, and the expected -1
            // shows that the bits are kept and the value is not clamped.
            Inner.Bits = 0xFFFFFFFFu;
            // Needs 41 bits, so a conversion through int32 would lose it.
            Inner.Big = int64(1) << 40;
            Inner.Offset = FVector(Index, 0.0, 1.0);
        }
        // The second outer element has an empty Wildcards array and adds no row. That is why three
        // rows are expected, all with ParentIndex 0. First is copied here, so it must be filled
        // before this line.
        Asset->CaveAssets = {First, FStructArrayTestOuter()};
        Settings = MakeSettings<URZ_ExtractStructArray>();
    }

    // Builds the node's input: one entry per path, in order, in a string attribute. The attribute
    // name is the one the expected warning quotes.
    UPCGParamData* MakePaths(const TArray<FString>& Paths)
    {
        UPCGParamData* Data = Keep(NewObject<UPCGParamData>(GetTransientPackage()));
        FPCGMetadataAttribute<FString>* Path = Data->MutableMetadata()->CreateAttribute<FString>(FName(TEXT("CaveAssetCollection")), FString());
        for (const FString& Text : Paths) Path->SetValue(Data->MutableMetadata()->AddEntry(), Text);
        return Data;
    }

    UStructArrayTestAsset* Asset = nullptr;
    URZ_ExtractStructArray* Settings = nullptr;
};

TEST_F(FExtractStructArrayTest, OneEntryPerInnerElementWithItsFields)
{
    const FString Path = FSoftObjectPath(Asset).ToString();
    FLogCapture Capture;
    const TArray<FPCGTaggedData> Outputs =
        Run(Settings, {{FName(TEXT("InputData")), MakePaths({Path, FString(), TEXT("not a path"), Path})}}, FName(TEXT("OutputData")));
    // The asset named twice gives two sets; the empty entry nothing; the bad one a warning.
    ASSERT_EQ(Outputs.Num(), 2);
    EXPECT_TRUE(Capture.Contains(TEXT("Invalid asset path 'not a path' in attribute 'CaveAssetCollection'."), ELogVerbosity::Warning));
    const UPCGMetadata& Rows = *Outputs[0].Data->ConstMetadata();
    ASSERT_EQ(Rows.GetNumEntries(), 3);
    // Reads a whole column as type T. The pointer parameter only lets T be deduced and is never
    // read, which is why callers pass typed null pointers. A missing attribute, or one of another
    // type, fails the expectation and gives an empty vector.
    auto Column = [&Rows]<typename T>(const TCHAR* Name, T*) {
        std::vector<T> Values;
        const FPCGMetadataAttribute<T>* Attribute = Rows.GetConstTypedAttribute<T>(FName(Name));
        EXPECT_NE(Attribute, nullptr) << Name;
        for (int64 Entry = 0; Attribute && Entry < Rows.GetNumEntries(); ++Entry) Values.push_back(Attribute->GetValueFromItemKey(Entry));
        return Values;
    };
    EXPECT_EQ(Column(TEXT("ParentIndex"), static_cast<int32*>(nullptr)), (std::vector<int32>{0, 0, 0}));
    EXPECT_EQ(Column(TEXT("ArrayIndex"), static_cast<int32*>(nullptr)), (std::vector<int32>{0, 1, 2}));
    EXPECT_EQ(Column(TEXT("bFlag"), static_cast<bool*>(nullptr)), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(Column(TEXT("Weight"), static_cast<float*>(nullptr)), (std::vector<float>{0.0f, 0.5f, 1.0f}));
    EXPECT_EQ(Column(TEXT("Label"), static_cast<FName*>(nullptr)), (std::vector<FName>{FName(TEXT("W0")), FName(TEXT("W1")), FName(TEXT("W2"))}));
    EXPECT_EQ(Column(TEXT("Soft"), static_cast<FSoftObjectPath*>(nullptr))[0], FSoftObjectPath(TEXT("/Game/Rocks/Rock.Rock")));
    const std::vector<FSoftObjectPath> Hard = Column(TEXT("Hard"), static_cast<FSoftObjectPath*>(nullptr));
    ASSERT_EQ(Hard.size(), 3u);
    EXPECT_TRUE(Hard[0].IsNull());
    EXPECT_EQ(Hard[2], FSoftObjectPath(Asset));
    // The enum arrives as a plain int32; EAssetTypeEnum::Mesh has the value 2.
    EXPECT_EQ(Column(TEXT("Kind"), static_cast<int32*>(nullptr)), (std::vector<int32>{2, 2, 2}));
    EXPECT_EQ(Column(TEXT("Bits"), static_cast<int32*>(nullptr)), (std::vector<int32>{-1, -1, -1}));
    EXPECT_EQ(Column(TEXT("Big"), static_cast<int64*>(nullptr))[0], int64(1) << 40);
    EXPECT_EQ(Column(TEXT("Offset"), static_cast<FVector*>(nullptr))[2], FVector(2.0, 0.0, 1.0));
    // Containers and the small integers give no attribute.
    EXPECT_FALSE(Rows.HasAttribute(FName(TEXT("Skipped"))));
    EXPECT_FALSE(Rows.HasAttribute(FName(TEXT("Small"))));
}

TEST_F(FExtractStructArrayTest, PropertiesThatAreNoArraysOfStructsGiveErrors)
{
    struct FCase
    {
        const TCHAR* Outer;
        const TCHAR* Inner;
        const TCHAR* Message;
    };
    // The cases follow the lookup from outside in: the outer property is missing, its elements are
    // no structs, the inner property is missing, the inner property is no array. The struct is
    // named in the message without its leading F.
    const FCase Cases[] = {
        {TEXT("Missing"), TEXT("Wildcards"), TEXT("Could not find array property 'Missing' on object 'Caves'.")},
        {TEXT("Numbers"), TEXT("Wildcards"), TEXT("Property 'Numbers' on 'Caves' is not an array of structs.")},
        {TEXT("CaveAssets"), TEXT("Missing"), TEXT("Could not find array property 'Missing' on struct 'StructArrayTestOuter'.")},
        {TEXT("CaveAssets"), TEXT("NotAnArray"), TEXT("Array 'NotAnArray' is not an array of structs.")},
    };
    for (const FCase& Case : Cases)
    {
        Settings->StructArrayPropertyName = FName(Case.Outer);
        Settings->ArrayPropertyName = FName(Case.Inner);
        // Declared inside the loop, so each case looks for its message in a capture of its own.
        FLogCapture Capture;
        EXPECT_TRUE(Run(Settings, {{FName(TEXT("InputData")), MakePaths({FSoftObjectPath(Asset).ToString()})}}, FName(TEXT("OutputData"))).IsEmpty());
        EXPECT_TRUE(Capture.Contains(Case.Message, ELogVerbosity::Error)) << Case.Message;
    }
    // The outer name is still CaveAssets from the last case, so the unset inner name is the only
    // thing wrong in this run.
    Settings->ArrayPropertyName = NAME_None;
    FLogCapture Capture;
    EXPECT_TRUE(Run(Settings, {{FName(TEXT("InputData")), MakePaths({FSoftObjectPath(Asset).ToString()})}}, FName(TEXT("OutputData"))).IsEmpty());
    EXPECT_TRUE(Capture.Contains(TEXT("Array Property Name has not been specified."), ELogVerbosity::Error));
}
}
