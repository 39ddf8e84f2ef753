#include "HAL/PlatformMisc.h"

#include <gtest/gtest.h>

#include <sched.h>

namespace
{
// Restricts the calling thread to a set of processors for the life of the scope.
class FScopedAffinity
{
public:
    explicit FScopedAffinity(const cpu_set_t& Set)
    {
        CPU_ZERO(&Saved);
        bSaved = ::sched_getaffinity(0, sizeof(Saved), &Saved) == 0;
        bApplied = bSaved && ::sched_setaffinity(0, sizeof(Set), &Set) == 0;
    }
    ~FScopedAffinity()
    {
        if (bApplied) ::sched_setaffinity(0, sizeof(Saved), &Saved);
    }
    bool IsApplied() const { return bApplied; }

private:
    cpu_set_t Saved;
    bool bSaved = false;
    bool bApplied = false;
};
}

TEST(PlatformMiscCores, CoreCountFollowsTheAffinityNotTheMachine)
{
    cpu_set_t Allowed;
    CPU_ZERO(&Allowed);
    ASSERT_EQ(::sched_getaffinity(0, sizeof(Allowed), &Allowed), 0);
    EXPECT_EQ(FPlatformMisc::NumberOfCoresIncludingHyperthreads(), CPU_COUNT(&Allowed));

    // One processor of those allowed: one core, and one worker for a general pool.
    int First = 0;
    while (!CPU_ISSET(First, &Allowed)) ++First;
    cpu_set_t One;
    CPU_ZERO(&One);
    CPU_SET(First, &One);
    const FScopedAffinity Scope(One);
    ASSERT_TRUE(Scope.IsApplied());
    EXPECT_EQ(FPlatformMisc::NumberOfCoresIncludingHyperthreads(), 1);
    EXPECT_EQ(FPlatformMisc::NumberOfWorkerThreadsToSpawn(), 1);
}
