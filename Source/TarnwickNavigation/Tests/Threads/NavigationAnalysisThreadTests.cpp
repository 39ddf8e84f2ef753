/*
 * Checks that analyses on several threads can share one collision snapshot while a finished part
 * is being emptied. An analysis on the test thread comes first: it supplies the part to empty and
 * the tile count that the pool runs must match. The workers' results are compared only once the
 * pool is destroyed.
 */
#include "NavigationAnalysisTestFixture.h"

#include "HAL/PlatformProcess.h"
#include "Misc/QueuedThreadPool.h"

#include <gtest/gtest.h>

#include <algorithm>

// Analysis workers build grid tiles on pool threads from one collision snapshot while this thread
// reads a published part of an earlier analysis and removes its tiles.
TEST_F(NavigationAnalysis, WorkersBuildGridsWhileTheGameThreadReadsAndRemovesTiles)
{
    AddFloor(520.0);
    // Called for the Collision member it fills; the returned context is not needed.
    Capture();
    Data.GridSize = 8;
    const TSharedPtr<PurroSurfaceAnalyzerWorker> First = RunAnalysis(FVector(400, 400, 400), Data, Collision);
    ASSERT_EQ(First->Results.TileParts.Num(), 1);
    const TSharedPtr<PurroGridTilePart> Part = First->Results.TileParts[0];
    // Holds the map from before the removals; its size is checked at the end to show that they
    // left it alone.
    const TSharedPtr<const FPathTileMap> Held = Part->GetPathTiles();
    ASSERT_FALSE(Held->IsEmpty());

    TUniquePtr<FQueuedThreadPool> Pool = FQueuedThreadPool::Allocate();
    ASSERT_TRUE(Pool->Create(3, 269312, TPri_BelowNormal, TEXT("NavAnalysisThreads")));
    TArray<TSharedPtr<PurroSurfaceAnalyzerWorker>> Workers;
    for (int32 G = 1; G <= 3; ++G)
    {
        TSharedPtr<PurroSurfaceAnalyzerWorker> Worker = std::make_shared<PurroSurfaceAnalyzerWorker>();
        // The floor spans X from -1700 to 3300, so the locations at X 1200, 2000 and 2800 all lie
        // over it, as the first one did.
        ASSERT_TRUE(Worker->AnalyzeLocation(FVector(400 + 800 * G, 400, 400), Data, Collision));
        Worker->MarkQueued();
        // The pool gets a plain pointer, so Workers must keep each worker alive until the pool is
        // destroyed.
        Pool->AddQueuedWork(Worker.get());
        Workers.Add(MoveTemp(Worker));
    }
    TArray<FTarnwickTile> Tiles;
    for (const auto& Entry : *Held)
    {
        Tiles.Add(Entry.Key);
    }
    int32 Removed = 0;
    int64 Reads = 0;
    const auto AnyRunning = [&Workers] {
        return std::any_of(Workers.begin(), Workers.end(), [](const TSharedPtr<PurroSurfaceAnalyzerWorker>& W) { return W->IsRunning(); });
    };
    // One tile goes per pass, so the loop makes at least Tiles.Num() passes even if the workers
    // finish early, and goes on reading the emptied part if they finish late.
    while (AnyRunning() || Removed < Tiles.Num())
    {
        if (Removed < Tiles.Num())
        {
            Part->RemoveTileFromSet(Tiles[Removed++]);
        }
        const TSharedPtr<const FPathTileMap> Now = Part->GetPathTiles();
        Reads += Now->Num() + (Part->GetClosestValidTile(FVector(420, 420, 530)).IsSet() ? 1 : 0);
        FPlatformProcess::YieldThread();
    }
    Pool->Destroy();
    EXPECT_GT(Reads, 0);
    EXPECT_TRUE(Part->GetPathTiles()->IsEmpty());
    EXPECT_EQ(Held->Num(), Tiles.Num());
    for (const TSharedPtr<PurroSurfaceAnalyzerWorker>& Worker : Workers)
    {
        EXPECT_EQ(Worker->Results.TileParts.Num(), 1);
        EXPECT_EQ(Worker->Results.SharedPathTiles->Num(), First->Results.SharedPathTiles->Num());
    }
}
