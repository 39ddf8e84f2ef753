/*
 * Renders colour queries into small render targets inside a ticking world and compares the texels
 * with direct terrain queries at the same points. A request that can be served completes its
 * future on a later frame, so the first test waits for the workers, steps one frame and only then
 * reads pixels. A request that cannot be served returns a future that is already complete with
 * false, and the target keeps its clear colour.
 */
#include "Rendering/SceneCaptureComponent2D.h"
#include "VoxelColorQuery.h"
#include "VoxelTestFixture.h"

namespace
{
UTextureRenderTarget2D* MakeTarget(UObject* Outer, int32 Size)
{
    UTextureRenderTarget2D* Target = NewObject<UTextureRenderTarget2D>(Outer);
    // The alpha of 1 tells an untouched texel from a rendered one, because a rendered A channel
    // with no water value is expected to be 0.
    Target->ClearColor = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);
    Target->InitCustomFormat(Size, Size, RTF_RGBA16f);
    return Target;
}
}

TEST_F(FVoxelWorldFixture, AColourQueryRendersEachChannelsValueAtTheTexelCentresOnALaterFrame)
{
    UVoxelFloatMetadata* Water = NewObject<UVoxelFloatMetadata>(World, FName(TEXT("ColourWater")));
    AVoxelWorld* VoxelWorld = World->SpawnActorDeferred<AVoxelWorld>(AVoxelWorld::StaticClass(), FTransform());
    // Seed and water go in between the deferred spawn and FinishSpawning, so they are in place
    // when the actor begins play.
    VoxelWorld->Seed = 77;
    VoxelWorld->WaterMetadata = Water;
    VoxelWorld->WaterLevel = 500.0f;
    VoxelWorld->FinishSpawning(FTransform());

    UTextureRenderTarget2D* Target = MakeTarget(World, 4);
    FVoxelColorQuery Query;
    Query.R.Type = EVoxelFloatQueryType::Constant;
    Query.R.Constant = 0.25f;
    // G is never set, and the loop below expects an unset channel to render 0.
    Query.B.Type = EVoxelFloatQueryType::Height;
    Query.A.Type = EVoxelFloatQueryType::Metadata;
    Query.A.Metadata = Water;
    Query.A.ComponentToExtract = EVoxelColorComponent::A;
    const FBox2D Zone(FVector2D(-40000.0, -40000.0), FVector2D(40000.0, 40000.0));
    TFuture<bool> Done = VoxelColorQuery::RenderToRenderTarget(World, FVoxelStackHeightLayer(), Query, Zone, Target);
    WaitForWorkers();
    // The worker jobs are done by now, yet the future must still be pending: the last step waits
    // for the game thread, which Frame() runs.
    EXPECT_FALSE(Done.IsReady());
    Frame();
    ASSERT_TRUE(Done.IsReady());
    EXPECT_TRUE(Done.Get());

    const TSharedPtr<const FVoxelTerrain> Terrain = VoxelWorld->GetTerrain();
    const TArray<const UVoxelMetadata*> Metadata{Water};
    for (int32 Row = 0; Row < 4; ++Row)
    {
        for (int32 Column = 0; Column < 4; ++Column)
        {
            // The zone is 80000 wide over 4 texels, so each covers 20000. Column 0 has its centre
            // at -40000 + 0.5 * 20000 = -30000 and column 3 at 30000; rows map to Y in the same
            // way.
            const FVector Centre(-40000.0 + (Column + 0.5) * 20000.0, -40000.0 + (Row + 0.5) * 20000.0, 0.0);
            const FVoxelQueryResults Direct = Terrain->Query(nullptr, Centre, Metadata, 0.0);
            const FVoxelMetadataValue* Depth = Direct.MetadataToValue(0).Find(Water);
            const FLinearColor Texel = Target->GetTexel(Column, Row);
            EXPECT_EQ(Texel.R, 0.25f);
            EXPECT_EQ(Texel.G, 0.0f);
            EXPECT_EQ(Texel.B, Direct[0].Value);
            EXPECT_EQ(Texel.A, Depth ? Depth->GetFloat() : 0.0f);
        }
    }
}

TEST_F(FVoxelWorldFixture, AColourQueryWithoutATerrainOrTargetFailsAtOnceAndLeavesTheClearColour)
{
    UTextureRenderTarget2D* Target = MakeTarget(World, 2);
    const FBox2D Zone(FVector2D(-100.0, -100.0), FVector2D(100.0, 100.0));
    // No voxel world yet.
    TFuture<bool> NoTerrain = VoxelColorQuery::RenderToRenderTarget(World, FVoxelStackHeightLayer(), FVoxelColorQuery(), Zone, Target);
    ASSERT_TRUE(NoTerrain.IsReady());
    EXPECT_FALSE(NoTerrain.Get());
    EXPECT_EQ(Target->GetTexel(1, 1), FLinearColor(0.0f, 0.0f, 0.0f, 1.0f));

    // With a terrain present, each case below has to be refused for its own reason.
    SpawnVoxelWorld(3);
    UTextureRenderTarget2D* Uninitialised = NewObject<UTextureRenderTarget2D>(World);
    Uninitialised->ResizeTarget(2, 2);
    UVoxelLayer* Foreign = NewObject<UVoxelLayer>(World, FName(TEXT("ForeignColourLayer")));
    struct FCase
    {
        const char* Name;
        FVoxelStackHeightLayer Layer;
        FBox2D Zone;
        UTextureRenderTarget2D* Target;
    };
    // The empty zone runs from 5 to 5 in X but from 5 to 9 in Y, so a zero width is enough for
    // refusal even when the height is 4.
    const FCase Cases[] = {
        {"no target", FVoxelStackHeightLayer(), Zone, nullptr},
        {"target without texels", FVoxelStackHeightLayer(), Zone, Uninitialised},
        {"empty zone", FVoxelStackHeightLayer(), FBox2D(FVector2D(5.0, 5.0), FVector2D(5.0, 9.0)), Target},
        {"layer of no voxel world", FVoxelStackHeightLayer{nullptr, Foreign}, Zone, Target},
    };
    for (const FCase& Case : Cases)
    {
        TFuture<bool> Done = VoxelColorQuery::RenderToRenderTarget(World, Case.Layer, FVoxelColorQuery(), Case.Zone, Case.Target);
        ASSERT_TRUE(Done.IsReady()) << Case.Name;
        EXPECT_FALSE(Done.Get()) << Case.Name;
    }
    EXPECT_EQ(Target->GetTexel(0, 0), FLinearColor(0.0f, 0.0f, 0.0f, 1.0f));
}
