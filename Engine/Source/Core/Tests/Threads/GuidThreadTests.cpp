/*
 * Makes 1000 GUIDs on each of four threads and gathers them in one set, where any duplicate would
 * bring the size below 4000.
 */
#include "CoreMinimal.h"
#include "Misc/Guid.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

TEST(FGuid, NewGuidsAreValidAndDistinctAcrossThreads)
{
    std::vector<std::vector<FGuid>> PerThread(4);
    std::vector<std::thread> Threads;
    for (auto& Out : PerThread)
        Threads.emplace_back([&Out] {
            // Each thread fills only its own vector, so no lock is needed.
            for (int I = 0; I < 1000; ++I) Out.push_back(FGuid::NewGuid());
        });
    for (std::thread& T : Threads) T.join();
    std::set<FGuid> All;
    for (const auto& Out : PerThread)
        for (const FGuid& G : Out)
        {
            EXPECT_TRUE(G.IsValid());
            All.insert(G);
        }
    EXPECT_EQ(All.size(), 4000u);
}
