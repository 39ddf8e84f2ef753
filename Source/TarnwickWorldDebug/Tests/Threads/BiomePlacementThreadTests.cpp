// The biome stamp spawner may run its executions off the game thread: the biome observation keeps
// their events in its inbox there and records them only on the game thread, in the order they came.

#include "Async/TaskGraphInterfaces.h"
#include "Biomes/BiomesViewTestSupport.h"

#include <atomic>
#include <thread>

// A worker's execution reaches no report until the game thread runs its queue; then it is whole.
TEST_F(FBiomesViewTest, AWorkersExecutionIsRecordedOnlyWhenTheGameThreadRunsItsQueue)
{
    UObject* Meadow = MakeMetadata(TEXT("MB_Meadow"));
    UObject* Marsh = MakeMetadata(TEXT("MB_Marsh"));
    UPCGComponent* Producer = SpawnProducer(TEXT("Biomes"));
    UPCGNode* Node = MakeNode();
    Observe();
    FTaskGraphInterface::Get().ProcessGameThreadTasks();

    std::thread Worker([&] { RunSpawner(Producer, Node, {{Meadow, 10, 6, 4}, {Marsh, 3, 2, 2}}); });
    Worker.join();
    EXPECT_EQ(Observation->NumPendingEvents(), 8);
    EXPECT_EQ(Observation->NumActiveExecutions(), 0) << "nothing handled on the worker";

    EXPECT_GE(FTaskGraphInterface::Get().ProcessGameThreadTasks(), 1);
    EXPECT_EQ(Observation->NumPendingEvents(), 0);
    EXPECT_EQ(Observation->NumActiveExecutions(), 0);
    const TArray<URZ_WorldDebugBiomeObservation::FRZ_WorldDebugPlacementReport> Reports = ReportsOf(Producer);
    ASSERT_EQ(Reports.Num(), 1);
    ASSERT_EQ(Reports[0].Entries.Num(), 2);
    EXPECT_EQ(Reports[0].Entries[0].Target, 10);
    EXPECT_EQ(Reports[0].Entries[0].Available, 6);
    EXPECT_EQ(Reports[0].Entries[0].Placed, 4);
    EXPECT_EQ(Reports[0].Entries[1].Placed, 2);

    // The generated event on the game thread comes after the worker's events of the same pass.
    std::thread Again([&] { RunSpawner(Producer, Node, {{Meadow, 2, 2, 2}}); });
    Again.join();
    Producer->OnPCGGraphGeneratedExternal.Broadcast(Producer);
    const TArray<URZ_WorldDebugBiomeObservation::FRZ_WorldDebugPlacementReport> Completed = ReportsOf(Producer);
    ASSERT_EQ(Completed.Num(), 1);
    EXPECT_TRUE(Completed[0].bCompleted);
    ASSERT_EQ(Completed[0].Entries.Num(), 1);
    EXPECT_EQ(Completed[0].Entries[0].Target, 2);
}

// A worker broadcasts executions of many nodes while the game thread runs its queue and reads the
// reports: every execution arrives, and (under the thread sanitizer) nothing races. (The spawner's
// events are plain multicast delegates: one thread broadcasts at a time.)
TEST_F(FBiomesViewTest, AWorkerBroadcastingWhileTheGameThreadReadsLosesNoExecution)
{
    UObject* Meadow = MakeMetadata(TEXT("MB_Meadow"));
    UPCGComponent* Producer = SpawnProducer(TEXT("Biomes"));
    constexpr int32 Executions = 120;
    TArray<UPCGNode*> Nodes;
    for (int32 Index = 0; Index < Executions; ++Index) Nodes.Add(MakeNode());
    Observe();

    std::atomic<bool> bRunning{true};
    std::thread Worker([&] {
        for (int32 Index = 0; Index < Executions; ++Index) RunSpawner(Producer, Nodes[Index], {{Meadow, Index, Index, Index}});
        bRunning.store(false);
    });
    while (bRunning.load())
    {
        FTaskGraphInterface::Get().ProcessGameThreadTasks();
        ReportsOf(Producer);
        std::this_thread::yield();
    }
    Worker.join();
    FTaskGraphInterface::Get().ProcessGameThreadTasks();
    const TArray<URZ_WorldDebugBiomeObservation::FRZ_WorldDebugPlacementReport> Reports = ReportsOf(Producer);
    ASSERT_EQ(Reports.Num(), Executions);
    int32 Targets = 0;
    for (const auto& Report : Reports)
    {
        ASSERT_EQ(Report.Entries.Num(), 1);
        EXPECT_EQ(Report.Entries[0].Placed, Report.Entries[0].Target);
        Targets += Report.Entries[0].Target;
    }
    EXPECT_EQ(Targets, Executions * (Executions - 1) / 2);
    EXPECT_EQ(Observation->NumActiveExecutions(), 0);
    EXPECT_EQ(Observation->NumPendingEvents(), 0);
}
