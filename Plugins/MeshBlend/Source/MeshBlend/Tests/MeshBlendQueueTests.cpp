// The chunked queue against a plain model of what a walk must see: every element once per walk,
// removals where the walk found them, new elements in the first chunk with room.

#include "MeshBlendChunkedQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace
{
using FSmallQueue = TChunkedQueue<int32, 4>;

// Reads the chunks in storage order and leaves the cursor alone, so it can be used in the middle
// of a walk.
std::vector<int32> Contents(const FSmallQueue& Queue)
{
    std::vector<int32> Values;
    for (const TUniquePtr<FSmallQueue::FChunk>& Chunk : Queue.GetChunks())
    {
        for (int32 Value : *Chunk) Values.push_back(Value);
    }
    return Values;
}

// Walks the queue once, taking every element; the taken values in order.
std::vector<int32> Walk(FSmallQueue& Queue)
{
    std::vector<int32> Seen;
    // Drops any position an earlier partial walk left; the reset after the loop hands the queue
    // back at its start.
    Queue.ResetCursor();
    while (!Queue.IsWalkEnded()) Seen.push_back(Queue.TakeNext());
    Queue.ResetCursor();
    return Seen;
}
}

TEST(MeshBlendChunkedQueue, EnqueueFillsChunksOfTheirFullCapacity)
{
    FSmallQueue Queue;
    EXPECT_TRUE(Queue.IsWalkEnded()) << "a new queue has nothing to walk";
    Queue.Enqueue(1);
    ASSERT_EQ(Queue.GetChunks().Num(), 1);
    EXPECT_GE(Queue.GetChunks()[0]->Max(), 4) << "the whole capacity is reserved at once";
    for (int32 Value = 2; Value <= 9; ++Value) Queue.Enqueue(Value);
    // Nine values at four to a chunk make 4 + 4 + 1.
    EXPECT_EQ(Queue.GetChunks().Num(), 3);
    EXPECT_EQ(Walk(Queue), (std::vector<int32>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(MeshBlendChunkedQueue, RemovingInTheMiddleTakesTheChunksLastElementNext)
{
    FSmallQueue Queue;
    for (int32 Value = 1; Value <= 4; ++Value) Queue.Enqueue(Value);
    EXPECT_EQ(Queue.TakeNext(), 1);
    EXPECT_EQ(Queue.TakeNext(), 2);
    // Removes the element taken last, the 2, and moves the cursor back to its place. The chunk
    // becomes 1, 4, 3, so the 4 is taken next and no element is missed.
    Queue.RemoveCurrent();
    EXPECT_EQ(Queue.TakeNext(), 4) << "the last element moved into the freed place";
    EXPECT_EQ(Queue.TakeNext(), 3);
    EXPECT_TRUE(Queue.IsWalkEnded());
    EXPECT_EQ(Contents(Queue), (std::vector<int32>{1, 4, 3}));
}

TEST(MeshBlendChunkedQueue, EmptiedChunksGoAndTheWalkRetakesThePreviousLastElement)
{
    FSmallQueue Queue;
    for (int32 Value = 1; Value <= 5; ++Value) Queue.Enqueue(Value);
    for (int32 Value = 1; Value <= 5; ++Value) Queue.TakeNext();
    // The 5 was alone in the second chunk, so that chunk goes and the cursor needs a valid place
    // in the first. It lands on the 4 and not behind it, so whoever walks the queue must cope with
    // seeing an element twice.
    Queue.RemoveCurrent();
    EXPECT_EQ(Queue.GetChunks().Num(), 1) << "a chunk left empty is freed";
    EXPECT_EQ(Queue.GetChunkIndex(), 0);
    EXPECT_EQ(Queue.GetItemIndex(), 3);
    EXPECT_EQ(Queue.TakeNext(), 4) << "the previous chunk's last element is taken once more";

    // The only chunk stays, empty, with the cursor at the start.
    FSmallQueue Single;
    Single.Enqueue(7);
    Single.TakeNext();
    // No previous chunk exists to step back to, so the empty one is kept.
    Single.RemoveCurrent();
    EXPECT_EQ(Single.GetChunks().Num(), 1);
    EXPECT_TRUE(Single.IsWalkEnded());
    EXPECT_EQ(Single.GetChunkIndex(), 0);
    EXPECT_EQ(Single.GetItemIndex(), 0);
}

TEST(MeshBlendChunkedQueue, StepBackStopsAtTheStartAndCrossesChunks)
{
    FSmallQueue Queue;
    for (int32 Value = 1; Value <= 6; ++Value) Queue.Enqueue(Value);
    // At the start there is nothing to step back over, and the cursor stays.
    Queue.StepBack();
    EXPECT_EQ(Queue.GetChunkIndex(), 0);
    EXPECT_EQ(Queue.GetItemIndex(), 0);
    for (int32 Value = 1; Value <= 4; ++Value) Queue.TakeNext();
    // Taking a chunk's last element moves the cursor to the next chunk at once, not to a place
    // past the end of the first.
    ASSERT_EQ(Queue.GetChunkIndex(), 1);
    ASSERT_EQ(Queue.GetItemIndex(), 0);
    Queue.StepBack();
    EXPECT_EQ(Queue.TakeNext(), 4) << "from a chunk's start to the previous chunk's last element";
}

TEST(MeshBlendChunkedQueue, EnqueueAfterRemovalsFillsTheFirstChunkWithRoom)
{
    FSmallQueue Queue;
    for (int32 Value = 1; Value <= 8; ++Value) Queue.Enqueue(Value);
    Queue.TakeNext();
    Queue.RemoveCurrent(); // 1 goes, 4 takes its place
    // Five takes give 4, 2, 3, 5 and 6, which puts the cursor inside the second chunk. The 9 then
    // goes into the first chunk, behind the cursor, and is not seen before the next walk.
    for (int32 Value = 2; Value <= 6; ++Value) Queue.TakeNext();
    Queue.Enqueue(9);
    EXPECT_EQ(Queue.GetChunks().Num(), 2) << "no new chunk while an earlier one has room";
    EXPECT_EQ(Contents(Queue), (std::vector<int32>{4, 2, 3, 9, 5, 6, 7, 8}));
}

// Random walks with removals and additions against a plain list of what the queue holds.
TEST(MeshBlendChunkedQueue, RandomWalksKeepEveryElementExactlyOnce)
{
    // With a fixed seed, and plain remainders instead of library distributions, every run and
    // platform gets the same sequence, so a failing round can be repeated.
    std::mt19937 Random(85);
    FSmallQueue Queue;
    std::vector<int32> Model;
    // Values only count up and are never used twice, so the search in Model finds the one element
    // meant.
    int32 Next = 0;
    for (int32 Round = 0; Round < 400; ++Round)
    {
        const int32 Adds = static_cast<int32>(Random() % 7);
        for (int32 Add = 0; Add < Adds; ++Add)
        {
            Queue.Enqueue(Next);
            Model.push_back(Next++);
        }
        // A walk that removes about a third of what it takes and stops at a random point.
        std::vector<int32> Seen;
        const int32 Stop = static_cast<int32>(Random() % 12);
        int32 Taken = 0;
        // Stop lies between 0 and 11, so a round may take nothing or end in the middle of a chunk.
        while (!Queue.IsWalkEnded() && Taken++ < Stop)
        {
            const int32 Value = Queue.TakeNext();
            Seen.push_back(Value);
            if (Random() % 3 == 0)
            {
                Queue.RemoveCurrent();
                Model.erase(std::find(Model.begin(), Model.end(), Value));
            }
        }
        std::vector<int32> Held = Contents(Queue);
        std::vector<int32> Expected = Model;
        // Removal moves last elements forward and new ones fill earlier gaps, so the order differs
        // from Model's; only the contents are compared.
        std::sort(Held.begin(), Held.end());
        std::sort(Expected.begin(), Expected.end());
        ASSERT_EQ(Held, Expected) << "round " << Round;
        ASSERT_EQ(Queue.Num(), static_cast<int32>(Model.size()));
        for (const TUniquePtr<FSmallQueue::FChunk>& Chunk : Queue.GetChunks())
        {
            ASSERT_TRUE(!Chunk->IsEmpty() || Queue.GetChunks().Num() == 1) << "only the last chunk may stay empty";
            ASSERT_LE(Chunk->Num(), 4);
        }
        // In about three rounds of four the cursor stays where it is, so the next additions and
        // removals meet a walk already under way.
        if (Random() % 4 == 0) Queue.ResetCursor();
    }
    // A full walk from the start sees each element once.
    std::vector<int32> All = Walk(Queue);
    std::sort(All.begin(), All.end());
    std::sort(Model.begin(), Model.end());
    EXPECT_EQ(All, Model);
    // Unlike removing element by element, which leaves one empty chunk, this frees them all.
    Queue.Empty();
    EXPECT_TRUE(Queue.GetChunks().IsEmpty());
    EXPECT_TRUE(Queue.IsWalkEnded());
}
