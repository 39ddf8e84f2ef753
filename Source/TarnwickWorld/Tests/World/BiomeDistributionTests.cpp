/*
 * Checks how voxel samples taken over an area become each biome's share of a map cell. A request
 * goes to the world subsystem, the sampling runs on the thread pool, and the callback waits until
 * SettleQueries lets the game thread catch up, so tests look at their results only after that
 * call. The arithmetic is tested apart, on samples built by hand. Finished mixes are cached by
 * cell, and later requests, the debug lines and the HUD read that cache. The last test covers
 * where the list of sampled biomes comes from.
 */
#include "Engine/AssetManager.h"
#include "Misc/QueuedThreadPool.h"
#include "UObject/Package.h"
#include "VoxelAssets.h"
#include "VoxelWorld.h"
#include "World/RZ_BiomeDistributionWorldSubsystem.h"
#include "WorldGenerationTestFixture.h"

#include "Engine/Canvas.h"
#include "GameFramework/HUD.h"
#include <gtest/gtest.h>

namespace
{
// Adds nothing to the base; it gives these tests their own suite name and serves as the base of
// the mix fixture below.
class FBiomeDistributionSamples : public FWorldGenerationFixture
{
};
}

TEST_F(FBiomeDistributionSamples, SampleRequestsDeliverOneResultPerPointOnTheGameThreadOrNothing)
{
    URZ_BiomeDistributionWorldSubsystem* Sampler = World->GetSubsystem<URZ_BiomeDistributionWorldSubsystem>();
    ASSERT_NE(Sampler, nullptr);
    // The callback writes to these locals by reference, so they must live until the queries have
    // settled.
    int32 Calls = 0;
    FVoxelQueryResults Delivered;
    FRZ_VoxelSampleRequest Request;
    Request.Settings.Center = FVector2D(0.0, 0.0);
    Request.Settings.HalfExtent = FVector2D(250.0, 100.0);
    Request.Settings.Step = 100.0f;
    Request.OnCompleted = [&](FVoxelQueryResults&& Results)
    {
        ++Calls;
        Delivered = MoveTemp(Results);
    };

    // No voxel world: the query delivers nothing and the completion is not called.
    Sampler->RequestSamples(Request);
    // Settling first makes the zero below meaningful: nothing is still on its way that could call
    // back later.
    SettleQueries();
    EXPECT_EQ(Calls, 0);

    SpawnVoxelWorld(77);
    Sampler->RequestSamples(Request);
    // Waits for the workers but runs no frame, so finished samples are still held back from the
    // callback.
    GThreadPool->WaitForIdle();
    EXPECT_EQ(Calls, 0) << "game-thread completions wait for the frame";
    SettleQueries();
    ASSERT_EQ(Calls, 1);
    // Around centre 0 with a step of 100, a half extent of 250 gives X from -200 to 200, five
    // points, and a half extent of 100 gives Y from -100 to 100, three points.
    ASSERT_EQ(Delivered.Num(), 5 * 3);
    // These positions fix the order of the points: Y advances first, from -100 at index 0 to 0 at
    // index 1, and X reaches 200 by the last one.
    EXPECT_EQ(Delivered[0].Position.X, -200.0);
    EXPECT_EQ(Delivered[0].Position.Y, -100.0);
    EXPECT_EQ(Delivered[1].Position.Y, 0.0);
    EXPECT_EQ(Delivered.Last().Position.X, 200.0);
}

namespace
{
class FBiomeDistributionMix : public FBiomeDistributionSamples
{
protected:
    void SetUp() override
    {
        FBiomeDistributionSamples::SetUp();
        // A fatal assertion in the base only returns from the base's own SetUp, so without this
        // check the code below would go on with a world that may not exist.
        if (HasFatalFailure()) return;
        Subsystem = World->GetSubsystem<URZ_BiomeDistributionWorldSubsystem>();
        ASSERT_NE(Subsystem, nullptr);
        Forest = Keep(NewObject<UVoxelFloatMetadata>(GetTransientPackage(), FName(TEXT("MixForest"))));
        Marsh = Keep(NewObject<UVoxelFloatMetadata>(GetTransientPackage(), FName(TEXT("MixMarsh"))));
        // Sets the sampled biomes directly, so the tests do not depend on which assets are
        // registered.
        Subsystem->BiomeMetadataList = {Forest, Marsh};
    }

