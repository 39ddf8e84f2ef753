// The pieces that put locations into the program's worlds: the biome sampling node, the content
// generation volume, the biome asset records, the start's gen source, and the content itself.

#include "ConfigDefaultObjects.h"
#include "Dom/JsonObject.h"
#include "Engine/AssetManager.h"
#include "Engine/ContentAssetLoader.h"
#include "Engine/LevelStreamingDynamic.h"
#include "HAL/FileManager.h"
#include "Logging/LogCapture.h"
#include "Metadata/PCGMetadata.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "PCG/RZ_LocationsPlacer.h"
#include "PCG/TarnwickContentPCGVolume.h"
#include "PCG/TarnwickSampleVoxelBiomes.h"
#include "PCGComponent.h"
#include "PCGData.h"
#include "PCGGraph.h"
#include "PCGPoint.h"
#include "RZ_LocationGenSource.h"
#include "RZ_LocationPrimaryDataAsset.h"
#include "RZ_LocationsWorldSubsystem.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "System/TarnwickAssetManager.h"
#include "System/TarnwickVoxelMetadataAssets.h"
#include "UObject/Package.h"
#include "VoxelAssets.h"
#include "WorldGenerationTestFixture.h"
#include "World/TarnwickLocationGenSourceActor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
// Builds small voxel worlds and input points in code and runs the sampling node directly on them,
// without a graph around it.
class FLocationContentTest : public FWorldGenerationFixture
{
protected:
    // The name matters beyond the log: the sampling node uses it as the attribute's name. The
    // biomes of all tests share the transient package, so each test picks names of its own.
    UVoxelFloatMetadata* MakeBiome(const TCHAR* Name) { return Keep(NewObject<UVoxelFloatMetadata>(GetTransientPackage(), FName(Name))); }

    AVoxelWorld* SpawnBiomeWorld(const TArray<UVoxelFloatMetadata*>& Biomes)
    {
        // Spawning is deferred so that the seed, the biome size and the biomes are in place before
        // FinishSpawning completes the actor. Set afterwards, they would come too late for
        // whatever the actor builds from them while it is spawned.
        AVoxelWorld* VoxelWorld = World->SpawnActorDeferred<AVoxelWorld>(AVoxelWorld::StaticClass(), FTransform());
        VoxelWorld->Seed = 4242;
        VoxelWorld->BiomeSizeCm = 20000.0f;
        for (UVoxelFloatMetadata* Biome : Biomes) VoxelWorld->Biomes.Add(Biome);
        VoxelWorld->FinishSpawning(FTransform());
        return VoxelWorld;
    }

    // Runs the sampling node once over Input, on a generation component of the world.
    const UPCGPointData* Sample(const UPCGPointData* Input)
    {
        UTarnwickSampleVoxelBiomesSettings* Settings = Keep(NewObject<UTarnwickSampleVoxelBiomesSettings>(GetTransientPackage()));
        APCGVolume* Volume = World->SpawnActor<APCGVolume>(APCGVolume::StaticClass(), FTransform());
        // The context is a member and not a local, so the output collection outlives this call and
        // the test can read the returned points. The next call replaces it.
        Context = Settings->GetElement()->CreateContext();
        Context->Settings = Settings;
        Context->SourceComponent = Volume->GetPCGComponent();
        Context->InputData.Add(Input, PCGPinConstants::DefaultInputLabel());
        // Execute answers true once the element is done, so a node that needed a second call would
        // fail here.
        EXPECT_TRUE(Settings->GetElement()->Execute(Context.get()));
        const TArray<FPCGTaggedData> Outputs = Context->OutputData.GetInputsByPin(PCGPinConstants::DefaultOutputLabel());
        // Only the first output is looked at. The result is null when there is none or when it is
        // not point data, so callers check it before use.
        return Outputs.IsEmpty() ? nullptr : Cast<UPCGPointData>(Outputs[0].Data);
    }

    // The points differ from default ones only in their location. They have no metadata entry
    // until a test adds one, which is how the tests tell entries made by the node from those that
    // came with the input.
    UPCGPointData* MakePoints(const TArray<FVector>& Positions)
    {
        UPCGPointData* Data = Keep(NewObject<UPCGPointData>(GetTransientPackage()));
        for (const FVector& Position : Positions)
        {
            FPCGPoint& Point = Data->GetMutablePoints().AddDefaulted_GetRef();
            Point.Transform.SetLocation(Position);
        }
        return Data;
    }

