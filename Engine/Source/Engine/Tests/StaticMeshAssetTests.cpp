/*
 * Checks static mesh assets and the data around them: collision responses of a body, loading from
 * JSON properties, user data, custom primitive data and the box of a convex element. No world is
 * needed, since objects are made directly in packages or in the transient package. Content
 * references in JSON are paths, so a referenced object must exist under that path before the text
 * is read. The same rule about bad input recurs: null data, negative indices and channels out of
 * range are ignored or answered with a neutral value.
 */
#include "Components/StaticMeshComponent.h"
#include "Dom/JsonObject.h"
#include "Engine/AssetUserData.h"
#include "Engine/StaticMesh.h"
#include "JsonObjectConverter.h"
#include "Materials/MaterialInterface.h"
#include "PhysicsEngine/BodySetup.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

class UMeshTestUserData : public UAssetUserData
{
    DECLARE_CLASS(UMeshTestUserData, UAssetUserData)

public:
    int32 Marker = 0;
};

// Lets the tests tell a query for the parent class, which a child object answers, from a query for
// the child class, which a parent object does not.
class UMeshTestUserDataChild : public UMeshTestUserData
{
    DECLARE_CLASS(UMeshTestUserDataChild, UMeshTestUserData)
};

class UMeshTestOtherUserData : public UAssetUserData
{
    DECLARE_CLASS(UMeshTestOtherUserData, UAssetUserData)
};

IMPLEMENT_CLASS(UMeshTestUserData);
IMPLEMENT_CLASS(UMeshTestUserDataChild);
IMPLEMENT_CLASS(UMeshTestOtherUserData);