    // Takes the terrain's biomes separately from the subsystem's list, so a test can sample for a
    // biome the terrain does not have.
    void SpawnVoxelWorldOf(const TArray<TObjectPtr<UVoxelFloatMetadata>>& Biomes)
    {
        // Deferred spawning leaves room to set the seed and biomes before FinishSpawning completes
        // the actor.
        AVoxelWorld* VoxelWorld = World->SpawnActorDeferred<AVoxelWorld>(AVoxelWorld::StaticClass(), FTransform());
        VoxelWorld->Seed = 5;
        VoxelWorld->Biomes = Biomes;
        VoxelWorld->FinishSpawning(FTransform());
        FramesUntilIdle();
    }

    // The query the spawn cells send: the cell (1, 2) of 30000 units, sampled every 1200 units.
    static FRZ_BiomeDistributionQuery CellQuery()
    {
        FRZ_BiomeDistributionQuery Query;
        // 45000 / 30000 is 1.5 and 75000 / 30000 is 2.5, which round down to cell (1, 2). The
        // extent is a half size, so X runs from 30000 to 60000.
        Query.Center = FVector(45000.0, 75000.0, 0.0);
        Query.Extent = FVector(15000.0, 15000.0, 0.0);
        Query.SampleSpacing = 1200.0f;
        return Query;
    }

    URZ_BiomeDistributionWorldSubsystem* Subsystem = nullptr;
    UVoxelFloatMetadata* Forest = nullptr;
    UVoxelFloatMetadata* Marsh = nullptr;
};
}

TEST_F(FBiomeDistributionMix, TheMixIsEachBiomesShareOfTheValuesAboveTheThreshold)
{
    // Stands for metadata that is not a float; its column must not count towards the total.
    UVoxelMetadata* NotFloat = Keep(NewObject<UVoxelMetadata>(GetTransientPackage(), FName(TEXT("MixNotFloat"))));
    struct FCase
    {
        const char* Name;
        // Per point: forest, marsh and the non-float value; negative leaves the value unset.
        TArray<TArray<float>> Points;
        float ForestShare;
        float MarshShare;
        bool bEmpty;
    };
    // Shares are divided by the sum of the counted values, not by the number of points. In the
    // first case that is 1 of 2 for each biome; counting the non-float fives would make it 1 of
    // 12. In the third, 0.00009 is dropped and marsh alone gets 0.5 / 0.5 = 1.
    const FCase Cases[] = {
        {"half and half", {{1.0f, 0.0f, 5.0f}, {0.0f, 1.0f, 5.0f}}, 0.5f, 0.5f, false},
        {"weighted within points", {{0.75f, 0.25f, -1.0f}, {0.75f, 0.25f, -1.0f}}, 0.75f, 0.25f, false},
        {"values below the threshold count as absent", {{0.00009f, 0.5f, -1.0f}}, 0.0f, 1.0f, false},
        {"the threshold itself counts", {{0.0001f, 0.0f, -1.0f}}, 1.0f, 0.0f, false},
        {"nothing above the threshold", {{0.00005f, 0.0f, 3.0f}}, 0.0f, 0.0f, true},
        {"no values at all", {{-1.0f, -1.0f, -1.0f}}, 0.0f, 0.0f, true},
    };
    for (const FCase& Case : Cases)
    {
        // The order of the metadata here sets the index by which values are written below.
        FVoxelQueryResults Samples(Case.Points.Num(), {Forest, Marsh, NotFloat});
        for (int32 Point = 0; Point < Case.Points.Num(); ++Point)
        {
            for (int32 Index = 0; Index < 3; ++Index)
            {
                if (Case.Points[Point][Index] < 0.0f) continue;
                FVoxelMetadataValue Value;
                Value.Float = Case.Points[Point][Index];
                Samples.SetMetadataValue(Point, Index, &Value);
            }
        }
        const FRZ_BiomeDistributionResult Result = URZ_BiomeDistributionWorldSubsystem::ComputeBiomeDistribution(Samples);
        if (Case.bEmpty)
        {
            EXPECT_TRUE(Result.BiomeDistribution.IsEmpty()) << Case.Name;
            continue;
        }
        // A biome with no share has no entry at all, so the map's size is the number of biomes
        // with a share above zero.
        EXPECT_EQ(Result.BiomeDistribution.Num(), (Case.ForestShare > 0.0f ? 1 : 0) + (Case.MarshShare > 0.0f ? 1 : 0)) << Case.Name;
        const float* ForestShare = Result.BiomeDistribution.Find(Forest);
        const float* MarshShare = Result.BiomeDistribution.Find(Marsh);
        EXPECT_FLOAT_EQ(ForestShare ? *ForestShare : 0.0f, Case.ForestShare) << Case.Name;
        EXPECT_FLOAT_EQ(MarshShare ? *MarshShare : 0.0f, Case.MarshShare) << Case.Name;
    }
}

