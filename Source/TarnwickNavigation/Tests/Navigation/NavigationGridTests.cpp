/*
 * Follows a navigation grid from a generation request to its published parts. One group of tests
 * sends requests through GenerateGrid, in worlds that do or do not queue them, and counts how
 * often the completion callback fires. The other group skips the worker run: it fills a worker's
 * results by hand and passes them to OnGenerateGridComplete, which takes over the parts. The
 * fixture owns the worlds and tears them down before collecting garbage and draining game thread
 * tasks.
 */
#include "Navigation/PurroSurfaceAnalyzerWorker.h"
#include "Navigation/TarnwickNavGrid.h"
#include "Navigation/TarnwickPurroNavigationSubsystem.h"

#include "Async/TaskGraphInterfaces.h"
#include "Engine/World.h"
#include "HAL/PlatformProcess.h"
#include "UObject/GarbageCollection.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
class NavigationGrid : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (UWorld* World : Worlds)
        {
            // The worlds go first so that the collection below can reclaim them and the grids made
            // inside them. Tasks still waiting for the game thread are run last, so that they do
            // not leak into the next test.
            World->DestroyWorld(false);
        }
        CollectGarbage();
        FTaskGraphInterface::Get().ProcessGameThreadTasks();
    }

    UWorld* MakeWorld(EWorldType::Type Type)
    {
        // The number of worlds made so far goes into the name, so several worlds in one test get
        // different names: NavGridMap0, then NavGridMap1.
        UWorld* World = UWorld::CreateWorld(Type, false, FName(*FString::Printf(TEXT("NavGridMap%d"), Worlds.Num())));
        World->InitWorld();
        Worlds.Add(World);
        return World;
    }

    // The callback holds a reference to the caller's counter, so the counter must outlive any
    // completion the grid can still report. The centre (800, 800, 800) with an edge of 1600 puts
    // the grid in grid tile (0, 0, 0).
    UTarnwickNavGrid* MakeGrid(UObject* Outer, int32& Completions)
    {
        UTarnwickNavGrid* Grid = NewObject<UTarnwickNavGrid>(Outer);
        Grid->Initialize(nullptr, FIntVector(800, 800, 800), FNavGenerationData{}, TEXT("Grid"));
        Grid->GenerationCompleted.BindLambda([&Completions](UTarnwickNavGrid*) { ++Completions; });
        return Grid;
    }

    // Makes an empty part of island 0. Parts made for the same grid tile are alike in content, so
    // the tests tell them apart by pointer.
    static TSharedPtr<PurroGridTilePart> MakePart(const FTarnwickTile& GridTile)
    {
        return PurroGridTilePart::Publish(PurroGridTilePart(GridTile, 100, 0));
    }

    TArray<UWorld*> Worlds;
};

// A request that is not queued completes at once and leaves the grid free to queue the next one.
TEST_F(NavigationGrid, ARequestThatIsNotQueuedCompletesAndDoesNotStickAsGenerating)
{
    // Neither an editor world nor an outer without a world queues the work. Callers waiting for
    // the callback must still get it, or they would wait forever.
    for (UObject* Outer : {static_cast<UObject*>(MakeWorld(EWorldType::Editor)), static_cast<UObject*>(GetTransientPackage())})
    {
        int32 Completions = 0;
        UTarnwickNavGrid* Grid = MakeGrid(Outer, Completions);
        Grid->GenerateGrid(FNavGenerationData{});
        EXPECT_EQ(Completions, 1);
        EXPECT_FALSE(Grid->IsGenerating());
        EXPECT_FALSE(Grid->IsGenerated());
        EXPECT_TRUE(Grid->CopyTileParts().IsEmpty());
        // A second request shows that the first left no generating state behind; if it had, the
        // grid could never be built later.
        Grid->GenerateGrid(FNavGenerationData{});
        EXPECT_EQ(Completions, 2);
        EXPECT_FALSE(Grid->IsGenerating());
    }
}

