/*
 * Checks that TQueue returns items in the order they went in, on one thread and between threads,
 * and that it releases what it holds. In the threaded tests the test thread is the only consumer,
 * as the Spsc and Mpsc modes require. Their loops stop after a known number of items and not on an
 * empty queue, because empty may only mean that a producer is behind.
 */
#include "Containers/Queue.h"
#include "Containers/UnrealString.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

TEST(TQueue, FirstInFirstOutOnOneThread)
{
    TQueue<FString> Queue;
    EXPECT_TRUE(Queue.IsEmpty());
    FString Item;
    EXPECT_FALSE(Queue.Dequeue(Item));
    EXPECT_FALSE(Queue.Peek(Item));
    // The pointer form of Peek reports an empty queue as null, where the other calls return false.
    EXPECT_EQ(Queue.Peek(), nullptr);
    EXPECT_FALSE(Queue.Pop());

    EXPECT_TRUE(Queue.Enqueue(FString("one")));
    Queue.Enqueue("two");
    Queue.Enqueue(FString("three"));
    EXPECT_FALSE(Queue.IsEmpty());
    ASSERT_TRUE(Queue.Peek(Item));
    EXPECT_EQ(Item, "one");
    ASSERT_NE(Queue.Peek(), nullptr);
    EXPECT_EQ(*Queue.Peek(), "one");
    EXPECT_TRUE(Queue.Pop());
    ASSERT_TRUE(Queue.Dequeue(Item));
    EXPECT_EQ(Item, "two");
    Queue.Enqueue("four");
    // "three" and "four" are still queued here, so Empty has real items to drop.
    Queue.Empty();
    EXPECT_TRUE(Queue.IsEmpty());
    EXPECT_FALSE(Queue.Dequeue(Item));
}

TEST(TQueue, HoldsMoveOnlyItemsAndFreesWhatIsLeft)
{
    const auto Shared = std::make_shared<int32>(5);
    {
        TQueue<std::unique_ptr<int32>, EQueueMode::Mpsc> Queue;
        Queue.Enqueue(std::make_unique<int32>(1));
        Queue.Enqueue(std::make_unique<int32>(2));
        std::unique_ptr<int32> Out;
        ASSERT_TRUE(Queue.Dequeue(Out));
        EXPECT_EQ(*Out, 1);

        TQueue<std::shared_ptr<int32>> Holder;
        Holder.Enqueue(Shared);
        Holder.Enqueue(Shared);
        std::shared_ptr<int32> Taken;
        Holder.Dequeue(Taken);
        // The count was 3 with two copies queued. Dequeue moves one of them to Taken, and the
        // reset brings the count to 2; a copy left in the node would keep it at 3.
        Taken.reset();
        // The dequeued item is released at once, not when its node is reused.
        EXPECT_EQ(Shared.use_count(), 2);
    }
    // One item was still queued when Holder was destroyed, so a count of 1 shows that the
    // destructor released it.
    EXPECT_EQ(Shared.use_count(), 1);
}

TEST(TQueue, SingleProducerSingleConsumerKeepOrderAcrossThreads)
{
    constexpr int32 Count = 200000;
    TQueue<int32, EQueueMode::Spsc> Queue;
    std::thread Producer([&Queue] {
        for (int32 I = 0; I < Count; ++I) Queue.Enqueue(I);
    });
    int32 Expected = 0;
    bool bInOrder = true;
    while (Expected < Count)
    {
        int32 Item = -1;
        if (Queue.Dequeue(Item))
        {
            // Each value equals its position, so a lost, repeated or swapped item breaks the
            // match, and the flag then stays false.
            bInOrder = bInOrder && Item == Expected;
            ++Expected;
        }
        else
        {
            std::this_thread::yield();
        }
    }
    Producer.join();
    EXPECT_TRUE(bInOrder);
    EXPECT_TRUE(Queue.IsEmpty());
}

TEST(TQueue, ManyProducersDeliverEveryItemInEachProducersOrder)
{
    constexpr int32 NumProducers = 4;
    constexpr int32 PerProducer = 50000;
    TQueue<int64, EQueueMode::Mpsc> Queue;
    std::vector<std::thread> Producers;
    for (int32 P = 0; P < NumProducers; ++P)
    {
        Producers.emplace_back([&Queue, P] {
            // The producer goes in the upper 32 bits and the sequence in the lower: producer 2,
            // item 5 is 0x200000005. P is widened first because a 32-bit value cannot be shifted
            // by 32.
            for (int32 I = 0; I < PerProducer; ++I) Queue.Enqueue(static_cast<int64>(P) << 32 | I);
        });
    }
    std::vector<int32> NextOf(NumProducers, 0);
    int32 Received = 0;
    bool bInOrder = true;
    while (Received < NumProducers * PerProducer)
    {
        int64 Item = 0;
        if (!Queue.Dequeue(Item))
        {
            std::this_thread::yield();
            continue;
        }
        const int32 Producer = static_cast<int32>(Item >> 32);
        const int32 Sequence = static_cast<int32>(Item & 0xffffffff);
        ASSERT_TRUE(Producer >= 0 && Producer < NumProducers);
        // Order is checked per producer only, since items of different producers may interleave
        // freely.
        bInOrder = bInOrder && Sequence == NextOf[Producer];
        NextOf[Producer] = Sequence + 1;
        ++Received;
    }
    for (std::thread& Thread : Producers) Thread.join();
    EXPECT_TRUE(bInOrder);
    EXPECT_EQ(NextOf, std::vector<int32>(NumProducers, PerProducer));
    EXPECT_TRUE(Queue.IsEmpty());
}