TEST_F(FBiomeDistributionMix, ACellIsSampledPerRequestUntilCachedThenServedFromTheCache)
{
    SpawnVoxelWorldOf({Forest});
    TArray<FRZ_BiomeDistributionResult> Delivered;
    // Makes a new delegate for each request, all of them adding to the same array.
    const auto Collect = [&Delivered]() {
        return FOnBiomeDistributionReady::CreateLambda([&Delivered](const FRZ_BiomeDistributionResult& Result) { Delivered.Add(Result); });
    };
    Subsystem->RequestBiomeDistribution(CellQuery(), Collect());
    // Sent before the first has settled, so the cache cannot answer it yet; both callbacks fire,
    // yet one cell is stored.
    Subsystem->RequestBiomeDistribution(CellQuery(), Collect());
    EXPECT_TRUE(Delivered.IsEmpty()) << "the samples come later";
    EXPECT_TRUE(Subsystem->CachedBiomeDistributions.IsEmpty());
    SettleQueries();
    ASSERT_EQ(Delivered.Num(), 2) << "both requests are answered";
    ASSERT_EQ(Subsystem->CachedBiomeDistributions.Num(), 1);
    const FRZ_BiomeDistributionResult* Cached = Subsystem->CachedBiomeDistributions.Find(FIntPoint(1, 2));
    ASSERT_NE(Cached, nullptr) << "kept under the cell of the query's centre";
    ASSERT_EQ(Cached->BiomeDistribution.Num(), 1);
    EXPECT_FLOAT_EQ(Cached->BiomeDistribution.FindRef(Forest), 1.0f) << "a terrain of one biome";
    EXPECT_FLOAT_EQ(Delivered[0].BiomeDistribution.FindRef(Forest), 1.0f);

    // From the cache: inside the call, even after the terrain has changed.
    Subsystem->BiomeMetadataList = {Marsh};
    // The list now holds only marsh, so new sampling could not return forest. No settling follows,
    // which shows that the cached answer arrives during the call.
    Subsystem->RequestBiomeDistribution(CellQuery(), Collect());
    ASSERT_EQ(Delivered.Num(), 3);
    EXPECT_FLOAT_EQ(Delivered[2].BiomeDistribution.FindRef(Forest), 1.0f);
}

TEST_F(FBiomeDistributionMix, TwoBiomesShareACellAndTheSharesSumToOne)
{
    SpawnVoxelWorldOf({Forest, Marsh});
    FRZ_BiomeDistributionResult Mix;
    Subsystem->RequestBiomeDistribution(CellQuery(),
                                        FOnBiomeDistributionReady::CreateLambda([&Mix](const FRZ_BiomeDistributionResult& Result) { Mix = Result; }));
    SettleQueries();
    // Both biomes must be present, or the sum below could reach one with a single biome.
    ASSERT_EQ(Mix.BiomeDistribution.Num(), 2);
    float Sum = 0.0f;
    for (const auto& [Biome, Share] : Mix.BiomeDistribution)
    {
        EXPECT_GT(Share, 0.0f);
        Sum += Share;
    }
    EXPECT_NEAR(Sum, 1.0f, 1e-5f);
}

TEST_F(FBiomeDistributionMix, WithoutATerrainTheMixIsEmptyAndNotKept)
{
    int32 Calls = 0;
    FRZ_BiomeDistributionResult Mix;
    // Starts filled, so an empty mix afterwards proves that the callback overwrote it.
    Mix.BiomeDistribution.Add(Forest, 1.0f);
    const auto Request = [&]() {
        Subsystem->RequestBiomeDistribution(CellQuery(), FOnBiomeDistributionReady::CreateLambda([&](const FRZ_BiomeDistributionResult& Result) {
                                                ++Calls;
                                                Mix = Result;
                                            }));
        SettleQueries();
    };
    Request();
    ASSERT_EQ(Calls, 1) << "the requester is answered, so its cell is not left waiting";
    EXPECT_TRUE(Mix.BiomeDistribution.IsEmpty());
    // A stored empty mix would keep answering for this cell even after the terrain had appeared.
    EXPECT_TRUE(Subsystem->CachedBiomeDistributions.IsEmpty()) << "a later request samples again";

    SpawnVoxelWorldOf({Forest});
    Request();
    ASSERT_EQ(Calls, 2);
    EXPECT_FLOAT_EQ(Mix.BiomeDistribution.FindRef(Forest), 1.0f);
}

