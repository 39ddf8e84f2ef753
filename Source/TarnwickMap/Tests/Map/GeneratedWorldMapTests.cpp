// The generated world map's layers: the biome texture rendered from the terrain, the micro-biome
// texture painted from the stepped terrain's stamps, and the map's micro-biome lookup.

#include "Biomes/PCGMicroBiomeAssets.h"
#include "Engine/AssetManager.h"
#include "Engine/Texture2D.h"
#include "GameFramework/GameStateBase.h"
#include "Logging/LogCapture.h"
#include "Map/GeneratedMap/RZ_GeneratedWorldMapLayers.h"
#include "Map/RZ_WorldMapBlueprintFunctionLibrary.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Materials/MaterialInterface.h"
#include "Math/RandomStream.h"
#include "Misc/Crc.h"
#include "PCGVolume.h"
#include "RZ_WorldSeedSubsystemActor.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "VoxelStampComponent.h"
#include "WorldGenerationTestFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

// A micro-biome layer with a hard edge one pixel wide: solid up to 1000 units beyond a stamp's
// rectangle, dithered over the next 2000.
class URZTestEdgeMicrobiomesLayer : public URZ_Microbiomes_WorldMapLayer
{
    DECLARE_CLASS(URZTestEdgeMicrobiomesLayer, URZ_Microbiomes_WorldMapLayer)

public:
    URZTestEdgeMicrobiomesLayer()
    {
        // Set in the constructor because the manager makes its layers from their class inside
        // GenerateMap, which leaves a test no moment to set the fields on an instance.
        NoiseAmount = 1000.0f;
        LeakDistance = 2000.0f;
    }
};
IMPLEMENT_CLASS(URZTestEdgeMicrobiomesLayer);

// Without any fringe: exactly the stamp's rectangle.
class URZTestSharpMicrobiomesLayer : public URZ_Microbiomes_WorldMapLayer
{
    DECLARE_CLASS(URZTestSharpMicrobiomesLayer, URZ_Microbiomes_WorldMapLayer)

public:
    URZTestSharpMicrobiomesLayer()
    {
        // With both at 0 the noise has no band to work in, so pixel counts can be worked out by
        // hand and do not depend on the seed.
        NoiseAmount = 0.0f;
        LeakDistance = 0.0f;
    }
};
IMPLEMENT_CLASS(URZTestSharpMicrobiomesLayer);

// The biome layer as the game's content configures it: water from the voxel world's metadata.
class URZTestWaterBiomesLayer : public URZ_Biomes_WorldMapLayer
{
    DECLARE_CLASS(URZTestWaterBiomesLayer, URZ_Biomes_WorldMapLayer)

public:
    // A class-wide slot for the metadata, returned by reference so that the fixture can fill it in
    // SetUp and clear it in TearDown.
    static UVoxelFloatMetadata*& Water()
    {
        static UVoxelFloatMetadata* Metadata = nullptr;
        return Metadata;
    }
    // The slot is read at construction, so it has to be filled before GenerateMap creates the
    // layer.
    URZTestWaterBiomesLayer() { WaterMetadata = Water(); }
};
IMPLEMENT_CLASS(URZTestWaterBiomesLayer);

// Makes one texture under a name every layer of its kind shares, and reports only when the test says.
class URZTestHeldLayer : public URZ_GeneratedWorldMapLayer
{
    DECLARE_CLASS(URZTestHeldLayer, URZ_GeneratedWorldMapLayer)

public:
    // Unlike a real layer, it does not tell the manager that it is done. The manager keeps waiting
    // until the test calls OnLayerCompleted, which gives the test control over the order.
    void GenerateLayer() override { GeneratedTextures.Add(FName(TEXT("SharedTexture")), NewObject<UTexture2D>(this)); }
};
IMPLEMENT_CLASS(URZTestHeldLayer);

namespace
{
// This name and the next serve twice: as the key for the manager's texture lookup and as the
// parameter's name in the map material.
const FName BiomeTexture(TEXT("BiomeTexture"));
const FName MicroBiomeTexture(TEXT("MicroBiomeTexture"));

struct FStampSpec
{
    double X = 0.0;
    double Y = 0.0;
    double Yaw = 0.0;
    // A size of 0 does not reach the stamp as 0; SpawnStamps leaves the override out altogether.
    float SizeX = 0.0f;
    float SizeY = 0.0f;
    // Index of the collection whose metadata the stamp carries; -1 none.
    int32 Biome = 0;
};

class FGeneratedWorldMapTest : public FWorldGenerationFixture
{
protected:
    void SetUp() override
    {
        FWorldGenerationFixture::SetUp();
        // An ASSERT in the base SetUp only returns from that function, so the failure has to be
        // asked for here before going on.
        if (HasFatalFailure()) return;
        ASSERT_NE(UAssetManager::InstallAssetManager(), nullptr);
        // The seed is static and outlives the world, so it is kept here and put back in TearDown.
        SavedSeed = ARZ_WorldSeedSubsystemActor::CurrentWorldSeed;
        // Names of their own per test: objects of earlier tests may not be collected yet.
        static int32 Run = 0;
        ++Run;
        const FString Package = FString::Printf(TEXT("/Game/GeneratedMapTests%d_%d"), static_cast<int32>(getpid()), Run);
        // Three different opaque colours, none of them black, so each painted pixel can be traced
        // to one collection. Tests refer to them by index, and one repeats the third colour
        // literally.
        const FColor Colors[] = {FColor(200, 40, 10, 255), FColor(20, 180, 60, 255), FColor(30, 60, 220, 255)};
        for (int32 Index = 0; Index < 3; ++Index)
        {
            const FString Name = FString::Printf(TEXT("MB_MapTest%d_%d"), Run, Index);
            UPackage* Outer = CreatePackage(*(Package + TEXT("/") + Name));
            // RF_WasLoaded is the flag of objects that came from disk. The package and the
            // collection exist only in memory, so it is set by hand.
            Outer->SetFlags(RF_WasLoaded);
            UPCGMicroBiomeDataCollection* Collection = Keep(NewObject<UPCGMicroBiomeDataCollection>(Outer, FName(*Name), RF_Public | RF_WasLoaded));
            Collection->MicroBiomeMetaData = Keep(NewObject<UVoxelFloatMetadata>(Outer, FName(*(Name + TEXT("_Metadata")))));
            Collection->BiomeColor = Colors[Index];
            // Registered so that the collections can be found through the asset manager; the
            // lookup test expects GetMicroBiomeCollections to return all three without being
            // handed a list.
            UAssetManager::Get().AddPrimaryAsset(Collection->GetPrimaryAssetId(), FSoftObjectPath(Collection));
            Collections.Add(Collection);
        }
        Water = SharedWater();
        URZTestWaterBiomesLayer::Water() = Water;
    }

