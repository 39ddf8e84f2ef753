/*
 * Checks a thread-safe multicast delegate for call order on one thread, then with four threads
 * adding, broadcasting and removing at once. Both stages use one event, so it is cleared in
 * between; otherwise the first listeners would push into a plain vector from several threads.
 */
#include "CoreMinimal.h"
#include "Delegates/Delegate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
DECLARE_TS_MULTICAST_DELEGATE_OneParam(FOnValueThreadSafe, int32);
}

TEST(TTSMulticastDelegate, KeepsOrderAndAcceptsListenersFromManyThreads)
{
    FOnValueThreadSafe Event;
    std::vector<int32> Order;
    Event.AddLambda([&Order](int32) { Order.push_back(1); });
    Event.AddLambda([&Order](int32) { Order.push_back(2); });
    Event.Broadcast(0);
    // The listener added last is called first.
    EXPECT_EQ(Order, std::vector<int32>({2, 1}));
    Event.Clear();

    std::atomic<int32> Sum{0};
    std::vector<std::thread> Threads;
    for (int32 T = 0; T < 4; ++T)
    {
        Threads.emplace_back([&Event, &Sum] {
            for (int32 I = 0; I < 50; ++I)
            {
                const FDelegateHandle Handle = Event.AddLambda([&Sum](int32 Value) { Sum += Value; });
                Event.Broadcast(1);
                Event.Remove(Handle);
            }
        });
    }
    for (std::thread& Thread : Threads)
    {
        Thread.join();
    }
    // The floor is 4 threads times 50 broadcasts of 1; listeners of other threads can raise the
    // sum.
    EXPECT_GE(Sum.load(), 200) << "each broadcast reaches at least the listener its thread just added";
    EXPECT_FALSE(Event.IsBound());
}