    TUniquePtr<FPCGContext> Context;
};

// A file that cannot be read and a text that does not parse both give null, so callers need one
// check before they use the document.
TSharedPtr<FJsonObject> ReadJson(const FString& File)
{
    FString Text;
    TSharedPtr<FJsonObject> Root;
    if (!FFileHelper::LoadFileToString(Text, *File)) return nullptr;
    if (!FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Root)) return nullptr;
    return Root;
}

// The entries of a map document's "Actors" list whose class is ClassPath.
TArray<TSharedPtr<FJsonObject>> MapActorsOfClass(const FJsonObject& Map, const FString& ClassPath)
{
    TArray<TSharedPtr<FJsonObject>> Found;
    const TArray<TSharedPtr<FJsonValue>>* Actors = nullptr;
    // A document without an "Actors" list gives an empty result, the same as a list without a
    // match. Null entries and entries without a "Class" string are skipped, and the matches keep
    // the order of the document.
    if (!Map.TryGetArrayField(TEXT("Actors"), Actors)) return Found;
    for (const TSharedPtr<FJsonValue>& Value : *Actors)
    {
        const TSharedPtr<FJsonObject> Entry = Value ? Value->AsObject() : nullptr;
        FString Class;
        if (Entry && Entry->TryGetStringField(TEXT("Class"), Class) && Class == ClassPath) Found.Add(Entry);
    }
    return Found;
}

// A missing field reads as an empty list. Values that cannot be read as a string are left out, so
// the result can be shorter than the array in the document.
TArray<FString> StringList(const FJsonObject& Object, const FString& Field)
{
    TArray<FString> Out;
    const TArray<TSharedPtr<FJsonValue>>* Values = nullptr;
    if (!Object.TryGetArrayField(Field, Values)) return Out;
    for (const TSharedPtr<FJsonValue>& Value : *Values)
    {
        FString Text;
        if (Value && Value->TryGetString(Text)) Out.Add(Text);
    }
    return Out;
}

// Null when the entry has no "Properties" object; callers must check before they dereference it.
TSharedPtr<FJsonObject> PropertiesOf(const FJsonObject& Entry)
{
    const TSharedPtr<FJsonObject>* Properties = nullptr;
    return Entry.TryGetObjectField(TEXT("Properties"), Properties) && Properties ? *Properties : nullptr;
}
}

