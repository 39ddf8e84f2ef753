/*
 * Checks two world services in a test world: the registry of spawn blocking volumes and the
 * sampler for biome distribution. The registry tests spawn actors and follow the entry count and
 * order through repeated registration, removal and destruction. The sampler test sends one request
 * twice, without and with a voxel world, and steps through the worker and game thread parts of the
 * answer.
 */
#include "ActorPopulation/RZ_SpawnBlockingVolume.h"
#include "ActorPopulation/RZ_SpawnBlockingVolumeWorldSubsystem.h"
#include "Logging/LogCapture.h"
#include "Misc/QueuedThreadPool.h"
#include "World/RZ_BiomeDistributionWorldSubsystem.h"
#include "WorldGenerationTestFixture.h"

#include <gtest/gtest.h>

namespace
{
class FWorldServiceOperations : public FWorldGenerationFixture
{
};
}

// Spawning is enough to register a volume, which gives 2 entries. Registering First again makes 3,
// and one unregister call takes out both of its entries, leaving only Second.
TEST_F(FWorldServiceOperations, SpawnBlockingVolumesListThemselvesAtBeginPlayAndLeaveWithAllTheirEntries)
{
    URZ_SpawnBlockingVolumeWorldSubsystem* Registry = World->GetSubsystem<URZ_SpawnBlockingVolumeWorldSubsystem>();
    ASSERT_NE(Registry, nullptr);
    ARZ_SpawnBlockingVolume* First = World->SpawnActor<ARZ_SpawnBlockingVolume>(ARZ_SpawnBlockingVolume::StaticClass(), FVector::ZeroVector,
                                                                                FRotator::ZeroRotator);
    ARZ_SpawnBlockingVolume* Second = World->SpawnActor<ARZ_SpawnBlockingVolume>(ARZ_SpawnBlockingVolume::StaticClass(), FVector::ZeroVector,
                                                                                 FRotator::ZeroRotator);
    ASSERT_EQ(Registry->SpawnBlockingVolumes.Num(), 2);
    // A volume listed twice is kept twice, and leaves with both entries.
    Registry->RegisterSpawnBlockingVolume(First);
    ASSERT_EQ(Registry->SpawnBlockingVolumes.Num(), 3);
    Registry->UnregisterSpawnBlockingVolume(First);
    // Fatal on purpose, since the next line reads element 0.
    ASSERT_EQ(Registry->SpawnBlockingVolumes.Num(), 1);
    EXPECT_EQ(Registry->SpawnBlockingVolumes[0].Get(), Second);

    Registry->UnregisterSpawnBlockingVolume(nullptr);
    EXPECT_EQ(Registry->SpawnBlockingVolumes.Num(), 1) << "a null volume is ignored";
}

TEST_F(FWorldServiceOperations, ADestroyedSpawnBlockingVolumeLeavesTheRegistryWithAllItsEntriesKeepingTheOthersInOrder)
{
    URZ_SpawnBlockingVolumeWorldSubsystem* Registry = World->GetSubsystem<URZ_SpawnBlockingVolumeWorldSubsystem>();
    ASSERT_NE(Registry, nullptr);
    TArray<ARZ_SpawnBlockingVolume*> Volumes;
    for (int32 Index = 0; Index < 3; ++Index)
    {
        Volumes.Add(World->SpawnActor<ARZ_SpawnBlockingVolume>(ARZ_SpawnBlockingVolume::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator));
    }
    // The list is now 0, 1, 2, 1. Destroying volume 1 must leave 0, 2: both entries gone and the
    // rest in their old order.
    Registry->RegisterSpawnBlockingVolume(Volumes[1]);
    ASSERT_EQ(Registry->SpawnBlockingVolumes.Num(), 4);

    Volumes[1]->Destroy();
    ASSERT_EQ(Registry->SpawnBlockingVolumes.Num(), 2);
    EXPECT_EQ(Registry->SpawnBlockingVolumes[0].Get(), Volumes[0]);
    EXPECT_EQ(Registry->SpawnBlockingVolumes[1].Get(), Volumes[2]);

    // Once gone, asking to unregister it again changes nothing.
    Registry->UnregisterSpawnBlockingVolume(Volumes[1]);
    EXPECT_EQ(Registry->SpawnBlockingVolumes.Num(), 2);
}

TEST_F(FWorldServiceOperations, SampleRequestsDeliverOneResultPerPointOnTheGameThreadOrNothing)
{
    URZ_BiomeDistributionWorldSubsystem* Sampler = World->GetSubsystem<URZ_BiomeDistributionWorldSubsystem>();
    ASSERT_NE(Sampler, nullptr);
    int32 Calls = 0;
    FVoxelQueryResults Delivered;
    // One request serves both calls. Its completion writes to locals by reference, so the queries
    // have to be settled before the test returns.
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
    SettleQueries();
    EXPECT_EQ(Calls, 0);

    SpawnVoxelWorld(77);
    Sampler->RequestSamples(Request);
    // Waits for the worker threads only. The results may be ready by then, but the completion must
    // not have run, as it is due on the game thread.
    GThreadPool->WaitForIdle();
    EXPECT_EQ(Calls, 0) << "game-thread completions wait for the frame";
    SettleQueries();
    ASSERT_EQ(Calls, 1);
    // Points lie whole steps from the center and inside the half extent: 250 / 100 gives X from
    // -200 to 200, 5 values, and 100 / 100 gives Y from -100 to 100, 3 values. Y runs fastest, so
    // element 1 is at Y 0.
    ASSERT_EQ(Delivered.Num(), 5 * 3);
    EXPECT_EQ(Delivered[0].Position.X, -200.0);
    EXPECT_EQ(Delivered[0].Position.Y, -100.0);
    EXPECT_EQ(Delivered[1].Position.Y, 0.0);
    EXPECT_EQ(Delivered.Last().Position.X, 200.0);
}