namespace
{
// A response comes from the last entry that names the channel, else from the default. Numbers
// outside 0 to 31 give Ignore, even though the default here is Overlap.
TEST(BodyInstanceResponses, DefaultOverridesAndOutOfRangeChannels)
{
    FBodyInstance Body;
    Body.DefaultResponse = ECR_Overlap;
    Body.ResponseToChannels = {{ECC_Pawn, ECR_Block}, {ECC_Camera, ECR_Ignore}, {ECC_Pawn, ECR_Ignore}};
    struct FCase
    {
        // Kept as an integer so that the table can hold values that are no channel, such as 32 and
        // -1.
        int32 Channel;
        ECollisionResponse Expected;
    };
    const FCase Cases[] = {
        {ECC_WorldStatic, ECR_Overlap}, // not named: the default
        {ECC_Pawn, ECR_Ignore},         // named twice: the last entry
        {ECC_Camera, ECR_Ignore},
        {ECC_GameTraceChannel18, ECR_Overlap},
        {32, ECR_Ignore}, // outside the 32 channels
        {-1, ECR_Ignore},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(Body.GetResponseToChannel(static_cast<ECollisionChannel>(Case.Channel)), Case.Expected) << Case.Channel;
    }

    Body.SetResponseToChannel(ECC_Pawn, ECR_Block);
    // Channel 40 is out of range, so this adds nothing and the count below stays at 2.
    Body.SetResponseToChannel(static_cast<ECollisionChannel>(40), ECR_Block);
    EXPECT_EQ(Body.GetResponseToChannel(ECC_Pawn), ECR_Block);
    // There were three entries, two of them for Pawn. Setting Pawn leaves one for it, which
    // together with Camera makes two.
    EXPECT_EQ(Body.ResponseToChannels.Num(), 2) << "setting a channel replaces its entries";
    Body.SetResponseToAllChannels(ECR_Ignore);
    EXPECT_EQ(Body.GetResponseToChannel(ECC_Pawn), ECR_Ignore);
    // Visibility was never named in an entry, so setting all channels must also reach channels
    // that used the default.
    EXPECT_EQ(Body.GetResponseToChannel(ECC_Visibility), ECR_Ignore);
}

// A content file's properties, read into a mesh the way the content loader reads them.
TEST(StaticMeshAsset, BodySetupAndMaterialSlotsLoadFromContentProperties)
{
    // Package name and object name together form the path BS_Rock.BS_Rock that the mesh text
    // refers to; change one and the reference no longer resolves.
    UPackage* Package = CreatePackage(TEXT("/Game/MeshAssetTest/BS_Rock"));
    UBodySetup* Body = NewObject<UBodySetup>(Package, FName(TEXT("BS_Rock")));
    // Rooted because only local pointers refer to the object, and the garbage collector does not
    // see those.
    Body->AddToRoot();
    UPackage* MaterialPackage = CreatePackage(TEXT("/Game/MeshAssetTest/M_Rock"));
    UMaterial* Material = NewObject<UMaterial>(MaterialPackage, FName(TEXT("M_Rock")));
    Material->AddToRoot();

    const FString BodyJson = TEXT(R"({"DefaultInstance": {"CollisionEnabled": "ProbeOnly", "DefaultResponse": "ECR_Overlap",
        "ResponseToChannels": [{"Channel": 2, "Response": "ECR_Block"}]}})");
    const FString MeshJson = TEXT(R"({"BodySetup": "/Game/MeshAssetTest/BS_Rock.BS_Rock",
        "StaticMaterials": [{"MaterialInterface": "/Game/MeshAssetTest/M_Rock.M_Rock", "MaterialSlotName": "Rock"}, {"MaterialSlotName": "Moss"}]})");
    // Parses the text and writes its properties into the target through the target's class. A
    // fatal assertion inside the lambda leaves only the lambda, not the test.
    auto Read = [](const FString& Text, UObject* Target) {
        TSharedPtr<FJsonObject> Root;
        ASSERT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Root) && Root);
        EXPECT_TRUE(FJsonObjectConverter::JsonObjectToUStruct(ToSharedRef(Root), Target->GetClass(), Target));
    };
    Read(BodyJson, Body);
    UStaticMesh* Mesh = NewObject<UStaticMesh>(GetTransientPackage());
    Mesh->AddToRoot();
    Read(MeshJson, Mesh);

    EXPECT_EQ(Body->DefaultInstance.GetCollisionEnabled(), ECollisionEnabled::ProbeOnly);
    // The text gives the channel as the number 2, which is ECC_Pawn.
    EXPECT_EQ(Body->DefaultInstance.GetResponseToChannel(ECC_Pawn), ECR_Block);
    EXPECT_EQ(Body->DefaultInstance.GetResponseToChannel(ECC_WorldStatic), ECR_Overlap);
    EXPECT_EQ(Mesh->GetBodySetup(), Body);
    ASSERT_EQ(Mesh->GetStaticMaterials().Num(), 2);
    EXPECT_EQ(Mesh->GetStaticMaterials()[1].MaterialSlotName, FName(TEXT("Moss")));
    EXPECT_EQ(Mesh->GetMaterial(0), Material);
    // Slot 1 exists but names no material, and index 2 is past the end; both give null.
    EXPECT_EQ(Mesh->GetMaterial(1), nullptr);
    EXPECT_EQ(Mesh->GetMaterial(2), nullptr);
    EXPECT_EQ(NewObject<UStaticMesh>(GetTransientPackage())->GetBodySetup(), nullptr);

    // Objects must leave the root set before the collection, or they would stay in memory under
    // their paths for later tests.
    Mesh->RemoveFromRoot();
    Material->RemoveFromRoot();
    Body->RemoveFromRoot();
    CollectGarbage();
}

