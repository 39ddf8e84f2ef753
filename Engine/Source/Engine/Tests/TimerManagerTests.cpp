/*
 * Drives FTimerManager by hand with explicit tick lengths and checks when callbacks run, what the
 * handle queries report and how timers end. The tests share a fixture holding the manager, a call
 * counter and a handle, which SetTimer fills and later calls use to find the timer. Time moves
 * only through Tick, so expected values follow from adding up the frame lengths. A reflected
 * object serves the tests that bind timers to a UObject by method pointer or by function name.
 */
#include "TimerManager.h"

#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <vector>

// A reflected object that counts the calls of its timer methods.
class UTimerTestTarget : public UObject
{
    DECLARE_CLASS(UTimerTestTarget, UObject)

public:
    int32 Calls = 0;
    void OnTimer() { ++Calls; }
};

// Registers OnTimer under a string name, which the dynamic delegate test looks up. Renaming it
// here without changing that test's FName would break the binding.
IMPLEMENT_CLASS(UTimerTestTarget)
    .Function("OnTimer", &ThisClass::OnTimer);

namespace
{
// Frames of a quarter second: exact in binary, so due times are hit exactly.
constexpr float Frame = 0.25f;

// GoogleTest builds a new fixture for each test, so the clock starts afresh and no timer or count
// carries over.
struct FTimerFixture : ::testing::Test
{
    FTimerManager Timers;
    int32 Calls = 0;
    FTimerHandle Handle;

    void TickFrames(int32 N)
    {
        for (int32 I = 0; I < N; ++I) Timers.Tick(Frame);
    }
};
}

TEST_F(FTimerFixture, OneShotFiresOnceWhenItsRateHasElapsed)
{
    Timers.SetTimer(Handle, [this] { ++Calls; }, 1.0f, false);
    ASSERT_TRUE(Handle.IsValid());
    EXPECT_TRUE(Timers.IsTimerActive(Handle));
    EXPECT_FLOAT_EQ(Timers.GetTimerRate(Handle), 1.0f);
    TickFrames(3);
    EXPECT_EQ(Calls, 0);
    EXPECT_FLOAT_EQ(Timers.GetTimerRemaining(Handle), 0.25f);
    EXPECT_FLOAT_EQ(Timers.GetTimerElapsed(Handle), 0.75f);
    // The fourth frame brings the clock to exactly 1.0, the due time. The timer then ceases to
    // exist, and the float queries answer -1 instead of a time.
    TickFrames(1);
    EXPECT_EQ(Calls, 1);
    EXPECT_FALSE(Timers.TimerExists(Handle));
    EXPECT_FLOAT_EQ(Timers.GetTimerRemaining(Handle), -1.f);
    EXPECT_FLOAT_EQ(Timers.GetTimerRate(Handle), -1.f);
    TickFrames(8);
    EXPECT_EQ(Calls, 1);
}

TEST_F(FTimerFixture, LoopingTimerWithFirstDelay)
{
    std::vector<double> FiredAt;
    // The first delay replaces the rate for the first call only: due at 0.5, then every 1.0 after
    // it. Twelve frames end at 3.0, short of the next call at 3.5.
    Timers.SetTimer(Handle, [&] { FiredAt.push_back(Timers.GetTime()); }, 1.0f, true, 0.5f);
    TickFrames(12);
    EXPECT_EQ(FiredAt, (std::vector<double>{0.5, 1.5, 2.5}));
    EXPECT_TRUE(Timers.IsTimerActive(Handle));
}

TEST_F(FTimerFixture, ZeroFirstDelayFiresOnTheNextTick)
{
    Timers.SetTimer(Handle, [this] { ++Calls; }, 5.0f, false, 0.f);
    TickFrames(1);
    EXPECT_EQ(Calls, 1);
}