TEST_F(FBiomeDistributionMix, TheDebugLinesShowTheCachedSharesOrSayThereIsNone)
{
    const TArray<FString> Missing = Subsystem->BuildDebugLines(FIntPoint(-3, 4));
    ASSERT_EQ(Missing.Num(), 2);
    EXPECT_EQ(Missing[0], TEXT("--- Biome Distribution for Cell (-3, 4) ---"));
    EXPECT_EQ(Missing[1], TEXT("No cached biome distribution result for this cell."));

    FRZ_BiomeDistributionResult Mix;
    Mix.BiomeDistribution.Add(Forest, 0.625f);
    Mix.BiomeDistribution.Add(Marsh, 0.375f);
    // Fills the cache directly; the delegate is unbound because nobody waits for this mix.
    Subsystem->StoreBiomeDistribution(FIntPoint(-3, 4), Mix, FOnBiomeDistributionReady());
    const TArray<FString> Lines = Subsystem->BuildDebugLines(FIntPoint(-3, 4));
    ASSERT_EQ(Lines.Num(), 3);
    EXPECT_EQ(Lines[1], TEXT("  MixForest: 62.50%"));
    EXPECT_EQ(Lines[2], TEXT("  MixMarsh: 37.50%"));

    // A HUD showing "BiomeDistribution" writes the viewer's cell (no pawn: the origin's) on its canvas:
    // the heading yellow, the missing-result line red; once the cell is cached, the shares green.
    AHUD* HUD = World->SpawnActor<AHUD>(AHUD::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    UCanvas* Canvas = NewObject<UCanvas>(GetTransientPackage());
    HUD->ShowDebug(FName(TEXT("BiomeDistribution")));
    HUD->PostRender(Canvas);
    const TArray<FDisplayDebugLine>* Drawn = &Canvas->DisplayDebugManager.GetLines();
    ASSERT_EQ(Drawn->Num(), 2);
    // The viewer's cell is (0, 0), so the mix stored for (-3, 4) does not show.
    EXPECT_EQ((*Drawn)[0].Text, TEXT("--- Biome Distribution for Cell (0, 0) ---"));
    EXPECT_EQ((*Drawn)[0].Color, FColor::Yellow);
    EXPECT_EQ((*Drawn)[1].Color, FColor::Red);
    Subsystem->StoreBiomeDistribution(FIntPoint(0, 0), Mix, FOnBiomeDistributionReady());
    HUD->PostRender(Canvas);
    Drawn = &Canvas->DisplayDebugManager.GetLines();
    // Three lines and not five: each render replaces the lines of the one before.
    ASSERT_EQ(Drawn->Num(), 3);
    EXPECT_EQ((*Drawn)[1].Text, TEXT("  MixForest: 62.50%"));
    EXPECT_EQ((*Drawn)[2].Color, FColor::Green);
}

TEST_F(FBiomeDistributionMix, TheSampledBiomesAreTheMetadataPrimaryAssetsInTheirOrder)
{
    UAssetManager* Manager = UAssetManager::GetIfInitialized();
    ASSERT_NE(Manager, nullptr);
    UVoxelFloatMetadata* Listed = Keep(NewObject<UVoxelFloatMetadata>(CreatePackage(TEXT("/Game/MixTest/MixListed")), FName(TEXT("MixListed"))));
    UVoxelMetadata* NotFloat = Keep(NewObject<UVoxelMetadata>(CreatePackage(TEXT("/Game/MixTest/MixPlain")), FName(TEXT("MixPlain"))));
    const FPrimaryAssetType Type(TEXT("VoxelFloatMetadata"));
    // Assets may already be registered under this type, so the checks below count from the end of
    // this list.
    TArray<FPrimaryAssetId> Before;
    Manager->GetPrimaryAssetIdList(Type, Before);
    ASSERT_TRUE(Manager->AddPrimaryAsset(FPrimaryAssetId(Type, FName(TEXT("MixListed"))), FSoftObjectPath(Listed)));
    ASSERT_TRUE(Manager->AddPrimaryAsset(FPrimaryAssetId(Type, FName(TEXT("MixPlain"))), FSoftObjectPath(NotFloat)));
    ASSERT_TRUE(Manager->AddPrimaryAsset(FPrimaryAssetId(Type, FName(TEXT("MixGhost"))), FSoftObjectPath(TEXT("/Game/MixTest/MixGhost.MixGhost"))));
    Subsystem->GatherQuerySources();
    // The rebuilt list drops the fixture's two biomes and keeps a null slot for each unusable
    // asset, so positions still match the asset manager's order.
    ASSERT_EQ(Subsystem->BiomeMetadataList.Num(), Before.Num() + 3);
    EXPECT_EQ(Subsystem->BiomeMetadataList[Before.Num()].Get(), Listed);
    EXPECT_EQ(Subsystem->BiomeMetadataList[Before.Num() + 1].Get(), nullptr) << "not float metadata";
    EXPECT_EQ(Subsystem->BiomeMetadataList[Before.Num() + 2].Get(), nullptr) << "not in memory";
}
