#include "Misc/QueuedThreadPool.h"
#include "World/RZ_BiomeDistributionWorldSubsystem.h"
#include "WorldGenerationTestFixture.h"

#include <gtest/gtest.h>

namespace
{
class FBiomeDistributionSamples : public FWorldGenerationFixture
{
};
}

TEST_F(FBiomeDistributionSamples, SampleRequestsDeliverOneResultPerPointOnTheGameThreadOrNothing)
{
    URZ_BiomeDistributionWorldSubsystem* Sampler = World->GetSubsystem<URZ_BiomeDistributionWorldSubsystem>();
    ASSERT_NE(Sampler, nullptr);
    int32 Calls = 0;
    FVoxelQueryResults Delivered;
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
    GThreadPool->WaitForIdle();
    EXPECT_EQ(Calls, 0) << "game-thread completions wait for the frame";
    SettleQueries();
    ASSERT_EQ(Calls, 1);
    ASSERT_EQ(Delivered.Num(), 5 * 3);
    EXPECT_EQ(Delivered[0].Position.X, -200.0);
    EXPECT_EQ(Delivered[0].Position.Y, -100.0);
    EXPECT_EQ(Delivered[1].Position.Y, 0.0);
    EXPECT_EQ(Delivered.Last().Position.X, 200.0);
}