TEST_F(FTimerFixture, RateZeroOrNegativeClearsAndInvalidates)
{
    for (float Rate : {0.f, -1.f})
    {
        Timers.SetTimer(Handle, [this] { ++Calls; }, 1.0f, true);
        // Copied because the next SetTimer resets Handle itself; the copy is what shows that the
        // old timer is gone.
        const FTimerHandle Old = Handle;
        Timers.SetTimer(Handle, [this] { ++Calls; }, Rate, true);
        EXPECT_FALSE(Handle.IsValid());
        EXPECT_FALSE(Timers.TimerExists(Old));
    }
    TickFrames(20);
    EXPECT_EQ(Calls, 0);
    EXPECT_EQ(Timers.GetNumTimers(), 0);
}

TEST_F(FTimerFixture, SettingAgainThroughTheSameHandleReplacesTheTimer)
{
    int32 First = 0;
    Timers.SetTimer(Handle, [&] { ++First; }, 0.25f, true);
    const FTimerHandle Old = Handle;
    // Over the four frames the replaced loop would have run four times, so First staying 0 proves
    // that it was removed and not just detached from the handle.
    Timers.SetTimer(Handle, [this] { ++Calls; }, 0.5f, false);
    EXPECT_NE(Old, Handle);
    EXPECT_FALSE(Timers.TimerExists(Old));
    TickFrames(4);
    EXPECT_EQ(First, 0);
    EXPECT_EQ(Calls, 1);
}

TEST_F(FTimerFixture, NextTickTimersRunOnTheNextTickInRequestOrder)
{
    std::vector<int32> Order;
    for (int32 I = 0; I < 5; ++I) Timers.SetTimerForNextTick([&Order, I] { Order.push_back(I); });
    EXPECT_TRUE(Order.empty());
    // Even a tick of zero length runs next-tick timers, as they wait for a tick and not for time
    // to pass.
    Timers.Tick(0.f);
    EXPECT_EQ(Order, (std::vector<int32>{0, 1, 2, 3, 4}));
    Timers.Tick(Frame);
    EXPECT_EQ(Order.size(), 5u);
}

TEST_F(FTimerFixture, NextTickRequestedFromACallbackWaitsForTheFollowingTick)
{
    std::vector<int32> Order;
    Timers.SetTimerForNextTick([&] {
        Order.push_back(1);
        Timers.SetTimerForNextTick([&] { Order.push_back(2); });
    });
    Timers.Tick(Frame);
    EXPECT_EQ(Order, (std::vector<int32>{1}));
    Timers.Tick(Frame);
    EXPECT_EQ(Order, (std::vector<int32>{1, 2}));
}

TEST_F(FTimerFixture, TimerSetInsideACallbackIsPendingAndCountsFromTheEndOfThatTick)
{
    FTimerHandle Inner;
    Timers.SetTimer(Handle, [&] {
        // Set while the tick to 0.25 is running, so it stays pending until that tick ends and is
        // then due at 0.75. The tick to 0.5 must not call it; the one to 0.75 must.
        Timers.SetTimer(Inner, [this] { ++Calls; }, 0.5f, false);
        EXPECT_TRUE(Timers.IsTimerPending(Inner));
        EXPECT_FLOAT_EQ(Timers.GetTimerRemaining(Inner), 0.5f);
    }, 0.25f, false);
    TickFrames(1);
    EXPECT_FALSE(Timers.IsTimerPending(Inner));
    EXPECT_TRUE(Timers.IsTimerActive(Inner));
    TickFrames(1);
    EXPECT_EQ(Calls, 0);
    TickFrames(1);
    EXPECT_EQ(Calls, 1);
}

TEST_F(FTimerFixture, LoopingTimerClearedByItsOwnCallbackStops)
{
    Timers.SetTimer(Handle, [&] {
        ++Calls;
        // Handle is captured by reference, so clearing it here also invalidates the fixture's
        // handle, which is checked below.
        if (Calls == 2) Timers.ClearTimer(Handle);
    }, 0.25f, true);
    TickFrames(10);
    EXPECT_EQ(Calls, 2);
    EXPECT_FALSE(Handle.IsValid());
    EXPECT_EQ(Timers.GetNumTimers(), 0);
}

