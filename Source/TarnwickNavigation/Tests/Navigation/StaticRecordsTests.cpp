/*
 * Checks that three lock accessors return three different critical sections with the same spin
 * count, each of which its holding thread can enter again.
 */
#include "Navigation/PurroNavigationLocks.h"
#include "CoreMinimal.h"
#include "Performance/TarnwickPerformanceTimersLock.h"

#include <gtest/gtest.h>

#include <set>

TEST(GameStatics, TheThreeUnitLocksAreDistinctAndSpinFourThousandTimes)
{
    FCriticalSection* Locks[] = {&PurroNavigation::GetWorldGridTaskLock(), &PurroNavigation::GetSurfaceAnalysisWorkerLock(),
                                 &TarnwickPerformance::GetTimersLock()};
    // The set drops equal pointers, so two accessors sharing one lock would give 2.
    EXPECT_EQ(std::set<FCriticalSection*>(std::begin(Locks), std::end(Locks)).size(), 3u);
    for (FCriticalSection* Lock : Locks)
    {
        EXPECT_EQ(Lock->GetSpinCount(), 4000u);
        // Recursive, as the engine's critical sections are.
        FScopeLock Outer(Lock);
        EXPECT_TRUE(Lock->TryLock());
        Lock->Unlock();
    }
}
