/*
 * Eight threads wait on one flag and then make the same 2000 names together, so that they compete
 * to add each name first. Each writes only to its own result vector, and the vectors are compared
 * after all threads have joined.
 */
#include "CoreMinimal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(FName, ThreadsMakingTheSameNamesAgree)
{
    constexpr int NumThreads = 8;
    constexpr int NumNames = 2000;
    std::vector<std::vector<FName>> Results(NumThreads);
    std::atomic<bool> bGo{false};
    std::vector<std::thread> Threads;
    for (int T = 0; T < NumThreads; ++T)
    {
        Threads.emplace_back([&, T] {
            while (!bGo.load()) std::this_thread::yield();
            for (int I = 0; I < NumNames; ++I)
            {
                // Half the threads use another spelling: all must share one comparison entry.
                const FString Text = FString::Printf(T % 2 ? "threadname%d" : "ThreadName%d", I);
                Results[T].push_back(FName(Text));
                EXPECT_TRUE(FName(Text).ToString().Equals(Text));
            }
        });
    }
    bGo = true;
    for (std::thread& Thread : Threads) Thread.join();
    for (int T = 1; T < NumThreads; ++T)
        for (int I = 0; I < NumNames; ++I)
        {
            ASSERT_EQ(Results[T][I], Results[0][I]);
            // Even threads use the same spelling as thread 0, so their display index must match
            // too. Odd threads differ in case and need only compare equal.
            if (T % 2 == 0)
            {
                ASSERT_EQ(Results[T][I].GetDisplayIndex(), Results[0][I].GetDisplayIndex());
            }
        }
}