TEST_F(FTimerFixture, CallbackClearingAnotherDueTimerPreventsItsCall)
{
    FTimerHandle Victim;
    int32 VictimCalls = 0;
    // Both timers are due at 0.25, and the test relies on the one set first running first. In the
    // reverse order Victim would already have been called.
    Timers.SetTimer(Handle, [&] { Timers.ClearTimer(Victim); }, 0.25f, false);
    Timers.SetTimer(Victim, [&] { ++VictimCalls; }, 0.25f, false);
    TickFrames(1);
    EXPECT_EQ(VictimCalls, 0);
    EXPECT_FALSE(Timers.TimerExists(Victim));
}

TEST_F(FTimerFixture, CatchUpCallsOncePerElapsedPeriodAndKeepsThePhase)
{
    Timers.SetTimer(Handle, [this] { ++Calls; }, 0.25f, true);
    // One long tick passes the due times 0.25, 0.5, 0.75 and 1.0, hence four calls.
    Timers.Tick(1.1f);
    EXPECT_EQ(Calls, 4);
    // Due at 1.25; the clock is at 1.1.
    EXPECT_NEAR(Timers.GetTimerRemaining(Handle), 0.15f, 1e-5f);
    // As floats, 1.1 and 0.15 both round slightly up, so their sum reaches 1.25 and the fifth call
    // is due.
    Timers.Tick(0.15f);
    EXPECT_EQ(Calls, 5);
}

TEST_F(FTimerFixture, CatchUpIsCappedPerTickAndSkipsTheRest)
{
    Timers.SetTimer(Handle, [this] { ++Calls; }, 0.001f, true);
    // About 100,000 periods elapse at once. After the capped calls the next due time must lie
    // ahead of the clock by at most one period, so no backlog spills into later ticks.
    Timers.Tick(100.f);
    EXPECT_EQ(Calls, FTimerManager::MaxCallsPerTimerPerTick);
    EXPECT_TRUE(Timers.IsTimerActive(Handle));
    EXPECT_GT(Timers.GetTimerRemaining(Handle), 0.f);
    EXPECT_LE(Timers.GetTimerRemaining(Handle), 0.001f + 1e-6f);
}

TEST_F(FTimerFixture, PauseKeepsTheRemainingTimeUntilUnpaused)
{
    Timers.SetTimer(Handle, [this] { ++Calls; }, 1.0f, false);
    TickFrames(1);
    Timers.PauseTimer(Handle);
    EXPECT_TRUE(Timers.IsTimerPaused(Handle));
    EXPECT_FALSE(Timers.IsTimerActive(Handle));
    EXPECT_TRUE(Timers.TimerExists(Handle));
    EXPECT_FLOAT_EQ(Timers.GetTimerRemaining(Handle), 0.75f);
    EXPECT_FLOAT_EQ(Timers.GetTimerElapsed(Handle), 0.25f);
    TickFrames(20);
    EXPECT_EQ(Calls, 0);
    Timers.UnPauseTimer(Handle);
    EXPECT_TRUE(Timers.IsTimerActive(Handle));
    // Of the 0.75 left at the pause, two frames use 0.5; the third uses the rest and triggers the
    // call.
    TickFrames(2);
    EXPECT_EQ(Calls, 0);
    TickFrames(1);
    EXPECT_EQ(Calls, 1);
}

TEST_F(FTimerFixture, LoopingTimerPausedByItsOwnCallbackResumesWithAFullPeriod)
{
    Timers.SetTimer(Handle, [&] {
        ++Calls;
        // The pause comes during the call at 0.5, with the next period not yet begun, so the full
        // 0.5 remains however long the pause lasts.
        Timers.PauseTimer(Handle);
    }, 0.5f, true);
    TickFrames(2);
    EXPECT_EQ(Calls, 1);
    EXPECT_TRUE(Timers.IsTimerPaused(Handle));
    EXPECT_FLOAT_EQ(Timers.GetTimerRemaining(Handle), 0.5f);
    TickFrames(10);
    Timers.UnPauseTimer(Handle);
    TickFrames(2);
    EXPECT_EQ(Calls, 2);
}

