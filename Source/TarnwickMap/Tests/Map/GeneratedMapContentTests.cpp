/*
 * Compares the project's configuration and the played world's JSON document with each other and
 * with the assets they name. One test loads the manager's configured layers, follows the soft
 * paths of the map's voxel world to real objects, and expects the biome layer's defaults to hold
 * those same objects. The other counts the volumes tagged as stepped terrain and looks at their
 * components. Both read the JSON through the small helpers below, and no world is started.
 */
#include "Dom/JsonObject.h"
#include "Map/GeneratedMap/RZ_GeneratedWorldMapLayers.h"
#include "Map/GeneratedMap/RZ_GeneratedWorldMapManager.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "UObject/Package.h"
#include "UObject/SoftObjectPath.h"
#include "VoxelAssets.h"

#include <gtest/gtest.h>

// The shipped content that paints the map of a played world: the layers the configuration gives
// the map manager, the terrain they read, and the volume that receives generation's micro-biome stamps.
namespace
{
// Gives null both when the file cannot be read and when its text is not valid JSON, so callers
// must check before they dereference.
TSharedPtr<FJsonObject> ReadContentJson(const TCHAR* RelativePath)
{
    FString Text;
    TSharedPtr<FJsonObject> Root;
    if (!FFileHelper::LoadFileToString(Text, *FPaths::Combine(FPaths::ProjectContentDir(), RelativePath))) return nullptr;
    if (!FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Root)) return nullptr;
    return Root;
}

// The map's actor entries whose class is ClassPath.
TArray<TSharedPtr<FJsonObject>> MapActors(const FJsonObject& Map, const TCHAR* ClassPath)
{
    TArray<TSharedPtr<FJsonObject>> Found;
    for (const TSharedPtr<FJsonValue>& Value : Map.GetArrayField(TEXT("Actors")))
    {
        const TSharedPtr<FJsonObject> Entry = Value->AsObject();
        // The class path is compared as text, so an actor of a derived class is not found. A
        // caller that wants several classes has to ask for each.
        if (Entry && Entry->GetStringField(TEXT("Class")) == ClassPath) Found.Add(Entry);
    }
    return Found;
}

// A field that is missing or not an array gives an empty list, so a volume without tags simply
// does not match.
TArray<FString> Strings(const FJsonObject& Object, const TCHAR* Field)
{
    TArray<FString> Out;
    const TArray<TSharedPtr<FJsonValue>>* Values = nullptr;
    if (Object.TryGetArrayField(Field, Values))
    {
        for (const TSharedPtr<FJsonValue>& Value : *Values) Out.Add(Value->AsString());
    }
    return Out;
}
}

TEST(GeneratedMapContent, TheConfigurationGivesTheManagerTheBiomeAndMicroBiomeLayers)
{
    URZ_GeneratedWorldMapManager* Manager = NewObject<URZ_GeneratedWorldMapManager>(GetTransientPackage());
    // A new manager starts with its class defaults. Emptying the list makes sure that the two
    // layers counted below come from the configuration.
    Manager->LayerClasses.Empty();
    Manager->LoadConfig(nullptr, *(FPaths::ProjectConfigDir() + TEXT("DefaultGame.ini")));
    ASSERT_EQ(Manager->LayerClasses.Num(), 2);
    UClass* Biomes = Manager->LayerClasses[0].Get();
    ASSERT_NE(Biomes, nullptr);
    // The first entry may be a subclass, since content supplies the stack and water it reads; the
    // second has to be the native class itself.
    EXPECT_TRUE(Biomes->IsChildOf(URZ_Biomes_WorldMapLayer::StaticClass())) << *Biomes->GetPathName();
    EXPECT_EQ(Manager->LayerClasses[1].Get(), URZ_Microbiomes_WorldMapLayer::StaticClass());

    // The biome layer renders the played world's terrain: the layer stack and water metadata its
    // voxel world names, and that stack's height layer.
    const TSharedPtr<FJsonObject> Map = ReadContentJson(TEXT("Maps/TarnwickWorld.json"));
    ASSERT_TRUE(Map);
    const TArray<TSharedPtr<FJsonObject>> VoxelWorlds = MapActors(*Map, TEXT("/Script/Voxel.VoxelWorld"));
    ASSERT_EQ(VoxelWorlds.Num(), 1);
    const TSharedPtr<FJsonObject> Properties = VoxelWorlds[0]->GetObjectField(TEXT("Properties"));
    const UVoxelLayerStack* Stack = Cast<UVoxelLayerStack>(FSoftObjectPath(Properties->GetStringField(TEXT("LayerStack"))).TryLoad());
    ASSERT_NE(Stack, nullptr);
    ASSERT_EQ(Stack->Layers.Num(), 1);
    // Named as the terrain's unnamed layer is: the stack leaves every seed's heights as they were.
    EXPECT_EQ(Stack->Layers[0]->GetFName(), FName(TEXT("Height")));
    const UObject* Water = FSoftObjectPath(Properties->GetStringField(TEXT("WaterMetadata"))).TryLoad();
    ASSERT_NE(Water, nullptr);

    const URZ_Biomes_WorldMapLayer* Defaults = Cast<URZ_Biomes_WorldMapLayer>(Biomes->GetDefaultObject());
    ASSERT_NE(Defaults, nullptr);
    // Loading a path again gives the object already in memory, so comparing pointers is enough to
    // show that both sides name the same asset.
    EXPECT_EQ(Defaults->StackLayer.Stack.Get(), Stack);
    EXPECT_EQ(Defaults->StackLayer.Layer.Get(), Stack->Layers[0].Get());
    EXPECT_EQ(Defaults->WaterMetadata.Get(), Water);
}

TEST(GeneratedMapContent, TheMapHasOneSteppedTerrainWithAnInstancedStampComponent)
{
    const TSharedPtr<FJsonObject> Map = ReadContentJson(TEXT("Maps/TarnwickWorld.json"));
    ASSERT_TRUE(Map);
    int32 Stepped = 0;
    for (const TCHAR* Class : {TEXT("/Script/PCG.PCGVolume"), TEXT("/Script/TarnwickGame.TarnwickContentPCGVolume")})
    {
        for (const TSharedPtr<FJsonObject>& Volume : MapActors(*Map, Class))
        {
            if (!Strings(*Volume->GetObjectField(TEXT("Properties")), TEXT("Tags")).Contains(TEXT("StepTerrain"))) continue;
            ++Stepped;
            TArray<FString> Components;
            for (const TSharedPtr<FJsonValue>& Component : Volume->GetArrayField(TEXT("Components")))
            {
                Components.Add(Component->AsObject()->GetStringField(TEXT("Class")));
            }
            // The whole list is compared, so an additional component fails the test just as a
            // missing one does.
            EXPECT_EQ(Components, TArray<FString>{TEXT("/Script/Voxel.VoxelInstancedStampComponent")});
        }
    }
    // Checked after both loops, so that finding no stepped terrain fails as well as finding two.
    EXPECT_EQ(Stepped, 1);
}