// The expected weights come from querying the same terrain directly, at the same positions and for
// the same biomes, so the test holds no fixed numbers that a change of the terrain would break.
TEST_F(FLocationContentTest, SamplingWritesEachBiomeWeightOfTheTerrainUnderItsAssetName)
{
    UVoxelFloatMetadata* Fen = MakeBiome(TEXT("SampleFen"));
    UVoxelFloatMetadata* Moor = MakeBiome(TEXT("SampleMoor"));
    UVoxelFloatMetadata* Dale = MakeBiome(TEXT("SampleDale"));
    AVoxelWorld* VoxelWorld = SpawnBiomeWorld({Fen, Moor, Dale});
    ASSERT_TRUE(VoxelWorld->IsRuntimeCreated());

    // The points lie up to several biome sizes of 20000 apart, so that the weights have room to
    // vary between them.
    UPCGPointData* Input = MakePoints({FVector(0, 0, 0), FVector(12345, -6789, 300), FVector(-40000, 25000, -100), FVector(90000, 90000, 0)});
    // What the input already carries stays with the points.
    FPCGPoint& Tagged = Input->GetMutablePoints()[1];
    // A value is stored per entry, so the point needs its entry before SetValue. The 0.75 differs
    // from the attribute's default of 0, so the last check can tell a kept value from a lost one.
    Tagged.MetadataEntry = Input->MutableMetadata()->AddEntry();
    Input->MutableMetadata()->CreateAttribute<float>(FName(TEXT("Moisture")), 0.0f)->SetValue(Tagged.MetadataEntry, 0.75f);

    const UPCGPointData* Output = Sample(Input);
    ASSERT_NE(Output, nullptr);
    ASSERT_EQ(Output->GetNumPoints(), 4);
    const UPCGMetadata* Metadata = Output->ConstMetadata();
    const TSharedPtr<const FVoxelTerrain> Terrain = VoxelWorld->GetTerrain();
    const TArray<const UVoxelMetadata*> Biomes{Fen, Moor, Dale};
    bool bWeightsDiffer = false;
    for (int32 Index = 0; Index < Output->GetNumPoints(); ++Index)
    {
        const FPCGPoint& Point = Output->GetPoints()[Index];
        EXPECT_EQ(Point.Transform.GetLocation(), Input->GetPoints()[Index].Transform.GetLocation()) << "sampling moves no point";
        // Three of the four points came without an entry. The node must have given them one, as a
        // point without an entry could only read an attribute's default.
        ASSERT_GE(Point.MetadataEntry, 0);
        const FVoxelQueryResults Expected = Terrain->Query(nullptr, Point.Transform.GetLocation(), Biomes, 0.0);
        float Sum = 0.0f;
        for (const UVoxelMetadata* Biome : Biomes)
        {
            const FPCGMetadataAttribute<float>* Attribute = Metadata->GetConstTypedAttribute<float>(Biome->GetFName());
            ASSERT_NE(Attribute, nullptr) << *Biome->GetName();
            const float Value = Attribute->GetValueFromItemKey(Point.MetadataEntry);
            EXPECT_FLOAT_EQ(Value, Expected.MetadataToValue(0)[Biome].GetFloat()) << "point " << Index << " " << *Biome->GetName();
            Sum += Value;
            // Flat weights of three biomes would be 1/3 each. One value more than 0.05 away, such
            // as 0.40, sets the flag for the whole test. Without it, a constant share in every
            // attribute could match a flat terrain and prove little.
            bWeightsDiffer |= std::abs(Value - 1.0f / 3.0f) > 0.05f;
        }
        // The weights of one point are shares of a whole; the tolerance leaves room for rounding
        // in the sum of three floats.
        EXPECT_NEAR(Sum, 1.0f, 1e-4f);
    }
    EXPECT_TRUE(bWeightsDiffer) << "the biome fields should not be flat over such distances";
    const FPCGMetadataAttribute<float>* Moisture = Metadata->GetConstTypedAttribute<float>(FName(TEXT("Moisture")));
    ASSERT_NE(Moisture, nullptr);
    EXPECT_FLOAT_EQ(Moisture->GetValueFromItemKey(Output->GetPoints()[1].MetadataEntry), 0.75f);
}

// The order of the two halves matters: the case without terrain has to run before SpawnBiomeWorld
// puts a voxel world into the shared World.
TEST_F(FLocationContentTest, SamplingLeavesAnAttributeOfAnotherTypeAloneAndPassesThroughWithoutTerrain)
{
    UVoxelFloatMetadata* Fen = MakeBiome(TEXT("ClashFen"));
    UVoxelFloatMetadata* Moor = MakeBiome(TEXT("ClashMoor"));
    {
        // No voxel world yet: the points go on as they came.
        UPCGPointData* Input = MakePoints({FVector(100, 200, 0)});
        FLogCapture Log;
        const UPCGPointData* Output = Sample(Input);
        // This compares pointers: the input object itself is passed on, not a copy with equal
        // points.
        EXPECT_EQ(Output, Input);
        EXPECT_TRUE(Log.Contains(TEXT("No voxel world with a runtime to sample biomes from"), ELogVerbosity::Warning));
    }

    SpawnBiomeWorld({Fen, Moor});
    UPCGPointData* Input = MakePoints({FVector(100, 200, 0), FVector(-3000, 5000, 0)});
    Input->GetMutablePoints()[0].MetadataEntry = Input->MutableMetadata()->AddEntry();
    // The name of Fen is taken by an int32 attribute with default 7 and the value 3 on the first
    // point. Reading 3 afterwards shows that the value itself survived, since a lost one would
    // read as 7.
    Input->MutableMetadata()->CreateAttribute<int32>(Fen->GetFName(), 7)->SetValue(Input->GetPoints()[0].MetadataEntry, 3);
    FLogCapture Log;
    const UPCGPointData* Output = Sample(Input);
    ASSERT_NE(Output, nullptr);
    EXPECT_TRUE(Log.Contains(TEXT("Attribute 'ClashFen' exists with another type; the biome is not sampled"), ELogVerbosity::Warning));
    const UPCGMetadata* Metadata = Output->ConstMetadata();
    const FPCGMetadataAttribute<int32>* Kept = Metadata->GetConstTypedAttribute<int32>(Fen->GetFName());
    ASSERT_NE(Kept, nullptr);
    EXPECT_EQ(Kept->GetValueFromItemKey(Output->GetPoints()[0].MetadataEntry), 3);
    // The clash costs only the one biome: Moor is still written for both points, including the
    // second, which came without an entry.
    const FPCGMetadataAttribute<float>* Sampled = Metadata->GetConstTypedAttribute<float>(Moor->GetFName());
    ASSERT_NE(Sampled, nullptr);
    for (const FPCGPoint& Point : Output->GetPoints())
    {
        ASSERT_GE(Point.MetadataEntry, 0);
        const float Value = Sampled->GetValueFromItemKey(Point.MetadataEntry);
        // Only the range is checked here. With Fen left out there is no second weight to complete
        // the sum to 1.
        EXPECT_GT(Value, 0.0f);
        EXPECT_LE(Value, 1.0f);
    }
}