TEST_F(NavigationGrid, ASecondRequestWhileGeneratingCompletesAtOnceAndQueuesNothing)
{
    UWorld* World = MakeWorld(EWorldType::Game);
    UTarnwickPurroNavigationSubsystem* Subsystem = World->GetSubsystem<UTarnwickPurroNavigationSubsystem>();
    ASSERT_NE(Subsystem, nullptr);
    int32 Completions = 0;
    UTarnwickNavGrid* Grid = MakeGrid(World, Completions);
    Grid->GenerateGrid(FNavGenerationData{});
    EXPECT_TRUE(Grid->IsGenerating());
    EXPECT_EQ(Completions, 0);
    // The refused request reports completion right away while the first is still running. The
    // callback therefore does not by itself mean the grid is ready; IsGenerated tells that.
    Grid->GenerateGrid(FNavGenerationData{});
    EXPECT_EQ(Completions, 1);
    EXPECT_EQ(Subsystem->GetNumRecordedWorkers(EPurroWorkerKind::SurfaceAnalyzer), 1);

    // The worker's result reaches the grid through Tick, and yielding gives the worker thread time
    // to run. The frame limit turns a worker that never finishes into a failed check instead of a
    // hang.
    for (int32 Frame = 0; Frame < 200000 && Completions < 2; ++Frame)
    {
        Subsystem->Tick();
        FPlatformProcess::YieldThread();
    }
    EXPECT_EQ(Completions, 2);
    EXPECT_TRUE(Grid->IsGenerated());
    EXPECT_FALSE(Grid->IsGenerating());
    // The test puts no geometry into the world, so the grid counts as generated yet has no path
    // tiles.
    EXPECT_FALSE(Grid->HasPathTiles());
}

TEST_F(NavigationGrid, MergingTakesTheWorkersPartsAndMarksTheOldOnesReplaced)
{
    int32 Completions = 0;
    UTarnwickNavGrid* Grid = MakeGrid(GetTransientPackage(), Completions);
    const FTarnwickTile GridTile = Grid->GetGridTile();
    EXPECT_EQ(GridTile, FTarnwickTile(0, 0, 0));

    // A missing worker is ignored altogether: the grid does not become generated and no completion
    // is reported.
    Grid->OnGenerateGridComplete(nullptr);
    EXPECT_FALSE(Grid->IsGenerated());
    EXPECT_EQ(Completions, 0);

    TSharedPtr<PurroSurfaceAnalyzerWorker> First = std::make_shared<PurroSurfaceAnalyzerWorker>();
    First->Results.TileParts = {MakePart(GridTile), MakePart(GridTile)};
    FPathTileMap Tiles;
    Tiles.Add(FTarnwickTile(1, 1, 1), FTarnwickPathTileData{});
    First->Results.SharedPathTiles = std::make_shared<const FPathTileMap>(MoveTemp(Tiles));
    First->Results.FreeOctreeTiles = {FTarnwickOctreeTile{FTarnwickTile(0, 0, 1), 100, 4}};
    Grid->OnGenerateGridComplete(First);
    const TArray<TSharedPtr<PurroGridTilePart>> Old = Grid->CopyTileParts();
    ASSERT_EQ(Old.Num(), 2);
    // The parts are moved out of the worker, not shared with it, so the worker's results must not
    // be read for parts after the merge.
    EXPECT_TRUE(First->Results.TileParts.IsEmpty());
    EXPECT_TRUE(Grid->IsGenerated());
    EXPECT_TRUE(Grid->HasPathTiles());
    EXPECT_EQ(Grid->GetFreeOctreeTiles().Num(), 1);
    EXPECT_EQ(Completions, 1);

    TSharedPtr<PurroSurfaceAnalyzerWorker> Second = std::make_shared<PurroSurfaceAnalyzerWorker>();
    const TSharedPtr<PurroGridTilePart> Fresh = MakePart(GridTile);
    // The second worker brings no path tile map. The merge replaces the first map as well, so
    // HasPathTiles turns false instead of keeping stale tiles.
    Second->Results.TileParts = {Fresh};
    Grid->OnGenerateGridComplete(Second);
    // Old still holds the earlier parts, so they stay alive after the merge. The replaced mark is
    // how such a holder can find out that its part is out of date.
    EXPECT_TRUE(Old[0]->IsReplaced() && Old[1]->IsReplaced());
    EXPECT_FALSE(Fresh->IsReplaced());
    EXPECT_EQ(Grid->CopyTileParts(), TArray<TSharedPtr<PurroGridTilePart>>{Fresh});
    EXPECT_FALSE(Grid->HasPathTiles());

    // Releasing also unbinds the callback, so a released grid has no completion handler left.
    Grid->ReleaseTileParts();
    EXPECT_TRUE(Grid->CopyTileParts().IsEmpty());
    EXPECT_FALSE(Grid->GenerationCompleted.IsBound());
}

