#include "Performance/TarnwickPerformanceDebugMenu.h"
#include "Performance/TarnwickPerformanceDisplay.h"
#include "UObject/Package.h"
#include "WorldGenerationTestFixture.h"

#include <gtest/gtest.h>

namespace
{
// A display in a game world and a reported timer that has a fresh result before every frame, so
// that each report shows one screen line; the numbers of the frames that reported are recorded.
class FPerformanceDisplay : public FWorldGenerationFixture
{
protected:
    void SetUp() override
    {
        FWorldGenerationFixture::SetUp();
        UTarnwickPerformanceDebugMenu::ClearAllTimers();
        UTarnwickPerformanceDebugMenu::Clock = [this] { return Now; };
        UTarnwickPerformanceDebugMenu::AddOnScreenDebugMessage = [this](int32, float, FColor, const FString&) { ReportedFrames.Add(Frame); };
        Display = World->SpawnActor<ATarnwickPerformanceDisplay>();
        ASSERT_NE(Display, nullptr);
        Display->PrintToLog = false;
    }
    void TearDown() override
    {
        UTarnwickPerformanceDebugMenu::Clock = nullptr;
        UTarnwickPerformanceDebugMenu::AddOnScreenDebugMessage = nullptr;
        UTarnwickPerformanceDebugMenu::ClearAllTimers();
        FWorldGenerationFixture::TearDown();
    }
    void Frames(int32 Count, float DeltaSeconds)
    {
        for (int32 Index = 0; Index < Count; ++Index)
        {
            ++Frame;
            UTarnwickPerformanceDebugMenu::TryStartTimer(TEXT("Work"), TEXT("Test"));
            Now += 0.001;
            UTarnwickPerformanceDebugMenu::TryStopTimer(TEXT("Work"), TEXT("Test"));
            UTarnwickPerformanceDebugMenu::SetTimerReported(TEXT("Work"), true);
            Display->Tick(DeltaSeconds);
        }
    }

    ATarnwickPerformanceDisplay* Display = nullptr;
    double Now = 10.0;
    int32 Frame = 0;
    TArray<int32> ReportedFrames;
};
}

TEST_F(FPerformanceDisplay, ReportsWhenTheTimeExceedsTheIntervalAndCarriesTheRestOver)
{
    EXPECT_TRUE(Display->PrimaryActorTick.bCanEverTick);
    EXPECT_FLOAT_EQ(Display->Interval, 0.25f);
    Frames(8, 0.125f);
    // Equal to the interval is not yet past it; after a report 0.125 s is carried over.
    EXPECT_EQ(ReportedFrames, TArray<int32>({3, 5, 7}));
    EXPECT_FLOAT_EQ(Display->GetAccumulatedTime(), 0.25f);

    // A long frame reports once and carries the surplus into the next frames.
    ReportedFrames.Empty();
    Frames(1, 1.0f);
    EXPECT_FLOAT_EQ(Display->GetAccumulatedTime(), 1.0f);
    Frames(3, 0.0f);
    EXPECT_EQ(ReportedFrames, TArray<int32>({9, 10, 11, 12}));
}

TEST_F(FPerformanceDisplay, WithBothPrintsOffTheTimeFreezesUntilOneIsOnAgain)
{
    Frames(1, 0.125f);
    EXPECT_TRUE(Display->ShouldTickIfViewportsOnly());
    Display->PrintOnScreen = false;
    EXPECT_FALSE(Display->ShouldTickIfViewportsOnly());
    Frames(5, 0.125f);
    EXPECT_FLOAT_EQ(Display->GetAccumulatedTime(), 0.125f);
    EXPECT_TRUE(ReportedFrames.IsEmpty());
    Display->PrintOnScreen = true;
    Frames(2, 0.125f);
    EXPECT_EQ(ReportedFrames, TArray<int32>({8}));
}

TEST_F(FPerformanceDisplay, AZeroIntervalReportsOnEveryFrameWithTime)
{
    Display->Interval = 0.0f;
    // No time yet: nothing past the interval.
    Frames(1, 0.0f);
    Frames(3, 0.016f);
    EXPECT_EQ(ReportedFrames, TArray<int32>({2, 3, 4}));
}
