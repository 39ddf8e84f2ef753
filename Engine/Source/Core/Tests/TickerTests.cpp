/*
 * Drives a local ticker by hand with fixed time steps and counts the calls, to pin down when
 * functions stay, leave or are delayed.
 */
#include "Containers/Ticker.h"
#include "CoreMinimal.h"

#include <gtest/gtest.h>

namespace
{
TEST(Ticker, FunctionsRunEveryTickUntilTheyAnswerFalseOrAreRemoved)
{
    FTSTicker Ticker;
    int32 Stays = 0;
    int32 Once = 0;
    int32 Removed = 0;
    Ticker.AddTicker(FTSTicker::FTickerDelegate::CreateLambda([&Stays](float) { ++Stays; return true; }));
    Ticker.AddTicker(FTSTicker::FTickerDelegate::CreateLambda([&Once](float) { ++Once; return false; }));
    FTSTicker::FDelegateHandle Handle;
    // Removes itself, and a function that would run after it, within one tick.
    FTSTicker::FDelegateHandle Later;
    // Handle and Later are captured by reference because both are assigned only after this lambda
    // is created, but before the first tick.
    Handle = Ticker.AddTicker(FTSTicker::FTickerDelegate::CreateLambda([&](float) {
        ++Removed;
        Ticker.RemoveTicker(Handle);
        Ticker.RemoveTicker(Later);
        return true;
    }));
    Later = Ticker.AddTicker(FTSTicker::FTickerDelegate::CreateLambda([&Removed](float) { Removed += 100; return true; }));
    for (int32 I = 0; I < 3; ++I) Ticker.Tick(0.1f);
    EXPECT_EQ(Stays, 3);
    EXPECT_EQ(Once, 1);
    EXPECT_EQ(Removed, 1);
    EXPECT_EQ(Ticker.Num(), 1);
}

TEST(Ticker, ADelayedFunctionRunsOnceItsTimeHasPassedWithTheTimeSinceItsLastCall)
{
    FTSTicker Ticker;
    TArray<float> Calls;
    Ticker.AddTicker(FTSTicker::FTickerDelegate::CreateLambda([&Calls](float Elapsed) { Calls.Add(Elapsed); return true; }), 0.25f);
    for (int32 I = 0; I < 6; ++I) Ticker.Tick(0.1f);
    // Ticks of 0.1 pass the 0.25 delay on the third one, with 0.3 elapsed, and the count then
    // starts over, so six ticks give two calls.
    ASSERT_EQ(Calls.Num(), 2);
    EXPECT_NEAR(Calls[0], 0.3f, 1e-5f);
    EXPECT_NEAR(Calls[1], 0.3f, 1e-5f);
}
}
