#include "DrawDebugHelpers.h"
#include "WorldTestTypes.h"

#include <gtest/gtest.h>

namespace
{
class FDebugDrawTest : public FWorldFixture
{
protected:
    void SetUp() override
    {
        FWorldFixture::SetUp();
        MakeWorld(true);
    }
    TArray<FVector> ShownCenters() const
    {
        TArray<FVector> Centers;
        for (const FDebugDrawnBox& Box : World->GetSubsystem<UDebugDrawSubsystem>()->GetShownBoxes()) Centers.Add(Box.Center);
        return Centers;
    }
};
}

// A one-frame box is shown until the next frame starts, a timed one for its world seconds, a
// persistent one until it is flushed.
TEST_F(FDebugDrawTest, BoxesStayForTheFrameTheirLifeOrUntilFlushed)
{
    ASSERT_NE(World->GetSubsystem<UDebugDrawSubsystem>(), nullptr);
    TickFrames(1);
    DrawDebugBox(World, FVector(1.0, 0.0, 0.0), FVector(5.0), FColor::Red, false, -1.0f, 0, 1.0f);
    DrawDebugBox(World, FVector(2.0, 0.0, 0.0), FVector(5.0), FColor::Green, false, 0.5f);
    DrawDebugBox(World, FVector(3.0, 0.0, 0.0), FVector(5.0), FColor::Blue, true);
    const TArray<FDebugDrawnBox> Drawn = World->GetSubsystem<UDebugDrawSubsystem>()->GetShownBoxes();
    ASSERT_EQ(Drawn.Num(), 3);
    EXPECT_EQ(Drawn[0].Color, FColor::Red);
    EXPECT_EQ(Drawn[0].Extent, FVector(5.0));
    EXPECT_EQ(Drawn[0].Thickness, 1.0f);

    TickFrames(1, 0.25f);
    EXPECT_EQ(ShownCenters(), (TArray<FVector>{FVector(2.0, 0.0, 0.0), FVector(3.0, 0.0, 0.0)}));
    TickFrames(1, 0.3f);
    EXPECT_EQ(ShownCenters(), TArray<FVector>{FVector(3.0, 0.0, 0.0)});
    World->GetSubsystem<UDebugDrawSubsystem>()->FlushPersistentDebugLines();
    EXPECT_TRUE(ShownCenters().IsEmpty());

    // Without a world nothing is kept anywhere.
    DrawDebugBox(nullptr, FVector(4.0, 0.0, 0.0), FVector(5.0), FColor::White);
    EXPECT_TRUE(ShownCenters().IsEmpty());
}