    void TearDown() override
    {
        ARZ_WorldSeedSubsystemActor::CurrentWorldSeed = SavedSeed;
        URZTestWaterBiomesLayer::Water() = nullptr;
        FWorldGenerationFixture::TearDown();
    }

    // A game state away from the world's origin carrying the generated map manager, with a map
    // material instance.
    URZ_GeneratedWorldMapManager* SpawnMap(float Resolution, TArray<TSubclassOf<URZ_GeneratedWorldMapLayer>> Layers)
    {
        // Far enough from the origin to expose a map centred on its owner: at 1000 units a pixel,
        // everything painted would be off by 30 columns and 20 rows.
        AGameStateBase* GameState = World->SpawnActor<AGameStateBase>(AGameStateBase::StaticClass(), FVector(30000.0, -20000.0, 0.0), FRotator::ZeroRotator);
        URZ_GeneratedWorldMapManager* Manager = NewObject<URZ_GeneratedWorldMapManager>(GameState, FName(TEXT("MapManager")));
        GameState->AddOwnedComponent(Manager);
        Manager->RegisterComponent();
        // Some of the code under test is given only a world, and reaches the map manager from
        // there.
        World->SetGameState(GameState);
        Manager->Resolution = Resolution;
        Manager->LayerClasses = MoveTemp(Layers);
        Manager->MapMaterialInstance = UMaterialInstanceDynamic::Create(NewObject<UMaterial>(GetTransientPackage()), Manager);
        return Manager;
    }

    // Spawning is deferred so that seed and water are set before the actor finishes spawning.
    // Tests then run frames until idle before they generate a map on it.
    AVoxelWorld* SpawnTerrain(int32 Seed)
    {
        AVoxelWorld* VoxelWorld = World->SpawnActorDeferred<AVoxelWorld>(AVoxelWorld::StaticClass(), FTransform());
        VoxelWorld->Seed = Seed;
        VoxelWorld->WaterMetadata = Water;
        VoxelWorld->WaterLevel = 300.0f;
        VoxelWorld->FinishSpawning(FTransform());
        return VoxelWorld;
    }