TEST_F(NavigationGrid, ResettingConnectionsDropsOnlyTheLinksIntoTheOtherGrid)
{
    int32 Completions = 0;
    UTarnwickNavGrid* Grid = MakeGrid(GetTransientPackage(), Completions);
    UTarnwickNavGrid* Other = NewObject<UTarnwickNavGrid>(GetTransientPackage());
    // 2400 / 1600 rounds down to 1, so this grid is grid tile (1, 0, 0), the one that Across
    // belongs to.
    Other->Initialize(nullptr, FIntVector(2400, 800, 800), FNavGenerationData{}, TEXT("Other"));
    const TSharedPtr<PurroGridTilePart> Across = MakePart(FTarnwickTile(1, 0, 0));
    const TSharedPtr<PurroGridTilePart> Elsewhere = MakePart(FTarnwickTile(0, 1, 0));

    TSharedPtr<PurroSurfaceAnalyzerWorker> Worker = std::make_shared<PurroSurfaceAnalyzerWorker>();
    // Just the first part gets links. The other two show below that parts without links are
    // reported too.
    Worker->Results.TileParts = {MakePart(FTarnwickTile(0, 0, 0)), MakePart(FTarnwickTile(0, 0, 0)), MakePart(FTarnwickTile(0, 0, 0))};
    Worker->Results.TileParts[0]->AddWorkerNeighborTiles(Across, {FTarnwickTile(15, 3, 0)});
    Worker->Results.TileParts[0]->AddWorkerNeighborAirTiles(Across, {FTarnwickOctreeTile{}});
    Worker->Results.TileParts[0]->AddWorkerNeighborTiles(Elsewhere, {FTarnwickTile(3, 15, 0)});
    Grid->OnGenerateGridComplete(Worker);

    TArray<TSharedPtr<PurroGridTilePart>> Touched;
    Grid->ResetConnectionsToGridTile(Other, Touched);
    // All three parts of the grid are reported, including the two that had no link into the other
    // grid.
    EXPECT_EQ(Touched.Num(), 3);
    const TSharedPtr<PurroGridTilePart> Linked = Grid->CopyTileParts()[0];
    const PurroGridTilePart::FNeighborMap Ground = Linked->CopyWorkerNeighborGridTileParts();
    // The ground link to Elsewhere, in grid tile (0, 1, 0), survives. The air map held just the
    // link to Across and ends up empty.
    EXPECT_EQ(Ground.Num(), 1);
    EXPECT_TRUE(Ground.Contains(Elsewhere.get()));
    EXPECT_TRUE(Linked->CopyWorkerNeighborAirGridTileParts().IsEmpty());

    TArray<TSharedPtr<PurroGridTilePart>> None;
    Grid->ResetConnectionsToGridTile(nullptr, None);
    EXPECT_TRUE(None.IsEmpty());
}
}