TEST_F(FTimerFixture, TimersOfAnObjectThatIsGoneAreDropped)
{
    UTimerTestTarget* Target = NewObject<UTimerTestTarget>();
    Timers.SetTimer(Handle, Target, &UTimerTestTarget::OnTimer, 0.25f, true);
    TickFrames(2);
    EXPECT_EQ(Target->Calls, 2);
    // Calls is read again after this, so the test depends on marking leaving the object's memory
    // in place. The loop would next have been due at 0.75.
    Target->MarkAsGarbage();
    TickFrames(1);
    EXPECT_EQ(Target->Calls, 2);
    EXPECT_FALSE(Timers.TimerExists(Handle));
}

TEST_F(FTimerFixture, DynamicDelegateTimerCallsTheReflectedFunction)
{
    UTimerTestTarget* Target = NewObject<UTimerTestTarget>();
    FTimerDynamicDelegate Delegate;
    Delegate.BindUFunction(Target, FName(TEXT("OnTimer")));
    Timers.SetTimer(Handle, Delegate, 0.5f, false);
    TickFrames(2);
    EXPECT_EQ(Target->Calls, 1);
}

TEST_F(FTimerFixture, ClearAllTimersForObjectLeavesOtherTimers)
{
    UTimerTestTarget* A = NewObject<UTimerTestTarget>();
    UTimerTestTarget* B = NewObject<UTimerTestTarget>();
    FTimerHandle H1, H2, H3, H4;
    Timers.SetTimer(H1, A, &UTimerTestTarget::OnTimer, 0.25f, true);
    // Bound through a delegate, unlike H1, to show that clearing by object finds both forms. H4
    // holds a plain lambda with no object and must survive.
    Timers.SetTimer(H2, FTimerDelegate::CreateUObject(A, &UTimerTestTarget::OnTimer), 0.5f, true);
    Timers.SetTimer(H3, B, &UTimerTestTarget::OnTimer, 0.25f, true);
    Timers.SetTimer(H4, [this] { ++Calls; }, 0.25f, true);
    Timers.ClearAllTimersForObject(A);
    EXPECT_FALSE(Timers.TimerExists(H1));
    EXPECT_FALSE(Timers.TimerExists(H2));
    TickFrames(2);
    EXPECT_EQ(A->Calls, 0);
    EXPECT_EQ(B->Calls, 2);
    EXPECT_EQ(Calls, 2);
}

TEST_F(FTimerFixture, TimerWithoutDelegateOnlyMeasuresTime)
{
    Timers.SetTimer(Handle, 1.0f, false);
    TickFrames(2);
    EXPECT_FLOAT_EQ(Timers.GetTimerElapsed(Handle), 0.5f);
    // Reaching 1.0 ends the timer as usual, though there is nothing to call.
    TickFrames(2);
    EXPECT_FALSE(Timers.TimerExists(Handle));
}

TEST_F(FTimerFixture, QueriesOnInvalidHandlesAreHarmless)
{
    FTimerHandle None;
    EXPECT_FALSE(None.IsValid());
    EXPECT_FALSE(Timers.TimerExists(None));
    EXPECT_FALSE(Timers.IsTimerActive(None));
    EXPECT_FALSE(Timers.IsTimerPaused(None));
    EXPECT_FLOAT_EQ(Timers.GetTimerElapsed(None), -1.f);
    Timers.PauseTimer(None);
    Timers.UnPauseTimer(None);
    Timers.ClearTimer(None);
    Timers.ClearAllTimersForObject(nullptr);
    EXPECT_EQ(Timers.GetNumTimers(), 0);
}

TEST_F(FTimerFixture, RawObjectMethodsCanBeTimers)
{
    struct FCounter
    {
        int32 N = 0;
        void Bump() { ++N; }
    } Counter;
    Timers.SetTimer(Handle, &Counter, &FCounter::Bump, 0.25f, true);
    TickFrames(3);
    EXPECT_EQ(Counter.N, 3);
    // A plain struct is matched by its address. Counter is a local and dies before the fixture's
    // manager, so its looping timer has to be cleared while it still exists.
    Timers.ClearAllTimersForObject(&Counter);
    TickFrames(3);
    EXPECT_EQ(Counter.N, 3);
}