TEST_F(FLocationContentTest, ContentVolumeTakesItsGraphFromContentAndWaitsToBeAsked)
{
    FActorSpawnParameters Params;
    // Deferred construction leaves time to set GraphFile before FinishSpawning. By the time that
    // call returns the graph is either loaded or refused, which is why the checks can follow at
    // once without running a frame.
    Params.bDeferConstruction = true;
    ATarnwickContentPCGVolume* Volume =
        Cast<ATarnwickContentPCGVolume>(World->SpawnActor(ATarnwickContentPCGVolume::StaticClass(), nullptr, Params));
    ASSERT_NE(Volume, nullptr);
    Volume->GraphFile = TEXT("PCG/WorldGeneration.json");
    Volume->FinishSpawning(FTransform());
    UPCGComponent* Component = Volume->GetPCGComponent();
    ASSERT_NE(Component->GetGraph(), nullptr);
    EXPECT_EQ(Component->GenerationTrigger, EPCGComponentGenerationTrigger::GenerateOnDemand);
    // The class default has the same trigger, so it holds for every volume that does not override
    // it and does not depend on a graph file.
    EXPECT_EQ(GetDefault<ATarnwickContentPCGVolume>()->GetPCGComponent()->GenerationTrigger, EPCGComponentGenerationTrigger::GenerateOnDemand);
    // A generation that started by itself would show within these frames; checking right after the
    // spawn could miss it.
    Frames(3);
    EXPECT_FALSE(Component->IsGenerating() || Component->IsGenerated()) << "nothing generates before the world-generation task asks";

    // Paths that leave the content folder, and documents that are no graph, leave it without one.
    const TCHAR* const Refused[] = {TEXT("../CMakeLists.txt"), TEXT("/etc/passwd"), TEXT("PCG/NoSuchGraph.json"), TEXT("Maps/TarnwickWorld.json")};
    // The first two paths lead out of the content folder, the third names no file, and the fourth
    // is a readable JSON document but a map. Each path gets a new volume and a new log capture, so
    // the error of one cannot satisfy the check of another.
    for (const TCHAR* Path : Refused)
    {
        FLogCapture Log;
        ATarnwickContentPCGVolume* Bad = Cast<ATarnwickContentPCGVolume>(World->SpawnActor(ATarnwickContentPCGVolume::StaticClass(), nullptr, Params));
        ASSERT_NE(Bad, nullptr);
        Bad->GraphFile = Path;
        Bad->FinishSpawning(FTransform());
        EXPECT_EQ(Bad->GetPCGComponent()->GetGraph(), nullptr) << Path;
        EXPECT_TRUE(Log.Contains(FString::Printf(TEXT("the graph '%s' could not be loaded"), Path), ELogVerbosity::Error)) << Path;
    }
}

