#include "DrawDebugHelpers.h"
#include "WorldTestTypes.h"

#include <gtest/gtest.h>

#include <functional>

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

// Every shape reaches the world as the lines a viewer draws; they live as long as boxes do.
TEST_F(FDebugDrawTest, ShapesBecomeLinesThatLiveAsLongAsTheyAreAskedTo)
{
    UDebugDrawSubsystem* Drawing = World->GetSubsystem<UDebugDrawSubsystem>();
    ASSERT_NE(Drawing, nullptr);
    TickFrames(1);
    struct FCase
    {
        const char* Name;
        std::function<void()> Draw;
        int32 Lines;
    };
    const FQuat Turned = FRotator(0.0, 45.0, 0.0).Quaternion();
    const FCase Cases[] = {
        {"line", [&] { DrawDebugLine(World, FVector(0.0), FVector(100.0, 0.0, 0.0), FColor::Red, false, -1.0f, 0, 2.0f); }, 1},
        {"arrow", [&] { DrawDebugDirectionalArrow(World, FVector(0.0), FVector(100.0, 0.0, 0.0), 10.0f, FColor::Red); }, 3},
        {"turned box", [&] { DrawDebugBox(World, FVector(0.0), FVector(10.0), Turned, FColor::Red); }, 12},
        {"circle", [&] { DrawDebugCircle(World, FVector(0.0), 50.0f, 16, FColor::Red, false, -1.0f, 0, 0.0f, FVector(0, 1, 0), FVector(0, 0, 1)); }, 16},
        {"few segments", [&] { DrawDebugCircle(World, FVector(0.0), 50.0f, 1, FColor::Red, false, -1.0f, 0, 0.0f, FVector(0, 1, 0), FVector(0, 0, 1)); }, 4},
        {"sphere", [&] { DrawDebugSphere(World, FVector(0.0), 50.0f, 8, FColor::Red); }, 24},
        {"capsule", [&] { DrawDebugCapsule(World, FVector(0.0), 100.0f, 25.0f, FQuat::Identity, FColor::Red, false, -1.0f, 0, 0.0f, 8); }, 36},
        {"axes", [&] { DrawDebugCoordinateSystem(World, FVector(0.0), FRotator::ZeroRotator, 30.0f); }, 3},
    };
    for (const FCase& Case : Cases)
    {
        const int32 Before = Drawing->GetShownLines().Num();
        Case.Draw();
        EXPECT_EQ(Drawing->GetShownLines().Num() - Before, Case.Lines) << Case.Name;
    }
    const TArray<FDebugDrawnLine> Lines = Drawing->GetShownLines();
    EXPECT_EQ(Lines[0].Thickness, 2.0f);
    // The turned box's corners lie at its extent's distance on every axis of its own.
    for (int32 Index = 4; Index < 16; ++Index) EXPECT_NEAR(Lines[Index].Start.Size(), FVector(10.0).Size(), 1e-6);
    // The axes are coloured X red, Y green, Z blue.
    EXPECT_EQ(Lines.Last().Color, FColor::Blue);
    EXPECT_EQ(Lines.Last(1).Color, FColor::Green);

    DrawDebugPoint(World, FVector(1.0), 8.0f, FColor::Yellow, true);
    DrawDebugLine(World, FVector(0.0), FVector(1.0), FColor::White, false, 0.5f);
    TickFrames(1, 0.25f);
    // The one-frame shapes are gone with their frame; the timed line and the persistent point stay.
    EXPECT_EQ(Drawing->GetShownLines().Num(), 1);
    EXPECT_EQ(Drawing->GetShownPoints().Num(), 1);
    TickFrames(1, 0.3f);
    EXPECT_TRUE(Drawing->GetShownLines().IsEmpty());
    Drawing->FlushPersistentDebugLines();
    EXPECT_TRUE(Drawing->GetShownPoints().IsEmpty());
    DrawDebugLine(nullptr, FVector(0.0), FVector(1.0), FColor::White);
    EXPECT_TRUE(Drawing->GetShownLines().IsEmpty());
}
