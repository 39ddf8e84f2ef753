#include "Dom/JsonObject.h"
#include "Engine/StaticMesh.h"
#include "JsonObjectConverter.h"
#include "Materials/MaterialInterface.h"
#include "PhysicsEngine/BodySetup.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

namespace
{
TEST(BodyInstanceResponses, DefaultOverridesAndOutOfRangeChannels)
{
    FBodyInstance Body;
    Body.DefaultResponse = ECR_Overlap;
    Body.ResponseToChannels = {{ECC_Pawn, ECR_Block}, {ECC_Camera, ECR_Ignore}, {ECC_Pawn, ECR_Ignore}};
    struct FCase
    {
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
    Body.SetResponseToChannel(static_cast<ECollisionChannel>(40), ECR_Block);
    EXPECT_EQ(Body.GetResponseToChannel(ECC_Pawn), ECR_Block);
    EXPECT_EQ(Body.ResponseToChannels.Num(), 2) << "setting a channel replaces its entries";
    Body.SetResponseToAllChannels(ECR_Ignore);
    EXPECT_EQ(Body.GetResponseToChannel(ECC_Pawn), ECR_Ignore);
    EXPECT_EQ(Body.GetResponseToChannel(ECC_Visibility), ECR_Ignore);
}

// A content file's properties, read into a mesh the way the content loader reads them.
TEST(StaticMeshAsset, BodySetupAndMaterialSlotsLoadFromContentProperties)
{
    UPackage* Package = CreatePackage(TEXT("/Game/MeshAssetTest/BS_Rock"));
    UBodySetup* Body = NewObject<UBodySetup>(Package, FName(TEXT("BS_Rock")));
    Body->AddToRoot();
    UPackage* MaterialPackage = CreatePackage(TEXT("/Game/MeshAssetTest/M_Rock"));
    UMaterial* Material = NewObject<UMaterial>(MaterialPackage, FName(TEXT("M_Rock")));
    Material->AddToRoot();

    const FString BodyJson = TEXT(R"({"DefaultInstance": {"CollisionEnabled": "ProbeOnly", "DefaultResponse": "ECR_Overlap",
        "ResponseToChannels": [{"Channel": 2, "Response": "ECR_Block"}]}})");
    const FString MeshJson = TEXT(R"({"BodySetup": "/Game/MeshAssetTest/BS_Rock.BS_Rock",
        "StaticMaterials": [{"MaterialInterface": "/Game/MeshAssetTest/M_Rock.M_Rock", "MaterialSlotName": "Rock"}, {"MaterialSlotName": "Moss"}]})");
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
    EXPECT_EQ(Body->DefaultInstance.GetResponseToChannel(ECC_Pawn), ECR_Block);
    EXPECT_EQ(Body->DefaultInstance.GetResponseToChannel(ECC_WorldStatic), ECR_Overlap);
    EXPECT_EQ(Mesh->GetBodySetup(), Body);
    ASSERT_EQ(Mesh->GetStaticMaterials().Num(), 2);
    EXPECT_EQ(Mesh->GetStaticMaterials()[1].MaterialSlotName, FName(TEXT("Moss")));
    EXPECT_EQ(Mesh->GetMaterial(0), Material);
    EXPECT_EQ(Mesh->GetMaterial(1), nullptr);
    EXPECT_EQ(Mesh->GetMaterial(2), nullptr);
    EXPECT_EQ(NewObject<UStaticMesh>(GetTransientPackage())->GetBodySetup(), nullptr);

    Mesh->RemoveFromRoot();
    Material->RemoveFromRoot();
    Body->RemoveFromRoot();
    CollectGarbage();
}
}