    // The stepped terrain's volume with these micro-biome stamps.
    APCGVolume* SpawnStamps(const TArray<FStampSpec>& Stamps, const TCHAR* Tag = TEXT("StepTerrain"))
    {
        APCGVolume* Volume = World->SpawnActor<APCGVolume>(APCGVolume::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        // The tag marks the volume as the stepped terrain; the shipped map's volume is found by
        // the same one.
        Volume->Tags.Add(FName(Tag));
        UVoxelInstancedStampComponent* Component = NewObject<UVoxelInstancedStampComponent>(Volume, FName(TEXT("Stamps")));
        Volume->AddOwnedComponent(Component);
        Component->RegisterComponent();
        for (const FStampSpec& Spec : Stamps)
        {
            TSharedPtr<FVoxelHeightGraphStamp> Stamp = MakeShared<FVoxelHeightGraphStamp>();
            Stamp->Height = 0.0f;
            Stamp->Transform = FTransform(FRotator(0.0, Spec.Yaw, 0.0), FVector(Spec.X, Spec.Y, 0.0));
            if (Spec.Biome >= 0)
            {
                Stamp->ParameterOverrides.Add(FName(TEXT("MicrobiomeMetadata")), FVoxelPinValue::MakeObject(Collections[Spec.Biome]->MicroBiomeMetaData));
            }
            // Tested against 0 and not for being positive, so that a negative size does reach the
            // stamp, as one of the unreadable cases needs.
            if (Spec.SizeX != 0.0f) Stamp->ParameterOverrides.Add(FName(TEXT("SizeX")), FVoxelPinValue::MakeFloat(Spec.SizeX));
            if (Spec.SizeY != 0.0f) Stamp->ParameterOverrides.Add(FName(TEXT("SizeY")), FVoxelPinValue::MakeFloat(Spec.SizeY));
            Component->AddStamp(Stamp);
        }
        return Volume;
    }

    // Generates and runs frames until the map is generated (or a limit is reached).
    void GenerateAndSettle(URZ_GeneratedWorldMapManager* Manager)
    {
        Manager->GenerateMap();
        // Gives up after ten rounds without failing, so callers have to check IsGenerated
        // themselves.
        for (int32 Frame = 0; Frame < 10 && !Manager->IsGenerated(); ++Frame) SettleQueries();
    }

    // Null while the layer has made no texture, and also if the texture is of another kind.
    static const UTexture2D* Painted(const URZ_GeneratedWorldMapManager* Manager)
    {
        return Cast<UTexture2D>(Manager->GetLayerTexture(MicroBiomeTexture));
    }

    // The bytes lie as blue, green, red, alpha, so they are reordered for FColor. In a texture 100
    // wide, column 56 of row 50 starts at (50 * 100 + 56) * 4 = 20224. Past the end of the data,
    // the odd colour (1, 2, 3, 4) comes back, which no test expects. Columns must stay within the
    // width, as only the total offset is checked.
    static FColor PixelAt(const UTexture2D& Texture, int32 Column, int32 Row)
    {
        const TArray<uint8>& Bytes = Texture.GetResourceBytes();
        const int32 Offset = (Row * Texture.GetSizeX() + Column) * 4;
        if (Offset < 0 || Offset + 4 > Bytes.Num()) return FColor(1, 2, 3, 4);
        return FColor(Bytes[Offset + 2], Bytes[Offset + 1], Bytes[Offset], Bytes[Offset + 3]);
    }

    // Painted pixels of a colour: how many, and the columns and rows they span.
    struct FExtent
    {
        // While this is 0, the bounds below still hold their starting values and mean nothing.
        // Those values are chosen so that the first matching pixel sets all four.
        int32 Count = 0;
        int32 MinColumn = INT32_MAX, MaxColumn = -1, MinRow = INT32_MAX, MaxRow = -1;
    };
    static FExtent ExtentOf(const UTexture2D& Texture, const FColor& Color)
    {
        FExtent Extent;
        for (int32 Row = 0; Row < Texture.GetSizeY(); ++Row)
        {
            for (int32 Column = 0; Column < Texture.GetSizeX(); ++Column)
            {
                // All four channels must match exactly, so a blended or half-transparent pixel is
                // not counted.
                if (PixelAt(Texture, Column, Row) != Color) continue;
                ++Extent.Count;
                Extent.MinColumn = FMath::Min(Extent.MinColumn, Column);
                Extent.MaxColumn = FMath::Max(Extent.MaxColumn, Column);
                Extent.MinRow = FMath::Min(Extent.MinRow, Row);
                Extent.MaxRow = FMath::Max(Extent.MaxRow, Row);
            }
        }
        return Extent;
    }

    // A CRC of each layer's texture: the micro-biome texture's bytes and the biome render target's texels.
    static std::string LayerCrcs(const URZ_GeneratedWorldMapManager* Manager)
    {
        const UTexture2D* Micro = Painted(Manager);
        const auto* Biome = Cast<UTextureRenderTarget2D>(Manager->GetLayerTexture(BiomeTexture));
        if (!Micro || !Biome) return "missing";
        const uint32 MicroCrc = FCrc::MemCrc32(Micro->GetResourceBytes().GetData(), Micro->GetResourceBytes().Num());
        const uint32 BiomeCrc = FCrc::MemCrc32(Biome->GetTexels().GetData(), Biome->GetTexels().Num() * static_cast<int32>(sizeof(FLinearColor)));
        char Text[64];
        // The fixed widths are relied on. "BiomeTexture=" and eight digits fill the first 21
        // characters, a space follows, and the second part starts at 22; the seed test cuts the
        // text at those places.
        std::snprintf(Text, sizeof(Text), "BiomeTexture=%08x MicroBiomeTexture=%08x", BiomeCrc, MicroCrc);
        return Text;
    }

    // A world of one seed, as generation would leave it: its terrain and twelve stamps placed
    // from a stream of the seed. Answers the CRCs of the map generated on it.
    std::string GenerateSeededWorld(int32 Seed)
    {
        // The seed goes in three places: here for the layers, into the terrain, and into the
        // stream that places the stamps. All three must agree for the result to be repeatable.
        ARZ_WorldSeedSubsystemActor::CurrentWorldSeed = Seed;
        AVoxelWorld* Terrain = SpawnTerrain(Seed);
        const FRandomStream Placement(Seed);
        TArray<FStampSpec> Stamps;
        for (int32 Index = 0; Index < 12; ++Index)
        {
            // Values inside braces are evaluated from left to right, so the five draws for a stamp
            // always come from the stream in the same order: X, Y, yaw and the two sizes. The
            // index modulo 3 gives each collection four stamps.
            Stamps.Add({Placement.FRandRange(-45000.0f, 45000.0f), Placement.FRandRange(-45000.0f, 45000.0f), Placement.FRandRange(0.0f, 360.0f),
                        Placement.FRandRange(6000.0f, 14000.0f), Placement.FRandRange(6000.0f, 14000.0f), Index % 3});
        }
        APCGVolume* Volume = SpawnStamps(Stamps);
        FramesUntilIdle();
        URZ_GeneratedWorldMapManager* Manager = SpawnMap(256.0f, {URZTestWaterBiomesLayer::StaticClass(), URZ_Microbiomes_WorldMapLayer::StaticClass()});
        GenerateAndSettle(Manager);
        EXPECT_TRUE(Manager->IsGenerated());
        const std::string Crcs = LayerCrcs(Manager);
        // Everything is removed and a frame is run, so that a second call in the same test does
        // not find two terrains or two sets of stamps.
        Manager->GetOwner()->Destroy();
        Volume->Destroy();
        Terrain->Destroy();
        Frame();
        return Crcs;
    }

    // One water metadata for the whole process: the terrain's values of a metadata follow its
    // name, and every process must see the same one.
    static UVoxelFloatMetadata* SharedWater()
    {
        static UVoxelFloatMetadata* Metadata = nullptr;
        if (!Metadata)
        {
            Metadata = NewObject<UVoxelFloatMetadata>(GetTransientPackage(), FName(TEXT("MapTestWater")));
            // A static pointer does not keep an object from the garbage collector, so the metadata
            // is rooted for as long as the process lives.
            Metadata->AddToRoot();
        }
        return Metadata;
    }

    // FStampSpec::Biome is an index into this list.
    TArray<UPCGMicroBiomeDataCollection*> Collections;
    UVoxelFloatMetadata* Water = nullptr;
    int32 SavedSeed = 0;
};

TEST_F(FGeneratedWorldMapTest, BothLayersMakeHalfTheResolutionAndAreBoundOnceTheTerrainJobEnds)
{
    // The texture's side is half the resolution, rounded down: 1025.7 / 2 = 512.85 gives 512.
    const TPair<float, int32> Cases[] = {{1024.0f, 512}, {1025.7f, 512}};
    for (const auto& [Resolution, Size] : Cases)
    {
        SCOPED_TRACE(Resolution);
        AVoxelWorld* Terrain = SpawnTerrain(11);
        FramesUntilIdle();
        URZ_GeneratedWorldMapManager* Manager = SpawnMap(Resolution, {URZ_Biomes_WorldMapLayer::StaticClass(), URZ_Microbiomes_WorldMapLayer::StaticClass()});
        Manager->GenerateMap();
        EXPECT_FALSE(Manager->IsGenerated()) << "the terrain job ends on a later frame";
        // The micro-biome layer only paints from the stamps and reports inside GenerateMap, while
        // the biome layer waits for its terrain job. So exactly one layer is complete at this
        // point.
        ASSERT_EQ(Manager->CompletedLayers.Num(), 1);
        EXPECT_TRUE(Manager->CompletedLayers[0]->IsA<URZ_Microbiomes_WorldMapLayer>());
        for (int32 Frame = 0; Frame < 10 && !Manager->IsGenerated(); ++Frame) SettleQueries();
        ASSERT_TRUE(Manager->IsGenerated());

        const auto* Biome = Cast<UTextureRenderTarget2D>(Manager->GetLayerTexture(BiomeTexture));
        const UTexture2D* Micro = Painted(Manager);
        ASSERT_TRUE(Biome && Micro);
        EXPECT_EQ(Biome->SizeX, Size);
        EXPECT_EQ(Biome->SizeY, Size);
        EXPECT_EQ(Biome->RenderTargetFormat, RTF_RGBA16f);
        EXPECT_FALSE(Biome->bAutoGenerateMips);
        EXPECT_EQ(Micro->GetSizeX(), Size);
        EXPECT_EQ(Micro->GetPixelFormat(), PF_B8G8R8A8);
        EXPECT_FALSE(Micro->SRGB);
        EXPECT_EQ(Micro->Filter, TF_Bilinear);
        EXPECT_EQ(Manager->GetMapMaterial()->K2_GetTextureParameterValue(BiomeTexture), Biome);
        EXPECT_EQ(Manager->GetMapMaterial()->K2_GetTextureParameterValue(MicroBiomeTexture), Micro);
        // Nothing stamped: opaque black everywhere.
        EXPECT_EQ(ExtentOf(*Micro, FColor(0, 0, 0, 255)).Count, Size * Size);
        // The next case spawns its own terrain and manager, so these have to be gone first.
        Manager->GetOwner()->Destroy();
        Terrain->Destroy();
        Frame();
    }
}

TEST_F(FGeneratedWorldMapTest, TexturesAreBoundInCompletionOrderOnceEveryLayerReportedAndOnlyOnce)
{
    const FName Shared(TEXT("SharedTexture"));
    URZ_GeneratedWorldMapManager* Manager = SpawnMap(256.0f, {URZTestHeldLayer::StaticClass(), URZTestHeldLayer::StaticClass()});
    Manager->GenerateMap();
    ASSERT_EQ(Manager->LayerInstances.Num(), 2);
    URZ_GeneratedWorldMapLayer* First = Manager->LayerInstances[0];
    URZ_GeneratedWorldMapLayer* Second = Manager->LayerInstances[1];
    {
        // Asked again while the layers work: refused, and nothing is made twice.
        FLogCapture Capture;
        Manager->GenerateMap();
        EXPECT_TRUE(Capture.Contains(TEXT("GeneratedWorldMapManager has already generated layers!"), ELogVerbosity::Warning));
        EXPECT_EQ(Manager->LayerInstances.Num(), 2);
    }
    // Reported in the opposite order to the list of instances, so that completion order and list
    // order cannot be mistaken for each other.
    Manager->OnLayerCompleted(Second);
    EXPECT_FALSE(Manager->IsGenerated());
    Manager->OnLayerCompleted(First);
    ASSERT_TRUE(Manager->IsGenerated());
    ASSERT_EQ(Manager->CompletedLayers.Num(), 2);
    EXPECT_EQ(Manager->CompletedLayers[0], Second);
    EXPECT_EQ(Manager->CompletedLayers[1], First);
    // Both made the name; the layer that reported last has its texture bound.
    EXPECT_EQ(Manager->GetMapMaterial()->K2_GetTextureParameterValue(Shared), First->GeneratedTextures[Shared]);
}

TEST_F(FGeneratedWorldMapTest, WithoutAMapMaterialTheLastLayerLeavesTheMapUngenerated)
{
    URZ_GeneratedWorldMapManager* Manager = SpawnMap(256.0f, {URZTestHeldLayer::StaticClass()});
    // Cleared after SpawnMap, which always provides one. The layer still completes, but there is
    // nothing to bind its texture to, so the map does not count as generated.
    Manager->MapMaterialInstance = nullptr;
    Manager->GenerateMap();
    ASSERT_EQ(Manager->LayerInstances.Num(), 1);
    Manager->OnLayerCompleted(Manager->LayerInstances[0]);
    EXPECT_FALSE(Manager->IsGenerated());

    URZ_GeneratedWorldMapManager* Empty = SpawnMap(256.0f, {});
    FLogCapture Capture;
    Empty->GenerateMap();
    EXPECT_TRUE(Capture.Contains(TEXT("GeneratedWorldMapManager has no LayerClasses assigned!")));
    EXPECT_TRUE(Empty->LayerInstances.IsEmpty());
    EXPECT_FALSE(Empty->IsGenerated());
}

TEST_F(FGeneratedWorldMapTest, TheBiomeTextureHoldsTheTerrainsHeightAndWaterAtEachTexelCentre)
{
    AVoxelWorld* Terrain = SpawnTerrain(23);
    FramesUntilIdle();
    URZ_GeneratedWorldMapManager* Manager = SpawnMap(64.0f, {URZTestWaterBiomesLayer::StaticClass()});
    GenerateAndSettle(Manager);
    ASSERT_TRUE(Manager->IsGenerated());
    const auto* Biome = Cast<UTextureRenderTarget2D>(Manager->GetLayerTexture(BiomeTexture));
    ASSERT_NE(Biome, nullptr);
    ASSERT_EQ(Biome->SizeX, 32);
    // The map's square is centred on the world's origin, not on the game state.
    const double Texel = 100000.0 / 32;
    int32 Wet = 0;
    // A resolution of 64 gives 32 texels a side, each 100000 / 32 = 3125 units wide, so the centre
    // of texel (0, 0) lies at -48437.5 on both axes. Pairs such as (5, 20) and (27, 3) would
    // reveal swapped axes.
    for (const TPair<int32, int32>& At : {TPair<int32, int32>{0, 0}, {31, 31}, {5, 20}, {16, 16}, {27, 3}})
    {
        const FVector Centre(-50000.0 + (At.Key + 0.5) * Texel, -50000.0 + (At.Value + 0.5) * Texel, 0.0);
        const TArray<const UVoxelMetadata*> Metadata{Water};
        // The terrain is asked directly at the same point and the results are compared without
        // tolerance, so the layer must sample exactly the texel centres.
        const FVoxelQueryResults Direct = Terrain->GetTerrain()->Query(nullptr, Centre, Metadata, 0.0);
        const FVoxelMetadataValue* Depth = Direct.MetadataToValue(0).Find(Water);
        const FLinearColor Value = Biome->GetTexel(At.Key, At.Value);
        EXPECT_EQ(Value.R, 0.0f) << "no streams metadata";
        EXPECT_EQ(Value.G, 0.0f) << "no troll path metadata";
        EXPECT_EQ(Value.B, Direct[0].Value);
        EXPECT_EQ(Value.A, Depth ? Depth->GetFloat() : 0.0f);
    }
    // If the terrain had no water at all, the comparisons above would hold with zeros on both
    // sides; this makes sure that some texel really has depth.
    for (const FLinearColor& Value : Biome->GetTexels()) Wet += Value.A > 0.0f ? 1 : 0;
    EXPECT_GT(Wet, 0) << "the water channel is filled somewhere";
}

TEST_F(FGeneratedWorldMapTest, AFailedTerrainJobStillCompletesTheLayerWithTheClearColour)
{
    // No voxel world: the kit cannot render.
    URZ_GeneratedWorldMapManager* Manager = SpawnMap(64.0f, {URZ_Biomes_WorldMapLayer::StaticClass()});
    FLogCapture Capture;
    GenerateAndSettle(Manager);
    EXPECT_TRUE(Capture.Contains(FName(TEXT("LogTarnwick")), ELogVerbosity::Error, TEXT("Failed to generate biomes texture")));
    EXPECT_TRUE(Manager->IsGenerated());
    const auto* Biome = Cast<UTextureRenderTarget2D>(Manager->GetLayerTexture(BiomeTexture));
    ASSERT_NE(Biome, nullptr);
    // The texture exists although the job failed, and holds opaque black. The layer also has no
    // task left pending, so a failure cannot keep the manager waiting.
    EXPECT_EQ(Biome->GetTexel(7, 9), FLinearColor(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(Manager->LayerInstances[0]->PendingTasks, 0);
}

TEST_F(FGeneratedWorldMapTest, ALayerGoneBeforeItsJobEndsNeverCompletesTheMap)
{
    SpawnTerrain(5);
    FramesUntilIdle();
    URZ_GeneratedWorldMapManager* Manager = SpawnMap(64.0f, {URZ_Biomes_WorldMapLayer::StaticClass()});
    Manager->GenerateMap();
    ASSERT_EQ(Manager->LayerInstances.Num(), 1);
    // Dropped by the manager and marked as garbage while its job still runs, so the job's end must
    // find out that the layer is gone and not touch it.
    Manager->LayerInstances[0]->MarkAsGarbage();
    Manager->LayerInstances.Reset();
    SettleQueries();
    SettleQueries();
    EXPECT_FALSE(Manager->IsGenerated());
    EXPECT_TRUE(Manager->CompletedLayers.IsEmpty());
}

TEST_F(FGeneratedWorldMapTest, StampsPaintTheirCollectionsColourAndStampsThatCannotBeReadPaintNothing)
{
    // 100 pixels of 1000 units each; the good stamp is the control.
    const FStampSpec Good{-20000.0, 10000.0, 0.0, 10000.0f, 6000.0f, 0};
    const struct
    {
        const char* Name;
        FStampSpec Stamp;
    } Bad[] = {
        {"size X 0", {20000.0, 10000.0, 0.0, 0.0f, 6000.0f, 1}},
        {"size Y 0", {20000.0, 10000.0, 0.0, 6000.0f, 0.0f, 1}},
        {"negative size", {20000.0, 10000.0, 0.0, -6000.0f, 6000.0f, 1}},
        {"no metadata", {20000.0, 10000.0, 0.0, 6000.0f, 6000.0f, -1}},
    };
    TArray<FStampSpec> Stamps{Good};
    // All the unreadable stamps share one spot, and those with metadata carry the second
    // collection, so any paint from them would appear in that one colour.
    for (const auto& Case : Bad) Stamps.Add(Case.Stamp);
    SpawnStamps(Stamps);
    URZ_GeneratedWorldMapManager* Manager = SpawnMap(200.0f, {URZTestSharpMicrobiomesLayer::StaticClass()});
    Manager->GenerateMap();
    ASSERT_TRUE(Manager->IsGenerated()) << "the micro-biome layer reports at once";
    const UTexture2D* Micro = Painted(Manager);
    ASSERT_NE(Micro, nullptr);
    // Pixel corners inside the rectangle, whatever the game state's place: X -25000..-15000 is
    // columns 25 to 35, Y 7000..13000 rows 57 to 63.
    const FExtent Painted = ExtentOf(*Micro, Collections[0]->BiomeColor);
    // Both edges are included, so 10000 units cover 11 columns and 6000 units 7 rows. Column 25,
    // for example, has its corner at 25 * 1000 - 50000 = -25000.
    EXPECT_EQ(Painted.MinColumn, 25);
    EXPECT_EQ(Painted.MaxColumn, 35);
    EXPECT_EQ(Painted.MinRow, 57);
    EXPECT_EQ(Painted.MaxRow, 63);
    EXPECT_EQ(Painted.Count, 11 * 7);
    EXPECT_EQ(ExtentOf(*Micro, Collections[1]->BiomeColor).Count, 0);
    // Counting black catches paint in any other colour too, such as from the stamp without
    // metadata: 10000 - 77 = 9923 pixels must be untouched.
    EXPECT_EQ(ExtentOf(*Micro, FColor(0, 0, 0, 255)).Count, 100 * 100 - 11 * 7);
}

TEST_F(FGeneratedWorldMapTest, AStampTurnedAQuarterPaintsItsExtentsSwapped)
{
    SpawnStamps({{0.0, 0.0, 0.0, 20000.0f, 4000.0f, 0}, {0.0, 30000.0, 90.0, 20000.0f, 4000.0f, 1}});
    URZ_GeneratedWorldMapManager* Manager = SpawnMap(200.0f, {URZTestSharpMicrobiomesLayer::StaticClass()});
    Manager->GenerateMap();
    const UTexture2D* Micro = Painted(Manager);
    ASSERT_NE(Micro, nullptr);
    const FExtent Straight = ExtentOf(*Micro, Collections[0]->BiomeColor);
    const FExtent Turned = ExtentOf(*Micro, Collections[1]->BiomeColor);
    // A span of 20 means 21 columns, from -10000 to 10000, and 4 means 5 rows. The turned stamp
    // covers as many pixels, 105, with the axes exchanged.
    EXPECT_EQ(Straight.MaxColumn - Straight.MinColumn, 20);
    EXPECT_EQ(Straight.MaxRow - Straight.MinRow, 4);
    EXPECT_EQ(Turned.MaxColumn - Turned.MinColumn, 4);
    EXPECT_EQ(Turned.MaxRow - Turned.MinRow, 20);
    EXPECT_EQ(Straight.Count, Turned.Count);
}

TEST_F(FGeneratedWorldMapTest, TheFringeIsSolidAtNoiseAmountAndEmptyPastTheLeakDistance)
{
    // A 10000 x 4000 stamp at the origin: its edges at X 5000 and Y 2000. NoiseAmount 1000,
    // LeakDistance 2000: the painter visits 7000 around the centre both ways.
    SpawnStamps({{0.0, 0.0, 0.0, 10000.0f, 4000.0f, 2}});
    // The seed changes the noise between the solid part and the empty part but must not move their
    // borders, so the same pixels are checked for several seeds.
    for (const int32 Seed : {1, 2, 3, 77, 4096})
    {
        SCOPED_TRACE(Seed);
        ARZ_WorldSeedSubsystemActor::CurrentWorldSeed = Seed;
        URZ_GeneratedWorldMapManager* Manager = SpawnMap(200.0f, {URZTestEdgeMicrobiomesLayer::StaticClass()});
        Manager->GenerateMap();
        const UTexture2D* Micro = Painted(Manager);
        ASSERT_NE(Micro, nullptr);
        const FColor Color = Collections[2]->BiomeColor;
        const FColor Black(0, 0, 0, 255);
        // Pixel (column, row) has its corner at (column * 1000 - 50000, row * 1000 - 50000).
        // NoiseAmount beyond the edges: always painted.
        EXPECT_EQ(PixelAt(*Micro, 56, 50), Color);
        // Column 44 is X -6000, which is 1000 past the edge at -5000; row 53 is Y 3000, 1000 past
        // the edge at 2000. These lie on the last line that is still solid.
        EXPECT_EQ(PixelAt(*Micro, 44, 50), Color);
        EXPECT_EQ(PixelAt(*Micro, 50, 53), Color);
        EXPECT_EQ(PixelAt(*Micro, 50, 47), Color);
        // NoiseAmount + LeakDistance beyond, within the visited square: never painted.
        EXPECT_EQ(PixelAt(*Micro, 50, 55), Black);
        // Row 45 is Y -5000, 3000 past the edge at -2000 and so at the outer end of the dithered
        // band.
        EXPECT_EQ(PixelAt(*Micro, 50, 45), Black);
        EXPECT_EQ(PixelAt(*Micro, 56, 56), Black);
        Manager->GetOwner()->Destroy();
    }
}

TEST_F(FGeneratedWorldMapTest, TheMicroBiomeAtAMapPositionIsReadOnceTheFogHasRevealedIt)
{
    // A stamp over the map's last corner (X and Y near +50000) and nothing at its first.
    SpawnStamps({{48000.0, 48000.0, 0.0, 8000.0f, 8000.0f, 1}});
    // The stamp reaches from 44000 to 52000 and so over the map's edge at 50000. The last pixel,
    // with its corner at 49000, is inside it.
    URZ_GeneratedWorldMapManager* Manager = SpawnMap(200.0f, {URZTestSharpMicrobiomesLayer::StaticClass()});
    Manager->GenerateMap();
    ASSERT_TRUE(Manager->IsGenerated());

    SetCVar(TEXT("RZ.FogOfWar.RevealFogOfWar"), TEXT("0"));
    // The texture already holds the colour at this position; the fog alone makes the lookup answer
    // null.
    EXPECT_EQ(URZ_WorldMapBlueprintFunctionLibrary::GetMicroBiomeFromUV(World, FVector2D(1.0, 1.0)), nullptr) << "still under the fog";
    SetCVar(TEXT("RZ.FogOfWar.RevealFogOfWar"), TEXT("1"));
    EXPECT_EQ(URZ_WorldMapBlueprintFunctionLibrary::GetMicroBiomeFromUV(World, FVector2D(1.0, 1.0)), Collections[1]) << "the last texel";
    EXPECT_EQ(URZ_WorldMapBlueprintFunctionLibrary::GetMicroBiomeFromUV(World, FVector2D(0.0, 0.0)), nullptr) << "black is no micro-biome";
    EXPECT_EQ(URZ_WorldMapBlueprintFunctionLibrary::GetMicroBiomeFromUV(World, FVector2D(5.0, -3.0)), nullptr) << "outside the map";
    EXPECT_EQ(URZ_WorldMapBlueprintFunctionLibrary::GetMicroBiomeFromUV(nullptr, FVector2D(1.0, 1.0)), nullptr);

    // The collection lookups.
    TArray<UPCGMicroBiomeDataCollection*> Known;
    URZ_WorldMapBlueprintFunctionLibrary::GetMicroBiomeCollections(Known);
    for (UPCGMicroBiomeDataCollection* Collection : Collections) EXPECT_TRUE(Known.Contains(Collection));
    EXPECT_EQ(URZ_WorldMapBlueprintFunctionLibrary::GetMicroBiomeDataCollectionFromColor({}, Collections[0]->BiomeColor), nullptr);
    EXPECT_EQ(URZ_WorldMapBlueprintFunctionLibrary::GetMicroBiomeDataCollectionFromColor(Collections, FColor(30, 60, 220, 255)), Collections[2]);
    // Alpha takes part in the comparison, so a colour that differs only there belongs to no
    // collection.
    EXPECT_EQ(URZ_WorldMapBlueprintFunctionLibrary::GetMicroBiomeDataCollectionFromColor(Collections, FColor(30, 60, 220, 254)), nullptr);
    EXPECT_EQ(URZ_WorldMapBlueprintFunctionLibrary::GetMicroBiomeCollectionFromMetaData(Collections, Collections[1]->MicroBiomeMetaData), Collections[1]);
    // The water metadata is valid but belongs to no collection, so the lookup has to answer null
    // and not the nearest entry.
    EXPECT_EQ(URZ_WorldMapBlueprintFunctionLibrary::GetMicroBiomeCollectionFromMetaData(Collections, Water), nullptr);
}

// Also the other half of the next test, which runs this one in a second process and reads the line
// it prints.
TEST_F(FGeneratedWorldMapTest, OneSeedPaintsTheSameLayersWhateverTheCRuntimesRandomState)
{
    std::srand(1);
    const std::string First = GenerateSeededWorld(4242);
    std::srand(987654);
    // Leaves the C runtime's generator in a different state from the first run. Equal CRCs then
    // show that no layer draws from rand().
    for (int32 Index = 0; Index < 1000; ++Index) (void)std::rand();
    const std::string Again = GenerateSeededWorld(4242);
    const std::string Other = GenerateSeededWorld(4243);
    ASSERT_NE(First, "missing");
    EXPECT_EQ(First, Again);
    EXPECT_NE(First.substr(0, 21), Other.substr(0, 21)) << "another terrain";
    EXPECT_NE(First.substr(22), Other.substr(22)) << "other stamps and fringe";
    // The next test searches for this exact text, so its wording must stay the same as Marker
    // there. Output to a pipe is buffered, hence the flush that follows.
    std::printf("Map layer CRCs for seed 4242: %s\n", First.c_str());
    std::fflush(stdout);
}

TEST_F(FGeneratedWorldMapTest, AnotherProcessWithTheSameSeedPaintsTheSameLayers)
{
    const std::string Here = GenerateSeededWorld(4242);
    ASSERT_NE(Here, "missing");
    // On Linux this link leads to the running program, so the child process is the same build.
    const std::string Self = std::filesystem::read_symlink("/proc/self/exe").string();
    // The filter names only the test above, so the child never runs this one and cannot start
    // further children. Quotes protect a path with spaces, and the error stream is dropped to
    // leave just the printed lines.
    const std::string Command =
        "'" + Self + "' --gtest_filter=FGeneratedWorldMapTest.OneSeedPaintsTheSameLayersWhateverTheCRuntimesRandomState 2>/dev/null";
    FILE* Child = popen(Command.c_str(), "r");
    ASSERT_NE(Child, nullptr);
    std::string Output;
    char Buffer[512];
    while (std::fgets(Buffer, sizeof(Buffer), Child)) Output += Buffer;
    // The child's exit status is not 0 if its test failed, so a failure there is reported here
    // together with its output.
    const int Status = pclose(Child);
    EXPECT_EQ(Status, 0) << Output;
    const std::string Marker = "Map layer CRCs for seed 4242: ";
    const size_t At = Output.find(Marker);
    ASSERT_NE(At, std::string::npos) << Output;
    const size_t End = Output.find('\n', At);
    // Takes the text between the marker and the end of its line, which is what GenerateSeededWorld
    // returned in the other process.
    EXPECT_EQ(Output.substr(At + Marker.size(), End - At - Marker.size()), Here);
}
} // namespace

TEST(GeneratedWorldMapContent, EveryShippedMicroBiomeHasAColourOfItsOwnOnTheMap)
{
    TArray<FColor> Seen;
    // The list is written out by hand, so a newly shipped micro-biome is only checked once its
    // path is added here.
    for (const TCHAR* Path : {TEXT("/Game/PCG/MicroBiomes/MB_Forest.MB_Forest"), TEXT("/Game/PCG/MicroBiomes/MB_Meadow.MB_Meadow"),
                              TEXT("/Game/PCG/MicroBiomes/MB_Highlands.MB_Highlands")})
    {
        const auto* Collection = Cast<UPCGMicroBiomeDataCollection>(FSoftObjectPath(Path).TryLoad());
        ASSERT_NE(Collection, nullptr) << Path;
        // Opaque black is where nothing was painted; white is the unset default.
        EXPECT_NE(Collection->BiomeColor, FColor(0, 0, 0, 255)) << Path;
        EXPECT_NE(Collection->BiomeColor, FColor(255, 255, 255, 255)) << Path;
        // Map pixels are matched to collections by colour including alpha, and opaque ones are
        // expected everywhere in the painted texture.
        EXPECT_EQ(Collection->BiomeColor.A, 255) << Path;
        // Two collections of one colour could not be told apart when a map pixel is turned back
        // into its micro-biome.
        EXPECT_FALSE(Seen.Contains(Collection->BiomeColor)) << Path;
        Seen.Add(Collection->BiomeColor);
    }
}

namespace
{
// Each row pairs a class with a piece of script in which Self is an object of that class. The text
// has to follow the names and parameters of the native functions, so renaming one means changing
// it here too.
const FScriptReachEntry GeneratedMapReach[] = {
    {"URZ_GeneratedWorldMapManager", "UTexture@ T = Self.GetLayerTexture(FName(\"MicroBiomeTexture\"));"},
    {"UObject", "FVector2D UV; UPCGMicroBiomeDataCollection@ C = RZ_WorldMapBlueprintFunctionLibrary::GetMicroBiomeFromUV(Self, UV);"},
    {"UObject", "array<UPCGMicroBiomeDataCollection@> A; RZ_WorldMapBlueprintFunctionLibrary::GetMicroBiomeCollections(A); "
                "UPCGMicroBiomeDataCollection@ B = RZ_WorldMapBlueprintFunctionLibrary::GetMicroBiomeDataCollectionFromColor(A, FColor()); "
                "UPCGMicroBiomeDataCollection@ M = RZ_WorldMapBlueprintFunctionLibrary::GetMicroBiomeCollectionFromMetaData(A, null);"},
};
// The generated map's texture lookup.
const FScriptNameEntry GeneratedMapNames[] = {
    {"URZ_GeneratedWorldMapManager", "GetLayerTexture", EScriptName::Function},
};
}

TEST(GeneratedWorldMapScripts, EveryNameTheGeneratedMapGivesScriptsCompiles)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("GeneratedMapReach"), GeneratedMapReach));
}

TEST(GeneratedWorldMapScripts, TheTextureLookupIsReachable)
{
    // Compared with an empty list and not just by count, so a failure prints the names that
    // scripts cannot reach.
    EXPECT_EQ(FindNamesScriptsCannotReach(GeneratedMapNames), TArray<FString>());
}