// Adding a datum removes an older one of the same class, so Second takes the place of First while
// Other stays. Null is not added, which leaves two entries.
TEST(StaticMeshAsset, CarriesAssetUserDataOnePerClassFoundThroughItsInterface)
{
    UStaticMesh* Mesh = NewObject<UStaticMesh>(GetTransientPackage());
    UMeshTestUserData* First = NewObject<UMeshTestUserData>(Mesh);
    UMeshTestUserData* Second = NewObject<UMeshTestUserData>(Mesh);
    UMeshTestOtherUserData* Other = NewObject<UMeshTestOtherUserData>(Mesh);
    Mesh->AddAssetUserData(First);
    Mesh->AddAssetUserData(Other);
    Mesh->AddAssetUserData(Second);
    Mesh->AddAssetUserData(nullptr);

    ASSERT_EQ(Mesh->AssetUserData.Num(), 2) << "a datum of the same class replaces the older one";
    // The cast starts from UObject, so the interface is found through the object's class, as for a
    // caller that does not know it has a mesh.
    IInterface_AssetUserData* Carrier = Cast<IInterface_AssetUserData>(static_cast<UObject*>(Mesh));
    ASSERT_NE(Carrier, nullptr);
    EXPECT_EQ(Carrier->GetAssetUserDataOfClass(UMeshTestUserData::StaticClass()), Second);
    EXPECT_EQ(Mesh->GetAssetUserData<UMeshTestOtherUserData>(), Other);
    EXPECT_EQ(Mesh->GetAssetUserData<UMeshTestUserDataChild>(), nullptr);
    EXPECT_EQ(Carrier->GetAssetUserDataOfClass(nullptr), nullptr);

    // A subclass answers a query for its parent class.
    UStaticMesh* ChildMesh = NewObject<UStaticMesh>(GetTransientPackage());
    UMeshTestUserDataChild* Child = NewObject<UMeshTestUserDataChild>(ChildMesh);
    ChildMesh->AddAssetUserData(Child);
    EXPECT_EQ(ChildMesh->GetAssetUserData<UMeshTestUserData>(), Child);
}

TEST(StaticMeshComponentPrimitiveData, RunTimeAndDefaultDataGrowWithZerosAndIgnoreNegativeIndices)
{
    UStaticMeshComponent* Component = NewObject<UStaticMeshComponent>(GetTransientPackage());
    // Writing index 2 grows the empty array to three floats, with zeros at 0 and 1. The vector at
    // 4 then fills 4 to 7 and leaves a zero at 3.
    Component->SetCustomPrimitiveDataFloat(2, 5.0f);
    Component->SetCustomPrimitiveDataVector4(4, FVector4(1.0, 2.0, 3.0, 4.0));
    Component->SetCustomPrimitiveDataFloat(0, 7.0f);
    Component->SetCustomPrimitiveDataFloat(-1, 9.0f);
    // A vector at -2 would cover -2 to 1. It is dropped as a whole, so elements 0 and 1 keep 7 and
    // 0.
    Component->SetCustomPrimitiveDataVector4(-2, FVector4(9.0, 9.0, 9.0, 9.0));
    const TArray<float> Expected = {7.0f, 0.0f, 5.0f, 0.0f, 1.0f, 2.0f, 3.0f, 4.0f};
    EXPECT_EQ(Component->GetCustomPrimitiveData().Data, Expected);
    EXPECT_EQ(Component->GetDefaultCustomPrimitiveData().Data.Num(), 0) << "the run-time setters leave the default data alone";

    // Fills 1 to 4 with ones and leaves a zero at 0; the next call then overwrites index 1 with 8.
    Component->SetDefaultCustomPrimitiveDataVector4(1, FVector4(1.0, 1.0, 1.0, 1.0));
    Component->SetDefaultCustomPrimitiveDataFloat(1, 8.0f);
    const TArray<float> ExpectedDefault = {0.0f, 8.0f, 1.0f, 1.0f, 1.0f};
    EXPECT_EQ(Component->GetDefaultCustomPrimitiveData().Data, ExpectedDefault);
    EXPECT_EQ(Component->GetCustomPrimitiveData().Data, Expected);
}

TEST(BodySetupGeometry, ConvexElementBoxSpansItsPoints)
{
    FKConvexElem Convex;
    // Without points there is nothing to span, so the box is marked invalid.
    Convex.UpdateElemBox();
    EXPECT_FALSE(Convex.ElemBox.IsValid);
    Convex.VertexData = {FVector(1.0, -2.0, 0.0), FVector(-1.0, 3.0, 0.5)};
    Convex.UpdateElemBox();
    // Largest minus smallest per axis: 1 - (-1) = 2, 3 - (-2) = 5 and 0.5 - 0 = 0.5.
    EXPECT_EQ(Convex.ElemBox.GetSize(), FVector(2.0, 5.0, 0.5));
}
}