TEST_F(FLocationContentTest, StartGenSourceActorStreamsFromWhereItStands)
{
    const FVector Where(1000.0, 2000.0, 100.0);
    const FTransform At(Where);
    ATarnwickLocationGenSourceActor* Actor =
        Cast<ATarnwickLocationGenSourceActor>(World->SpawnActor(ATarnwickLocationGenSourceActor::StaticClass(), &At));
    ASSERT_NE(Actor, nullptr);
    ASSERT_NE(Actor->LocationGenSource, nullptr);
    EXPECT_EQ(Actor->LocationGenSource->GetSourceLocation(), Where);
    URZ_LocationsWorldSubsystem* Locations = URZ_LocationsWorldSubsystem::Get(World);
    ASSERT_NE(Locations, nullptr);
    // The test registers nothing itself: the source must be listed through the spawn alone and,
    // below, leave the list through Destroy alone.
    EXPECT_TRUE(Locations->GenSources.Contains(Actor->LocationGenSource));
    Actor->Destroy();
    // Destroy does not free the actor at once; its memory stays until garbage collection, so its
    // member can still be read here.
    EXPECT_FALSE(Locations->GenSources.Contains(Actor->LocationGenSource));
}

namespace
{
// A content folder of the test's own.
class FVoxelMetadataAssetsTest : public ::testing::Test
{
protected:
    // Points the project folder at an empty one, so a content scan finds only what the test
    // writes. The process id and the test's name keep runs side by side apart, and remove_all
    // clears what an earlier run may have left. An asset manager installed before would know the
    // old folder, so it is taken out, and each test installs its own.
    void SetUp() override
    {
        Root = std::filesystem::temp_directory_path() /
               ("tw_voxel_metadata_assets_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(Root);
        std::filesystem::create_directories(Root / "Content");
        MakeConfigDefaultObjects();
        PreviousProjectDir = FPaths::ProjectDir();
        FPaths::SetProjectDir(FString(Root.string().c_str()) + TEXT("/"));
        UAssetManager::UninstallAssetManager();
    }
    // The manager goes before the folder it was made for. The error code keeps remove_all from
    // throwing, so a folder that cannot be deleted does not fail the test.
    void TearDown() override
    {
        UAssetManager::UninstallAssetManager();
        FPaths::SetProjectDir(PreviousProjectDir);
        std::error_code Ignored;
        std::filesystem::remove_all(Root, Ignored);
    }
    // RelativePath comes without its extension, and missing folders are made: "Biomes/Deep/Moor"
    // becomes Content/Biomes/Deep/Moor.json. Documents must be written before the asset manager or
    // the registration is to see them.
    void Write(const std::string& RelativePath, const char* Json) const
    {
        const std::filesystem::path File = Root / "Content" / (RelativePath + ".json");
        std::filesystem::create_directories(File.parent_path());
        ASSERT_TRUE(FFileHelper::SaveStringToFile(FString(Json), File.string().c_str()));
    }
    static TArray<FPrimaryAssetId> Biomes(const UAssetManager& Manager)
    {
        TArray<FPrimaryAssetId> Ids;
        Manager.GetPrimaryAssetIdList(URZ_LocationsPlacer::BiomeAssetType, Ids);
        return Ids;
    }

    std::filesystem::path Root;
    FString PreviousProjectDir;
};
}

TEST_F(FVoxelMetadataAssetsTest, FloatMetadataOfTheContentBecomeBiomeAssetsByName)
{
    Write("Biomes/Fen", R"({ "Class": "/Script/Voxel.VoxelFloatMetadata", "Properties": {} })");
    Write("Biomes/Deep/Moor", R"({ "Class": "/Script/Voxel.VoxelFloatMetadata", "Properties": { "DefaultValue": 0.5 } })");
    // Another folder with a biome of the same name: the first in path order is kept.
    Write("Extra/Fen", R"({ "Class": "/Script/Voxel.VoxelFloatMetadata", "Properties": {} })");
    // None of these three may be counted: a class that is no metadata, the metadata base class
    // without float values, and a map document that names no class.
    Write("Biomes/Layer", R"({ "Class": "/Script/Voxel.VoxelLayer", "Properties": {} })");
    Write("Biomes/Plain", R"({ "Class": "/Script/Voxel.VoxelMetadata", "Properties": {} })");
    Write("Levels/Camp", R"({ "Actors": [] })");

    UAssetManager* Manager = UAssetManager::InstallAssetManager(UAssetManager::StaticClass());
    ASSERT_NE(Manager, nullptr);
    EXPECT_TRUE(Biomes(*Manager).IsEmpty()) << "the engine's scan lists only primary data assets";

    FLogCapture Log;
    // Three documents are float metadata, but two of them are called Fen. An asset id is made of
    // type and name only, so they collide and two remain; "Biomes/Fen" comes before "Extra/Fen" in
    // path order and wins.
    EXPECT_EQ(TarnwickRegisterVoxelMetadataAssets(*Manager), 2);
    const TArray<FPrimaryAssetId> Ids = Biomes(*Manager);
    ASSERT_EQ(Ids.Num(), 2);
    const FPrimaryAssetId Fen(URZ_LocationsPlacer::BiomeAssetType, FName(TEXT("Fen")));
    const FPrimaryAssetId Moor(URZ_LocationsPlacer::BiomeAssetType, FName(TEXT("Moor")));
    EXPECT_EQ(Manager->GetPrimaryAssetPath(Fen).ToString(), TEXT("/Game/Biomes/Fen.Fen"));
    EXPECT_EQ(Manager->GetPrimaryAssetPath(Moor).ToString(), TEXT("/Game/Biomes/Deep/Moor.Moor"));
    EXPECT_TRUE(Log.Contains(TEXT("/Game/Extra/Fen.Fen is ignored"), ELogVerbosity::Warning));
    // Recording again changes nothing.
    EXPECT_EQ(TarnwickRegisterVoxelMetadataAssets(*Manager), 2);
    EXPECT_EQ(Biomes(*Manager).Num(), 2);

    // The game's asset manager knows them from its start.
    UAssetManager::UninstallAssetManager();
    // Nothing here calls the registration function for this manager, so both ids must come from
    // its own start-up. The plain manager above was removed first, which rules out that its
    // records are the ones read.
    UAssetManager* Game = UAssetManager::InstallAssetManager(UTarnwickAssetManager::StaticClass());
    ASSERT_NE(Game, nullptr);
    EXPECT_EQ(Game->GetPrimaryAssetPath(Moor).ToString(), TEXT("/Game/Biomes/Deep/Moor.Moor"));
    EXPECT_EQ(Biomes(*Game).Num(), 2);
}

// The program's own content: every location type can be placed on the map's terrain and streamed.
TEST(FLocationContent, LocationTypesHaveTheirLevelsBoundsAndBiomesOfTheTerrain)
{
    const TSharedPtr<FJsonObject> Map = ReadJson(FPaths::Combine(FPaths::ProjectContentDir(), TEXT("Maps/TarnwickWorld.json")));
    ASSERT_TRUE(Map);
    const TArray<TSharedPtr<FJsonObject>> VoxelWorlds = MapActorsOfClass(*Map, TEXT("/Script/Voxel.VoxelWorld"));
    // There must be exactly one voxel world, because its biome list stands for the terrain of the
    // whole map in the checks below.
    ASSERT_EQ(VoxelWorlds.Num(), 1);
    const TSharedPtr<FJsonObject> VoxelProperties = PropertiesOf(*VoxelWorlds[0]);
    ASSERT_TRUE(VoxelProperties);
    const TArray<FString> TerrainBiomes = StringList(*VoxelProperties, TEXT("Biomes"));
    ASSERT_FALSE(TerrainBiomes.IsEmpty());

    int32 Types = 0;
    int32 SplitTypes = 0;
    // The scan yields headers, not objects. They are enough to pick the location types by class,
    // and only those are then loaded. A new location type in the content is covered without a
    // change here.
    for (const FContentAssetLoader::FAssetHeader& Header : FContentAssetLoader::ScanContent())
    {
        if (!Header.Class || !Header.Class->IsChildOf(URZ_LocationPrimaryDataAsset::StaticClass())) continue;
        ++Types;
        const URZ_LocationPrimaryDataAsset* Type = Cast<URZ_LocationPrimaryDataAsset>(FSoftObjectPath(Header.ObjectPath).TryLoad());
        ASSERT_NE(Type, nullptr) << *Header.ObjectPath;
        const FString What = Header.ObjectPath;
        EXPECT_TRUE(Type->IsEnabled) << *What;
        EXPECT_FALSE(Type->Name.IsEmpty()) << *What;
        EXPECT_FALSE(Type->DisplayName.IsEmpty()) << *What;
        EXPECT_TRUE(Type->HasAnyLevel()) << *What;
        EXPECT_GE(Type->MaxAmount, 1) << *What;
        EXPECT_GT(Type->StreamingDistance, 0) << *What;
        EXPECT_TRUE(Type->LevelBounds.IsValid) << *What;
        // The comparison is strict, so bounds without extent in X or Y fail even when they are
        // marked valid.
        EXPECT_TRUE(Type->LevelBounds.Min.X < Type->LevelBounds.Max.X && Type->LevelBounds.Min.Y < Type->LevelBounds.Max.Y) << *What;
        // A type counts as split only when it also names a generation level; the count is checked
        // after the loop.
        if (Type->UsesSplitLevels() && !Type->GenLevel.IsNull()) ++SplitTypes;
        for (const TSoftObjectPtr<UWorld>* Level : {&Type->Level, &Type->GenLevel, &Type->ContentLevel})
        {
            // A type need not fill all three levels. One that fills none has already failed at
            // HasAnyLevel.
            if (Level->IsNull()) continue;
            const FString File = ULevelStreamingDynamic::GetLevelFilePath(Level->GetLongPackageName());
            const TSharedPtr<FJsonObject> Document = ReadJson(File);
            ASSERT_TRUE(Document) << *What << ": " << *Level->ToString();
            const TArray<TSharedPtr<FJsonValue>>* Actors = nullptr;
            ASSERT_TRUE(Document->TryGetArrayField(TEXT("Actors"), Actors)) << *File;
            for (const TSharedPtr<FJsonValue>& Value : *Actors)
            {
                // FindObject loads nothing, so the class must already be registered in this
                // program. A misspelt class path in a level document shows up here, together with
                // the file that holds it.
                const FString ClassPath = Value->AsObject()->GetStringField(TEXT("Class"));
                const UClass* Class = FindObject<UClass>(nullptr, *ClassPath);
                EXPECT_TRUE(Class && Class->IsChildOf(AActor::StaticClass())) << *File << ": " << *ClassPath;
            }
        }
        ASSERT_FALSE(Type->Biomes.IsEmpty()) << *What;
        for (const TObjectPtr<UVoxelFloatMetadata>& Biome : Type->Biomes)
        {
            ASSERT_NE(Biome.Get(), nullptr) << *What;
            // Both sides are full object paths of the form /Game/<folder>/<name>.<name>, so a
            // biome of the same name in another folder does not pass for the terrain's.
            EXPECT_TRUE(TerrainBiomes.Contains(FSoftObjectPath(Biome.Get()).ToString())) << *What << " asks for a biome the terrain lacks: " << *Biome->GetPathName();
        }
    }
    // Without these minimums a scan that found no location types would pass, since the loop would
    // check nothing.
    EXPECT_GE(Types, 2);
    EXPECT_GE(SplitTypes, 1);
}

TEST(FLocationContent, MapGeneratesWithThePlacerAndStreamsAroundItsStart)
{
    const TSharedPtr<FJsonObject> Map = ReadJson(FPaths::Combine(FPaths::ProjectContentDir(), TEXT("Maps/TarnwickWorld.json")));
    ASSERT_TRUE(Map);

    const TArray<TSharedPtr<FJsonObject>> Volumes = MapActorsOfClass(*Map, TEXT("/Script/TarnwickGame.TarnwickContentPCGVolume"));
    ASSERT_EQ(Volumes.Num(), 1);
    const TSharedPtr<FJsonObject> VolumeProperties = PropertiesOf(*Volumes[0]);
    ASSERT_TRUE(VolumeProperties);
    EXPECT_TRUE(StringList(*VolumeProperties, TEXT("Tags")).Contains(TEXT("WorldGeneration")));
    FString Error;
    // Error receives the reason of a failed load and is printed by the check that follows.
    const UPCGGraph* Graph = UPCGGraph::LoadFromContentFile(VolumeProperties->GetStringField(TEXT("GraphFile")), GetTransientPackage(), Error);
    ASSERT_NE(Graph, nullptr) << *Error;
    // The placer is the graph's output and is fed the sampled surface.
    const TArray<int32> Outputs = Graph->GetOutputNodes();
    // The ids are indices into GetNodes, and the edges name their nodes by the same indices, so
    // Outputs[0] serves both to fetch the placer and to recognise the edges that lead to it.
    ASSERT_EQ(Outputs.Num(), 1);
    EXPECT_TRUE(Cast<URZ_LocationsPlacer>(Graph->GetNodes()[Outputs[0]]->Settings.Get()));
    bool bSampledIntoPlacer = false;
    for (const FPCGEdge& Edge : Graph->GetEdges())
    {
        // One matching edge is enough. It must end at the placer's points pin and start directly
        // at the sampling node; with another node between the two, the flag would stay false.
        bSampledIntoPlacer |= Edge.ToNode == Outputs[0] && Edge.ToPin == URZ_LocationsPlacer::PointsPinLabel &&
                              Cast<UTarnwickSampleVoxelBiomesSettings>(Graph->GetNodes()[Edge.FromNode]->Settings.Get());
    }
    EXPECT_TRUE(bSampledIntoPlacer);

    // A gen source stands where the world starts.
    auto LocationOf = [](const FJsonObject& Entry)
    {
        // An entry without a location of three numbers counts as standing at the origin.
        FVector Location = FVector::ZeroVector;
        const TArray<TSharedPtr<FJsonValue>>* Parts = nullptr;
        if (Entry.TryGetArrayField(TEXT("Location"), Parts) && Parts->Num() == 3)
        {
            Location = FVector((*Parts)[0]->AsNumber(), (*Parts)[1]->AsNumber(), (*Parts)[2]->AsNumber());
        }
        return Location;
    };
    const TArray<TSharedPtr<FJsonObject>> Starts = MapActorsOfClass(*Map, TEXT("/Script/Engine.PlayerStart"));
    ASSERT_EQ(Starts.Num(), 1);
    const TSharedPtr<FJsonObject> StartProperties = PropertiesOf(*Starts[0]);
    ASSERT_TRUE(StartProperties);
    EXPECT_TRUE(StringList(*StartProperties, TEXT("Tags")).Contains(TEXT("StartPOI")));
    const TArray<TSharedPtr<FJsonObject>> Sources = MapActorsOfClass(*Map, TEXT("/Script/TarnwickGame.TarnwickLocationGenSourceActor"));
    ASSERT_EQ(Sources.Num(), 1);
    // The comparison is exact: moving the player start in the map means moving the gen source with
    // it.
    EXPECT_EQ(LocationOf(*Sources[0]), LocationOf(*Starts[0]));
    // World generation starts where the last actor tagged "StartPOI" stands: the player start.
    TSharedPtr<FJsonObject> LastStartPOI;
    const TArray<TSharedPtr<FJsonValue>>* Actors = nullptr;
    ASSERT_TRUE(Map->TryGetArrayField(TEXT("Actors"), Actors));
    for (const TSharedPtr<FJsonValue>& Value : *Actors)
    {
        const TSharedPtr<FJsonObject> Entry = Value ? Value->AsObject() : nullptr;
        const TSharedPtr<FJsonObject> Properties = Entry ? PropertiesOf(*Entry) : nullptr;
        // Later entries overwrite earlier ones, so the last tagged actor in document order
        // remains. Actors of any class count, so another actor with this tag placed after the
        // player start would fail the check below.
        if (Properties && StringList(*Properties, TEXT("Tags")).Contains(TEXT("StartPOI"))) LastStartPOI = Entry;
    }
    // This compares pointers, not contents. It works because both were taken from the same parsed
    // document, which holds one object per entry; reading the map a second time would break it.
    EXPECT_EQ(LastStartPOI, Starts[0]);
}
