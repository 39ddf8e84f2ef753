/*
 * Checks that tile parts can be read on pool threads while the test thread changes them. Three
 * readers go over the same four parts until a shared stop flag is set. Meanwhile the test thread
 * empties the parts tile by tile, links and unlinks them in a ring, and marks them replaced. The
 * final state is checked after the pool is destroyed, when no reader is left.
 */
#include "Navigation/PurroGridTilePart.h"
#include "NavigationTilePartTestData.h"

#include "HAL/PlatformProcess.h"
#include "Misc/IQueuedWork.h"
#include "Misc/QueuedThreadPool.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
// Pool threads read parts (snapshots, closest tiles, worker links, the replaced flag) while the game
// thread removes tiles, relinks and replaces them.
class FPartReader final : public IQueuedWork
{
public:
    // The array of shared pointers is copied, so each reader keeps the parts alive itself, but
    // Stop is a reference and must outlive the reader.
    FPartReader(const TArray<TSharedPtr<PurroGridTilePart>>& InParts, std::atomic<bool>& InStop) : Parts(InParts), Stop(InStop) {}

    void DoThreadedWork() override
    {
        while (!Stop.load(std::memory_order_acquire))
        {
            for (const TSharedPtr<PurroGridTilePart>& Part : Parts)
            {
                // The local pointer keeps this one map alive through the loop, even if the part
                // publishes another after a removal.
                const TSharedPtr<const FPathTileMap> Tiles = Part->GetPathTiles();
                for (const auto& Pair : *Tiles)
                {
                    Reads += Pair.Value.WalkLinks.Num();
                }
                Reads += Part->GetClosestValidTile(FVector(420, 50, 50)).IsSet() ? 1 : 0;
                Reads += Part->CopyWorkerNeighborGridTileParts().Num();
                Reads += Part->IsReplaced() ? 1 : 0;
            }
        }
        Done.store(true, std::memory_order_release);
    }
    // Work that the pool drops unstarted is marked done too, so Done means that the pool has
    // finished with the reader, not that it read something.
    void Abandon() override { Done.store(true, std::memory_order_release); }

    std::atomic<bool> Done{false};
    int64 Reads = 0;

private:
    TArray<TSharedPtr<PurroGridTilePart>> Parts;
    std::atomic<bool>& Stop;
};

TEST(NavigationTilePartThreads, WorkersReadWhileTheGameThreadRemovesTiles)
{
    TArray<TSharedPtr<PurroGridTilePart>> Parts;
    for (int32 P = 0; P < 4; ++P)
    {
        PurroGridTilePart Built(FTarnwickTile(P, 0, 0), 100, P);
        FPathTileMap Map;
        for (int32 X = 0; X < 16; ++X)
        {
            // The links of the end tiles, to X -1 and X 16, lead to tiles that are not in the map.
            Map.Add(FTarnwickTile(X, 0, 0), MakePathTile({X, 0, 0}, {FTarnwickTile(X - 1, 0, 0), FTarnwickTile(X + 1, 0, 0)}));
        }
        Built.SetPathTiles(MoveTemp(Map));
        Parts.Add(PurroGridTilePart::Publish(Built));
    }

    TUniquePtr<FQueuedThreadPool> Pool = FQueuedThreadPool::Allocate();
    ASSERT_TRUE(Pool->Create(3, 256 * 1024, TPri_BelowNormal, TEXT("NavPartReaders")));
    std::atomic<bool> Stop{false};
    // Declared after Pool and Stop, so it is destroyed before them; the pool must therefore be
    // shut down explicitly before this scope ends.
    TArray<TUniquePtr<FPartReader>> Readers;
    for (int32 R = 0; R < 3; ++R)
    {
        Readers.Add(MakeUnique<FPartReader>(Parts, Stop));
        Pool->AddQueuedWork(Readers.Last().get());
    }

    for (int32 X = 0; X < 16; ++X)
    {
        for (int32 P = 0; P < Parts.Num(); ++P)
        {
            Parts[P]->RemoveTileFromSet(FTarnwickTile(X, 0, 0));
            // The modulo closes the ring: with four parts, part 3 links to part 0. The link is
            // added on the worker side, merged, and then the neighbour removes this part from its
            // own links.
            Parts[P]->AddWorkerNeighborTiles(Parts[(P + 1) % Parts.Num()], {FTarnwickTile(X, 0, 0)});
            Parts[P]->MergeWorkerThreadIntoMainThread();
            Parts[(P + 1) % Parts.Num()]->RemoveNeighborGridTilePart(*Parts[P]);
        }
        FPlatformProcess::YieldThread();
    }
    for (const TSharedPtr<PurroGridTilePart>& Part : Parts)
    {
        Part->MarkReplaced();
    }
    // Must come before Destroy, which waits for the pool threads: a reader leaves its loop only
    // when it sees this flag.
    Stop.store(true, std::memory_order_release);
    Pool->Destroy();
    for (const TUniquePtr<FPartReader>& Reader : Readers)
    {
        EXPECT_TRUE(Reader->Done.load());
    }
    for (const TSharedPtr<PurroGridTilePart>& Part : Parts)
    {
        // X ran from 0 to 15 for each part, the same range the maps were filled with, so no tile
        // remains.
        EXPECT_TRUE(Part->GetPathTiles()->IsEmpty());
        EXPECT_TRUE(Part->IsReplaced());
    }
}
}
